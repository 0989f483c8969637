// Tests of the browser in real windows, hosted in this test program: the document template
// opens the collections and folders that dunmere_fixtures.py made, and the test drives the
// tree, list and picture panes through their controls and commands.  Covered: the tree of
// groups, subgroups and "All"; the list of a tree node; the title and the picture of the
// selected game (found by its file-name form, in snap.zip, or again after the screenshot
// folder changes); zoom, copy, properties and printing of the picture; the frame's font and
// colours, its status pane, next pane on Shift+Tab, the commands without a handler, F11;
// the settings written on closing and read on opening; folder mode; the message loop's
// idle wait.  Registry values live under a test profile of their own, removed at both ends.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "app.h"
#include "app_test_util.h"
#include "dbkit.h"
#include "dunmere_views.h"
#include "profile_store.h"
#include "resource.h"
#include "uihelpers.h"

static CRecordingApp theApp;

namespace {

const char kProfile[] = "V97.00.00";

std::string ProfileKey() { return std::string("Software\\Dadavari\\") + theApp.m_pszAppName + "\\" + kProfile; }
std::string DunmereKey() { return ProfileKey() + "\\Dunmere"; }

void ClearProfile() { ::RegDeleteTreeA(HKEY_CURRENT_USER, ProfileKey().c_str()); }

std::string Fixture(const char* name) {
  std::string s = std::string(DUNMERE_FIXTURES) + "/" + name;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

struct Environment : ::testing::Environment {
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    dbk_start(10, 10, 12, 3000, 0xFC00);
    char temp[MAX_PATH];
    ::GetTempPathA(sizeof temp, temp);
    work = std::string(temp) + "tarnbox_dunmere_test";
    ::CreateDirectoryA(work.c_str(), nullptr);
    theApp.m_pWorkFolder = fs_open_context(work.c_str());
    SetRegistryKeyAndProfile(&theApp, "Dadavari", kProfile);
    ClearProfile();
    SetRegistryKeyAndProfile(&theApp, "Dadavari", kProfile);
    theApp.RegisterDunmereTemplate();
  }
  void TearDown() override {
    ClearProfile();
    if (theApp.m_pWorkFolder) fs_close_context(&theApp.m_pWorkFolder);
    dbk_stop();
  }
  std::string work;
};
Environment* const g_env = (Environment*)::testing::AddGlobalTestEnvironment(new Environment);

// Handles what is queued, drops the loop's quit, and runs the idle updates.
void Pump(DWORD ms = 150) {
  DWORD until = ::GetTickCount() + ms;
  MSG msg;
  do {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (!theApp.PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
    }
    for (LONG n = 0; theApp.OnIdle(n); n++) {
    }
    ::Sleep(5);
  } while (::GetTickCount() < until);
}

// The browser on a path, with the screenshot folder given (empty: none).
CFrame* Open(const std::string& path, const std::string& snaps = Fixture("snaps")) {
  theApp.m_strScreenShotFolder = snaps.c_str();
  theApp.m_bScreenShot = 1;
  theApp.m_pMainWnd = nullptr;
  if (!theApp.OpenDocumentFile(path.c_str())) return nullptr;
  Pump();
  return DYNAMIC_DOWNCAST(CFrame, theApp.m_pMainWnd);
}

void Close(CFrame* frame) {
  if (frame && ::IsWindow(frame->m_hWnd)) frame->SendMessage(WM_CLOSE);
  Pump(50);
}

CCpcTreeView* Tree(CFrame* f) { return DYNAMIC_DOWNCAST(CCpcTreeView, f->m_wndSplitter.GetPane(0, 0)); }
CCpcZipView* List(CFrame* f) { return f->GetListView(); }
CPngView* Picture(CFrame* f) { return f->GetPictureView(); }

// The tree's items as "name(child,child) name ..." in display order.
std::string TreeText(CTreeCtrl& tree, HTREEITEM parent = TVI_ROOT) {
  std::string s;
  for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
    if (!s.empty()) s += " ";
    s += (LPCSTR)tree.GetItemText(i);
    if (tree.GetChildItem(i)) s += "(" + TreeText(tree, i) + ")";
  }
  return s;
}

