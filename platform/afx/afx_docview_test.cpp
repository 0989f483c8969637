// Tests of documents, views and frames in real windows: a frame made by a single-document
// template with a 1 x 3 static splitter (tree, list and scroll view), a tool bar from a
// type-241 resource and a status bar.  Pane texts and button states follow their update
// handlers at idle, the view-style menu shows its radio mark, the bar commands hide and show
// the bars, splitter columns are set and dragged, next and previous pane move the focus,
// UpdateAllViews skips the sender, a failing open leaves no frame, closing the main frame ends
// the loop, and a view prints into a metafile standing for the printer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxcview.h"
#include "afxext.h"
#include "afxpriv.h"
#include "afxres.h"

namespace {

// Drives real windows through one shared application object and checks what they show, because
// most results exist only in the controls and menus. OpenDocumentFile has the template make a
// document and a frame, whose OnCreateClient builds the three panes; commands sent to the frame
// then go to the active view before the frame's own map. Handlers read or write the globals below,
// so a test sets a global, triggers an update pass and reads the window back. Each test closes its
// main frame before it ends, since the next one needs the live counters at 0 and no main window.
const UINT IDR_TEST = 100;
// ID_PANE_TEST is no command: it names a status-bar pane, and the update handler mapped to it
// supplies that pane's text.
const UINT ID_RED = 0x8101, ID_GREEN = 0x8102, ID_PANE_TEST = 0x8200;

// Raised in the constructors and lowered in the destructors, so 0 after a close shows that the
// objects were deleted and not merely that their windows went.
int g_docsAlive = 0, g_framesAlive = 0;
std::string g_paneText = "first";
BOOL g_redEnabled = TRUE, g_greenChecked = FALSE;
// Compared with the id of each view-style item to place the radio mark; set by the list view's
// command handler or directly by a test.
UINT g_viewStyle = ID_VIEW_DETAILS;

// One entry for each OnUpdate call, in call order. The object pointer is borrowed and only
// compared, so it must not be followed after the document closes.
struct UpdateRecord {
  std::string view;
  LPARAM hint;
  CObject* object;
};
// Nothing in the views empties this list, so a test clears it right before the call it wants to
// measure.
std::vector<UpdateRecord> g_updates;

class CTestDoc : public CDocument {
  DECLARE_DYNCREATE(CTestDoc)
 public:
  CTestDoc() { ++g_docsAlive; }
  ~CTestDoc() override { --g_docsAlive; }
  BOOL OnOpenDocument(LPCSTR path) override {
    if (!CDocument::OnOpenDocument(path)) return FALSE;
    // Only the exact path "fail" is refused: strcmp gives 0 and the result is FALSE, while
    // "D:\\two" gives a non-zero value and TRUE.
    return strcmp(path, "fail") != 0;
  }
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

class CTestTreeView : public CTreeView {
  DECLARE_DYNCREATE(CTestTreeView)
 public:
  // The sender is not recorded; that a view was skipped shows only by its missing entry.
  void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override { g_updates.push_back({"tree", lHint, pHint}); }
};
IMPLEMENT_DYNCREATE(CTestTreeView, CTreeView)

class CTestListView : public CListView {
  DECLARE_DYNCREATE(CTestListView)
 public:
  void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override { g_updates.push_back({"list", lHint, pHint}); }

