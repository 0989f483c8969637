// dunmere_frame.cpp - the browser's start inside the application (the document template, the
// start from a path or tarnbox.ini, the message loop), its frame CFrame, the tree pane
// CCpcTreeView and the record property sheet (see dunmere_views.h).
#include "dunmere_views.h"

#include <afxres.h>
#include <stdio.h>
#include <stdlib.h>

#include "about_box.h"
#include "app.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"

// ---------------------------------------------------------------------------------------------
// The start inside the application.

void CApp::RegisterDunmereTemplate() {
  // RunDunmere comes here on each run; a second template for the same document must not be added.
  if (m_pDunmereTemplate) return;
  // The framework creates all three classes through their runtime class. The application owns the
  // template once it is added.
  CSingleDocTemplate* pTemplate = new CSingleDocTemplate(IDR_DUNMERE, RUNTIME_CLASS(CDunmereDoc),
                                                         RUNTIME_CLASS(CFrame), RUNTIME_CLASS(CCpcTreeView));
  AddDocTemplate(pTemplate);
  m_pDunmereTemplate = pTemplate;
}

// Stands in for the application's own Run, which would go on to ExitInstance when it ends. This
// loop simply returns, so the caller can carry on with another mode.
void pump_messages_until_quit(CWinApp* app) {
  if (!app) return;
  for (;;) {
    MSG msg;
    if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing queued and nothing left to do while idle: sleep until the next message rather
      // than keep a processor busy.
      ::WaitMessage();
      continue;
    }
    // The quit message has already been taken out of the queue, so it ends this loop and not a
    // later one.
    if (msg.message == WM_QUIT) break;
    // WM_KICKIDLE only asks for idle work, which follows below in any case, so it is not
    // dispatched.
    if (msg.message != WM_KICKIDLE && !app->PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // Idle work runs after each message until OnIdle answers FALSE. It refreshes the toolbar and
    // the status bar, the position pane among them.
    for (LONG count = 0; app->OnIdle(count); count++) {
    }
  }
}

// Answers 1 once the browser has opened and been closed again, 0 when it could not start. The path
// given wins over the one in the ini; with neither, an error is shown.
int CApp::RunDunmere(LPCSTR path) {
  CProfile ini;
  if (!OpenIniSection(ini, settings_keys[SK_DUNMERE_SECTION])) return 0;
  // The browser's path stays its own: the parsed command line keeps the path that the main
  // sheet takes for drive A (the menu mode runs both, one after the other).
  CCommandLineInfo open;
  open.m_strFileName = path ? path : "";
  if (open.m_strFileName.IsEmpty()) {
    CString named;
    if (!ini.GetString(named, settings_keys[SK_PATH]) || named.IsEmpty()) {
      MessageBoxFormat(nullptr, MB_ICONERROR, "Error in %s", (LPCSTR)GetIniPath());
      return 0;
    }
    open.m_strFileName = named;
  }
  // The screenshot folder and flag of the settings; without a folder, the ini's picture folder.
  HKEY key = GetSectionKey(settings_keys[SK_SETTINGS]);
  if (key) {
    // An opened store takes the key over and closes it with itself; only when there is no store
    // does the key have to be closed here.
    if (profile_store* s = profile_open_key(key)) {
      char buffer[MAX_PATH + 1];
      // The present folder goes in as the default, and the last byte is set to zero so that a
      // value filling the buffer still ends.
      if (s->read_string(s, settings_keys[SK_SCREENSHOT_FOLDER], buffer, MAX_PATH, m_strScreenShotFolder) >= 0) {
        buffer[MAX_PATH] = 0;
        m_strScreenShotFolder = buffer;
      }
      m_bScreenShot = s->read_int(s, settings_keys[SK_SCREENSHOT_ENABLE], m_bScreenShot);
      s->close(&s);
    } else {
      ::RegCloseKey(key);
    }
  }
  // A folder taken from the ini also switches screenshots on, whatever the flag read before.
  // Folder and flag must be settled before the frame is created, because OnCreateClient reads both
  // to size the picture pane.
  if (m_strScreenShotFolder.IsEmpty()) {
    CString snap;
    if (ini.GetString(snap, settings_keys[SK_SNAP_PATH]) && !snap.IsEmpty()) {
      m_strScreenShotFolder = GetFullPathNameStr(snap);
      m_bScreenShot = 1;
    }
  }
  ini.Close();
  RegisterDunmereTemplate();
  // The browser's frame becomes the main window while it runs, so closing it ends the loop.
  CWnd* previous = m_pMainWnd;
  // The document template enters its new frame here only while the pointer is null.
  m_pMainWnd = nullptr;
  open.m_nShellCommand = CCommandLineInfo::FileOpen;
  const int result = ProcessShellCommand(open) ? 1 : 0;
  if (result) {
    if (m_pMainWnd) m_pMainWnd->UpdateWindow();
    pump_messages_until_quit(this);
  } else {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to run Dunmere");
  }
  // Put back on both paths, since the browser's frame is no longer there to be the main window.
  m_pMainWnd = previous;
  return result;
}