HTREEITEM FindItem(CTreeCtrl& tree, const char* text, HTREEITEM parent = TVI_ROOT) {
  for (HTREEITEM i = tree.GetChildItem(parent); i; i = tree.GetNextSiblingItem(i)) {
    if (tree.GetItemText(i) == text) return i;
    if (HTREEITEM found = FindItem(tree, text, i)) return found;
  }
  return nullptr;
}

// Selects a tree item by text (a path "Group/Subgroup" looks below the group).
void SelectNode(CFrame* f, const char* text) {
  CTreeCtrl& tree = Tree(f)->GetTreeCtrl();
  std::string t = text;
  HTREEITEM item;
  size_t slash = t.find('/');
  if (slash != std::string::npos) {
    HTREEITEM group = FindItem(tree, t.substr(0, slash).c_str());
    item = group ? FindItem(tree, t.substr(slash + 1).c_str(), group) : nullptr;
  } else {
    item = FindItem(tree, text);
  }
  ASSERT_NE(nullptr, item) << text;
  tree.SelectItem(item);
  Pump(30);
}

std::vector<std::string> ListTitles(CFrame* f) {
  std::vector<std::string> v;
  CListCtrl& list = List(f)->GetListCtrl();
  for (int i = 0; i < list.GetItemCount(); i++) v.push_back((LPCSTR)list.GetItemText(i, 0));
  return v;
}

int SelectedItem(CFrame* f) { return get_selected_item(&List(f)->GetListCtrl()); }

void SelectGame(CFrame* f, const char* title) {
  std::vector<std::string> titles = ListTitles(f);
  for (size_t i = 0; i < titles.size(); i++)
    if (titles[i] == title) {
      ListCtrlSelectItem(&List(f)->GetListCtrl(), (int)i, TRUE, TRUE);
      Pump(30);
      return;
    }
  ADD_FAILURE() << "no game " << title;
}

CString WindowText(CWnd* w) {
  CString s;
  w->GetWindowText(s);
  return s;
}

// The colour the picture file of a stem was made with (colours.txt).
COLORREF FixtureColour(const char* stem) {
  FILE* f = fopen(Fixture("colours.txt").c_str(), "r");
  if (!f) return (COLORREF)-1;
  char line[256];
  COLORREF c = (COLORREF)-1;
  while (fgets(line, sizeof line, f)) {
    char* tab = strchr(line, '\t');
    if (!tab) continue;
    *tab = 0;
    int r, g, b;
    if (!strcmp(line, stem) && sscanf(tab + 1, "%d %d %d", &r, &g, &b) == 3) c = RGB(r, g, b);
  }
  fclose(f);
  return c;
}

// The colour at the centre of the picture pane as drawn.
COLORREF PaneCentre(CWnd* pane) {
  pane->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  CRect r;
  pane->GetClientRect(&r);
  HDC dc = ::GetDC(pane->m_hWnd);
  COLORREF c = ::GetPixel(dc, r.Width() / 2, r.Height() / 2);
  ::ReleaseDC(pane->m_hWnd, dc);
  return c;
}

BOOL CommandEnabled(CCmdTarget* target, UINT id) {
  struct Probe : CCmdUI {
    BOOL enabled = TRUE;  // a command with a handler and no update handler stays enabled
    void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}
  } probe;
  probe.m_nID = id;
  probe.DoUpdate(target, TRUE);
  return probe.enabled;
}

std::string RegText(const std::string& key, const char* name) {
  char buffer[512] = "";
  DWORD size = sizeof buffer;
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return "<missing>";
  return buffer;
}

int RegInt(const std::string& key, const char* name) {
  DWORD value = 0, size = sizeof value;
  if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return -12345;
  return (int)value;
}

void SaveShot(CWnd* w, const char* name) {
  std::string path = std::string(DUNMERE_SHOTS) + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  w->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Pump(100);
  EXPECT_GT(SaveWindowBitmap(w->m_hWnd, path.c_str()), 2) << name;
}

// ---------------------------------------------------------------------------------------------

