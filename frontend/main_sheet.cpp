// main_sheet.cpp - CTarnwickPropertySheet (see main_sheet.h): construction with its settings,
// the buttons, Go and Back by page kind, the drive images, the run page and the emulator
// start.  The Setup and Browse pages are in setup_page.cpp, the run pages in run_pages.cpp,
// the Tools page in tools_page.cpp and the batch tools in tools_run.cpp.
#include "main_sheet.h"

#include <afxres.h>
#include <stdio.h>

#include "abouthooks.h"
#include "about_box.h"
#include "app.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"
#include "work_copies.h"

// Drives the wizard window from choosing drives to starting the emulator. The constructor makes
// the pages and fills them from the ini defaults, then the registry, then the command line; the
// destructor writes the sheet's own settings back. Go takes the data of the active page and, by
// its kind, shows the next page, runs a tool or launches. Launching has two steps that share
// m_strImages: PrepareImages fills it, and LaunchEmulator hands it to the Setup page, so a launch
// without preparing relies on an earlier PrepareImages. UpdateButtons has to follow page changes,
// since Next and Finish stand for the same action under different labels.
IMPLEMENT_DYNAMIC(CTarnwickPropertySheet, CxPropertySheet)

namespace {

const UINT kAboutCommand = 57664;
const UINT kApplyButtons = WM_APP + 0x51;  // the posted second half of UpdateButtons
const int kCopyBufferSize = 131072;
// A bit of this sheet's own, carried with the PSWIZB flags to OnApplyButtons and masked out of
// what the system's property sheet receives.
const DWORD kNoNextOrFinish = 0x80000000u;

// A registry store on the "Settings" section, moved to sub (null: the section itself).
profile_store* OpenSettings(LPCSTR sub) {
  // Null when there is no app, key or store, so callers test the result. The key is closed here
  // only if no store could be made from it; otherwise it is left to the store.
  CApp* app = get_app();
  HKEY key = app ? app->GetSectionKey(settings_keys[SK_SETTINGS]) : nullptr;
  if (!key) return nullptr;
  profile_store* s = profile_open_key(key);
  if (!s) {
    ::RegCloseKey(key);
    return nullptr;
  }
  // The return below counts on close clearing s through its address, so that a section that cannot
  // be selected gives null.
  if (sub && !s->set_section(s, sub)) s->close(&s);
  return s;
}

// A stored empty string gives the default as well, because a count of 0 is treated like a failure.
// The buffer has one byte more than the read may fill, which keeps the text terminated.
CString ReadString(profile_store* s, LPCSTR key, LPCSTR def) {
  char buffer[MAX_PATH + 1];
  if (s->read_string(s, key, buffer, MAX_PATH, def) <= 0) return def;
  buffer[MAX_PATH] = 0;
  return buffer;
}

CString FileTitleOf(LPCSTR path) {
  CString name;
  SplitPathStr(path, nullptr, nullptr, &name, nullptr);
  return name;
}

}  // namespace

// Next and Finish both lead to OnGo, which decides by the active page and not by the button
// pressed.
BEGIN_MESSAGE_MAP(CTarnwickPropertySheet, CxPropertySheet)
  ON_COMMAND(ID_WIZFINISH, OnGo)
  ON_COMMAND(ID_WIZNEXT, OnGo)
  ON_COMMAND(ID_WIZBACK, OnBack)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_COMMAND(IDHELP, OnHelp)
  ON_MESSAGE(kApplyButtons, OnApplyButtons)
END_MESSAGE_MAP()

