// dialogs.cpp - the library's dialog classes (see dialogs.h).  Callers: the frontend's
// dialogs, pages and about box; the browse buttons (browse.cpp).
#include "dialogs.h"

#include "afxres.h"
#include "pages.h"
#include "uihelpers.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

// Wraps MFC and shell dialogs in classes that are configured through members first and then run,
// mostly by DoModal. The common base centres the window and, if asked, hooks it so that its
// controls' command states are refreshed while idle; it reads those settings in OnInitDialog, so
// they must be set before the window exists. The file and folder dialogs take their starting point
// from a control or a bound string and write the choice back after OK. The about box's list fills
// itself while it is being subclassed, which relies on a back pointer set in the constructor.
// Hook, menu and template memory belong to the dialog objects, while column widths, the bound
// folder and owner pointers belong to the callers and must outlive the dialog.
IMPLEMENT_DYNAMIC(CxDialog, CDialog)
IMPLEMENT_DYNAMIC(CxFileDialog, CFileDialog)
IMPLEMENT_DYNAMIC(CDirDialog, CxDialog)
IMPLEMENT_DYNAMIC(CGenericAboutDialog, CxDialog)

namespace {

// Drive and folder of a path (with its trailing backslash).
CString DriveAndFolder(LPCSTR path) {
  // "C:\a\b.txt" splits into "C:" and "\a\", giving "C:\a\". A last part without a backslash after
  // it counts as a file name and is dropped.
  char drive[_MAX_DRIVE], dir[_MAX_DIR];
  _splitpath(path, drive, dir, nullptr, nullptr);
  return CString(drive) + dir;
}


// The idle hook of a CxDialog: runs the dialog's own (virtual) update.
class CDialogIdleHook : public CIdleUpdateHook {
 public:
  // The hook keeps a plain pointer to the dialog. That holds because the dialog owns the hook and
  // deletes it in its destructor.
  CDialogIdleHook(CxDialog* pDlg, BOOL bDisable) : CIdleUpdateHook(bDisable), m_pDlg(pDlg) {}
  void OnKickIdle() override { m_pDlg->UpdateDialogControls(m_pDlg, m_bDisableIfNoHandler); }
  // Both idle notifications end in the same update, so a dialog that overrides
  // UpdateDialogControls is reached by either.
  void OnIdleUpdateCmdUI() override { OnKickIdle(); }
  CxDialog* m_pDlg;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CxDialog

BEGIN_MESSAGE_MAP(CxDialog, CDialog)
END_MESSAGE_MAP()

CxDialog::CxDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_bIdleUpdate(0), m_bDisableIfNoHandler(0), m_pIdleHook(nullptr) {}

CxDialog::CxDialog() : m_bIdleUpdate(0), m_bDisableIfNoHandler(0), m_pIdleHook(nullptr) {}

CxDialog::~CxDialog() {
  delete m_pIdleHook;
  m_pIdleHook = nullptr;
}

INT_PTR CxDialog::DoModal() {
  CWnd* pMain = AfxGetMainWnd();
  // Sent, not posted, so the main window has finished its update before the modal loop starts.
  if (pMain && pMain->GetSafeHwnd()) pMain->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  return CDialog::DoModal();
}

BOOL CxDialog::OnInitDialog() {
  BOOL r = CDialog::OnInitDialog();
  // Centring uses the window's size at this moment, so a derived class that resizes itself must do
  // so before it calls this method, as CTextListDialog does.
  CenterWindow(m_pParentWnd);
  if (m_bIdleUpdate) {
    if (!m_pIdleHook) m_pIdleHook = new CDialogIdleHook(this, m_bDisableIfNoHandler);
    // The hook survives from one run of the dialog to the next, so the flag is copied again in
    // case it was changed in between.
    m_pIdleHook->m_bDisableIfNoHandler = m_bDisableIfNoHandler;
    m_pIdleHook->HookWindow((HWND) nullptr);  // a window of an earlier run
    m_pIdleHook->HookWindow(this);
  }
  return r;
}

// CWnd's method is not virtual; this one is, which lets the idle hook reach overrides in derived
// dialogs. The qualified call is needed to avoid calling itself.
void CxDialog::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
  CWnd::UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

// ---------------------------------------------------------------------------------------------
// CModelessDialog

CModelessDialog::~CModelessDialog() {
  // Clears the owner's pointer so that it does not dangle. The pointer variable itself must
  // therefore outlive the dialog.
  if (m_ppOwner) *m_ppOwner = nullptr;
}

// Does not call CDialog::OnOK, whose EndDialog would only hide a modeless window. DestroyWindow
// leads to PostNcDestroy and so to deletion of this object, hence no member may be touched after
// it. If UpdateData fails, the dialog stays open.
void CModelessDialog::OnOK() {
  if (UpdateData(TRUE)) DestroyWindow();
}

void CModelessDialog::OnCancel() { DestroyWindow(); }

// The idle hook still has WM_NCDESTROY on its stack here; it touches nothing after the
// message has come back (see CIdleUpdateHook::WindowProc), so the dialog may go.
void CModelessDialog::PostNcDestroy() { delete this; }

// ---------------------------------------------------------------------------------------------
// CTextListDialog

CTextListDialog::CTextListDialog(CWnd* pParent, LPCSTR lpszTitle, LPCSTR lpszText, const int* pWidths, int nColumns,
                                 int nHeight)
    : m_strTitle(lpszTitle ? lpszTitle : ""),
      m_pWidths(pWidths),
      m_nColumns(pWidths ? nColumns : 0),
      m_nHeight(nHeight),
      m_pMenu(new CTitleMenu(IDR_UI_POPUPS, 2)),
      m_pTemplate(nullptr) {
  m_pParentWnd = pParent;
  m_bIdleUpdate = TRUE;
  // Newlines at the end are cut because OnInitDialog makes one item per line: "a\n\n" would
  // otherwise give three items, two of them blank. An empty text still gives one empty item.
  CString text = lpszText ? lpszText : "";
  text.Replace("\n\r", "\n");
  while (text.GetLength() > 0 && text[text.GetLength() - 1] == '\n') text = text.Left(text.GetLength() - 1);
  m_strText = text;
}

BEGIN_MESSAGE_MAP(CTextListDialog, CxDialog)
  ON_WM_CONTEXTMENU()
  ON_COMMAND(ID_EDIT_COPY, OnCopyRow)
  ON_COMMAND(ID_EDIT_COPY_CELL, OnCopyCell)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateCopyRow)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_CELL, OnUpdateCopyCell)
