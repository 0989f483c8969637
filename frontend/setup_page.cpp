// setup_page.cpp - the Setup page (drives and emulator, with their validation), the Browse
// pages with their owner-data game list (see main_sheet.h).
#include <afxres.h>
#include <stdio.h>

#include "app.h"
#include "main_sheet.h"
#include "file_dialog.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"

// Lets the user choose an emulator and the disks for two drives, checks that choice, and lists the
// games of a drive's collection. Leaving the Setup page runs its data exchange, which validates
// each enabled drive by opening it in that drive's Browse page, then checks the program and stores
// the settings. A Browse page owns the game table, while its list control holds no rows: a hook
// maps list positions to record numbers through an index array and fetches cell text on demand.
// Sorting reorders only that array. Reading a cell moves the table's current record, so code that
// needs a given record must go to it first.
IMPLEMENT_DYNAMIC(CSetupPropertyPage, CEmulatorPropertyPage)
IMPLEMENT_DYNAMIC(CTarnwickPropertyPage_Browse, CListCtrlPropertyPage)

namespace {

// These three arrays are indexed by drive, 0 for A and 1 for B, and must stay in step.
const int kDriveCheck[2] = {IDC_DRIVE_CHECK0, IDC_DRIVE_CHECK1};
const int kDriveField[2] = {IDC_DRIVE_FIELD0, IDC_DRIVE_FIELD1};
const int kDriveBrowse[2] = {IDC_DRIVE_BROWSE0, IDC_DRIVE_BROWSE1};

// Game list columns: the table column shown and the width in per cent.
struct ListColumn {
  int column;
  int width;
};
// The position in this array is the list's subitem number, which OnGetDispInfo and SortByColumn
// use to find the table column. The widths add up to 100 per cent.
const ListColumn kListColumns[] = {{GC_TITLE, 30}, {GC_YEAR, 10}, {GC_TYPE_SUBTYPE, 23}, {GC_COMPANY, 22}, {GC_LANGUAGE, 15}};
const int kListColumnCount = sizeof(kListColumns) / sizeof(kListColumns[0]);

// Joins a setting name and the drive number, so "Disk" and 1 give "Disk1".
CString DriveKey(LPCSTR name, int drive) {
  CString key;
  key.Format("%s%d", name, drive);
  return key;
}

CString ReadText(profile_store* s, LPCSTR key, const CString& def) {
  char buffer[MAX_PATH + 1];
  // A result of zero or below returns def. Callers pass the current text as def, so a missing
  // setting leaves it unchanged.
  if (s->read_string(s, key, buffer, MAX_PATH, def) <= 0) return def;
  buffer[MAX_PATH] = 0;
  return buffer;
}

// Text that builtin_disk_name recognises names an internal disk and must not be treated as a path.
BOOL IsBuiltInEntry(LPCSTR text) { return !builtin_disk_name(text, nullptr).IsEmpty(); }

// "Bad path", "Bad file format" and the rest: the message, the focus on the field, and the
// exchange fails.
void FailOn(CDataExchange* pDX, int id, UINT type, LPCSTR format, ...) {
  // Tells the exchange which control Fail should put the focus on, so it has to come before Fail.
  pDX->PrepareEditCtrl(id);
  char text[1024];
  va_list args;
  va_start(args, format);
  // Messages longer than 1023 characters are cut. The result is then shown through "%s", so a
  // percent sign in a path is not read as a format.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  MessageBoxFormat(nullptr, type, "%s", text);
  pDX->Fail();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The Setup page.

BEGIN_MESSAGE_MAP(CSetupPropertyPage, CEmulatorPropertyPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_MODE_EMULATOR, IDC_MODE_SETTINGS, OnModeClicked)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_DRIVE_CHECK0, IDC_DRIVE_CHECK1, OnDriveClicked)
  ON_CONTROL_RANGE(BN_CLICKED, 1170, 1177, OnSetupSlotClicked)
END_MESSAGE_MAP()

CSetupPropertyPage::CSetupPropertyPage(CTarnwickPropertySheet* sheet)
    : CEmulatorPropertyPage(IDD_SETUP_PAGE), m_nSlotCopy(EMU_SLOT_SOLVIND_BUILTIN), m_nMode(SETUP_MODE_EMULATOR),
      m_pOwner(sheet), m_bDriveHistoryFilled(FALSE) {
  m_bDrive[0] = 1;
  m_bDrive[1] = 0;
  m_psp.dwFlags |= PSP_HASHELP;
  // One text for both dialogs, written in place: formatted anew per field, the first field's
  // title would point at a freed buffer.
  static char s_title[32];
  snprintf(s_title, sizeof s_title, "Open %s or %s file", "zip", "dsk");
  for (CBrowseEditButton& field : m_drives) {
    field.m_nMode = BROWSE_FILE;
    // The explorer dialog with the preview of disk images, archives, packages and texts.
    field.SetFileDialog(new CMyFileDialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY));
    // Descriptions and patterns alternate between the bars, and a double bar ends the list. The
    // first pair accepts both dsk and zip files. The format takes 15 strings in order, so a new
    // pair needs its arguments in the same place.
    field.m_pFileDlg->SetFilterFormat("%s and %s files (*.%s;*.%s)|*.%s;*.%s|%s files (*.%s)|*.%s|%s files (*.%s)|*.%s|%s (%s)|%s|All files (*.*)|*.*||",
                                      "dsk", "zip", "dsk", "zip", "dsk", "zip", "dsk", "dsk", "dsk", "zip", "zip", "zip",
                                      "Tarnwick databases", "tarnbox.dbf", "tarnbox.dbf");
    field.m_pFileDlg->m_ofn.lpstrTitle = s_title;
  }
}

