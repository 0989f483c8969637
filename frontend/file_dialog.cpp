// file_dialog.cpp - the open-file dialog with archive preview (see file_dialog.h).  Every
// preview opens the entry's file system through vennkit; that file system stays open while its
// contents are shown and is released before the next preview and when the dialog ends.
#include "file_dialog.h"

#include <share.h>
#include <stdio.h>
#include <time.h>

#include "packages.h"
#include "uihelpers.h"

// Adds a preview of the selected entry to the common open dialog and takes over its OK button. A
// selection change or a click on the Preview box leads to ShowPreview, which detects the package
// kind, keeps the opened file system in m_pPreviewFs and fills one of three controls that cover
// the same spot. OK reaches TakeOk through a hook on the common dialog's window, and DoModal turns
// a name taken there into IDOK. File systems must be released before their context closes.
IMPLEMENT_DYNAMIC(CMyFileDialog, CxFileDialog)

namespace {
const int kContentsWidths[] = {35, 30, 35};
const int kPackageWidths[] = {30, 70};
const DWORD kListStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                         LVS_NOSORTHEADER;

// Steps over n line ends and returns the text up to the next one, or "" when there are too few
// lines. With "Filename\nSize\nTime" and n = 1, start moves to 9, end is 13 and the result is
// "Size".
CString LinePart(const CString& text, int n) {
  int start = 0;
  for (int i = 0; i < n; i++) {
    int nl = text.Find('\n', start);
    if (nl < 0) return "";
    start = nl + 1;
  }
  int end = text.Find('\n', start);
  return end < 0 ? text.Mid(start) : text.Mid(start, end - start);
}

CString LoadText(UINT id) {
  char buf[512] = "";
  ::LoadStringA(AfxGetResourceHandle(), id, buf, sizeof(buf));
  return buf;
}
}  // namespace

BEGIN_MESSAGE_MAP(CMyFileDialog, CxFileDialog)
  ON_BN_CLICKED(IDC_FD_PREVIEW, OnPreviewClicked)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMyFileDialog::CMyFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                             LPCSTR lpszFilter, CWnd* pParentWnd)
    : CxFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags & ~(DWORD)(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST),
                   lpszFilter, pParentWnd),
      m_pOkHook(nullptr),
      m_bPreview(1),
      m_pContext(nullptr),
      m_pPreviewFs(nullptr),
      m_bOkTaken(FALSE),
      m_nKind(-1),
      m_pOwnContext(nullptr) {
  // Cleared so that folders and names of missing files get through to the caller.
  m_ofn.Flags &= ~(DWORD)(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
  m_bPreviewOpen = TRUE;
  m_bPreviewSave = TRUE;
  EnableNewStyle(TRUE);
  m_ofn.hInstance = AfxGetResourceHandle();
  m_ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_FILE_PREVIEW);
}

// The file system goes before the context it was opened in. A context that came from outside is
// left open; the dialog closes just its own.
CMyFileDialog::~CMyFileDialog() {
  ReleasePreview();
  delete m_pOkHook;
  if (m_pOwnContext) fs_close_context(&m_pOwnContext);
}

// Runs several times per dialog, which relies on release clearing the pointer whose address it
// gets.
void CMyFileDialog::ReleasePreview() {
  if (m_pPreviewFs) m_pPreviewFs->ops->release(&m_pPreviewFs);
}

INT_PTR CMyFileDialog::DoModal() {
  m_strPreviewPath.Empty();
  m_bOkTaken = FALSE;
  m_ofn.hInstance = AfxGetResourceHandle();
  INT_PTR r = CxFileDialog::DoModal();
  ReleasePreview();
  // TakeOk ends the common dialog itself, so the base class's result is not used in that case.
  if (m_bOkTaken) {
    m_ofn.lpstrFile = m_szFileName;
    r = IDOK;
  }
  m_ofn.lpstrInitialDir = nullptr;
  return r;
}

void CMyFileDialog::DoDataExchange(CDataExchange* pDX) {
  CxFileDialog::DoDataExchange(pDX);
  if (!(m_ofn.Flags & OFN_ENABLETEMPLATE)) return;
  DDX_Control(pDX, IDC_FD_CONTENTS, m_listContents);
  DDX_Control(pDX, IDC_FD_PACKAGE, m_listPackage);
  DDX_Control(pDX, IDC_FD_TEXT, m_editText);
  DDX_Check(pDX, IDC_FD_PREVIEW, m_bPreview);
  DDX_Control(pDX, IDC_FD_FORMAT, m_staticFormat);
}