// ---------------------------------------------------------------------------------------------
// The record property sheet.

namespace {

class CRecordSheet : public CDialogPropertySheet {
 public:
  CRecordSheet(LPCSTR caption, CWnd* parent) : CDialogPropertySheet(caption, parent) {}
  BOOL OnInitDialog() override {
    // The base class goes first: the buttons changed below exist only after it has run.
    BOOL result = CDialogPropertySheet::OnInitDialog();
    SetCancelToClose("Cl&ose", TRUE);
    if (CWnd* finish = GetDlgItem(12325)) finish->ShowWindow(SW_HIDE);
    return result;
  }
};

}  // namespace

// A negative index shows the record already in the table's buffer. Any other index moves the table
// there, and it stays on that record after the sheet closes.
void ShowRecordProperties(CGameTable* table, CWnd* parent, int index) {
  if (!table) return;
  if (index >= 0 && !table->GoToIndex(index)) return;
  CRecordSheet sheet(table->m_record.m_strTitle, parent);
  // The page works on the table's own buffer, so the table must not move to another record while
  // the sheet is open.
  CPropertiesPropertyPage info(&table->m_record);
  sheet.AddPage(&info);
  sheet.DoModal();
}

// ---------------------------------------------------------------------------------------------
// The frame.

namespace {

// The first pane takes the messages and the free width. The second gets its text from
// OnUpdatePosition, which is found by its ID.
const UINT kIndicators[] = {ID_SEPARATOR, ID_DUNMERE_POSITION, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
// Used for both loading and saving; under another name a font saved earlier would not be found.
const char kFontKey[] = "Font";

// The bold default font's description.
void DefaultListFont(LOGFONTA* lf) {
  // Cleared first, so that the description is defined even if nothing is copied into it.
  memset(lf, 0, sizeof(*lf));
  ::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof(*lf), lf);
  lf->lfWeight = FW_BOLD;
}

}  // namespace

IMPLEMENT_DYNCREATE(CFrame, CxSDIFrameWnd)

BEGIN_MESSAGE_MAP(CFrame, CxSDIFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(ID_DUNMERE_OPTIONS, OnOptions)
  ON_COMMAND(ID_FORMAT_FONT, OnFont)
  ON_COMMAND(ID_DUNMERE_BACKGROUND, OnBackground)
  ON_COMMAND(ID_DUNMERE_DEFAULT_FONT, OnDefaultFont)
  ON_COMMAND_RANGE(ID_VIEW_SMALLICON, ID_VIEW_BYNAME, OnViewStyle)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_SMALLICON, ID_VIEW_BYNAME, OnUpdateViewStyle)
  ON_UPDATE_COMMAND_UI(ID_DUNMERE_POSITION, OnUpdatePosition)
END_MESSAGE_MAP()