 protected:
  afx_msg void OnViewStyle(UINT nID) { g_viewStyle = nID; }
  // Runs once for each of the four items. With g_viewStyle at ID_VIEW_LIST the list item gets TRUE
  // and the other three FALSE, so the mark moves without anyone clearing the old one.
  afx_msg void OnUpdateViewStyle(CCmdUI* pCmdUI) { pCmdUI->SetRadio(pCmdUI->m_nID == g_viewStyle); }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestListView, CListView)
BEGIN_MESSAGE_MAP(CTestListView, CListView)
  ON_COMMAND_RANGE(ID_VIEW_SMALLICON, ID_VIEW_DETAILS, OnViewStyle)
  ON_UPDATE_COMMAND_UI(ID_VIEW_SMALLICON, OnUpdateViewStyle)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LARGEICON, OnUpdateViewStyle)
  ON_UPDATE_COMMAND_UI(ID_VIEW_LIST, OnUpdateViewStyle)
  ON_UPDATE_COMMAND_UI(ID_VIEW_DETAILS, OnUpdateViewStyle)
END_MESSAGE_MAP()

class CTestScrollView : public CScrollView {
  DECLARE_DYNCREATE(CTestScrollView)
 public:
  // Sets the mapping mode and an empty size before the first drawing. With 0 x 0 there is nothing
  // to scroll, which the first test checks through the missing WS_VSCROLL style.
  void OnInitialUpdate() override { SetScrollSizes(MM_TEXT, CSize(0, 0)); }
  void OnUpdate(CView*, LPARAM lHint, CObject* pHint) override { g_updates.push_back({"scroll", lHint, pHint}); }
  // Exactly one text call: the print test counts the text records of the page and expects 1.
  void OnDraw(CDC* pDC) override { pDC->TextOut(10, 10, "scroll view"); }
  CPoint lastOrigin;
  // The base must run first, since it moves the origin by the scroll position; the result is then
  // kept in lastOrigin for the test to compare.
  void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override {
    CScrollView::OnPrepareDC(pDC, pInfo);
    lastOrigin = pDC->GetViewportOrg();
  }

 protected:
  DECLARE_MESSAGE_MAP()
};
// Of the three test views only this one maps the print commands, so the tests send them to pane
// (0, 2) itself rather than to the frame.
IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)
BEGIN_MESSAGE_MAP(CTestScrollView, CScrollView)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CTestFrame)
 public:
  CTestFrame() { ++g_framesAlive; }
  ~CTestFrame() override { --g_framesAlive; }
  // The splitter and both bars are members, so they end with the frame object, which deletes
  // itself. No pointer to them may be used after CloseMainFrame.
  CSplitterWnd m_splitter;
  CToolBar m_toolBar;
  CStatusBar m_statusBar;

  // Called from CFrameWnd::OnCreate before the bars exist. It replaces the single view the base
  // would make from the context, so the view class given to the template is not what decides the
  // panes. FALSE makes the whole frame creation fail.
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    if (!m_splitter.CreateStatic(this, 1, 3)) return FALSE;
    // Panes are made from left to right, and the update test relies on the same order when it
    // expects "tree" before "scroll".
    if (!m_splitter.CreateView(0, 0, RUNTIME_CLASS(CTestTreeView), CSize(100, 100), pContext) ||
        !m_splitter.CreateView(0, 1, RUNTIME_CLASS(CTestListView), CSize(150, 100), pContext) ||
        !m_splitter.CreateView(0, 2, RUNTIME_CLASS(CTestScrollView), CSize(100, 100), pContext)) {
      // A later pane may fail after earlier ones were made; destroying the splitter takes those
      // with it before the failure is reported.
      m_splitter.DestroyWindow();
      return FALSE;
    }
    return TRUE;
  }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    // The base makes the client panes and does a first layout while no bar is there; the bars made
    // below take their room from the splitter afterwards.
    if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_toolBar.LoadToolBar(IDR_TEST))
      return -1;
    // The index in this array is the pane index used by the tests: 0 is the message pane, 1 the
    // test pane, 2 the caps indicator.
    static const UINT indicators[] = {ID_SEPARATOR, ID_PANE_TEST, ID_INDICATOR_CAPS, ID_INDICATOR_NUM};
    if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 4)) return -1;
    m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    // Puts the bar at the top and lays the frame out again, so it comes after the bar has its
    // buttons and thus its height.
    DockControlBar(&m_toolBar);
    return 0;
  }
  afx_msg void OnRed() {}
  afx_msg void OnGreen() {}
  afx_msg void OnUpdateRed(CCmdUI* pCmdUI) { pCmdUI->Enable(g_redEnabled); }
  afx_msg void OnUpdateGreen(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_greenChecked); }
  afx_msg void OnUpdatePane(CCmdUI* pCmdUI) {
    // A disabled status pane shows no text, so the pane is enabled along with setting it.
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(g_paneText.c_str());
  }
  DECLARE_MESSAGE_MAP()
};
// Bar toggles, key indicators and pane commands are not listed here; they are found in CFrameWnd's
// map through the base-class link.
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_COMMAND(ID_RED, OnRed)
  ON_COMMAND(ID_GREEN, OnGreen)
  ON_UPDATE_COMMAND_UI(ID_RED, OnUpdateRed)
  ON_UPDATE_COMMAND_UI(ID_GREEN, OnUpdateGreen)
  ON_UPDATE_COMMAND_UI(ID_PANE_TEST, OnUpdatePane)
