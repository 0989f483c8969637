// Tests of the window hooks (order, removal, unhooking at WM_NCDESTROY, a hook deleted while
// WM_NCDESTROY runs) and of the placement and font profile strings.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "profile.h"
#include "subclass.h"

namespace {

// Names logged as WM_PROBE reaches each hook and then BaseProc, so the order of the entries is the
// order of the calls. The tests share it and clear it before each probe they send.
std::vector<std::string> g_log;
// In the WM_APP range, which the system does not use for its own messages, so the log gets entries
// only from probes the tests send.
const UINT WM_PROBE = WM_APP + 3;

class CLogHook : public CSubclassWnd {
 public:
  explicit CLogHook(const char* name) : m_name(name) {}
  std::string m_name;

 protected:
  // Logs before passing the message on, so a hook's name comes ahead of those it forwards to. The
  // hook named "eat" returns 99 without calling the base class, so nothing behind it sees the
  // probe.
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PROBE) g_log.push_back(m_name);
    if (msg == WM_PROBE && m_name == "eat") return 99;
    return CSubclassWnd::WindowProc(msg, wp, lp);
  }
};

LRESULT CALLBACK BaseProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PROBE) {
    g_log.push_back("window");
    // DefWindowProc would give 0 for this message, so a result of 1 shows that the probe got
    // through to this procedure.
    return 1;
  }
  return ::DefWindowProcA(h, msg, wp, lp);
}

HWND MakeWindow() {
  static bool registered = false;
  // The class stays registered for the life of the process and a second registration under the
  // same name would fail, so only the first call registers it.
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BaseProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "PixieTestWnd";
    ::RegisterClassA(&wc);
    registered = true;
  }
  return ::CreateWindowA("PixieTestWnd", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(SubclassTest, HooksRunNewestFirstAndCanBeRemoved) {
  HWND h = MakeWindow();
  ASSERT_TRUE(h);
  CLogHook a("a"), b("b"), c("c");
  ASSERT_TRUE(a.HookWindow(h));
  ASSERT_TRUE(b.HookWindow(h));
  ASSERT_TRUE(c.HookWindow(h));
  EXPECT_FALSE(b.HookWindow(h)) << "already hooked";
  g_log.clear();
  EXPECT_EQ(1, ::SendMessageA(h, WM_PROBE, 0, 0));
  EXPECT_EQ((std::vector<std::string>{"c", "b", "a", "window"}), g_log);

  // Passing null takes a hook off. b sits between c and a here, so its removal has to leave those
  // two joined: c must still reach a.
  EXPECT_TRUE(b.HookWindow((HWND) nullptr));
  EXPECT_FALSE(b.IsHooked());
  EXPECT_FALSE(b.HookWindow((HWND) nullptr)) << "not hooked any more";
  g_log.clear();
  ::SendMessageA(h, WM_PROBE, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"c", "a", "window"}), g_log);

  CLogHook eat("eat");
  eat.HookWindow(h);
  g_log.clear();
  EXPECT_EQ(99, ::SendMessageA(h, WM_PROBE, 0, 0)) << "a hook may consume a message";
  EXPECT_EQ((std::vector<std::string>{"eat"}), g_log);
  eat.HookWindow((HWND) nullptr);

  // All hooks off: the window's own procedure is back.
  a.HookWindow((HWND) nullptr);
  c.HookWindow((HWND) nullptr);
  EXPECT_EQ((LONG_PTR)BaseProc, ::GetWindowLongPtrA(h, GWLP_WNDPROC));
  ::DestroyWindow(h);
}

TEST(SubclassTest, DestroyUnhooksAll) {
  HWND h = MakeWindow();
  CLogHook a("a"), b("b"), c("c");
  a.HookWindow(h);
  b.HookWindow(h);
  c.HookWindow(h);
  ::DestroyWindow(h);
  // The hooks are locals that outlive the window, so their state can still be read here.
  // DestroyWindow sends WM_NCDESTROY before it returns, so the unhooking has already happened.
  EXPECT_FALSE(a.IsHooked());
  EXPECT_FALSE(b.IsHooked());
  EXPECT_FALSE(c.IsHooked());
  // A new window (possibly with the same handle value) starts without hooks.
  HWND h2 = MakeWindow();
  g_log.clear();
  ::SendMessageA(h2, WM_PROBE, 0, 0);
  EXPECT_EQ((std::vector<std::string>{"window"}), g_log);
  ::DestroyWindow(h2);
}

