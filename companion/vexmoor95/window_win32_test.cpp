// The emulator's window in process under Windows: the menu built from its template and
// walked with GetMenuItemID and GetMenuStringA against the emulator's list, check marks, the
// client area with IMAGE_DOUBLE off and on, the picture painted through the DIB and palette
// in the 3-3-2 colours, full screen and back by Alt+Enter, the class icon, and the input and
// choice dialogs answered by a helper thread (the input copied no further than its maximum).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dispatch.h"
#include "hostlayer.h"
#include "options.h"
#include "text.h"
#include "win32_host.h"
#include "window.h"

namespace {

// Runs the thread's message loop for at least the given time, since posted keys reach the window
// procedure when this thread dispatches them. The unsigned subtraction of tick counts stays right
// when GetTickCount wraps to 0.
void pump(int milliseconds)
{
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < static_cast<DWORD>(milliseconds));
}

HWND main_window()
{
    return reinterpret_cast<HWND>(video_window());
}

// SetUp resets the host layer and the window state but creates no window; a test calls start() for
// that, so it can set options first.
class Win32Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        companion_use_host(win32_host());
        companion_use_parts(nullptr);
        host_layer_reset(0);
        window_reset();
    }
    void TearDown() override
    {
        video_stop();
        window_reset();
    }
    void start()
    {
        // The 100 ms of pumping let messages queued by the creation run before a test measures or
        // paints.
        ASSERT_TRUE(video_start(vexmoor_window()));
        pump(100);
    }
    SIZE client()
    {
        RECT r;
        GetClientRect(main_window(), &r);
        return {r.right, r.bottom};
    }
};

struct expected_item {
    const char *text;  // null: a separator
    UINT id;
};
struct expected_popup {
    const char *title;
    std::vector<expected_item> items;
};