// Both lists take the text box's rectangle and start hidden, so ShowOnly can swap the three
// controls in place.
void CMyFileDialog::CreateLists() {
  CWnd* area = GetDlgItem(IDC_FD_TEXT);
  if (!area) return;
  CRect r;
  area->GetWindowRect(&r);
  ScreenToClient(&r);
  CFont* font = GetFont();
  struct {
    UINT id;
    DWORD extra;
  } lists[] = {{IDC_FD_CONTENTS, 0}, {IDC_FD_PACKAGE, LVS_NOCOLUMNHEADER}};
  for (auto& l : lists) {
    HWND h = ::CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", kListStyle | l.extra, r.left, r.top, r.Width(),
                               r.Height(), m_hWnd, (HMENU)(UINT_PTR)l.id, AfxGetInstanceHandle(), nullptr);
    if (!h) continue;
    if (font) ::SendMessageA(h, WM_SETFONT, (WPARAM)font->m_hObject, FALSE);
    ::SendMessageA(h, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    ::SetWindowPos(h, area->m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

BOOL CMyFileDialog::OnInitDialog() {
  // Must come before the base class call, whose data exchange attaches the list members to these
  // windows by id.
  CreateLists();
  BOOL result = CxFileDialog::OnInitDialog();
  if (m_listContents.m_hWnd) {
    CString columns = LoadText(IDS_FD_COLUMNS);
    static const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
    for (int i = 0; i < 3; i++) m_listContents.InsertColumn(i, LinePart(columns, i), formats[i], 50);
    ListCtrlSetColumnWidthsPercent(&m_listContents, kContentsWidths, 3, TRUE);
  }
  if (m_listPackage.m_hWnd) {
    m_listPackage.InsertColumn(0, "", LVCFMT_LEFT, 50);
    m_listPackage.InsertColumn(1, "", LVCFMT_LEFT, 50);
    ListCtrlSetColumnWidthsPercent(&m_listPackage, kPackageWidths, 2, TRUE);
  }
  if (m_editText.m_hWnd) {
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    CClientDC dc(this);
    // A negative height means character height; 10 points at 96 dpi give 10 * 96 / 72, rounded to
    // 13.
    lf.lfHeight = -::MulDiv(10, ::GetDeviceCaps(dc.m_hDC, LOGPIXELSY), 72);
    lstrcpyA(lf.lfFaceName, "Courier New");
    if (m_fontText.CreateFontIndirect(&lf)) m_editText.SetFont(&m_fontText);
  }
  // The label's own text is the pattern, with %s for the kind, so it is saved before ShowFormat
  // overwrites it.
  if (m_strFormat.IsEmpty() && m_staticFormat.m_hWnd) m_staticFormat.GetWindowText(m_strFormat);
  ShowFormat(-1, FALSE);
  ShowOnly(nullptr);
  if (m_bPreview) m_staticFormat.ShowWindow(SW_SHOW);
  if (!m_pOkHook) m_pOkHook = new CFileDialogOkHook(this);
  // The OK button belongs to the parent, the common dialog, so the hook goes there.
  if (CWnd* common = GetParent()) m_pOkHook->HookWindow(common->m_hWnd);
  return result;
}

void CMyFileDialog::OnDestroy() {
  ReleasePreview();
  if (m_pOkHook && m_pOkHook->IsHooked()) m_pOkHook->HookWindow((HWND) nullptr);
  CxFileDialog::OnDestroy();
}

void CMyFileDialog::ShowFormat(int kind, BOOL zipped) {
  if (!m_staticFormat.m_hWnd) return;
  CString text;
  text.Format(m_strFormat.IsEmpty() ? "%s" : (LPCSTR)m_strFormat, kind_name(kind));
  if (zipped) text += " - zipped";
  m_staticFormat.SetWindowText(text);
}

void CMyFileDialog::ShowOnly(CWnd* pControl) {
  CWnd* controls[] = {&m_editText, &m_listContents, &m_listPackage};
  for (CWnd* c : controls)
    if (c->m_hWnd) c->ShowWindow(c == pControl ? SW_SHOW : SW_HIDE);
}

// TakeOk reads the name field through CDM_GETSPEC, so writing a selected folder's name there is
// what lets OK take it. With nothing selected the field keeps its text.
void CMyFileDialog::OnFileNameChange() {
  CWnd* common = GetParent();
  if (common) {
    // The list view inside the shell view (1121): its selected item's text becomes the name,
    // so folders are previewed and taken as well as files.
    HWND view = ::GetDlgItem(common->m_hWnd, 1121);
    HWND list = view ? ::FindWindowExA(view, nullptr, WC_LISTVIEWA, nullptr) : nullptr;
    int sel = list ? (int)::SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
    if (sel >= 0) {
      char name[MAX_PATH] = "";
      LVITEMA item;
      memset(&item, 0, sizeof(item));
      item.pszText = name;
      item.cchTextMax = sizeof(name);
      ::SendMessageA(list, LVM_GETITEMTEXTA, sel, (LPARAM)&item);
      HWND box = ::GetDlgItem(common->m_hWnd, 1152);
      if (!box) box = ::GetDlgItem(common->m_hWnd, 1148);
      if (box) ::SetWindowTextA(box, name);
    }
  }
  if (m_ofn.Flags & OFN_ENABLETEMPLATE) ShowPreview(GetPathName());
}

void CMyFileDialog::OnPreviewClicked() {
  // Flipped by hand, since this handler runs no data exchange.
  m_bPreview = !m_bPreview;
  if (m_ofn.Flags & OFN_ENABLETEMPLATE) ShowPreview(GetPathName());
}

void CMyFileDialog::FillContents(fs_system* fs) {
  m_listContents.DeleteAllItems();
  fs_info info;
  memset(&info, 0, sizeof(info));
  fs_find* find = fs->ops->find_first(fs, "*", &info);
  int row = 0;
  // next returns 0 while there is another entry; a null find skips both the loop and the close.
  for (int more = find != nullptr; more; more = find->ops->next(find, &info) == 0) {
    if (strcmp(info.name, ".") == 0 || strcmp(info.name, "..") == 0) continue;
    int at = m_listContents.InsertItem(row++, info.name);
    CString size;
    if (info.attributes & FS_ATTR_FOLDER)
      size = "<DIR>";
    else
      size.Format("%d", (int)(uint32_t)info.size);
    m_listContents.SetItemText(at, 1, size);
    char when[32] = "";
    time_t t = info.written;
    if (struct tm* tm = localtime(&t)) strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S", tm);
    m_listContents.SetItemText(at, 2, when);
  }
  if (find) find->ops->close(&find);
}

// Both failure returns come before the list is touched, and ShowPreview then falls back to the
// text box. Labels and values pair by index, so the twelve lines of the string resource must
// follow the order of parsed.values.
BOOL CMyFileDialog::FillPackage(LPCSTR lpszPath) {
  CGamePackage package;
  if (!package.Open(m_pContext, lpszPath, nullptr, 0)) return FALSE;
  DizParsed parsed;
  if (!read_file_id_diz(&package, parsed.text)) return FALSE;
  parse_file_id_diz(&parsed);
  m_listPackage.DeleteAllItems();
  CString labels = LoadText(IDS_FD_LABELS);
  for (int i = 0; i < 12; i++) {
    int at = m_listPackage.InsertItem(i, LinePart(labels, i) + ":");
    m_listPackage.SetItemText(at, 1, parsed.values[i] ? parsed.values[i] : "");
  }
  return TRUE;
}

BOOL CMyFileDialog::ReadFirstLines(LPCSTR lpszPath, CString& text) {
  text.Empty();
  FILE* f = _fsopen(lpszPath, "rb", _SH_DENYNO);
  if (!f) return FALSE;
  char probe[PREVIEW_PROBE];
  size_t got = fread(probe, 1, sizeof(probe), f);
  fclose(f);
  // A short read means the probe holds the end of the file: a file of 5 bytes gives got = 5 and
  // finalNul TRUE.
  BOOL finalNul = got < sizeof(probe);
  if (IsPlainText(probe, (int)got, FALSE, finalNul)) {
    // Text mode turns CR LF into one line feed, the single character stripped below.
    f = _fsopen(lpszPath, "rt", _SH_DENYNO);
    if (!f) return FALSE;
    // Each line is cut: a file without line ends must not be read whole into the box.
    char line[PREVIEW_LINE_MAX + 2];
    for (int n = 0; n < PREVIEW_LINES && fgets(line, sizeof(line), f); n++) {
      size_t len = strlen(line);
      BOOL ended = len > 0 && line[len - 1] == '\n';
      if (ended) line[--len] = 0;
      // The buffer takes 257 characters, a full line of 256 plus its line feed. Of a 300-character
      // line fgets returns 257, the cut leaves 256, and the loop below drops the other 43 with the
      // line feed.
      if (len > PREVIEW_LINE_MAX) line[len = PREVIEW_LINE_MAX] = 0;
      text += line;
      text += "\r\n";
      if (!ended) {  // skip the rest of an over-long line
        int c;
        while ((c = fgetc(f)) != EOF && c != '\n') {
        }
        if (c == EOF) break;
      }
    }
    fclose(f);
    return TRUE;
  }
  f = _fsopen(lpszPath, "rb", _SH_DENYNO);
  if (!f) return FALSE;
  unsigned char row[PREVIEW_BYTES_PER_LINE];
  for (int n = 0; n < PREVIEW_LINES; n++) {
    size_t len = fread(row, 1, sizeof(row), f);
    if (len == 0) break;
    char shown[PREVIEW_BYTES_PER_LINE + 1];
    for (size_t i = 0; i < len; i++) shown[i] = (row[i] >= 32 && row[i] <= 127) ? (char)row[i] : '.';
    shown[len] = 0;
    text += shown;
    text += "\r\n";
  }
  fclose(f);
  return TRUE;
}

// The old file system is released first, even when the preview is switched off. Detection may open
// a new one into m_pPreviewFs; the branches then try the file list, the package fields and last
// the text box, which also serves an image without a file system or a package whose description
// cannot be read.
void CMyFileDialog::ShowPreview(LPCSTR lpszPath) {
  ReleasePreview();
  if (!m_bPreview) {
    ShowOnly(nullptr);
    if (m_staticFormat.m_hWnd) m_staticFormat.ShowWindow(SW_HIDE);
    return;
  }
  CWaitCursor wait;
  m_strPreviewPath = lpszPath ? lpszPath : "";
  if (!m_pContext) {
    // Made on first need and kept for later previews until the destructor.
    if (!m_pOwnContext) m_pOwnContext = fs_open_context(nullptr);
    m_pContext = m_pOwnContext;
  }
  int kind = -1;
  if (!m_strPreviewPath.IsEmpty() && m_pContext)
    kind = detect_package_kind(m_pContext, m_strPreviewPath, nullptr, PACKAGE_SIZE_LIMIT, &m_pPreviewFs);
  m_nKind = kind;
  ShowFormat(kind, m_pPreviewFs && m_pPreviewFs->ops == &fs_zip_ops);
  if (m_staticFormat.m_hWnd) m_staticFormat.ShowWindow(SW_SHOW);
  if ((kind == PACKAGE_DISK_IMAGE || kind == PACKAGE_COLLECTION) && m_pPreviewFs) {
    FillContents(m_pPreviewFs);
    ShowOnly(&m_listContents);
    return;
  }
  if ((kind == PACKAGE_CLASSIC || kind == PACKAGE_TARNWICK) && FillPackage(m_strPreviewPath)) {
    ShowOnly(&m_listPackage);
    return;
  }
  ShowOnly(&m_editText);
  m_editText.SetWindowText("");
  DWORD attributes = ::GetFileAttributesA(m_strPreviewPath);
  if (!m_strPreviewPath.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CString text;
    if (ReadFirstLines(m_strPreviewPath, text)) m_editText.SetWindowText(text);
    EditSetCaretToStart(&m_editText, TRUE);
  }
}

// There are three outcomes. FALSE leaves the click to the common dialog (empty name, bare dots or
// slashes, patterns), TRUE with the path stored ends the dialog, and TRUE after the message box
// keeps it open. The path need not exist.
BOOL CMyFileDialog::TakeOk() {
  CString name;
  CWnd* common = GetParent();
  if (!common) return FALSE;
  char typed[MAX_PATH * 2] = "";
  common->SendMessage(CDM_GETSPEC, sizeof(typed), (LPARAM)typed);
  name = typed;
  name.TrimLeft();
  name.TrimRight();
  if (name.IsEmpty() || name == "\\" || name == "/" || name == "." || name == "..") return FALSE;
  // Patterns are the common dialog's: it filters the list with them.
  if (name.FindOneOf("*?") >= 0) return FALSE;
  CString path;
  if (name.GetLength() >= 2 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'))) {
    path = name;
  } else {
    char folder[MAX_PATH * 2] = "";
    common->SendMessage(CDM_GETFOLDERPATH, sizeof(folder), (LPARAM)folder);
    path = folder;
    if (!path.IsEmpty() && path.Right(1) != "\\") path += "\\";
    path += name;
  }
  // nMaxFile counts the terminating null, so a length equal to it is already too long. Without
  // this test lstrcpynA would cut the path and a different name would be taken.
  if (path.GetLength() >= (int)m_ofn.nMaxFile || path.GetLength() >= MAX_PATH) {
    MessageBoxFormat(nullptr, MB_OK, "Bad file name");
    return TRUE;  // refused: the dialog stays open
  }
  lstrcpynA(m_ofn.lpstrFile, path, (int)m_ofn.nMaxFile);
  m_bOkTaken = TRUE;
  ::EndDialog(common->m_hWnd, IDOK);
  return TRUE;
}

// TakeOk stands last in the condition because it acts as well as decides: it may end the dialog or
// show a message. Returning 0 keeps the click from the common dialog's own handling.
LRESULT CFileDialogOkHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == IDOK && HIWORD(wp) == BN_CLICKED && m_pOwner && m_pOwner->TakeOk()) return 0;
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}