END_MESSAGE_MAP()

CTextListDialog::~CTextListDialog() {
  delete m_pMenu;
  // Matches the calloc in DoModal, so delete must not be used here.
  free(m_pTemplate);
}

void CTextListDialog::OnContextMenu(CWnd* pWnd, CPoint pos) {
  // Only the list has a context menu; a right click elsewhere in the dialog does nothing.
  if (pWnd && pWnd->m_hWnd == m_list.m_hWnd)
    m_pMenu->TrackPopupMenu(pos.x, pos.y, this, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
}

// Copying a row goes by the list's selection, copying a cell by the point held in the menu object.
// The update handlers use the same two sources, so the enabled state fits what the command would
// copy.
void CTextListDialog::OnCopyRow() { ListCtrlCopySelectedRow(&m_list, ','); }
void CTextListDialog::OnCopyCell() { ListCtrlCopyCellAtPoint(&m_list, m_pMenu->m_pt); }
void CTextListDialog::OnUpdateCopyRow(CCmdUI* pCmdUI) { ListCtrlUpdateSelectionCmdUI(&m_list, pCmdUI, TRUE); }
void CTextListDialog::OnUpdateCopyCell(CCmdUI* pCmdUI) { ListCtrlUpdateCopyCellCmdUI(&m_list, pCmdUI, m_pMenu->m_pt); }

INT_PTR CTextListDialog::DoModal() {
  // With -1 as the length the count includes the terminating NUL: "About" needs 6 characters. A
  // failed conversion is treated as an empty title of one character.
  int nTitle = ::MultiByteToWideChar(CP_ACP, 0, m_strTitle, -1, nullptr, 0);
  if (nTitle <= 0) nTitle = 1;
  free(m_pTemplate);
  // The header (22 bytes: DLGTEMPLATE, no menu, the standard class) and the UTF-16 title.
  m_pTemplate = (BYTE*)calloc(1, 22 + 2 * (size_t)nTitle + 2);
  if (!m_pTemplate) return -1;
  DLGTEMPLATE* t = reinterpret_cast<DLGTEMPLATE*>(m_pTemplate);
  // DS_SETFONT is absent, so no font data has to follow the title in the template.
  t->style = 0x80C80080;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
  t->dwExtendedStyle = 0;
  // The template has no controls; OnInitDialog creates them. The size set below is provisional too
  // and is replaced there by one in pixels.
  t->cdit = 0;
  t->x = 0;
  t->y = 0;
  t->cx = 200;
  t->cy = 100;
  // 18 bytes of DLGTEMPLATE, a zero word for no menu and a zero word for the standard dialog class
  // put the title at offset 22. The two zero words come from calloc.
  WCHAR* title = reinterpret_cast<WCHAR*>(m_pTemplate + 22);
  if (::MultiByteToWideChar(CP_ACP, 0, m_strTitle, -1, title, nTitle) <= 0) title[0] = 0;
  m_lpszTemplateName = nullptr;
  // MFC keeps the pointer to the template and does not copy it, so the buffer has to stay
  // allocated while the dialog runs.
  if (!InitModalIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(m_pTemplate), m_pParentWnd)) return -1;
  return CxDialog::DoModal();
}

