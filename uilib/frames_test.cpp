// Tests of the single-document frame in real windows: title, placement restore on the first
// activation (maximised, minimised, off-screen, malformed), placement kept at destruction,
// the About system command and the preview keys.
#include <gtest/gtest.h>

#include <string>

#include "afx_test_util.h"
#include "frames.h"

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
  f->m_dwFlags = 0;  // keep nothing from this one
  f->DestroyWindow();
}

TEST(FrameTest, PlacementRestoredAtFirstActivation) {
  struct Case {
    const char* saved;
    bool zoomed;
    RECT rect;  // expected normal window rectangle (left < 0: not checked)
  };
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
  EXPECT_NE(-1, saved.Find(",40,300,50,230")) << (LPCSTR)saved;
}

TEST(FrameTest, AboutSystemCommandAndPreviewKeys) {
  CxSDIFrameWnd* f = NewFrame();
  ASSERT_NE(nullptr, f);
  f->m_dwFlags = 0;
  f->SendMessage(WM_SYSCOMMAND, 0xE140, 0);
  MSG msg;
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