CFrame::CFrame()
    : m_bSplitterMade(0), m_nPictureWidth(0), m_pAboutHook(nullptr), m_crText(DUNMERE_TEXT_COLOUR),
      m_crBack(DUNMERE_BACK_COLOUR) {
  // The defaults go in first and the saved values are loaded over them. The font is made here
  // because the views ask for it as soon as they are filled.
  DefaultListFont(&m_lf);
  if (HKEY key = dunmere_settings_key()) {
    LoadWindowFont(key, kFontKey, &m_lf, &m_crText, &m_crBack, TRUE);
    ::RegCloseKey(key);
  }
  MakeListFont();
}

// The hook is made in OnCreate; if the window was never created the pointer is still null, which
// delete accepts.
CFrame::~CFrame() { delete m_pAboutHook; }

// The old font has to be released before the object can take a new one. Windows already using it
// keep the old handle, so a change at run time must be followed by DUNMERE_HINT_STYLE.
void CFrame::MakeListFont() {
  m_font.DeleteObject();
  if (!m_font.CreateFontIndirect(&m_lf)) {
    // The description itself is replaced too, so OnClose saves the default and not the one that
    // made no font.
    DefaultListFont(&m_lf);
    m_font.CreateFontIndirect(&m_lf);
  }
}

void CFrame::SetDefaultStyle() {
  m_crText = DUNMERE_TEXT_COLOUR;
  m_crBack = DUNMERE_BACK_COLOUR;
  DefaultListFont(&m_lf);
  MakeListFont();
}

int CFrame::OnCreate(LPCREATESTRUCT lpcs) {
  // The base class calls OnCreateClient from here, so the splitter and its views exist before the
  // toolbar and the status bar. Answering -1 makes the creation of the window fail.
  if (CxSDIFrameWnd::OnCreate(lpcs) == -1) return -1;
  AppendSystemMenuItem(this, 0, nullptr);
  AddAboutToSystemMenu(this);
  SetSystemMenuShortcuts(this);
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY,
                             CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !m_wndToolBar.LoadToolBar(IDR_DUNMERE))
    return -1;
  m_wndToolBar.SetWindowText("Standard");
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, (int)(sizeof(kIndicators) / sizeof(kIndicators[0]))))
    return -1;
  // Both the bar and the frame must allow docking before the bar can be docked.
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar);
  CApp* app = get_app();
  // The hook handles the About command only because OnCmdMsg passes commands on to it.
  m_pAboutHook = HookAboutCommand(this, app && app->m_pszAppName ? app->m_pszAppName : "", nullptr,
                                  RUNTIME_CLASS(CAboutPropertySheet));
  m_options.Load();
  return 0;
}

BOOL CFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!m_wndSplitter.CreateStatic(this, 1, 3, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  int tree = DUNMERE_TREE_WIDTH, list = DUNMERE_LIST_WIDTH;
  // Without a store the default widths stand.
  if (profile_store* s = dunmere_open_settings()) {
    tree = s->read_int(s, settings_keys[SK_WIDTH_TREE], tree);
    list = s->read_int(s, settings_keys[SK_WIDTH_LIST], list);
    s->close(&s);
  }
  // The picture pane has room only while pictures are wanted and a folder is known.
  m_nPictureWidth = dunmere_screenshot_enabled() && !dunmere_screenshot_folder().IsEmpty() ? DUNMERE_PICTURE_WIDTH : 0;
  // The context carries the document, which connects each new view to it. The first failure stops
  // the chain.
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CCpcTreeView), CSize(tree, 100), pContext) ||
      !m_wndSplitter.CreateView(0, 2, RUNTIME_CLASS(CPngView), CSize(m_nPictureWidth, 100), pContext) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CCpcZipView), CSize(list, 100), pContext)) {
    // Takes away the panes that were made before the failure.
    m_wndSplitter.DestroyWindow();
    return FALSE;
  }
  m_wndSplitter.SetColumnInfo(0, tree, 0);
  m_wndSplitter.SetColumnInfo(1, list, 0);
  m_wndSplitter.SetColumnInfo(2, DUNMERE_PICTURE_WIDTH, 0);
  // Set only when all three panes exist, since GetPane must not be asked for a missing one.
  // GetListView, GetPictureView and OnClose rely on it.
  m_bSplitterMade = 1;
  return TRUE;
}