BOOL CTextListDialog::OnInitDialog() {
  int width = 0;
  for (int i = 0; i < m_nColumns; i++) width += m_pWidths[i];
  // Room for a vertical scroll bar and some slack: columns of 100 and 200 with a 17-pixel bar give
  // 327. Width and height are those of the whole window, caption included.
  width += ::GetSystemMetrics(SM_CXVSCROLL) + 10;
  SetWindowPos(nullptr, 0, 0, width, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect client;
  GetClientRect(&client);
  // The 35 pixels kept free at the bottom hold the Close button: 5 above it, 25 for its height and
  // 5 below.
  CRect rList(client.left, client.top, client.right, client.bottom - 35);
  if (rList.bottom < rList.top) rList.bottom = rList.top;
  CFont* pFont = GetFont();
  m_list.CreateEx(WS_EX_CLIENTEDGE, "SysListView32", "",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                      LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER,
                  rList, this, IDC_UI_ABOUT_LIST);
  m_list.SetExtendedStyle(0x420);
  if (pFont) m_list.SetFont(pFont, FALSE);
  for (int i = 0; i < m_nColumns; i++) m_list.InsertColumn(i, "", LVCFMT_LEFT, m_pWidths[i]);
  // One item per line (number of "\n" + 1): the first field the item, the others sub-items.
  int item = 0;
  // The loop runs while start <= n so that a last or only empty line still counts. For "a\tb\nc"
  // (n = 5) the first line ends at 3, the second starts at 4 and ends at 5, and start = 6 stops
  // the loop.
  int start = 0;
  const int n = m_strText.GetLength();
  while (start <= n) {
    int end = m_strText.Find('\n', start);
    if (end < 0) end = n;
    CString line = m_strText.Mid(start, end - start);
    int fieldStart = 0, sub = 0;
    while (true) {
      int tab = line.Find('\t', fieldStart);
      // Without a further tab the field is the rest of the line. Empty fields keep their column:
      // "a\t\tb" leaves sub-item 1 empty and puts "b" in sub-item 2. The first field must come
      // first, as it creates the row.
      CString field = line.Mid(fieldStart, (tab < 0 ? line.GetLength() : tab) - fieldStart);
      if (sub == 0)
        m_list.InsertItem(item, field);
      else
        m_list.SetItemText(item, sub, field);
      sub++;
      if (tab < 0) break;
      fieldStart = tab + 1;
    }
    item++;
    start = end + 1;
  }
  // Selecting the first row gives the copy-row command something to work on at once.
  m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_list.SendMessage(LVM_ENSUREVISIBLE, 0, FALSE);

  // The Close button: part 8 of the library's button texts.
  CString close = LoadStringPart(IDS_UI_BUTTON_TEXTS, UI_BUTTON_TEXT_CLOSE);
  if (close.IsEmpty()) close = "Cl&ose";
  // 70 pixels wide and centred: a client width of 320 gives 125 to 195.
  CRect rButton((client.Width() - 70) / 2, rList.bottom + 5, (client.Width() - 70) / 2 + 70, rList.bottom + 30);
  // With IDCANCEL as its id and the default style, the button shares its way out with Esc, Enter
  // and the title bar's close box.
  m_btnClose.Create(close, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, rButton, this, IDCANCEL);
  if (pFont) m_btnClose.SetFont(pFont, FALSE);
  m_btnClose.SetFocus();
  SetDefID(IDCANCEL);
  // Called last because it centres the window, which needs the final size.
  CxDialog::OnInitDialog();
  // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose the
  // control itself.
  return FALSE;
}

INT_PTR ShowTextListDialog(CWnd* pParent, LPCSTR lpszTitle, LPCSTR lpszText, const int* pWidths, int nColumns,
                           int nHeight) {
  CTextListDialog dlg(pParent, lpszTitle, lpszText, pWidths, nColumns, nHeight);
  return dlg.DoModal();
}

// ---------------------------------------------------------------------------------------------
// CxFileDialog

BEGIN_MESSAGE_MAP(CxFileDialog, CFileDialog)
END_MESSAGE_MAP()

CxFileDialog::CxFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                           LPCSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd),
      m_bPreviewOpen(0),
      m_bPreviewSave(0),
      m_bLockFolder(0),
      m_pstrFolder(nullptr) {}

