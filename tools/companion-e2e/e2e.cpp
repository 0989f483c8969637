// The companion GUI-test helpers (e2e.h) over the Windows API; used by the tests beside it.
#include "e2e.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace e2e {

namespace {

// Replaces the file if it exists. True means that the whole text went out: a short write counts as
// a failure, though what was written then stays on the disk.
bool write_file(const std::string &path, const std::string &text)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == text.size();
}

// The folder must end with a backslash and must not be empty: the search pattern is just folder +
// "*", and the last line cuts one character off for RemoveDirectoryA. An empty string would search
// the current directory, so finish checks for it first.
void remove_tree(const std::string &folder)
{
    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &data);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // In a do-while loop, continue still runs FindNextFileA, so the search moves on.
            // Without this test "." would make the function call itself on the same folder without
            // end, and ".." would climb out of it.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path + "\\");
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &data));
        // The search handle is closed and the content deleted first, as RemoveDirectoryA takes
        // only an empty folder.
        FindClose(h);
    }
    RemoveDirectoryA(folder.substr(0, folder.size() - 1).c_str());
}

// What windows_of hands to collect through EnumWindows: the two conditions a window has to meet,
// and the list that grows with each match.
struct window_search {
    DWORD pid;
    const char *class_name;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM context)
{
    window_search *s = reinterpret_cast<window_search *>(context);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[64] = {0};
    GetClassNameA(window, name, sizeof name);
    if (pid == s->pid && strcmp(name, s->class_name) == 0)
        s->found.push_back(window);
    // TRUE keeps the enumeration going, so a match does not end it and found gets each matching
    // window.
    return TRUE;
}

}  // namespace

