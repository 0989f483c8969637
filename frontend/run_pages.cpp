// run_pages.cpp - the run pages (the text of what to type, the run-file page of the in-process
// Windows emulator), the log page, the Info and All Files pages, the file property sheet and
// the record properties (see main_sheet.h).
#include <afxres.h>
#include <stdio.h>

#include "app.h"
#include "main_sheet.h"
#include "resource.h"
#include "uihelpers.h"

// Builds the pages that show what to type to run a disk image and what the image holds, and the
// sheets that host them. run_package_dialog drives the main path: it opens the image, collects the
// runnable files, gives them to a Run page, shows the sheet modally and hands back the edited
// command. The run pages keep their text, files and title in members and write them to the
// controls when the page becomes active, so callers fill them before DoModal. The contents pages
// only borrow the open image, so whoever opened it releases it after the sheet is gone.
IMPLEMENT_DYNAMIC(CEditPropertyPage, CIndirectPropertyPage)
IMPLEMENT_DYNAMIC(CRunPage, CEditPropertyPage)
IMPLEMENT_DYNAMIC(CGameRunPage, CRunPage)
IMPLEMENT_DYNAMIC(CRunFilePropertyPage, CxPropertyPage)
IMPLEMENT_DYNAMIC(CContentsPropertyPage, CListCtrlPropertyPage)

namespace {

// Ids for the child controls that are created in code rather than by a dialog template.
const int kEditId = 1001;
const int kNumberId = 1234;

// Null without an application object or a keyword table; the result goes straight to make_run_text
// and make_run_line.
const char* const* Keywords() {
  CApp* app = get_app();
  return app && app->m_pKeywords ? app->m_pKeywords : nullptr;
}

// The caption template (the tab text the first time) filled with the title.
void ApplyCaption(CxPropertyPage* page, CString& templ, const CString& title) {
  // The template is taken once, because SetTitleFormat below overwrites the caption with finished
  // text. Without the saved copy, a second activation would find no %s left and the title could no
  // longer change.
  if (templ.IsEmpty()) templ = page->m_strCaption.IsEmpty() ? CString("%s") : page->m_strCaption;
  // "%%s" is a template that formats to "%s"; a caption still holding "%%" is formatted once.
  CString once = templ;
  // CRunPage's caption arrives as "%%s", since it is passed as an argument and not as a format.
  // Here it becomes "%s", so the title "Elite" gives the caption "Elite". A caption such as "Run"
  // has no placeholder and stays "Run" whatever the title is.
  if (once.Find("%%") >= 0) {
    once.Replace("%%", "%");
    templ = once;
  }
  CString caption;
  caption.Format(templ, (LPCSTR)title);
  // The finished caption goes in as an argument, so a percent sign inside a title is not read as a
  // format.
  page->SetTitleFormat("%s", (LPCSTR)caption);
}

// Returns null when there is no application, work folder or path, as well as when the open fails.
// The caller owns a non-null result and must release it through ops->release.
fs_system* OpenImage(LPCSTR path) {
  CApp* app = get_app();
  if (!app || !app->m_pWorkFolder || !path || !*path) return nullptr;
  return fs_dsk_ops.open(app->m_pWorkFolder, nullptr, path, 0, nullptr);
}

// The image's files in a sheet of one contents page, captioned with the image's path.
void ShowAllFiles(CWnd* parent, LPCSTR path) {
  fs_system* image = OpenImage(path);
  if (!image) return;
  {
    // The inner block destroys the page and the sheet before the image is released below, as the
    // page keeps a bare pointer to it.
    CDialogPropertySheet sheet(path, parent);
    CContentsPropertyPage contents(image);
    contents.SetTitleFormat("%s", path);
    sheet.AddPage(&contents);
    sheet.DoModal();
  }
  image->ops->release(&image);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Edit pages.

CEditPropertyPage::CEditPropertyPage()
    : m_pEdit(nullptr),
      m_dwEditStyle(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_MULTILINE),
      m_bRichEdit(FALSE) {
  // Without this flag the page asks for no Help button on the sheet.
  m_psp.dwFlags &= ~(DWORD)PSP_HASHELP;
  m_template.cx = 300;
  m_template.cy = 225;
}

// The page owns the CEdit object made in DoDataExchange. The pointer is still null if the page was
// never shown, and deleting null does nothing.
CEditPropertyPage::~CEditPropertyPage() { delete m_pEdit; }

void CEditPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CIndirectPropertyPage::DoDataExchange(pDX);
  // Creates the edit on the first exchange that has a window; later exchanges leave it alone.
  // Derived classes must therefore set m_bRichEdit and m_dwEditStyle before that, in their
  // constructors.
  if (m_pEdit || !m_hWnd) return;
  CRect r;
  GetClientRect(&r);
  m_pEdit = new CEdit;
  HWND h = ::CreateWindowExA(m_bRichEdit ? WS_EX_CLIENTEDGE : 0, m_bRichEdit ? "RichEdit20A" : "EDIT", "", m_dwEditStyle,
                             r.left, r.top, r.Width(), r.Height(), m_hWnd, (HMENU)(INT_PTR)kEditId,
                             AfxGetInstanceHandle(), nullptr);
  // The rich edit class exists only once its library has been loaded. When that creation fails, a
  // plain EDIT control with the same style and id takes its place, so the page still shows its
  // text.
  if (!h && m_bRichEdit)
    h = ::CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", m_dwEditStyle, r.left, r.top, r.Width(), r.Height(), m_hWnd,
                          (HMENU)(INT_PTR)kEditId, AfxGetInstanceHandle(), nullptr);
  // If no window could be made, m_pEdit stays set but has no handle. That is why the other methods
  // test both m_pEdit and m_pEdit->m_hWnd before using it.
  if (h) {
    m_pEdit->Attach(h);
    m_pEdit->SetFont(GetFont());
  }
}

