// dialogs.h - the UI class library's dialogs: CxDialog (the base of every library and
// frontend dialog: centred on its parent, optional idle update of its controls' states),
// CModelessDialog (lives modelessly and deletes itself), CTextListDialog (tab-separated text
// lines in a list, built in memory), CxFileDialog (printf-style filter, preview template with
// a file-selected callback, folder lock, bound folder), CDirDialog (the shell's folder browser
// bound to an edit control, optionally insisting on a kind of file) and CGenericAboutDialog
// (dialog 30115).  Used by the frontend's dialogs and pages.  User-interface thread only.
// The dialog templates 30114 and 30115 are in dialogs.rc.  Implemented in dialogs.cpp.
#ifndef TB_UILIB_DIALOGS_H
#define TB_UILIB_DIALOGS_H

#include <afxwin.h>
#include <afxcmn.h>
#include <afxdlgs.h>
#include <shlobj.h>

#include "hooks.h"

#define IDD_UI_FILE_PREVIEW 30114
#define IDD_UI_ABOUT 30115
#define IDC_UI_ABOUT_LIST 1000
#define IDC_UI_ABOUT_ICON 1014
#define IDH_UI_FILE_OPEN 28676
#define IDH_UI_FILE_SAVE 28677

class CxDialog : public CDialog {
  DECLARE_DYNAMIC(CxDialog)
 public:
  CxDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  CxDialog();
  ~CxDialog() override;

  // Brings the main window's command states up to date first (WM_IDLEUPDATECMDUI).
  INT_PTR DoModal() override;
  // The class library's start, then centred on the parent; with idle update the idle hook.
  BOOL OnInitDialog() override;
  void OnSetFont(CFont*) override {}
  // The command-state update of the dialog's controls (the class library's).
  virtual void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

  BOOL m_bIdleUpdate;         // run the update while idle (WM_KICKIDLE)
  BOOL m_bDisableIfNoHandler; // the update disables push buttons without a handler
  CIdleUpdateHook* m_pIdleHook;  // owned
  DECLARE_MESSAGE_MAP()
};

class CModelessDialog : public CxDialog {
 public:
  // ppOwner: the owner's pointer to this dialog, cleared when the dialog goes (may be null).
  explicit CModelessDialog(CModelessDialog** ppOwner = nullptr) : m_ppOwner(ppOwner) {}
  ~CModelessDialog() override;
  void OnOK() override;
  void OnCancel() override;
  CModelessDialog** m_ppOwner;

 protected:
  void PostNcDestroy() override;
};

class CTextListDialog : public CxDialog {
 public:
  // text: lines separated by "\n", fields by tab; widths: one pixel width per column (not
  // owned, must outlive the dialog).
  CTextListDialog(CWnd* pParent, LPCSTR lpszTitle, LPCSTR lpszText, const int* pWidths, int nColumns, int nHeight);
  ~CTextListDialog() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;

  CString m_strTitle;
  CString m_strText;
  const int* m_pWidths;
  int m_nColumns;
  int m_nHeight;
  CListCtrl m_list;
  CButton m_btnClose;
  class CTitleMenu* m_pMenu;  // the list's context menu (menu 25331, sub-menu 2), owned

 protected:
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnCopyRow();
  afx_msg void OnCopyCell();
  afx_msg void OnUpdateCopyRow(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCopyCell(CCmdUI* pCmdUI);
  BYTE* m_pTemplate;  // owned
  DECLARE_MESSAGE_MAP()
};

INT_PTR ShowTextListDialog(CWnd* pParent, LPCSTR lpszTitle, LPCSTR lpszText, const int* pWidths, int nColumns,
                           int nHeight);

class CxFileDialog : public CFileDialog {
  DECLARE_DYNAMIC(CxFileDialog)
 public:
  CxFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
               DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
               CWnd* pParentWnd = nullptr);
  CxFileDialog();

  // The filter from a printf format; its '|' become NULs.
  void SetFilterFormat(LPCSTR lpszFormat, ...);
  void SetOpenMode(BOOL bOpen);
  void EnableNewStyle(BOOL bOn);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  // Called with each newly selected path while a template is in use.
  virtual BOOL OnFileSelected(LPCSTR lpszPath);

  BOOL m_bPreviewOpen;
  BOOL m_bPreviewSave;
  BOOL m_bLockFolder;
  CString* m_pstrFolder;  // bound folder, owned by the caller (may be null)

 protected:
  void OnFileNameChange() override;
  void OnFolderChange() override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CString m_strInitialDir;
  DECLARE_MESSAGE_MAP()
};

// Copies a string into the dialog's file-name buffer (bIntoDialog) or reads it from there.
void ExchangeFileDialogFileName(CFileDialog* pDlg, CString& str, BOOL bIntoDialog);
CString GetFileDialogFileName(CFileDialog* pDlg);
// Runs the file dialog seeded from a dialog item's text; on IDOK writes the chosen path back
// into the item and moves the focus there.  TRUE on IDOK.
BOOL BrowseForFileToDlgItem(CFileDialog* pDlg, int nID);

class CDirDialog : public CxDialog {
  DECLARE_DYNAMIC(CDirDialog)
 public:
  CDirDialog(CWnd* pParent, int nEditID, LPCSTR lpszTitle, LPCSTR lpszPattern = nullptr);
  ~CDirDialog() override;
  INT_PTR DoModal() override;
  void OnOK() override;
  void OnCancel() override;

  CString m_strPath;  // the chosen folder
  BROWSEINFOA m_bi;
  CString m_strTitle;
  CString m_strPattern;
  CString m_strInitial;
  char m_szDisplayName[MAX_PATH];
  IMalloc* m_pMalloc;
  CWnd* m_pEdit;  // the bound edit (may be null)

 protected:
  friend int CALLBACK DirDialogCallback(HWND, UINT, LPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};

BOOL BrowseForFolderToDlgItem(CWnd* pParent, int nEditID, LPCSTR lpszTitle, LPCSTR lpszPattern = nullptr);
BOOL BrowseForComputerToDlgItem(CWnd* pParent, int nEditID, LPCSTR lpszTitle);

class CGenericAboutDialog;

// The about box's list: fills itself when it is subclassed.
class CAboutListCtrl : public CListCtrl {
 public:
  CGenericAboutDialog* m_pDlg = nullptr;

 protected:
  void PreSubclassWindow() override;
};

// Fills the about list: version and copyright of the module, its path, its link time and
// the further lines of text (credits).
void FillAboutList(CListCtrl* pList, HMODULE hModule, LPCSTR lpszText);
// A link time stamp as local time "%Y-%m-%d %H:%M"; empty for 0 (the linker wrote none).
CString FormatLinkTime(DWORD stamp);

class CGenericAboutDialog : public CxDialog {
  DECLARE_DYNAMIC(CGenericAboutDialog)
 public:
  // text: first line the title, further lines credits; module: whose version and icon are
  // shown (the application's by default); template: 30115 when 0.
  CGenericAboutDialog(LPCSTR lpszText, HMODULE hModule = nullptr, CWnd* pParent = nullptr, UINT nIDTemplate = 0);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  CString m_strText;
  HMODULE m_hModule;
  CStatic m_icon;
  CAboutListCtrl m_list;
  DECLARE_MESSAGE_MAP()
};

#endif