// The path should be absolute, as the drive is put straight before it: "/data/roms" becomes
// "Z:\data\roms".
std::string windows_path(const std::string &unix_path)
{
    std::string out = "Z:" + unix_path;
    for (char &c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

// Gives the program a folder of its own with a copy of the exe, the subfolders that start names as
// TMP, TEMP and HOME, and the ini file if there is one. A null ini writes no file, while an empty
// string writes an empty one. After a failure p->folder is still set, so finish can remove what
// was made.
bool prepare(program *p, const std::string &exe, const char *ini)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    char unique[32];
    static int counter = 0;
    // The process id keeps test programs that run at once apart, and the counter keeps the
    // programs of one test apart. The backslash at the end is the one remove_tree needs.
    snprintf(unique, sizeof unique, "companion-e2e-%lu-%d\\", GetCurrentProcessId(), ++counter);
    p->folder = std::string(temp) + unique;
    // Process ids are used again, so a folder of the same name may be left from an earlier run;
    // CreateDirectoryA would fail on it.
    remove_tree(p->folder);
    if (!CreateDirectoryA(p->folder.c_str(), nullptr))
        return false;
    CreateDirectoryA((p->folder + "temp").c_str(), nullptr);
    CreateDirectoryA((p->folder + "home").c_str(), nullptr);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare file name is
    // taken whole.
    p->exe = p->folder + exe.substr(exe.find_last_of("\\/") + 1);
    if (!CopyFileA(exe.c_str(), p->exe.c_str(), FALSE))
        return false;
    return !ini || write_file(p->folder + "VEXMOOR.INI", ini);
}

// Needs a program that prepare has set up. The arguments follow the closing quote of the exe's
// path directly, so they have to begin with a space of their own.
bool start(program *p, const std::string &arguments)
{
    // The environment: ours, with TMP, TEMP and HOME replaced.
    std::string block;
    char *env = GetEnvironmentStringsA();
    // The block is a row of strings, each with its own zero, and an empty string ends it;
    // strlen(e) + 1 steps over one string and its zero.
    for (const char *e = env; *e; e += strlen(e) + 1) {
        // The "=" is part of the comparison, so a variable such as TMPDIR stays. Names are
        // compared without regard to case, as Windows treats them.
        if (_strnicmp(e, "TMP=", 4) == 0 || _strnicmp(e, "TEMP=", 5) == 0 || _strnicmp(e, "HOME=", 5) == 0)
            continue;
        block += e;
        block += '\0';
    }
    FreeEnvironmentStringsA(env);
    std::string temp = p->folder + "temp";
    std::string home = p->folder + "home";
    // The zeros are added as single characters, since a zero inside a literal would end it. The
    // one added after this line closes the whole block.
    block += "TMP=" + temp + '\0' + "TEMP=" + temp + '\0' + "HOME=" + home + '\0';
    block += '\0';

    std::string line = "\"" + p->exe + "\"" + arguments;
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    char here[MAX_PATH];
    GetTempPathA(sizeof here, here);  // another folder than the program's
    return create_process(&command, &block[0], here, &p->process);
}

// Tries at most twice and reports each failure. The command must end with a zero, as it is passed
// and printed as a C string. On success the process and thread handles belong to the caller; for a
// program, finish closes them.
bool create_process(std::vector<char> *command, void *environment, const char *folder,
                    PROCESS_INFORMATION *process)
{
    // CreateProcessA may write into its command line: each try gets the line as it was.
    const std::vector<char> line = *command;
    for (int attempt = 0;; ++attempt) {
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        *command = line;
        if (CreateProcessA(nullptr, command->data(), nullptr, nullptr, FALSE, 0, environment, folder, &si,
                           process))
            return true;
        // Read before printf, which may itself change the last error.
        const unsigned long error = GetLastError();
        if (attempt == 1) {
            printf("[e2e] %s could not be started (error %lu), twice\n", line.data(), error);
            fflush(stdout);
            return false;
        }
        printf("[e2e] started again: %s: the first start failed with error %lu\n", line.data(), error);
        fflush(stdout);
    }
}

// Gives -1 if the program was not started or is still running after the timeout. An exit code of
// 0xFFFFFFFF also turns into -1, so the two cannot be told apart. The handle stays open, so the
// call can be repeated, and finish is still needed.
int wait_exit(program *p, DWORD timeout_ms)
{
    if (!p->process.hProcess)
        return -1;
    if (WaitForSingleObject(p->process.hProcess, timeout_ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(p->process.hProcess, &code);
    return static_cast<int>(code);
}

// The process has to be gone before its folder is removed, because Windows does not delete the exe
// of a running program.
void finish(program *p)
{
    if (p->process.hProcess) {
        if (WaitForSingleObject(p->process.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(p->process.hProcess, 99);
            // TerminateProcess only asks for the end and returns at once; this waits up to five
            // seconds until the process has really ended and let go of its files.
            WaitForSingleObject(p->process.hProcess, 5000);
        }
        CloseHandle(p->process.hProcess);
        CloseHandle(p->process.hThread);
        // With the handles cleared, a second finish does not close them again and wait_exit gives
        // -1.
        p->process = PROCESS_INFORMATION();
    }
    if (!p->folder.empty())
        remove_tree(p->folder);
}

// Looks at top-level windows only, visible or not, and compares the class name with regard to
// case. The list is empty if nothing matches.
std::vector<HWND> windows_of(const program &p, const char *class_name)
{
    window_search s = {p.process.dwProcessId, class_name, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// Looks before it checks the time, so even a timeout of 0 gives one search. The window may still
// be hidden; wait_box and wait_dialog also ask for visibility.
HWND wait_window(const program &p, const char *class_name, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::vector<HWND> found = windows_of(p, class_name);
        if (!found.empty())
            return found[0];
        // The unsigned difference stays right when the tick count wraps to 0: from 0xFFFFFFF0 to
        // 0x10 it is 32 ms.
        if (GetTickCount() - start > timeout_ms)
            return nullptr;
        // Serves as the 20 ms pause between two searches and also notices at once when the program
        // ends, so a crash does not cost the whole timeout.
        if (WaitForSingleObject(p.process.hProcess, 20) == WAIT_OBJECT_0)
            return nullptr;  // the program ended
    }
}

// "#32770" is the window class of Windows dialogs, message boxes included. A box is taken only
// once it is visible and has a text, so one caught while it is still being built is looked at
// again in the next round.
HWND wait_box(const program &p, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND box : windows_of(p, "#32770")) {
            if (IsWindowVisible(box) && !box_text(box).empty())
                return box;
        }
        if (GetTickCount() - start > timeout_ms)
            return nullptr;
        if (WaitForSingleObject(p.process.hProcess, 20) == WAIT_OBJECT_0)
            return nullptr;  // the program ended
    }
}

// Text beyond 1023 characters is cut off; a window without a caption gives an empty string.
std::string window_text(HWND window)
{
    char text[1024] = {0};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// 0xFFFF is the id of the static text in a message box. If the dialog has no such control the
// buffer stays zeroed and the result is empty, which wait_box reads as "not this one".
std::string box_text(HWND box)
{
    char text[2048] = {0};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// Posted, not sent: the call returns at once even if the button's handler opens another modal box,
// which the test can then wait for.
void press(HWND dialog, int button_id)
{
    PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button_id), 0);
}

void post_command(HWND window, WORD id)
{
    PostMessageA(window, WM_COMMAND, id, 0);
}

// Builds the lParam that Windows gives with a key message: repeat count 1 in the low word, the
// scan code in bits 16 to 23, the extended flag in bit 24 and the Alt context in bit 29. Enter
// with scan code 0x1C gives 0x001C0001 when pressed and 0xC01C0001 when released.
void post_key(HWND window, UINT message, WPARAM virtual_key, int scan, bool extended, bool alt_context)
{
    LPARAM l = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended)
        l |= 1 << 24;
    if (alt_context)
        l |= 1 << 29;
    // A release has bit 30 (the key was down before) and bit 31 (it is going up) both set.
    if (message == WM_KEYUP || message == WM_SYSKEYUP)
        l |= static_cast<LPARAM>(3u) << 30;
    PostMessageA(window, message, virtual_key, l);
}

// Unlike the posted messages, this one is sent, so the text is in place when the call returns and
// a press can follow directly.
bool set_dialog_text(HWND dialog, int id, const std::string &text)
{
    return SetDlgItemTextA(dialog, id, text.c_str()) != 0;
}

LONG_PTR window_style(HWND window)
{
    return GetWindowLongPtrA(window, GWL_STYLE);
}

// Gives the exit code, or -1 if the program does not end in time, for example because it answers
// WM_CLOSE with a question.
int close_and_wait(program *p, HWND window, DWORD timeout_ms)
{
    PostMessageA(window, WM_CLOSE, 0, 0);
    return wait_exit(p, timeout_ms);
}

// Copies the window's rectangle, frame included, from the screen and writes it as a 24-bit BMP.
// Since the source is the screen, whatever covers the window is in the picture too.
bool screenshot(HWND window, const std::string &path)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return false;
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up, as BMP files store it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch; bits must not be read before the BitBlt has been
    // carried out.
    GdiFlush();
    SelectObject(memory, old);
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes of pixels and a
    // row of 16.
    DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    DWORD size = row * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    // Stored low byte first, this is "BM", the mark of a BMP file.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    // The DIB section already has the layout of the file's pixel data, so the file is the two
    // headers followed by the bits as they are. The bitmap owns those bits, so they are copied
    // before DeleteObject.
    std::string bytes(reinterpret_cast<const char *>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char *>(&info.bmiHeader), sizeof info.bmiHeader);
    bytes.append(static_cast<const char *>(bits), size);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return write_file(path, bytes);
}

// Gives the client area row by row from the top, so the pixel at (x, y) is at y * width + x;
// 32-bit rows need no padding. An area without size gives an empty list, with width and height
// still set.
std::vector<uint32_t> client_pixels(HWND window, int *width, int *height)
{
    RECT r;
    GetClientRect(window, &r);
    *width = r.right;
    *height = r.bottom;
    std::vector<uint32_t> out;
    if (*width <= 0 || *height <= 0)
        return out;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, *width, *height, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t *p = static_cast<const uint32_t *>(bits);
    out.assign(p, p + static_cast<size_t>(*width) * static_cast<size_t>(*height));
    // The top byte of a 32-bit DIB pixel carries no colour. Clearing it leaves 0xRRGGBB, so equal
    // colours compare equal in screen_text and have the same form as the palette of pcx_decode.
    for (uint32_t &v : out)
        v &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return out;
}

// Works as wait_box does, but picks the dialog by its caption, which has to match whole and in
// case.
HWND wait_dialog(const program &p, const std::string &caption, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND dialog : windows_of(p, "#32770")) {
            if (IsWindowVisible(dialog) && window_text(dialog) == caption)
                return dialog;
        }
        if (GetTickCount() - start > timeout_ms)
            return nullptr;
        if (WaitForSingleObject(p.process.hProcess, 20) == WAIT_OBJECT_0)
            return nullptr;
    }
}