// Null until the splitter is complete or if the pane holds another class, so callers have to test
// the answer.
CCpcZipView* CFrame::GetListView() const {
  return m_bSplitterMade ? DYNAMIC_DOWNCAST(CCpcZipView, m_wndSplitter.GetPane(0, 1)) : nullptr;
}

CPngView* CFrame::GetPictureView() const {
  return m_bSplitterMade ? DYNAMIC_DOWNCAST(CPngView, m_wndSplitter.GetPane(0, 2)) : nullptr;
}

// Everything is saved before the base class runs, because that destroys the window and with it the
// list and the splitter. During a print preview nothing is saved.
void CFrame::OnClose() {
  if (m_bSplitterMade && !IsInPreview()) {
    if (profile_store* s = dunmere_open_settings()) {
      if (CCpcZipView* list = GetListView()) {
        s->write_string(s, settings_keys[SK_COLUMN], list->GetColumnWidthsText());
        const int record = list->GetSelectedRecord();
        // With no record selected the number stored earlier stays.
        if (record >= 0) s->write_int(s, settings_keys[SK_CUR_SEL], record);
      }
      // GetColumnInfo fills both values, but only the current width is kept; OnCreateClient reads
      // it at the next start.
      int cur = 0, min = 0;
      m_wndSplitter.GetColumnInfo(0, cur, min);
      s->write_int(s, settings_keys[SK_WIDTH_TREE], cur);
      m_wndSplitter.GetColumnInfo(1, cur, min);
      s->write_int(s, settings_keys[SK_WIDTH_LIST], cur);
      s->close(&s);
    }
    if (HKEY key = dunmere_settings_key()) {
      SaveWindowFont(key, kFontKey, &m_lf, &m_crText, &m_crBack);
      ::RegCloseKey(key);
    }
  }
  CxSDIFrameWnd::OnClose();
}

void CFrame::ActivateFrame(int nCmdShow) {
  // The application's max option overrides whatever show command the framework passes.
  if (dunmere_open_maximised()) nCmdShow = SW_SHOWMAXIMIZED;
  CxSDIFrameWnd::ActivateFrame(nCmdShow);
}

BOOL CFrame::PreTranslateMessage(MSG* pMsg) {
  // The base class goes first, so an accelerator wins over the system command key.
  if (CxSDIFrameWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) return TranslateSysCommandKey(pMsg, this, VK_F11);
  return FALSE;
}

