// emu_pages.cpp - the emulator settings pages (see emu_pages.h).  The per-slot controls,
// defaults and filters are one table; every driver operation is tested before it is called
// (the rows of emulators not in the build are null).
#include "emu_pages.h"

#include <afxres.h>
#include <stdio.h>

#include "app.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"
#include "work_copies.h"
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
#include "orvane_win.h"
#endif

// Lets the user pick an emulator, edit its program path, ROM slots, video and screenshot settings,
// and starts the chosen one. The emulator page owns one driver instance per slot; its Setup
// buttons open sheets whose pages read that same instance when constructed and write to it when
// the sheet finishes. Driver operations are optional, so callers test the instance and the
// function pointer first. Program paths come in layers: the table's default, then the ini file,
// then the registry. A page's data must be stored before a Setup sheet opens, because that
// exchange hands the chosen program path to the driver.
IMPLEMENT_DYNAMIC(CSetupPage, CxPropertyPage)
IMPLEMENT_DYNAMIC(CEmulatorPropertyPage, CxPropertyPage)
IMPLEMENT_DYNAMIC(CEmulatorOptionsPage, CEmulatorPropertyPage)
IMPLEMENT_DYNAMIC(CRomPropertyPage, CSetupPage)
IMPLEMENT_DYNAMIC(COrvaneSettingsPage, CSetupPage)
IMPLEMENT_DYNAMIC(CSolvindSettingsPage, CSetupPage)
IMPLEMENT_DYNAMIC(CTarnwickPropertyPage_Settings, CxPropertyPage)

namespace {

// Dialog control ids and file dialog data of one slot. The row index in kSlots is the slot number,
// so the rows must stay in the order of the EMU_SLOT_ values.
struct SlotControls {
  int radio, program, browse, setup;
  const char* path;    // default program relative to the program folder, without "exe"
  const char* filter;  // of the browse dialog
};
// The radio ids must stay consecutive, because OnSlotClicked gets the slot by subtraction. The
// other ids do not follow the slot order (slot 5 has 1135, slot 6 has 1134), so they have to be
// looked up here. Rows with a null path have no program file to browse for.
const SlotControls kSlots[EMU_SLOT_COUNT] = {
    {1170, 1130, 1140, 1147, "orvane\\orvane", "Orvane (orvane.exe)|orvane.exe|All files (*.*)|*.*||"},
    {1171, 1131, 1141, 1148, "solvind\\solvind32",
     "Solvind 3.x (solvind32.exe)|solvind32.exe|Solvind 4.x (solv32.exe)|solv32.exe|All files (*.*)|*.*||"},
    {1172, 1132, 1142, 1149, "cpcemu\\cpcemu", "CPCEMU (cpcemu.exe)|cpcemu.exe|All files (*.*)|*.*||"},
    {1173, 1133, 1143, 1150, "vexmoor\\vexmoor95",
     "Vexmoor Win32 (vexmoor95.exe)|vexmoor95.exe|Vexmoor DOS (vexmoor.exe)|vexmoor32.exe|All files (*.*)|*.*||"},
    {1174, 1136, 1144, 1151, "winape\\winape32", "WinAPE (winape32.exe)|winape32.exe|All files (*.*)|*.*||"},
    {1175, 1135, 1145, 1152, nullptr, nullptr},
    {1176, 1134, 1146, 1153, nullptr, nullptr},
    {1177, 1137, 1154, 1155, nullptr, nullptr},
};
// Slots with a program path (and a combo box of them).
const int kProgramSlots = 5;
const char kOpenEmulator[] = "Open emulator";
const char kSelectScreenshotFolder[] = "Select screenshot folder";

// Searches the table instead of subtracting, because the ids have a gap: 1155 gives slot 7, while
// 1154 gives -1.
int SlotOfSetupButton(UINT id) {
  for (int s = 0; s < EMU_SLOT_COUNT; s++)
    if ((UINT)kSlots[s].setup == id) return s;
  return -1;
}

// A built-in name: "<name>", as "Install Protext suite" stores for the in-process emulators.
BOOL IsBuiltInName(LPCSTR path) {
  // A null path counts as length 0 and is refused. The test needs the brackets at both ends of the
  // whole text, so a full path whose file name is bracketed does not pass; ChooseRom therefore
  // tests the file name as well.
  size_t n = path ? strlen(path) : 0;
  return n >= 2 && path[0] == '<' && path[n - 1] == '>';
}

CString FileNameOf(LPCSTR path) {
  CString name, ext;
  SplitPathStr(path, nullptr, nullptr, &name, &ext);
  return name + ext;
}

// Reads a key into text with text as default (at most 260 characters).
void ReadText(profile_store* s, LPCSTR key, CString& text) {
  // One byte more than the size given to read_string, so the terminator written below stays inside
  // the buffer even when the text fills it.
  char buffer[MAX_PATH + 1];
  // A result of 0 or less leaves text as it was. This lets several stores be read one after the
  // other, each overriding just the keys it holds.
  if (s->read_string(s, key, buffer, MAX_PATH, text) > 0) {
    buffer[MAX_PATH] = 0;
    text = buffer;
  }
}

// The registry store of the section "Run" inside "Settings".
profile_store* OpenRunSettings() {
  // The caller must close the returned store and must expect null: there may be no app, no
  // registry key or no store.
  CApp* app = get_app();
  HKEY key = app ? app->GetSectionKey(settings_keys[SK_SETTINGS]) : nullptr;
  if (!key) return nullptr;
  profile_store* s = profile_open_key(key);
  // The key is closed here just when no store could be made over it; afterwards it is left to the
  // store.
  if (!s) {
    ::RegCloseKey(key);
    return nullptr;
  }
  // close gets the address of s, and what it leaves there is what the caller receives.
  if (!s->set_section(s, settings_keys[SK_RUN])) s->close(&s);
  return s;
}

// A null filter selects folder browsing, any other filter selects file browsing. In file mode the
// dialog structure keeps the title pointer itself, so the title must outlive the field; the
// callers pass string constants.
void PrepareFileField(CBrowseEditButton& field, LPCSTR title, LPCSTR filter) {
  field.m_nMode = filter ? BROWSE_FILE : BROWSE_FOLDER;
  if (filter) {
    // The filter goes in as an argument of "%s", so a percent sign in it would not be read as a
    // format.
    field.m_pFileDlg->SetFilterFormat("%s", filter);
    field.m_pFileDlg->m_ofn.lpstrTitle = title;
  } else {
    *field.m_ppszTitle = title;
  }
}

BOOL FolderExists(LPCSTR path) { return path && *path && IsDirectory(path); }

}  // namespace

