// app.cpp - the application object (see app.h): start-up in its fixed order, the command
// line, the four modes, help, and the end that writes the shared settings back and removes the
// process's work folder (left whole while a file in it is still open).
#include "app.h"

#include <afxres.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "basic_lister.h"
#include "dbkit.h"
#include "emu_driver.h"
#include "profile_store.h"
#include "resource.h"
#include "main_sheet.h"
#include "uihelpers.h"
#include "lists.h"
#include "work_copies.h"
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
#include "orvane_win.h"
#endif
#ifdef TARNBOX_HAVE_SOLVIND_SETTINGS
#include "emulator.h"
#endif

const char* const settings_keys[SK_COUNT] = {
    "Settings",       "Mode",         "EnableTempOutput",  "OutputFolder", "ScreenShotFolder",
    "ScreenShotEnable", "ExploreScript", "Run",            "Emulator",     "Drive",
    "EnableDrive",    "Emulator_Page0", "Tools",           "Mode",         "History",
    "Explore",        "Drive",        "Orvane",            "ScreenShotAuthor", "ScreenShotEnable",
    "RenderingAccuracy", "Solvind32", "Dunmere",           "Column",       "Width_Tree",
    "Width_List",     "CurSel",       "Font",              "Menu",         "Caption",
    "Dunmere",        "Path",         "SnapPath",          "Default",      "OutputImages",
};

namespace {
char g_orvane_initial[] = "Orvane";
char g_solvind_initial[] = "Solvind32";
}  // namespace

char* orvane_settings_root = g_orvane_initial;
char* solvind_settings_root = g_solvind_initial;
char screenshot_author[512];
int rendering_accuracy = 1;
HINSTANCE resource_instance;