TEST(DunmereBrowser, TreeListTitleAndPicture) {
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  f->MoveWindow(0, 0, 1000, 600);
  Pump();
  // Types in name order with "All" among them; subtypes sorted; the empty subtype left out.
  EXPECT_EQ("Adventure(Text) All Arcade(Platform Shoot Sport) Puzzle(Logic Maze)", TreeText(Tree(f)->GetTreeCtrl()));
  // The title is the collection's name (followed by the game the list selected at its start).
  EXPECT_STREQ("games.zip", ((CDunmereDoc*)f->GetActiveDocument())->m_strBaseTitle);
  EXPECT_EQ(0, WindowText(f).Find("games.zip")) << (LPCSTR)WindowText(f);
  EXPECT_EQ(List(f), f->GetActiveView()) << "the list pane has the focus after the start";

  struct Node {
    const char* node;
    std::vector<std::string> titles;
  } nodes[] = {
      {"Arcade", {"Rick Dangerous", "Zorblax", "Rick: Part 2", "Delta Force", "Golf Pro"}},
      {"Arcade/Shoot", {"Zorblax", "Delta Force"}},
      {"Adventure", {"Beta Quest", "Epsilon", "Hotel Spy"}},
      {"All", {"Rick Dangerous", "Zorblax", "Alpha Mine", "Rick: Part 2", "Beta Quest", "Gamma Maze", "Delta Force",
               "Epsilon", "Foxtrot", "Golf Pro", "Hotel Spy", ""}},
  };
  for (const Node& n : nodes) {
    SelectNode(f, n.node);
    EXPECT_EQ(n.titles, ListTitles(f)) << n.node;
  }

  // A game: its title in the window title, its picture centred in the pane.
  struct Game {
    const char* title;
    const char* stem;
    const char* path_end;
  } games[] = {
      {"Zorblax", "Zorblax", "snaps\\Zorblax.png"},
      {"Rick: Part 2", "Rick_ Part 2", "snaps\\Rick_ Part 2.png"},
      {"Golf Pro", "Golf Pro", "snaps\\snap.zip\\Golf Pro.png"},
  };
  for (const Game& g : games) {
    SelectGame(f, g.title);
    EXPECT_STREQ(("games.zip - " + std::string(g.title)).c_str(), WindowText(f)) << g.title;
    std::string path = (LPCSTR)Picture(f)->m_picture.strPath;
    EXPECT_EQ(g.path_end, path.substr(path.size() > strlen(g.path_end) ? path.size() - strlen(g.path_end) : 0))
        << g.title;
    EXPECT_EQ(FixtureColour(g.stem), PaneCentre(Picture(f))) << g.title;
  }
  SaveShot(f, "dunmere_game.bmp");
  // Selecting the third of all twelve games: the status pane.
  SelectNode(f, "All");
  ListCtrlSelectItem(&List(f)->GetListCtrl(), 2, TRUE, TRUE);
  Pump(60);
  EXPECT_STREQ("   3 /   12", f->m_wndStatusBar.GetPaneText(1));
  // The game without a title: no picture.
  ListCtrlSelectItem(&List(f)->GetListCtrl(), 11, TRUE, TRUE);
  Pump(30);
  EXPECT_EQ(nullptr, Picture(f)->m_picture.hBitmap);
  Close(f);
}

// The stretches a print made into a metafile: how many, and the last one's destination.
struct Stretch {
  int count = 0;
  RECT dest = {0, 0, 0, 0};
};

int CALLBACK ReadStretch(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  if (rec->iType == EMR_STRETCHBLT) {
    const EMRSTRETCHBLT* s = (const EMRSTRETCHBLT*)rec;
    Stretch* out = (Stretch*)data;
    out->count++;
    out->dest = {s->xDest, s->yDest, s->xDest + s->cxDest, s->yDest + s->cyDest};
  }
  return 1;
}

void CALLBACK CloseMainFrame(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->PostMessage(WM_CLOSE);
}

