// emu_pages.h - the emulator settings pages: the emulator page (choice of the eight slots of
// emu_drivers with the program of each external emulator, the base of the Setup and Options
// pages), the ROM page, the two built-in emulators' settings pages, the Options page and the
// main sheet's Settings page for the output folder.  The "Setup..." buttons open a sheet per
// emulator kind (ROM page, built-in emulator page plus ROM page, or the Options sheet).
// User-interface thread only.  Implemented in emu_pages.cpp.
#ifndef TARNBOX_EMU_PAGES_H
#define TARNBOX_EMU_PAGES_H

#include "browse.h"
#include "emu_driver.h"
#include "owner_lists.h"
#include "sheets.h"

struct profile_store;

// Owns one emulator instance: destroyed with the holder.
class CEmulatorHolder {
 public:
  CEmulatorHolder() : m_pInstance(nullptr) {}
  ~CEmulatorHolder() { Destroy(); }
  void Destroy();
  const emu_driver* Driver() const { return m_pInstance ? m_pInstance->driver : nullptr; }
  emu_instance* m_pInstance;

 private:
  CEmulatorHolder(const CEmulatorHolder&) = delete;
  CEmulatorHolder& operator=(const CEmulatorHolder&) = delete;
};

// A page of an emulator's setup sheet that applies its values when the sheet is closed with OK;
// FALSE keeps the sheet open on that page.
class CSetupPage : public CxPropertyPage {
  DECLARE_DYNAMIC(CSetupPage)
 public:
  explicit CSetupPage(UINT nIDTemplate) : CxPropertyPage(nIDTemplate) {}
  virtual BOOL ApplySettings() { return TRUE; }
};

// The sheet of an emulator's "Setup..." button: a dialog sheet whose OK applies every page.
class CEmulatorSetupSheet : public CDialogPropertySheet {
 public:
  explicit CEmulatorSetupSheet(LPCSTR caption, CWnd* parent = nullptr);
  BOOL Finish() override;
};

class CEmulatorPropertyPage : public CxPropertyPage {
  DECLARE_DYNAMIC(CEmulatorPropertyPage)
 public:
  explicit CEmulatorPropertyPage(UINT nIDTemplate);
  ~CEmulatorPropertyPage() override;

  int m_nSelected;                          // the chosen slot 0 to 7
  CEmulatorHolder m_instances[EMU_SLOT_COUNT];
  int m_bConsole;                           // the built-in Windows emulator in console mode
  CString m_strSelectedProgram;             // the selected slot's program after validation
  CBrowseEditButton m_programs[EMU_SLOT_COUNT];  // program fields (m_strText holds the text)

  // The default program of a slot: the program folder joined with its relative path (empty
  // for slots 5 to 7).
  static CString DefaultProgram(int slot);
  // Section "Default" of tarnbox.ini: "Emulator<n>" for each slot, the current text as default.
  void LoadDefaults(profile_store* ini);
  // Section "Run" inside "Settings": the selected slot and the program of each slot.
  void LoadSettings(profile_store* reg);
  void SaveSettings(profile_store* reg);
  int SetProgram(int slot, LPCSTR path);
  // Drives A and B (when enabled) into the selected emulator; reports the first failure.
  int SetDrives(const int* enable, const CString* images);
  // Runs the selected emulator with the main window hidden until it ends: in process (slots 6
  // and 7, with "-console" and the file to start), or as a program waited for.  0 when it did
  // not start ("Failed to run %s" shown).  After the run, each copy in the work folder that
  // the run changed is told, with the offer to keep it (work_copies.h) in m_strKeepFolder.
  int StartEmulator(LPCSTR file);
  CString m_strKeepFolder;                  // where that offer's Save dialog starts (empty: its own)
  CString GetConfigFile();
  CString EmulatorName(int slot);
  const emu_driver* SlotDriver(int slot) const;
  emu_instance* SlotInstance(int slot) const;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void UpdateControlState() override;
  afx_msg void OnSetup(UINT nID);
  afx_msg void OnSlotClicked(UINT nID);

