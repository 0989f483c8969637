// Tests of the single-document frame in real windows: title, placement restore on the first
// activation (maximised, minimised, off-screen, malformed), placement kept at destruction,
// the About system command and the preview keys, and a hidden tool bar staying hidden when
// the frame opens again (read back from the registry with reg.exe).
#include <gtest/gtest.h>

#include <string>

#include "afx_test_util.h"
#include "afxres.h"
#include "frames.h"
#include "uires.h"

// Opens real frames, feeds them saved state through the application profile, and compares the
// window's state, rectangle and stored values. The environment first sets a registry key for the
// tests, so the profile calls use the registry. Frames are made with new and not deleted here,
// since a frame deletes itself with its window; nothing may be read from one after DestroyWindow.
// The stored values outlive each test, so a test that depends on them writes them first.
static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    theApp.SetRegistryKey("TarnboxUiFramesTest");
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

const UINT IDR_FRAME = 25600;

CxSDIFrameWnd* NewFrame() {
  CxSDIFrameWnd* f = new CxSDIFrameWnd;
  if (!f->LoadFrame(IDR_FRAME)) return nullptr;
  return f;
}

RECT WindowRect(CWnd* w) {
  RECT r;
  ::GetWindowRect(w->m_hWnd, &r);
  return r;
}

}  // namespace

TEST(FrameTest, TitleFromResourceAndVersion) {
  CxSDIFrameWnd* f = NewFrame();
  ASSERT_NE(nullptr, f);
  EXPECT_STREQ("Dunmere", f->GetTitle());
  UiDllVersion v;
  InitDllVersion(&v);
  v.dwMajorVersion = 2;
  v.dwMinorVersion = 5;
  SetFrameTitleVersion(f, &v);
  CString text;
  f->GetWindowText(text);
  EXPECT_STREQ("Dunmere 2.05", text);
  f->SetTitle("");
  SetFrameTitleVersion(f, nullptr);
  f->GetWindowText(text);
  EXPECT_STREQ("Frames Test", text) << "string 57344 for an empty title";
  // With no flags, destroying the frame writes nothing to the profile the tests share.
  f->m_dwFlags = 0;  // keep nothing from this one
  f->DestroyWindow();
}