CTarnwickPropertySheet::CTarnwickPropertySheet(CWnd* parent, LPCSTR driveA)
    : CxPropertySheet("", parent),
      m_pCopyBuffer(nullptr),
      m_pTypeMap(nullptr),
      m_pSubtypeMap(nullptr),
      m_bUseWorkFolder(1),
      m_nButtons(0) {
  CApp* app = get_app();
  m_pSetup = new CSetupPropertyPage(this);
  m_pTools = new CTarnwickPropertyPage_Tools;
  m_pLog = new CTarnwickPropertyPage_Edit;
  // The page gets the addresses of the sheet's own two members, so both work on the same values
  // and GetOutputFolder sees what the page sets.
  m_pSettings = new CTarnwickPropertyPage_Settings(&m_bUseWorkFolder, &m_strOutputFolder);
  // Setup has to be added first: UpdateButtons offers Back on any page whose index is above 0.
  AddPage(m_pSetup);
  AddPage(m_pTools);
  AddPage(m_pSettings);
  AddPage(m_pLog);
  m_pCopyBuffer = (BYTE*)malloc(kCopyBufferSize);
  if (app) {
    CProfile ini;
    // Read before the registry, so that the mode found here becomes the default when no mode is
    // stored there.
    if (app->OpenIniSection(ini, settings_keys[SK_DEFAULT])) m_pSetup->LoadSetupDefaults(ini.m_pStore);
  }
  m_psh.dwFlags |= PSH_HASHELP | PSH_NOAPPLYNOW | PSH_USEHICON;
  // The icon handle and the icon's resource name share a union in the header, so only one of the
  // two flags may be set.
  m_psh.dwFlags &= ~(DWORD)PSH_USEICONID;
  m_psh.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_TARNWICK));
  VS_FIXEDFILEINFO info;
  // Zeroed first, so that the caption shows version 0.0 if the file information cannot be read.
  memset(&info, 0, sizeof(info));
  GetModuleFixedFileInfo(nullptr, &info);
  CString format;
  if (!format.LoadString(IDS_SHEET_CAPTION)) format = "%s %d.%d";
  m_strCaption.Format(format, app && app->m_pszAppName ? app->m_pszAppName : "", (int)HIWORD(info.dwFileVersionMS),
                      (int)LOWORD(info.dwFileVersionMS));
  // The third number appears only when it is not 0: 2.5.0 is shown as 2.5 and 2.5.1 in full.
  if (HIWORD(info.dwFileVersionLS) != 0) {
    CString third;
    third.Format(".%d", (int)HIWORD(info.dwFileVersionLS));
    m_strCaption += third;
  }
  // The Browse pages must exist before the run pages, which are given a pointer to the game table
  // of drive A's page.
  for (int d = 0; d < 2; d++) m_pBrowse[d] = new CTarnwickPropertyPage_Browse(this, d);
  m_pRun = new CGameRunPage(&m_pBrowse[0]->m_table);
  m_pRunFile = new CRunFilePropertyPage(&m_pBrowse[0]->m_table);
  AddPage(m_pBrowse[0]);
  AddPage(m_pBrowse[1]);
  AddPage(m_pRun);
  AddPage(m_pRunFile);
  SetWizardMode();
  m_bIdleUpdate = TRUE;
  if (profile_store* s = OpenSettings(nullptr)) {
    m_pSetup->m_nMode = s->read_int(s, settings_keys[SK_MODE], m_pSetup->m_nMode);
    m_bUseWorkFolder = s->read_int(s, settings_keys[SK_ENABLE_TEMP_OUTPUT], 1) ? 1 : 0;
    m_strOutputFolder = ReadString(s, settings_keys[SK_OUTPUT_FOLDER], "");
    s->close(&s);
  }
  // A stored mode outside the known range falls back to the emulator mode.
  if (m_pSetup->m_nMode < SETUP_MODE_EMULATOR || m_pSetup->m_nMode > SETUP_MODE_SETTINGS)
    m_pSetup->m_nMode = SETUP_MODE_EMULATOR;
  if (profile_store* s = OpenSettings(settings_keys[SK_RUN])) {
    m_pSetup->LoadRun(s);
    s->close(&s);
  }
  if (profile_store* s = OpenSettings(settings_keys[SK_TOOLS])) {
    m_pTools->Load(s);
    s->close(&s);
  }
  // An output folder that is empty or no longer exists cannot take the images, so the work folder
  // is used whatever was stored.
  if (m_strOutputFolder.IsEmpty() || !IsDirectory(m_strOutputFolder)) m_bUseWorkFolder = 1;
  // Comes after all the loading, so a drive A given by the caller wins over the stored entry and
  // mode.
  if (driveA && *driveA) {
    m_pSetup->m_drives[0].m_strText = driveA;
    m_pSetup->m_nMode = SETUP_MODE_EMULATOR;
  }
}

