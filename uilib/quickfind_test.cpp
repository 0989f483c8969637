// Tests of the quick find in real windows: one table of typed keys over plain and owner-data
// lists (selection, field text, field open, commands posted), the key-down mode, a list at the
// bottom of the screen, and a hook deleted while its field is open.  Keys are posted as the
// system would post them and run through the message loop; modifiers come from the keyboard
// state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "lists.h"
#include "quickfind.h"

// Exercises the quick find by building a real host window and list for a test, typing named keys
// and reading back the selection, the field and the posted commands. Type splits a string into
// words and hands nearly all of them to PostKey, which sets the modifiers, posts to the window
// that has the focus and pumps the message loop. So the first key reaches the list, and once the
// field has opened and taken the focus the later keys reach the field. The destructor of Fixture
// deletes the hook before it destroys the windows.
static CTestApp theApp;

namespace {

// gtest runs SetUp once before the first test, so the class library is initialised before a window
// is made.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Must differ from the child ids 1000 and 1001, whose notifications pass through the same
// OnCommand.
const UINT kCommand = 4242;

class CHost : public CWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override {
    if (LOWORD(wp) == kCommand) commands.push_back(LOWORD(wp));
    return CWnd::OnCommand(wp, lp);
  }
};

// Serves the texts of an owner-data list.
class CTextServer : public COwnerDataListCtrlMsgHook {
 public:
  std::vector<std::string> texts;
  // An owner-data list stores no text and asks for it when it needs a row. A row outside the
  // vector is left unfilled, and longer texts are cut to the list's buffer.
  BOOL OnGetDispInfo(NMLVDISPINFOA* info) override {
    if ((info->item.mask & LVIF_TEXT) && info->item.iItem >= 0 && info->item.iItem < (int)texts.size())
      lstrcpynA(info->item.pszText, texts[info->item.iItem].c_str(), info->item.cchTextMax);
    return TRUE;
  }
};

// The peek leaves the message in the queue so that AfxPumpMessage fetches it and runs
// PreTranslateMessage, which the search field overrides. Three rounds with short pauses also catch
// messages that handlers post late.
void Pump() {
  MSG msg;
  for (int round = 0; round < 3; round++) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
    ::Sleep(5);
  }
}

// Changes this thread's key table, which GetKeyState reads; 0x80 is the key-down bit. The general
// and the left-hand key are set together so that they agree.
void SetModifiers(bool ctrl, bool alt) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = state[VK_LCONTROL] = ctrl ? 0x80 : 0;
  state[VK_MENU] = state[VK_LMENU] = alt ? 0x80 : 0;
  ::SetKeyboardState(state);
}

// Posts one key to the focus window as the system would (the loop makes the character).
void PostKey(UINT vk, bool ctrl = false, bool alt = false) {
  SetModifiers(ctrl, alt);
  // Read anew for each key because the key before may have opened or closed the field and so moved
  // the focus.
  HWND to = ::GetFocus();
  // The repeat count 1 sits in the low word and the scan code starts at bit 16, as in a real key
  // message.
  LPARAM lp = 1 | ((LPARAM)::MapVirtualKeyA(vk, 0) << 16);
  ::PostMessageA(to, WM_KEYDOWN, vk, lp);
  Pump();
  ::PostMessageA(to, WM_KEYUP, vk, lp | (1u << 30) | (1u << 31));
  Pump();
  // The modifiers stay down until both messages have been handled, then are released so that the
  // next key is a plain one.
  SetModifiers(false, false);
}

struct Fixture {
  CHost host;
  CListCtrl list;
  CButton other;
  CTextServer server;
  CQuickFindHook* hook = nullptr;