namespace {
// A hook whose memory is kept after deletion and filled with a pattern, so a later write to
// it shows.
alignas(16) unsigned char g_hookMem[sizeof(CLogHook) + 16];
// Set by CWatchedHook::operator delete, so the test can tell that the deletion really took place
// before it checks the pattern.
bool g_hookDeleted;

class CWatchedHook : public CLogHook {
 public:
  CWatchedHook() : CLogHook("watched") {}
  // Hands out the same static buffer on each call, so only one CWatchedHook may exist at a time.
  static void* operator new(size_t) { return g_hookMem; }
  static void operator delete(void* p) {
    // Runs after the destructors, so the pattern also covers what they wrote. A byte that differs
    // later was changed after the deletion.
    memset(p, 0xCD, sizeof(CWatchedHook));
    g_hookDeleted = true;
  }
};

// The owner of the hook: a window object that deletes the hook while WM_NCDESTROY runs.
class COwnerWnd : public CWnd {
 public:
  CWatchedHook* m_pHook = nullptr;

 protected:
  afx_msg void OnNcDestroy() {
    // The hook goes before the base class handler runs, so its memory already holds the pattern
    // during the rest of the WM_NCDESTROY handling.
    delete m_pHook;
    m_pHook = nullptr;
    CWnd::OnNcDestroy();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
  ON_WM_NCDESTROY()
END_MESSAGE_MAP()
}  // namespace

TEST(SubclassTest, HookDeletedInsideNcDestroyIsNotTouched) {
  COwnerWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // other is hooked before the watched hook and newest after it, so the deleted hook has a live
  // neighbour on either side in the chain.
  CLogHook other("other");
  other.HookWindow(owner.m_hWnd);
  owner.m_pHook = new CWatchedHook;
  ASSERT_TRUE(owner.m_pHook->HookWindow(owner.m_hWnd));
  CLogHook newest("newest");
  newest.HookWindow(owner.m_hWnd);
  g_hookDeleted = false;
  owner.DestroyWindow();
  EXPECT_TRUE(g_hookDeleted);
  for (size_t i = 0; i < sizeof(CWatchedHook); i++) ASSERT_EQ(0xCD, g_hookMem[i]) << "byte " << i << " written";
  EXPECT_FALSE(other.IsHooked());
  EXPECT_FALSE(newest.IsHooked());
}

TEST(ProfileStringTest, PlacementTable) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1,0,-1,-1,-1,-1,10,410,20,320", true},
      {"3,2,0,0,-8,-8,0,200,0,200 ", true},
      {"1,0,-1,-1,-1,-1,10,410,20", false},        // nine numbers
      {"1,0,-1,-1,-1,-1,10,410,20,320,5", false},  // eleven
      {"1,0,-1,-1,-1,-1,10,410,20,x", false},
      {"", false},
  };
  for (const Case& c : cases) {
    WINDOWPLACEMENT wp = {};
    EXPECT_EQ(c.ok, !!ParseWindowPlacement(c.text, &wp)) << c.text;
  }
  WINDOWPLACEMENT wp = {};
  ASSERT_TRUE(ParseWindowPlacement("1,0,-1,-1,-1,-1,10,410,20,320", &wp));
  EXPECT_EQ(1u, wp.showCmd);
  // The text holds the rectangle as left, right, top, bottom, which is not the RECT order: 10 and
  // 410 are the left and right edges, 20 and 320 the top and bottom.
  EXPECT_EQ(10, wp.rcNormalPosition.left);
  EXPECT_EQ(410, wp.rcNormalPosition.right);
  EXPECT_EQ(20, wp.rcNormalPosition.top);
  EXPECT_EQ(320, wp.rcNormalPosition.bottom);
  EXPECT_STREQ("1,0,-1,-1,-1,-1,10,410,20,320", FormatWindowPlacement(&wp));
}

TEST(ProfileStringTest, FontTable) {
  CProfileFont font;
  ASSERT_TRUE(ParseProfileFont("MS Sans Serif,10,400,0", &font));
  EXPECT_STREQ("MS Sans Serif", font.szFaceName);
  EXPECT_EQ(10, font.nPointSize);
  EXPECT_EQ(400, font.nWeight);
  EXPECT_EQ(0, font.bItalic);
  EXPECT_STREQ("MS Sans Serif,10,400,0", FormatProfileFont(&font));
  EXPECT_FALSE(ParseProfileFont("Arial,10,400", &font));
  // The face name may hold letters and blanks only. Scanning stops at the hyphen after "Bad",
  // where a comma is required, so one value converts instead of four.
  EXPECT_FALSE(ParseProfileFont("Bad-Name,10,400,0", &font));
  // A face name longer than the buffer is cut at 31 characters and then fails on the rest.
  std::string longName(200, 'A');
  EXPECT_FALSE(ParseProfileFont((longName + ",10,400,0").c_str(), &font));
}