void CSetupPropertyPage::LoadSetupDefaults(profile_store* ini) {
  if (!ini) return;
  LoadDefaults(ini);
  for (int d = 0; d < 2; d++) {
    CString& text = m_drives[d].m_strText;
    // The current text is the default, so a key missing from the store changes nothing.
    text = ReadText(ini, DriveKey(settings_keys[SK_DRIVE], d), text);
    // A path becomes a full path, so it no longer depends on the current directory. Names of
    // internal disks are left as they are, because expanding them would turn them into paths.
    if (!text.IsEmpty() && !IsBuiltInEntry(text)) text = GetFullPathNameStr(text);
  }
}

// Reads back what SaveRun wrote, using the same keys. The store must already be at the right
// section.
void CSetupPropertyPage::LoadRun(profile_store* reg) {
  if (!reg) return;
  LoadSettings(reg);
  int slot = reg->read_int(reg, settings_keys[SK_EMULATOR_PAGE0], m_nSelected);
  // Forces a stored slot into range, since it is used as an index next: -1 becomes 0, and
  // EMU_SLOT_COUNT or more becomes the last slot.
  m_nSelected = slot < 0 ? 0 : slot >= EMU_SLOT_COUNT ? EMU_SLOT_COUNT - 1 : slot;
  m_nSlotCopy = m_nSelected;
  m_strSelectedProgram = m_programs[m_nSelected].m_strText;
  for (int d = 0; d < 2; d++) {
    m_bDrive[d] = reg->read_int(reg, DriveKey(settings_keys[SK_ENABLE_DRIVE], d), m_bDrive[d]) ? 1 : 0;
    m_drives[d].m_strText = ReadText(reg, DriveKey(settings_keys[SK_DRIVE], d), m_drives[d].m_strText);
  }
}

void CSetupPropertyPage::SaveRun(profile_store* reg) {
  if (!reg) return;
  SaveSettings(reg);
  // DoDataExchange keeps m_nSlotCopy equal to the selected slot, so the exchange must have run
  // before this.
  reg->write_int(reg, settings_keys[SK_EMULATOR_PAGE0], m_nSlotCopy);
  for (int d = 0; d < 2; d++) {
    reg->write_int(reg, DriveKey(settings_keys[SK_ENABLE_DRIVE], d), m_bDrive[d]);
    reg->write_string(reg, DriveKey(settings_keys[SK_DRIVE], d), m_drives[d].m_strText);
  }
}