CxFileDialog::CxFileDialog()
    : CFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST),
      m_bPreviewOpen(0),
      m_bPreviewSave(0),
      m_bLockFolder(0),
      m_pstrFolder(nullptr) {}

void CxFileDialog::SetFilterFormat(LPCSTR lpszFormat, ...) {
  va_list ap;
  va_start(ap, lpszFormat);
  CString s;
  s.FormatV(lpszFormat, ap);
  va_end(ap);
  m_strFilter = s;
  int n = m_strFilter.GetLength();
  // ReleaseBuffer is deliberately not called: it would cut the string at the first NUL. m_ofn
  // points into this buffer, so m_strFilter must not be changed until the dialog has run.
  LPSTR p = m_strFilter.GetBuffer(n + 1);
  for (int i = 0; i < n; i++)
    if (p[i] == '|') p[i] = '\0';
  // The list has to end in two NULs. A format ending in '|' supplies one and this terminator the
  // other: "A|*.a|" becomes "A", NUL, "*.a", NUL, NUL.
  p[n] = '\0';
  m_ofn.lpstrFilter = p;
}

void CxFileDialog::SetOpenMode(BOOL bOpen) {
  // This flag decides which common dialog runs and which of the two preview flags DoModal looks
  // at, so the mode has to be set before DoModal.
  m_bOpenFileDialog = bOpen;
  m_nIDHelp = bOpen ? IDH_UI_FILE_OPEN : IDH_UI_FILE_SAVE;
}

void CxFileDialog::EnableNewStyle(BOOL bOn) {
  if (bOn)
    m_ofn.Flags |= OFN_EXPLORER;
  else
    m_ofn.Flags &= ~(DWORD)OFN_EXPLORER;
}

INT_PTR CxFileDialog::DoModal() {
  BOOL preview = m_bOpenFileDialog ? m_bPreviewOpen : m_bPreviewSave;
  if (preview) {
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    // A template set by the caller is kept along with its style; only without one is the library's
    // preview template used, which goes with the explorer style.
    if (!m_ofn.lpTemplateName) {
      EnableNewStyle(TRUE);
      m_ofn.hInstance = AfxGetResourceHandle();
      m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_UI_FILE_PREVIEW);
    }
  } else if (m_bLockFolder) {
    // Locking works by disabling controls of the old-style dialog in OnInitDialog, so the explorer
    // style has to go. This branch is not reached when a preview is on.
    EnableNewStyle(FALSE);
    m_ofn.Flags |= OFN_NONETWORKBUTTON;
  }
  // A starting folder set by the caller comes before the bound one. The text is copied into a
  // member because m_ofn stores only a pointer, which must stay valid while the dialog runs.
  if (m_pstrFolder && !m_ofn.lpstrInitialDir && !m_pstrFolder->IsEmpty()) {
    m_strInitialDir = *m_pstrFolder;
    m_ofn.lpstrInitialDir = m_strInitialDir;
  }
  INT_PTR r = CFileDialog::DoModal();
  // Remembers the folder for the next dialog bound to the same string: "C:\data\a.txt" leaves
  // "C:\data\". On cancel the string is not touched.
  if (r == IDOK && m_pstrFolder) *m_pstrFolder = DriveAndFolder(m_ofn.lpstrFile);
  return r;
}