TEST(DunmereBrowser, PicturePane) {
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  CPngView* p = Picture(f);
  SelectNode(f, "All");
  SelectGame(f, "Zorblax");
  ASSERT_NE(nullptr, p->m_picture.hBitmap);
  EXPECT_EQ(1.0, p->m_picture.dZoom);
  for (int i = 0; i < 3; i++) {
    EXPECT_TRUE(CommandEnabled(p, ID_DUNMERE_ZOOM_IN)) << i;
    p->SendMessage(WM_COMMAND, ID_DUNMERE_ZOOM_IN);
  }
  EXPECT_EQ(8.0, p->m_picture.dZoom);
  EXPECT_FALSE(CommandEnabled(p, ID_DUNMERE_ZOOM_IN));
  EXPECT_TRUE(CommandEnabled(p, ID_DUNMERE_ZOOM_OUT));
  EXPECT_EQ(CSize(512, 320), p->GetTotalSize());
  // The zoom stays for the next picture.
  SelectGame(f, "Alpha Mine");
  EXPECT_EQ(8.0, p->m_picture.dZoom);
  EXPECT_EQ(CSize(512, 320), p->GetShownSize());
  p->SendMessage(WM_COMMAND, ID_DUNMERE_ZOOM_OUT);
  EXPECT_EQ(4.0, p->m_picture.dZoom);

  // Copy: a device-independent bitmap of the picture's size.
  p->SendMessage(WM_COMMAND, ID_EDIT_COPY);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HGLOBAL dib = (HGLOBAL)::GetClipboardData(CF_DIB);
  ASSERT_NE(nullptr, dib);
  const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)::GlobalLock(dib);
  EXPECT_EQ(64, h->biWidth);
  EXPECT_EQ(40, abs(h->biHeight));
  ::GlobalUnlock(dib);
  ::CloseClipboard();

  // Properties: the text values, then the size; a picture without text shows only the size.
  EXPECT_STREQ("Title:\tAlpha Mine\nAuthor:\tOcean\nWidth:\t64 pixels\nHeight:\t40 pixels\n", p->GetPropertiesText());
  EXPECT_STREQ((std::string((LPCSTR)p->m_picture.strPath) + " - Created by Ocean").c_str(), p->GetToolTipText());
  SelectGame(f, "Hotel Spy");
  EXPECT_STREQ("Width:\t64 pixels\nHeight:\t40 pixels\n", p->GetPropertiesText());
  EXPECT_STREQ(p->m_picture.strPath, p->GetToolTipText()) << "no author, no credit";

  // Printing into a page fits the picture keeping its aspect, at the top left.
  struct Page {
    int cx, cy;
    CRect fitted;
  } pages[] = {{640, 800, CRect(0, 0, 640, 400)}, {1000, 400, CRect(0, 0, 640, 400)}, {320, 200, CRect(0, 0, 320, 200)}};
  for (const Page& pg : pages) EXPECT_EQ(pg.fitted, p->GetPrintRect(pg.cx, pg.cy)) << pg.cx << "x" << pg.cy;
  HDC screen = ::GetDC(nullptr);
  HDC meta = ::CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
  const int horz = ::GetDeviceCaps(meta, HORZRES), vert = ::GetDeviceCaps(meta, VERTRES);
  ::ReleaseDC(nullptr, screen);
  CPrintDialog::SetPresetPrinterDC(meta);
  p->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
  CPrintDialog::SetPresetPrinterDC(nullptr);
  HENHMETAFILE recorded = ::CloseEnhMetaFile(meta);
  Stretch stretch;
  ::EnumEnhMetaFile(nullptr, recorded, ReadStretch, &stretch, nullptr);
  ::DeleteEnhMetaFile(recorded);
  EXPECT_EQ(1, stretch.count);
  EXPECT_EQ(p->GetPrintRect(horz, vert), CRect(stretch.dest));
  EXPECT_TRUE(stretch.dest.right == horz || stretch.dest.bottom == vert) << "the picture fills the page one way";
  Close(f);
}

TEST(DunmereBrowser, SnapArchiveFollowsTheScreenshotFolder) {
  // A second folder whose snap.zip holds Golf Pro in another colour.
  std::string other = g_env->work + "\\othersnaps";
  ::CreateDirectoryA(other.c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA(Fixture("snaps/snap.zip").c_str(), (other + "\\snap.zip").c_str(), FALSE));
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  SelectNode(f, "All");
  SelectGame(f, "Golf Pro");
  EXPECT_EQ(Fixture("snaps") + "\\snap.zip\\Golf Pro.png", std::string((LPCSTR)Picture(f)->m_picture.strPath));
  theApp.m_strScreenShotFolder = other.c_str();
  SelectGame(f, "Zorblax");
  SelectGame(f, "Golf Pro");
  EXPECT_EQ(other + "\\snap.zip\\Golf Pro.png", std::string((LPCSTR)Picture(f)->m_picture.strPath))
      << "the archive of the new folder, not the one first opened";
  Close(f);
}

