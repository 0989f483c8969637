// main_sheet.h - the main window of tarnbox: CTarnwickPropertySheet, a wizard whose pages lead
// from the Setup page (drives and emulator) through the game lists of collections (Browse A
// and B) to the run page, and then start the emulator; beside them the Tools, Settings and log
// pages.  Also the Setup page, the Browse pages with their owner-data game list, the run pages
// (run text, or the run-file page of the in-process Windows emulator) and the file property
// sheet CMyPropertySheet with its Info and All Files pages.  CApp::RunTarnwickSheet shows the
// sheet; the Dunmere browser reuses the file property sheet and the record properties.
// User-interface thread only.  Implemented in main_sheet.cpp, setup_page.cpp and run_pages.cpp;
// the window-free logic is in road.h.
#ifndef TARNBOX_MAIN_SHEET_H
#define TARNBOX_MAIN_SHEET_H

#include <afxwin.h>

#include "emu_pages.h"
#include "gamedb.h"
#include "lists.h"
#include "owner_lists.h"
#include "packages.h"
#include "pages.h"
#include "quickfind.h"
#include "road.h"

class CTarnwickPropertySheet;

// Page kinds of the main sheet.
enum {
  PAGE_KIND_SETUP = 0,
  PAGE_KIND_TOOLS = 1,
  PAGE_KIND_SETTINGS = 2,
  PAGE_KIND_BROWSE_A = 3,
  PAGE_KIND_BROWSE_B = 4,
  PAGE_KIND_RUN = 5,
  PAGE_KIND_RUN_FILE = 6,
  PAGE_KIND_LOG = 7,
};

// Setup page modes.
enum { SETUP_MODE_EMULATOR = 0, SETUP_MODE_TOOL = 1, SETUP_MODE_SETTINGS = 2 };

class CTarnwickPropertyPage_Browse;

// The owner-data hook of a game list: texts, info tips and the two-key sort.
class CGameListMsgHook : public COwnerDataListCtrlMsgHook {
 public:
  CGameListMsgHook() : m_pTable(nullptr), m_pIndices(nullptr), m_nIndices(0) {}
  ~CGameListMsgHook() override { free(m_pIndices); }
  CGameTable* m_pTable;  // of the page's collection
  int* m_pIndices;       // for each item, its index in the table's record list (owned)
  int m_nIndices;

  // The count of items: the index array becomes 0, 1, 2, ...; the list is told the count.
  void SetItemCount(int count);
  int RecordOfItem(int item) const;
  BOOL OnGetDispInfo(NMLVDISPINFOA* info) override;
  // Sorts by the list column (ascending or not), keeping the selected record selected.
  void SortByColumn(int column, BOOL ascending);

 protected:
  LRESULT ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Header clicks of a game list reach its hook's sort.
class CGameListSortHook : public CHeaderSortHook {
 public:
  CGameListMsgHook* m_pList = nullptr;
  void Sort() override {
    if (m_pList) m_pList->SortByColumn(m_nSortColumn, m_bAscending);
  }
};

class CArchiveListCtrl : public CListCtrlEx {
 public:
  CArchiveListCtrl();
  ~CArchiveListCtrl() override;
  CGameListMsgHook m_hook;
  CGameListSortHook m_sort;
  CQuickFindHook m_find;  // typing searches the titles; Enter runs the game found
  CTitleMenu* m_pMenu;  // menu 1000, popup 0 (owned)
};

class CTarnwickPropertyPage_Browse : public CListCtrlPropertyPage, public CGameCollection {
  DECLARE_DYNAMIC(CTarnwickPropertyPage_Browse)
 public:
  CTarnwickPropertyPage_Browse(CTarnwickPropertySheet* sheet, int drive);
  CArchiveListCtrl* m_pGames;  // the list control (also m_pList)
  CString m_strCaptionTemplate;
  CString m_strTabText;        // "Drive %c: [%%s]" with the drive letter
  CTarnwickPropertySheet* m_pOwner;
  int m_nDrive;