END_MESSAGE_MAP()

CTestApp theApp;

struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    // Without buffering, output printed before a crash is not lost.
    setvbuf(stdout, nullptr, _IONBF, 0);
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    theApp.SetRegistryKey("TarnboxAfxDocViewTest");
    // The one template serves all tests, and id 100 names the frame's title string, menu and tool
    // bar alike. The application object owns the template.
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_TEST, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                                 RUNTIME_CLASS(CTestTreeView)));
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Handles what is queued (bounded in time: tool tips keep timers running).
void Pump() {
  DWORD until = ::GetTickCount() + 300;
  MSG msg;
  // The message is only looked at here and AfxPumpMessage removes it, so it takes the normal path
  // through translation and dispatch. An empty queue ends the loop before the 300 ms are over.
  while (::GetTickCount() < until && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // The quit message stays in the queue, where a later Run can still find it.
    if (msg.message == WM_QUIT) return;
    AfxPumpMessage();
  }
}

// Closes the main frame and runs the loop until it ends (the quit it posts).
void CloseMainFrame() {
  // Posted rather than sent, so that the close is handled inside Run: OnClose has the document
  // destroy its frames, and the main window's OnNcDestroy posts the quit that makes Run return.
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->PostMessage(WM_CLOSE);
  theApp.Run();
}

// Asks the control itself instead of the CStatusBar object, so the test sees what the window
// really holds.
CString PaneText(CStatusBar& bar, int i) {
  char buf[256] = "";
  ::SendMessageA(bar.m_hWnd, SB_GETTEXTA, (WPARAM)i, (LPARAM)buf);
  return buf;
}

CTestFrame* MainFrame() { return DYNAMIC_DOWNCAST(CTestFrame, theApp.m_pMainWnd); }

}  // namespace