// Names the control before failing the exchange, so that the failure belongs to that field.
// Callers make this their last step, and later exchange code tests m_bFailed before going on.
void fail_bad_path(CDataExchange* pDX, int id) {
  pDX->PrepareEditCtrl(id);
  MessageBoxFormat(nullptr, MB_OK, "Bad path");
  pDX->Fail();
}

// Prefers the driver's own destroy and falls back to the general free for a driver without one.
// Both get the address of m_pInstance, and an empty holder is left alone.
void CEmulatorHolder::Destroy() {
  if (!m_pInstance) return;
  if (m_pInstance->driver && m_pInstance->driver->destroy)
    m_pInstance->driver->destroy(&m_pInstance);
  else
    emu_instance_free(&m_pInstance);
}

// ---------------------------------------------------------------------------------------------
// Setup sheets.

CEmulatorSetupSheet::CEmulatorSetupSheet(LPCSTR caption, CWnd* parent) : CDialogPropertySheet(caption, parent) {
  m_bIdleUpdate = TRUE;
}

BOOL CEmulatorSetupSheet::Finish() {
  // The base class goes first; if it refuses, no page has been applied yet.
  if (!CDialogPropertySheet::Finish()) return FALSE;
  // Pages are checked and applied one at a time in page order. If page 1 fails, page 0 has already
  // given its settings to the driver.
  for (int i = 0; i < GetPageCount(); i++) {
    // Pages of another class give null and are passed over. CEmulatorOptionsPage is one of them:
    // OnSetup calls its Save() after the sheet returns IDOK.
    CSetupPage* page = DYNAMIC_DOWNCAST(CSetupPage, GetPage(i));
    if (!page || !page->m_hWnd) continue;  // never shown: nothing changed
    // Pages the user opened and then left are exchanged again here; the active page is not. A
    // failing page is brought to the front so the user sees what to correct.
    if (page != GetActivePage() && !page->UpdateData(TRUE)) {
      SetActivePage(i);
      return FALSE;
    }
    if (!page->ApplySettings()) {
      SetActivePage(i);
      return FALSE;
    }
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The emulator page.

BEGIN_MESSAGE_MAP(CEmulatorPropertyPage, CxPropertyPage)
  // Setup buttons 1147 to 1153 and 1155 (1154, slot 7's browse button, is no slot's Setup).
  ON_COMMAND_RANGE(1147, 1155, OnSetup)
  ON_CONTROL_RANGE(BN_CLICKED, 1170, 1177, OnSlotClicked)
END_MESSAGE_MAP()

CEmulatorPropertyPage::CEmulatorPropertyPage(UINT nIDTemplate)
    : CxPropertyPage(nIDTemplate), m_nSelected(EMU_SLOT_SOLVIND_BUILTIN), m_bConsole(0), m_bHistoryFilled(FALSE) {
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    // A slot whose emulator is not in the build keeps a null instance, which SlotDriver turns into
    // a null driver.
    if (emu_drivers[s] && emu_drivers[s]->create) m_instances[s].m_pInstance = emu_drivers[s]->create(nullptr);
    m_programs[s].m_strText = DefaultProgram(s);
    // The slots from 5 on have a null filter, which PrepareFileField would take as a request for
    // folder browsing.
    if (s < kProgramSlots) PrepareFileField(m_programs[s], kOpenEmulator, kSlots[s].filter);
  }
}

CEmulatorPropertyPage::~CEmulatorPropertyPage() {}

// With the program in C:\Apps, slot 0 gives C:\Apps\orvane\orvane.exe. A bad slot number or a row
// without a path gives an empty string.
CString CEmulatorPropertyPage::DefaultProgram(int slot) {
  if (slot < 0 || slot >= EMU_SLOT_COUNT || !kSlots[slot].path) return CString();
  CString folder = GetModuleFolderStr(nullptr);
  TrimPathSlashes(folder);
  return folder + "\\" + kSlots[slot].path + ".exe";
}

// Null means either a bad slot number or a slot without an instance, so one test of the result
// covers both before an operation pointer is looked at.
const emu_driver* CEmulatorPropertyPage::SlotDriver(int slot) const {
  if (slot < 0 || slot >= EMU_SLOT_COUNT) return nullptr;
  return m_instances[slot].m_pInstance ? m_instances[slot].Driver() : nullptr;
}

emu_instance* CEmulatorPropertyPage::SlotInstance(int slot) const {
  return slot >= 0 && slot < EMU_SLOT_COUNT ? m_instances[slot].m_pInstance : nullptr;
}

void CEmulatorPropertyPage::LoadDefaults(profile_store* ini) {
  if (!ini) return;
  CString folder = GetModuleFolderStr(nullptr);
  TrimPathSlashes(folder);
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    char key[32];
    // The key is the emulator key's name with the slot number appended. The same name without a
    // number holds the selected slot in LoadSettings and SaveSettings.
    snprintf(key, sizeof(key), "%s%d", settings_keys[SK_EMULATOR], s);
    CString& text = m_programs[s].m_strText;
    ReadText(ini, key, text);
    // Relative paths are taken from the program folder; an empty text and a built-in
    // "<NAME>" stay as they are.
    if (text.IsEmpty() || IsBuiltInName(text)) continue;
    // A text is absolute if it has a colon second or begins with two backslashes. "\tools\a.exe"
    // has a root but no drive, so it is completed without the program folder; "tools\a.exe" gets
    // the folder put in front. The length test comes first because text may be a single character.
    if (!(text.GetLength() >= 2 && (text[1] == ':' || (text[0] == '\\' && text[1] == '\\'))))
      text = GetFullPathNameStr(text[0] == '\\' ? text : folder + "\\" + text);
  }
}