BOOL CSetupPropertyPage::OnInitDialog() {
  // The base call creates and fills the controls, whose check states UpdateControlState reads
  // below.
  BOOL r = CEmulatorPropertyPage::OnInitDialog();
  SetDlgItemText(IDC_EMU_TEXT5, LoadStringPart(IDS_DUNMERE, 0));
  for (int id : {IDC_MODE_EMULATOR, IDC_MODE_TOOL, IDC_MODE_SETTINGS, IDC_SETUP_LABEL}) SizeDlgItemToText(this, id);
  UpdateControlState();
  UpdateWizardButtons();
  return r;
}

BOOL CSetupPropertyPage::OnSetActive() {
  // If the base refuses the activation, the wizard buttons stay as they were.
  if (!CEmulatorPropertyPage::OnSetActive()) return FALSE;
  UpdateWizardButtons();
  return TRUE;
}

BOOL CSetupPropertyPage::OnKillActive() { return CEmulatorPropertyPage::OnKillActive(); }

BOOL CSetupPropertyPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Each drive field gets the command first, so that it can handle its own Browse button. What
  // neither field takes goes on to the base page.
  for (CBrowseEditButton& field : m_drives)
    if (field.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CEmulatorPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CSetupPropertyPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate && !m_bDriveHistoryFilled) {
    // The histories go into the combos before the fields are attached.
    m_bDriveHistoryFilled = TRUE;
    for (int d = 0; d < 2; d++) DDX_ComboHistory(pDX, kDriveField[d], settings_keys[SK_HISTORY], DriveKey(settings_keys[SK_DRIVE], d));
  }
  // The emulator page's own data without its validation, which follows the drives.
  int selected = m_nSelected;
  DDX_Radio(pDX, 1170, selected);
  // DDX_Radio gives -1 when no button of the group is checked. The old slot is kept then, because
  // m_nSelected is used as an array index.
  if (selected >= 0 && selected < EMU_SLOT_COUNT) m_nSelected = selected;
  const BOOL save = pDX->m_bSaveAndValidate;
  pDX->m_bSaveAndValidate = FALSE;
  if (!save) CEmulatorPropertyPage::DoDataExchange(pDX);
  pDX->m_bSaveAndValidate = save;
  // On saving, the base exchange is not called, as its validation would run ahead of the drive
  // checks. The program fields are therefore read here by hand, and ValidateProgram follows once
  // the drives have passed.
  if (save) {
    for (int s = 0; s < 5; s++) {
      // The ids are listed one by one because they are not consecutive: 1136 follows 1133.
      static const int kPrograms[5] = {1130, 1131, 1132, 1133, 1136};
      m_programs[s].DDX_Edit(pDX, kPrograms[s]);
      m_programs[s].DDX_Text(pDX);
    }
  }
  m_nSlotCopy = m_nSelected;
  DDX_Radio(pDX, IDC_MODE_EMULATOR, m_nMode);
  for (int d = 0; d < 2; d++) {
    DDX_Check(pDX, kDriveCheck[d], m_bDrive[d]);
    m_drives[d].DDX_Edit(pDX, kDriveField[d]);
    m_drives[d].DDX_Button(pDX, kDriveBrowse[d]);
    m_drives[d].DDX_Text(pDX);
  }
  // Loading ends here; what follows validates and stores.
  if (!save) return;
  // The other modes use neither drives nor emulator, so they skip the checks and go straight to
  // storing.
  if (m_nMode == SETUP_MODE_EMULATOR) {
    for (int d = 0; d < 2; d++)
      if (!ValidateDrive(pDX, d)) return;
    ValidateProgram(pDX);
    if (pDX->m_bFailed) return;
    // Runs only after the checks have passed, so a path that was just refused does not enter the
    // history.
    for (int d = 0; d < 2; d++) DDX_ComboHistory(pDX, kDriveField[d], settings_keys[SK_HISTORY], DriveKey(settings_keys[SK_DRIVE], d));
  }
  CApp* app = get_app();
  HKEY key = app ? app->GetSectionKey(settings_keys[SK_SETTINGS]) : nullptr;
  if (key) {
    profile_store* s = profile_open_key(key);
    // The raw key is closed here only if no store could be opened on it. Otherwise only the store
    // is closed.
    if (!s) ::RegCloseKey(key);
    else {
      if (s->set_section(s, settings_keys[SK_RUN])) SaveRun(s);
      s->close(&s);
    }
  }
}