namespace {

const char kRegistryKey[] = "Dadavari";

// The option words, in the order they are compared, and the flag each sets.
struct OptionWord {
  const char* word;
  int CAppCommandLineInfo::*flag;
};
const OptionWord kOptionWords[] = {
    {"help", &CAppCommandLineInfo::m_bHelp},       {"tools", &CAppCommandLineInfo::m_bTools},
    {"settings", &CAppCommandLineInfo::m_bSettings}, {"menu", &CAppCommandLineInfo::m_bMenu},
    {"dunmere", &CAppCommandLineInfo::m_bDunmere}, {"max", &CAppCommandLineInfo::m_bMax},
};

const char kOptionsText[] =
    "Optional command line options:\n-tools\tTools page\n-help\tThis text\n-menu\tMenu (reflects .ini "
    "file)\n-dunmere\tDunmere\n-?\tHelp\n";

// A heap copy of "<a>\<b>\<c>".
char* JoinRoot(LPCSTR a, LPCSTR b, LPCSTR c) {
  size_t n = strlen(a) + strlen(b) + strlen(c) + 3;
  char* s = (char*)malloc(n);
  if (s) snprintf(s, n, "%s\\%s\\%s", a, b, c);
  return s;
}

void FreeRoot(char** root) {
  if (*root != g_orvane_initial && *root != g_solvind_initial) free(*root);
  *root = nullptr;
}

// Non-zero while a process of that id runs.
BOOL ProcessRuns(DWORD pid) {
  HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return ::GetLastError() == ERROR_ACCESS_DENIED;
  BOOL runs = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  ::CloseHandle(h);
  return runs;
}

// Removes a folder with everything in it.
void RemoveTree(fs_system* root, LPCSTR folder) {
  if (!root || !folder || !*folder) return;
  fs_delete_tree(root, folder, 1, 0, nullptr, nullptr, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command line.

CAppCommandLineInfo::CAppCommandLineInfo()
    : m_bStop(0), m_bHelp(0), m_bTools(0), m_bSettings(0), m_bMenu(0), m_bDunmere(0), m_bMax(0) {}

void CAppCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (m_bStop) return;
  if (bFlag) {
    for (const OptionWord& w : kOptionWords) {
      if (_stricmp(pszParam, w.word) == 0) {
        this->*w.flag = 1;
        ParseLast(bLast);
        return;
      }
    }
    // Help letters: '?' and 'H' in any case, the flag made of nothing else.
    const char* p = pszParam;
    while (*p && (*p == '?' || toupper((unsigned char)*p) == 'H')) {
      m_bHelp = 1;
      p++;
    }
    if (*pszParam && !*p) {
      ParseLast(bLast);
      return;
    }
  }
  // The class library's own parser: accepted when it changed one of its fields.
  const int shell = m_nShellCommand;
  const BOOL splash = m_bShowSplash, embedded = m_bRunEmbedded, automated = m_bRunAutomated;
  const CString file = m_strFileName;
  if (bFlag)
    ParseParamFlag(pszParam);
  else
    ParseParamNotFlag(pszParam);
  const BOOL accepted = shell != m_nShellCommand || splash != m_bShowSplash || embedded != m_bRunEmbedded ||
                        automated != m_bRunAutomated || file != m_strFileName;
  if (accepted) {
    ParseLast(bLast);
    return;
  }
  MessageBoxFormat(nullptr, MB_OK, "Bad command line option: %s%s", bFlag ? "-" : "", pszParam);
  m_bStop = 1;
}

void show_options_help(CWnd* pParent) { MessageBoxFormat(pParent, MB_OK, "%s", kOptionsText); }

// ---------------------------------------------------------------------------------------------
// Helpers.

CProfile::~CProfile() { Close(); }

void CProfile::Close() {
  if (m_pStore) m_pStore->close(&m_pStore);
}

BOOL CProfile::GetString(CString& text, LPCSTR key) {
  if (!m_pStore) return FALSE;
  char buffer[513];
  CString def = text;
  int n = m_pStore->read_string(m_pStore, key, buffer, 512, def);
  buffer[512] = 0;
  if (n <= 0) return FALSE;
  text = buffer;
  return TRUE;
}

CString version_folder(const VS_FIXEDFILEINFO& info) {
  CString s;
  s.Format("V%02d.%02d.%02d", (int)HIWORD(info.dwFileVersionMS), 0, 0);
  return s;
}

CString work_subfolder_name(DWORD pid) {
  CString s;
  s.Format("%lu", (unsigned long)pid);
  return s;
}

DWORD work_subfolder_pid(LPCSTR name) {
  if (!name || !*name || strlen(name) > 10) return 0;
  unsigned long long v = 0;
  for (const char* p = name; *p; p++) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + (unsigned)(*p - '0');
  }
  return v > 0xFFFFFFFFull ? 0 : (DWORD)v;
}

CApp* get_app() { return static_cast<CApp*>(AfxGetApp()); }

// ---------------------------------------------------------------------------------------------
// The application object.

BEGIN_MESSAGE_MAP(CApp, CWinApp)
  ON_COMMAND(ID_HELP, OnHelp)
  ON_COMMAND(ID_FILE_PRINT_SETUP, CWinApp::OnFilePrintSetup)
END_MESSAGE_MAP()

CApp::CApp()
    : m_pKeywords((const char**)malloc(sizeof(basic_keywords))),
      m_pSettingsKeys(settings_keys),
      m_bOrvaneScreenShot(0),
      m_bScreenShot(1),
      m_pDunmereTemplate(nullptr),
      m_pWorkFolder(nullptr),
      m_bRegistrySet(FALSE) {}

CApp::~CApp() { free(m_pKeywords); }

CString CApp::GetProgramFolder() const { return GetModuleFolderStr(nullptr); }

CString CApp::GetIniPath() const {
  CString folder = GetProgramFolder();
  char sep = m_pWorkFolder ? m_pWorkFolder->separator : '\\';
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != sep && folder[folder.GetLength() - 1] != '/')
    folder += sep;
  return folder + "tarnbox.ini";
}

int CApp::OpenIniSection(CProfile& profile, LPCSTR section) {
  profile.Close();
  profile.m_pStore = profile_open_ini(GetIniPath(), section, nullptr);
  return profile.m_pStore != nullptr;
}

