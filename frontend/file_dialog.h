// file_dialog.h - the open-file dialog with archive preview (template 1211 below the common
// dialog's controls): for the selected entry it tells what kind of package it is and shows its
// contents (the file list of a disk image or collection, the description fields of a package,
// or the first lines of any other file).  It also takes folders and names the common dialog
// would refuse, so a folder package or collection folder can be chosen.  Used by the Setup
// page's drive browse.  User-interface thread only.  Implemented in file_dialog.cpp.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "dialogs.h"
#include "hooks.h"
#include "lists.h"
#include "vennkit.h"

#define IDD_FILE_PREVIEW 1211
#define IDC_FD_STANDARD 1119
#define IDC_FD_CONTENTS 1000
#define IDC_FD_PACKAGE 1001
#define IDC_FD_TEXT 1019
#define IDC_FD_PREVIEW 1017
#define IDC_FD_FORMAT 1060
#define IDS_FD_COLUMNS 1192  // "Filename\nSize\nTime"
#define IDS_FD_LABELS 1191   // the labels of "file_id.diz", one per line

enum { PREVIEW_LINES = 11, PREVIEW_BYTES_PER_LINE = 16, PREVIEW_LINE_MAX = 256, PREVIEW_PROBE = 119 };

class CMyFileDialog;

// Takes OK on the common dialog's own window for names it would refuse.
class CFileDialogOkHook : public CxSubclassWnd {
 public:
  explicit CFileDialogOkHook(CMyFileDialog* pOwner) : m_pOwner(pOwner) {}
  CMyFileDialog* m_pOwner;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

class CMyFileDialog : public CxFileDialog {
  DECLARE_DYNAMIC(CMyFileDialog)
 public:
  CMyFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY, LPCSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
  ~CMyFileDialog() override;

  INT_PTR DoModal() override;
  void ShowPreview(LPCSTR lpszPath);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The OK hook's decision: TRUE when it took the name (the dialog then ends with IDOK).
  BOOL TakeOk();

  // The first lines of a file as the text box shows them: up to 11 lines of text (each cut at
  // 256 characters), or of a binary file 11 lines of 16 bytes with '.' for what is not
  // printable; each line ends with CR LF.  FALSE when the file cannot be read.
  static BOOL ReadFirstLines(LPCSTR lpszPath, CString& text);

  CEdit m_editText;
  CFont m_fontText;
  CListCtrlEx m_listContents;
  CListCtrlEx m_listPackage;
  CStatic m_staticFormat;
  CString m_strFormat;
  CString m_strPreviewPath;
  CFileDialogOkHook* m_pOkHook;  // owned
  int m_bPreview;
  fs_context* m_pContext;  // the file systems' context (null: one of the dialog's own)
  fs_system* m_pPreviewFs;  // opened for the last preview; released by the next and at the end
  BOOL m_bOkTaken;
  int m_nKind;  // of the last preview

 protected:
  void OnFileNameChange() override;
  void ReleasePreview();
  void ShowFormat(int kind, BOOL zipped);
  void ShowOnly(CWnd* pControl);
  void FillContents(fs_system* fs);
  BOOL FillPackage(LPCSTR lpszPath);
  void CreateLists();
  afx_msg void OnPreviewClicked();
  afx_msg void OnDestroy();
  fs_context* m_pOwnContext;
  DECLARE_MESSAGE_MAP()
};