BOOL CxFileDialog::OnInitDialog() {
  // In the explorer style m_hWnd is a child of the real dialog and does not contain these
  // controls, hence the test of the flag.
  if (m_bLockFolder && !(m_ofn.Flags & OFN_EXPLORER)) {
    static const int ids[] = {1121, 1136, 1137};  // folder list, file types, drives
    for (int id : ids)
      if (HWND h = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(h, FALSE);
  }
  return CFileDialog::OnInitDialog();
}

// The default does nothing with the path. Both callers in this class ignore the return value, so
// an override cannot refuse a file through it.
BOOL CxFileDialog::OnFileSelected(LPCSTR) { return TRUE; }

void CxFileDialog::OnFileNameChange() {
  // The explorer-style route to OnFileSelected; the old-style dialog gets there through
  // WindowProc.
  if (m_ofn.Flags & OFN_ENABLETEMPLATE) OnFileSelected(GetPathName());
}

LRESULT CxFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, so the dialog has dealt with the new selection
  // before the path is put together below.
  LRESULT r = CFileDialog::WindowProc(message, wParam, lParam);
  // The old-style dialog has no selection notification of its own: a new selection in its
  // file list (lst1) is one.
  if (message == WM_COMMAND && LOWORD(wParam) == 1120 && HIWORD(wParam) == LBN_SELCHANGE &&
      !(m_ofn.Flags & OFN_EXPLORER) && (m_ofn.Flags & OFN_ENABLETEMPLATE) && m_hWnd) {
    HWND hList = (HWND)lParam;
    int sel = (int)::SendMessageA(hList, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected. The length leaves out the NUL,
    // so a value below MAX_PATH is sure to fit the buffer.
    int len = sel >= 0 ? (int)::SendMessageA(hList, LB_GETTEXTLEN, sel, 0) : -1;
    if (len >= 0 && len < MAX_PATH) {
      char name[MAX_PATH], folder[MAX_PATH];
      ::SendMessageA(hList, LB_GETTEXT, sel, (LPARAM)name);
      // The list holds bare names. The old-style dialog changes the process's current directory as
      // the user browses, so that supplies the folder. If the buffer is too small, the call
      // returns the size needed, which the check on n rejects.
      DWORD n = ::GetCurrentDirectoryA(sizeof(folder), folder);
      if (n > 0 && n < sizeof(folder)) {
        CString path = folder;
        // A drive root such as "C:\" already ends in a backslash; other folders do not.
        if (path.Right(1) != "\\") path += '\\';
        path += name;
        OnFileSelected(path);
      }
    }
  }
  return r;
}

void ExchangeFileDialogFileName(CFileDialog* pDlg, CString& str, BOOL bIntoDialog) {
  if (bIntoDialog)
    lstrcpynA(pDlg->m_szFileName, str, (int)sizeof(pDlg->m_szFileName));
  else
    str = pDlg->m_szFileName;
}

CString GetFileDialogFileName(CFileDialog* pDlg) { return CString(pDlg->m_szFileName); }

namespace {

// The answer of a file dialog as field text.  A multiple selection (explorer style) answers
// the folder, a NUL, then each name and a NUL, with the name offset past the folder: the
// paths are then each quoted, separated by blanks.  One file is its plain path.
CString ChosenFilesText(CFileDialog* pDlg) {
  const OPENFILENAMEA& ofn = pDlg->m_ofn;
  LPCSTR base = ofn.lpstrFile;
  // Tells the two layouts apart. "C:\d", NUL, "a.txt" has length 4 and name offset 5, so the name
  // lies past the first NUL: several files. For "C:\d\a.txt" the offset 5 is less than the length
  // 10: one plain path.
  if (!(ofn.Flags & OFN_ALLOWMULTISELECT) || !base || ofn.nFileOffset == 0 || ofn.nFileOffset <= strlen(base) ||
      ofn.nFileOffset >= ofn.nMaxFile)
    return pDlg->GetPathName();
  CString folder = base;
  if (folder.Right(1) != "\\") folder += '\\';
  CString text;
  const char* end = base + ofn.nMaxFile;
  // An empty name marks the end of the list. The scan also stops at nMaxFile, so a list without
  // its final NUL is not read beyond the buffer.
  for (const char* name = base + ofn.nFileOffset; name < end && *name;) {
    const char* stop = (const char*)memchr(name, 0, (size_t)(end - name));
    if (!stop) break;
    if (!text.IsEmpty()) text += ' ';
    text += '"';
    text += folder;
    text += name;
    text += '"';
    name = stop + 1;
  }
  return text.IsEmpty() ? pDlg->GetPathName() : text;
}

}  // namespace

BOOL BrowseForFileToDlgItem(CFileDialog* pDlg, int nID) {
  CWnd* pParent = pDlg->m_pParentWnd;
  // Without a parent or item the dialog still runs and its result is returned, but there is no
  // text to start from and nothing is written back.
  HWND hItem = pParent ? ::GetDlgItem(pParent->m_hWnd, nID) : nullptr;
  CString text;
  if (hItem) {
    char buf[MAX_PATH];
    ::GetWindowTextA(hItem, buf, sizeof(buf));
    text = buf;
    text.Replace('/', '\\');
  }
  CString initial;
  if (!text.IsEmpty()) {
    // An existing file gives both name and starting folder, unless the caller has set a folder. An
    // existing folder gives only the starting place, even over the caller's. Other text is offered
    // as a new file name if it has no invalid character.
    if (FileExists(text)) {
      ExchangeFileDialogFileName(pDlg, text, TRUE);
      if (!pDlg->m_ofn.lpstrInitialDir) initial = DriveAndFolder(text);
    } else if (IsDirectory(text)) {
      initial = text;
    } else if (FindInvalidFileNameChar(text, FALSE, 0) == nullptr) {
      ExchangeFileDialogFileName(pDlg, text, TRUE);
    }
  }
  if (!initial.IsEmpty()) pDlg->m_ofn.lpstrInitialDir = initial;
  INT_PTR r = pDlg->DoModal();
  // The pointer leads into a local string, so it must not stay in the dialog after this function
  // returns. The comparison leaves a pointer set by the caller alone.
  if (pDlg->m_ofn.lpstrInitialDir == (LPCSTR)initial) pDlg->m_ofn.lpstrInitialDir = nullptr;
  if (r != IDOK) return FALSE;
  // WM_NEXTDLGCTL, unlike a bare SetFocus, lets the dialog manager keep the default button and the
  // edit selection in order.
  if (hItem) {
    ::SetWindowTextA(hItem, ChosenFilesText(pDlg));
    ::PostMessageA(pParent->m_hWnd, WM_NEXTDLGCTL, (WPARAM)hItem, TRUE);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CDirDialog

BEGIN_MESSAGE_MAP(CDirDialog, CxDialog)
END_MESSAGE_MAP()

int CALLBACK DirDialogCallback(HWND hWnd, UINT msg, LPARAM lParam, LPARAM lpData) {
  // lpData is the object's address, which the constructor put into m_bi.lParam.
  CDirDialog* p = reinterpret_cast<CDirDialog*>(lpData);
  if (!p) return 0;
  // The first message attaches the browse window to the object.
  if (!p->m_hWnd && !CWnd::FromHandlePermanent(hWnd)) p->SubclassWindow(hWnd);
  if (msg == BFFM_INITIALIZED) {
    CString start = p->m_strInitial;
    start.Replace('/', '\\');
    TrimPathSlashes(start);
    // A bare "C:" means the current directory of that drive, not its root, so the backslash is put
    // back.
    if (start.GetLength() == 2 && start[1] == ':') start += '\\';
    if (!start.IsEmpty()) ::SendMessageA(hWnd, BFFM_SETSELECTIONA, TRUE, (LPARAM)(LPCSTR)start);
    CWnd::FromHandle(hWnd)->CenterWindow(p->m_pParentWnd);
  } else if (msg == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    // Items without a file-system path, such as virtual folders, leave the status text as it was.
    if (lParam && ::SHGetPathFromIDListA((LPCITEMIDLIST)lParam, path))
      ::SendMessageA(hWnd, BFFM_SETSTATUSTEXTA, 0, (LPARAM)path);
  }
  return 0;
}

CDirDialog::CDirDialog(CWnd* pParent, int nEditID, LPCSTR lpszTitle, LPCSTR lpszPattern)
    : m_strTitle(lpszTitle ? lpszTitle : ""), m_strPattern(lpszPattern ? lpszPattern : ""), m_pMalloc(nullptr),
      m_pEdit(nullptr) {
  m_pParentWnd = pParent;
  m_szDisplayName[0] = 0;
  memset(&m_bi, 0, sizeof(m_bi));
  m_bi.hwndOwner = pParent->GetSafeHwnd();
  m_bi.pidlRoot = nullptr;
  m_bi.pszDisplayName = m_szDisplayName;
  m_bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  m_bi.lpfn = DirDialogCallback;
  m_bi.lParam = (LPARAM)this;
  // The edit's text is read once, here. It is the folder the callback selects when the browse
  // window opens.
  if (pParent && pParent->m_hWnd && nEditID) {
    HWND hEdit = ::GetDlgItem(pParent->m_hWnd, nEditID);
    if (hEdit) {
      m_pEdit = CWnd::FromHandle(hEdit);
      char buf[MAX_PATH];
      ::GetWindowTextA(hEdit, buf, sizeof(buf));
      m_strInitial = buf;
    }
  }
  if (FAILED(::SHGetMalloc(&m_pMalloc))) m_pMalloc = nullptr;
}

CDirDialog::~CDirDialog() {
  // The root list must be freed before the allocator is released. Whoever stores a root in m_bi
  // hands over its ownership.
  if (m_bi.pidlRoot && m_pMalloc) m_pMalloc->Free((void*)m_bi.pidlRoot);
  if (m_pMalloc) m_pMalloc->Release();
}

// The window belongs to the shell, so OK and Cancel are passed on to its own procedure. CDialog's
// handlers would call EndDialog and bypass the shell's handling.
void CDirDialog::OnOK() { Default(); }
void CDirDialog::OnCancel() { Default(); }

INT_PTR CDirDialog::DoModal() {
  m_bi.lpszTitle = m_strTitle;
  // Runs again until the user cancels or picks a folder that passes the pattern check.
  for (;;) {
    LPITEMIDLIST pidl = ::SHBrowseForFolderA(&m_bi);
    if (m_hWnd) Detach();  // normally done when the browse window went
    if (!pidl) return IDCANCEL;
    CString path;
    // A computer on the network has no file-system path, so its display name is the result.
    if (m_bi.ulFlags & BIF_BROWSEFORCOMPUTER) {
      path = m_szDisplayName;
    } else {
      char buf[MAX_PATH] = "";
      ::SHGetPathFromIDListA(pidl, buf);
      path = buf;
    }
    if (m_pMalloc) m_pMalloc->Free(pidl);
    if (!m_strPattern.IsEmpty() && m_strPattern != "*.*") {
      CString probe = path;
      TrimPathSlashes(probe);
      // With "C:\game" and the pattern "*.exe" the search is for "C:\game\*.exe"; one match is
      // enough.
      probe += '\\';
      probe += m_strPattern;
      WIN32_FIND_DATAA fd;
      HANDLE h = ::FindFirstFileA(probe, &fd);
      if (h == INVALID_HANDLE_VALUE) {
        MessageBoxFormat(m_pParentWnd, MB_OK, "Not a %s directory", (LPCSTR)m_strPattern);
        // The callback takes its start folder from m_strInitial, so the browser opens again at the
        // rejected folder.
        m_strInitial = path;
        continue;
      }
      ::FindClose(h);
    }
    m_strPath = path;
    if (m_pEdit && m_pEdit->m_hWnd) {
      m_pEdit->SetWindowText(path);
      if (m_pParentWnd && m_pParentWnd->m_hWnd)
        m_pParentWnd->SendMessage(WM_NEXTDLGCTL, (WPARAM)m_pEdit->m_hWnd, TRUE);
    }
    return IDOK;
  }
}

BOOL BrowseForFolderToDlgItem(CWnd* pParent, int nEditID, LPCSTR lpszTitle, LPCSTR lpszPattern) {
  CDirDialog dlg(pParent, nEditID, lpszTitle, lpszPattern);
  return dlg.DoModal() == IDOK;
}

BOOL BrowseForComputerToDlgItem(CWnd* pParent, int nEditID, LPCSTR lpszTitle) {
  CDirDialog dlg(pParent, nEditID, lpszTitle);
  LPITEMIDLIST root = nullptr;
  // The dialog's destructor frees this list. If the lookup fails, the root stays null and browsing
  // starts at the desktop.
  if (SUCCEEDED(::SHGetSpecialFolderLocation(pParent->GetSafeHwnd(), CSIDL_NETWORK, &root))) dlg.m_bi.pidlRoot = root;
  // Replaces the constructor's flags as a whole, since BIF_RETURNONLYFSDIRS would rule out
  // computers. DoModal also goes by this flag to pick the display name.
  dlg.m_bi.ulFlags = BIF_BROWSEFORCOMPUTER | BIF_STATUSTEXT;
  return dlg.DoModal() == IDOK;
}

// ---------------------------------------------------------------------------------------------
// About box

namespace {

// The module's version "%d.%02d" with the zeros after the point stripped ("" without a
// version resource).
CString ModuleVersionText(HMODULE hModule) {
  UiDllVersion v;
  InitDllVersion(&v);
  if (!GetModuleDllVersion(hModule, &v, TRUE)) return CString();
  return FormatDllVersionStr(&v, TRUE, "%d.%02d");
}

// The link time stamp in the module's header (0 when the linker wrote none).
DWORD ModuleLinkTime(HMODULE hModule) {
  // A module handle is the address at which the image is mapped, so its headers can be read
  // directly from memory.
  const BYTE* base = (const BYTE*)hModule;
  if (!base) return 0;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0) return 0;
  const DWORD* sig = (const DWORD*)(base + dos->e_lfanew);
  if (*sig != IMAGE_NT_SIGNATURE) return 0;
  // The file header follows the 4-byte signature, so one DWORD further on is its start.
  const IMAGE_FILE_HEADER* fh = (const IMAGE_FILE_HEADER*)(sig + 1);
  return fh->TimeDateStamp;
}

}  // namespace

CString FormatLinkTime(DWORD stamp) {
  CString when;
  if (!stamp) return when;
  time_t t = (time_t)stamp;
  char buf[64];
  // localtime returns null for a time it cannot convert; the result then stays empty, as it does
  // for a zero stamp.
  if (struct tm* lt = localtime(&t)) {
    strftime(buf, sizeof(buf), "%Y-%m-%d %H:%M", lt);
    when = buf;
  }
  return when;
}

void FillAboutList(CListCtrl* pList, HMODULE hModule, LPCSTR lpszText) {
  if (!pList || !pList->m_hWnd) return;
  if (!hModule) hModule = AfxGetInstanceHandle();
  CRect client;
  pList->GetClientRect(&client);
  // This width serves both the single column and the shortening of the path below.
  int width = client.Width() - 1;
  pList->InsertColumn(0, "", LVCFMT_LEFT, width);

  CString text = lpszText ? lpszText : "";
  // With the carriage returns gone, "\r\n" and "\n" texts split alike. The first line becomes the
  // title and the remainder is added at the end.
  text.Replace("\r", "");
  int nl = text.Find('\n');
  CString title = nl >= 0 ? text.Left(nl) : text;
  CString rest = nl >= 0 ? text.Mid(nl + 1) : CString();
  // A text without a title line falls back on a string resource of the module; if that is missing
  // too, the title stays empty.
  if (title.IsEmpty()) {
    char buf[256];
    if (::LoadStringA(hModule, 57344, buf, (int)sizeof(buf)) > 0) title = buf;
  }
  std::vector<CString> lines;
  CString line;
  line.Format("%s Version %s%s%s", (LPCSTR)title, (LPCSTR)ModuleVersionText(hModule), "", "");
  lines.push_back(line);
  lines.push_back(GetModuleVersionStringStr(hModule, "LegalCopyright"));
  lines.push_back(CString());
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(hModule, path, sizeof(path));
  CClientDC dc(pList);
  // The path is measured with the list's own font, otherwise the shortened text might not fit the
  // column. The old font goes back before the DC is released.
  CFont* pOld = dc.SelectObject(pList->GetFont());
  CompactTextToWidth(&dc, path, (int)sizeof(path), width);
  lines.push_back(CString(path));
  dc.SelectObject(pOld);
  CString when = FormatLinkTime(ModuleLinkTime(hModule));
  line.Format("Link time: %s", (LPCSTR)when);
  lines.push_back(line);
  if (!rest.IsEmpty()) {
    lines.push_back(CString());
    int start = 0;
    // A newline at the end gives a blank last line here; unlike in CTextListDialog it is not cut
    // off.
    while (start <= rest.GetLength()) {
      int e = rest.Find('\n', start);
      if (e < 0) e = rest.GetLength();
      lines.push_back(rest.Mid(start, e - start));
      start = e + 1;
    }
  }
  for (size_t i = 0; i < lines.size(); i++) pList->InsertItem((int)i, lines[i]);
}

void CAboutListCtrl::PreSubclassWindow() {
  CListCtrl::PreSubclassWindow();
  // DDX_Control subclasses the list during the first data exchange. The window handle is already
  // attached at this point, so items can be inserted.
  if (m_pDlg) FillAboutList(this, m_pDlg->m_hModule, m_pDlg->m_strText);
}

BEGIN_MESSAGE_MAP(CGenericAboutDialog, CxDialog)
END_MESSAGE_MAP()

CGenericAboutDialog::CGenericAboutDialog(LPCSTR lpszText, HMODULE hModule, CWnd* pParent, UINT nIDTemplate)
    : CxDialog(nIDTemplate ? nIDTemplate : IDD_UI_ABOUT, pParent),
      m_strText(lpszText ? lpszText : ""),
      m_hModule(hModule ? hModule : AfxGetInstanceHandle()) {
  // Has to be set before the dialog starts: the list reads the module and the text through this
  // pointer during its subclassing.
  m_list.m_pDlg = this;
}

void CGenericAboutDialog::DoDataExchange(CDataExchange* pDX) {
  CxDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_UI_ABOUT_ICON, m_icon);
  DDX_Control(pDX, IDC_UI_ABOUT_LIST, m_list);
}

BOOL CGenericAboutDialog::OnInitDialog() {
  // Must come first, as its data exchange attaches m_icon to its control; before that there is no
  // window to give the icon to.
  BOOL r = CxDialog::OnInitDialog();
  CWnd* pParent = m_pParentWnd ? m_pParentWnd : GetParent();
  if (pParent && pParent->m_hWnd) {
    HICON hIcon = (HICON)pParent->SendMessage(WM_GETICON, ICON_BIG, 0);
    // A window that has set no icon of its own may still have one in its window class. If neither
    // exists, the template's picture stays.
    if (!hIcon) hIcon = (HICON)::GetClassLongPtrA(pParent->m_hWnd, GCLP_HICON);
    if (hIcon && m_icon.m_hWnd) m_icon.SetIcon(hIcon);
  }
  return r;
}