// Checks one drive and, for a file or folder, leaves its package open in the drive's Browse page.
// Returns TRUE for a drive that is switched off. On failure the message has already been shown and
// the exchange marked as failed, so the caller only has to return.
BOOL CSetupPropertyPage::ValidateDrive(CDataExchange* pDX, int d) {
  CTarnwickPropertyPage_Browse* browse = m_pOwner ? m_pOwner->m_pBrowse[d] : nullptr;
  // Closes the package of an earlier attempt even if the drive is now off; otherwise the Browse
  // page would go on showing a disk no longer chosen.
  if (browse && browse->m_nKind != PACKAGE_NONE) browse->Close();
  if (!m_bDrive[d]) return TRUE;
  const CString& text = m_drives[d].m_strText;
  int valid = 1;
  // A non-empty name means an internal disk; valid tells whether that name is usable. Both are
  // needed, as a bad internal name must give its own message and not "Bad path".
  CString name = builtin_disk_name(text, &valid);
  if (!name.IsEmpty()) {
    fs_context* context = get_app() ? get_app()->m_pWorkFolder : nullptr;
    fs_system* zip = valid && context ? fs_open_resource(context, &fs_zip_ops, name, "zip", nullptr) : nullptr;
    if (!zip) {
      FailOn(pDX, kDriveField[d], MB_ICONERROR, "Internal disk <%s> not found", (LPCSTR)name);
      return FALSE;
    }
    // The disk was opened only to prove that it exists. It is not opened in the Browse page, which
    // stays closed for internal disks.
    zip->ops->detach(&zip);
  } else {
    // A package or collection may be a folder as well as a file.
    if (text.IsEmpty() || !(FileExists(text) || IsDirectory(text))) {
      FailOn(pDX, kDriveField[d], MB_OK, "Bad path");
      return FALSE;
    }
    fs_context* context = get_app() ? get_app()->m_pWorkFolder : nullptr;
    // Opening the package is itself the format check. Without a Browse page or a work folder it
    // counts as failed too.
    if (!browse || !context || !browse->Open(context, text, nullptr, 0)) {
      FailOn(pDX, kDriveField[d], MB_OK, "Bad file format");
      return FALSE;
    }
    // The explore slot works on a game collection, so a single disk image is refused although it
    // opened correctly.
    if (m_nSelected == EMU_SLOT_EXPLORE && browse->m_nKind != PACKAGE_COLLECTION) {
      FailOn(pDX, kDriveField[d], MB_ICONERROR, "%s requires %s", (LPCSTR)LoadStringPart(IDS_DUNMERE, 0),
             kind_name(PACKAGE_COLLECTION));
      return FALSE;
    }
  }
  // Reached only when the drive has passed. A drive that is off or fails keeps its previous
  // m_strDrive.
  m_strDrive[d] = text;
  return TRUE;
}

void CSetupPropertyPage::OnModeClicked(UINT) {
  UpdateControlState();
  UpdateWizardButtons();
}

void CSetupPropertyPage::OnDriveClicked(UINT) {
  UpdateControlState();
  UpdateWizardButtons();
}

void CSetupPropertyPage::OnSetupSlotClicked(UINT nID) {
  OnSlotClicked(nID);
  // Drive B is unchecked before UpdateControlState runs, because that call enables the drive's
  // field according to the check box.
  if (m_nSelected == EMU_SLOT_CPCEMU) CheckDlgButton(IDC_DRIVE_CHECK1, 0);
  UpdateControlState();
  UpdateWizardButtons();
}