CString CApp::GetWorkFolder() const {
  return m_pWorkFolder && m_pWorkFolder->work_folder ? CString(m_pWorkFolder->work_folder) : CString();
}

// The work folder is "<temp>\<title>\<process id>": every process has its own, so one that
// ends never removes the disk images another one's emulator is using.  Folders left by
// processes that no longer run are removed here, unless a file in them is still open (an
// emulator that outlived the process that started it still plays its disc there).
BOOL CApp::OpenWorkFolder() {
  CString shared = GetTempPathStr();
  TrimPathSlashes(shared);
  shared += "\\";
  shared += m_pszAppName ? m_pszAppName : "";
  ::CreateDirectoryA(shared, nullptr);
  CString own = shared + "\\" + work_subfolder_name(::GetCurrentProcessId());
  m_pWorkFolder = fs_open_context(own);
  if (!m_pWorkFolder) return FALSE;
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(shared + "\\*", &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      DWORD pid = work_subfolder_pid(fd.cFileName);
      if (pid == 0 || pid == ::GetCurrentProcessId() || ProcessRuns(pid)) continue;
      const CString folder = shared + "\\" + fd.cFileName;
      if (!folder_in_use(folder)) RemoveTree(m_pWorkFolder->root, folder);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  return TRUE;
}

void CApp::CloseWorkFolder() {
  if (!m_pWorkFolder) return;
  CString own = GetWorkFolder();
  // A folder still in use (a file in it open: an emulator this process started and that still
  // runs) is left whole rather than emptied under it; a later start removes it once free.
  if (!folder_in_use(own)) RemoveTree(m_pWorkFolder->root, own);
  fs_close_context(&m_pWorkFolder);
}

void CApp::ReadSharedSettings() {
  if (profile_store* s = profile_open_registry(HKEY_CURRENT_USER, CString("Software\\") + orvane_settings_root)) {
    char buffer[sizeof(screenshot_author)];
    lstrcpynA(buffer, screenshot_author, sizeof(buffer));
    if (s->read_string(s, settings_keys[SK_ORVANE_SCREENSHOT_AUTHOR], buffer, sizeof(buffer) - 1, screenshot_author) > 0)
      lstrcpynA(screenshot_author, buffer, sizeof(screenshot_author));
    m_bOrvaneScreenShot = s->read_int(s, settings_keys[SK_ORVANE_SCREENSHOT_ENABLE], m_bOrvaneScreenShot);
    rendering_accuracy = s->read_int(s, settings_keys[SK_ORVANE_RENDERING_ACCURACY], rendering_accuracy);
    s->close(&s);
  }
  resource_instance = AfxGetResourceHandle();
  HKEY key = GetSectionKey(settings_keys[SK_SETTINGS]);
  if (key) {
    if (profile_store* s = profile_open_key(key)) {
      char buffer[MAX_PATH + 1];
      CString def = m_strScreenShotFolder;
      if (s->read_string(s, settings_keys[SK_SCREENSHOT_FOLDER], buffer, MAX_PATH, def) > 0) {
        buffer[MAX_PATH] = 0;
        m_strScreenShotFolder = buffer;
      }
      m_bScreenShot = s->read_int(s, settings_keys[SK_SCREENSHOT_ENABLE], 1);
      s->close(&s);
    } else {
      ::RegCloseKey(key);
    }
  }
}

void CApp::WriteSharedSettings() {
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
  // The emulator owns the accuracy once start-up has handed it over: its settings page and its
  // own menu change it there, so the value written back is the emulator's, not the copy read
  // at start-up.
  rendering_accuracy = OrvaneGetRenderingAccuracy();
#endif
  if (orvane_settings_root) {
    if (profile_store* s = profile_open_registry(HKEY_CURRENT_USER, CString("Software\\") + orvane_settings_root)) {
      s->write_string(s, settings_keys[SK_ORVANE_SCREENSHOT_AUTHOR], screenshot_author);
      s->write_int(s, settings_keys[SK_ORVANE_SCREENSHOT_ENABLE], m_bOrvaneScreenShot);
      s->write_int(s, settings_keys[SK_ORVANE_RENDERING_ACCURACY], rendering_accuracy);
      s->close(&s);
    }
  }
  HKEY key = GetSectionKey(settings_keys[SK_SETTINGS]);
  if (key) {
    if (profile_store* s = profile_open_key(key)) {
      s->write_string(s, settings_keys[SK_SCREENSHOT_FOLDER], m_strScreenShotFolder);
      s->write_int(s, settings_keys[SK_SCREENSHOT_ENABLE], m_bScreenShot);
      s->close(&s);
    } else {
      ::RegCloseKey(key);
    }
  }
  FreeRoot(&orvane_settings_root);
  FreeRoot(&solvind_settings_root);
}

// The built-in emulators keep their own copies of the settings root, the screenshot author and
// the rendering accuracy; they get the values start-up has just read.
void CApp::GiveEmulatorsTheirSettings() {
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
  OrvaneSetSettingsRoot(orvane_settings_root);
  OrvaneSetScreenshotAuthor(screenshot_author);
  OrvaneSetRenderingAccuracy(rendering_accuracy);
#endif
#ifdef TARNBOX_HAVE_SOLVIND_SETTINGS
  solvind::solvind_set_settings_root(solvind_settings_root);
#endif
}

BOOL CApp::InitInstance() {
  // 1-2: the work folder, and the program's folder as the current folder.
  if (!OpenWorkFolder()) return FALSE;
  ::SetCurrentDirectoryA(GetProgramFolder());
  // 3-6: the dBase engine, the optional functions, the keyword copy, the drivers.
  dbk_start(10, 10, 12, 3000, 0xFC00);
  LoadOptionalApis();
  if (m_pKeywords) memcpy(m_pKeywords, basic_keywords, sizeof(basic_keywords));
  init_emulator_drivers();
  // 7-9: the class library's start-up and the common-controls version.
  if (!CWinApp::InitInstance()) return FALSE;
  if (!CheckComCtlVersion(471, TRUE)) return FALSE;
  AfxInitRichEdit();
  Enable3dControls();
  // 10: HKEY_CURRENT_USER\Software\Dadavari\<title>\V<major>.00.00, the program's path as the
  // key's default value.  All releases of one major version share their settings.
  VS_FIXEDFILEINFO info;
  memset(&info, 0, sizeof(info));
  if (!GetModuleFixedFileInfo(nullptr, &info)) info.dwFileVersionMS = MAKELONG(0, 1);
  SetRegistryKeyAndProfile(this, kRegistryKey, version_folder(info));
  m_bRegistrySet = TRUE;
  // 11: the settings roots of the built-in emulators.
  char* orvane = JoinRoot(m_pszRegistryKey, m_pszProfileName, settings_keys[SK_ORVANE]);
  char* solvind = JoinRoot(m_pszRegistryKey, m_pszProfileName, settings_keys[SK_SOLVIND]);
  if (orvane) {
    FreeRoot(&orvane_settings_root);
    orvane_settings_root = orvane;
  }
  if (solvind) {
    FreeRoot(&solvind_settings_root);
    solvind_settings_root = solvind;
  }
  // 12-16: the class library's profile settings, the browser's document template, the
  // screenshot settings shared with the built-in Windows emulator and the resource handle it
  // loads from.
  LoadStdProfileSettings(0);
  RegisterDunmereTemplate();
  ReadSharedSettings();
  GiveEmulatorsTheirSettings();
  // 17-18: the command line and the mode.
  ParseCommandLine(m_cmdInfo);
  if (m_cmdInfo.m_bHelp) {
    show_options_help(nullptr);
    return FALSE;
  }
  if (m_cmdInfo.m_bMenu) {
    if (!RunMenu(nullptr)) MessageBoxFormat(nullptr, MB_ICONERROR, ".ini not found");
    return FALSE;
  }
  if (m_cmdInfo.m_bDunmere) {
    RunDunmere(m_cmdInfo.m_strFileName.IsEmpty() ? nullptr : (LPCSTR)m_cmdInfo.m_strFileName);
    return FALSE;
  }
  RunTarnwickSheet();
  return TRUE;
}

int CApp::ExitInstance() {
  dbk_stop();
  if (m_bRegistrySet) WriteSharedSettings();
  m_bRegistrySet = FALSE;
  CloseWorkFolder();
  explore_console_program_ended();
  // The exit code of the message loop's quit message; a mode that ran no loop of the
  // application's own (options text, menu, Dunmere) ends with 0, not with what its dialogs
  // last left in the current message.
  int code = CWinApp::ExitInstance();
  return m_msgCur.message == WM_QUIT ? code : 0;
}

void CApp::RunTarnwickSheet() {
  CWnd* previous = m_pMainWnd;
  CTarnwickPropertySheet sheet(nullptr, m_cmdInfo.m_strFileName);
  if (m_cmdInfo.m_bTools) sheet.m_psh.nStartPage = (UINT)sheet.GetPageIndex(sheet.m_pTools);
  if (m_cmdInfo.m_bSettings) sheet.m_psh.nStartPage = (UINT)sheet.GetPageIndex(sheet.m_pSettings);
  m_pMainWnd = &sheet;
  sheet.DoModal();
  m_pMainWnd = previous;
}

int CApp::RunMenu(CWnd* pParent) {
  CProfile profile;
  if (!OpenIniSection(profile, settings_keys[SK_MENU])) return 0;
  profile_store* s = profile.m_pStore;
  CStringArray labels, commands;
  for (int i = 0;; i++) {
    char key[16], value[513];
    snprintf(key, sizeof(key), "%d", i);
    value[0] = 0;
    if (s->read_string(s, key, value, 512, "") <= 0 || !value[0]) break;
    value[512] = 0;
    const char* comma = strchr(value, ',');
    labels.Add(comma ? CString(value, (int)(comma - value)) : CString(value));
    commands.Add(comma ? CString(comma + 1) : CString());
  }
  CString caption = m_pszAppName ? m_pszAppName : "";
  profile.GetString(caption, settings_keys[SK_CAPTION]);
  profile.Close();
  if (labels.GetSize() == 0) {
    MessageBoxFormat(pParent, MB_ICONERROR, "Error in %s", (LPCSTR)GetIniPath());
    return 1;
  }
  CString chosen = labels[0];
  while (ChooseStringDialog(pParent, labels, caption, chosen)) {
    int index = FindInStringArray(labels, chosen, 0, -1, TRUE, FALSE);
    if (index < 0) continue;
    const CString& command = commands[index];
    if (command.CompareNoCase("tarnwick") == 0) {
      RunTarnwickSheet();
    } else if (command.CompareNoCase("dunmere") == 0) {
      RunDunmere(nullptr);
    } else {
      // A program, started from its own folder and waited for.
      CString full = GetFullPathNameStr(command);
      CString drive, folder;
      SplitPathStr(full, &drive, &folder, nullptr, nullptr);
      CString work = drive + folder;
      DoWaitCursor(1);
      HANDLE process = command.IsEmpty() ? nullptr : run_program(pParent->GetSafeHwnd(), full, nullptr, work);
      DoWaitCursor(-1);
      if (process) {
        ::WaitForSingleObject(process, INFINITE);
        ::CloseHandle(process);
      }
    }
  }
  return 1;
}

void CApp::OnHelp() {
  if (!m_pWorkFolder) return;
  CString folder = GetWorkFolder() + "\\Help";
  ::CreateDirectoryA(folder, nullptr);
  fs_system* zip = fs_open_resource(m_pWorkFolder, &fs_zip_ops, MAKEINTRESOURCEA(IDR_ZIP_HELP), "zip", nullptr);
  if (!zip) return;
  fs_copy_files(m_pWorkFolder->root, folder, zip, "*.*", nullptr);
  zip->ops->detach(&zip);
  CString index = folder + "\\index.htm";
  ::ShellExecuteA(m_pMainWnd->GetSafeHwnd(), nullptr, index, nullptr, folder, SW_SHOWNORMAL);
}