  // An open collection with its game table: only then is the page offered.
  BOOL IsBrowsable() const;
  void Refresh();
  // The selected game's title and folder, for taking out its disks.
  void GetSelectedGame(CString& title, CString& folder);
  int GetSelectedRecord();

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  afx_msg void OnRun();
  afx_msg void OnProperties();
  afx_msg void OnUpdateSelection(CCmdUI* cmdUI);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg void OnDblClk(NMHDR* nm, LRESULT* result);
  afx_msg void OnReturn(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

class CSetupPropertyPage : public CEmulatorPropertyPage {
  DECLARE_DYNAMIC(CSetupPropertyPage)
 public:
  explicit CSetupPropertyPage(CTarnwickPropertySheet* sheet);
  int m_nSlotCopy;
  int m_nMode;
  int m_bDrive[2];
  CString m_strDrive[2];
  CBrowseEditButton m_drives[2];
  CTarnwickPropertySheet* m_pOwner;

  // Section "Default" of tarnbox.ini: the emulators, then "Drive0" and "Drive1".
  void LoadSetupDefaults(profile_store* ini);
  // Section "Run" inside "Settings".
  void LoadRun(profile_store* reg);
  void SaveRun(profile_store* reg);
  // The wizard buttons the page's choices ask for (Finish or Next).
  void UpdateWizardButtons();
  BOOL WantsFinish() const;

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  void UpdateControlState() override;

 protected:
  BOOL ValidateDrive(CDataExchange* pDX, int drive);
  afx_msg void OnModeClicked(UINT nID);
  afx_msg void OnDriveClicked(UINT nID);
  afx_msg void OnSetupSlotClicked(UINT nID);
  BOOL m_bDriveHistoryFilled;
  DECLARE_MESSAGE_MAP()
};

// The options list of the Tools page: numbered entries with check boxes.
class CToolOptionsList : public CCheckListBoxEx {
 public:
  int OnItemActivated(int nIndex) override;
};

// The game database that a conversion into the folder writes, named as the folder holds it
// (an empty folder name is the current folder); empty when the folder holds none.
// tools_page.cpp; the page asks before it is replaced, the converter's report names it.
CString CollectionDatabaseIn(const CString& folder);

// The Tools page (its tools are run by the sheet): one radio button per tool with its fields,
// the conversion's options, the validation of the chosen tool's fields.  tools_page.cpp.
class CTarnwickPropertyPage_Tools : public CxPropertyPage {
  DECLARE_DYNAMIC(CTarnwickPropertyPage_Tools)
 public:
  CTarnwickPropertyPage_Tools();
  // Input0, Output0 (tool 0), Input1, Output1 (tool 1), Input2, Output2 (tool 2), Input3 (tool 3)
  CBrowseEditButton m_fields[7];
  CToolOptionsList m_options;
  int m_bOptions[3];  // extract contents, extract system disks, folders/recursive
  int m_nTool;
  void Load(profile_store* reg);
  void Save(profile_store* reg);
  // The names of tool 1's input text: one name, or each double-quoted part.
  static void SplitNames(LPCSTR text, CStringArray& names);
  void UpdateControlState();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

 protected:
  BOOL m_bHistoryFilled;
  // Item 2 ("Folders/recursive") follows the conversion's output: off for a zip.
  void UpdateRecursiveOption();
  BOOL Validate(CDataExchange* pDX);
  afx_msg void OnToolClicked(UINT nID);
  afx_msg void OnOutputChanged();
  DECLARE_MESSAGE_MAP()
};

// A page holding one edit control made in code.
class CEditPropertyPage : public CIndirectPropertyPage {
  DECLARE_DYNAMIC(CEditPropertyPage)
 public:
  CEditPropertyPage();
  ~CEditPropertyPage() override;
  CEdit* m_pEdit;  // made on the first data exchange (owned)
  DWORD m_dwEditStyle;
  BOOL m_bRichEdit;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
};

// The log page of the tools.
class CTarnwickPropertyPage_Edit : public CEditPropertyPage {
 public:
  CTarnwickPropertyPage_Edit();
  BOOL OnSetActive() override;
  // printf-style text appended at the end of the log ("\n" becomes "\r\n"), shown at once;
  // the length of the text.
  int Print(LPCSTR format, ...);
  int PrintV(LPCSTR format, va_list args);
  // The same for routines that take an fs_printf_fn (output: the page).
  static int PrintTo(void* page, const char* format, ...);
};

class CRunPage : public CEditPropertyPage {
  DECLARE_DYNAMIC(CRunPage)
 public:
  CRunPage();
  CFont m_boldFont;
  CString m_strRunText;
  CString m_strCaptionTemplate;
  CString m_strTitle;  // the page title (the game's title)

  void SetRunText(const CStringArray& files, LPCSTR title = nullptr);
  void SetPageTitle(LPCSTR title);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
};

class CGameRunPage : public CRunPage {
  DECLARE_DYNAMIC(CGameRunPage)
 public:
  explicit CGameRunPage(CGameTable* table);
  CString m_strImage;     // drive A's image
  CGameTable* m_pTable;   // of Browse A
  CButton m_btnFiles, m_btnInfo;
  BOOL OnInitDialog() override;
  void Layout();

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnAllFiles();
  afx_msg void OnInfo();
  DECLARE_MESSAGE_MAP()
};

class CRunFilePropertyPage : public CxPropertyPage {
  DECLARE_DYNAMIC(CRunFilePropertyPage)
 public:
  explicit CRunFilePropertyPage(CGameTable* table);
  CString m_strImage;
  CGameTable* m_pTable;
  CEdit m_edit;
  CListBox m_list;
  CString m_strCommand;
  CString m_strCaptionTemplate;
  CString m_strLabelTemplate;
  CStringArray m_files;
  CString m_strTitle;

  void SetPageTitle(LPCSTR title);
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;

 protected:
  afx_msg void OnSelChange();
  afx_msg void OnDblClk();
  afx_msg void OnAllFiles();
  afx_msg void OnInfo();
  DECLARE_MESSAGE_MAP()
};

// The record of a game as a two-column list ("Info").
class CPropertiesPropertyPage : public CListCtrlPropertyPage {
 public:
  explicit CPropertiesPropertyPage(const CGameRecord* record);
  CGameRecord m_record;
  BOOL OnInitDialog() override;
};

// The files of a disk image ("All Files") with the number of the selected one.
class CContentsPropertyPage : public CListCtrlPropertyPage {
  DECLARE_DYNAMIC(CContentsPropertyPage)
 public:
  explicit CContentsPropertyPage(fs_system* image);
  fs_system* m_pImage;  // not owned
  CStatic m_number;
  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnItemChanged(NMHDR* nm, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};

// Fills a report list with the contents of a file system (name, size, attributes).
int fill_contents_list(CListCtrl* list, fs_system* fs);

class CMyPropertySheet : public CxPropertySheet {
 public:
  CMyPropertySheet(LPCSTR caption, CWnd* parent, fs_system* image, CGameTable* table, BOOL runFile);
  CRunPage m_run;
  CRunFilePropertyPage m_runFile;
  CPropertiesPropertyPage m_info;
  CContentsPropertyPage m_contents;
  fs_system* m_pImage;
  CGameTable* m_pTable;
  BOOL m_bRunFile;
  BOOL OnInitDialog() override;
};

// The file property sheet on a disk image; non-zero unless cancelled.  With command given the
// first page is the run-file page and the chosen startup command is stored there.
int run_package_dialog(CWnd* parent, LPCSTR image, CGameTable* table, LPCSTR caption, CString* command);

// The record property sheet of one game.
void ShowRecordProperties(CWnd* parent, const CGameRecord& record);
// The record property sheet of a table's record (its current one for index -1), closed with
// "Cl&ose"; the browser's list pane and the game-list pages show it (dunmere_frame.cpp).
void ShowRecordProperties(CGameTable* table, CWnd* parent, int index);
// The five columns of the game lists, spread by their shares of the list's width.
void InsertGameListColumns(CListCtrl* list);

// Called at the very end of the program: an Explore console that was closed meanwhile lets the
// system end the process now (see ExploreInConsole).
void explore_console_program_ended();

class CAboutCommandHook;
class CAppDialog;

class CTarnwickPropertySheet : public CxPropertySheet {
  DECLARE_DYNAMIC(CTarnwickPropertySheet)
 public:
  CTarnwickPropertySheet(CWnd* parent, LPCSTR driveA);
  ~CTarnwickPropertySheet() override;

  BYTE* m_pCopyBuffer;  // 131072 bytes for the tools' copies
  CString m_strImages[2];
  pairlist* m_pTypeMap;
  pairlist* m_pSubtypeMap;
  CSetupPropertyPage* m_pSetup;
  CTarnwickPropertyPage_Tools* m_pTools;
  CTarnwickPropertyPage_Edit* m_pLog;
  CTarnwickPropertyPage_Settings* m_pSettings;
  CTarnwickPropertyPage_Browse* m_pBrowse[2];
  CGameRunPage* m_pRun;
  CRunFilePropertyPage* m_pRunFile;
  int m_bUseWorkFolder;
  CString m_strOutputFolder;
  CFont m_boldFont;
  CAboutCommandHook* m_pAboutHook = nullptr;  // About (menu command and system menu) opens the about box
  CAppDialog* m_pAppHook = nullptr;           // the sheet as the application's main window

  int GetActivePageKind();
  void UpdateButtons();
  int ActivatePage(CPropertyPage* page, BOOL exchange);
  int ShowBrowsePage(int drive, BOOL refresh);
  BOOL CanShowBrowsePage(int drive);
  CString GetOutputFolder();
  int NextBrowsePage();
  int OnGoLaunch();
  int ShowRunHelp();
  int LaunchEmulator(BOOL prepare, LPCSTR file);
  int PrepareImages(int shortPaths);
  // The question and records for images in the output folder when it is one the user chose;
  // null for the work folder.
  const chosen_output* ChosenOutput();

  // The batch tools (tools_run.cpp); each logs to the log page.
  int ExtractDisk();
  int CreateDisk();
  int ImportPackages();
  int ConvertPackages(fs_system* output, LPCSTR input, CGameTable* table, fs_system* scratch, int* packages,
                      int* converted, CStringArray& failures);
  int ExploreInConsole();

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnPageActivated(CxPropertyPage* pPage) override;
  // Commands go to the sheet first, then to the about hook.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  afx_msg void OnGo();
  afx_msg void OnBack();

 protected:
  afx_msg LRESULT OnApplyButtons(WPARAM wp, LPARAM lp);
  afx_msg void OnHelp();
  int m_nButtons;  // the buttons of the last UpdateButtons (PSWIZB_ bits, bit 31: no Next/Finish)
  DECLARE_MESSAGE_MAP()
};

#endif