// Tells whether this page can be the last step. It reads the buttons as they are now, not the
// members. In emulator mode the answer is TRUE for the explore slot or with both drives off; with
// drive A checked and any other slot it is FALSE.
BOOL CSetupPropertyPage::WantsFinish() const {
  if (!m_hWnd) return FALSE;
  if (!IsDlgButtonChecked(IDC_MODE_EMULATOR)) return FALSE;
  return m_nSelected == EMU_SLOT_EXPLORE || (!IsDlgButtonChecked(IDC_DRIVE_CHECK0) && !IsDlgButtonChecked(IDC_DRIVE_CHECK1));
}

void CSetupPropertyPage::UpdateWizardButtons() {
  // Nothing happens while another page is active, so that page's wizard buttons are not disturbed.
  if (m_pOwner && m_pOwner->m_hWnd && m_pOwner->GetActivePage() == this) {
    // The sheet's rule reads the drives the page shows now.
    for (int d = 0; d < 2; d++) m_bDrive[d] = IsDlgButtonChecked(kDriveCheck[d]) ? 1 : 0;
    m_pOwner->UpdateButtons();
  }
}

void CSetupPropertyPage::UpdateControlState() {
  // The base sets its own controls first, and the lines below then override it. In the reverse
  // order it could enable fields again that must be off outside emulator mode.
  CEmulatorPropertyPage::UpdateControlState();
  if (!m_hWnd) return;
  const BOOL emulator = IsDlgButtonChecked(IDC_MODE_EMULATOR) != 0;
  EnableDlgItem(this, IDC_DRIVE_CHECK0, emulator);
  for (int s = 0; s < EMU_SLOT_COUNT; s++) EnableDlgItem(this, 1170 + s, emulator);
  const emu_driver* drv = SlotDriver(m_nSelected);
  // Drive B is offered only if the selected driver reports a drive with index 1 for this slot. The
  // null buffer means that only the yes or no answer is wanted.
  const BOOL driveB = emulator && drv && drv->get_drive && drv->get_drive(SlotInstance(m_nSelected), 1, nullptr, 0);
  // Unchecked before the loop below, which reads the check box and so disables the field and
  // Browse button of drive B as well.
  if (!driveB && IsDlgButtonChecked(IDC_DRIVE_CHECK1)) CheckDlgButton(IDC_DRIVE_CHECK1, 0);
  EnableDlgItem(this, IDC_DRIVE_CHECK1, driveB);
  for (int d = 0; d < 2; d++) {
    const BOOL on = emulator && IsDlgButtonChecked(kDriveCheck[d]);
    EnableDlgItem(this, kDriveField[d], on);
    EnableDlgItem(this, kDriveBrowse[d], on);
  }
  // Outside emulator mode the program fields and the controls from 1140 to 1155 go off too,
  // overriding what the base has just set.
  if (!emulator) {
    static const int kPrograms[] = {1130, 1131, 1132, 1133, 1136};
    for (int id : kPrograms) EnableDlgItem(this, id, FALSE);
    for (int id = 1140; id <= 1155; id++) EnableDlgItem(this, id, FALSE);
  }
}

// ---------------------------------------------------------------------------------------------
// The game list.

void CGameListMsgHook::SetItemCount(int count) {
  if (count < 0) count = 0;
  // Room for at least one entry is requested, because realloc with size 0 may free the block. If
  // it fails, the old block stays valid and owned, and the list is treated as empty.
  int* grown = (int*)realloc(m_pIndices, sizeof(int) * (count > 0 ? count : 1));
  if (!grown) count = 0;
  else m_pIndices = grown;
  m_nIndices = count;
  // Item i shows record i again, so setting the count also undoes any sorting.
  for (int i = 0; i < count; i++) m_pIndices[i] = i;
  if (m_hWnd) ::SendMessageA(m_hWnd, LVM_SETITEMCOUNT, (WPARAM)count, LVSICF_NOINVALIDATEALL);
}

// Turns a list position into a record number. Positions outside the list, including the -1 for no
// selection, give -1.
int CGameListMsgHook::RecordOfItem(int item) const {
  return item >= 0 && item < m_nIndices ? m_pIndices[item] : -1;
}

