// The companion programs' main window over the Windows API: class "OS95" with icon 14, the
// in-memory menu, the 8-bit top-down DIB section with its 3-3-2 colour table and palette,
// the window procedure, full-screen mode, the input and choice dialogs from in-memory
// templates in the icon-title font, and the open-file and save-file dialogs.  The platform-free half
// (window.h) decides what keys, drops and commands do; this file only talks to the system.
#include <windows.h>

#include <cstring>

#include "hostlayer.h"
#include "options.h"
#include "templates.h"
#include "wave.h"
#include "win32_host.h"
#include "window.h"

namespace {

// Builds the window, the 8-bit picture buffer and the menu, then turns window messages into calls
// on the platform-free half and carries out its requests through a table of operations. Everything
// shares one state record, filled by video_start and emptied by a single cleanup that also serves
// a failed start. Drawing goes into the DIB's pixels, an invalidation asks for a repaint, and the
// paint handler stretches the pixels over the client area. The window handle is cleared when the
// window is destroyed, which may happen before video_stop, so users of it test it first.
const char kClass[] = "OS95";
const int kIconId = 14;

struct window_state {
    HINSTANCE module;
    HWND window;
    HMENU menu;
    HDC memory;
    HBITMAP dib;
    // The objects the memory DC held at first; they go back in before ours are deleted, because a
    // selected bitmap cannot be deleted.
    HGDIOBJ old_bitmap;
    HPALETTE palette;
    HPALETTE old_palette;
    uint8_t *pixels;
    // Kept as a pointer, so the configuration must outlive the window.
    const window_config *config;
    picture_size size;
    // Set while this code has hidden the cursor; cursor_show keeps it in step with the system's
    // counter.
    int cursor_hidden;
    int points;
    char face[LF_FACESIZE];
    DWORD style;
};
window_state g_state;

// A BITMAPINFO with room for all 256 colours, as the system's type declares only one; it is cast
// to that type for the calls.
struct dib_info {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};
dib_info g_dib;

// Laid out as LOGPALETTE, whose own entry array has just one element.
struct palette_info {
    WORD version;
    WORD count;
    PALETTEENTRY entries[256];
};

void cursor_show(int show)
{
    // ShowCursor counts its calls instead of setting a state, so two hides would need two shows.
    // The flag lets one call through for each change, and repeated requests do nothing.
    if (show && g_state.cursor_hidden) {
        ShowCursor(TRUE);
        g_state.cursor_hidden = 0;
    } else if (!show && !g_state.cursor_hidden) {
        ShowCursor(FALSE);
        g_state.cursor_hidden = 1;
    }
}

// Window size for the picture (client area) and its position centred on the screen.
void window_rect(int *x, int *y, int *width, int *height)
{
    *width = g_state.size.width + 2 * GetSystemMetrics(SM_CXFIXEDFRAME);
    *height = g_state.size.height + 2 * GetSystemMetrics(SM_CYFIXEDFRAME) +
              GetSystemMetrics(SM_CYCAPTION) + (g_state.menu ? GetSystemMetrics(SM_CYMENU) : 0);
    *x = (GetSystemMetrics(SM_CXSCREEN) - *width) / 2;
    *y = (GetSystemMetrics(SM_CYSCREEN) - *height) / 2;
}

void fullscreen_enter(HWND window)
{
    SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_CLIPCHILDREN));
    // This only detaches the menu. Its handle stays in g_state for the way back, and free_all must
    // then destroy it itself.
    SetMenu(window, nullptr);
    ShowWindow(window, SW_MAXIMIZE);
    cursor_show(0);
}

void fullscreen_leave(HWND window)
{
    // Hidden first so that the changes of style, size and menu are not seen one by one.
    ShowWindow(window, SW_HIDE);
    SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>(g_state.style));
    int x, y, width, height;
    // The menu is not attached yet, but window_rect already counts its height because it looks at
    // g_state.menu.
    window_rect(&x, &y, &width, &height);
    MoveWindow(window, x, y, width, height, FALSE);
    SetMenu(window, g_state.menu);
    ShowWindow(window, SW_SHOWNORMAL);
    cursor_show(1);
}

void fullscreen_switch(void)
{
    // Tested before the option is flipped, so a configuration that cannot double never gets the
    // full-screen option turned on here.
    if (!g_state.window || !g_state.config || !g_state.config->can_double)
        return;
    // Flips all eight bits: 0 becomes 0xFF and 0xFF becomes 0.
    g_option[OPT_IMAGE_FULLSCREEN] ^= 0xFF;
    if (option_on(OPT_IMAGE_FULLSCREEN))
        fullscreen_enter(g_state.window);
    else
        fullscreen_leave(g_state.window);
}