// The sharing flags let a file be read while the program still has it open for writing. If it
// cannot be opened, *bytes keeps its old content.
bool read_file(const std::string &path, std::string *bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bytes->clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got)
        bytes->append(buffer, got);
    CloseHandle(h);
    return true;
}

// True for a folder as well as for a file.
bool file_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads one kind of PCX only: run-length coded, 8 bits per pixel, one plane, with a 256-colour
// palette at the end. The smallest size is the 128-byte header plus 769 bytes of palette, its mark
// included. After a failure *out may be partly filled and should not be used.
bool pcx_decode(const std::string &bytes, pcx_picture *out)
{
    const uint8_t *b = reinterpret_cast<const uint8_t *>(bytes.data());
    if (bytes.size() < 128 + 769 || b[0] != 0x0A || b[2] != 1 || b[3] != 8 || b[65] != 1)
        return false;
    // The header holds the first and last column and row, both inclusive, hence the + 1: columns 0
    // to 319 make a width of 320.
    int width = (b[8] | (b[9] << 8)) - (b[4] | (b[5] << 8)) + 1;
    int height = (b[10] | (b[11] << 8)) - (b[6] | (b[7] << 8)) + 1;
    // Bytes per stored line, which may be more than the width because of padding; the surplus is
    // decoded and then dropped.
    int line = b[66] | (b[67] << 8);
    if (width <= 0 || height <= 0 || line < width)
        return false;
    size_t end = bytes.size() - 769;
    if (b[end] != 0x0C)
        return false;
    out->width = width;
    out->height = height;
    out->pixels.clear();
    size_t at = 128;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        while (static_cast<int>(row.size()) < line) {
            if (at >= end)
                return false;
            uint8_t v = b[at++];
            int count = 1;
            // A byte with both top bits set is a run: its low six bits are the count and the next
            // byte is the value, so C5 07 stands for five pixels of 7. A pixel of 0xC0 or more
            // therefore has to be stored as a run, if only of one.
            if (v >= 0xC0) {
                count = v - 0xC0;
                if (at >= end)
                    return false;
                v = b[at++];
            }
            if (static_cast<int>(row.size()) + count > line)
                return false;  // a run across the line's end
            row.insert(row.end(), static_cast<size_t>(count), v);
        }
        out->pixels.insert(out->pixels.end(), row.begin(), row.begin() + width);
    }
    out->palette.clear();
    for (int i = 0; i < 256; ++i)
        out->palette.push_back((static_cast<uint32_t>(b[end + 1 + 3 * i]) << 16) |
                               (static_cast<uint32_t>(b[end + 2 + 3 * i]) << 8) | b[end + 3 + 3 * i]);
    return true;
}

