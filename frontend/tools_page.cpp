// tools_page.cpp - the Tools page of the main sheet (see main_sheet.h): its seven path fields
// with their browse dialogs, the radio buttons of the four tools, the conversion's options
// list, which fields are enabled, the validation of the chosen tool's fields with its messages
// and the "Tools" settings; and the log page's print function, which the tools write to.  The
// tools themselves are the sheet's (tools_run.cpp).
#include <afxres.h>
#include <stdio.h>

#include "app.h"
#include "main_sheet.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"

// Each of the seven path fields has a fixed index that ties together its control, its browse
// button, its settings key and the tool it belongs to. Data passes through DoDataExchange: on
// loading, the members fill the controls. On saving, the controls are read and trimmed, Validate
// checks the chosen tool's fields, and only then are the settings and the history written. The
// tools later read m_fields and m_bOptions directly, so they rely on this check having passed.
// UpdateControlState keeps the enabled controls in step with m_nTool, and the tools report their
// progress through the log page's PrintV.
IMPLEMENT_DYNAMIC(CTarnwickPropertyPage_Tools, CxPropertyPage)

namespace {

// The three arrays here, kFieldTool and the F_ values share one order, and the tools also index
// m_fields with plain numbers, such as 6 for the file to explore. Moving an entry means changing
// all of them together. The strings are the names under which the paths are stored, so renaming
// one loses the saved value.
const char* const kFieldKeys[7] = {"Input0", "Output0", "Input1", "Output1", "Input2", "Output2", "Input3"};
const int kFieldIds[7] = {1080, 1090, 1081, 1091, 1082, 1092, 1083};
const int kButtonIds[7] = {1150, 1160, 1151, 1161, 1152, 1162, 1153};
// The tool whose fields each of the seven is.
const int kFieldTool[7] = {0, 0, 1, 1, 2, 2, 3};
const int kOptionsId = 1000;
const int kFirstRadio = 2010;
const int kRecursiveOption = 2;

enum { F_INPUT0, F_OUTPUT0, F_INPUT1, F_OUTPUT1, F_INPUT2, F_OUTPUT2, F_EXPLORE };

// The message, the focus on the field, and the exchange fails.
void FailOn(CDataExchange* pDX, int id, UINT type, LPCSTR format, ...) {
  // PrepareCtrl must come before Fail, because it records the control that Fail puts the focus on.
  pDX->PrepareCtrl(id);
  char text[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  MessageBoxFormat(nullptr, type, "%s", text);
  // In MFC, Fail throws an exception that leaves the whole exchange. Whatever follows Validate in
  // DoDataExchange, the saving included, is therefore not reached for a rejected field.
  pDX->Fail();
}

// A null or empty path answers FALSE before the disk is asked, and a folder does not count as a
// file.
BOOL IsFile(LPCSTR path) { return path && *path && FileExists(path) && !IsDirectory(path); }

BOOL EndsWithNoCase(const CString& text, LPCSTR tail) {
  const int n = (int)strlen(tail);
  // The length is compared first, so that a text shorter than the tail never gives a pointer
  // before its start. For "GAMES.ZIP" and "zip" the comparison starts at character 6.
  return text.GetLength() >= n && _stricmp((LPCSTR)text + text.GetLength() - n, tail) == 0;
}

// Answers the extension without its dot, so callers compare with "zip" and not ".zip".
CString ExtensionOf(LPCSTR path) {
  CString extension;
  SplitPathStr(path, nullptr, nullptr, nullptr, &extension);
  if (!extension.IsEmpty() && extension[0] == '.') extension = extension.Mid(1);
  return extension;
}

BOOL FolderOfExists(LPCSTR path) {
  CString drive, folder;
  // The path is made full first, so a bare name such as "new.dsk" is judged by the current folder.
  SplitPathStr(GetFullPathNameStr(path), &drive, &folder, nullptr, nullptr);
  CString both = drive + folder;
  return both.IsEmpty() || IsDirectory(both);
}

// The question before a file is replaced; No keeps the page with the focus on the field.
// FALSE when the exchange failed.
BOOL AskOverwrite(CDataExchange* pDX, int id, const CString& path) {
  if (MessageBoxFormat(nullptr, MB_YESNO | MB_ICONQUESTION, "File %s exists\nOverwrite ?", (LPCSTR)path) == IDYES)
    return TRUE;
  pDX->PrepareCtrl(id);
  pDX->Fail();
  return FALSE;
}

// A new output file: not a folder, the overwrite question, its folder must exist.  FALSE
// when the exchange failed.
BOOL CheckNewFile(CDataExchange* pDX, int id, const CString& path) {
  // Both callers have ruled out a folder before they come here, so an existing path is a file to
  // be replaced. The folder needs checking only for a new name, since an existing file proves its
  // folder.
  if (FileExists(path)) {
    if (!AskOverwrite(pDX, id, path)) return FALSE;
  } else if (!FolderOfExists(path)) {
    FailOn(pDX, id, MB_ICONERROR, "Bad path");
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// Looks for the game database directly in the folder and answers its full path, or an empty string
// when there is none or the name belongs to a folder. An empty folder means the current one.
// ImportPackages uses it too, to name the database in its report.
CString CollectionDatabaseIn(const CString& folder) {
  CString path = folder;
  TrimPathSlashes(path);
  if (!folder.IsEmpty()) path += '\\';
  WIN32_FIND_DATAA find;
  HANDLE h = ::FindFirstFileA(path + kGameDbName, &find);
  if (h == INVALID_HANDLE_VALUE) return CString();
  ::FindClose(h);
  if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return CString();
  // The name comes from the search result and not from kGameDbName, so it has the upper and lower
  // case that the disk holds.
  return path + find.cFileName;
}

namespace {

// The file dialog's texts live as long as the program.
LPCSTR KeepText(CString& keep, LPCSTR text) {
  keep = text;
  return keep;
}

}  // namespace

int CToolOptionsList::OnItemActivated(int) { return 1; }

BEGIN_MESSAGE_MAP(CTarnwickPropertyPage_Tools, CxPropertyPage)
  ON_CONTROL_RANGE(BN_CLICKED, 2010, 2013, OnToolClicked)
  ON_CBN_EDITCHANGE(1092, OnOutputChanged)
  ON_CBN_SELCHANGE(1092, OnOutputChanged)
  ON_CBN_EDITUPDATE(1092, OnOutputChanged)
END_MESSAGE_MAP()

CTarnwickPropertyPage_Tools::CTarnwickPropertyPage_Tools()
    : CxPropertyPage(IDD_TOOLS_PAGE), m_nTool(0), m_bHistoryFilled(FALSE) {
  m_psp.dwFlags |= PSP_HASHELP;
  // These are the defaults that ConvertPackages reads: extract the contents (0), take system disks
  // apart too (1), and recurse into folders (2).
  m_bOptions[0] = 1;
  m_bOptions[1] = 0;
  m_bOptions[2] = 1;
  static CString s_titles[7];
  struct FieldSetup {
    int mode;
    BOOL open;
    LPCSTR title;
    LPCSTR extension;
  };
  static const FieldSetup kSetup[7] = {
      {BROWSE_FILE, TRUE, "Open input file to process", nullptr},
      {BROWSE_FOLDER, TRUE, "Select output folder", nullptr},
      {BROWSE_FILE, TRUE, "Select input files", nullptr},
      {BROWSE_FILE, FALSE, nullptr, "dsk"},
      {BROWSE_FOLDER, TRUE, "Select folder to process", nullptr},
      {BROWSE_FILE, FALSE, nullptr, "zip"},
      {BROWSE_FILE, TRUE, "Select file to explore", nullptr},
  };
  for (int i = 0; i < 7; i++) {
    CBrowseEditButton& field = m_fields[i];
    field.m_nMode = kSetup[i].mode;
    CxFileDialog* dlg = field.m_pFileDlg;
    dlg->SetOpenMode(kSetup[i].open);
    // The dialog structure keeps only the pointer. The extensions are literals, so they outlive
    // the dialog.
    if (kSetup[i].extension) dlg->m_ofn.lpstrDefExt = kSetup[i].extension;
    if (kSetup[i].title) dlg->m_ofn.lpstrTitle = KeepText(s_titles[i], kSetup[i].title);
  }
  // A filter is made of pairs, a description and its pattern, divided by '|' and ended by "||".
  // The first pair here becomes "dsk files (*.dsk)|*.dsk".
  m_fields[F_INPUT0].m_pFileDlg->SetFilterFormat("%s files (*.%s)|*.%s|All files (*.*)|*.*||", "dsk", "dsk", "dsk");
  m_fields[F_INPUT1].m_pFileDlg->SetFilterFormat("All files (*.*)|*.*||");
  // Several chosen files can share this one field, which is why SplitNames takes quoted names
  // apart.
  m_fields[F_INPUT1].m_pFileDlg->m_ofn.Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  m_fields[F_OUTPUT1].m_pFileDlg->SetFilterFormat("%s files (*.%s)|*.%s||", "dsk", "dsk", "dsk");
  m_fields[F_OUTPUT2].m_pFileDlg->SetFilterFormat("%s files (*.%s)|*.%s|%s (%s)|%s||", "zip", "zip", "zip",
                                                  "Tarnwick databases", "tarnbox.dbf", "tarnbox.dbf");
  // The format takes twelve texts: six for the joint entry and three for each single type. The
  // arguments must keep to that count and order.
  m_fields[F_EXPLORE].m_pFileDlg->SetFilterFormat(
      "%s and %s files (*.%s;*.%s)|*.%s;*.%s|%s files (*.%s)|*.%s|%s files (*.%s)|*.%s|All files (*.*)|*.*||", "dsk",
      "zip", "dsk", "zip", "dsk", "zip", "dsk", "dsk", "dsk", "zip", "zip", "zip");
}

void CTarnwickPropertyPage_Tools::Load(profile_store* reg) {
  if (!reg) return;
  m_nTool = reg->read_int(reg, settings_keys[SK_TOOLS_MODE], m_nTool);
  // A stored number outside 0 to 3 falls back to the first tool, because m_nTool is later added to
  // the first radio button's ID.
  if (m_nTool < 0 || m_nTool > 3) m_nTool = 0;
  char buffer[MAX_PATH + 1];
  for (int i = 0; i < 7; i++) {
    CString& text = m_fields[i].m_strText;
    // The field's present text is the default, and it stays when nothing is read.
    if (reg->read_string(reg, kFieldKeys[i], buffer, MAX_PATH, text) > 0) {
      buffer[MAX_PATH] = 0;
      text = buffer;
    }
  }
}

// The caller must have selected the section first, since only key names are given here.
void CTarnwickPropertyPage_Tools::Save(profile_store* reg) {
  if (!reg) return;
  reg->write_int(reg, settings_keys[SK_TOOLS_MODE], m_nTool);
  for (int i = 0; i < 7; i++) reg->write_string(reg, kFieldKeys[i], m_fields[i].m_strText);
}

// Text without quotes is one name, blanks inside it included, so C:\My Files\a.bas needs no
// quotes. With quotes, only what stands between each pair counts: "a.bas" "b.bas" gives two names.
// Empty pairs and a last quote without its partner are dropped. CreateDisk splits the field with
// this same function, so it sees the names that Validate checked.
void CTarnwickPropertyPage_Tools::SplitNames(LPCSTR text, CStringArray& names) {
  names.RemoveAll();
  if (!text) return;
  if (!strchr(text, '"')) {
    CString one = text;
    one.TrimLeft();
    one.TrimRight();
    if (!one.IsEmpty()) names.Add(one);
    return;
  }
  for (const char* p = strchr(text, '"'); p; p = strchr(p, '"')) {
    const char* end = strchr(p + 1, '"');
    if (!end) break;
    CString name(p + 1, (int)(end - p - 1));
    if (!name.IsEmpty()) names.Add(name);
    p = end + 1;
  }
}

BOOL CTarnwickPropertyPage_Tools::OnInitDialog() {
  BOOL r = CxPropertyPage::OnInitDialog();
  SetDlgItemTextFormat(this, 2010, nullptr, "DSK");
  SetDlgItemTextFormat(this, 2011, nullptr, "DSK");
  SetDlgItemTextFormat(this, 2012, "%s *.%s -> %s", "Folder of packages", "ZIP", "Tarnwick Collection");
  // The sizes depend on the labels, so this follows the texts set above.
  for (int id = 2010; id <= 2013; id++) SizeDlgItemToText(this, id);
  UpdateControlState();
  return r;
}

BOOL CTarnwickPropertyPage_Tools::OnSetActive() {
  if (!CxPropertyPage::OnSetActive()) return FALSE;
  UpdateControlState();
  return TRUE;
}

void CTarnwickPropertyPage_Tools::UpdateControlState() {
  if (!m_hWnd) return;
  // Only the chosen tool's fields accept input; with tool 1 these are the fields at index 2 and 3.
  for (int i = 0; i < 7; i++) EnableDlgItem(this, kFieldIds[i], kFieldTool[i] == m_nTool);
  if (m_options.m_hWnd) m_options.EnableWindow(m_nTool == 2);
  UpdateRecursiveOption();
}

void CTarnwickPropertyPage_Tools::UpdateRecursiveOption() {
  // Notifications can arrive before the list is attached and filled, when the item does not exist
  // yet.
  if (!m_options.m_hWnd || m_options.GetCount() <= kRecursiveOption) return;
  CString output;
  GetDlgItemText(kFieldIds[F_OUTPUT2], output);
  output.TrimLeft();
  output.TrimRight();
  const BOOL zip = EndsWithNoCase(output, "zip");
  // The check is cleared, not just greyed, because DoDataExchange reads it into m_bOptions[2] even
  // for a disabled item. It does not come back by itself when the output is changed again.
  if (zip) m_options.SetCheck(kRecursiveOption, 0);
  // True only when the item's state is the opposite of the one wanted: enabled with a zip output,
  // or disabled without one. The list is thus redrawn only on a change, not at each key typed.
  if (m_options.IsEnabled(kRecursiveOption) == zip) {
    m_options.Enable(kRecursiveOption, !zip);
    m_options.Invalidate();
  }
}

void CTarnwickPropertyPage_Tools::OnToolClicked(UINT nID) {
  // The message map sends IDs 2010 to 2013 here, which become tools 0 to 3.
  m_nTool = (int)nID - kFirstRadio;
  // The tools' fields stand between the radio buttons, so each button is a group of its own:
  // the others are unchecked here.
  CheckRadioButton(kFirstRadio, kFirstRadio + 3, (int)nID);
  UpdateControlState();
}

void CTarnwickPropertyPage_Tools::OnOutputChanged() {
  // A selection from the history list arrives before the edit shows it.
  if (CComboBox* combo = (CComboBox*)GetDlgItem(kFieldIds[F_OUTPUT2])) {
    const MSG* msg = GetCurrentMessage();
    // Three notifications share this handler. The high word of wParam tells a list selection from
    // typing, and only a selection needs its text copied into the edit.
    if (msg && HIWORD(msg->wParam) == CBN_SELCHANGE) {
      int at = combo->GetCurSel();
      if (at >= 0) {
        CString text;
        combo->GetLBText(at, text);
        combo->SetWindowText(text);
      }
    }
  }
  UpdateRecursiveOption();
}

void CTarnwickPropertyPage_Tools::DoDataExchange(CDataExchange* pDX) {
  CxPropertyPage::DoDataExchange(pDX);
  // The history list is filled once, on the first load; later loads leave it as it is.
  if (!pDX->m_bSaveAndValidate && !m_bHistoryFilled) {
    m_bHistoryFilled = TRUE;
    DDX_ComboHistory(pDX, kFieldIds[F_EXPLORE], settings_keys[SK_HISTORY], settings_keys[SK_EXPLORE]);
  }
  // Taken before DDX_Control attaches the list, so that the items are added only on the exchange
  // that attaches it.
  const BOOL first = m_options.m_hWnd == nullptr;
  DDX_Control(pDX, kOptionsId, m_options);
  if (first && m_options.m_hWnd) {
    static CString s_texts[3];
    static BOOL s_loaded = FALSE;
    if (!s_loaded) {
      s_loaded = TRUE;
      for (int i = 0; i < 3; i++) {
        CString part = LoadStringPart(IDS_TOOL_OPTIONS, i);
        s_texts[i].Format(part, "dsk");
      }
    }
    m_options.ResetContent();
    for (int i = 0; i < 3; i++) {
      int at = m_options.AddString(s_texts[i]);
      if (at >= 0) m_options.SetCheck(at, m_bOptions[i] ? 1 : 0);
    }
    // The first two options are shown but cannot be changed here, so they keep the values the
    // constructor gave them.
    m_options.Enable(0, FALSE);
    m_options.Enable(1, FALSE);
  }
  if (pDX->m_bSaveAndValidate) {
    static const int kRadios[4] = {2010, 2011, 2012, 2013};
    int tool = GetCheckedRadioIndex(this, kRadios, 4);
    // With no button checked, the tool chosen before stays.
    if (tool >= 0 && tool <= 3) m_nTool = tool;
  } else {
    CheckRadioButton(kFirstRadio, kFirstRadio + 3, kFirstRadio + m_nTool);
  }
  for (int i = 0; i < 7; i++) {
    // The edit and the button are handled before DDX_Text moves the field's text.
    m_fields[i].DDX_Edit(pDX, kFieldIds[i]);
    m_fields[i].DDX_Button(pDX, kButtonIds[i]);
    m_fields[i].DDX_Text(pDX);
    if (pDX->m_bSaveAndValidate) {
      // The trimmed text stays in the member, so the checks, the settings and the tools all use
      // the same path.
      m_fields[i].m_strText.TrimLeft();
      m_fields[i].m_strText.TrimRight();
    }
  }
  if (!pDX->m_bSaveAndValidate) {
    UpdateControlState();
    return;
  }
  // The output as typed decides "Folders/recursive", whatever notifications came.
  UpdateRecursiveOption();
  // This must follow UpdateRecursiveOption: for a zip output the third option is then read as 0,
  // and ConvertPackages puts each package into a zip of its own.
  for (int i = 0; i < 3 && i < m_options.GetCount(); i++) m_bOptions[i] = m_options.GetCheck(i) == 1 ? 1 : 0;
  if (!Validate(pDX)) return;
  CApp* app = get_app();
  HKEY key = app ? app->GetSectionKey(settings_keys[SK_SETTINGS]) : nullptr;
  if (key) {
    // Once the store is open, closing it is enough. If it cannot be opened, the key is still held
    // here and must be closed by hand.
    profile_store* s = profile_open_key(key);
    if (!s) {
      ::RegCloseKey(key);
    } else {
      if (s->set_section(s, settings_keys[SK_TOOLS])) Save(s);
      s->close(&s);
    }
  }
  // Reached only after the checks have passed, so a rejected path does not enter the history.
  DDX_ComboHistory(pDX, kFieldIds[F_EXPLORE], settings_keys[SK_HISTORY], settings_keys[SK_EXPLORE]);
}

// Checks only the fields of the chosen tool; the other tools' fields may hold anything. It may
// also ask about overwriting, and a No there counts as a failure.
BOOL CTarnwickPropertyPage_Tools::Validate(CDataExchange* pDX) {
  const CString* text[7];
  for (int i = 0; i < 7; i++) text[i] = &m_fields[i].m_strText;
  switch (m_nTool) {
    case 0:
      if (!IsFile(*text[F_INPUT0])) {
        FailOn(pDX, kFieldIds[F_INPUT0], MB_OK, "Bad path");
        return FALSE;
      }
      if (!IsDirectory(*text[F_OUTPUT0])) {
        FailOn(pDX, kFieldIds[F_OUTPUT0], MB_OK, "Bad path");
        return FALSE;
      }
      break;
    case 1: {
      CStringArray names;
      SplitNames(*text[F_INPUT1], names);
      // An empty list fails at once, since the loop below would find nothing to object to.
      BOOL good = names.GetSize() > 0;
      // A single name with '*' is a pattern and is good when it matches at least one file that is
      // not a folder. CreateDisk makes the same test to choose between copying by pattern and
      // copying name by name.
      if (names.GetSize() == 1 && names[0].Find('*') >= 0) {
        WIN32_FIND_DATAA find;
        HANDLE h = ::FindFirstFileA(names[0], &find);
        good = FALSE;
        if (h != INVALID_HANDLE_VALUE) {
          do {
            if (!(find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) good = TRUE;
          } while (!good && ::FindNextFileA(h, &find));
          ::FindClose(h);
        }
      } else {
        for (int i = 0; i < names.GetSize() && good; i++) good = IsFile(names[i]);
      }
      if (!good) {
        FailOn(pDX, kFieldIds[F_INPUT1], MB_OK, "Bad path");
        return FALSE;
      }
      if (text[F_OUTPUT1]->IsEmpty() || IsDirectory(*text[F_OUTPUT1])) {
        FailOn(pDX, kFieldIds[F_OUTPUT1], MB_OK, "Bad file name");
        return FALSE;
      }
      if (!CheckNewFile(pDX, kFieldIds[F_OUTPUT1], *text[F_OUTPUT1])) return FALSE;
      break;
    }
    case 2: {
      if (!IsDirectory(*text[F_INPUT2])) {
        FailOn(pDX, kFieldIds[F_INPUT2], MB_OK, "Bad path");
        return FALSE;
      }
      const CString& output = *text[F_OUTPUT2];
      // An output that is not an existing folder must be named as a zip or a dbf file; the
      // extension decides how ImportPackages opens it.
      if (!IsDirectory(output)) {
        CString extension = ExtensionOf(output);
        if (extension.CompareNoCase("zip") != 0 && extension.CompareNoCase("dbf") != 0) {
          FailOn(pDX, kFieldIds[F_OUTPUT2], MB_OK, "Bad file");
          return FALSE;
        }
        CString drive, folder, name, dotted;
        SplitPathStr(output, &drive, &folder, &name, &dotted);
        // A zip, or a dbf with the database's own name, is itself the file to be written. Any
        // other dbf name, such as C:\games\old.dbf, only points to C:\games, so the branch below
        // checks that folder.
        if (extension.CompareNoCase("dbf") != 0 || (name + dotted).CompareNoCase(kGameDbName) == 0) {
          if (!CheckNewFile(pDX, kFieldIds[F_OUTPUT2], output)) return FALSE;
        } else {
          // Another ".dbf" name means the folder holding it: the folder's own database is
          // the one replaced, and the question names it.
          if (!FolderOfExists(output)) {
            FailOn(pDX, kFieldIds[F_OUTPUT2], MB_ICONERROR, "Bad path");
            return FALSE;
          }
          const CString database = CollectionDatabaseIn(drive + folder);
          if (!database.IsEmpty() && !AskOverwrite(pDX, kFieldIds[F_OUTPUT2], database)) return FALSE;
        }
      } else {
        // A folder that already holds a collection would get a fresh database that lists
        // only this run's packages: the same question as for its database named outright.
        const CString database = CollectionDatabaseIn(output);
        if (!database.IsEmpty() && !AskOverwrite(pDX, kFieldIds[F_OUTPUT2], database)) return FALSE;
      }
      break;
    }
    case 3: {
      const CString& path = *text[F_EXPLORE];
      if (!(FileExists(path) || IsDirectory(path) || _strnicmp(path, "ftp://", 6) == 0)) {
        FailOn(pDX, kFieldIds[F_EXPLORE], MB_OK, "Bad path");
        return FALSE;
      }
      break;
    }
    default:
      break;
  }
  return TRUE;
}

// The browse fields see each command before the page does, and the first one that handles it ends
// the routing.
BOOL CTarnwickPropertyPage_Tools::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  for (CBrowseEditButton& field : m_fields)
    if (field.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CxPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// The log page's print function.

int CTarnwickPropertyPage_Edit::PrintV(LPCSTR format, va_list args) {
  // Longer output is cut to 4095 characters, so long reports have to be printed in pieces.
  char buffer[4096];
  vsnprintf(buffer, sizeof buffer, format ? format : "", args);
  buffer[sizeof buffer - 1] = 0;
  CString text;
  for (const char* p = buffer; *p; p++) {
    // A Windows edit control breaks lines at "\r\n", so each '\n' gets a '\r' before it. "a\nb"
    // becomes four characters, and the answer counts the added one.
    if (*p == '\n') text += '\r';
    text += *p;
  }
  if (m_pEdit && m_pEdit->m_hWnd) {
    // ReplaceSel writes at the selection, so the caret goes to the end first; otherwise the text
    // would land wherever the user last clicked.
    EditSetCaretToEnd(m_pEdit, FALSE);
    m_pEdit->ReplaceSel(text);
    // Paints at once, so the progress shows while a tool is still working and no paint messages
    // are handled.
    m_pEdit->UpdateWindow();
  }
  return text.GetLength();
}

int CTarnwickPropertyPage_Edit::Print(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = PrintV(format, args);
  va_end(args);
  return n;
}

// A static function with the page as a plain pointer, in the form the file copy's message callback
// takes. The tools pass it together with m_pLog, so the copy's messages reach the same log.
int CTarnwickPropertyPage_Edit::PrintTo(void* page, const char* format, ...) {
  if (!page) return 0;
  va_list args;
  va_start(args, format);
  int n = static_cast<CTarnwickPropertyPage_Edit*>(page)->PrintV(format, args);
  va_end(args);
  return n;
}