// Call this after LoadDefaults, so that the registry overrides the ini file. Paths read here are
// taken as stored and are not made absolute.
void CEmulatorPropertyPage::LoadSettings(profile_store* reg) {
  if (!reg) return;
  int slot = reg->read_int(reg, settings_keys[SK_EMULATOR], m_nSelected);
  // m_nSelected indexes several arrays, so a stored number out of range is clamped: -3 becomes 0
  // and 99 becomes the last slot.
  m_nSelected = slot < 0 ? 0 : slot >= EMU_SLOT_COUNT ? EMU_SLOT_COUNT - 1 : slot;
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    char key[32];
    snprintf(key, sizeof(key), "%s%d", settings_keys[SK_EMULATOR], s);
    ReadText(reg, key, m_programs[s].m_strText);
  }
  // A copy of the selected slot's path, refreshed here and again when ValidateProgram accepts the
  // page.
  m_strSelectedProgram = m_programs[m_nSelected].m_strText;
}

void CEmulatorPropertyPage::SaveSettings(profile_store* reg) {
  if (!reg) return;
  // EMU_SLOT_EXPLORE is not stored as the selection; the number already in the registry stays.
  if (m_nSelected != EMU_SLOT_EXPLORE) reg->write_int(reg, settings_keys[SK_EMULATOR], m_nSelected);
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    char key[32];
    snprintf(key, sizeof(key), "%s%d", settings_keys[SK_EMULATOR], s);
    reg->write_string(reg, key, m_programs[s].m_strText);
  }
}

// Returns 0 if the slot has no driver or the driver takes no program path. A result of 1 means the
// call was made, not that the driver accepted the path.
int CEmulatorPropertyPage::SetProgram(int slot, LPCSTR path) {
  const emu_driver* d = SlotDriver(slot);
  if (!d || !d->set_program) return 0;
  d->set_program(SlotInstance(slot), path);
  return 1;
}

// Both arrays need two entries, one for each drive. The first failure is reported and ends the
// loop, so a failure on drive 1 leaves drive 0 already set.
int CEmulatorPropertyPage::SetDrives(const int* enable, const CString* images) {
  const emu_driver* d = SlotDriver(m_nSelected);
  emu_instance* inst = SlotInstance(m_nSelected);
  for (int drive = 0; drive < 2; drive++) {
    if (!enable[drive]) continue;
    if (d && d->set_drive && d->set_drive(inst, drive, images[drive])) continue;
    // Reached when the driver refuses the image or cannot set drives at all. With a configuration
    // file known, the message names that file and looks for a cause; otherwise it names the disk
    // image.
    CString config = GetConfigFile();
    if (!config.IsEmpty()) {
      DWORD attributes = ::GetFileAttributesA(config);
      // This value has all bits set, so it must be tested first; otherwise a missing file would
      // pass the read-only test.
      LPCSTR cause = attributes == INVALID_FILE_ATTRIBUTES ? "File not found"
                     : (attributes & FILE_ATTRIBUTE_READONLY) ? "File is read-only"
                                                              : "";
      MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to update\n%s\n%s", (LPCSTR)config, cause);
    } else {
      MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to set drive to\n%s", (LPCSTR)images[drive]);
    }
    return 0;
  }
  return 1;
}

namespace {

// Waits for a started emulator.  Messages sent to this thread (an emulator that broadcasts
// one waits for every top-level window's answer) are served meanwhile; nothing else is.
void WaitForProcess(HANDLE process) {
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means the process has ended and WAIT_OBJECT_0 + 1 means a
    // sent message is waiting. Other results, a failed wait included, also end the loop, so it
    // cannot spin on an error.
    DWORD r = ::MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_SENDMESSAGE);
    if (r != WAIT_OBJECT_0 + 1) break;
    // Peeking is what delivers the sent messages; msg itself is not used. Posted input such as
    // clicks stays in the queue until the wait is over.
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace

// The two built-in slots take arguments, and their run call spans the whole session. For the other
// slots run returns a process handle, which is waited for and closed here. Both ways leave null in
// result on failure, as does a missing driver.
int CEmulatorPropertyPage::StartEmulator(LPCSTR file) {
  const emu_driver* d = SlotDriver(m_nSelected);
  emu_instance* inst = SlotInstance(m_nSelected);
  CWnd* main = AfxGetMainWnd();
  HWND mainWnd = main ? main->GetSafeHwnd() : nullptr;
  HANDLE result = nullptr;
  // The copies the run plays on, as they are before it.
  CApp* app = get_app();
  const CString work = app ? app->GetWorkFolder() : CString();
  // Must be taken before the run: changed and new files are found afterwards by comparison with
  // this list.
  const std::vector<work_file_state> before = note_work_files(work);
  if (d && d->run && (m_nSelected == EMU_SLOT_SOLVIND_BUILTIN || m_nSelected == EMU_SLOT_ORVANE_BUILTIN)) {
    // A writable array, because argv holds pointers to non-const char.
    char console[] = "-console";
    CString start = file ? file : "";
    // argv[0] stays null but is counted in argc. With the console flag and a file, argc is 3 and
    // argv[3] is still null, so the list ends in a null pointer in the fullest case too.
    char* argv[4] = {nullptr, nullptr, nullptr, nullptr};
    int argc = 1;
    if (m_bConsole) argv[argc++] = console;
    // The pointer is good until ReleaseBuffer, which is why that call comes after run has
    // returned.
    if (!start.IsEmpty()) argv[argc++] = start.GetBuffer(0);
    if (mainWnd) ::ShowWindow(mainWnd, SW_HIDE);
    // Here the result serves just as a sign of success; it is neither waited for nor closed.
    result = d->run(inst, nullptr, argc, argv);
    if (mainWnd) ::ShowWindow(mainWnd, SW_SHOW);
    if (!start.IsEmpty()) start.ReleaseBuffer();
  } else if (d && d->run) {
    // No arguments are passed on this path, so file and m_bConsole have no effect on these
    // emulators.
    result = d->run(inst, nullptr, 0, nullptr);
    if (result) {
      // The main window is hidden once the start has succeeded, so a failed start leaves it in
      // view behind the message.
      if (mainWnd) ::ShowWindow(mainWnd, SW_HIDE);
      WaitForProcess(result);
      ::CloseHandle(result);
      if (mainWnd) ::ShowWindow(mainWnd, SW_SHOW);
    }
  }
  if (!result) {
    MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to run %s", (LPCSTR)EmulatorName(m_nSelected));
    return 0;
  }
  // What the emulator saved or made there goes when the work folder is emptied: the user is told.
  offer_changed_copies(main, changed_work_files(before), new_work_files(work, before), m_strKeepFolder);
  return 1;
}

// An empty string means that the driver has no configuration file or could not name it; SetDrives
// picks its error message by this.
CString CEmulatorPropertyPage::GetConfigFile() {
  const emu_driver* d = SlotDriver(m_nSelected);
  char buffer[MAX_PATH + 1] = "";
  if (!d || !d->get_config_file || !d->get_config_file(SlotInstance(m_nSelected), buffer, MAX_PATH)) return CString();
  buffer[MAX_PATH] = 0;
  return buffer;
}

// The buffer starts out empty, so a slot without a driver gets an empty name and thus a blank
// label in the dialog.
CString CEmulatorPropertyPage::EmulatorName(int slot) {
  const emu_driver* d = SlotDriver(slot);
  char buffer[MAX_PATH + 1] = "";
  if (d && d->get_name) d->get_name(SlotInstance(slot), buffer, MAX_PATH);
  buffer[MAX_PATH] = 0;
  return buffer;
}

BOOL CEmulatorPropertyPage::OnInitDialog() {
  BOOL r = CxPropertyPage::OnInitDialog();
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    CString name = EmulatorName(s);
    // The slots below the built-in ones have the name on their radio button. For the rest it goes
    // to the control with the program id, which holds no path there.
    if (s < EMU_SLOT_SOLVIND_BUILTIN)
      SetDlgItemText(kSlots[s].radio, name);
    else
      SetDlgItemText(kSlots[s].program, name);
  }
  UpdateControlState();
  return r;
}

void CEmulatorPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CxPropertyPage::DoDataExchange(pDX);
  // Exchanged through a copy, because DDX_Radio yields -1 when no button of the group is checked.
  // m_nSelected keeps its old value then and remains a usable index.
  int selected = m_nSelected;
  DDX_Radio(pDX, kSlots[0].radio, selected);
  if (selected >= 0 && selected < EMU_SLOT_COUNT) m_nSelected = selected;
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    if (s < kProgramSlots) {
      m_programs[s].DDX_Edit(pDX, kSlots[s].program);
      m_programs[s].DDX_Text(pDX);
    }
    m_programs[s].DDX_Button(pDX, kSlots[s].browse);
  }
  // The combo boxes get their history on the first load of the dialog; the flag keeps later loads
  // from filling them again.
  if (!pDX->m_bSaveAndValidate && !m_bHistoryFilled) {
    m_bHistoryFilled = TRUE;
    for (int s = 0; s < kProgramSlots; s++) {
      char entry[32];
      snprintf(entry, sizeof(entry), "%s%d", settings_keys[SK_EMULATOR], s);
      DDX_ComboHistory(pDX, kSlots[s].program, settings_keys[SK_HISTORY], entry);
    }
  }
  // Comes last, because it needs the selection and the path texts that were just read from the
  // controls.
  if (pDX->m_bSaveAndValidate) ValidateProgram(pDX);
}

// Checks the selected slot alone, so a wrong path in another slot does not hold the user up. Slots
// from 5 on have no file to check. On a bad path neither the driver nor m_strSelectedProgram
// changes.
void CEmulatorPropertyPage::ValidateProgram(CDataExchange* pDX) {
  if (pDX->m_bFailed) return;
  const CString& path = m_programs[m_nSelected].m_strText;
  if (m_nSelected < kProgramSlots) {
    if (!FileExists(path) || IsDirectory(path)) {
      fail_bad_path(pDX, kSlots[m_nSelected].program);
      return;
    }
    SetProgram(m_nSelected, path);
  }
  m_strSelectedProgram = path;
}