TEST(FrameTest, PlacementRestoredAtFirstActivation) {
  struct Case {
    const char* saved;
    bool zoomed;
    RECT rect;  // expected normal window rectangle (left < 0: not checked)
  };
  // The first number is the show command and the last four are left, right, top and bottom, so
  // 10,300,20,200 is expected as the rectangle 10,20,300,200. The off-screen entry comes back as
  // 0,0,200,200, not at its own size of 400 by 300. The last entry is one number short, so only
  // the window's state is checked.
  const Case cases[] = {
      {"3,0,-1,-1,-1,-1,10,300,20,200", true, {-1, 0, 0, 0}},
      {"2,0,-1,-1,-1,-1,10,300,20,200", false, {10, 20, 300, 200}},
      {"1,0,-1,-1,-1,-1,-900,-500,-900,-600", false, {0, 0, 200, 200}},
      {"1,0,-1,-1,-1,-1,10,300,20", false, {-1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(theApp.WriteProfileString("WndPos", "Frame", c.saved));
    CxSDIFrameWnd* f = NewFrame();
    ASSERT_NE(nullptr, f);
    f->ActivateFrame(SW_SHOWNORMAL);
    EXPECT_TRUE(f->IsWindowVisible()) << c.saved;
    EXPECT_FALSE(f->IsIconic()) << "never opened minimised: " << c.saved;
    EXPECT_EQ(c.zoomed, !!f->IsZoomed()) << c.saved;
    if (c.rect.left >= 0) {
      RECT r = WindowRect(f);
      EXPECT_EQ(c.rect.left, r.left) << c.saved;
      EXPECT_EQ(c.rect.top, r.top) << c.saved;
      EXPECT_EQ(c.rect.right, r.right) << c.saved;
      EXPECT_EQ(c.rect.bottom, r.bottom) << c.saved;
    }
    // This saves the frame's placement too, but the next pass overwrites the entry before it makes
    // its frame.
    f->DestroyWindow();
  }
}

TEST(FrameTest, RestoresOnceAndKeepsPlacementAtDestruction) {
  ASSERT_TRUE(theApp.WriteProfileString("WndPos", "Frame", "1,0,-1,-1,-1,-1,10,300,20,200"));
  CxSDIFrameWnd* f = NewFrame();
  ASSERT_NE(nullptr, f);
  f->ActivateFrame(SW_SHOWNORMAL);
  EXPECT_EQ(10, WindowRect(f).left);
  f->MoveWindow(40, 50, 260, 180);
  f->ActivateFrame(SW_SHOWNORMAL);
  EXPECT_EQ(40, WindowRect(f).left) << "restored only at the first activation";
  f->DestroyWindow();
  CString saved = theApp.GetProfileString("WndPos", "Frame");
  // Moved to 40,50 with the size 260 by 180, the frame ends at 300 and 230; stored as left, right,
  // top, bottom, that reads 40,300,50,230.
  EXPECT_NE(-1, saved.Find(",40,300,50,230")) << (LPCSTR)saved;
}

TEST(FrameTest, AboutSystemCommandAndPreviewKeys) {
  CxSDIFrameWnd* f = NewFrame();
  ASSERT_NE(nullptr, f);
  f->m_dwFlags = 0;
  f->SendMessage(WM_SYSCOMMAND, 0xE140, 0);
  MSG msg;
  // The command is posted, not sent, so it can be taken from the queue here. 57664 is 0xE140, the
  // id sent above.
  ASSERT_TRUE(::PeekMessageA(&msg, f->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(57664u, (UINT)msg.wParam) << "the About command";
  HACCEL before = f->m_hAccelTable;
  f->OnSetPreviewMode(TRUE, nullptr);
  EXPECT_NE(nullptr, f->m_hAccelTable) << "the preview keys";
  EXPECT_NE(before, f->m_hAccelTable);
  f->OnSetPreviewMode(FALSE, nullptr);
  EXPECT_EQ(before, f->m_hAccelTable);
  f->DestroyWindow();
}

namespace {

class CBarFrame : public CxSDIFrameWnd {
  DECLARE_DYNCREATE(CBarFrame)
 public:
  CToolBar m_bar;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs) {
    // A result of -1 makes window creation fail, so LoadFrame returns FALSE if the bar cannot be
    // made.
    if (CxSDIFrameWnd::OnCreate(lpcs) == -1) return -1;
    if (!m_bar.CreateEx(this) || !m_bar.LoadToolBar(IDR_UI_TOOLBAR1)) return -1;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CBarFrame, CxSDIFrameWnd)
BEGIN_MESSAGE_MAP(CBarFrame, CxSDIFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

// The output of a command line (reg.exe here).
std::string RunCommand(std::string command) {
  // Makes both pipe ends inheritable so that the child can write; the read end is then taken out
  // again.
  SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return "";
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi = {};
  std::string out;
  if (::CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    ::CloseHandle(writeEnd);
    // This process must close its write end before reading, or ReadFile would never see the end of
    // the output. Null keeps the cleanup below from closing it twice.
    writeEnd = nullptr;
    char buf[512];
    DWORD n = 0;
    while (::ReadFile(readEnd, buf, sizeof(buf), &n, nullptr) && n > 0) out.append(buf, n);
    ::WaitForSingleObject(pi.hProcess, 10000);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(pi.hThread);
  }
  if (writeEnd) ::CloseHandle(writeEnd);
  ::CloseHandle(readEnd);
  return out;
}

std::string QueryBarVisible() {
  // The key is built from the registry key, the profile name and the section; reg.exe reads it
  // independently of the class library.
  return RunCommand("reg.exe query \"HKCU\\Software\\TarnboxUiFramesTest\\" + std::string(theApp.m_pszProfileName) +
                    "\\WndPos\\Toolbar-Bar0\" /v Visible");
}

}  // namespace

TEST(FrameTest, HiddenBarStaysHiddenWhenTheFrameOpensAgain) {
  // A bar count of 0 leaves nothing to restore in the first round, even after an earlier run.
  ASSERT_TRUE(theApp.WriteProfileInt("WndPos\\Toolbar-Summary", "Bars", 0));  // nothing kept yet
  for (int round = 0; round < 2; round++) {
    CBarFrame* f = new CBarFrame;
    f->m_dwFlags = FRAME_KEEP_BARSTATE;
    ASSERT_TRUE(f->LoadFrame(IDR_FRAME));
    f->ActivateFrame(SW_SHOWNORMAL);
    // First round: shown as made, then hidden; second round: restored hidden, then shown.
    EXPECT_EQ(round == 0, !!f->m_bar.IsWindowVisible()) << round;
    // The command toggles the bar, so the same line hides it in the first round and shows it in
    // the second.
    f->SendMessage(WM_COMMAND, ID_VIEW_TOOLBAR);
    EXPECT_EQ(round == 1, !!f->m_bar.IsWindowVisible()) << round;
    f->DestroyWindow();
    std::string out = QueryBarVisible();
    EXPECT_NE(std::string::npos, out.find(round == 0 ? "0x0" : "0x1")) << out;
  }
}