// The picture has to come from a successful pcx_decode: the palette then has 256 entries, so any
// 8-bit index is in range.
std::vector<uint32_t> pcx_colours(const pcx_picture &picture)
{
    std::vector<uint32_t> out;
    out.reserve(picture.pixels.size());
    for (uint8_t index : picture.pixels)
        out.push_back(picture.palette[index]);
    return out;
}

// Posts a press and a release for each character and blocks for 160 ms per character. Letters have
// to be capitals: a lower-case one is in neither table and is skipped like any other character
// without a key.
void type_cpc(HWND window, const std::string &text)
{
    static const char kRows[][12] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    // The scan codes along a keyboard row are consecutive, so a row needs only its first one: 'D'
    // is third in its row and gets 0x1E + 2 = 0x20.
    static const int kFirst[] = {0x02, 0x10, 0x1E, 0x2C};
    static const struct {
        char c;
        int vk, scan;
        bool shift;
    } kOthers[] = {
        {'\n', VK_RETURN, 0x1C, false}, {' ', VK_SPACE, 0x39, false}, {'"', '2', 0x03, true},
        {'#', '3', 0x04, true},         {',', VK_OEM_COMMA, 0x33, false}, {'*', VK_OEM_1, 0x27, true},
        {':', VK_OEM_1, 0x27, false},   {'.', VK_OEM_PERIOD, 0x34, false},
    };
    for (char c : text) {
        int scan = 0, vk = 0;
        bool shift = false;
        for (const auto &o : kOthers) {
            if (o.c == c) {
                scan = o.scan;
                vk = o.vk;
                shift = o.shift;
            }
        }
        for (int r = 0; r < 4 && !scan; ++r) {
            const char *at = strchr(kRows[r], c);
            // strchr also finds the string's closing zero, so a zero character would pass for a
            // key without the test of c.
            if (c && at) {
                scan = kFirst[r] + static_cast<int>(at - kRows[r]);
                // The virtual-key codes of digits and capital letters equal their ASCII codes.
                vk = c;
            }
        }
        if (!scan)
            continue;  // no key for it
        if (shift)
            post_key(window, WM_KEYDOWN, VK_SHIFT, 0x2A, false, false);
        post_key(window, WM_KEYDOWN, static_cast<WPARAM>(vk), scan, false, false);
        // Keeps the key down for a while, so that the program has time to notice it before the
        // release arrives.
        Sleep(80);
        post_key(window, WM_KEYUP, static_cast<WPARAM>(vk), scan, false, false);
        if (shift)
            post_key(window, WM_KEYUP, VK_SHIFT, 0x2A, false, false);
        Sleep(80);
    }
}