// The steps build on each other: later ones use the active view, column widths and bar states left
// by earlier ones, so their order matters.
TEST(DocViewTest, TemplateMakesFrameViewsAndBars) {
  CDocument* pDoc = theApp.OpenDocumentFile("C:\\games\\one.zip");
  ASSERT_NE(nullptr, pDoc);
  CTestFrame* f = MainFrame();
  ASSERT_NE(nullptr, f) << "the template's frame became the main window";
  EXPECT_STREQ("one.zip", pDoc->GetTitle());
  CString text;
  f->GetWindowText(text);
  EXPECT_STREQ("one.zip - DocView Test", text) << "add-to-title with the prefix (thick frame) style";
  f->ModifyStyle(FWS_ADDTOTITLE | FWS_PREFIXTITLE, 0);
  // Called directly because changing the style bits does not rewrite the title; only an update
  // pass does.
  f->OnUpdateFrameTitle(TRUE);
  f->GetWindowText(text);
  EXPECT_STREQ("one.zip", text) << "without both styles the document's title alone";

  // Views: three panes of the document, the first active.
  CSplitterWnd& sp = f->m_splitter;
  CWnd* tree = sp.GetPane(0, 0);
  CWnd* list = sp.GetPane(0, 1);
  CWnd* scroll = sp.GetPane(0, 2);
  ASSERT_TRUE(tree && list && scroll);
  EXPECT_TRUE(tree->IsKindOf(RUNTIME_CLASS(CTestTreeView)));
  // No test code chose this view: InitialUpdateFrame searched the splitter for its first pane and
  // made it active.
  EXPECT_EQ(tree, f->GetActiveView());
  EXPECT_EQ(pDoc, f->GetActiveDocument());
  int nViews = 0;
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos; pDoc->GetNextView(pos)) ++nViews;
  EXPECT_EQ(3, nViews);

  // Idle: the status pane and the tool-bar buttons follow their handlers; "Ready" comes from
  // the class library's own strings although this program fills the same string block.
  for (int round = 0; round < 2; round++) {
    // Round 0 disables red and checks green, round 1 reverses both and changes the text, so a
    // state left over from the first round cannot pass the second.
    g_paneText = round ? "second" : "first";
    g_redEnabled = round ? TRUE : FALSE;
    g_greenChecked = round ? FALSE : TRUE;
    theApp.OnIdle(0);
    EXPECT_STREQ(g_paneText.c_str(), PaneText(f->m_statusBar, 1)) << round;
    // The double negation brings BOOL values and message results to 0 or 1 before they are
    // compared.
    EXPECT_EQ(!!g_redEnabled, !!f->m_toolBar.SendMessage(TB_ISBUTTONENABLED, ID_RED)) << round;
    EXPECT_EQ(!!g_greenChecked, !!f->m_toolBar.SendMessage(TB_ISBUTTONCHECKED, ID_GREEN)) << round;
  }
  EXPECT_STREQ("Ready", PaneText(f->m_statusBar, 0));
  EXPECT_EQ(f->m_toolBar.GetCount(), 4);
  EXPECT_STREQ("CAP", f->m_statusBar.GetPaneText(2));

  // Fly-by prompt of a command in the message pane.
  f->SendMessage(WM_SETMESSAGESTRING, ID_RED);
  EXPECT_STREQ("Red command", PaneText(f->m_statusBar, 0));
  f->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);

  // The view-style radio mark and the bar check marks in the menu.
  f->SetActiveView((CView*)list);
  CMenu* pView = CMenu::FromHandle(::GetSubMenu(::GetMenu(f->m_hWnd), 1));
  g_viewStyle = ID_VIEW_LIST;
  // Sent by hand, so the frame runs the update handlers for this popup without a menu opening and
  // waiting for input.
  f->SendMessage(WM_INITMENUPOPUP, (WPARAM)pView->m_hMenu, 1);
  MENUITEMINFOA mii = {};
  mii.cbSize = sizeof(mii);
  mii.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(::GetMenuItemInfoA(pView->m_hMenu, ID_VIEW_LIST, FALSE, &mii));
  EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(mii.fState & MFS_CHECKED);
  ASSERT_TRUE(::GetMenuItemInfoA(pView->m_hMenu, ID_VIEW_DETAILS, FALSE, &mii));
  EXPECT_FALSE(mii.fState & MFS_CHECKED);
  EXPECT_EQ((UINT)MF_CHECKED, ::GetMenuState(pView->m_hMenu, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);

  // The bar commands hide and show the bars; the splitter takes the room.
  CRect before;
  sp.GetWindowRect(&before);
  f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_FALSE(f->m_toolBar.IsWindowVisible());
  CRect after;
  sp.GetWindowRect(&after);
  // The tool bar sits above the splitter, so hiding it moves the splitter's top edge up, to a
  // smaller screen coordinate.
  EXPECT_LT(after.top, before.top);
  // Menu marks are refreshed only when the popup is initialized, so this must be repeated after
  // the command.
  f->SendMessage(WM_INITMENUPOPUP, (WPARAM)pView->m_hMenu, 1);
  EXPECT_EQ(0u, ::GetMenuState(pView->m_hMenu, ID_VIEW_TOOLBAR, MF_BYCOMMAND) & MF_CHECKED);
  f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
  EXPECT_TRUE(f->m_toolBar.IsWindowVisible());
  f->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_FALSE(f->m_statusBar.IsWindowVisible());
  f->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
  EXPECT_TRUE(f->m_statusBar.IsWindowVisible());

  // Splitter columns: set, read back, dragged.
  sp.SetColumnInfo(0, 120, 10);
  // SetColumnInfo only stores the widths; the panes move when the layout is recalculated.
  sp.RecalcLayout();
  int cur = 0, min = 0;
  sp.GetColumnInfo(0, cur, min);
  EXPECT_EQ(120, cur);
  EXPECT_EQ(10, min);
  CRect listRect;
  list->GetWindowRect(&listRect);
  sp.ScreenToClient(&listRect);
  EXPECT_EQ(120 + sp.m_cxSplitterGap, listRect.left);
  // The middle of the bar between columns 0 and 1, in splitter client coordinates.
  int barX = 120 + sp.m_cxSplitterGap / 2;
  sp.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 40));
  sp.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 25, 40));
  // Only the last position counts: 120 + 40 gives 160, and the stop at 25 must not be added to it.
  sp.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 40, 40));
  sp.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(barX + 40, 40));
  Pump();
  sp.GetColumnInfo(0, cur, min);
  EXPECT_EQ(160, cur) << "dragged 40 pixels right";
  sp.GetColumnInfo(1, cur, min);
  EXPECT_EQ(150, cur) << "the next column keeps its width";

  // Next and previous pane move the focus (and wrap).
  f->SetActiveView((CView*)tree);
  tree->SetFocus();
  f->SendMessage(WM_COMMAND, ID_NEXT_PANE);
  EXPECT_EQ(list->m_hWnd, ::GetFocus());
  EXPECT_EQ(list, f->GetActiveView());
  f->SendMessage(WM_COMMAND, ID_PREV_PANE);
  EXPECT_EQ(tree->m_hWnd, ::GetFocus());
  f->SendMessage(WM_COMMAND, ID_PREV_PANE);
  EXPECT_EQ(scroll->m_hWnd, ::GetFocus()) << "previous of the first is the last";

  // UpdateAllViews: every view but the sender, with hint and object.
  g_updates.clear();
  // The document serves as the hint object only because it is a CObject at hand; the test compares
  // the pointer and nothing else.
  CObject* pHint = pDoc;
  pDoc->UpdateAllViews((CView*)list, '{', pHint);
  ASSERT_EQ(2u, g_updates.size());
  EXPECT_EQ("tree", g_updates[0].view);
  EXPECT_EQ("scroll", g_updates[1].view);
  for (const UpdateRecord& u : g_updates) {
    EXPECT_EQ('{', u.hint);
    EXPECT_EQ(pHint, u.object);
  }

  // The scrolling view: a size of 0 shows no bars; a large drawing scrolls and moves the
  // drawing origin.
  CTestScrollView* sv = (CTestScrollView*)scroll;
  EXPECT_FALSE(sv->GetStyle() & WS_VSCROLL);
  sv->SetScrollSizes(MM_TEXT, CSize(2000, 3000));
  sv->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  CPoint pos = sv->GetScrollPosition();
  EXPECT_GT(pos.y, 0);
  CClientDC dc(sv);
  sv->OnPrepareDC(&dc);
  EXPECT_EQ(-pos.y, sv->lastOrigin.y);

  f->UpdateWindow();
  Pump();
  int colours = SaveWindowBitmap(f->m_hWnd, "afx_docview.bmp");
  EXPECT_GE(colours, 4) << "the frame, its bars and panes were drawn";

  // Closing the main frame closes the document and ends the loop.
  CloseMainFrame();
  EXPECT_EQ(0, g_docsAlive);
  EXPECT_EQ(0, g_framesAlive);
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
}

