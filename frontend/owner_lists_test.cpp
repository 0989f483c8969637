// Tests of the frontend's owner-drawn lists in real windows: the numbered check list (labels,
// clicks on the box and on the text, Space with the owner's answer, the data exchange of
// its checks) and the link list (plain entries, titles, tools, the hand cursor, links opened
// through a test protocol whose handler is the stand-in emulator, colours by pixel probes).
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "link_handler_test_util.h"
#include "owner_lists.h"
#include "uihelpers.h"

// Real windows are created and driven by sending messages straight to the lists, so a result can
// be checked as soon as the call returns and no message loop is needed. One fixture subclasses a
// list box that already holds entries, the other creates the link list through MFC and fills it,
// and a small dialog takes the check list through its data exchange. What the lists report is
// compared with what the fixtures record: activated indices, visited flags and pixel counts. MFC
// has to be initialised before the first window, which a global test environment does.
static CTestApp theApp;

namespace {

// The test framework owns the registered environment and runs its SetUp after static construction
// but before the first test, so theApp already exists when MFC is initialised.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Stands in for an owner: it records each picked index and returns a preset answer instead of
// acting on the pick.
class CRomList : public CCheckListBoxEx {
 public:
  std::vector<int> activated;
  // 1 lets an entry checked by Space stay checked; a test sets 0 to have the check taken back.
  int answer = 1;
  int OnItemActivated(int nIndex) override {
    activated.push_back(nIndex);
    return answer;
  }
};

struct CheckFixture : ::testing::Test {
  CWnd host;
  CRomList list;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "roms",
                              WS_POPUP | WS_VISIBLE, 10, 10, 260, 200, nullptr, nullptr));
    // As in a dialog: the control exists with its entries before it is subclassed.
    HWND h = ::CreateWindowA("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                                                LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                             0, 0, 250, 190, host.m_hWnd, (HMENU)1000, nullptr, nullptr);
    ASSERT_NE(nullptr, h);
    // The entries go in through the plain window, before the class is attached, so its handling of
    // text cannot depend on having seen them added.
    for (const char* s : {"C:\\roms\\maxam.rom\nsecond line", "", "utopia.rom"}) ::SendMessageA(h, LB_ADDSTRING, 0, (LPARAM)s);
    ASSERT_TRUE(list.SubclassWindow(h));
  }
  // Destroying the host destroys the child list too, while both C++ objects still exist to receive
  // their last messages.
  void TearDown() override { host.DestroyWindow(); }
  // A client point in the entry's row, as mouse messages carry it. The box is taken as a square at
  // the left edge: with a row 25 high the point is 12 right of the edge and 12 below the top. The
  // text point lies 20 in from the right edge, well away from the box.
  CPoint At(int item, bool onBox) {
    CRect r;
    list.GetItemRect(item, &r);
    return CPoint(onBox ? r.left + r.Height() / 2 : r.right - 20, r.top + r.Height() / 2);
  }
};

}  // namespace

TEST_F(CheckFixture, LabelsAreNumberedFirstParts) {
  // The fixture sets neither the row height nor a selection, so both must come from the list
  // itself once it is attached.
  EXPECT_EQ(25, list.GetItemHeight(0));
  EXPECT_EQ(0, list.GetCurSel()) << "entry 0 selected at start";
  struct {
    int index;
    const char* want;
  } cases[] = {{0, "1  C:\\roms\\maxam.rom"}, {1, "2"}, {2, "3  utopia.rom"}};
  for (auto& c : cases) EXPECT_STREQ(c.want, list.GetItemLabel(c.index)) << c.index;
  EXPECT_STREQ("second line", list.GetItemPart(0, 1));
  EXPECT_STREQ("", list.GetItemPart(2, 1));
  // Replacing a text deletes and reinserts the entry, so the count of 3 checked below shows that
  // none was lost or doubled, even when an empty text replaces an empty one.
  list.SetItemText(1, "");
  list.SetItemText(0, "");
  EXPECT_STREQ("1", list.GetItemLabel(0)) << "an empty entry shows its number only";
  list.SetItemText(0, "x.rom\nC:\\x.rom");
  EXPECT_EQ(3, list.GetCount());
  EXPECT_STREQ("1  x.rom", list.GetItemLabel(0));
}

