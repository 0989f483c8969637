// Stand-in of the main window until the picture, menu and keyboard exist: a bare top-level
// window of class "OS95" with the program's title line that hands menu commands to the
// command cell and posts the quit message when it is destroyed.
#include <windows.h>

#include "hostlayer.h"
#include "win32_host.h"

namespace {

HWND g_window = nullptr;
const char kClass[] = "OS95";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        g_window = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_COMMAND:
        command_menu(LOWORD(wparam));
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

}  // namespace

int video_start(void)
{
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = module;
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    DWORD style = WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r = {0, 0, 320, 200};
    AdjustWindowRect(&r, style, FALSE);
    int width = r.right - r.left, height = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    g_window = CreateWindowA(kClass, title_line(), style, x, y, width, height, nullptr, nullptr,
                             module, nullptr);
    if (!g_window) {
        message_box(title_line(), "Unable to start video engine.");
        return 0;
    }
    return 1;
}

void video_stop(void)
{
    if (g_window) {
        HWND w = g_window;
        g_window = nullptr;
        DestroyWindow(w);
    }
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
}

void window_close(void)
{
    if (g_window)
        DestroyWindow(g_window);
}

uintptr_t video_window(void)
{
    return reinterpret_cast<uintptr_t>(g_window);
}