BOOL CEditPropertyPage::OnInitDialog() { return CIndirectPropertyPage::OnInitDialog(); }

CTarnwickPropertyPage_Edit::CTarnwickPropertyPage_Edit() {
  m_bRichEdit = TRUE;
  // WS_BORDER is left out here because DoDataExchange gives a rich edit the sunken
  // WS_EX_CLIENTEDGE frame instead.
  m_dwEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
  SetTitleFormat("%s", "Log");
}

BOOL CTarnwickPropertyPage_Edit::OnSetActive() { return CEditPropertyPage::OnSetActive(); }

// ---------------------------------------------------------------------------------------------
// Run pages.

CRunPage::CRunPage() { SetTitleFormat("%s", "%%s"); }

// Takes effect at the next activation, when OnSetActive rebuilds the caption. A null title counts
// as empty.
void CRunPage::SetPageTitle(LPCSTR title) { m_strTitle = title ? title : ""; }

// Works before and after the page has a window: the text is kept in m_strRunText and written at
// once only if the edit exists, otherwise OnSetActive writes it. A null title falls back to the
// one given to SetPageTitle.
void CRunPage::SetRunText(const CStringArray& files, LPCSTR title) {
  m_strRunText = make_run_text(files, title ? title : (LPCSTR)m_strTitle, Keywords());
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetWindowText(m_strRunText);
}

BOOL CRunPage::OnInitDialog() {
  // The base call has to come first, since its data exchange creates the edit that gets the bold
  // font below.
  BOOL r = CEditPropertyPage::OnInitDialog();
  if (CFont* font = GetFont()) {
    LOGFONTA lf;
    font->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    // The bold font is a copy of the page's font with only the weight changed. It is a member
    // because the edit keeps using the handle and does not own it.
    m_boldFont.CreateFontIndirect(&lf);
    if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetFont(&m_boldFont);
  }
  return r;
}

BOOL CRunPage::OnSetActive() {
  ApplyCaption(this, m_strCaptionTemplate, m_strTitle);
  BOOL r = CEditPropertyPage::OnSetActive();
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->SetWindowText(m_strRunText);
  return r;
}

// Button id 1 is also IDOK. The entry here catches the click for All Files, so it does not reach
// the dialog's default OK handling.
BEGIN_MESSAGE_MAP(CGameRunPage, CRunPage)
  ON_WM_SIZE()
  ON_BN_CLICKED(1, OnAllFiles)
  ON_BN_CLICKED(ID_GAME_PROPERTIES, OnInfo)
END_MESSAGE_MAP()

CGameRunPage::CGameRunPage(CGameTable* table) : m_pTable(table) {}

BOOL CGameRunPage::OnInitDialog() {
  BOOL r = CRunPage::OnInitDialog();
  CString files, info;
  files.Format("&%s...", "All Files");
  info.Format("&%s...", "Info");
  // The buttons start with empty rectangles; Layout gives them their place once their captions and
  // fonts are set, because it measures both.
  CRect none(0, 0, 0, 0);
  m_btnFiles.Create(files, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, 1);
  m_btnInfo.Create(info, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, ID_GAME_PROPERTIES);
  if (CFont* font = GetFont()) {
    m_btnFiles.SetFont(font);
    m_btnInfo.SetFont(font);
  }
  Layout();
  return r;
}