TEST(DocViewTest, FailedOpenLeavesNoFrameAndReopenMakesNewOnes) {
  EXPECT_EQ(nullptr, theApp.OpenDocumentFile("fail"));
  EXPECT_EQ(0, g_framesAlive) << "the frame made for the failed open is gone";
  EXPECT_EQ(0, g_docsAlive);
  // Must be null again, so that the frame of the next successful open can become the main window.
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
  for (int i = 0; i < 2; i++) {
    // The title is the last part of the path, and a closing backslash does not count: "D:\\one\\"
    // gives "one".
    CDocument* pDoc = theApp.OpenDocumentFile(i ? "D:\\two" : "D:\\one\\");
    ASSERT_NE(nullptr, pDoc) << i;
    EXPECT_STREQ(i ? "two" : "one", pDoc->GetTitle());
    EXPECT_EQ(1, g_framesAlive);
    CloseMainFrame();
    EXPECT_EQ(0, g_framesAlive);
    EXPECT_EQ(0, g_docsAlive);
  }
}

namespace {
// Collects the print comments and counts the text runs of a metafile.
int CALLBACK ReadPrintRecord(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  // The pointer must be to a pair of exactly this type: first the list for the comments, second
  // the counter for the text records.
  auto* p = reinterpret_cast<std::pair<std::vector<std::string>*, int*>*>(data);
  if (rec->iType == EMR_GDICOMMENT) {
    const EMRGDICOMMENT* c = (const EMRGDICOMMENT*)rec;
    // The comment data has no terminating zero, so its length comes from cbData.
    p->first->push_back(std::string((const char*)c->Data, c->cbData));
  } else if (rec->iType == EMR_EXTTEXTOUTW || rec->iType == EMR_EXTTEXTOUTA) {
    ++*p->second;
  }
  // A non-zero result continues the enumeration; 0 would stop it at the first record.
  return 1;
}
}  // namespace