// Capitals are typed without Shift and so appear in lower case, wrapped at 40 columns: a line of
// 45 characters gives rows of 40 and 5. An empty line gives no rows.
std::vector<std::string> cpc_echo_rows(const std::string &line)
{
    std::string echo = line;
    for (char &c : echo)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> rows;
    for (size_t at = 0; at < echo.size(); at += 40)
        rows.push_back(echo.substr(at, 40));
    return rows;
}

namespace {

// A cell that holds no character of the font: a blank, or the cursor's block ('~').
bool no_character(const std::string &line, size_t x)
{
    // Positions past the end count as blank, so an echo that reaches the right edge passes.
    // screen_text also gives '~' for any other shape that it does not know.
    return x >= line.size() || line[x] == ' ' || line[x] == '~';
}

}  // namespace

// Counts the places within each grid and gives the highest count, not the sum, as the grids are
// readings of the same screen at different offsets.
int echo_places(const std::vector<std::vector<std::string>> &grids, const std::vector<std::string> &rows)
{
    int most = 0;
    if (rows.empty() || rows[0].empty())
        return 0;
    for (const std::vector<std::string> &grid : grids) {
        int places = 0;
        for (size_t y = 0; y + rows.size() <= grid.size(); ++y) {
            for (size_t x = grid[y].find(rows[0]); x != std::string::npos; x = grid[y].find(rows[0], x + 1)) {
                // The echo begins a line of its own: no character just before it, none just after
                // its last row (a key that came out twice makes another line).
                if (x > 0 && !no_character(grid[y], x - 1))
                    continue;
                size_t r = 1;
                // Further rows have to start in the same column x. The lines of a grid from
                // screen_text are equally long, so x is within each of them, and the bound on y
                // keeps y + r inside the grid.
                while (r < rows.size() && grid[y + r].compare(x, rows[r].size(), rows[r]) == 0)
                    ++r;
                const std::string &last = grid[y + rows.size() - 1];
                places += r == rows.size() && no_character(last, x + rows.back().size());
            }
        }
        most = std::max(most, places);
    }
    return most;
}

// Types the line and sends Enter only after the screen has shown it correctly; otherwise deletes
// it and tries again, three times in all. An empty line, or one with characters that type cannot
// produce, is never confirmed and ends in false.
bool type_line_checked(HWND window, const std::string &line, void (*type)(HWND, const std::string &),
                       const std::function<std::vector<std::vector<std::string>>()> &read, DWORD wait_ms)
{
    const std::vector<std::string> rows = cpc_echo_rows(line);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The same line may already stand on the screen from earlier, so only a higher count than
        // this one proves the new echo.
        const int before = echo_places(read(), rows);
        type(window, line);
        for (DWORD start = GetTickCount(); GetTickCount() - start < wait_ms; Sleep(100)) {
            if (echo_places(read(), rows) > before) {
                type(window, "\n");
                return true;
            }
        }
        if (attempt < 2)
            printf("[e2e] typed again: \"%s\": the screen did not show it as typed within %lu ms\n", line.c_str(),
                   static_cast<unsigned long>(wait_ms));
        else
            printf("[e2e] the screen never showed \"%s\" as typed, in three tries\n", line.c_str());
        fflush(stdout);
        // Two more than the line's length, to catch characters that came out twice. This also runs
        // after the last try, so that the failed text does not stay in front of whatever is typed
        // next.
        for (size_t i = 0; i < line.size() + 2; ++i) {
            post_key(window, WM_KEYDOWN, VK_BACK, 0x0E, false, false);
            Sleep(80);
            post_key(window, WM_KEYUP, VK_BACK, 0x0E, false, false);
            Sleep(80);
        }
    }
    return false;
}

bool type_cpc_line(HWND window, const std::string &font, const std::string &line)
{
    // The reader takes fresh pixels at each call, so every check sees the current screen.
    return type_line_checked(window, line, type_cpc, [&] {
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = client_pixels(window, &width, &height);
        return screen_text(pixels, width, height, glyphs(font));
    });
}