// The edit leaves a row at the bottom as high as the sheet's Cancel button plus 4 pixels, with
// "All Files..." at the bottom right and "Info..." 4 pixels to its left.  Laid out again
// whenever the sheet sizes the page.
void CGameRunPage::Layout() {
  // WM_SIZE can arrive before OnInitDialog has made the buttons, so there may be nothing to lay
  // out yet.
  if (!m_btnFiles.m_hWnd || !m_btnInfo.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Used when the parent has no Cancel button to measure.
  int height = 23;
  if (CWnd* sheet = GetParent())
    if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) {
      CRect c;
      cancel->GetWindowRect(&c);
      height = c.Height();
    }
  // For a client area 225 high and a row of 23, the edit gets 225 - 23 - 4 = 198 pixels and the
  // buttons start at 202.
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->MoveWindow(0, 0, client.Width(), client.Height() - height - 4);
  // The page's font must be selected before measuring, as a fresh DC holds the system font and
  // would give wrong widths. The old font goes back in before the DC is destroyed.
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  CString files, info;
  m_btnFiles.GetWindowText(files);
  m_btnInfo.GetWindowText(info);
  int wFiles = dc.GetTextExtent(files).cx + 16, wInfo = dc.GetTextExtent(info).cx + 16;
  if (old) dc.SelectObject(old);
  const int top = client.Height() - height;
  m_btnFiles.MoveWindow(client.Width() - wFiles, top, wFiles, height);
  // With a client width of 300, wFiles 70 and wInfo 50, All Files starts at 230 and Info at 300 -
  // 70 - 4 - 50 = 176.
  m_btnInfo.MoveWindow(client.Width() - wFiles - 4 - wInfo, top, wInfo, height);
}

void CGameRunPage::OnSize(UINT type, int cx, int cy) {
  CRunPage::OnSize(type, cx, cy);
  Layout();
}

void CGameRunPage::OnAllFiles() { ShowAllFiles(this, m_strImage); }

void CGameRunPage::OnInfo() {
  if (m_pTable) ShowRecordProperties(this, m_pTable->m_record);
}

BEGIN_MESSAGE_MAP(CRunFilePropertyPage, CxPropertyPage)
  ON_LBN_SELCHANGE(IDC_RUN_FILES, OnSelChange)
  ON_LBN_DBLCLK(IDC_RUN_FILES, OnDblClk)
  ON_BN_CLICKED(1, OnAllFiles)
  ON_BN_CLICKED(ID_GAME_PROPERTIES, OnInfo)
END_MESSAGE_MAP()

CRunFilePropertyPage::CRunFilePropertyPage(CGameTable* table) : CxPropertyPage(IDD_RUN_FILE_PAGE), m_pTable(table) {
  m_psp.dwFlags &= ~(DWORD)PSP_HASHELP;
}

void CRunFilePropertyPage::SetPageTitle(LPCSTR title) { m_strTitle = title ? title : ""; }

BOOL CRunFilePropertyPage::OnInitDialog() {
  BOOL r = CxPropertyPage::OnInitDialog();
  CxPropertySheet* sheet = GetXSheet();
  // The two extra buttons are shown only in a wizard. A plain property sheet hides them.
  const BOOL wizard = sheet && sheet->IsWizard();
  ShowDlgItem(this, 1, wizard);
  ShowDlgItem(this, ID_GAME_PROPERTIES, wizard);
  // The label's resource text serves as a format and is saved before OnSetActive replaces it with
  // the filled-in text.
  GetDlgItemText(IDC_RUN_FILES_LABEL, m_strLabelTemplate);
  return r;
}

BOOL CRunFilePropertyPage::OnSetActive() {
  ApplyCaption(this, m_strCaptionTemplate, m_strTitle);
  BOOL r = CxPropertyPage::OnSetActive();
  if (m_list.m_hWnd) {
    // The list is rebuilt from m_files at each activation, so the files may change while another
    // page is shown. The selection then returns to the first file.
    m_list.ResetContent();
    for (int i = 0; i < m_files.GetSize(); i++) m_list.AddString(m_files[i]);
    if (m_files.GetSize() > 0) {
      m_list.SetCurSel(0);
      // SetCurSel sends no LBN_SELCHANGE, so the command line for the first file has to be filled
      // in by a direct call.
      OnSelChange();
    }
  }
  CxPropertySheet* sheet = GetXSheet();
  CString label;
  // A wizard names the page's title in the label; a plain sheet names its own window caption.
  if (sheet && sheet->IsWizard())
    label.Format(m_strLabelTemplate, (LPCSTR)m_strTitle);
  else {
    CString text;
    if (sheet) sheet->GetWindowText(text);
    label.Format(m_strLabelTemplate, (LPCSTR)text);
  }
  SetDlgItemText(IDC_RUN_FILES_LABEL, label);
  return r;
}