// The browse fields are offered each command before the page's own message map, and the first one
// to handle it ends the routing. Without this their buttons would not reach them through the page.
BOOL CEmulatorPropertyPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  for (CBrowseEditButton& field : m_programs)
    if (field.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CxPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEmulatorPropertyPage::OnSlotClicked(UINT nID) {
  // Radio 1173 gives slot 3.
  m_nSelected = (int)nID - kSlots[0].radio;
  UpdateControlState();
}

void CEmulatorPropertyPage::UpdateControlState() {
  CxPropertyPage::UpdateControlState();
  // The state may be updated before the dialog window exists; there are no controls to change
  // then.
  if (!m_hWnd) return;
  for (int s = 0; s < EMU_SLOT_COUNT; s++) {
    const BOOL chosen = s == m_nSelected;
    const emu_driver* d = SlotDriver(s);
    // Setup is offered for the selected slot if its driver can report ROM slot 0. The null buffer
    // of size 0 makes this a mere question. EMU_SLOT_EXPLORE needs no driver, since its Setup
    // opens the Options page.
    const BOOL setup = chosen && (s == EMU_SLOT_EXPLORE ||
                                  (d && d->get_rom && d->get_rom(SlotInstance(s), 0, nullptr, 0)));
    if (s < kProgramSlots) EnableDlgItem(this, kSlots[s].program, chosen);
    EnableDlgItem(this, kSlots[s].browse, chosen);
    EnableDlgItem(this, kSlots[s].setup, setup);
  }
}

void CEmulatorPropertyPage::OnSetup(UINT nID) {
  int slot = SlotOfSetupButton(nID);
  // The message range also covers 1154, for which there is no slot.
  if (slot < 0) return;
  // Stores and validates this page first. The driver thereby has the current program path before
  // the setup pages, constructed below, read their values from it.
  if (!UpdateData(TRUE)) return;
  CString name = EmulatorName(slot);
  switch (slot) {
    // The Options page works on its own set of instances and paths, loaded from the ini file and
    // the registry. Nothing is kept unless the sheet ends with OK.
    case EMU_SLOT_EXPLORE: {
      CEmulatorSetupSheet sheet("Options", this);
      CEmulatorOptionsPage page;
      page.Load();
      sheet.AddPage(&page);
      if (sheet.DoModal() == IDOK) page.Save();
      break;
    }
    case EMU_SLOT_SOLVIND_EXTERNAL:
    case EMU_SLOT_SOLVIND_BUILTIN: {
      CEmulatorSetupSheet sheet(name, this);
      // The pages get a pointer to this page's own holder, so what they change is what
      // StartEmulator later runs.
      CSolvindSettingsPage settings(&m_instances[slot]);
      CRomPropertyPage roms(&m_instances[slot], slot);
      sheet.AddPage(&settings);
      sheet.AddPage(&roms);
      sheet.DoModal();
      break;
    }
    case EMU_SLOT_ORVANE_BUILTIN: {
      CEmulatorSetupSheet sheet(name, this);
      COrvaneSettingsPage settings(&m_instances[slot]);
      CRomPropertyPage roms(&m_instances[slot], slot);
      // Video choice 3 is the console. The driver is not told of it, so it is carried in
      // m_bConsole, set on the page before the sheet opens and read back after OK.
      if (m_bConsole) settings.m_nVideo = 3;
      sheet.AddPage(&settings);
      sheet.AddPage(&roms);
      if (sheet.DoModal() == IDOK) m_bConsole = settings.m_nVideo == 3;
      break;
    }
    default: {
      CEmulatorSetupSheet sheet(name, this);
      CRomPropertyPage roms(&m_instances[slot], slot);
      sheet.AddPage(&roms);
      sheet.DoModal();
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The Options page.

BEGIN_MESSAGE_MAP(CEmulatorOptionsPage, CEmulatorPropertyPage)
  ON_BN_CLICKED(IDC_FLAG, OnFlagClicked)
END_MESSAGE_MAP()

CEmulatorOptionsPage::CEmulatorOptionsPage() : CEmulatorPropertyPage(IDD_OPTIONS_PAGE), m_bScreenShot(1) {
  PrepareFileField(m_folder, kSelectScreenshotFolder, nullptr);
}

// The ini file must be read before the registry, so that the user's stored values win. Either
// source may be missing; the values set so far then stay.
void CEmulatorOptionsPage::Load() {
  CApp* app = get_app();
  if (app) {
    CProfile ini;
    if (app->OpenIniSection(ini, settings_keys[SK_DEFAULT])) LoadDefaults(ini.m_pStore);
  }
  if (profile_store* reg = OpenRunSettings()) {
    LoadSettings(reg);
    reg->close(&reg);
  }
  // This page hides the radio button of EMU_SLOT_EXPLORE, so a selection of it is replaced by one
  // the user can see, and the cached path has to follow.
  if (m_nSelected == EMU_SLOT_EXPLORE) {
    m_nSelected = EMU_SLOT_SOLVIND_BUILTIN;
    m_strSelectedProgram = m_programs[m_nSelected].m_strText;
  }
  if (app) {
    m_folder.m_strText = app->m_strScreenShotFolder;
    m_bScreenShot = app->m_bScreenShot;
  }
}

// The screenshot values go to the app object even when the registry cannot be opened.
void CEmulatorOptionsPage::Save() {
  if (CApp* app = get_app()) {
    app->m_bScreenShot = m_bScreenShot;
    app->m_strScreenShotFolder = m_folder.m_strText;
  }
  if (profile_store* reg = OpenRunSettings()) {
    SaveSettings(reg);
    reg->close(&reg);
  }
}

BOOL CEmulatorOptionsPage::OnInitDialog() {
  // The base call has to come first: it labels and enables the slots that are then partly hidden.
  BOOL r = CEmulatorPropertyPage::OnInitDialog();
  ShowDlgItem(this, kSlots[EMU_SLOT_EXPLORE].radio, FALSE);
  ShowDlgItem(this, kSlots[EMU_SLOT_EXPLORE].setup, FALSE);
  SetDlgItemTextFormat(this, IDC_LABEL_OUTPUT, nullptr, "DSK");
  CApp* app = get_app();
  SetDlgItemTextFormat(this, IDC_LABEL_TEMP, nullptr, app && app->m_pszAppName ? app->m_pszAppName : "");
  UpdateControlState();
  return r;
}

void CEmulatorOptionsPage::DoDataExchange(CDataExchange* pDX) {
  CEmulatorPropertyPage::DoDataExchange(pDX);
  // The base exchange may already have refused the program path. Stopping here avoids a second
  // message for the folder.
  if (pDX->m_bFailed) return;
  m_folder.DDX_Edit(pDX, IDC_FOLDER);
  m_folder.DDX_Button(pDX, IDC_BROWSE_FOLDER);
  m_folder.DDX_Text(pDX);
  DDX_Check(pDX, IDC_FLAG, m_bScreenShot);
  // The folder matters just while screenshots are on, so with the box cleared a missing folder is
  // accepted.
  if (pDX->m_bSaveAndValidate && m_bScreenShot && !FolderExists(m_folder.m_strText)) fail_bad_path(pDX, IDC_FOLDER);
}

BOOL CEmulatorOptionsPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_folder.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CEmulatorPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CEmulatorOptionsPage::OnFlagClicked() { UpdateControlState(); }

void CEmulatorOptionsPage::UpdateControlState() {
  CEmulatorPropertyPage::UpdateControlState();
  if (!m_hWnd) return;
  // Reads the box itself, since m_bScreenShot does not change until the next data exchange.
  BOOL on = IsDlgButtonChecked(IDC_FLAG) != 0;
  EnableDlgItem(this, IDC_FOLDER, on);
  EnableDlgItem(this, IDC_BROWSE_FOLDER, on);
}

// ---------------------------------------------------------------------------------------------
// The ROM page.

BEGIN_MESSAGE_MAP(CRomPropertyPage, CSetupPage)
  ON_BN_CLICKED(IDC_INSTALL_PROTEXT, OnInstall)
END_MESSAGE_MAP()

CRomPropertyPage::CRomPropertyPage(CEmulatorHolder* holder, int slot)
    : CSetupPage(IDD_ROM_SETTINGS), m_pHolder(holder), m_nSlot(slot), m_bInstalled(0) {
  for (int& c : m_checks) c = 0;
  // The list box does not exist yet, so this fills just the arrays; OnInitDialog shows them later.
  FillList();
}

void CRomPropertyPage::FillList() {
  const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
  for (int i = 0; i < ROM_PAGE_SLOTS; i++) {
    char path[MAX_PATH + 1] = "";
    m_items[i].Empty();
    m_checks[i] = 0;
    // A driver may succeed and still give an empty path. Such a slot stays blank and unchecked.
    if (d && d->get_rom && d->get_rom(m_pHolder->m_pInstance, i, path, MAX_PATH) && path[0]) {
      path[MAX_PATH] = 0;
      SetItem(i, FileNameOf(path), path);
    }
  }
  ShowItems();
}

// An item is stored as name, newline, path, for example "a.rom", newline, "C:\roms\a.rom". Setting
// an item also checks it.
void CRomPropertyPage::SetItem(int item, LPCSTR name, LPCSTR path) {
  if (item < 0 || item >= ROM_PAGE_SLOTS) return;
  m_items[item].Format("%s\n%s", name, path);
  m_checks[item] = 1;
}

// Takes the text after the first newline. A blank item has no newline and gives an empty path.
CString CRomPropertyPage::ItemPath(int item) const {
  if (item < 0 || item >= ROM_PAGE_SLOTS) return CString();
  int nl = m_items[item].Find('\n');
  return nl < 0 ? CString() : m_items[item].Mid(nl + 1);
}

// Rebuilds the whole list from the arrays. Checks the user has changed in the list are lost unless
// UpdateData(TRUE) has fetched them beforehand.
void CRomPropertyPage::ShowItems() {
  if (!m_list.m_hWnd) return;
  m_list.ResetContent();
  // The list numbers each slot and shows the first line (the file name) of its item.
  for (int i = 0; i < ROM_PAGE_SLOTS; i++) {
    m_list.AddString(m_items[i]);
    m_list.SetCheck(i, m_checks[i]);
  }
}

BOOL CRomPropertyPage::OnInitDialog() {
  BOOL r = CSetupPage::OnInitDialog();
  // Must follow the base call, whose data exchange attaches m_list to its control.
  ShowItems();
  return r;
}

void CRomPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CSetupPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ROM_LIST, m_list);
  if (pDX->m_bSaveAndValidate && m_list.m_hWnd) {
    // Bounded by the list's own count as well, so slots the list does not hold keep their stored
    // check.
    for (int i = 0; i < ROM_PAGE_SLOTS && i < m_list.GetCount(); i++) m_checks[i] = m_list.GetCheck(i) ? 1 : 0;
  }
}

int CRomListBox::OnItemActivated(int nIndex) { return m_pPage ? m_pPage->ChooseRom(nIndex) : 0; }

int CRomPropertyPage::ChooseRom(int item) {
  if (item < 0 || item >= ROM_PAGE_SLOTS) return 0;
  CString start = ItemPath(item);
  // Without a real file to start from, the dialog opens in the driver's folder number 1, the one
  // InstallProtextSuite also uses for ROM files.
  if (start.IsEmpty() || IsBuiltInName(FileNameOf(start)) || IsBuiltInName(start)) {
    char folder[MAX_PATH + 1] = "";
    const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
    if (d && d->get_folder && d->get_folder(m_pHolder->m_pInstance, 1, folder, MAX_PATH)) folder[MAX_PATH] = 0;
    start = folder;
  } else {
    start.Replace('/', '\\');
    TrimPathSlashes(start);
  }
  CxFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, this);
  dlg.SetFilterFormat("%s", "ROM files (*.rom)|*.rom|All files (*.*)|*.*||");
  CString title;
  title.Format("Choose ROM %d", item + 1);
  // The dialog structure keeps this pointer, so title must stay alive and unchanged until DoModal
  // returns.
  dlg.m_ofn.lpstrTitle = title;
  if (IsDirectory(start)) {
    dlg.m_ofn.lpstrInitialDir = start;
  } else {
    CString drive, folder;
    SplitPathStr(start, &drive, &folder, nullptr, nullptr);
    CString dir = drive + folder;
    // Static because dir and this block end before DoModal runs, while the dialog structure still
    // points to the text.
    static CString s_initial;
    s_initial = dir;
    dlg.m_ofn.lpstrInitialDir = s_initial;
  }
  if (dlg.DoModal() != IDOK) return 0;
  CString path = dlg.GetPathName();
  // Fetches the user's checks before SetItem sets the new one. The other way round, the old state
  // in the list would overwrite the check of the ROM just chosen.
  if (m_list.m_hWnd) UpdateData(TRUE);
  SetItem(item, FileNameOf(path), path);
  ShowItems();
  return 1;
}

// Puts two ROMs into slots 0 and 1, replacing what was there. For a built-in emulator the item is
// a bracketed name such as "<protext.rom>"; for others it is a path in the driver's ROM folder. No
// ROM file is written until ApplySettings.
void CRomPropertyPage::InstallProtextSuite() {
  static const char* const kNames[2] = {"protext.rom", "utopia.rom"};
  if (m_list.m_hWnd) UpdateData(TRUE);
  if (m_nSlot == EMU_SLOT_SOLVIND_BUILTIN || m_nSlot == EMU_SLOT_ORVANE_BUILTIN) {
    for (int i = 0; i < 2; i++) {
      CString name;
      name.Format("<%s>", kNames[i]);
      SetItem(i, name, name);
    }
  } else {
    char folder[MAX_PATH + 1] = "";
    const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
    if (d && d->get_folder && d->get_folder(m_pHolder->m_pInstance, 1, folder, MAX_PATH)) folder[MAX_PATH] = 0;
    CString dir = folder;
    TrimPathSlashes(dir);
    // The result is not tested here. If the folder cannot be made, creating the files in
    // ApplySettings fails and is reported there.
    if (!dir.IsEmpty()) ::CreateDirectoryA(dir, nullptr);
    for (int i = 0; i < 2; i++) SetItem(i, kNames[i], dir + "\\" + kNames[i]);
  }
  // Tells ApplySettings that the files of slots 0 and 1 may have to be created.
  m_bInstalled = 1;
  ShowItems();
}

void CRomPropertyPage::OnInstall() { InstallProtextSuite(); }

// Returns 1 when the driver has no ROM setting, since there is nothing to save. The first refusal
// ends the loop, with the earlier slots already set.
int CRomPropertyPage::SaveRoms() {
  const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
  if (!d || !d->set_rom) return 1;
  for (int i = 0; i < ROM_PAGE_SLOTS; i++) {
    // An unchecked slot is passed as an empty path, while the page keeps its item so that it can
    // be checked again.
    CString path = m_checks[i] ? ItemPath(i) : CString();
    if (!d->set_rom(m_pHolder->m_pInstance, i, path)) {
      MessageBoxFormat(nullptr, MB_OK, "Failed to update ROM setting");
      return 0;
    }
  }
  return 1;
}

// Creates the missing ROM files first and tells the driver last, so the driver is not given the
// installed paths when a file could not be written.
BOOL CRomPropertyPage::ApplySettings() {
  if (m_bInstalled) {
    for (int i = 0; i < 2; i++) {
      CString path = ItemPath(i);
      // Built-in names need no file, and a file already there is not overwritten. The user may
      // also have chosen another ROM or left the slot blank since the install.
      if (path.IsEmpty() || IsBuiltInName(path) || FileExists(path)) continue;
      CString name;
      SplitPathStr(path, nullptr, nullptr, &name, nullptr);
      // The resource is found by the file name without its extension, in capitals: protext.rom is
      // loaded as PROTEXT, of type "ROM".
      name.MakeUpper();
      CResourceData data;
      const void* bytes = data.Load(name, "ROM");
      FILE* f = bytes ? fopen(path, "wb") : nullptr;
      BOOL ok = f && fwrite(bytes, 1, data.m_nSize, f) == data.m_nSize;
      // Buffered data may not reach the disk until the file is closed, so a failing fclose counts
      // as a failed write.
      if (f && fclose(f) != 0) ok = FALSE;
      if (!ok) {
        // A partly written file must go, or the FileExists test above would accept it as complete
        // on the next try.
        if (f) ::DeleteFileA(path);
        MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to create file %s", (LPCSTR)path);
        return FALSE;
      }
    }
  }
  return SaveRoms();
}

// ---------------------------------------------------------------------------------------------
// The built-in Windows emulator's page.

BEGIN_MESSAGE_MAP(COrvaneSettingsPage, CSetupPage)
  ON_BN_CLICKED(IDC_FLAG, OnFlagClicked)
END_MESSAGE_MAP()

COrvaneSettingsPage::COrvaneSettingsPage(CEmulatorHolder* holder)
    : CSetupPage(IDD_ORVANE_SETTINGS), m_pHolder(holder), m_bScreenShot(0), m_nVideo(0), m_nColorScheme(0) {
  PrepareFileField(m_folder, kSelectScreenshotFolder, nullptr);
  const emu_driver* d = holder ? holder->Driver() : nullptr;
  emu_instance* inst = holder ? holder->m_pInstance : nullptr;
  int mode = 0;
  // The mode is taken over just when the driver reports success; otherwise the first choice, 0,
  // stays selected.
  if (d && d->get_video_mode && d->get_video_mode(inst, &mode)) m_nVideo = mode;
  char folder[MAX_PATH + 1] = "";
  // Folder number 3 is the screenshot folder, here and in ApplySettings.
  if (d && d->get_folder && d->get_folder(inst, 3, folder, MAX_PATH)) {
    folder[MAX_PATH] = 0;
    m_folder.m_strText = folder;
  }
  m_strAuthor = screenshot_author;
  if (CApp* app = get_app()) m_bScreenShot = app->m_bOrvaneScreenShot;
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
  m_nColorScheme = OrvaneGetColourScheme() ? 1 : 0;
#endif
}

BOOL COrvaneSettingsPage::OnInitDialog() {
  BOOL r = CSetupPage::OnInitDialog();
  char name[MAX_PATH + 1] = "";
  const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
  if (d && d->get_name) d->get_name(m_pHolder->m_pInstance, name, MAX_PATH);
  name[MAX_PATH] = 0;
  // The two colour scheme choices are labelled with the emulator's name (value 0) and this
  // program's name (value 1).
  SetDlgItemText(IDC_RADIO_FIRST, name);
  CApp* app = get_app();
  SetDlgItemText(IDC_RADIO_SECOND, app && app->m_pszAppName ? app->m_pszAppName : "");
  UpdateControlState();
  return r;
}

void COrvaneSettingsPage::DoDataExchange(CDataExchange* pDX) {
  CSetupPage::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_AUTHOR, m_strAuthor);
  // The same limit of 80 characters applies in ApplySettings, so the page shows what will be
  // stored.
  if (pDX->m_bSaveAndValidate && m_strAuthor.GetLength() > 80) m_strAuthor = m_strAuthor.Left(80);
  DDX_Check(pDX, IDC_FLAG, m_bScreenShot);
  // Each DDX_Radio gets the first button of its group and exchanges a number counted from 0, so
  // the order of the buttons in the dialog fixes what the values mean.
  DDX_Radio(pDX, IDC_VIDEO_FIRST, m_nVideo);
  DDX_Radio(pDX, IDC_RADIO_FIRST, m_nColorScheme);
  m_folder.DDX_Edit(pDX, IDC_FOLDER);
  m_folder.DDX_Button(pDX, IDC_BROWSE_FOLDER);
  m_folder.DDX_Text(pDX);
  if (pDX->m_bSaveAndValidate && m_bScreenShot && !FolderExists(m_folder.m_strText)) fail_bad_path(pDX, IDC_FOLDER);
}

