// browse.h - CBrowseEditButton: joins a path edit field of a dialog or page with a browse
// button (a folder, a file, the shell's default verb or a network computer, by mode) and an
// optional explore button (opens the path's folder in the shell).  A command target that the
// owning page routes its commands through (from its OnCmdMsg), so the buttons are handled and
// enabled without message-map entries in the page.  Used by the frontend's Setup, Settings,
// Tools, emulator and ROM pages.  User-interface thread only.  Implemented in browse.cpp.
#ifndef TB_UILIB_BROWSE_H
#define TB_UILIB_BROWSE_H

#include <afxwin.h>
#include <afxext.h>

#include "buttons.h"
#include "dialogs.h"

enum {
  BROWSE_FOLDER = 0,    // the shell's folder browser, insisting on the filter as a pattern
  BROWSE_FILE = 1,      // the file dialog
  BROWSE_OPEN = 2,      // the shell's default verb on the path
  BROWSE_COMPUTER = 3,  // a computer of the network neighbourhood
};

class CBrowseEditButton : public CCmdTarget {
 public:
  CBrowseEditButton();
  ~CBrowseEditButton() override;

  // Takes ownership of the dialog (the current one is deleted); title and filter now point
  // into it.
  void SetFileDialog(CxFileDialog* pDlg);
  // Binds the edit (and makes its parent the file dialog's parent), the browse button or the
  // explore button.
  void DDX_Edit(CDataExchange* pDX, int nID);
  void DDX_Button(CDataExchange* pDX, int nID);
  void DDX_ExploreButton(CDataExchange* pDX, int nID);
  // Exchanges the edit's text with m_strText.
  virtual void DDX_Text(CDataExchange* pDX);
  virtual BOOL Browse();
  virtual BOOL Explore();
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // Button images shared by every browse button of the process: a button holding one lets
  // go of it instead of deleting it.
  static void SetSharedBitmaps(HBITMAP hNormal, HBITMAP hDisabled);

  CString m_strText;
  CEdit m_edit;
  CxBitmapButton m_btnExplore;
  CxBitmapButton m_btnBrowse;
  CWnd* m_pEdit;
  BOOL m_bEnabled;
  LPCSTR* m_ppszTitle;
  LPCSTR* m_ppszFilter;
  int m_nMode;
  CxFileDialog* m_pFileDlg;  // owned

 protected:
  CString EditText() const;
};

#endif