void CRunFilePropertyPage::DoDataExchange(CDataExchange* pDX) {
  CxPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RUN_COMMAND, m_edit);
  DDX_Control(pDX, IDC_RUN_FILES, m_list);
  // Saving stores the command as the user left it, including edits to the suggested line.
  // run_package_dialog reads it from m_strCommand after the sheet has closed.
  DDX_Text(pDX, IDC_RUN_COMMAND, m_strCommand);
}

void CRunFilePropertyPage::OnSelChange() {
  int sel = m_list.m_hWnd ? m_list.GetCurSel() : -1;
  // The list position is used directly as an index into m_files, so the list has to keep the order
  // in which the files were added. Nothing selected gives -1 and leaves the command as it is.
  if (sel < 0 || sel >= m_files.GetSize()) return;
  SetDlgItemText(IDC_RUN_COMMAND, make_run_line(m_files[sel], 0, Keywords()));
}

void CRunFilePropertyPage::OnDblClk() {
  CxPropertySheet* sheet = GetXSheet();
  if (!sheet) return;
  // Acts like pressing Next in a wizard or OK elsewhere. The message is posted, so the list box
  // finishes its double click before the sheet changes page or closes.
  sheet->PostMessage(WM_COMMAND, sheet->IsWizard() ? ID_WIZNEXT : IDOK);
}

void CRunFilePropertyPage::OnAllFiles() { ShowAllFiles(this, m_strImage); }

void CRunFilePropertyPage::OnInfo() {
  if (m_pTable) ShowRecordProperties(this, m_pTable->m_record);
}

// ---------------------------------------------------------------------------------------------
// Info and All Files.

CPropertiesPropertyPage::CPropertiesPropertyPage(const CGameRecord* record) {
  // The record is copied, so moving a table to another record afterwards does not change what the
  // page shows. A null pointer leaves the default record.
  if (record) m_record = *record;
  SetTitleFormat("%s", "Info");
  m_template.cx = 300;
  m_template.cy = 200;
}

BOOL CPropertiesPropertyPage::OnInitDialog() {
  CListCtrlPropertyPage::OnInitDialog();
  if (!m_pList || !m_pList->m_hWnd) return TRUE;
  ListCtrlAppendColumn(m_pList, "");
  ListCtrlAppendColumn(m_pList, "");
  static const int kWidths[2] = {30, 70};
  ListCtrlSetColumnWidthsPercent(m_pList, kWidths, 2, TRUE);
  // One row for each field: its label with a colon on the left, its text on the right.
  for (int c = 0; c < GC_FIELD_COUNT; c++) {
    int item = ListCtrlAddItem(m_pList, GameColumnLabel(c) + ":");
    m_pList->SetItemText(item, 1, m_record.ColumnText(c));
  }
  return TRUE;
}

BEGIN_MESSAGE_MAP(CContentsPropertyPage, CListCtrlPropertyPage)
  ON_NOTIFY(LVN_ITEMCHANGED, 1000, OnItemChanged)
END_MESSAGE_MAP()

CContentsPropertyPage::CContentsPropertyPage(fs_system* image) : m_pImage(image) {
  SetTitleFormat("%s", "All Files");
  m_template.cx = 300;
  m_template.cy = 200;
}

