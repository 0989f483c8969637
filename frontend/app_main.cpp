// Entry point of tarnbox.exe.  Until the application object exists this fills the emulator
// driver list, hands the built-in Orvane emulator its settings, opens the main window with the
// program's title and runs its message loop.
#include <windows.h>

#include <stdio.h>

#include "emu_driver.h"
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
#include "orvane_win.h"
#include "profile_store.h"
#endif

// The built-in Orvane emulator keeps its settings in "Orvane" under the frontend's own key and
// profile; from there come the screenshot author and the rendering accuracy it starts with.
static void start_emulator_drivers(void)
{
    init_emulator_drivers();
#ifdef TARNBOX_HAVE_ORVANE_DRIVERS
    OrvaneSetSettingsRoot("Dadavari\\Tarnwick\\V01.00.00\\Orvane");
    char key[300];
    snprintf(key, sizeof key, "Software\\%s", OrvaneGetSettingsRoot());
    profile_store *store = profile_open_registry(HKEY_CURRENT_USER, key);
    if (store) {
        char author[512] = "";
        store->read_string(store, "ScreenShotAuthor", author, sizeof author, "");
        OrvaneSetScreenshotAuthor(author);
        OrvaneSetRenderingAccuracy(store->read_int(store, "RenderingAccuracy", 1));
        store->close(&store);
    }
#endif
}

static LRESULT CALLBACK MainWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int show)
{
    start_emulator_drivers();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = "TarnwickMain";
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowA("TarnwickMain", "Tarnwick", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 480, 320, nullptr, nullptr, inst, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