BOOL CFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The views, the document, the frame and the application are asked first; the hook gets only
  // what they leave. Menu updates take this same route.
  if (CxSDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pAboutHook && m_pAboutHook->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrame::OnOptions() {
  CEmulatorSetupSheet sheet("Options", this);
  // The page is a member and outlives the local sheet. It was loaded in OnCreate and is saved only
  // after OK.
  sheet.AddPage(&m_options);
  if (sheet.DoModal() == IDOK) m_options.Save();
}

void CFrame::OnFont() {
  CFontDialog dialog(&m_lf, CF_EFFECTS | CF_SCREENFONTS, nullptr, this);
  // The constructor takes no colour, so the present one is set before the dialog opens.
  dialog.m_cf.rgbColors = m_crText;
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCurrentFont(&m_lf);
  m_crText = dialog.GetColor();
  // The font must be remade before the hint goes out, because the views fetch it from the frame
  // while handling the hint.
  MakeListFont();
  if (CDocument* doc = GetActiveDocument()) doc->UpdateAllViews(nullptr, DUNMERE_HINT_STYLE);
}

void CFrame::OnBackground() {
  CColorDialog dialog(m_crBack, CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  m_crBack = dialog.GetColor();
  // Only the colour changed, so no new font is needed. It reaches the registry in OnClose.
  if (CDocument* doc = GetActiveDocument()) doc->UpdateAllViews(nullptr, DUNMERE_HINT_STYLE);
}

void CFrame::OnDefaultFont() {
  SetDefaultStyle();
  if (CDocument* doc = GetActiveDocument()) doc->UpdateAllViews(nullptr, DUNMERE_HINT_STYLE);
}

namespace {

// The list styles of the view-style commands 59408 to 59411.
const DWORD kViewStyles[] = {LVS_SMALLICON, LVS_ICON, LVS_LIST, LVS_REPORT};

}  // namespace

// The four style commands are consecutive, so the distance from the first one is the index: 59410
// - 59408 = 2 gives LVS_LIST.
void CFrame::OnViewStyle(UINT nID) {
  CCpcZipView* list = GetListView();
  if (!list || !list->m_hWnd) return;
  if (nID >= ID_VIEW_SMALLICON && nID <= ID_VIEW_DETAILS) {
    // The mask removes the old type first; the types share bits and must not be combined.
    list->ModifyStyle(LVS_TYPEMASK, kViewStyles[nID - ID_VIEW_SMALLICON]);
  } else if (nID == ID_VIEW_LINEUP) {
    list->GetListCtrl().Arrange(LVA_SNAPTOGRID);
  }
}

void CFrame::OnUpdateViewStyle(CCmdUI* pCmdUI, UINT) {
  CCpcZipView* list = GetListView();
  // Without a list the type counts as report, which leaves the line-up command disabled below.
  const DWORD type = list && list->m_hWnd ? (list->GetStyle() & LVS_TYPEMASK) : LVS_REPORT;
  const UINT id = pCmdUI->m_nID;
  if (id >= ID_VIEW_SMALLICON && id <= ID_VIEW_DETAILS) {
    pCmdUI->Enable(list != nullptr);
    pCmdUI->SetRadio(type == kViewStyles[id - ID_VIEW_SMALLICON]);
  } else if (id == ID_VIEW_LINEUP) {
    // Lining up has an effect only where items have free positions, in the two icon styles.
    pCmdUI->Enable(type == LVS_ICON || type == LVS_SMALLICON);
  } else {
    pCmdUI->Enable(TRUE);
  }
}

void CFrame::OnUpdatePosition(CCmdUI* pCmdUI) {
  CString text;
  CCpcZipView* list = GetListView();
  if (list && list->m_hWnd) {
    // Items count from 0 and the pane from 1: item 0 of 12 passes 1 and 12 to the format. With
    // nothing selected the text stays empty and clears the pane.
    const int item = get_selected_item(&list->GetListCtrl());
    if (item >= 0) text.Format(LoadModuleString(IDS_DUNMERE_POSITION), item + 1, list->GetListCtrl().GetItemCount());
  }
  pCmdUI->Enable(TRUE);
  pCmdUI->SetText(text);
}

void CFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // Without the add-to-title style the title is the document's alone.  (The class library's
  // prefix-title bit is the sizing border's, so it stays and is not looked at here.)
  if (GetStyle() & FWS_ADDTOTITLE) {
    CxSDIFrameWnd::OnUpdateFrameTitle(bAddToTitle);
    return;
  }
  CDocument* doc = GetActiveDocument();
  // An empty document title leaves the window's present text alone.
  if (!doc || doc->GetTitle().IsEmpty()) return;
  CString text;
  GetWindowText(text);
  // Set only when it differs, which saves needless repainting of the caption.
  if (text != doc->GetTitle()) SetWindowText(doc->GetTitle());
}

// ---------------------------------------------------------------------------------------------
// The tree pane.

IMPLEMENT_DYNCREATE(CCpcTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CCpcTreeView, CTreeView)
  ON_NOTIFY_REFLECT(TVN_SELCHANGEDA, OnSelChanged)
  ON_NOTIFY_REFLECT(TVN_SELCHANGEDW, OnSelChanged)
  ON_COMMAND(ID_GAME_PROPERTIES, OnProperties)
  ON_UPDATE_COMMAND_UI(ID_GAME_PROPERTIES, OnUpdateProperties)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreviewEx)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CCpcTreeView::CCpcTreeView() : m_hOwnedRoot(nullptr) {}