TEST_F(CheckFixture, TheBoxTogglesTheTextActivatesOnRelease) {
  CPoint box = At(1, true), text = At(2, false);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
  EXPECT_EQ(1, list.GetCheck(1));
  EXPECT_TRUE(list.activated.empty()) << "the box only toggles";
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text.x, text.y));
  EXPECT_TRUE(list.m_bPressed);
  EXPECT_TRUE(list.activated.empty()) << "not on the way down";
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.x, text.y));
  EXPECT_EQ(std::vector<int>{2}, list.activated);
  EXPECT_FALSE(list.m_bPressed);
  EXPECT_EQ(0, list.GetCheck(2)) << "the text does not toggle";
  // The release before this one cleared m_bPressed, so this one finds no press to complete and the
  // record stays at one entry.
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(text.x, text.y));
  EXPECT_EQ(1u, list.activated.size()) << "a release without a press";
}

TEST_F(CheckFixture, SpaceChecksActivatesAndTheAnswerCanUndoIt) {
  // Three rounds of Space on entry 2: the check goes 0 to 1 and the owner is called; 1 to 0
  // without a call; then, with the answer 0, it is set, the owner is called a second time and the
  // check returns to 0.
  list.SetCurSel(2);
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  list.SendMessage(WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(1, list.GetCheck(2));
  EXPECT_EQ(std::vector<int>{2}, list.activated);
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  list.SendMessage(WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(0, list.GetCheck(2)) << "unchecking";
  EXPECT_EQ(1u, list.activated.size()) << "unchecking activates nothing";
  list.answer = 0;
  list.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  list.SendMessage(WM_KEYUP, VK_SPACE, 0);
  EXPECT_EQ(2u, list.activated.size());
  EXPECT_EQ(0, list.GetCheck(2)) << "the owner said no";
}

TEST_F(CheckFixture, Screenshot) {
  list.SetCheck(0, 1);
  list.Invalidate();
  // Paints at once; with no message loop running, the invalidated list would otherwise still show
  // its old state in the picture.
  list.UpdateWindow();
  EXPECT_GE(SaveWindowBitmap(host.m_hWnd, "frontend_check_list.bmp"), 3);
}

namespace {
class CExchangeDialog : public CDialog {
 public:
  CRomList list;
  CStringArray items;
  CUIntArray states;
  // MFC calls this for both directions of UpdateData, and first while the dialog initialises,
  // which is when the list is attached and filled. The id 1000 must match the template's list box.
  void DoDataExchange(CDataExchange* pDX) override { DDX_CheckListBox(pDX, 1000, list, items, states); }
};
}  // namespace

TEST(CheckListExchangeTest, LoadsOnceSetsChecksAndSavesThem) {
  DlgTemplate t(WS_POPUP, 150, 100, "x");
  t.Item(WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY, 5, 5, 140, 90, 1000, 0x83, "");
  CExchangeDialog dlg;
  dlg.items.Add("Extract dsk contents");
  dlg.items.Add("Extract system disks");
  dlg.items.Add("Folders/recursive");
  dlg.states.Add(1);
  dlg.states.Add(0);
  dlg.states.Add(1);
  ASSERT_TRUE(dlg.CreateIndirect(t.Get(), nullptr));
  ASSERT_EQ(3, dlg.list.GetCount());
  CString text;
  dlg.list.GetText(0, text);
  EXPECT_STREQ(" Extract dsk contents", text) << "first load adds the texts after a blank";
  EXPECT_EQ(1, dlg.list.GetCheck(0));
  EXPECT_EQ(0, dlg.list.GetCheck(1));
  EXPECT_EQ(1, dlg.list.GetCheck(2));
  dlg.list.SetCheck(1, 1);
  dlg.list.SetCheck(2, 0);
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  ASSERT_EQ(3, dlg.states.GetSize());
  EXPECT_EQ(1u, dlg.states[0]);
  EXPECT_EQ(1u, dlg.states[1]);
  EXPECT_EQ(0u, dlg.states[2]);
  // The save left the states at 1, 1, 0. With the first one cleared, the reload must give 0, 1, 0,
  // and the fourth text must not appear, so the list keeps 3 entries.
  dlg.states[0] = 0;
  dlg.items.Add("not added again");
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(3, dlg.list.GetCount()) << "loading into the existing control only sets checks";
  EXPECT_EQ(0, dlg.list.GetCheck(0));
  EXPECT_EQ(1, dlg.list.GetCheck(1));
  // The dialog is modeless and lives on the stack; its window goes here, before the list member is
  // destroyed ahead of the base class.
  dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------

namespace {

const char kScheme[] = "tarnboxlinktest";

// A protocol of our own whose handler is a copy of the stand-in emulator in a temporary
// folder; it writes a report beside itself when the shell starts it.
struct Protocol {
  LinkHandlerCopy copy{"tb_links_", "linkopen"};
  // Stays false on every early return of the constructor, which makes the test skip rather than
  // fail.
  bool ok = false;
  Protocol() {
    if (!copy.copied) return;
    HKEY key;
    // A non-zero result is an error, for example when the user may not write under this root. The
    // presence of the "URL Protocol" value marks the key as a URL scheme for the shell. The sizes
    // passed include the closing zero: "URL:test" is 8 characters, so 9.
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, kScheme, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)) return;
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)"URL:test", 9);
    ::RegSetValueExA(key, "URL Protocol", 0, REG_SZ, (const BYTE*)"", 1);
    ::RegCloseKey(key);
    std::string command = copy.Command();
    std::string sub = std::string(kScheme) + "\\shell\\open\\command";
    // Creates the missing keys between the scheme and "command" as well. If this fails, the scheme
    // key made above is still removed, because the constructor returns normally and the destructor
    // runs.
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr)) return;
    ::RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)command.c_str(), (DWORD)command.size() + 1);
    ::RegCloseKey(key);
    ok = true;
  }
  // Runs after a skipped test too. The whole key tree is deleted with its subkeys, so no half-made
  // scheme stays registered.
  ~Protocol() {
    ::SHDeleteKeyA(HKEY_CLASSES_ROOT, kScheme);
    WaitForReport(0);
  }
  // The report's text once the handler has written it ("" when it did not within the time).
  std::string WaitForReport(DWORD ms) { return copy.WaitForReport(ms); }
};

