// Tests of the bitmap button by pixel probes (no golden images: Wine substitutes fonts): the
// bitmap placed by BS_LEFT, BS_RIGHT, BS_TOP, BS_BOTTOM and centred, beside a text, stretched,
// the disabled bitmap and the pressed offset; the preview images by key.
#include <gtest/gtest.h>

#include <string>

#include "afx_test_util.h"
#include "buttons.h"

// Each placement case draws a real owner-draw button into an off-screen bitmap and then finds out
// where things landed by scanning the pixels for known colours. DrawButton does both and returns
// two bounding boxes, which the first test compares with positions worked out from the button
// size, the bitmap size and the system border width. The second test loads preview images by key
// or command number, checks their size and compares the raw bits of two of them. MFC has to be
// initialised before either test runs, which the global test environment sees to.
static CTestApp theApp;

namespace {

// Googletest calls SetUp once before the first test. The registration below happens during static
// initialisation, so it is in place before the tests are started, and googletest then owns the
// object.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// The pixel scan compares colours exactly, so the two fills must differ from each other and from
// the system colours the button draws with.
const COLORREF kNormal = RGB(255, 0, 0), kDisabled = RGB(0, 0, 255);
const int kW = 80, kH = 40, kBmpW = 16, kBmpH = 15;

// The bitmap is selected out of the memory DC before it is returned, because a bitmap can be
// selected into only one DC at a time. The caller owns the handle.
HBITMAP SolidBitmap(COLORREF c) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP h = ::CreateCompatibleBitmap(screen, kBmpW, kBmpH);
  HDC mem = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(mem, h);
  RECT r = {0, 0, kBmpW, kBmpH};
  HBRUSH b = ::CreateSolidBrush(c);
  ::FillRect(mem, &r, b);
  ::DeleteObject(b);
  ::SelectObject(mem, old);
  ::DeleteDC(mem);
  ::ReleaseDC(nullptr, screen);
  return h;
}

struct Box {
  // The box starts inside out, so the first matching pixel sets all four edges: a pixel at (32,
  // 12) gives 32, 12, 33, 13. Any hit makes right at least 1, which is why Empty can test right
  // alone.
  int left = kW, top = kH, right = -1, bottom = -1;  // right and bottom exclusive
  bool Empty() const { return right < 0; }
};

// A button of the style drawn into a bitmap; the box of the pixels of a colour, and of the
// text pixels (button-text colour).
struct Drawn {
  Box bitmap, text;
};

Drawn DrawButton(DWORD style, const char* text, UINT state, BOOL stretch) {
  CWnd parent;
  parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
  CxBitmapButton button;
  CButton plain;
  plain.Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | style, CRect(0, 0, kW, kH), &parent, 1000);
  plain.SendMessage(WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT));
  // A window handle can belong to only one permanent CWnd, so the plain button must let go of it
  // before SubclassWindow attaches it to the button under test.
  HWND h = plain.Detach();
  button.SubclassWindow(h);
  button.GetBitmap(0)->Attach(SolidBitmap(kNormal));
  button.GetBitmap(1)->Attach(SolidBitmap(kDisabled));
  button.m_bStretch = stretch;

  HDC screen = ::GetDC(nullptr);
  HDC mem = ::CreateCompatibleDC(screen);
  // Made from the screen DC, not from mem: a new memory DC holds a monochrome bitmap, and a target
  // compatible with that would lose the colours.
  HBITMAP target = ::CreateCompatibleBitmap(screen, kW, kH);
  HGDIOBJ old = ::SelectObject(mem, target);
  ::ReleaseDC(nullptr, screen);
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = 1000;
  dis.itemAction = ODA_DRAWENTIRE;
  dis.itemState = state;
  dis.hwndItem = button.m_hWnd;
  dis.hDC = mem;
  dis.rcItem = {0, 0, kW, kH};
  button.DrawItem(&dis);
  Drawn d;
  // Only the bitmap that fits the state is searched for. If a disabled button drew the normal
  // image, the box would stay empty and the caller's assertion would fail.
  COLORREF want = (state & ODS_DISABLED) ? kDisabled : kNormal;
  COLORREF textColour = ::GetSysColor((state & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      COLORREF c = ::GetPixel(mem, x, y);
      // Text pixels count only inside a margin of 4 pixels (x 4 to 75, y 4 to 35), so that frame
      // lines in the text colour are not taken for text. Smoothed glyph edges have other colours
      // and are left out too.
      Box* b = c == want ? &d.bitmap : (c == textColour && x > 3 && y > 3 && x < kW - 4 && y < kH - 4) ? &d.text : nullptr;
      if (!b) continue;
      if (x < b->left) b->left = x;
      if (y < b->top) b->top = y;
      if (x + 1 > b->right) b->right = x + 1;
      if (y + 1 > b->bottom) b->bottom = y + 1;
    }
  ::SelectObject(mem, old);
  ::DeleteObject(target);
  ::DeleteDC(mem);
  button.DestroyWindow();
  parent.DestroyWindow();
  return d;
}

}  // namespace