TEST(DunmereBrowser, FrameStyleCommandsAndKeys) {
  // Started with other colours in the "Font" key.
  LOGFONTA lf = {};
  lstrcpyA(lf.lfFaceName, "Courier New");
  lf.lfHeight = -13;
  const COLORREF green = RGB(0, 128, 0), white = RGB(255, 255, 255);
  {
    HKEY key = theApp.GetSectionKey("Dunmere");
    ASSERT_TRUE(SaveWindowFont(key, "Font", &lf, &white, &green));
    ::RegCloseKey(key);
  }
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  HWND tree = Tree(f)->m_hWnd, list = List(f)->m_hWnd;
  EXPECT_EQ(green, (COLORREF)::SendMessageA(tree, TVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(green, (COLORREF)::SendMessageA(list, LVM_GETBKCOLOR, 0, 0));
  f->SendMessage(WM_COMMAND, ID_DUNMERE_DEFAULT_FONT);
  Pump(30);
  EXPECT_EQ(RGB(0, 0, 255), (COLORREF)::SendMessageA(tree, TVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(RGB(255, 255, 0), (COLORREF)::SendMessageA(tree, TVM_GETTEXTCOLOR, 0, 0));
  EXPECT_EQ(RGB(0, 0, 255), (COLORREF)::SendMessageA(list, LVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(RGB(255, 255, 0), (COLORREF)::SendMessageA(list, LVM_GETTEXTCOLOR, 0, 0));
  EXPECT_EQ(RGB(0, 0, 255), Picture(f)->m_crBack);
  EXPECT_EQ(FW_BOLD, f->m_lf.lfWeight);

  // Without a handler in the active pane: cut, paste and Fullscreen stay disabled.
  f->SetActiveView(List(f));
  for (UINT id : {57635u, 57637u, (UINT)ID_DUNMERE_FULLSCREEN}) EXPECT_FALSE(CommandEnabled(f, id)) << id;
  EXPECT_TRUE(CommandEnabled(f, ID_DUNMERE_OPTIONS));
  EXPECT_TRUE(CommandEnabled(f, 57664u)) << "About comes from the about hook";
  // View styles act on the list pane and show a radio mark; arrange only in icon styles.
  EXPECT_FALSE(CommandEnabled(f, ID_VIEW_LINEUP));
  f->SendMessage(WM_COMMAND, ID_VIEW_SMALLICON);
  EXPECT_EQ((DWORD)LVS_SMALLICON, List(f)->GetStyle() & LVS_TYPEMASK);
  EXPECT_TRUE(CommandEnabled(f, ID_VIEW_LINEUP));
  f->SendMessage(WM_COMMAND, ID_VIEW_DETAILS);
  EXPECT_EQ((DWORD)LVS_REPORT, List(f)->GetStyle() & LVS_TYPEMASK);

  // Shift+Tab moves to the next pane, as Tab does.
  f->SetActiveView(Tree(f));
  Tree(f)->SetFocus();
  BYTE keys[256];
  ::GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  MSG msg = {Tree(f)->m_hWnd, WM_KEYDOWN, VK_TAB, 0x000F0001, 0, {0, 0}};
  EXPECT_TRUE(f->PreTranslateMessage(&msg));
  keys[VK_SHIFT] = 0;
  ::SetKeyboardState(keys);
  Pump(30);
  EXPECT_EQ(List(f), f->GetActiveView()) << "Shift+Tab: next pane";

  // F11 maximises and restores.
  f->ShowWindow(SW_SHOWNORMAL);
  MSG f11 = {f->m_hWnd, WM_KEYDOWN, VK_F11, 0x00570001, 0, {0, 0}};
  EXPECT_TRUE(f->PreTranslateMessage(&f11));
  Pump(60);
  EXPECT_TRUE(f->IsZoomed());
  EXPECT_TRUE(f->PreTranslateMessage(&f11));
  Pump(60);
  EXPECT_FALSE(f->IsZoomed());
  Close(f);
  // The default colours and the bold default font were written on closing.
  LOGFONTA saved = {};
  COLORREF text = 0, back = 0;
  HKEY key = theApp.GetSectionKey("Dunmere");
  ASSERT_TRUE(LoadWindowFont(key, "Font", &saved, &text, &back, FALSE));
  ::RegCloseKey(key);
  EXPECT_EQ(RGB(255, 255, 0), text);
  EXPECT_EQ(RGB(0, 0, 255), back);
  EXPECT_EQ(FW_BOLD, saved.lfWeight);
}

TEST(DunmereBrowser, SettingsWrittenOnClosingAndReadOnOpening) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, DunmereKey().c_str());
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  SelectNode(f, "All");
  SelectGame(f, "Gamma Maze");  // record 5
  Close(f);
  EXPECT_EQ(5, RegInt(DunmereKey(), "CurSel"));
  EXPECT_EQ(200, RegInt(DunmereKey(), "Width_Tree"));
  EXPECT_EQ(520, RegInt(DunmereKey(), "Width_List"));
  const std::string columns = RegText(DunmereKey(), "Column");
  EXPECT_EQ(4, std::count(columns.begin(), columns.end(), ',')) << columns;

  // Reopening selects the saved game in a group that holds it, nothing in one that does not.
  f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  SelectNode(f, "Puzzle");
  ASSERT_EQ(1, SelectedItem(f));
  EXPECT_EQ("Gamma Maze", ListTitles(f)[1]);
  SelectNode(f, "Arcade");
  EXPECT_EQ(-1, SelectedItem(f));
  Close(f);
  EXPECT_EQ(5, RegInt(DunmereKey(), "CurSel")) << "closing with nothing selected leaves CurSel";

  // A stored column text with fewer numbers, or text that is no number: the numbers present
  // are used, the other columns keep their shares.
  struct Case {
    const char* text;
    int set;
  } cases[] = {{"77", 1}, {"61,abc,90", 1}, {"10,20,30,40,50,60,70", 5}, {"", 0}, {"x", 0}};
  f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  CListCtrl& list = List(f)->GetListCtrl();
  for (const Case& c : cases) {
    const int before1 = list.GetColumnWidth(1);
    EXPECT_EQ(c.set, List(f)->SetColumnWidthsText(c.text)) << c.text;
    if (c.set == 1) {
      EXPECT_EQ(atoi(c.text), list.GetColumnWidth(0)) << c.text;
      EXPECT_EQ(before1, list.GetColumnWidth(1)) << c.text;
    }
  }
  EXPECT_EQ(50, list.GetColumnWidth(4));
  Close(f);
}

TEST(DunmereBrowser, EmptyCollectionSelectsNothing) {
  ::RegDeleteTreeA(HKEY_CURRENT_USER, DunmereKey().c_str());
  CFrame* f = Open(Fixture("empty.zip"));
  ASSERT_NE(nullptr, f);
  EXPECT_EQ("All", TreeText(Tree(f)->GetTreeCtrl()));
  SelectNode(f, "All");
  EXPECT_EQ(0, List(f)->GetListCtrl().GetItemCount());
  EXPECT_EQ(-1, SelectedItem(f));
  Close(f);
  EXPECT_EQ(-12345, RegInt(DunmereKey(), "CurSel")) << "no record, no CurSel";
}

TEST(DunmereBrowser, PlainFolder) {
  // The fixture's inner folder holds a link back to its parent, which Wine shows as a folder.
  const std::string folder = Fixture("plain");
  const bool linked = IsDirectory((folder + "\\inner\\loop").c_str()) != FALSE;
  CFrame* f = Open(folder, "");
  ASSERT_NE(nullptr, f);
  EXPECT_EQ(0, f->m_nPictureWidth) << "no screenshot folder: no picture pane";
  CTreeCtrl& tree = Tree(f)->GetTreeCtrl();
  EXPECT_NE(nullptr, FindItem(tree, "deep.txt"));
  EXPECT_NE(nullptr, FindItem(tree, "notes.txt"));
  if (linked) {
    // Shown as a reparse point the link is left out; shown as a plain folder it is listed and
    // the tree stops at its depth.
    const DWORD attributes = ::GetFileAttributesA((folder + "\\inner\\loop").c_str());
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      EXPECT_EQ(nullptr, FindItem(tree, "loop"));
      EXPECT_EQ(4u, tree.GetCount()) << "games.zip, inner, deep.txt, notes.txt";
    } else {
      EXPECT_NE(nullptr, FindItem(tree, "loop"));
      EXPECT_LT(tree.GetCount(), 200u);
    }
  } else {
    printf("note: no folder link could be made here; the loop case is not exercised\n");
  }
  SelectNode(f, "games.zip");
  EXPECT_EQ(12, List(f)->GetListCtrl().GetItemCount());
  EXPECT_EQ(0, SelectedItem(f));
  SelectNode(f, "notes.txt");
  EXPECT_EQ(0, List(f)->GetListCtrl().GetItemCount()) << "a file that is no package";
  Close(f);
}

// Opened through the document template on a collection's "tarnbox.dbf", the browser stands on
// the folder that holds it: the title is the folder's name and a folder shows its files.
TEST(DunmereBrowser, ADatabasePathOpensItsFolderThroughTheTemplate) {
  struct Case {
    const char* path;
    int mode;
    const char* title;
    const char* tree_item;  // an item the tree shows
  } cases[] = {
      {"coll/tarnbox.dbf", DUNMERE_COLLECTION, "coll", "All"},
      // A database that is no table: the folder is shown with its files.
      {"brokendir/tarnbox.dbf", DUNMERE_FOLDER, "brokendir", "tarnbox.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CFrame* f = Open(Fixture(c.path), "");
    ASSERT_NE(nullptr, f);
    CDunmereDoc* doc = (CDunmereDoc*)f->GetActiveDocument();
    EXPECT_EQ(c.mode, doc->m_nMode);
    // The title is the base title, with the selected game's title after it.
    EXPECT_EQ(0, doc->GetTitle().Find(c.title)) << (LPCSTR)doc->GetTitle();
    EXPECT_STREQ(c.title, doc->m_strBaseTitle);
    EXPECT_STREQ(Fixture(c.path).substr(0, Fixture(c.path).size() - 12).c_str(), doc->GetPathName());
    EXPECT_NE(nullptr, FindItem(Tree(f)->GetTreeCtrl(), c.tree_item)) << TreeText(Tree(f)->GetTreeCtrl());
    Close(f);
  }
}

// The browser's path is its own: the command line's path, which the main sheet takes for
// drive A after the browser in the menu mode, stays as it was.
TEST(DunmereBrowser, RunningLeavesTheCommandLinesPathAlone) {
  theApp.m_cmdInfo.m_strFileName = "";
  theApp.m_pMainWnd = nullptr;
  ::SetTimer(nullptr, 0, 300, CloseMainFrame);
  EXPECT_EQ(1, theApp.RunDunmere(Fixture("games.zip").c_str()));
  EXPECT_STREQ("", theApp.m_cmdInfo.m_strFileName);
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
}

TEST(DunmereBrowser, MessageLoopWaitsWhenIdle) {
  CFrame* f = Open(Fixture("games.zip"));
  ASSERT_NE(nullptr, f);
  // The frame closes itself after half a second; meanwhile the loop should mostly sleep.
  ::SetTimer(nullptr, 0, 500, CloseMainFrame);
  FILETIME c, e, k0, u0, k1, u1;
  ::GetThreadTimes(::GetCurrentThread(), &c, &e, &k0, &u0);
  const DWORD start = ::GetTickCount();
  pump_messages_until_quit(&theApp);
  const DWORD elapsed = ::GetTickCount() - start;
  ::GetThreadTimes(::GetCurrentThread(), &c, &e, &k1, &u1);
  auto ms = [](const FILETIME& a, const FILETIME& b) {
    return (double)((((ULONGLONG)b.dwHighDateTime << 32) | b.dwLowDateTime) -
                    (((ULONGLONG)a.dwHighDateTime << 32) | a.dwLowDateTime)) /
           10000.0;
  };
  const double busy = ms(k0, k1) + ms(u0, u1);
  EXPECT_GE(elapsed, 400u);
  EXPECT_LT(busy, elapsed * 0.6) << "busy " << busy << " ms of " << elapsed;
  EXPECT_EQ(nullptr, theApp.m_pMainWnd);
}

}  // namespace