struct LinkFixture : ::testing::Test {
  CWnd host;
  // One flag per entry, at the same index. Declared before the list, which keeps only a pointer to
  // it, so the flags are zeroed before the list is built and outlive it.
  int visited[4] = {0, 0, 0, 0};
  CLinkListBox list{visited};
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "links",
                              WS_POPUP | WS_VISIBLE, 10, 10, 300, 120, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 290, 110), &host, 1019));
    // Set before anything is measured or drawn, since the underlined font is made once from the
    // control's font.
    list.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT));
    // Four rows of 20 take 80 of the 110 pixels, so every entry is visible and can be clicked and
    // probed without scrolling.
    list.SetItemHeight(0, 20);
    list.AddLink("Acknowledgments:", 0);
    list.AddLink((std::string(kScheme) + "://one\nThe first link").c_str(), 1);
    list.AddLink((std::string(kScheme) + "://two").c_str(), 1);
    // No handler is registered for this scheme, so opening the entry has to fail.
    list.AddLink("nosuchscheme-tarnbox://three\nA broken link", 1);
  }
  void TearDown() override { host.DestroyWindow(); }
  // Aims 3 pixels inside the text rather than the row, because a link reacts only on its text: x
  // is 13 for a link indented by 10 and 3 for plain text.
  void ClickText(int item) {
    CRect t = list.GetTextRect(item);
    CPoint p(t.left + 3, (t.top + t.bottom) / 2);
    list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }
  // Pixels of a colour in an entry, painted through the list's own print request.
  int CountColour(int item, COLORREF colour) {
    CRect client;
    list.GetClientRect(&client);
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory context: that one starts with a
    // monochrome bitmap, and a bitmap matched to it could not hold the link colours.
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
    ::ReleaseDC(nullptr, screen);
    // The earlier bitmap is kept to be selected back at the end, as a bitmap still selected into a
    // context cannot be deleted.
    HGDIOBJ old = ::SelectObject(mem, bmp);
    list.SendMessage(WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT | PRF_ERASEBKGND);
    CRect r;
    list.GetItemRect(item, &r);
    // Only exact matches count. Edge pixels blended by font smoothing are missed, so callers ask
    // for more than 5 or for none, not for an exact number.
    int n = 0;
    for (int y = r.top; y < r.bottom; y++)
      for (int x = r.left; x < r.right; x++)
        if (::GetPixel(mem, x, y) == colour) n++;
    ::SelectObject(mem, old);
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
    return n;
  }
};

}  // namespace