// Nothing is freed here: the items' data must be released while the tree window still exists,
// which OnDestroy does.
CCpcTreeView::~CCpcTreeView() {}

BOOL CCpcTreeView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style |= WS_CHILD | WS_VISIBLE | WS_BORDER;
  return CTreeView::PreCreateWindow(cs);
}

// The control does not take over the font; the frame keeps it and must outlive its use here.
void CCpcTreeView::TakeFrameStyle() {
  CFrame* frame = DYNAMIC_DOWNCAST(CFrame, GetParentFrame());
  if (!frame) return;
  CTreeCtrl& tree = GetTreeCtrl();
  tree.SetTextColor(frame->m_crText);
  tree.SetBkColor(frame->m_crBack);
  SetFont(&frame->m_font);
}

void CCpcTreeView::OnInitialUpdate() {
  ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP |
                     TVS_INFOTIP | TVS_FULLROWSELECT);
  CFrameWnd* frame = GetParentFrame();
  // With this style gone CFrame::OnUpdateFrameTitle shows the document's title alone.
  if (frame) frame->ModifyStyle(FWS_ADDTOTITLE, 0);
  TakeFrameStyle();
  CDunmereDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  if (doc && doc->m_nMode == DUNMERE_FOLDER) {
    AddFolderTree(TVI_ROOT, doc->GetPathName());
    // Marks the item data as owned by the tree. In collection mode the data point into the
    // document and must not be deleted, so the handle stays null.
    m_hOwnedRoot = TVI_ROOT;
  } else if (doc && doc->m_nMode == DUNMERE_COLLECTION) {
    for (INT_PTR g = 0; g < doc->m_groups.GetSize(); g++) {
      CDunmereGroup* group = doc->GetGroup((int)g);
      // The item carries a pointer to the document's group, which OnSelChanged sends out as the
      // hint object.
      HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, group->m_strName, 0, 0, 0, 0, (LPARAM)group, TVI_ROOT,
                                       TVI_LAST);
      for (INT_PTR s = 0; s < group->m_subgroups.GetSize(); s++) {
        CDunmereSubgroup* sub = group->GetSubgroup((int)s);
        if (sub->m_strName.IsEmpty()) continue;  // records without a subtype stay in their group
        tree.InsertItem(TVIF_TEXT | TVIF_PARAM, sub->m_strName, 0, 0, 0, 0, (LPARAM)sub, item, TVI_LAST);
      }
      tree.SortChildren(item);
    }
    tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "All", 0, 0, 0, 0, (LPARAM)&doc->m_all, TVI_ROOT, TVI_LAST);
    tree.Expand(TVI_ROOT, TVE_EXPAND);
    // "All" is sorted in with the groups: Arcade, Puzzle, Adventure and All come out as Adventure,
    // All, Arcade, Puzzle.
    tree.SortChildren(TVI_ROOT);
  }
  if (frame) {
    frame->OnUpdateFrameTitle(TRUE);
    // Posted, not sent, so the change of pane happens after this setup has finished.
    frame->PostMessage(WM_COMMAND, ID_NEXT_PANE);
  }
}