// Compares position by position, so an item added, dropped or moved in the template fails until
// the list here follows. In the ids the same key gains 0x100 with Ctrl and 0x200 with Alt: F2 is
// 0x03C, Ctrl+F2 0x13C and Alt+F2 0x23C; Exit's 0xFFF stands outside this pattern.
TEST_F(Win32Window, MenuMatchesTheList)
{
    start();
    const std::vector<expected_popup> menu = {
        {"File",
         {{"Select ROM..\tF5", 0x03F}, {"Reset\tCtrl+F5", 0x13F}, {nullptr, 0},
          {"Load snapshot..\tF3", 0x03D}, {"Reload snapshot\tCtrl+F3", 0x13D},
          {"Save snapshot..\tF2", 0x03C}, {"Resave snapshot\tCtrl+F2", 0x13C}, {nullptr, 0},
          {"Open drive A..\tF7", 0x041}, {"Close drive A\tCtrl+F7", 0x141},
          {"Open drive B..\tF8", 0x042}, {"Close drive B\tCtrl+F8", 0x142}, {nullptr, 0},
          {"Play tape..\tAlt+F3", 0x23D}, {"Record tape..\tAlt+F2", 0x23C},
          {"Eject tape\tAlt+F1", 0x23B}, {nullptr, 0}, {"Exit\tAlt+F4", 0xFFF}}},
        {"Options",
         {{"Debug\tF9", 0x043}, {"Breakpoint..\tCtrl+F9", 0x143}, {"Performance\tAlt+F9", 0x243},
          {nullptr, 0}, {"Real speed\tF6", 0x040}, {"Hi-res\tCtrl+F6", 0x140}, {nullptr, 0},
          {"Double speed\tAlt+F7", 0x241}, {"Direct tape\tAlt+F8", 0x242}, {nullptr, 0},
          {"Save YM3 sound\tAlt+F12", 0x258}}},
        {"Image",
         {{"Monochrome\tF11", 0x057}, {"Dither\tCtrl+F11", 0x157}, {"Blend\tAlt+F11", 0x257},
          {nullptr, 0}, {"Inc. frameskip\tNum.pad +", 0x04E}, {"Dec. frameskip\tNum.pad -", 0x04A},
          {"Max. frameskip\tNum.pad *", 0x037}, {"Min. frameskip\tNum.pad /", 0x075}, {nullptr, 0},
          {"Save PCX image\tF12", 0x058}}},
        {"Sound", {{"Sound\tF4", 0x03E}, {"Filter\tCtrl+F4", 0x13E}, {nullptr, 0}, {"Save WAV sound\tCtrl+F12", 0x158}}},
        {"Help", {{"Help..\tF1", 0x03B}, {"About..\tCtrl+F1", 0x13B}}},
    };
    HMENU bar = GetMenu(main_window());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(menu.size()));
    for (size_t p = 0; p < menu.size(); ++p) {
        char text[128];
        GetMenuStringA(bar, static_cast<UINT>(p), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, menu[p].title);
        HMENU sub = GetSubMenu(bar, static_cast<int>(p));
        ASSERT_NE(sub, nullptr);
        // Stops the test on a count mismatch, so the loop below never asks for a position beyond
        // either list.
        ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(menu[p].items.size())) << menu[p].title;
        for (size_t i = 0; i < menu[p].items.size(); ++i) {
            const expected_item &e = menu[p].items[i];
            SCOPED_TRACE(std::string(menu[p].title) + " " + std::to_string(i));
            UINT state = GetMenuState(sub, static_cast<UINT>(i), MF_BYPOSITION);
            if (!e.text) {
                EXPECT_TRUE(state & MF_SEPARATOR);
                continue;
            }
            EXPECT_EQ(static_cast<UINT>(GetMenuItemID(sub, static_cast<int>(i))), e.id);
            GetMenuStringA(sub, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            EXPECT_STREQ(text, e.text);
        }
    }
    menu_check(CMD_REAL_SPEED, 1);
    // The bar is asked by command id, which searches the popups under it too, so no position is
    // needed.
    EXPECT_TRUE(GetMenuState(bar, CMD_REAL_SPEED, MF_BYCOMMAND) & MF_CHECKED);
    menu_check(CMD_REAL_SPEED, 0);
    EXPECT_FALSE(GetMenuState(bar, CMD_REAL_SPEED, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_NE(GetClassLongPtrA(main_window(), GCLP_HICON), 0);  // icon 14 of the program
}

TEST_F(Win32Window, ClientAreaIsThePictureAndPaintsIts332Colours)
{
    start();
    EXPECT_EQ(client().cx, 320);
    EXPECT_EQ(client().cy, 200);
    LONG_PTR style = GetWindowLongPtrA(main_window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    char title[64];
    GetWindowTextA(main_window(), title, sizeof title);
    EXPECT_STREQ(title, "Vexmoor 1.40 for WIN32");

    // Every pixel value in a column of its own: the window shows its 3-3-2 colour.
    uint8_t units4 = 0, units8 = 0;
    uint8_t *pixels = video_frame_buffer(&units4, &units8);
    ASSERT_NE(pixels, nullptr);
    // The buffer's size comes in units: 80 of 4 pixels make the width of 320, 25 of 8 lines the
    // height of 200.
    EXPECT_EQ(units4, 80);
    EXPECT_EQ(units8, 25);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * 320 + x] = static_cast<uint8_t>(x < 256 ? x : 0);
    video_present();
    // UpdateWindow forces a pending paint at once and the pump runs what is still queued, so
    // GetPixel below reads the new picture.
    UpdateWindow(main_window());
    pump(50);
    HDC dc = GetDC(main_window());
    int wrong = 0;
    // Column x holds value x, so one row shows the whole palette. Mismatches are counted and
    // reported as one failure.
    for (int value = 0; value < 256; ++value) {
        COLORREF c = GetPixel(dc, value, 100);
        uint32_t want = colour_332(static_cast<uint8_t>(value));
        // COLORREF keeps red in its low byte while colour_332 gives red from bit 16 up, so the
        // comparison goes by component.
        if (GetRValue(c) != (want >> 16) || GetGValue(c) != ((want >> 8) & 0xFF) || GetBValue(c) != (want & 0xFF))
            ++wrong;
    }
    ReleaseDC(main_window(), dc);
    EXPECT_EQ(wrong, 0);
}

TEST_F(Win32Window, DoubledPictureAndFullScreen)
{
    // Set before start(), as the window has to be created at the doubled size.
    g_option[OPT_IMAGE_DOUBLE] = 1;
    start();
    EXPECT_EQ(client().cx, 640);
    EXPECT_EQ(client().cy, 400);
    uint8_t units4 = 0;
    video_frame_buffer(&units4, nullptr);
    // Doubling shows as bit 7 beside the unit count, 0x80 | 80 = 0xD0; the count itself stays at
    // 80, the picture's own 320 pixels.
    EXPECT_EQ(units4, 0x80 | 80);

    // Alt+Enter: a pop-up without menu, then the captioned window again.
    LPARAM alt_enter = 1 | (0x1C << 16) | (1 << 29);
    // The lParam carries repeat count 1, Enter's scan code 0x1C and bit 29, which says Alt is
    // held.
    PostMessageA(main_window(), WM_SYSKEYDOWN, VK_RETURN, alt_enter);
    pump(200);
    LONG_PTR style = GetWindowLongPtrA(main_window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_EQ(GetMenu(main_window()), nullptr);
    EXPECT_TRUE(option_on(OPT_IMAGE_FULLSCREEN));
    EXPECT_TRUE(video_cursor_hidden());
    PostMessageA(main_window(), WM_SYSKEYDOWN, VK_RETURN, alt_enter);
    pump(200);
    style = GetWindowLongPtrA(main_window(), GWL_STYLE);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_NE(GetMenu(main_window()), nullptr);
    EXPECT_EQ(client().cx, 640);
    EXPECT_EQ(client().cy, 400);
    EXPECT_FALSE(video_cursor_hidden());
}

// Finds the process's visible dialog with the caption and hands it to answer.
void answer_dialog(const char *caption, void (*answer)(HWND))
{
    // Polls for about 4 seconds (400 times 10 ms) on a second thread, because the dialog call
    // blocks the test's own; if no dialog appears it returns without answering.
    for (int i = 0; i < 400; ++i) {
        HWND dialog = FindWindowA("#32770", caption);
        if (dialog && IsWindowVisible(dialog)) {
            answer(dialog);
            return;
        }
        Sleep(10);
    }
}

// Carries the limit out of the helper's lambda, which captures nothing because answer_dialog takes
// a plain function pointer; it is read after the join.
LRESULT g_limit = 0;

TEST_F(Win32Window, InputDialogCopiesNoMoreThanItsMaximum)
{
    start();
    std::thread helper(answer_dialog, "Breakpoint", +[](HWND dialog) {
        g_limit = SendDlgItemMessageA(dialog, 9, EM_GETLIMITTEXT, 0, 0);
        // The edit control's limit bounds typing, not text set by a message, so 7 characters get
        // into the field and the dialog's own copy has to cut them to 4.
        SetDlgItemTextA(dialog, 9, "1234567");  // not held by the limit
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    char buffer[16];
    // The fill marks untouched bytes: "1234" and its NUL take buffer[0] to buffer[4], so buffer[5]
    // must still be 'z'.
    memset(buffer, 'z', sizeof buffer);
    buffer[0] = 0;
    int ok = input_dialog("Breakpoint", buffer, 4);
    helper.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(g_limit, 4);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(buffer[5], 'z');  // nothing written past the maximum and its NUL

    std::thread cancel(answer_dialog, "Breakpoint", +[](HWND dialog) { PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(input_dialog("Breakpoint", buffer, 4));
    cancel.join();
}

TEST_F(Win32Window, ChoiceDialogGivesTheSelectedText)
{
    start();
    std::thread helper(answer_dialog, "Select ROM", +[](HWND dialog) {
        // List positions start at 0, so 1 picks the second name, CPC6128.ROM, which must come back
        // through argument_line().
        SendDlgItemMessageA(dialog, 9, LB_SETCURSEL, 1, 0);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    int ok = choice_dialog("Select ROM", "CPC464.ROM\0CPC6128.ROM\0CPC664.ROM\0", 28, 6);
    helper.join();
    EXPECT_TRUE(ok);
    EXPECT_STREQ(argument_line(), "CPC6128.ROM");
}

}  // namespace