void paint(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // The window is created before the picture, so a paint may come while there are no pixels; it
    // then only validates the window.
    if (g_state.pixels) {
        HPALETTE old = SelectPalette(dc, g_state.palette, FALSE);
        RealizePalette(dc);
        RECT client;
        GetClientRect(window, &client);
        // The source is buffer_lines high while the window is sized from size.height, and
        // full-screen mode makes the client area larger still; stretching fits the buffer to
        // whatever the client area is.
        StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, g_state.size.width,
                      g_state.size.buffer_lines, g_state.pixels,
                      reinterpret_cast<BITMAPINFO *>(&g_dib), DIB_RGB_COLORS, SRCCOPY);
        SelectPalette(dc, old, FALSE);
    }
    EndPaint(window, &ps);  // the window is valid again: the loop's frames go on
}

void drop(HDROP files)
{
    char path[256];
    // Ask for the length first: a path cut to the buffer could name another file.
    UINT length = DragQueryFileA(files, 0, nullptr, 0);
    // Only the first dropped file is taken. A path of 255 characters just fits with its closing
    // zero; one of 256 is ignored.
    if (length > 0 && length < sizeof path && DragQueryFileA(files, 0, path, sizeof path) == length)
        window_drop(path);
    // Releases the system's drop data, also when the path was refused.
    DragFinish(files);
}