// Answers the number of items made, nested ones included: a folder with one file and a subfolder
// of two files gives 1 + 1 + 2 = 4. An empty name, a folder that cannot be read or the depth limit
// gives 0.
int CCpcTreeView::AddFolderTree(HTREEITEM hParent, LPCSTR folder, int depth) {
  if (!folder || !*folder || depth >= DUNMERE_FOLDER_DEPTH) return 0;
  CString base = folder;
  // A root such as "C:\" already ends in a separator and must not get a second one.
  if (base.Right(1) != "\\" && base.Right(1) != "/") base += "\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA(base + "*.*", &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CTreeCtrl& tree = GetTreeCtrl();
  int made = 0;
  do {
    // These two name the folder itself and its parent; following them would walk in circles.
    if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, "..")) continue;
    // A junction or link may lead back to a parent: it is not followed, nor listed.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
    // The item owns this path once it is inserted, and FreeOwnedData deletes it later. If the
    // insertion fails it is deleted right here.
    CDunmerePath* data = new CDunmerePath(base + fd.cFileName);
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, fd.cFileName, 0, 0, 0, 0, (LPARAM)data, hParent, TVI_LAST);
    if (!item) {
      delete data;
      continue;
    }
    made++;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) made += AddFolderTree(item, data->m_strPath, depth + 1);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
  // Done last, since an item without children cannot be expanded.
  tree.Expand(hParent, TVE_EXPAND);
  return made;
}

// Frees the data of everything below the item but not the item's own, which suits TVI_ROOT as the
// start.
void CCpcTreeView::FreeOwnedData(HTREEITEM hItem) {
  CTreeCtrl& tree = GetTreeCtrl();
  for (HTREEITEM child = tree.GetChildItem(hItem); child; child = tree.GetNextSiblingItem(child)) {
    FreeOwnedData(child);
    delete (CDunmerePath*)tree.GetItemData(child);
    // Cleared so that a later look at the item, or a second pass, finds null and not a deleted
    // path.
    tree.SetItemData(child, 0);
  }
}

void CCpcTreeView::OnDestroy() {
  // Must come before the base class, while the control can still be asked for its items.
  if (m_hOwnedRoot && m_hWnd) FreeOwnedData(m_hOwnedRoot);
  m_hOwnedRoot = nullptr;
  CTreeView::OnDestroy();
}

// The show and picture hints concern the other panes and change nothing here. Any hint not known
// to the tree just repaints it.
void CCpcTreeView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  if (lHint == DUNMERE_HINT_STYLE) {
    TakeFrameStyle();
    Invalidate();
  } else if (lHint != DUNMERE_HINT_SHOW && lHint != DUNMERE_HINT_PICTURE) {
    Invalidate();
  }
}

void CCpcTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  CDunmereDoc* doc = GetDocument();
  if (!doc || doc->m_nMode == DUNMERE_NOTHING) return;
  // The control may send the notification in either character form, and the message map leads both
  // here.
  HTREEITEM item = pNMHDR->code == TVN_SELCHANGEDW ? ((NMTREEVIEWW*)pNMHDR)->itemNew.hItem
                                                   : ((NMTREEVIEWA*)pNMHDR)->itemNew.hItem;
  if (!item) return;
  // The data is a group, a subgroup, "All" or a folder path, depending on the document's mode. The
  // tree is named as sender and so gets no hint itself.
  doc->UpdateAllViews(this, DUNMERE_HINT_SHOW, (CObject*)GetTreeCtrl().GetItemData(item));
}

void CCpcTreeView::OnUpdateProperties(CCmdUI* pCmdUI) {
  CDunmereDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  // Any item without children qualifies, which includes a folder in which nothing was listed.
  pCmdUI->Enable(doc && doc->m_nMode == DUNMERE_FOLDER && item && !tree.GetChildItem(item));
}

void CCpcTreeView::OnProperties() {
  CDunmereDoc* doc = GetDocument();
  CTreeCtrl& tree = GetTreeCtrl();
  HTREEITEM item = tree.GetSelectedItem();
  // The same conditions as in OnUpdateProperties are tested again, so the command does not depend
  // on the menu state having been refreshed.
  if (!doc || doc->m_nMode != DUNMERE_FOLDER || !item || tree.GetChildItem(item)) return;
  CDunmerePath* path = (CDunmerePath*)tree.GetItemData(item);
  if (path) run_package_dialog(this, path->m_strPath, nullptr, tree.GetItemText(item), nullptr);
}

void CCpcTreeView::OnFilePrintPreviewEx() {
  // The standard preview is used only when the extended one answers that it did not run.
  if (!DoPrintPreviewEx(this)) CView::OnFilePrintPreview();
}