TEST(DocViewTest, ViewPrintsIntoMetafilePrinter) {
  ASSERT_NE(nullptr, theApp.OpenDocumentFile("E:\\print.me"));
  CTestFrame* f = MainFrame();
  ASSERT_NE(nullptr, f);
  HDC screen = ::GetDC(nullptr);
  // Without a file name the metafile is kept in memory; the screen serves only as the reference
  // device.
  HDC meta = ::CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
  ::ReleaseDC(nullptr, screen);
  CPrintDialog::SetPresetPrinterDC(meta);
  // SendMessage returns when the print job is done, so the metafile can be closed right after it.
  f->m_splitter.GetPane(0, 2)->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  // Cleared before the metafile is closed, because closing ends the device context and a later
  // print must not find it.
  CPrintDialog::SetPresetPrinterDC(nullptr);
  HENHMETAFILE h = ::CloseEnhMetaFile(meta);
  ASSERT_NE(nullptr, h);
  std::vector<std::string> marks;
  int texts = 0;
  std::pair<std::vector<std::string>*, int*> data(&marks, &texts);
  ::EnumEnhMetaFile(nullptr, h, ReadPrintRecord, &data, nullptr);
  ::DeleteEnhMetaFile(h);
  std::vector<std::string> want = {"AFXPRINT StartDoc print.me", "AFXPRINT StartPage", "AFXPRINT EndPage",
                                   "AFXPRINT EndDoc"};
  EXPECT_EQ(want, marks) << "a document of unknown length prints one page";
  EXPECT_EQ(1, texts);
  CloseMainFrame();
}

