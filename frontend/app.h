// app.h - the application object of tarnbox.exe and the process-wide values it sets.
//
// CApp prepares the shared state of the whole process (the temporary work folder, the dBase
// engine, the emulator driver list, the registry location of every setting, the settings roots
// of the two built-in emulators and the screenshot settings they share with the frontend),
// reads the command line and runs one mode: the options text, the menu, the Dunmere browser or
// the main sheet.  Every other part of the frontend reaches its settings, its work folder and
// its drivers through it (get_app).  The built-in emulators read the globals below.
// User-interface thread only.  Implemented in app.cpp; the one instance is in app_main.cpp.
#ifndef TARNBOX_APP_H
#define TARNBOX_APP_H

#include <afxwin.h>

#include "vennkit.h"

struct profile_store;

// The settings-key table: every registry section and value name of the frontend, by index.
// Names that appear twice are separate entries with the same text.
enum {
  SK_SETTINGS = 0,
  SK_MODE = 1,
  SK_ENABLE_TEMP_OUTPUT = 2,
  SK_OUTPUT_FOLDER = 3,
  SK_SCREENSHOT_FOLDER = 4,
  SK_SCREENSHOT_ENABLE = 5,
  SK_EXPLORE_SCRIPT = 6,
  SK_RUN = 7,
  SK_EMULATOR = 8,
  SK_DRIVE = 9,
  SK_ENABLE_DRIVE = 10,
  SK_EMULATOR_PAGE0 = 11,
  SK_TOOLS = 12,
  SK_TOOLS_MODE = 13,
  SK_HISTORY = 14,
  SK_EXPLORE = 15,
  SK_EXPLORE_DRIVE = 16,
  SK_ORVANE = 17,
  SK_ORVANE_SCREENSHOT_AUTHOR = 18,
  SK_ORVANE_SCREENSHOT_ENABLE = 19,
  SK_ORVANE_RENDERING_ACCURACY = 20,
  SK_SOLVIND = 21,
  SK_DUNMERE = 22,
  SK_COLUMN = 23,
  SK_WIDTH_TREE = 24,
  SK_WIDTH_LIST = 25,
  SK_CUR_SEL = 26,
  SK_FONT = 27,
  SK_MENU = 28,
  SK_CAPTION = 29,
  SK_DUNMERE_SECTION = 30,
  SK_PATH = 31,
  SK_SNAP_PATH = 32,
  SK_DEFAULT = 33,
  SK_OUTPUT_IMAGES = 34,   // inside "Settings": the records of images in a chosen output folder
  SK_COUNT = 35
};
extern const char* const settings_keys[SK_COUNT];

// Process-wide values for the built-in emulators (valid from start-up until the end writes
// them back; the emulators' settings pages change them).
// The registry key, profile name and "Orvane" joined by backslashes (heap); "Orvane" before
// start-up, null after the end.
extern char* orvane_settings_root;
// The same with "Solvind32"; "Solvind32" before start-up, null after the end.
extern char* solvind_settings_root;
// "ScreenShotAuthor" of the Orvane root, written into PNG screenshots.
extern char screenshot_author[512];
// "RenderingAccuracy" of the Orvane root, initially 1.
extern int rendering_accuracy;
// The class library's resource handle at start-up: where the built-in Windows emulator loads
// its resources from.
extern HINSTANCE resource_instance;

// The command line: the class library's fields, then a stop flag and the six option flags.
class CAppCommandLineInfo : public CCommandLineInfo {
 public:
  CAppCommandLineInfo();
  void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;

  int m_bStop;
  int m_bHelp;
  int m_bTools;
  int m_bSettings;
  int m_bMenu;
  int m_bDunmere;
  int m_bMax;
};

// A settings store of tarnbox.ini opened at one section, closed when the holder goes.
class CProfile {
 public:
  CProfile() : m_pStore(nullptr) {}
  ~CProfile();
  void Close();
  // Reads key (at most 512 characters) with text's current value as default.
  BOOL GetString(CString& text, LPCSTR key);
  profile_store* m_pStore;

 private:
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;
};

class CApp : public CWinApp {
 public:
  CApp();
  ~CApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // The main sheet (the command line's file for drive A), made the main window while it runs,
  // first on the Tools or Settings page when the command line asked for one.
  void RunTarnwickSheet();
  // The menu mode; 0 when the menu's settings store cannot be made.
  int RunMenu(CWnd* pParent);
  // The Dunmere browser in this thread (on path, or the one tarnbox.ini names); 1 or 0.
  int RunDunmere(LPCSTR path);
  // The browser's document template (made once, kept in m_pDunmereTemplate).
  void RegisterDunmereTemplate();
  // The help pages: unpacked into the work folder's Help folder, index.htm opened.
  afx_msg void OnHelp();

  CString GetProgramFolder() const;
  CString GetIniPath() const;
  // Opens tarnbox.ini at section into the holder; 0 when the store cannot be made.
  int OpenIniSection(CProfile& profile, LPCSTR section);

  CAppCommandLineInfo m_cmdInfo;
  const char** m_pKeywords;             // private copy of the BASIC keyword table
  const char* const* m_pSettingsKeys;   // settings_keys
  CString m_strGameTitle;               // title of the game being run
  int m_bOrvaneScreenShot;              // "ScreenShotEnable" of the Orvane root
  int m_bScreenShot;                    // "ScreenShotEnable" of the "Settings" section
  CString m_strScreenShotFolder;        // "ScreenShotFolder" of the "Settings" section
  void* m_pDunmereTemplate;             // the Dunmere browser's document template
  fs_context* m_pWorkFolder;            // file-system context on the work folder

  // The work folder of this process (inside "<temp>\<application title>").
  CString GetWorkFolder() const;
  BOOL m_bRegistrySet;  // start-up got as far as naming the registry key

 protected:
  BOOL OpenWorkFolder();
  void CloseWorkFolder();
  void ReadSharedSettings();
  void GiveEmulatorsTheirSettings();
  void WriteSharedSettings();
  DECLARE_MESSAGE_MAP()
};

CApp* get_app();

// The options text in a message box.
void show_options_help(CWnd* pParent);

// The version folder of the registry profile: "V%02d.%02d.%02d" of the major part of a file
// version alone (minor, build and revision taken as 0).
CString version_folder(const VS_FIXEDFILEINFO& info);

// The name of a process's own folder inside the shared work folder, and the process id such a
// name stands for (0 when the name is not one).
CString work_subfolder_name(DWORD pid);
DWORD work_subfolder_pid(LPCSTR name);

#endif