TEST(BitmapButtonTest, PlacementByStyleStateAndText) {
  const int b = ::GetSystemMetrics(SM_CXBORDER);
  // Integer division puts the odd pixel below the bitmap: cx = (80 - 16) / 2 = 32 and cy = (40 -
  // 15) / 2 = 12, leaving 13 rows underneath.
  const int cx = (kW - kBmpW) / 2, cy = (kH - kBmpH) / 2;
  struct Case {
    const char* name;
    DWORD style;
    const char* text;
    UINT state;
    BOOL stretch;
    int left, top;  // expected corner of the bitmap (-1: not checked)
    int width, height;
    int textSide;  // -1 text left of the bitmap, 1 right of it, 0 no text expected
  };
  // With a border of 1 the bitmap is expected at x = 3 for left, 80 - 3 - 16 = 61 for right, y =
  // 40 - 3 - 15 = 22 for bottom, and stretched to 76 by 36 from (2, 2).
  const Case cases[] = {
      {"left", BS_LEFT, "", 0, FALSE, 3 * b, cy, kBmpW, kBmpH, 0},
      {"right", BS_RIGHT, "", 0, FALSE, kW - 3 * b - kBmpW, cy, kBmpW, kBmpH, 0},
      {"top", BS_TOP, "", 0, FALSE, cx, 3 * b, kBmpW, kBmpH, 0},
      {"bottom", BS_BOTTOM, "", 0, FALSE, cx, kH - 3 * b - kBmpH, kBmpW, kBmpH, 0},
      {"centred", 0, "", 0, FALSE, cx, cy, kBmpW, kBmpH, 0},
      {"pressed", 0, "", ODS_SELECTED, FALSE, cx + b, cy + b, kBmpW, kBmpH, 0},
      {"disabled", 0, "", ODS_DISABLED, FALSE, cx, cy, kBmpW, kBmpH, 0},
      {"stretch", 0, "Ab", 0, TRUE, 2 * b, 2 * b, kW - 4 * b, kH - 4 * b, 0},
      {"centred text", 0, "Ab", 0, FALSE, -1, cy, kBmpW, kBmpH, -1},
      {"left text", BS_LEFT, "Ab", 0, FALSE, 3 * b, cy, kBmpW, kBmpH, 1},
      {"right text", BS_RIGHT, "Ab", 0, FALSE, kW - 3 * b - kBmpW, cy, kBmpW, kBmpH, -1},
  };
  for (const Case& c : cases) {
    Drawn d = DrawButton(c.style, c.text, c.state, c.stretch);
    // Fatal, because the edges of an empty box (80, 40, -1, -1) would make the comparisons below
    // meaningless.
    ASSERT_FALSE(d.bitmap.Empty()) << c.name;
    if (c.left >= 0) EXPECT_EQ(c.left, d.bitmap.left) << c.name;
    EXPECT_EQ(c.top, d.bitmap.top) << c.name;
    EXPECT_EQ(c.width, d.bitmap.right - d.bitmap.left) << c.name;
    EXPECT_EQ(c.height, d.bitmap.bottom - d.bitmap.top) << c.name;
    if (c.textSide == 0) {
      if (c.stretch) EXPECT_TRUE(d.text.Empty()) << c.name << ": no text over a stretched bitmap";
      continue;
    }
    ASSERT_FALSE(d.text.Empty()) << c.name;
    // Right edges are exclusive, so equal values mean that text and bitmap touch without
    // overlapping.
    if (c.textSide < 0)
      EXPECT_LE(d.text.right, d.bitmap.left) << c.name;
    else
      EXPECT_GE(d.text.left, d.bitmap.right) << c.name;
  }
  // A centred pair sits in the middle: text and bitmap together.
  Drawn pair = DrawButton(0, "Ab", 0, FALSE);
  // The text stands left of the bitmap here, so the pair reaches from text.left to bitmap.right.
  // The tolerance of 3 absorbs the differing glyph widths and side bearings of substituted fonts.
  int middle = (pair.text.left + pair.bitmap.right) / 2;
  EXPECT_NEAR(kW / 2, middle, 3);
}

TEST(BitmapButtonTest, PreviewImagesByKeyOrCommand) {
  struct Case {
    UINT key;
    BOOL ok;
  };
  // One parameter takes virtual-key codes and command numbers alike; key codes stay below 256, so
  // the two cannot collide. The last two entries are a key and a number without an image.
  const Case cases[] = {{VK_PRIOR, TRUE}, {VK_LEFT, TRUE},  {VK_NEXT, TRUE}, {VK_RIGHT, TRUE}, {VK_END, TRUE},
                        {VK_HOME, TRUE},  {VK_UP, TRUE},    {VK_DOWN, TRUE}, {59648, TRUE},    {59651, TRUE},
                        {'A', FALSE},     {25305, FALSE}};
  for (const Case& c : cases) {
    // New objects for each case: a CBitmap that already holds a handle must not be given another,
    // and the destructors free the images.
    CBitmap normal, disabled;
    EXPECT_EQ(c.ok, LoadPreviewButtonBitmap(&normal, &disabled, c.key)) << c.key;
    if (!c.ok) continue;
    BITMAP bm = {};
    ASSERT_TRUE(normal.GetBitmap(&bm)) << c.key;
    EXPECT_EQ(16, bm.bmWidth);
    EXPECT_EQ(15, bm.bmHeight);
    EXPECT_NE(nullptr, disabled.m_hObject);
  }
  // Keys that share a command share its image.
  CBitmap a, b;
  ASSERT_TRUE(LoadPreviewButtonBitmap(&a, nullptr, VK_PRIOR));
  ASSERT_TRUE(LoadPreviewButtonBitmap(&b, nullptr, VK_LEFT));
  // 960 bytes hold 16 by 15 pixels at 32 bits each. At a lower colour depth fewer bytes are filled
  // and the rest stays zero in both strings, so the comparison still holds.
  std::string bitsA(16 * 15 * 4, 0), bitsB(16 * 15 * 4, 0);
  a.GetBitmapBits((DWORD)bitsA.size(), &bitsA[0]);
  b.GetBitmapBits((DWORD)bitsB.size(), &bitsB[0]);
  EXPECT_EQ(bitsA, bitsB);
}