BOOL COrvaneSettingsPage::ApplySettings() {
  const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
  emu_instance* inst = m_pHolder ? m_pHolder->m_pInstance : nullptr;
  // Console is the frontend's own argument to the emulator, not a video mode.
  if (m_nVideo != 3 && d && d->set_video_mode) d->set_video_mode(inst, m_nVideo);
  if (d && d->set_folder) d->set_folder(inst, 3, m_folder.m_strText);
  // lstrcpynA cuts the text to the buffer and ends it with a null. The size is right just as long
  // as screenshot_author is an array and not a pointer.
  lstrcpynA(screenshot_author, m_strAuthor.Left(80), sizeof(screenshot_author));
  if (CApp* app = get_app()) app->m_bOrvaneScreenShot = m_bScreenShot;
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
  // The emulator reads these whenever it runs: it gets them now, not at the next start.
  OrvaneSetScreenshotAuthor(screenshot_author);
  OrvaneSetColourScheme(m_nColorScheme);
#endif
  return TRUE;
}

BOOL COrvaneSettingsPage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_folder.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CSetupPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void COrvaneSettingsPage::OnFlagClicked() { UpdateControlState(); }

void COrvaneSettingsPage::UpdateControlState() {
  CSetupPage::UpdateControlState();
  if (!m_hWnd) return;
  // The folder and the author are of use just with screenshots on, so they follow the box as it
  // stands on screen.
  BOOL on = IsDlgButtonChecked(IDC_FLAG) != 0;
  EnableDlgItem(this, IDC_FOLDER, on);
  EnableDlgItem(this, IDC_BROWSE_FOLDER, on);
  EnableDlgItem(this, IDC_AUTHOR, on);
}