CTarnwickPropertySheet::~CTarnwickPropertySheet() {
  // Saved while the Setup page still exists, since the mode is kept there. The work folder flag is
  // stored as it now stands, including a 1 forced by the constructor.
  if (profile_store* s = OpenSettings(nullptr)) {
    s->write_int(s, settings_keys[SK_MODE], m_pSetup->m_nMode);
    s->write_int(s, settings_keys[SK_ENABLE_TEMP_OUTPUT], m_bUseWorkFolder);
    s->write_string(s, settings_keys[SK_OUTPUT_FOLDER], m_strOutputFolder);
    s->close(&s);
  }
  // The run pages go before the Browse pages because they hold a pointer into drive A's table.
  delete m_pRunFile;
  delete m_pRun;
  delete m_pBrowse[1];
  delete m_pBrowse[0];
  delete m_pLog;
  delete m_pSettings;
  delete m_pTools;
  delete m_pSetup;
  pairlist_free(&m_pTypeMap);
  pairlist_free(&m_pSubtypeMap);
  free(m_pCopyBuffer);
  delete m_pAboutHook;
  delete m_pAppHook;
}

BOOL CTarnwickPropertySheet::OnInitDialog() {
  ModifyStyle(0, WS_MINIMIZEBOX);
  CApp* app = get_app();
  m_pAboutHook = HookAboutCommand(this, app && app->m_pszAppName ? app->m_pszAppName : "", nullptr,
                                  RUNTIME_CLASS(CAboutPropertySheet));
  m_pAppHook = HookAppDialog(this, m_psh.hIcon);
  BOOL r = CxPropertySheet::OnInitDialog();
  CString about;
  if (!about.LoadString(IDS_ABOUT_ITEM)) about = "&About...";
  AppendSystemMenuItem(this, 0, nullptr);
  AppendSystemMenuItem(this, kAboutCommand, about);
  if (CMenu* sys = GetSystemMenu(FALSE)) {
    // Sizing and maximizing are greyed, while the minimize box was added to the style above.
    sys->EnableMenuItem(SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
    sys->EnableMenuItem(SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED);
  }
  if (CFont* font = GetFont()) {
    LOGFONTA lf;
    font->GetLogFont(&lf);
    lf.lfWeight = FW_BOLD;
    // The font is a member because a window does not take over the font it is given: it must live
    // as long as the buttons use it.
    m_boldFont.CreateFontIndirect(&lf);
    // Both buttons get it, as OnApplyButtons shows one or the other in the same role.
    for (int id : {ID_WIZFINISH, ID_WIZNEXT})
      if (CWnd* button = GetDlgItem(id)) button->SetFont(&m_boldFont);
  }
  UpdateButtons();
  return r;
}

BOOL CTarnwickPropertySheet::PreTranslateMessage(MSG* pMsg) {
  // Keyboard messages are offered to the system command key first; one that it takes never reaches
  // the property sheet.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && TranslateSysCommandKey(pMsg, this, VK_F11))
    return TRUE;
  return CxPropertySheet::PreTranslateMessage(pMsg);
}

BOOL CTarnwickPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The About hook gets just the commands that the sheet and its pages left unhandled. It is null
  // until OnInitDialog has run.
  if (CxPropertySheet::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pAboutHook && m_pAboutHook->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CTarnwickPropertySheet::OnHelp() {
  if (CApp* app = get_app()) app->OnHelp();
}

BOOL CTarnwickPropertySheet::OnPageActivated(CxPropertyPage* pPage) {
  (void)pPage;
  UpdateButtons();
  return TRUE;
}

// Gives -1 for no page or an unknown one, which the switches in OnGo and OnBack pass over.
int CTarnwickPropertySheet::GetActivePageKind() {
  CPropertyPage* page = GetActivePage();
  if (!page) return -1;
  if (page == m_pSetup) return PAGE_KIND_SETUP;
  if (page == m_pTools) return PAGE_KIND_TOOLS;
  if (page == m_pSettings) return PAGE_KIND_SETTINGS;
  if (page == m_pBrowse[0]) return PAGE_KIND_BROWSE_A;
  if (page == m_pBrowse[1]) return PAGE_KIND_BROWSE_B;
  if (page == m_pRun) return PAGE_KIND_RUN;
  if (page == m_pRunFile) return PAGE_KIND_RUN_FILE;
  if (page == m_pLog) return PAGE_KIND_LOG;
  return -1;
}

void CTarnwickPropertySheet::UpdateButtons() {
  // Without a window there is nothing to post to; page activation calls this again later.
  if (!m_hWnd) return;
  const int kind = GetActivePageKind();
  DWORD flags = 0;
  if (GetActiveIndex() > 0) flags |= PSWIZB_BACK;
  const int* drives = m_pSetup->m_bDrive;
  // With drive A on, a Browse page leads to the run page, hence Next. With drive B alone, Go on
  // its Browse page starts the emulator at once, hence Finish.
  BOOL finish = kind == PAGE_KIND_RUN || kind == PAGE_KIND_RUN_FILE || (!drives[0] && !drives[1]) ||
                (kind == PAGE_KIND_BROWSE_B && !drives[0]) || kind == PAGE_KIND_SETTINGS;
  // Once the Setup page has its window, its own answer replaces the rule above, because the choice
  // made there decides where Go leads.
  if (kind == PAGE_KIND_SETUP && m_pSetup->m_hWnd) finish = m_pSetup->WantsFinish();
  if (kind == PAGE_KIND_TOOLS) finish = TRUE;
  flags |= finish ? PSWIZB_FINISH : PSWIZB_NEXT;
  // Replaces the flags altogether: the log page offers Back and nothing to go on to.
  if (kind == PAGE_KIND_LOG) flags = PSWIZB_BACK | kNoNextOrFinish;
  // Both messages below are posted, so they arrive after the page change in progress, and in this
  // order: the system sets its buttons first and OnApplyButtons then adjusts them.
  m_nButtons = (int)flags;
  ::PostMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, (LPARAM)(flags & ~kNoNextOrFinish));
  ::PostMessageA(m_hWnd, kApplyButtons, 0, (LPARAM)flags);
}

// After the posted PSM_SETWIZBUTTONS: the Finish text, Back shown on every page but the first,
// neither Next nor Finish on the log page, and the sheet's title from the page's caption.
LRESULT CTarnwickPropertySheet::OnApplyButtons(WPARAM, LPARAM lp) {
  const DWORD flags = (DWORD)lp;
  const int kind = GetActivePageKind();
  CWnd* finish = GetDlgItem(ID_WIZFINISH);
  CWnd* next = GetDlgItem(ID_WIZNEXT);
  CWnd* back = GetDlgItem(ID_WIZBACK);
  if (flags & PSWIZB_FINISH) {
    CString text;
    // The Settings page goes back to Setup when accepted, so its button says OK; elsewhere the
    // Finish button starts something and says Go.
    text.Format("&%s", kind == PAGE_KIND_SETTINGS ? "OK" : "Go");
    if (finish) {
      finish->SetWindowText(text);
      finish->ShowWindow(SW_SHOW);
      finish->EnableWindow(TRUE);
    }
    if (next) next->ShowWindow(SW_HIDE);
    // Makes Enter press the button that is visible now; the other one is hidden.
    SendMessage(DM_SETDEFID, ID_WIZFINISH);
  } else if (flags & kNoNextOrFinish) {
    if (finish) finish->ShowWindow(SW_HIDE);
    if (next) next->ShowWindow(SW_HIDE);
  } else {
    if (finish) finish->ShowWindow(SW_HIDE);
    if (next) {
      next->ShowWindow(SW_SHOW);
      next->EnableWindow(TRUE);
    }
    SendMessage(DM_SETDEFID, ID_WIZNEXT);
  }
  if (back) {
    back->ShowWindow((flags & PSWIZB_BACK) ? SW_SHOW : SW_HIDE);
    back->EnableWindow((flags & PSWIZB_BACK) != 0);
  }
  if (CPropertyPage* page = GetActivePage()) {
    CString title;
    if (page->m_hWnd) page->GetWindowText(title);
    SetWindowText(title.IsEmpty() ? m_strCaption : m_strCaption + " - " + title);
  }
  return 0;
}

// Shows a page with its data exchange switched on or off for this one change. Returns 0 without
// changing anything if the page is not a CxPropertyPage.
int CTarnwickPropertySheet::ActivatePage(CPropertyPage* page, BOOL exchange) {
  CxPropertyPage* target = DYNAMIC_DOWNCAST(CxPropertyPage, page);
  CxPropertyPage* current = DYNAMIC_DOWNCAST(CxPropertyPage, GetActivePage());
  if (!target) return 0;
  // SetActivePage reads the flags while it runs, so they are set around that call and put back
  // whatever it returns. When current and target are the same page, the target's lines alone
  // handle it.
  const BOOL targetFlag = target->m_bExchangeOnActivation;
  const BOOL currentFlag = current ? current->m_bExchangeOnActivation : FALSE;
  target->m_bExchangeOnActivation = exchange;
  // The page left has had its data taken already (or is left without taking it).
  if (current && current != target) current->m_bExchangeOnActivation = FALSE;
  BOOL r = SetActivePage(page);
  target->m_bExchangeOnActivation = targetFlag;
  if (current && current != target) current->m_bExchangeOnActivation = currentFlag;
  return r;
}

// The active page itself does not qualify. That lets the search for a next page come up empty on
// the last Browse page, so that Go moves on to the launch.
BOOL CTarnwickPropertySheet::CanShowBrowsePage(int drive) {
  if (drive < 0 || drive > 1) return FALSE;
  CTarnwickPropertyPage_Browse* page = m_pBrowse[drive];
  return GetActivePage() != page && m_pSetup->m_bDrive[drive] && page->IsBrowsable();
}

// Go asks for a refresh; Back does not, and finds the page as it was left.
int CTarnwickPropertySheet::ShowBrowsePage(int drive, BOOL refresh) {
  if (!CanShowBrowsePage(drive)) return 0;
  if (!ActivatePage(m_pBrowse[drive], FALSE)) return 0;
  if (refresh) m_pBrowse[drive]->Refresh();
  return 1;
}

// With the work folder in use and no app the result is empty.
CString CTarnwickPropertySheet::GetOutputFolder() {
  if (m_bUseWorkFolder) {
    CApp* app = get_app();
    return app ? app->GetWorkFolder() : CString();
  }
  return m_strOutputFolder;
}

void CTarnwickPropertySheet::OnGo() {
  CWaitCursor wait;
  CPropertyPage* page = GetActivePage();
  // Data the page rejects stops Go here, with the user still on that page. Since the data is taken
  // now, most page changes below need no second exchange.
  if (page && !page->UpdateData(TRUE)) return;
  switch (GetActivePageKind()) {
    case PAGE_KIND_SETUP:
      if (m_pSetup->m_nMode == SETUP_MODE_TOOL) {
        ActivatePage(m_pTools, FALSE);
      } else if (m_pSetup->m_nMode == SETUP_MODE_SETTINGS) {
        ActivatePage(m_pSettings, TRUE);
      } else if (m_pSetup->m_nSelected == EMU_SLOT_EXPLORE) {
        CApp* app = get_app();
        CWnd* previous = app ? app->m_pMainWnd : nullptr;
        ShowWindow(SW_HIDE);
        if (app) {
          // The sheet is hidden while this runs, and code that asks the app for its main window
          // must not find it. The old value is restored before the sheet is shown again.
          app->m_pMainWnd = nullptr;
          app->RunDunmere(m_pSetup->m_strDrive[0]);
          app->m_pMainWnd = previous;
        }
        ShowWindow(SW_SHOW);
      } else {
        OnGoLaunch();
      }
      break;
    case PAGE_KIND_BROWSE_A:
    case PAGE_KIND_BROWSE_B:
      OnGoLaunch();
      break;
    case PAGE_KIND_TOOLS: {
      // The log page comes up before the tool runs, so that it is in view for the tool's output;
      // the tool number was already taken by UpdateData.
      ActivatePage(m_pLog, FALSE);
      switch (m_pTools->m_nTool) {
        case 0: ExtractDisk(); break;
        case 1: CreateDisk(); break;
        case 2:
          // The maps are read from the ini file at the first import and kept until the sheet is
          // destroyed. If both are still null, the next import tries again.
          if (!m_pTypeMap && !m_pSubtypeMap) {
            if (CApp* app = get_app()) {
              CProfile ini;
              if (app->OpenIniSection(ini, "Type map")) {
                read_map_section(ini.m_pStore, "Type map", &m_pTypeMap);
                read_map_section(ini.m_pStore, "Subtype map", &m_pSubtypeMap);
              }
            }
          }
          ImportPackages();
          break;
        case 3:
          ExploreInConsole();
          ActivatePage(m_pTools, FALSE);
          break;
      }
      break;
    }
    case PAGE_KIND_SETTINGS:
      ActivatePage(m_pSetup, TRUE);
      break;
    case PAGE_KIND_RUN:
      // Nothing is prepared here: ShowRunHelp made the images before it showed this page.
      LaunchEmulator(FALSE, nullptr);
      break;
    case PAGE_KIND_RUN_FILE:
      LaunchEmulator(FALSE, m_pRunFile->m_strCommand);
      break;
    default:
      break;
  }
  UpdateButtons();
}

void CTarnwickPropertySheet::OnBack() {
  CxPropertyPage* page = DYNAMIC_DOWNCAST(CxPropertyPage, GetActivePage());
  const BOOL flag = page ? page->m_bExchangeOnActivation : FALSE;
  // Going back must not take or check the data of the page being left. ActivatePage restores the
  // FALSE it finds, so the real flag is put back at the end.
  if (page) page->m_bExchangeOnActivation = FALSE;
  switch (GetActivePageKind()) {
    case PAGE_KIND_SETTINGS:
    case PAGE_KIND_BROWSE_A:
      ActivatePage(m_pSetup, FALSE);
      break;
    case PAGE_KIND_RUN:
    case PAGE_KIND_RUN_FILE:
      // Tries drive B's page, then drive A's, then Setup, which is the forward path in reverse.
      // With drive A alone it lands on Browse A if that can be browsed.
      if (ShowBrowsePage(1, FALSE)) break;
      // As Browse B.
      if (!ShowBrowsePage(0, FALSE)) ActivatePage(m_pSetup, FALSE);
      break;
    case PAGE_KIND_BROWSE_B:
      if (!ShowBrowsePage(0, FALSE)) ActivatePage(m_pSetup, FALSE);
      break;
    case PAGE_KIND_LOG:
      ActivatePage(m_pTools, FALSE);
      break;
    case PAGE_KIND_TOOLS:
      ActivatePage(m_pSetup, FALSE);
      break;
    default:
      break;
  }
  if (page) page->m_bExchangeOnActivation = flag;
  UpdateButtons();
}

int CTarnwickPropertySheet::NextBrowsePage() {
  const int kind = GetActivePageKind();
  // The second call is made only when drive A's page cannot be shown, so one page at most is
  // activated.
  if (kind == PAGE_KIND_SETUP) return ShowBrowsePage(0, TRUE) || ShowBrowsePage(1, TRUE);
  if (kind == PAGE_KIND_BROWSE_A) {
    int record = m_pBrowse[0]->GetSelectedRecord();
    // Loads the selected game into the table's record before the page is left, since the run pages
    // share that table. A negative number means no selection.
    if (record >= 0) m_pBrowse[0]->m_table.GoToIndex(record);
    return ShowBrowsePage(1, TRUE);
  }
  return 0;
}

// Returns 0 when nothing was shown or started. Drive A passes through a run page first; drive B
// alone has none and launches directly, with its image still to be prepared.
int CTarnwickPropertySheet::OnGoLaunch() {
  if (NextBrowsePage()) return 1;
  if (m_pSetup->m_bDrive[0]) return ShowRunHelp();
  return LaunchEmulator(TRUE, nullptr);
}

namespace {

// An image in the chosen output folder whose bytes are no longer the package's: the user says
// whether the run plays it as it is (Yes) or the package's copy replaces it (No).
int AskRunChangedImage(LPCSTR image, int causes) {
  // The question goes in as an argument of "%s", so a percent sign in a file name is not taken for
  // a format.
  return MessageBoxFormat(nullptr, MB_YESNO | MB_ICONQUESTION, "%s", (LPCSTR)changed_image_question(image, causes)) ==
         IDYES;
}

// A file of a built-in disk's name in the chosen output folder that is no disk image: the user
// says whether it is made anew in the file's place (Yes, the file's bytes lost) or nothing starts
// (No, the default).
int AskRemakeDisk(LPCSTR image, LPCSTR reason) {
  return MessageBoxFormat(nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "%s",
                          (LPCSTR)remake_disk_question(image, reason)) == IDYES;
}

// The records of those images, in the section "OutputImages" of "Settings".
int LoadImageRecord(LPCSTR image, output_image_record* record) {
  // Gives 0 both when the settings cannot be opened and when no record is stored for this image.
  profile_store* s = OpenSettings(settings_keys[SK_OUTPUT_IMAGES]);
  const int ok = s && read_output_image_record(s, image, record);
  if (s) s->close(&s);
  return ok;
}

void SaveImageRecord(LPCSTR image, const output_image_record* record) {
  if (profile_store* s = OpenSettings(settings_keys[SK_OUTPUT_IMAGES])) {
    write_output_image_record(s, image, record);
    s->close(&s);
  }
}

// The callbacks have static storage, so the pointer that ChosenOutput returns stays valid.
const chosen_output kChosenOutput = {AskRunChangedImage, LoadImageRecord, SaveImageRecord, AskRemakeDisk};

}  // namespace

// Images in a folder the user chose are there to stay; the work folder's are scratch copies.
const chosen_output* CTarnwickPropertySheet::ChosenOutput() {
  CApp* app = get_app();
  CString work = app ? app->GetWorkFolder() : CString();
  CString chosen = GetOutputFolder();
  TrimPathSlashes(work);
  TrimPathSlashes(chosen);
  return chosen.CompareNoCase(work) != 0 ? &kChosenOutput : nullptr;
}

int CTarnwickPropertySheet::PrepareImages(int shortPaths) {
  CApp* app = get_app();
  drive_source sources[2];
  for (int d = 0; d < 2; d++) {
    sources[d].enabled = m_pSetup->m_bDrive[d];
    sources[d].entry = m_pSetup->m_strDrive[d];
    CTarnwickPropertyPage_Browse* page = m_pBrowse[d];
    // A package is passed only when the Browse page has one open; otherwise the entry text alone
    // names the source.
    sources[d].package = page->m_pFS ? static_cast<CGamePackage*>(page) : nullptr;
    if (sources[d].package) page->GetSelectedGame(sources[d].title, sources[d].folder);
  }
  prepare_failure failure;
  fs_context* context = app ? app->m_pWorkFolder : nullptr;
  int ok = prepare_drive_images(context, sources, GetOutputFolder(), shortPaths, m_strImages, &failure, nullptr,
                                ChosenOutput());
  if (ok) return 1;
  if (failure.declined) return 0;  // the user's No: nothing starts, and that needs no message
  // The particular cause is shown first, if there is one, and the general message naming the image
  // follows in either case.
  if (!failure.missing_disk.IsEmpty())
    MessageBoxFormat(nullptr, MB_ICONERROR, "Internal disk <%s> not found", (LPCSTR)failure.missing_disk);
  else if (!failure.reason.IsEmpty())
    MessageBoxFormat(nullptr, MB_ICONERROR, "%s", (LPCSTR)failure.reason);
  // A failure not tied to a drive is reported under drive A.
  const int d = failure.drive < 0 ? 0 : failure.drive;
  // The failing drive's image; its entry when no image was made at all.
  CString name = m_strImages[d].IsEmpty() ? m_pSetup->m_strDrive[d] : m_strImages[d];
  MessageBoxFormat(nullptr, MB_OK, "Failed to open %s", (LPCSTR)name);
  return 0;
}

int CTarnwickPropertySheet::ShowRunHelp() {
  CApp* app = get_app();
  // Prepared with long paths; LaunchEmulator shortens them later if the emulator turns out to be
  // an MS-DOS program.
  if (!PrepareImages(FALSE)) return 0;
  fs_context* context = app ? app->m_pWorkFolder : nullptr;
  fs_system* image = context ? fs_dsk_ops.open(context, nullptr, m_strImages[0], 0, nullptr) : nullptr;
  // An image that cannot be read as a disk has no files to list, so the run page is skipped. The
  // launch does not prepare again, as the images were made above.
  if (!image) return LaunchEmulator(FALSE, nullptr);
  CStringArray files;
  collect_runnable_files(image, files);
  // Released before the emulator can be started on the same image.
  image->ops->release(&image);
  CString title = "?";
  CTarnwickPropertyPage_Browse* browse = m_pBrowse[0];
  const int kind = browse->m_pFS ? browse->m_nKind : PACKAGE_NONE;
  if (kind == PACKAGE_NONE || kind == PACKAGE_DISK_IMAGE) {
    title = FileTitleOf(m_strImages[0]);
    normalise_title(title);
    if (kind == PACKAGE_DISK_IMAGE) {
      // The run pages read this table, so a game left from an earlier package is cleared away; a
      // plain disk image brings no record of its own.
      browse->Close();
      browse->m_table.m_record.Clear();
    }
  } else if (kind == PACKAGE_CLASSIC || kind == PACKAGE_TARNWICK) {
    CString text;
    DizParsed parsed;
    if (read_file_id_diz(browse, text)) {
      parsed.text = text;
      if (parse_file_id_diz(&parsed)) {
        // Fills the shared record from the description file, which has no table behind it. Without
        // a description, or without a title in it, the title stays "?".
        browse->m_table.m_record.FromDiz(parsed.values);
        if (parsed.values[0]) title = parsed.values[0];
      }
    }
    normalise_title(title);
  } else if (kind == PACKAGE_COLLECTION) {
    CString folder;
    browse->GetSelectedGame(title, folder);
  }
  if (app) app->m_strGameTitle = title;
  // The page for choosing a file is used for this emulator alone, and only if the disk holds
  // something to run; other cases get the ordinary run page.
  if (m_pSetup->m_nSelected == EMU_SLOT_ORVANE_BUILTIN && files.GetSize() > 0) {
    m_pRunFile->SetPageTitle(title);
    m_pRunFile->m_files.Copy(files);
    m_pRunFile->m_strImage = m_strImages[0];
    return ActivatePage(m_pRunFile, TRUE);
  }
  m_pRun->SetPageTitle(title);
  m_pRun->SetRunText(files, title);
  // The page's fields are set before it is activated with the exchange on, which is when they are
  // shown.
  m_pRun->m_strImage = m_strImages[0];
  return ActivatePage(m_pRun, TRUE);
}

int CTarnwickPropertySheet::LaunchEmulator(BOOL prepare, LPCSTR file) {
  CWaitCursor wait;
  const int dos = is_dos_program(m_pSetup->m_strSelectedProgram);
  // A failed or declined preparation starts nothing. Callers that pass FALSE have filled
  // m_strImages already.
  if (prepare && !PrepareImages(dos)) return 0;
  // An MS-DOS emulator gets short paths however its images were prepared.
  if (dos)
    for (int d = 0; d < 2; d++)
      if (m_pSetup->m_bDrive[d] && !m_strImages[d].IsEmpty()) m_strImages[d] = GetShortPathNameStr(m_strImages[d]);
  if (!m_pSetup->SetDrives(m_pSetup->m_bDrive, m_strImages)) return 0;
  // A copy the run changes in the work folder is offered for keeping beside its original.
  const int d = m_pSetup->m_bDrive[0] ? 0 : 1;
  CTarnwickPropertyPage_Browse* browse = m_pBrowse[d];
  CApp* app = get_app();
  m_pSetup->m_strKeepFolder = keep_start_folder(m_strOutputFolder, app ? app->GetWorkFolder() : CString(),
                                                browse->m_pFS ? browse->m_strPath : m_pSetup->m_strDrive[d]);
  int started = m_pSetup->StartEmulator(file);
  // What the run saved into an image the user chose to run as it is stays the user's choice.
  if (started && app && app->m_pWorkFolder) {
    // A drive that is off stays an empty string, so an image left from an earlier launch is not
    // recorded as played.
    CString played[2];
    for (int i = 0; i < 2; i++)
      if (m_pSetup->m_bDrive[i]) played[i] = m_strImages[i];
    note_output_images_after_run(app->m_pWorkFolder->root, ChosenOutput(), played, 2);
  }
  const int kind = GetActivePageKind();
  // After a run started from a run page the sheet returns to the page before it; if nothing
  // started, the run page stays for another try.
  if (started && (kind == PAGE_KIND_RUN || kind == PAGE_KIND_RUN_FILE)) OnBack();
  return started;
}