LRESULT key_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, int kind)
{
    int result = window_key(kind, static_cast<uint32_t>(wparam), static_cast<uint32_t>(lparam));
    // Keys the other half does not want go on to the system, which keeps standard ones such as
    // Alt+F4 working; any other result ends the message here.
    if (result == KEY_DEFAULT)
        return DefWindowProcA(window, message, wparam, lparam);
    if (result == KEY_FULLSCREEN)
        fullscreen_switch();
    return 0;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        DragAcceptFiles(window, TRUE);
        // This runs inside CreateWindowA, before g_state.window is set, so the window is passed
        // along and fullscreen_switch, which needs the stored handle, cannot be used.
        if (g_state.config && g_state.config->can_double && option_on(OPT_IMAGE_FULLSCREEN))
            fullscreen_enter(window);
        return 0;
    case WM_DESTROY:
        // Cleared here so that later calls, free_all among them, do not use or destroy a dead
        // window.
        g_state.window = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATE:
        // The high word tells whether the window is minimised, so only the low word is compared.
        window_activate(LOWORD(wparam) != WA_INACTIVE);
        return 0;
    case WM_SYSCOMMAND:
    case WM_CONTEXTMENU:
        // The default handling may stay in a loop of its own while a menu is open or the window is
        // moved, so the pause comes first.
        emu_pause();
        return DefWindowProcA(window, message, wparam, lparam);
    case WM_RBUTTONDOWN:
        fullscreen_switch();
        return 0;
    case WM_KEYDOWN:
        return key_message(window, message, wparam, lparam, KEY_MSG_DOWN);
    case WM_SYSKEYDOWN:
        return key_message(window, message, wparam, lparam, KEY_MSG_SYSDOWN);
    case WM_KEYUP:
        return key_message(window, message, wparam, lparam, KEY_MSG_UP);
    case WM_SYSKEYUP:
        return key_message(window, message, wparam, lparam, KEY_MSG_SYSUP);
    case WM_COMMAND:
        command_menu(LOWORD(wparam));
        return 0;
    case WM_SIZE:
        // The picture is stretched to the client area, so a new size needs all of it redrawn; no
        // erasing is needed as the picture covers everything.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_DROPFILES:
        drop(reinterpret_cast<HDROP>(wparam));
        return 0;
    case MM_WOM_DONE:
        // Sent by the wave device for each finished buffer, because the device is opened with this
        // window as its callback.
        wave_buffer_done();
        return 0;
    case MM_WOM_OPEN:
    case MM_WOM_CLOSE:
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

// ---- Dialogs -----------------------------------------------------------------------------------

struct input_context {
    char *buffer;
    int max;
};

INT_PTR CALLBACK input_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        // Kept with the dialog so that later messages find the context; it lives on the stack of
        // run_input, which waits until the dialog ends.
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        input_context *c = reinterpret_cast<input_context *>(lparam);
        SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, EM_LIMITTEXT, static_cast<WPARAM>(c->max), 0);
        SetDlgItemTextA(dialog, DIALOG_CONTROL_ID, c->buffer);
        return TRUE;
    }
    case WM_COMMAND: {
        input_context *c = reinterpret_cast<input_context *>(GetWindowLongPtrA(dialog, DWLP_USER));
        if (LOWORD(wparam) == DIALOG_OK) {
            // The limit holds only typing: copy no more than the caller's maximum.
            GetDlgItemTextA(dialog, DIALOG_CONTROL_ID, c->buffer, c->max + 1);
            // 0 means accepted and -1 cancelled, which is what run_input tests. Cancelling leaves
            // the caller's buffer as it was, and an empty text is accepted.
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (LOWORD(wparam) == DIALOG_CANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

struct choice_context {
    const char *list;
    char *out;
    size_t size;
};

int choice_take(HWND dialog, choice_context *c)
{
    LRESULT selected = SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, LB_GETCURSEL, 0, 0);
    // Nothing is selected, as with an empty list.
    if (selected == LB_ERR)
        return 0;
    LRESULT length = SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
    // The text is never cut: 7 characters need a size of at least 8, otherwise the choice fails
    // and the output stays untouched.
    if (length == LB_ERR || static_cast<size_t>(length) + 1 > c->size)
        return 0;
    SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, LB_GETTEXT, static_cast<WPARAM>(selected),
                        reinterpret_cast<LPARAM>(c->out));
    return 1;
}

INT_PTR CALLBACK choice_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        choice_context *c = reinterpret_cast<choice_context *>(lparam);
        // The list is a run of zero-ended strings closed by an empty one: for "A", "BC" and the
        // end, s moves by 2, then by 3, and stops. An empty entry would end the list early.
        for (const char *s = c->list; *s; s += strlen(s) + 1)
            SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageA(dialog, DIALOG_CONTROL_ID, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND: {
        choice_context *c = reinterpret_cast<choice_context *>(GetWindowLongPtrA(dialog, DWLP_USER));
        // A double click on a line counts as OK.
        int ok = LOWORD(wparam) == DIALOG_OK ||
                 (LOWORD(wparam) == DIALOG_CONTROL_ID && HIWORD(wparam) == LBN_DBLCLK);
        if (ok) {
            // The text is fetched while the list box still exists; if that fails the dialog closes
            // as if cancelled.
            EndDialog(dialog, choice_take(dialog, c) ? 0 : -1);
            return TRUE;
        }
        if (LOWORD(wparam) == DIALOG_CANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Dialog templates must start on a 4-byte boundary. Both kinds of dialog share this buffer, and
// each run builds its template anew.
alignas(4) uint8_t g_template[2048];

int run_input(const char *caption, char *buffer, int max)
{
    size_t n = dialog_template_input(caption, max, g_state.points, g_state.face, g_template, sizeof g_template);
    if (!n)
        return 0;
    input_context c = {buffer, max};
    INT_PTR r = DialogBoxIndirectParamA(g_state.module, reinterpret_cast<LPCDLGTEMPLATEA>(g_template),
                                        g_state.window, input_procedure, reinterpret_cast<LPARAM>(&c));
    // Cancelling and a dialog that could not be created both give -1, so the caller sees 0 for
    // either.
    return r == 0;
}

int run_choice(const char *caption, const char *list, int width, int lines, char *out, size_t size)
{
    size_t n = dialog_template_choice(caption, width, lines, g_state.points, g_state.face, g_template,
                                      sizeof g_template);
    if (!n)
        return 0;
    choice_context c = {list, out, size};
    INT_PTR r = DialogBoxIndirectParamA(g_state.module, reinterpret_cast<LPCDLGTEMPLATEA>(g_template),
                                        g_state.window, choice_procedure, reinterpret_cast<LPARAM>(&c));
    return r == 0;
}

int run_file_dialog(int save, const char *caption, const char *folder, const char *description,
                    const char *patterns, char *path, size_t size)
{
    char filter[256];
    size_t d = strlen(description), p = strlen(patterns);
    // The filter holds both texts, a zero after each and one more to end the list: lengths 9 and 5
    // need 17 bytes, the last at index 16. The path buffer must have at least 256 bytes, since
    // that much is cleared and offered to the dialog.
    if (d + p + 3 > sizeof filter || size < 256)
        return 0;
    memcpy(filter, description, d + 1);
    memcpy(filter + d + 1, patterns, p + 1);
    filter[d + p + 2] = 0;
    // The dialog takes the path as its first file name, so it must start empty.
    memset(path, 0, 256);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = g_state.window;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 256;
    // Without a folder the system chooses where to start.
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrTitle = caption;
    if (!save) {
        ofn.Flags = 0x9400C;  // explorer style, no test file, share-aware, no folder change, no read-only box
        return GetOpenFileNameA(&ofn) != 0;
    }
    // An existing file is replaced only when the user says so; a read-only one is refused.
    ofn.Flags = OFN_EXPLORER | OFN_NOTESTFILECREATE | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN;
    return GetSaveFileNameA(&ofn) != 0;
}

int run_open_file(const char *caption, const char *folder, const char *description, const char *patterns,
                  char *path, size_t size)
{
    return run_file_dialog(0, caption, folder, description, patterns, path, size);
}

int run_save_file(const char *caption, const char *folder, const char *description, const char *patterns,
                  char *path, size_t size)
{
    return run_file_dialog(1, caption, folder, description, patterns, path, size);
}

int run_question(const char *caption, const char *text)
{
    // No is the default button, so pressing Enter at once does not agree.
    return MessageBoxA(g_state.window, text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void op_invalidate(void)
{
    // Only marks the window; the drawing happens when the pump delivers WM_PAINT.
    if (g_state.window)
        InvalidateRect(g_state.window, nullptr, FALSE);
}

void op_menu_check(uint16_t id, int on)
{
    if (g_state.menu)
        CheckMenuItem(g_state.menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void op_modal_begin(void)
{
    // No test of can_double is needed, since showing does nothing unless the cursor was hidden
    // here.
    if (option_on(OPT_IMAGE_FULLSCREEN))
        cursor_show(1);
}

void op_modal_end(void)
{
    // Hiding needs the full test: the option may be on without a configuration, as when a message
    // box comes before video_start, or with one that has no full-screen mode, and the cursor would
    // then vanish.
    if (option_on(OPT_IMAGE_FULLSCREEN) && g_state.config && g_state.config->can_double)
        cursor_show(0);
}

// Filled by position, so the order must match the fields of window_ops.
const window_ops kOps = {
    op_invalidate, op_menu_check, fullscreen_switch, run_input, run_choice, run_open_file,
    op_modal_begin, op_modal_end, run_save_file, run_question,
};

void free_all(void)
{
    // Each step tests its handle, so a start that failed halfway can be cleaned up too.
    if (g_state.memory) {
        if (g_state.old_bitmap)
            SelectObject(g_state.memory, g_state.old_bitmap);
        if (g_state.old_palette)
            SelectPalette(g_state.memory, g_state.old_palette, FALSE);
        DeleteDC(g_state.memory);
    }
    if (g_state.dib)
        DeleteObject(g_state.dib);
    if (g_state.palette)
        DeleteObject(g_state.palette);
    // WM_DESTROY arrives during this call, clears g_state.window and posts the quit message.
    if (g_state.window)
        DestroyWindow(g_state.window);
    // A menu attached to the window was destroyed along with it, leaving a stale handle that
    // IsMenu filters out.
    if (g_state.menu && IsMenu(g_state.menu))
        DestroyMenu(g_state.menu);  // detached in full-screen mode
    // The other half must let go of the pixels and the operations, as neither may be used after
    // this.
    video_set_buffer(nullptr, picture_size());
    window_use_ops(nullptr);
    cursor_show(1);
    HINSTANCE module = g_state.module;
    // All handles return to null, so another call finds nothing to release.
    g_state = window_state();
    g_state.module = module;
}

int make_picture(void)
{
    memset(&g_dib, 0, sizeof g_dib);
    g_dib.header.biSize = sizeof g_dib.header;
    g_dib.header.biWidth = g_state.size.width;
    g_dib.header.biHeight = -g_state.size.buffer_lines;  // top-down
    g_dib.header.biPlanes = 1;
    g_dib.header.biBitCount = 8;
    g_dib.header.biCompression = BI_RGB;
    g_dib.header.biClrUsed = 256;
    palette_info palette;
    palette.version = 0x300;
    palette.count = 256;
    for (int i = 0; i < 256; ++i) {
        // The colour is packed as 0xRRGGBB: 0xFF8040 gives red 0xFF, green 0x80 and blue 0x40. The
        // table and the palette get the same colour at the same index.
        uint32_t c = colour_332(static_cast<uint8_t>(i));
        g_dib.colours[i].rgbRed = static_cast<BYTE>(c >> 16);
        g_dib.colours[i].rgbGreen = static_cast<BYTE>(c >> 8);
        g_dib.colours[i].rgbBlue = static_cast<BYTE>(c);
        palette.entries[i].peRed = static_cast<BYTE>(c >> 16);
        palette.entries[i].peGreen = static_cast<BYTE>(c >> 8);
        palette.entries[i].peBlue = static_cast<BYTE>(c);
        // Asks for a palette slot of its own for the entry instead of sharing one with an equal
        // colour.
        palette.entries[i].peFlags = PC_NOCOLLAPSE;
    }
    g_state.memory = CreateCompatibleDC(nullptr);
    if (!g_state.memory)
        return 0;
    void *bits = nullptr;
    g_state.dib = CreateDIBSection(g_state.memory, reinterpret_cast<BITMAPINFO *>(&g_dib), DIB_RGB_COLORS,
                                   &bits, nullptr, 0);
    g_state.palette = CreatePalette(reinterpret_cast<LOGPALETTE *>(&palette));
    // What was made so far stays in g_state for free_all to release.
    if (!g_state.dib || !bits || !g_state.palette)
        return 0;
    g_state.old_bitmap = SelectObject(g_state.memory, g_state.dib);
    g_state.old_palette = SelectPalette(g_state.memory, g_state.palette, FALSE);
    RealizePalette(g_state.memory);
    // Set last, since paint takes a non-null pointer as the sign that the palette and the DIB are
    // ready.
    g_state.pixels = static_cast<uint8_t *>(bits);
    memset(g_state.pixels, 0, static_cast<size_t>(g_state.size.width) * static_cast<size_t>(g_state.size.buffer_lines));
    return 1;
}

void take_dialog_font(void)
{
    LOGFONTA font = {};
    // These defaults stay when the system's font cannot be read, or when its height or name is of
    // no use.
    g_state.points = 8;
    strcpy(g_state.face, "MS Shell Dlg");
    if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        return;
    int dpi = GetDeviceCaps(g_state.memory, LOGPIXELSY);
    // A negative height is the character height in pixels: -11 at 96 dots an inch gives 11 * 72 /
    // 96 = 8 points. A zero or positive height gives no positive result and keeps the default.
    int points = dpi ? -font.lfHeight * 72 / dpi : 0;
    if (points > 0)
        g_state.points = points;
    if (font.lfFaceName[0]) {
        memcpy(g_state.face, font.lfFaceName, sizeof g_state.face);
        g_state.face[sizeof g_state.face - 1] = 0;
    }
}

}  // namespace

int video_start(const window_config *config)
{
    g_state = window_state();
    g_state.module = GetModuleHandleA(nullptr);
    // Set before the window is created, because WM_CREATE already reads it.
    g_state.config = config;
    window_use_config(config);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = g_state.module;
    wc.hIcon = LoadIconA(g_state.module, MAKEINTRESOURCEA(kIconId));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    if (config->menu_count) {
        alignas(4) static uint8_t menu_bytes[4096];
        // If the template cannot be built the menu stays null and the window opens without one.
        if (menu_template_build(config->menu, config->menu_count, menu_bytes, sizeof menu_bytes))
            g_state.menu = LoadMenuIndirectA(menu_bytes);
    }
    g_state.size = window_picture_size(config, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    g_state.style = config->style;
    int x, y, width, height;
    // Called after the menu is loaded and the size is known, as both go into the result.
    window_rect(&x, &y, &width, &height);
    HWND window = CreateWindowA(kClass, config->title, config->style, x, y, width, height, nullptr,
                                g_state.menu, g_state.module, nullptr);
    g_state.window = window;
    if (!window || !make_picture()) {
        // Cleaning up first also clears the window handle, so the error box does not get a
        // half-made window as its owner.
        free_all();
        message_box(title_line(), "Unable to start video engine.");
        return 0;
    }
    // Needs the memory DC from make_picture for the screen's resolution.
    take_dialog_font();
    video_set_buffer(g_state.pixels, g_state.size);
    // Handed over last, so the other half gets the operations only once everything behind them
    // exists.
    window_use_ops(&kOps);
    return 1;
}

void video_stop(void)
{
    // The window must be gone before the class, which cannot be unregistered while a window of it
    // exists.
    free_all();
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
}

void window_close(void)
{
    // The handle is cleared by WM_DESTROY; the picture and the palette stay until video_stop.
    if (g_state.window)
        DestroyWindow(g_state.window);
}

uintptr_t video_window(void)
{
    return reinterpret_cast<uintptr_t>(g_state.window);
}

void video_modal(int begin)
{
    if (begin)
        op_modal_begin();
    else
        op_modal_end();
}

int video_cursor_hidden(void)
{
    return g_state.cursor_hidden;
}