BOOL CGameListMsgHook::OnGetDispInfo(NMLVDISPINFOA* info) {
  int record = RecordOfItem(info->item.iItem);
  if (record < 0 || !m_pTable) return FALSE;
  // The item's parameter is the record number, which stays the same when sorting moves the row.
  if (info->item.mask & LVIF_PARAM) info->item.lParam = record;
  if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
    int sub = info->item.iSubItem;
    CString text;
    // GoToIndex loads the record into m_pTable->m_record, so painting the list changes the current
    // record. If the record cannot be read, the cell is empty.
    if (sub >= 0 && sub < kListColumnCount && m_pTable->GoToIndex(record))
      text = m_pTable->m_record.ColumnText(kListColumns[sub].column);
    // Cuts long text to cchTextMax - 1 characters and always adds the terminator.
    lstrcpynA(info->item.pszText, text, info->item.cchTextMax);
  }
  return TRUE;
}

LRESULT CGameListMsgHook::ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp && ((NMHDR*)lp)->hwndFrom == m_hWnd) {
    NMHDR* nm = (NMHDR*)lp;
    // The list may ask for its tip in the ANSI or the Unicode form, depending on how the parent
    // takes notifications, so both are answered. The tip holds the text of the whole record.
    if (nm->code == LVN_GETINFOTIPA || nm->code == LVN_GETINFOTIPW) {
      int item = nm->code == LVN_GETINFOTIPA ? ((NMLVGETINFOTIPA*)lp)->iItem : ((NMLVGETINFOTIPW*)lp)->iItem;
      int record = RecordOfItem(item);
      CString text;
      if (record >= 0 && m_pTable && m_pTable->GoToIndex(record)) text = m_pTable->m_record.ToText();
      if (nm->code == LVN_GETINFOTIPA) {
        NMLVGETINFOTIPA* tip = (NMLVGETINFOTIPA*)lp;
        if (tip->pszText && tip->cchTextMax > 0) lstrcpynA(tip->pszText, text, tip->cchTextMax);
      } else {
        NMLVGETINFOTIPW* tip = (NMLVGETINFOTIPW*)lp;
        // MultiByteToWideChar leaves no terminator when the text does not fit, so the last
        // character is set to zero afterwards.
        if (tip->pszText && tip->cchTextMax > 0)
          ::MultiByteToWideChar(CP_ACP, 0, text, -1, tip->pszText, tip->cchTextMax), tip->pszText[tip->cchTextMax - 1] = 0;
      }
      return 0;
    }
  }
  return COwnerDataListCtrlMsgHook::ParentWindowProc(msg, wp, lp);
}