TEST(DocViewTest, ClassLibraryPreviewTakesOverTheFrameAndGivesItBack) {
  ASSERT_NE(nullptr, theApp.OpenDocumentFile("E:\\preview.me"));
  CTestFrame* f = MainFrame();
  ASSERT_NE(nullptr, f);
  HDC screen = ::GetDC(nullptr);
  HDC meta = ::CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
  ::ReleaseDC(nullptr, screen);
  CPrintDialog::SetPresetPrinterDC(meta);
  CView* scroll = (CView*)f->m_splitter.GetPane(0, 2);
  // The menu and the active view are remembered here, to be compared with what the frame has after
  // the preview.
  HMENU hMenu = ::GetMenu(f->m_hWnd);
  CView* active = f->GetActiveView();
  scroll->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
  CPreviewView* pv = DYNAMIC_DOWNCAST(CPreviewView, f->GetActiveView());
  ASSERT_NE(nullptr, pv);
  EXPECT_FALSE(f->m_splitter.IsWindowVisible());
  EXPECT_FALSE(f->m_toolBar.IsWindowVisible());
  EXPECT_FALSE(f->m_statusBar.IsWindowVisible());
  EXPECT_EQ(nullptr, ::GetMenu(f->m_hWnd));
  ASSERT_NE(nullptr, ::GetDlgItem(f->m_hWnd, AFX_IDW_PREVIEW_BAR));
  pv->UpdateWindow();
  EXPECT_EQ(1u, pv->GetPageShown(0));
  EXPECT_NE(nullptr, pv->GetPageMetafile(0));
  // Not zoomed the page fits; zoomed it is larger than the view, which scrolls over it, and
  // zooming out again brings the whole page back without scroll bars.
  CRect client;
  EXPECT_EQ(CSize(0, 0), pv->GetTotalSize());
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  // Read after zooming, since scroll bars that appear make the client area smaller.
  pv->GetClientRect(&client);
  CSize zoomed = pv->GetTotalSize();
  EXPECT_GT(zoomed.cy, client.Height());
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMIN);
  EXPECT_GT(pv->GetTotalSize().cy, zoomed.cy) << "the second zoom step is larger";
  pv->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_GT(pv->GetScrollPosition().y, 0);
  pv->SendMessage(WM_VSCROLL, SB_BOTTOM);
  pv->GetClientRect(&client);
  // The lowest position shows the page's last line at the view's bottom edge: a page 3000 high in
  // a view of 600 would stop at 2400.
  EXPECT_EQ(pv->GetTotalSize().cy - client.Height(), pv->GetScrollPosition().y);
  pv->UpdateWindow();
  EXPECT_EQ(1u, pv->GetPageShown(0)) << "a scrolled, zoomed page is still drawn";
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
  // Two steps in need two steps out before the total size is 0 x 0 again.
  pv->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_ZOOMOUT);
  EXPECT_EQ(CSize(0, 0), pv->GetTotalSize());
  EXPECT_EQ(CPoint(0, 0), pv->GetScrollPosition());
  EXPECT_EQ(0, ::GetWindowLongA(pv->m_hWnd, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
  // Closing the frame in preview ends the preview only.
  f->SendMessage(WM_CLOSE);
  EXPECT_EQ(f, MainFrame());
  EXPECT_TRUE(f->m_splitter.IsWindowVisible());
  EXPECT_TRUE(f->m_toolBar.IsWindowVisible());
  EXPECT_EQ(hMenu, ::GetMenu(f->m_hWnd));
  EXPECT_EQ(nullptr, ::GetDlgItem(f->m_hWnd, AFX_IDW_PREVIEW_BAR));
  EXPECT_EQ(active, f->GetActiveView()) << "the view active before the preview";
  CPrintDialog::SetPresetPrinterDC(nullptr);
  ::DeleteEnhMetaFile(::CloseEnhMetaFile(meta));
  // The preview has cleared the close procedure, so this time the same message closes the document
  // and the frame.
  CloseMainFrame();
}