// ---------------------------------------------------------------------------------------------
// The built-in SDL emulator's page.

CSolvindSettingsPage::CSolvindSettingsPage(CEmulatorHolder* holder)
    : CSetupPage(IDD_SOLVIND_SETTINGS), m_pHolder(holder), m_bFullscreen(0), m_nVideo(0) {
  const emu_driver* d = holder ? holder->Driver() : nullptr;
  emu_instance* inst = holder ? holder->m_pInstance : nullptr;
  int mode = 0;
  if (d && d->get_video_mode && d->get_video_mode(inst, &mode)) m_nVideo = mode;
  // Unlike get_video_mode, which reports success and gives the mode through a pointer, this
  // returns the setting itself; it is reduced to 0 or 1 for the check box.
  if (d && d->get_fullscreen) m_bFullscreen = d->get_fullscreen(inst) ? 1 : 0;
}

void CSolvindSettingsPage::DoDataExchange(CDataExchange* pDX) {
  CSetupPage::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_FLAG, m_bFullscreen);
  DDX_Radio(pDX, IDC_VIDEO_FIRST, m_nVideo);
}

// Each value goes to the driver if it has the operation and is otherwise dropped. The result is
// TRUE either way, so this page does not keep the sheet open.
BOOL CSolvindSettingsPage::ApplySettings() {
  const emu_driver* d = m_pHolder ? m_pHolder->Driver() : nullptr;
  emu_instance* inst = m_pHolder ? m_pHolder->m_pInstance : nullptr;
  if (d && d->set_video_mode) d->set_video_mode(inst, m_nVideo);
  if (d && d->set_fullscreen) d->set_fullscreen(inst, m_bFullscreen);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The main sheet's Settings page.

BEGIN_MESSAGE_MAP(CTarnwickPropertyPage_Settings, CxPropertyPage)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_RADIO_FIRST, IDC_RADIO_SECOND, OnRadioClicked)
END_MESSAGE_MAP()