// The column is a position in kListColumns, not a table column.
void CGameListMsgHook::SortByColumn(int column, BOOL ascending) {
  if (!m_pTable || column < 0 || column >= kListColumnCount || m_nIndices <= 0) return;
  CListCtrl* list = (CListCtrl*)CWnd::FromHandle(m_hWnd);
  // The selection is remembered as a record, because the list itself only knows positions and
  // these change with the sort.
  int selected = list ? RecordOfItem(get_selected_item(list)) : -1;
  const int key1 = kListColumns[column].column;
  // Equal entries are ordered by title, or by company when the title is the main key.
  const int key2 = key1 == GC_TITLE ? GC_COMPANY : GC_TITLE;
  m_pTable->SortIndices(m_pIndices, m_nIndices, key1, key2, ascending);
  if (list && selected >= 0) {
    // Finds the row where the selected record ended up. With record 0 selected and the order
    // changed from 0, 1, 2 to 2, 0, 1, the selection moves from item 0 to item 1.
    for (int i = 0; i < m_nIndices; i++)
      if (m_pIndices[i] == selected) {
        ListCtrlSelectItem(list, i, TRUE, TRUE);
        break;
      }
  }
  // The item count is unchanged, so the list must be told to repaint with the new order.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Adds the columns in the order of kListColumns, on which the lookup of cell text by subitem
// depends.
void InsertGameListColumns(CListCtrl* list) {
  int widths[kListColumnCount];
  for (int i = 0; i < kListColumnCount; i++) {
    ListCtrlAppendColumn(list, GameColumnLabel(kListColumns[i].column));
    widths[i] = kListColumns[i].width;
  }
  ListCtrlSetColumnWidthsPercent(list, widths, kListColumnCount, TRUE);
}

CArchiveListCtrl::CArchiveListCtrl() : m_find(ID_GAME_RUN), m_pMenu(new CTitleMenu(IDR_GAME_LIST_MENU, 0)) {
  // Connects the header sorting to the hook, whose SortByColumn does the reordering.
  m_sort.m_pList = &m_hook;
}

CArchiveListCtrl::~CArchiveListCtrl() { delete m_pMenu; }

// ---------------------------------------------------------------------------------------------
// The Browse pages.

BEGIN_MESSAGE_MAP(CTarnwickPropertyPage_Browse, CListCtrlPropertyPage)
  ON_COMMAND(ID_GAME_RUN, OnRun)
  ON_COMMAND(ID_GAME_PROPERTIES, OnProperties)
  ON_UPDATE_COMMAND_UI(ID_GAME_PROPERTIES, OnUpdateSelection)
  ON_WM_CONTEXTMENU()
  ON_NOTIFY(NM_DBLCLK, 1000, OnDblClk)
  ON_NOTIFY(NM_RETURN, 1000, OnReturn)
END_MESSAGE_MAP()

CTarnwickPropertyPage_Browse::CTarnwickPropertyPage_Browse(CTarnwickPropertySheet* sheet, int drive)
    : m_pGames(new CArchiveListCtrl), m_pOwner(sheet), m_nDrive(drive) {
  // The base page works through m_pList, so it uses the game list control from here on.
  m_pList = m_pGames;
  // LVS_OWNERDATA makes the list ask for each cell instead of storing rows. LVS_NOSORTHEADER is
  // removed because it would stop header clicks, and with them the sorting.
  m_dwListStyle = (m_dwListStyle | LVS_OWNERDATA) & ~(DWORD)LVS_NOSORTHEADER;
  m_pGames->m_hook.m_pTable = &m_table;
  m_table.m_bAutoRead = 1;
  m_template.cx = 300;
  m_template.cy = 225;
  // Formatting turns %%s into %s, so drive 0 gives "Drive A: [%s]". OnSetActive later fills in the
  // path.
  m_strTabText.Format("Drive %c: [%%s]", 'A' + drive);
  SetTitleFormat("%s", (LPCSTR)m_strTabText);
}

// Only an open collection with a readable table has games to choose from; a single disk image does
// not.
BOOL CTarnwickPropertyPage_Browse::IsBrowsable() const {
  return m_pFS && m_nKind == PACKAGE_COLLECTION && m_table.IsOpen();
}

void CTarnwickPropertyPage_Browse::DoDataExchange(CDataExchange* pDX) { CListCtrlPropertyPage::DoDataExchange(pDX); }

BOOL CTarnwickPropertyPage_Browse::OnInitDialog() {
  CListCtrlPropertyPage::OnInitDialog();
  if (!m_pGames->m_hWnd) return TRUE;
  // The hooks need the list's window, so they are attached after the base has created it.
  m_pGames->m_hook.HookWindow(m_pGames->m_hWnd);
  m_pGames->m_sort.HookListCtrl(m_pGames);
  m_pGames->m_find.HookWindow(m_pGames->m_hWnd);
  int widths[kListColumnCount];
  for (int i = 0; i < kListColumnCount; i++) {
    ListCtrlAppendColumn(m_pGames, GameColumnLabel(kListColumns[i].column));
    widths[i] = kListColumns[i].width;
  }
  ListCtrlSetColumnWidthsPercent(m_pGames, widths, kListColumnCount, TRUE);
  return TRUE;
}

BOOL CTarnwickPropertyPage_Browse::OnSetActive() {
  // Kept apart from the caption, which is overwritten below, so each activation can show the
  // current path.
  if (m_strCaptionTemplate.IsEmpty()) m_strCaptionTemplate = m_strTabText;
  CString caption;
  caption.Format(m_strCaptionTemplate, (LPCSTR)m_strPath);
  SetTitleFormat("%s", (LPCSTR)caption);
  return CListCtrlPropertyPage::OnSetActive();
}

void CTarnwickPropertyPage_Browse::Refresh() {
  // A closed table or a negative result counts as no games. If the table has a record list, its
  // own m_nRecordCount replaces the returned count.
  int count = m_table.IsOpen() ? m_table.BuildRecordList() : 0;
  if (count < 0) count = 0;
  if (m_table.IsListed()) count = m_table.m_nRecordCount;
  m_pGames->m_hook.SetItemCount(count);
  // SetItemCount has put the rows back in table order, so the header's sort mark and the
  // remembered sort column are cleared to match.
  if (m_pGames->m_sort.m_hHeader) m_pGames->m_sort.SetSortMark(-1, TRUE);
  m_pGames->m_sort.m_nSortColumn = -1;
  if (count > 0 && m_pGames->m_hWnd) ListCtrlSelectItem(m_pGames, 0, TRUE, TRUE);
}

int CTarnwickPropertyPage_Browse::GetSelectedRecord() {
  return m_pGames->m_hWnd ? m_pGames->m_hook.RecordOfItem(get_selected_item(m_pGames)) : -1;
}

// For a disk image the title is its path and the folder stays empty. For a collection both come
// from the selected game. Any other kind, or no selection, leaves both empty.
void CTarnwickPropertyPage_Browse::GetSelectedGame(CString& title, CString& folder) {
  title.Empty();
  folder.Empty();
  if (m_nKind == PACKAGE_DISK_IMAGE) {
    title = m_strPath;
  } else if (m_nKind == PACKAGE_COLLECTION) {
    int item = m_pGames->m_hWnd ? get_selected_item(m_pGames) : -1;
    int record = m_pGames->m_hook.RecordOfItem(item);
    if (record >= 0 && m_table.GoToIndex(record)) {
      // GetItemText makes the list fetch the cell through OnGetDispInfo, which may move the table.
      // It asks for the same record, so m_record is still the right one when the folder is read
      // next.
      title = m_pGames->GetItemText(item, 0);
      folder = m_table.m_record.m_strType;
    }
  }
}

void CTarnwickPropertyPage_Browse::OnRun() {
  // Does the same as the wizard's Next button. Posting lets the list finish its own notification
  // before the page changes.
  if (CWnd* sheet = GetParent()) sheet->PostMessage(WM_COMMAND, ID_WIZNEXT);
}

void CTarnwickPropertyPage_Browse::OnDblClk(NMHDR*, LRESULT* result) {
  OnRun();
  *result = 0;
}

void CTarnwickPropertyPage_Browse::OnReturn(NMHDR*, LRESULT* result) {
  OnRun();
  *result = 0;
}

void CTarnwickPropertyPage_Browse::OnProperties() {
  int record = GetSelectedRecord();
  if (record < 0) return;
  ShowRecordProperties(&m_table, this, record);
}

void CTarnwickPropertyPage_Browse::OnUpdateSelection(CCmdUI* cmdUI) { ListCtrlUpdateSelectionCmdUI(m_pGames, cmdUI); }

void CTarnwickPropertyPage_Browse::OnContextMenu(CWnd*, CPoint pos) {
  // The message carries (-1, -1) when the menu is called up from the keyboard, so the position is
  // converted before use.
  CPoint at = GetContextMenuPoint(pos);
  if (!m_pGames->m_pMenu || !m_pGames->m_pMenu->m_hMenu) return;
  // The menu's state is updated here; commands come back to this page.
  UpdatePopupMenuCmdUI(m_pGames->m_pMenu, this);
  m_pGames->m_pMenu->m_pt = at;
  if (m_pMenu) m_pMenu->m_pt = at;  // Copy Cell reads the point of the page's own menu
  // With TPM_RETURNCMD the chosen id is returned and no WM_COMMAND is sent; 0 means the menu was
  // dismissed. The command is then sent to this page below, where its message map handles it.
  UINT cmd = (UINT)::TrackPopupMenu(m_pGames->m_pMenu->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                    at.x, at.y, 0, GetTopLevelParent()->GetSafeHwnd(), nullptr);
  if (cmd) SendMessage(WM_COMMAND, cmd);
}