 protected:
  // Validation of the selected slot's program (slots 0 to 4), then SetProgram.
  void ValidateProgram(CDataExchange* pDX);
  BOOL m_bHistoryFilled;
  DECLARE_MESSAGE_MAP()
};

class CEmulatorOptionsPage : public CEmulatorPropertyPage {
  DECLARE_DYNAMIC(CEmulatorOptionsPage)
 public:
  CEmulatorOptionsPage();
  CBrowseEditButton m_folder;  // the screenshot folder
  int m_bScreenShot;

  // Defaults, settings (a stored slot 5 becomes 6) and the application's screenshot values.
  void Load();
  // The application's screenshot values and the section "Run" inside "Settings".
  void Save();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void UpdateControlState() override;
  afx_msg void OnFlagClicked();

 protected:
  DECLARE_MESSAGE_MAP()
};

enum { ROM_PAGE_SLOTS = 14 };

class CRomPropertyPage;

// The ROM page's list: picking a slot (a click on its text, or Space that checks it) opens the
// page's file dialog for it; cancelling that dialog after Space unchecks the slot again.
class CRomListBox : public CCheckListBoxEx {
 public:
  explicit CRomListBox(CRomPropertyPage* page) : m_pPage(page) {}
  int OnItemActivated(int nIndex) override;
  CRomPropertyPage* m_pPage;
};

class CRomPropertyPage : public CSetupPage {
  DECLARE_DYNAMIC(CRomPropertyPage)
 public:
  // The instance of an emulator slot (not owned).
  CRomPropertyPage(CEmulatorHolder* holder, int slot);
  CEmulatorHolder* m_pHolder;
  int m_nSlot;
  CRomListBox m_list{this};
  int m_bInstalled;
  // Each item: empty, or "<file name>\n<full path>"; the list shows the first line.
  CString m_items[ROM_PAGE_SLOTS];
  int m_checks[ROM_PAGE_SLOTS];

  void FillList();
  int SaveRoms();
  int ChooseRom(int item);
  void InstallProtextSuite();
  // The item from a chosen path: its file name, a line end, the path.
  void SetItem(int item, LPCSTR name, LPCSTR path);
  CString ItemPath(int item) const;
  BOOL ApplySettings() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnInstall();

 protected:
  void ShowItems();
  DECLARE_MESSAGE_MAP()
};

class COrvaneSettingsPage : public CSetupPage {
  DECLARE_DYNAMIC(COrvaneSettingsPage)
 public:
  explicit COrvaneSettingsPage(CEmulatorHolder* holder);
  CEmulatorHolder* m_pHolder;
  CString m_strAuthor;
  int m_bScreenShot;
  CBrowseEditButton m_folder;
  int m_nVideo;        // 0 Low, 1 High, 2 Higher, 3 Console
  int m_nColorScheme;  // 0 the emulator's, 1 the application's

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void UpdateControlState() override;
  BOOL ApplySettings() override;
  afx_msg void OnFlagClicked();

 protected:
  DECLARE_MESSAGE_MAP()
};

class CSolvindSettingsPage : public CSetupPage {
  DECLARE_DYNAMIC(CSolvindSettingsPage)
 public:
  explicit CSolvindSettingsPage(CEmulatorHolder* holder);
  CEmulatorHolder* m_pHolder;
  int m_bFullscreen;
  int m_nVideo;  // 0 Low, 1 High
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL ApplySettings() override;
};

// The main sheet's Settings page: the output folder of the disk images (the work folder or a
// folder of the user's), on the sheet's values.
class CTarnwickPropertyPage_Settings : public CxPropertyPage {
  DECLARE_DYNAMIC(CTarnwickPropertyPage_Settings)
 public:
  CTarnwickPropertyPage_Settings(int* useWorkFolder, CString* outputFolder);
  CString m_strGoText;
  int* m_pUseWorkFolder;
  CString* m_pOutputFolder;
  CBrowseEditButton m_folder;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void UpdateControlState() override;
  afx_msg void OnRadioClicked(UINT nID);

 protected:
  DECLARE_MESSAGE_MAP()
};

// "Bad path" with the focus on the control, and the exchange failed.
void fail_bad_path(CDataExchange* pDX, int id);

#endif