CTarnwickPropertyPage_Settings::CTarnwickPropertyPage_Settings(int* useWorkFolder, CString* outputFolder)
    : CxPropertyPage(IDD_SETTINGS_PAGE), m_pUseWorkFolder(useWorkFolder), m_pOutputFolder(outputFolder) {
  // The page keeps pointers to the caller's two values, which must outlive it. Either may be null;
  // every use tests for that.
  PrepareFileField(m_folder, "Select output folder", nullptr);
}

BOOL CTarnwickPropertyPage_Settings::OnInitDialog() {
  BOOL r = CxPropertyPage::OnInitDialog();
  SetDlgItemTextFormat(this, IDC_LABEL_OUTPUT, nullptr, "DSK");
  CApp* app = get_app();
  SetDlgItemTextFormat(this, IDC_RADIO_FIRST, nullptr, app && app->m_pszAppName ? app->m_pszAppName : "");
  UpdateControlState();
  return r;
}

BOOL CTarnwickPropertyPage_Settings::OnSetActive() {
  if (!CxPropertyPage::OnSetActive()) return FALSE;
  CPropertySheet* sheet = GetSheet();
  if (sheet) {
    // The button's text is saved before the calls below change the sheet's buttons.
    if (CWnd* go = sheet->GetDlgItem(ID_WIZNEXT)) go->GetWindowText(m_strGoText);
    sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    sheet->SetFinishText("OK");
  }
  return TRUE;
}

void CTarnwickPropertyPage_Settings::DoDataExchange(CDataExchange* pDX) {
  CxPropertyPage::DoDataExchange(pDX);
  // Choice 0 is the work folder and 1 the user's own folder. A null pointer counts as 1.
  int choice = m_pUseWorkFolder && *m_pUseWorkFolder ? 0 : 1;
  DDX_Radio(pDX, IDC_RADIO_FIRST, choice);
  // The field must have its text before DDX_Text below sends it to the control.
  if (!pDX->m_bSaveAndValidate && m_pOutputFolder) m_folder.m_strText = *m_pOutputFolder;
  m_folder.DDX_Edit(pDX, IDC_FOLDER);
  m_folder.DDX_Button(pDX, IDC_BROWSE_FOLDER);
  m_folder.DDX_Text(pDX);
  if (!pDX->m_bSaveAndValidate) return;
  // The sheet's values change only once the page validates.
  if (choice != 0 && !FolderExists(m_folder.m_strText)) {
    fail_bad_path(pDX, IDC_FOLDER);
    return;
  }
  if (m_pUseWorkFolder) *m_pUseWorkFolder = choice == 0;
  // The folder is kept even if the work folder was chosen, so the user finds the text again later.
  // It has been checked just for the other choice.
  if (m_pOutputFolder) *m_pOutputFolder = m_folder.m_strText;
}

BOOL CTarnwickPropertyPage_Settings::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (m_folder.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CxPropertyPage::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CTarnwickPropertyPage_Settings::OnRadioClicked(UINT) { UpdateControlState(); }

void CTarnwickPropertyPage_Settings::UpdateControlState() {
  CxPropertyPage::UpdateControlState();
  if (!m_hWnd) return;
  // Taken from the button on screen, because the sheet's value does not change until the page is
  // stored.
  BOOL own = IsDlgButtonChecked(IDC_RADIO_SECOND) != 0;
  EnableDlgItem(this, IDC_FOLDER, own);
  EnableDlgItem(this, IDC_BROWSE_FOLDER, own);
}
