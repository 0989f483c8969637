// Tests of the about box in a real window: the version lines, the home link with the
// program's version, the acknowledgements with the linked libraries' own texts, a heading that
// ignores clicks, a clicked link that turns purple and stays so when the box opens again, and
// only Close shown.  The prefix's http protocol is pointed at the stand-in emulator for the
// test, so no browser starts.
#include <gtest/gtest.h>

#include <png.h>
#include <shlwapi.h>
#include <zlib.h>

#include <functional>
#include <string>

#include "about_box.h"
#include "abouthooks.h"
#include "afx_test_util.h"
#include "link_handler_test_util.h"
#include "uihelpers.h"

// MFC's application object. Being global, it exists before SetUp calls AfxWinInit, which fills in
// its instance handle.
static CTestApp theApp;

namespace {

// Starts MFC once, before the first test runs. GoogleTest takes ownership of the registered
// environment and deletes it, so nothing here does.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

const char kHttpCommand[] = "http\\shell\\open\\command";

// The prefix's http handler pointed, for this test, at a copy of the stand-in emulator that
// writes a report beside itself; the handler before is put back at the end.
struct HttpHandler {
  LinkHandlerCopy copy{"tb_about_", "browser"};
  std::string old;
  // ok turns true only when the new command has been written. The test is skipped without it, and
  // the destructor leaves the registry alone.
  bool hadOld = false, ok = false;
  HttpHandler() {
    if (!copy.copied) return;
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CLASSES_ROOT, kHttpCommand, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                          nullptr))
      return;
    char buf[1024];
    DWORD size = sizeof(buf), type = 0;
    if (::RegQueryValueExA(key, nullptr, nullptr, &type, (BYTE*)buf, &size) == ERROR_SUCCESS && type == REG_SZ) {
      hadOld = true;
      // Registry strings need not end in a zero, so the length is bounded by the size that was
      // returned.
      old.assign(buf, strnlen(buf, size));
    }
    std::string command = copy.Command();
    // The size stored for a REG_SZ value includes the closing zero, hence the added 1.
    ok = ::RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)command.c_str(), (DWORD)command.size() + 1) ==
         ERROR_SUCCESS;
    ::RegCloseKey(key);
  }
  // Writes the saved command back, or deletes the value if none was saved. The key itself stays.
  ~HttpHandler() {
    HKEY key;
    if (ok && ::RegOpenKeyExA(HKEY_CLASSES_ROOT, kHttpCommand, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
      if (hadOld)
        ::RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE*)old.c_str(), (DWORD)old.size() + 1);
      else
        ::RegDeleteValueA(key, nullptr);
      ::RegCloseKey(key);
    }
    Report(2000);
  }
  std::string Report(DWORD ms) { return copy.WaitForReport(ms); }
};

// Runs the check inside the open about box, then closes it.
std::function<void(HWND sheet)> g_inside;
bool g_ran = false;

// Timer callback, run by the message loop of the modal box. It searches the top-level windows for
// a visible dialog with a Cancel button; if there is none yet, the timer goes on and the next tick
// tries again.
void CALLBACK Inspect(HWND, UINT, UINT_PTR id, DWORD) {
  HWND sheet = nullptr;
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    // The process check keeps dialogs of other programs from being taken for the box.
    if (pid == ::GetCurrentProcessId() && ::IsWindowVisible(w) && GetWindowClassName(w) == "#32770" &&
        ::GetDlgItem(w, IDCANCEL)) {
      sheet = w;
      break;
    }
  }
  if (!sheet) return;
  ::KillTimer(nullptr, id);
  // The timer is stopped before the check runs, because a check that handles messages could
  // otherwise enter this callback again.
  g_ran = true;
  // A failed ASSERT in the check leaves only the check, so the box is still told to close and
  // RunAbout can return.
  if (g_inside) g_inside(sheet);
  ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
}

// Opens the box, runs the given check in it and returns once it has closed. The timer must be set
// first, as RunModalObject blocks until then.
void RunAbout(std::function<void(HWND)> inside) {
  g_inside = inside;
  g_ran = false;
  // A timer without a window gets its id from the system, so the returned value is kept for
  // stopping it. The later KillTimer covers a box that closed before any tick found it.
  UINT_PTR t = ::SetTimer(nullptr, 0, 50, Inspect);
  CObject* box = RUNTIME_CLASS(CAboutPropertySheet)->CreateObject();
  RunModalObject(box, nullptr);
  ::KillTimer(nullptr, t);
  EXPECT_TRUE(g_ran) << "the about box opened";
}

// The controls are children of the page and not of the sheet, so the sheet is asked for its
// current page first.
HWND PageItem(HWND sheet, int id) {
  HWND page = (HWND)::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
  return page ? ::GetDlgItem(page, id) : nullptr;
}

CString ListText(HWND list, int i) {
  // The length leaves out the closing zero, so the buffer takes one more. A bad index gives a
  // negative length and an empty text.
  int n = (int)::SendMessageA(list, LB_GETTEXTLEN, i, 0);
  if (n < 0) return "";
  CString s;
  ::SendMessageA(list, LB_GETTEXT, i, (LPARAM)s.GetBuffer(n + 1));
  s.ReleaseBuffer(n);
  return s;
}

// Counts the pixels of exactly this colour in one item. The list draws itself into a bitmap, so
// windows lying over it on the screen do not matter.
int CountColour(HWND list, int item, COLORREF colour) {
  RECT client, r;
  ::GetClientRect(list, &client);
  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context holds a monochrome bitmap, and one
  // compatible with it would lose the colours.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(mem, bmp);
  ::SendMessageA(list, WM_PRINTCLIENT, (WPARAM)mem, PRF_CLIENT | PRF_ERASEBKGND);
  ::SendMessageA(list, LB_GETITEMRECT, item, (LPARAM)&r);
  int n = 0;
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++)
      if (::GetPixel(mem, x, y) == colour) n++;
  ::SelectObject(mem, old);
  ::DeleteObject(bmp);
  ::DeleteDC(mem);
  return n;
}