  bool Make(const std::vector<std::string>& items, bool ownerData, int selected, BOOL keyDown, int y = 50) {
    // A popup without border or caption has its client area at its own origin, so the list's
    // bottom edge is at y + 110 on the screen.
    if (!host.CreateEx(0, AfxRegisterWndClass(0), "find", WS_POPUP | WS_VISIBLE, 50, y, 300, 150, nullptr, nullptr))
      return false;
    // LVS_SHOWSELALWAYS is left out on purpose: the tests check that the search adds it and takes
    // it away again.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | (ownerData ? LVS_OWNERDATA : 0);
    if (!list.Create(style, CRect(0, 0, 280, 110), &host, 1000)) return false;
    other.Create("other", WS_CHILD | WS_VISIBLE, CRect(0, 115, 80, 140), &host, 1001);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    if (ownerData) {
      server.texts = items;
      // Hooked before the item count is set, so that the texts can be served as soon as the list
      // asks for them.
      server.HookWindow(list.m_hWnd);
      list.SetItemCount((int)items.size());
    } else {
      for (size_t i = 0; i < items.size(); i++) list.InsertItem((int)i, items[i].c_str());
    }
    if (selected >= 0) ListCtrlSelectItem(&list, selected);
    hook = new CQuickFindHook(kCommand, keyDown);
    hook->HookWindow(list.m_hWnd);
    ::SetForegroundWindow(host.m_hWnd);
    list.SetFocus();
    return true;
  }
  ~Fixture() {
    // The list window still exists here, so an open field can close and put the list's style back
    // before the host takes its children down.
    delete hook;
    Pump();
    host.DestroyWindow();
  }
  bool Open() { return hook->m_pDialog && hook->m_pDialog->m_hWnd && hook->m_pDialog->IsWindowVisible(); }
  std::string Text() {
    if (!Open()) return "";
    CString t;
    hook->m_pDialog->m_edit.GetWindowText(t);
    return (LPCSTR)t;
  }
  int Selected() { return (int)list.SendMessage(LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); }

  // An unnamed word is posted by its first letter in upper case, which for letters is the virtual
  // key code: "b BS" posts 'B' and then VK_BACK.
  void Type(const std::string& keys) {
    size_t pos = 0;
    while (pos < keys.size()) {
      size_t end = keys.find(' ', pos);
      if (end == std::string::npos) end = keys.size();
      std::string k = keys.substr(pos, end - pos);
      pos = end + 1;
      if (k == "BS") PostKey(VK_BACK);
      else if (k == "DOWN") PostKey(VK_DOWN);
      else if (k == "PGDN") PostKey(VK_NEXT);
      else if (k == "ENTER") PostKey(VK_RETURN);
      else if (k == "CENTER") PostKey(VK_RETURN, true);
      else if (k == "ESC") PostKey(VK_ESCAPE);
      else if (k == "SPACE") PostKey(VK_SPACE);
      else if (k == "-") PostKey(VK_OEM_MINUS);
      else if (k == "ACB") PostKey('B', true, true);
      else if (k == "B") PostKey('B');
      else if (k == "CLICK") {
        // Moving the focus is enough to make the field lose it; no mouse message is sent.
        other.SetFocus();
        Pump();
      } else PostKey((UINT)toupper((unsigned char)k[0]));
    }
  }
};

// The shared beginnings matter: "b" fits three rows, "ba" two and "bad" one. In kApple a row that
// does not match shifts these down by one.
const std::vector<std::string> kBad = {"bad", "bag", "bed"};
const std::vector<std::string> kApple = {"apple", "bad", "bag", "bed"};

}  // namespace