// Empties and refills the list from the image and returns the number of entries added. A search
// that finds nothing returns 0 with the list already cleared.
int fill_contents_list(CListCtrl* list, fs_system* fs) {
  if (!list || !list->m_hWnd || !fs) return 0;
  list->DeleteAllItems();
  // Columns are added only once, so the list can be filled again without doubling them.
  if (ListCtrlGetColumnCount(list) == 0) {
    ListCtrlAppendColumn(list, "Name");
    ListCtrlAppendColumn(list, "Size", LVCFMT_RIGHT);
    ListCtrlAppendColumn(list, "Attributes");
    static const int kWidths[3] = {50, 25, 25};
    ListCtrlSetColumnWidthsPercent(list, kWidths, 3, TRUE);
  }
  int n = 0;
  fs_info info;
  fs_find* find = fs->ops->find_first(fs, "*", &info);
  if (!find) return 0;
  do {
    int item = ListCtrlAddItem(list, info.name);
    CString size, attributes;
    // Folders keep an empty size cell.
    if (!(info.attributes & FS_ATTR_FOLDER)) size.Format("%lld", (long long)info.size);
    // Letters are appended in the fixed order R, H, S, D, so a hidden read-only folder shows
    // "RHD".
    if (info.attributes & FS_ATTR_READONLY) attributes += 'R';
    if (info.attributes & FS_ATTR_HIDDEN) attributes += 'H';
    if (info.attributes & FS_ATTR_SYSTEM) attributes += 'S';
    if (info.attributes & FS_ATTR_FOLDER) attributes += 'D';
    list->SetItemText(item, 1, size);
    list->SetItemText(item, 2, attributes);
    n++;
  } while (fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return n;
}

BOOL CContentsPropertyPage::OnInitDialog() {
  CListCtrlPropertyPage::OnInitDialog();
  if (!m_pList || !m_pList->m_hWnd) return TRUE;
  CRect r;
  GetClientRect(&r);
  CClientDC dc(this);
  CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  if (old) dc.SelectObject(old);
  // One text line plus 2 pixels. With a text height of 13 the line is 15, so on a page 200 high
  // the list ends at 183 and the number box covers 185 to 200.
  const int line = tm.tmHeight + 2;
  m_pList->MoveWindow(0, 0, r.Width(), r.Height() - line - 2);
  m_number.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, CRect(r.right - 75, r.bottom - line, r.right, r.bottom), this,
                  kNumberId);
  m_number.SetFont(GetFont());
  // Filled last, after the number box exists, so that item changes sent while filling find it.
  fill_contents_list(m_pList, m_pImage);
  return TRUE;
}

void CContentsPropertyPage::OnItemChanged(NMHDR*, LRESULT* result) {
  int sel = get_selected_item(m_pList);
  CString text;
  // Shows the position counted from 1; with no selection the text stays empty and clears the box.
  if (sel >= 0) text.Format("%d", sel + 1);
  if (m_number.m_hWnd) m_number.SetWindowText(text);
  *result = 0;
}

// ---------------------------------------------------------------------------------------------
// The file property sheet.

CMyPropertySheet::CMyPropertySheet(LPCSTR caption, CWnd* parent, fs_system* image, CGameTable* table, BOOL runFile)
    : CxPropertySheet(caption, parent),
      m_runFile(table),
      m_info(table ? &table->m_record : nullptr),
      m_contents(image),
      m_pImage(image),
      m_pTable(table),
      m_bRunFile(runFile) {
  // The sheet has no Apply button, because its pages have nothing to apply before it closes.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // Just one of the two Run pages joins the sheet, always in first place. Both are members, so the
  // unused one exists but never gets a window.
  if (runFile) {
    m_runFile.SetTitleFormat("%s", "Run");
    AddPage(&m_runFile);
  } else {
    m_run.SetTitleFormat("%s", "Run");
    AddPage(&m_run);
  }
  AddPage(&m_info);
  AddPage(&m_contents);
}

BOOL CMyPropertySheet::OnInitDialog() {
  BOOL r = CxPropertySheet::OnInitDialog();
  CString go;
  go.Format("&%s", "Go");
  // Only the caption changes; the button still ends the sheet with IDOK, which run_package_dialog
  // tests.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->SetWindowText(go);
  return r;
}

// A non-null command selects the run-file page and receives the command line; null shows the text
// to type instead. Returns 0 if the image cannot be opened or the user cancels, and *command is
// written only on IDOK.
int run_package_dialog(CWnd* parent, LPCSTR image, CGameTable* table, LPCSTR caption, CString* command) {
  fs_system* fs = OpenImage(image);
  if (!fs) return 0;
  INT_PTR result;
  {
    CMyPropertySheet sheet(caption, parent, fs, table, command != nullptr);
    CStringArray files;
    collect_runnable_files(fs, files);
    // The files must be in place before DoModal, since the pages read them when they are
    // activated.
    if (command) {
      sheet.m_runFile.m_files.Copy(files);
      sheet.m_runFile.m_strImage = image;
      sheet.m_runFile.SetTitleFormat("%s", "Run");
    } else {
      sheet.m_run.SetRunText(files, caption);
    }
    result = sheet.DoModal();
    if (command && result == IDOK) *command = sheet.m_runFile.m_strCommand;
  }
  // Comes after the block that destroys the sheet, whose contents page still points at the image.
  fs->ops->release(&fs);
  return result != IDCANCEL;
}

void ShowRecordProperties(CWnd* parent, const CGameRecord& record) {
  CDialogPropertySheet sheet(record.m_strTitle, parent);
  CPropertiesPropertyPage info(&record);
  sheet.AddPage(&info);
  sheet.DoModal();
}