// Sends a click three pixels into the item's text at half its height: a text from 20 to 36 is hit
// at 28. The messages are sent, not posted, so the list has handled them on return.
void ClickItem(HWND list, int item) {
  // Finds the object attached to the window, and gives null where there is none.
  CLinkListBox* box = (CLinkListBox*)CWnd::FromHandlePermanent(list);
  ASSERT_NE(nullptr, box);
  CRect t = box->GetTextRect(item);
  LPARAM at = MAKELPARAM(t.left + 3, (t.top + t.bottom) / 2);
  ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(list, WM_LBUTTONUP, 0, at);
}

}  // namespace

TEST(AboutBoxTest, ContentsOfThePage) {
  RunAbout([](HWND sheet) {
    HWND versions = PageItem(sheet, IDC_ABOUT_VERSIONS);
    ASSERT_NE(nullptr, versions);
    ASSERT_EQ(3, (int)::SendMessageA(versions, LVM_GETITEMCOUNT, 0, 0)) << "exactly three version lines";
    CListCtrl* vl = (CListCtrl*)CWnd::FromHandle(versions);
    EXPECT_EQ(0, vl->GetItemText(2, 0).Find("Link time: "));
    EXPECT_FALSE(::IsWindowEnabled(versions)) << "shown disabled";

    HWND home = PageItem(sheet, IDC_ABOUT_HOME);
    ASSERT_EQ(1, (int)::SendMessageA(home, LB_GETCOUNT, 0, 0));
    UiDllVersion v;
    InitDllVersion(&v);
    // The expected text is built from the program's own version resource, so a new version number
    // needs no change here.
    ASSERT_TRUE(GetModuleDllVersion(nullptr, &v));
    char want[64];
    snprintf(want, sizeof(want), "Tarnwick Version %u.%u.%u", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
    CString text = ListText(home, 0);
    // The newline in front proves that the text begins the title line, after the link's target.
    EXPECT_NE(-1, text.Find(CString("\n") + want)) << (LPCSTR)text;
    EXPECT_EQ(0, (int)::SendMessageA(home, LB_GETCURSEL, 0, 0));

    HWND acks = PageItem(sheet, IDC_ABOUT_ACKS);
    ASSERT_EQ(10, (int)::SendMessageA(acks, LB_GETCOUNT, 0, 0));
    EXPECT_EQ(1, (int)::SendMessageA(acks, LB_GETCURSEL, 0, 0));
    EXPECT_STREQ("Acknowledgments:", ListText(acks, 0));
    EXPECT_EQ(0, (int)::SendMessageA(acks, LB_GETITEMDATA, 0, 0)) << "the heading is plain text";
    for (int i = 1; i < 10; i++) EXPECT_NE(0, (int)::SendMessageA(acks, LB_GETITEMDATA, i, 0)) << i;
    EXPECT_NE(-1, ListText(acks, 5).Find("\nzip/")) << "minizip";
    // The notice must contain the version the linked zlib reports at run time, which ties the text
    // to the library in use.
    EXPECT_NE(-1, ListText(acks, 6).Find(zlibVersion())) << "zlib's own version";
    EXPECT_NE(-1, ListText(acks, 7).Find(png_get_libpng_ver(nullptr))) << "libpng's own version";

    // Only Close is shown.
    int shown = 0;
    // Only direct children of the sheet are visited, so controls inside the page are not counted.
    for (HWND c = ::GetWindow(sheet, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (GetWindowClassName(c).CompareNoCase("Button") == 0 && ::IsWindowVisible(c)) {
        shown++;
        EXPECT_EQ(IDCANCEL, ::GetDlgCtrlID(c));
        EXPECT_STREQ("Cl&ose", GetWindowTextStr(c));
      }
    EXPECT_EQ(1, shown);
    EXPECT_GE(SaveWindowBitmap(sheet, "frontend_about_box.bmp"), 3);
  });
}

TEST(AboutBoxTest, AClickedLinkTurnsAndStaysPurple) {
  HttpHandler handler;
  if (!handler.ok) GTEST_SKIP() << "the http protocol could not be pointed at the stand-in";
  RunAbout([&](HWND sheet) {
    HWND acks = PageItem(sheet, IDC_ABOUT_ACKS);
    ClickItem(acks, 0);
    EXPECT_EQ(1, (int)::SendMessageA(acks, LB_GETCURSEL, 0, 0)) << "the heading does nothing";
    // Taken before the click as the starting state. The visited flags last for the whole process,
    // so a test that opened this link earlier would make this fail.
    EXPECT_GT(CountColour(acks, 1, LINK_COLOUR_UNVISITED), 5);
    ClickItem(acks, 1);
    std::string report = handler.Report(10000);
    EXPECT_NE(std::string::npos, report.find("tarnwick.example/orvane")) << report;
    EXPECT_GT(CountColour(acks, 1, LINK_COLOUR_VISITED), 5) << "purple once opened";
  });
  // The second box has new controls, so the purple can come only from the flags kept outside it.
  // Link 2 was not clicked and shows that the flags are kept per entry.
  RunAbout([&](HWND sheet) {
    HWND acks = PageItem(sheet, IDC_ABOUT_ACKS);
    EXPECT_GT(CountColour(acks, 1, LINK_COLOUR_VISITED), 5) << "still purple in the same run";
    EXPECT_EQ(0, CountColour(acks, 2, LINK_COLOUR_VISITED)) << "the others are not";
  });
}