TEST(QuickFindTest, TableOfTypedKeys) {
  const int kAny = -2;  // the list's own type-ahead may move the selection
  struct Case {
    const char* what;
    const std::vector<std::string>* items;
    int selected;
    BOOL keyDown;
    const char* keys;
    int wantSelected;
    const char* wantText;
    bool wantOpen;
    size_t wantCommands;
  } cases[] = {
      {"b a d", &kBad, -1, FALSE, "b a d", 0, "bad", true, 0},
      {"starts at the selection", &kApple, 0, FALSE, "b a", 1, "ba", true, 0},
      {"no match swallowed", &kBad, -1, FALSE, "b x", 0, "b", true, 0},
      {"backspace", &kBad, -1, FALSE, "b BS", 0, "", true, 0},
      {"ctrl+enter goes round", &kBad, -1, FALSE, "b CENTER CENTER CENTER", 0, "b", true, 0},
      {"ctrl+enter once", &kBad, -1, FALSE, "b CENTER", 1, "b", true, 0},
      {"ctrl+enter twice", &kBad, -1, FALSE, "b CENTER CENTER", 2, "b", true, 0},
      {"paging moves the list", &kBad, -1, FALSE, "b DOWN PGDN", 2, "b", true, 0},
      {"enter", &kBad, -1, FALSE, "b ENTER", 0, "", false, 1},
      {"escape", &kBad, -1, FALSE, "b ESC", 0, "", false, 0},
      {"focus elsewhere", &kBad, -1, FALSE, "b CLICK", 0, "", false, 0},
      {"minus", &kBad, -1, FALSE, "-", kAny, "", false, 0},
      {"blank", &kBad, -1, FALSE, "SPACE", kAny, "", false, 0},
      {"key-down mode, B alone", &kBad, -1, TRUE, "B", kAny, "", false, 0},
      {"key-down mode, Alt+Ctrl+B", &kBad, -1, TRUE, "ACB", 0, "B", true, 0},
  };
  // Each case gets new windows for both kinds of list. With "b CENTER CENTER CENTER" the selection
  // runs 0, 1, 2 and wraps to 0; with "b DOWN PGDN" it runs 0, 1, 2.
  for (bool ownerData : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ownerData ? " (owner data)" : " (plain)"));
      Fixture f;
      ASSERT_TRUE(f.Make(*c.items, ownerData, c.selected, c.keyDown));
      f.Type(c.keys);
      if (c.wantSelected != kAny) {
        EXPECT_EQ(c.wantSelected, f.Selected());
      }
      EXPECT_EQ(c.wantOpen, f.Open());
      EXPECT_EQ(c.wantText, f.Text());
      EXPECT_EQ(c.wantCommands, f.host.commands.size());
      if (c.wantCommands) {
        EXPECT_EQ(0u, f.list.GetStyle() & LVS_SHOWSELALWAYS) << "the style as before";
      }
      if (c.wantOpen) {
        EXPECT_NE(0u, f.list.GetStyle() & LVS_SHOWSELALWAYS) << "the selection shows while searching";
        CRect lr, fr;
        f.list.GetWindowRect(&lr);
        f.hook->m_pDialog->GetWindowRect(&fr);
        EXPECT_EQ(lr.left, fr.left);
        EXPECT_EQ(lr.bottom, fr.top) << "just below the list";
      }
    }
  }
}

TEST(QuickFindTest, AtTheBottomOfTheScreenTheFieldStaysVisible) {
  int screen = ::GetSystemMetrics(SM_CYSCREEN);
  Fixture f;
  // The list's bottom edge lands at screen - 112 + 110, two pixels above the screen's edge, so a
  // field placed below it would not fit.
  ASSERT_TRUE(f.Make(kBad, false, -1, FALSE, screen - 112));
  f.Type("b");
  ASSERT_TRUE(f.Open());
  CRect fr, lr;
  f.hook->m_pDialog->GetWindowRect(&fr);
  f.list.GetWindowRect(&lr);
  EXPECT_EQ(screen, fr.bottom) << "moved up so its bottom is the screen's";
  EXPECT_LT(fr.top, lr.bottom);
  // Guards against a flattened field, which could meet the two position checks and still be
  // unusable.
  EXPECT_GT(fr.Height(), 10);
}

TEST(QuickFindTest, AHookDeletedWhileItsFieldIsOpenClosesIt) {
  Fixture f;
  ASSERT_TRUE(f.Make(kBad, false, -1, FALSE));
  f.Type("b");
  ASSERT_TRUE(f.Open());
  // Kept as a plain handle because the dialog object is gone once the hook is deleted. The check
  // comes before Pump, so the field must close within the delete itself.
  HWND field = f.hook->m_pDialog->m_hWnd;
  delete f.hook;
  f.hook = nullptr;
  EXPECT_FALSE(::IsWindow(field)) << "the field goes with its hook";
  Pump();
  EXPECT_EQ(0u, f.list.GetStyle() & LVS_SHOWSELALWAYS);
  f.hook = new CQuickFindHook(kCommand);
}

TEST(QuickFindTest, OnlyListsCanBeSearched) {
  CHost host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "x", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CButton button;
  button.Create("b", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &host, 5);
  // Made with new because a failed Show deletes the dialog; the pointer must not be used after
  // that call.
  CQuickFindDialog* dlg = new CQuickFindDialog(nullptr);
  EXPECT_FALSE(dlg->Show(&button, 'b'));  // deletes itself
  host.DestroyWindow();
}