TEST_F(LinkFixture, PlainEntriesAreInertAndTitlesFallBackToTargets) {
  EXPECT_STREQ("Acknowledgments:", list.GetShownText(0));
  EXPECT_STREQ("The first link", list.GetShownText(1));
  EXPECT_STREQ((std::string(kScheme) + "://two").c_str(), list.GetShownText(2)) << "no title: the target";
  EXPECT_EQ(3, list.m_toolTip.GetToolCount()) << "tools for the links only";
  EXPECT_FALSE(list.IsItemEnabled(0));
  EXPECT_EQ(LB_ERR, list.SetCurSel(0)) << "plain text cannot be selected";
  EXPECT_EQ(1, list.SetCurSel(1));
  CRect plain = list.GetTextRect(0), link = list.GetTextRect(1);
  EXPECT_EQ(0, plain.left) << "plain text is not indented";
  EXPECT_EQ(10, link.left) << "links are";
  EXPECT_EQ(0, CountColour(0, LINK_COLOUR_UNVISITED) + CountColour(0, LINK_COLOUR_VISITED)) << "not a link colour";
  ClickText(0);
  EXPECT_EQ(0, visited[0]);
  EXPECT_EQ(-1, list.ItemFromPoint(link.right + 30, (link.top + link.bottom) / 2)) << "beside the text";
  // The hand cursor over a link, the default over plain text.
  HCURSOR hand = LoadHandCursor();
  if (hand) {
    // The set-cursor message carries no position, so the real pointer is moved first, in screen
    // coordinates. The list has no border, so its window corner is also its client corner. The
    // cursor is cleared before the first check, and still is the hand before the second, so each
    // check needs the list to change it.
    CRect w;
    list.GetWindowRect(&w);
    ::SetCursorPos(w.left + link.left + 3, w.top + (link.top + link.bottom) / 2);
    ::SetCursor(nullptr);
    list.SendMessage(WM_SETCURSOR, (WPARAM)list.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(hand, ::GetCursor());
    ::SetCursorPos(w.left + plain.left + 3, w.top + (plain.top + plain.bottom) / 2);
    list.SendMessage(WM_SETCURSOR, (WPARAM)list.m_hWnd, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(hand, ::GetCursor());
  }
  // Emptying the list must drop the tools along with the entries, or tips would remain for links
  // that are gone.
  list.ResetContent();
  EXPECT_EQ(0, list.m_toolTip.GetToolCount());
}

TEST_F(LinkFixture, AnOpenedLinkTurnsPurpleAFailedOneStaysBlue) {
  Protocol protocol;
  if (!protocol.ok) GTEST_SKIP() << "the test protocol could not be registered";
  EXPECT_GT(CountColour(1, LINK_COLOUR_UNVISITED), 5);
  EXPECT_EQ(0, CountColour(1, LINK_COLOUR_VISITED));
  ClickText(1);
  // The handler runs as a process of its own, so its report may come after the click has returned;
  // the wait lasts up to 10 seconds.
  std::string report = protocol.WaitForReport(10000);
  EXPECT_NE(std::string::npos, report.find(std::string(kScheme) + "://one")) << report;
  EXPECT_EQ(1, visited[1]);
  EXPECT_GT(CountColour(1, LINK_COLOUR_VISITED), 5);
  EXPECT_EQ(0, CountColour(1, LINK_COLOUR_UNVISITED));

  // The failure must leave this entry's own flag at 0, whatever the success of entry 1 has set.
  ClickText(3);
  EXPECT_EQ(0, visited[3]) << "the shell could not open it";
  EXPECT_GT(CountColour(3, LINK_COLOUR_UNVISITED), 5);
  EXPECT_EQ(0, CountColour(3, LINK_COLOUR_VISITED));
  list.Invalidate();
  list.UpdateWindow();
  EXPECT_GE(SaveWindowBitmap(host.m_hWnd, "frontend_link_list.bmp"), 3);
}