// Reads the picture as 8 by 8 character cells, without scaling. Where the text begins is not
// known, so it makes 64 grids, one for each offset, with the grid for (ox, oy) at oy * 8 + ox.
// Blank cells become ' ' and unknown shapes '~'. Too few pixels or no size gives no grids.
std::vector<std::vector<std::string>> screen_text(const std::vector<uint32_t> &pixels, int width, int height,
                                                  const uint8_t *font)
{
    std::vector<std::vector<std::string>> grids;
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return grids;
    // The background: the most common colour.
    std::vector<uint32_t> sorted(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(width) * height);
    std::sort(sorted.begin(), sorted.end());
    uint32_t background = sorted[0];
    size_t best = 0;
    // Equal colours stand together after the sort, so each pass measures one run. On a tie the
    // lower colour value stays.
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (j - i > best) {
            best = j - i;
            background = sorted[i];
        }
        i = j;
    }
    for (int oy = 0; oy < 8; ++oy) {
        for (int ox = 0; ox < 8; ++ox) {
            std::vector<std::string> lines;
            for (int y = oy; y + 8 <= height; y += 8) {
                std::string line;
                for (int x = ox; x + 8 <= width; x += 8) {
                    uint8_t cell[8];
                    for (int r = 0; r < 8; ++r) {
                        cell[r] = 0;
                        for (int b = 0; b < 8; ++b) {
                            if (pixels[static_cast<size_t>(y + r) * static_cast<size_t>(width) +
                                       static_cast<size_t>(x + b)] != background)
                                cell[r] = static_cast<uint8_t>(cell[r] | (0x80 >> b));
                        }
                    }
                    char found = '~';
                    if (!(cell[0] | cell[1] | cell[2] | cell[3] | cell[4] | cell[5] | cell[6] | cell[7])) {
                        found = ' ';
                    } else {
                        for (int code = 0x21; code < 0x7F; ++code) {
                            // The font has eight bytes per character, indexed by its code: 'A'
                            // (0x41) starts at byte 0x208. If two glyphs look alike, the lower
                            // code wins.
                            if (memcmp(font + code * 8, cell, 8) == 0) {
                                found = static_cast<char>(code);
                                break;
                            }
                        }
                    }
                    line += found;
                }
                lines.push_back(line);
            }
            grids.push_back(lines);
        }
    }
    return grids;
}

// Gives the x of the text's left edge in pixels, or -1. In grid 11 the offset across is 3, so text
// found at column 5 is at 3 + 40 = 43. The first match in grid order counts, and text that wraps
// onto a second line is not found.
int text_x(const std::vector<uint32_t> &pixels, int width, int height, const uint8_t *font,
           const std::string &text)
{
    const std::vector<std::vector<std::string>> grids = screen_text(pixels, width, height, font);
    for (size_t g = 0; g < grids.size(); ++g) {
        for (const std::string &line : grids[g]) {
            size_t at = line.find(text);
            if (at != std::string::npos)
                return static_cast<int>(g % 8 + 8 * at);  // the grids go across first
        }
    }
    return -1;
}

bool screen_shows(const std::vector<uint32_t> &pixels, int width, int height, const uint8_t *font,
                  const std::string &text)
{
    // 0 is a valid position, text at the very left edge, so only a negative result means that it
    // is missing.
    return text_x(pixels, width, height, font, text) >= 0;
}

// Takes the last 0x800 bytes of the first 16 KB, which is 256 characters of eight bytes, the
// layout screen_text reads. The size check guarantees the full length; on failure *font is left
// alone.
bool rom_font(const std::string &rom, std::string *font)
{
    std::string bytes;
    if (!read_file(rom, &bytes) || bytes.size() < 0x4000)
        return false;
    *font = bytes.substr(0x3800, 0x800);
    return true;
}

// *roms is set even when the result is false, and ends with a backslash so that file names can be
// added directly. The second ROM is only checked for being there, not read.
bool rom_6128_with_amsdos(const std::string &testdata, std::string *roms, std::string *font)
{
    *roms = windows_path(testdata) + "\\roms\\";
    return rom_font(*roms + "cpc6128.rom", font) &&
           GetFileAttributesA((*roms + "amsdos.rom").c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Reads the screen at least once, even with a timeout of 0. It knows only the window, not the
// process, so unlike wait_window it does not stop early when the program ends.
bool wait_text(HWND window, const std::string &font, const std::string &text, DWORD timeout_ms)
{
    DWORD start = GetTickCount();
    do {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = client_pixels(window, &width, &height);
        if (screen_shows(pixels, width, height, glyphs(font), text))
            return true;
        Sleep(100);
    } while (GetTickCount() - start < timeout_ms);
    return false;
}

}  // namespace e2e
