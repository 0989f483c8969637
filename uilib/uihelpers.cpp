// uihelpers.cpp - the UI class library's plain functions (see uihelpers.h): optional
// functions, versions, registry and profile, window and dialog text, dialog controls and
// their data exchange, edit/status/system-menu helpers, clipboard, shell, resources, paths,
// strings and sorting, registry values and fonts.  Drawing and bitmaps live in
// uihelpers_draw.cpp.  Process-wide state: the optional-function table and a few caches.
#include "uihelpers.h"

#include <afxres.h>

#include <ctype.h>
#include <shellapi.h>
#include <shlobj.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Optional functions.

static UiOptionalApis g_apis;
// Any value from 0 up replaces the detected version, so a test can also simulate a missing library
// with 0; -1 switches the override off.
static int g_comctlOverride = -1;

const UiOptionalApis* GetOptionalApis() { return &g_apis; }
void SetComCtlVersionForTest(int version) { g_comctlOverride = version; }

// Loads a library from the system folder, never from the current or program folder.
static HMODULE LoadSystemLibrary(LPCSTR name) {
  char path[MAX_PATH];
  UINT n = ::GetSystemDirectoryA(path, sizeof(path));
  // The length excludes the terminator, so 2 covers the backslash and the final NUL: 19 characters
  // of folder plus "user32.dll" need 19 + 10 + 2 = 31 bytes. When the buffer is too small the
  // system call returns the size it needs, and that fails the same test.
  if (n == 0 || n + strlen(name) + 2 > sizeof(path)) return nullptr;
  strcat(path, "\\");
  strcat(path, name);
  return ::LoadLibraryA(path);
}

// Passing a null module through lets LoadOptionalApis fill its table in a straight line: if a
// library is missing, its entries simply become null.
static FARPROC Entry(HMODULE m, LPCSTR name) { return m ? ::GetProcAddress(m, name) : nullptr; }

void LoadOptionalApis() {
  // The flag is set before the work, so a library that failed to load is not tried again. The
  // modules stay loaded, which keeps the stored pointers valid; a caller has to test an entry for
  // null before calling it.
  if (g_apis.loaded) return;
  g_apis.loaded = TRUE;
  g_apis.user32 = LoadSystemLibrary("user32.dll");
  g_apis.GetGuiResources = Entry(g_apis.user32, "GetGuiResources");
  g_apis.kernel32 = LoadSystemLibrary("kernel32.dll");
  g_apis.GetDiskFreeSpaceExA = Entry(g_apis.kernel32, "GetDiskFreeSpaceExA");
  g_apis.GetDiskFreeSpaceExW = Entry(g_apis.kernel32, "GetDiskFreeSpaceExW");
  g_apis.GetLongPathNameA = Entry(g_apis.kernel32, "GetLongPathNameA");
  g_apis.GetLongPathNameW = Entry(g_apis.kernel32, "GetLongPathNameW");
  g_apis.CancelIo = Entry(g_apis.kernel32, "CancelIo");
  g_apis.shell32 = LoadSystemLibrary("shell32.dll");
  g_apis.ShellExecuteExW = Entry(g_apis.shell32, "ShellExecuteExW");
  // This function is looked up by ordinal: MAKEINTRESOURCEA puts the number where GetProcAddress
  // otherwise expects a name.
  g_apis.Ordinal61 = Entry(g_apis.shell32, MAKEINTRESOURCEA(61));
  g_apis.shlwapi = LoadSystemLibrary("shlwapi.dll");
  g_apis.PathCompactPathA = Entry(g_apis.shlwapi, "PathCompactPathA");
  g_apis.PathCompactPathW = Entry(g_apis.shlwapi, "PathCompactPathW");
  g_apis.comctl32 = LoadSystemLibrary("comctl32.dll");
  if (g_apis.comctl32) {
    char path[MAX_PATH];
    UiDllVersion v;
    // Must come before the query, because GetFileDllVersion refuses a record whose cbSize does not
    // match the structure.
    InitDllVersion(&v);
    // The version becomes one number, major times 100 plus minor, so 5.82 is 582 and 6.0 is 600.
    // It stays 0 from the static table when the library or its version block is missing.
    if (::GetModuleFileNameA(g_apis.comctl32, path, sizeof(path)) && GetFileDllVersion(path, &v))
      g_apis.comctlVersion = (int)(v.dwMajorVersion * 100 + v.dwMinorVersion);
  }
  g_apis.wsock32 = LoadSystemLibrary("wsock32.dll");
  g_apis.WSAStartup = Entry(g_apis.wsock32, "WSAStartup");
  g_apis.WSACleanup = Entry(g_apis.wsock32, "WSACleanup");
  g_apis.inet_addr = Entry(g_apis.wsock32, "inet_addr");
  g_apis.gethostbyname = Entry(g_apis.wsock32, "gethostbyname");
  g_apis.gethostbyaddr = Entry(g_apis.wsock32, "gethostbyaddr");
}

static int ComCtlVersion() {
  // The override is tested first, so under it the libraries may not have been loaded at all.
  // CheckComCtlVersion allows for that by starting from a default file name.
  if (g_comctlOverride >= 0) return g_comctlOverride;
  LoadOptionalApis();
  return g_apis.comctlVersion;
}

BOOL CheckComCtlVersion(int required, BOOL showMessage, CWnd* owner) {
  int have = ComCtlVersion();
  if (have >= required) return TRUE;
  if (showMessage) {
    CString name = "comctl32", ext = ".dll";
    char path[MAX_PATH];
    if (g_apis.comctl32 && ::GetModuleFileNameA(g_apis.comctl32, path, sizeof(path)))
      SplitPathStr(path, nullptr, nullptr, &name, &ext);
    // The combined number is taken apart again for the text: 470 against a required 471 reads as
    // 4.70 and 4.71. The %02d keeps 5.01 from reading as 5.1.
    MessageBoxFormat(owner, MB_ICONERROR,
                     "ERROR:\n%s requires later version of %s%s\n\n(Installed version %d.%02d, required version %d.%02d)",
                     AfxGetAppName() ? AfxGetAppName() : "", (LPCSTR)name, (LPCSTR)ext, have / 100, have % 100,
                     required / 100, required % 100);
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Version information.

static BOOL LoadVersionBlock(HMODULE module, std::vector<BYTE>* block) {
  char path[MAX_PATH];
  if (!::GetModuleFileNameA(module, path, sizeof(path))) return FALSE;
  DWORD handle = 0;
  // A size of 0 means the file has no version resource or cannot be read, and the callers then
  // report failure.
  DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return FALSE;
  block->assign(size, 0);
  return ::GetFileVersionInfoA(path, 0, size, block->data());
}

static BOOL FixedInfoOfBlock(std::vector<BYTE>& block, VS_FIXEDFILEINFO* out) {
  VS_FIXEDFILEINFO* info = nullptr;
  UINT len = 0;
  // The returned pointer leads into the block, so the data is copied out before the caller's
  // vector goes away. With a null out the function just tells whether a valid record exists.
  if (!::VerQueryValueA(block.data(), "\\", (void**)&info, &len) || !info || len < sizeof(VS_FIXEDFILEINFO))
    return FALSE;
  if (info->dwSignature != 0xFEEF04BD) return FALSE;
  if (out) *out = *info;
  return TRUE;
}

BOOL GetModuleFixedFileInfo(HMODULE module, VS_FIXEDFILEINFO* out) {
  std::vector<BYTE> block;
  return LoadVersionBlock(module, &block) && FixedInfoOfBlock(block, out);
}

int GetModuleVersionString(HMODULE module, LPCSTR key, LPSTR out, int size) {
  // The buffer is emptied before the first possible failure. GetModuleVersionStringStr depends on
  // this, since it returns its uninitialized buffer without looking at the result.
  if (out && size > 0) out[0] = 0;
  std::vector<BYTE> block;
  if (!key || !LoadVersionBlock(module, &block)) return 0;
  WORD* trans = nullptr;
  UINT len = 0;
  // The translation table holds pairs of 16-bit language and code page. At least one pair, 4
  // bytes, must be there, and the first pair is the one used.
  if (!::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", (void**)&trans, &len) || len < 4) return 0;
  char query[200];
  // The pair is written as eight hex digits: 0x0409 and 0x04B0 with the key CompanyName give
  // \StringFileInfo\040904b0\CompanyName.
  snprintf(query, sizeof(query), "%s\\%04x%04x\\%s", "\\StringFileInfo", trans[0], trans[1], key);
  char* value = nullptr;
  if (!::VerQueryValueA(block.data(), query, (void**)&value, &len) || !value) return 0;
  if (!out || size <= 0) return 0;
  lstrcpynA(out, value, size);
  return (int)strlen(out);
}

CString GetModuleVersionStringStr(HMODULE module, LPCSTR key) {
  char buf[81];
  GetModuleVersionString(module, key, buf, sizeof(buf));
  return buf;
}

// A file version is four 16-bit parts in two DWORDs. For 5.82.2900.6028 the first DWORD holds 5
// and 82; the build number becomes 2900 when high is set and 6028 when it is not.
static BOOL DllVersionFromFixed(const VS_FIXEDFILEINFO& fi, UiDllVersion* record, BOOL high) {
  record->dwMajorVersion = HIWORD(fi.dwFileVersionMS);
  record->dwMinorVersion = LOWORD(fi.dwFileVersionMS);
  record->dwBuildNumber = high ? HIWORD(fi.dwFileVersionLS) : LOWORD(fi.dwFileVersionLS);
  record->dwPlatformID = (fi.dwFileOS == 0x40000 || fi.dwFileOS == 0x40004) ? 2 : 1;
  return TRUE;
}

BOOL GetFileDllVersion(LPCSTR path, UiDllVersion* record, BOOL high) {
  // The caller states the size of its structure in cbSize, and a mismatch is refused before a
  // field is written.
  if (!record || record->cbSize != sizeof(UiDllVersion)) return FALSE;
  char own[MAX_PATH];
  // A null path stands for the running program.
  if (!path) {
    if (!::GetModuleFileNameA(nullptr, own, sizeof(own))) return FALSE;
    path = own;
  }
  DWORD handle = 0;
  DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return FALSE;
  std::vector<BYTE> block(size);
  if (!::GetFileVersionInfoA(path, 0, size, block.data())) return FALSE;
  VS_FIXEDFILEINFO fi;
  if (!FixedInfoOfBlock(block, &fi)) return FALSE;
  return DllVersionFromFixed(fi, record, high);
}

BOOL GetModuleDllVersion(HMODULE module, UiDllVersion* record, BOOL high) {
  if (!record || record->cbSize != sizeof(UiDllVersion)) return FALSE;
  VS_FIXEDFILEINFO fi;
  if (!GetModuleFixedFileInfo(module, &fi)) return FALSE;
  return DllVersionFromFixed(fi, record, high);
}

LPSTR FormatDllVersion(const UiDllVersion* record, LPSTR out, int size, BOOL strip, LPCSTR format) {
  if (!out || size <= 0) return out;
  out[0] = 0;
  if (!record) return out;
  // A format of the caller's receives the same three unsigned values in this order: major, minor,
  // build. Output that does not fit is cut at size - 1 characters.
  snprintf(out, (size_t)size, format ? format : "%u.%u.%u", record->dwMajorVersion, record->dwMinorVersion,
           record->dwBuildNumber);
  if (strip) {
    // Trailing zeros and dots go, but never a digit in front of the first dot.
    const char* dot = strchr(out, '.');
    if (dot) {
      // The position of the first dot is the lower limit for stripping. "10.0.0" has its dot at 2,
      // so it shrinks to "10" and keeps that zero, while "4.72.0" becomes "4.72".
      size_t keep = (size_t)(dot - out);
      size_t n = strlen(out);
      while (n > keep && (out[n - 1] == '0' || out[n - 1] == '.')) out[--n] = 0;
    }
  }
  return out;
}

CString FormatDllVersionStr(const UiDllVersion* record, BOOL strip, LPCSTR format) {
  char buf[120];
  return FormatDllVersion(record, buf, sizeof(buf), strip, format);
}

static char g_company[81], g_companyStripped[81];
static BOOL g_companyRead;

int GetCompanyName(HMODULE module, LPSTR out, int size, BOOL strip) {
  // The first call fills both cached texts, and later calls answer from them whatever module they
  // pass. The flag is set even when the read finds nothing, so a missing company name is not
  // looked up again.
  if (!g_companyRead) {
    g_companyRead = TRUE;
    GetModuleVersionString(module, "CompanyName", g_company, sizeof(g_company));
    strcpy(g_companyStripped, g_company);
    // The short form ends at the first " A/S", so "Example A/S" becomes "Example"; a name without
    // it is the same in both forms.
    char* cut = strstr(g_companyStripped, " A/S");
    if (cut) *cut = 0;
  }
  if (!out || size <= 0) return 0;
  lstrcpynA(out, strip ? g_companyStripped : g_company, size);
  return (int)strlen(out);
}

CString GetCompanyNameStr(HMODULE module, BOOL strip) {
  char buf[81];
  GetCompanyName(module, buf, sizeof(buf), strip);
  return buf;
}

// Expects a binary stream positioned at its start and reads forward: DOS header, signature, file
// header, optional header. Any output may be null, yet the parts are still read, so a file that
// ends early fails in any case. On failure the earlier outputs may already be filled.
BOOL ReadExeHeaders(FILE* f, IMAGE_DOS_HEADER* dos, IMAGE_FILE_HEADER* fileHeader, void* optionalHeader) {
  if (!f) return FALSE;
  uint8_t d[64];
  if (fread(d, 1, sizeof(d), f) != sizeof(d) || d[0] != 'M' || d[1] != 'Z') return FALSE;
  if (dos) memcpy(dos, d, sizeof(d));
  // The last four bytes of the DOS header give the PE header's offset, lowest byte first: 80 00 00
  // 00 is 128. The limit on the next line keeps the value positive when it is cast to long for
  // fseek.
  uint32_t off = (uint32_t)d[60] | ((uint32_t)d[61] << 8) | ((uint32_t)d[62] << 16) | ((uint32_t)d[63] << 24);
  if (off > 0x10000000u || fseek(f, (long)off, SEEK_SET) != 0) return FALSE;
  uint8_t sig[4];
  if (fread(sig, 1, 4, f) != 4 || sig[0] != 'P' || sig[1] != 'E' || sig[2] || sig[3]) return FALSE;
  uint8_t fh[20];
  if (fread(fh, 1, sizeof(fh), f) != sizeof(fh)) return FALSE;
  if (fileHeader) memcpy(fileHeader, fh, sizeof(fh));
  // 224 bytes is the size of the 32-bit optional header, and the caller's buffer must hold that
  // many.
  uint8_t oh[224];
  if (fread(oh, 1, sizeof(oh), f) != sizeof(oh)) return FALSE;
  if (optionalHeader) memcpy(optionalHeader, oh, sizeof(oh));
  return TRUE;
}

int64_t GetExeTimeStamp(LPCSTR path) {
  if (!path) return -1;
  FILE* f = fopen(path, "rb");
  if (!f) return -1;
  IMAGE_FILE_HEADER fh;
  BOOL ok = ReadExeHeaders(f, nullptr, &fh, nullptr);
  fclose(f);
  // The 64-bit result keeps each 32-bit time stamp apart from the failure value -1, even
  // 0xFFFFFFFF.
  return ok ? (int64_t)fh.TimeDateStamp : -1;
}

void SetRegistryKeyAndProfile(CWinApp* app, LPCSTR key, LPCSTR subKey, LPCSTR defaultText) {
  if (!app || !key) return;
  // Without a sub key MFC's own SetRegistryKey sets both names. With one, the two strings are
  // replaced by hand, using free and _strdup because the application object holds them as C heap
  // strings.
  if (!subKey || !*subKey) {
    app->SetRegistryKey(key);
  } else {
    free((void*)app->m_pszRegistryKey);
    app->m_pszRegistryKey = _strdup(key);
    // The sub key is added to the profile name, so an application "Tool" with "V01.02.03" gets the
    // profile "Tool\V01.02.03" and its settings land one level deeper.
    CString profile = CString(app->m_pszAppName ? app->m_pszAppName : "") + "\\" + subKey;
    free((void*)app->m_pszProfileName);
    app->m_pszProfileName = _strdup(profile);
  }
  CString text = defaultText ? defaultText : "";
  if (text.IsEmpty()) text = GetModuleFileNameStr(nullptr);
  // The key is built from the two names set above, so it must be opened after them. Its unnamed
  // default value receives the text, or the program's path when the text is empty.
  HKEY root = app->GetAppRegistryKey();
  if (root) {
    ::RegSetValueExA(root, nullptr, 0, REG_SZ, (const BYTE*)(LPCSTR)text, (DWORD)text.GetLength() + 1);
    ::RegCloseKey(root);
  }
}

void SetRegistryKeyVersioned(CWinApp* app, LPCSTR key, const VS_FIXEDFILEINFO* info, LPCSTR defaultText) {
  if (!info) return;
  char sub[40];
  snprintf(sub, sizeof(sub), "V%02d.%02d.%02d", (int)HIWORD(info->dwFileVersionMS), (int)LOWORD(info->dwFileVersionMS),
           (int)HIWORD(info->dwFileVersionLS));
  SetRegistryKeyAndProfile(app, key, sub, defaultText);
}

CString GetProfileStringWriteDefault(CWinApp* app, LPCSTR section, LPCSTR entry, LPCSTR def) {
  if (!app) return def ? def : "";
  CString value = app->GetProfileString(section, entry, def);
  // A missing entry comes back as the default, so this comparison also catches it and writes the
  // default to the registry. A stored value that differs from the default just in case is
  // rewritten in the default's spelling.
  if (def && value.CompareNoCase(def) == 0) app->WriteProfileString(section, entry, def);
  return value;
}

// ---------------------------------------------------------------------------------------------
// Window and dialog text.

// A format is safe when it has no %n conversion (which would write through an argument).
static BOOL FormatIsSafe(LPCSTR format) {
  // Each conversion is walked past its flags, width and precision to the first letter, then past
  // length prefixes such as l, h or I64, and what remains is the conversion itself. "%-5ld" ends
  // at d and passes, "%lln" ends at n and is refused, and "%%n" passes because the pair %% is
  // skipped first.
  for (const char* p = format; *p; p++) {
    if (*p != '%') continue;
    p++;
    if (*p == '%') continue;
    while (*p && !isalpha((unsigned char)*p)) p++;
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'I' || *p == 'z' || *p == 'j' || *p == 't' ||
           (*p == '6' || *p == '4' || *p == '3' || *p == '2'))
      p++;
    if (*p == 'n') return FALSE;
    // The format ended inside a conversion. Leaving here keeps the loop's p++ from stepping over
    // the terminator.
    if (!*p) break;
  }
  return TRUE;
}

// Per window: the template taken from its text and the text it was last given from it.
struct TextTemplate {
  std::string tmpl, result;
};
// An entry counts only while the window still shows its stored result, so a handle that now
// belongs to a window with another text does not get the old template.
static std::map<HWND, TextTemplate> g_templates;

// With a null format the window's own text is the format. "Copied %d of %d" given 3 and 10 shows
// "Copied 3 of 10"; on the next call the text equals that stored result, so the template is
// formatted again with the new numbers. A text set by someone else in between becomes the new
// template. The arguments must match whichever template is in effect.
BOOL SetWindowTextFormatV(HWND hwnd, LPCSTR format, va_list args) {
  if (!hwnd || !::IsWindow(hwnd)) return FALSE;
  CString current = GetWindowTextStr(hwnd);
  std::string tmpl;
  if (format) {
    tmpl = format;
  } else {
    auto it = g_templates.find(hwnd);
    if (it != g_templates.end() && it->second.result == (LPCSTR)current)
      tmpl = it->second.tmpl;  // our own last result: format the template again
    else
      tmpl = (LPCSTR)current;  // the window's text is the template
  }
  if (!FormatIsSafe(tmpl.c_str())) return FALSE;
  // The result is limited to 119 characters. The map stores this shortened text, so the comparison
  // on the next call looks at what was really put in the window.
  char buf[120];
  vsnprintf(buf, sizeof(buf), tmpl.c_str(), args);
  if (!format) g_templates[hwnd] = TextTemplate{tmpl, buf};
  // An unchanged text is not set again, which spares the control a repaint.
  if (current != buf) ::SetWindowTextA(hwnd, buf);
  return TRUE;
}

BOOL SetWindowTextFormat(HWND hwnd, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  BOOL ok = SetWindowTextFormatV(hwnd, format, args);
  va_end(args);
  return ok;
}

BOOL SetDlgItemTextFormat(CWnd* dialog, int id, LPCSTR format, ...) {
  // A missing dialog or control gives a null handle, which SetWindowTextFormatV answers with
  // FALSE.
  HWND item = dialog && dialog->m_hWnd ? ::GetDlgItem(dialog->m_hWnd, id) : nullptr;
  va_list args;
  va_start(args, format);
  BOOL ok = SetWindowTextFormatV(item, format, args);
  va_end(args);
  return ok;
}

CString GetWindowTextStr(HWND hwnd) {
  CString s;
  if (!hwnd || !::IsWindow(hwnd)) return s;
  // The reported length can be larger than the text really is. ReleaseBuffer without an argument
  // takes the length from the terminator instead.
  int n = ::GetWindowTextLengthA(hwnd);
  ::GetWindowTextA(hwnd, s.GetBuffer(n + 1), n + 1);
  s.ReleaseBuffer();
  return s;
}

CString GetWindowClassName(HWND hwnd) {
  char buf[81] = "";
  if (hwnd && ::IsWindow(hwnd)) ::GetClassNameA(hwnd, buf, sizeof(buf));
  return buf;
}

static CString g_caption;
// A separate flag is needed because the caption may be empty. Once read it is kept, so later
// changes of the application name do not reach the message boxes that use it.
static BOOL g_captionRead;

CString GetMessageBoxCaption() {
  if (!g_captionRead) {
    g_captionRead = TRUE;
    g_caption = AfxGetAppName() ? AfxGetAppName() : "";
  }
  return g_caption;
}

int MessageBoxFormatV(CWnd* owner, UINT type, LPCSTR format, va_list args) {
  char text[1024];
  text[0] = 0;
  // A text longer than 1023 characters is cut. A null format leaves the empty string set above.
  if (format) vsnprintf(text, sizeof(text), format, args);
  ::MessageBeep(type & MB_ICONMASK);
  // With an owner window the cached caption is used. Without one AfxMessageBox takes over, which
  // goes through the application object and finds an owner itself.
  if (owner && owner->m_hWnd) return ::MessageBoxA(owner->m_hWnd, text, GetMessageBoxCaption(), type);
  return AfxMessageBox(text, type);
}

int MessageBoxFormat(CWnd* owner, UINT type, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int r = MessageBoxFormatV(owner, type, format, args);
  va_end(args);
  return r;
}

BOOL SetToolTipText(NMHDR* nm, LPCSTR text) {
  if (!nm) return FALSE;
  if (!text) text = "";
  // The notification code decides which structure nm really points to, so the cast must follow
  // this test. ANSI programs can receive the wide variant as well, hence both branches.
  if (nm->code == TTN_NEEDTEXTW) {
    NMTTDISPINFOW* w = (NMTTDISPINFOW*)nm;
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, w->szText, 80);
    // MultiByteToWideChar writes no terminator when the text does not fit into the 80 characters,
    // so the last one is set here.
    w->szText[79] = 0;
    return TRUE;
  }
  if (nm->code == TTN_NEEDTEXTA) {
    NMTTDISPINFOA* a = (NMTTDISPINFOA*)nm;
    lstrcpynA(a->szText, text, 80);
    return TRUE;
  }
  return FALSE;
}

// Skips a menu or class field of a dialog template: 0, 0xFFFF and an ordinal, or a string.
static BOOL SkipSzOrOrd(const WORD* w, size_t count, size_t* pos) {
  if (*pos >= count) return FALSE;
  if (w[*pos] == 0) {
    (*pos)++;
    return TRUE;
  }
  // The marker and the ordinal take two words. If they end the data, the position equals count,
  // and the next call refuses it in its first test.
  if (w[*pos] == 0xFFFF) {
    *pos += 2;
    return *pos <= count;
  }
  while (*pos < count && w[*pos]) (*pos)++;
  if (*pos >= count) return FALSE;
  (*pos)++;
  return TRUE;
}

CString GetDialogTemplateCaption(const void* tmpl, size_t size) {
  // The size is in bytes, and 18 is the length of the plain template header, so the words read
  // below are inside the data.
  if (!tmpl || size < 18) return "";
  const WORD* w = (const WORD*)tmpl;
  size_t count = size / 2;
  // A second word of 0xFFFF marks the extended template, whose fixed part is 13 words long against
  // 9 in the plain one. Menu and window class follow in both and are skipped to reach the title.
  size_t pos = (w[1] == 0xFFFF) ? 13 : 9;
  if (!SkipSzOrOrd(w, count, &pos) || !SkipSzOrOrd(w, count, &pos)) return "";
  size_t end = pos;
  while (end < count && w[end]) end++;
  if (end >= count) return "";
  std::wstring title((const wchar_t*)(w + pos), end - pos);
  char buf[512];
  // The length is passed explicitly, so the result comes without a terminator and one byte is kept
  // free for it. A title that does not fit makes the conversion return 0 and gives an empty
  // caption.
  int n = ::WideCharToMultiByte(CP_ACP, 0, title.c_str(), (int)title.size(), buf, sizeof(buf) - 1, nullptr, nullptr);
  buf[n > 0 ? n : 0] = 0;
  return buf;
}

CString LoadDialogTemplateCaption(LPCSTR name, HMODULE module) {
  // Without a module MFC's search finds the one that contains this dialog. The caption is copied
  // out of the resource, so the result does not depend on res.
  if (!module) module = AfxFindResourceHandle(name, RT_DIALOG);
  CResourceData res;
  const void* p = res.Load(name, RT_DIALOG, module);
  return p ? GetDialogTemplateCaption(p, res.m_nSize) : CString();
}

CString GetHeaderItemText(CHeaderCtrl* header, int index) {
  char buf[256] = "";
  if (!header || !header->m_hWnd) return "";
  HDITEMA item;
  memset(&item, 0, sizeof(item));
  item.mask = HDI_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);  // the limit is the buffer's own size
  if (!header->GetItem(index, &item)) return "";
  buf[sizeof(buf) - 1] = 0;
  return buf;
}

CString GetTabItemText(CTabCtrl* tab, int index) {
  char buf[120] = "";
  if (!tab || !tab->m_hWnd) return "";
  TCITEMA item;
  memset(&item, 0, sizeof(item));
  item.mask = TCIF_TEXT;
  item.pszText = buf;
  item.cchTextMax = sizeof(buf);
  if (!tab->GetItem(index, &item)) return "";
  buf[sizeof(buf) - 1] = 0;
  return buf;
}

BOOL SetTabItemText(CTabCtrl* tab, int index, LPCSTR text) {
  if (!tab || !tab->m_hWnd) return FALSE;
  if (!text) text = "";
  // An equal text is not set again. GetTabItemText reads at most 119 characters, so a longer text
  // does not compare equal and is set on each call.
  if (GetTabItemText(tab, index) == text) return TRUE;
  TCITEMA item;
  memset(&item, 0, sizeof(item));
  item.mask = TCIF_TEXT;
  item.pszText = (LPSTR)text;
  return tab->SetItem(index, &item);
}

// ---------------------------------------------------------------------------------------------
// Dialog controls.

static HWND DlgItem(CWnd* dialog, int id) { return dialog && dialog->m_hWnd ? ::GetDlgItem(dialog->m_hWnd, id) : nullptr; }

BOOL GotoDlgItem(CWnd* dialog, int id, BOOL send) {
  if (!dialog || !dialog->m_hWnd) return FALSE;
  HWND target = nullptr;
  if (id == 0) {
    // Children are enumerated in z-order, which in a dialog is the tab order, so this finds the
    // first tab stop.
    for (HWND c = ::GetWindow(dialog->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
      if (::GetWindowLongA(c, GWL_STYLE) & WS_TABSTOP) {
        target = c;
        break;
      }
  } else {
    target = DlgItem(dialog, id);
  }
  if (!target) return FALSE;
  // WM_NEXTDLGCTL is used in place of SetFocus so that the dialog manager also moves the default
  // button and selects an edit control's text. TRUE says that wParam is a window handle. Posting
  // delays the move until the current message has been handled.
  if (send)
    ::SendMessageA(dialog->m_hWnd, WM_NEXTDLGCTL, (WPARAM)target, TRUE);
  else
    ::PostMessageA(dialog->m_hWnd, WM_NEXTDLGCTL, (WPARAM)target, TRUE);
  return TRUE;
}

static void MoveFocusOff(CWnd* dialog, HWND item) {
  // With both parameters zero the dialog moves the focus to the next control. ShowDlgItem and
  // EnableDlgItem call this before they hide or disable, since a hidden or disabled control that
  // kept the focus would leave the keyboard without effect.
  if (::GetFocus() == item) ::SendMessageA(dialog->m_hWnd, WM_NEXTDLGCTL, 0, FALSE);
}

BOOL ShowDlgItem(CWnd* dialog, int id, BOOL show) {
  HWND item = DlgItem(dialog, id);
  if (!item) return FALSE;
  if (!show) MoveFocusOff(dialog, item);
  ::ShowWindow(item, show ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL EnableDlgItem(CWnd* dialog, int id, BOOL enable) {
  HWND item = DlgItem(dialog, id);
  if (!item) return FALSE;
  if (!enable) MoveFocusOff(dialog, item);
  ::EnableWindow(item, enable);
  return TRUE;
}

// Walks the dialog's children and enables or shows those that pass the options. With group 0 or -1
// the whole dialog is meant, otherwise the controls lying inside the group box's rectangle. An
// unknown group is a failure, while an unknown check box is ignored.
BOOL EnableDlgGroupEx(CWnd* dialog, int groupId, int checkId, UINT options, BOOL state, BOOL show) {
  if (!dialog || !dialog->m_hWnd) return FALSE;
  HWND group = (groupId == 0 || groupId == -1) ? nullptr : DlgItem(dialog, groupId);
  if (groupId != 0 && groupId != -1 && !group) return FALSE;
  HWND check = checkId ? DlgItem(dialog, checkId) : nullptr;
  if (options & EDG_SIZE_CHECK) SizeDlgItemToText(dialog, checkId);
  // The check box overrides the state that was passed in.
  if ((options & EDG_FROM_CHECK) && check) state = ::SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
  RECT groupRect = {0, 0, 0, 0};
  if (group) ::GetWindowRect(group, &groupRect);
  for (HWND c = ::GetWindow(dialog->m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    // The controlling check box is left out, otherwise clearing it would disable it too and the
    // user could not turn the group on again.
    if (c == check) continue;
    if (c == group && !(options & EDG_INCLUDE_GROUP)) continue;
    int id = ::GetDlgCtrlID(c);
    if ((options & EDG_SKIP_OKCANCEL) && (id == IDOK || id == IDCANCEL)) continue;
    BOOL isStatic = GetWindowClassName(c).CompareNoCase("Static") == 0;
    if ((options & EDG_SKIP_STATIC) && isStatic) continue;
    if ((options & EDG_ONLY_STATIC) && !isStatic) continue;
    // Both tests are needed, because the low four style bits mean something else in other window
    // classes, such as edit controls.
    if ((options & EDG_SKIP_GROUPBOX) && (::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) &&
        (::GetWindowLongA(c, GWL_STYLE) & 0xF) == BS_GROUPBOX)
      continue;
    if (group && c != group) {
      RECT r;
      ::GetWindowRect(c, &r);
      // Both rectangles are in screen coordinates, so they compare without conversion.
      if (!IsRectInside(r, groupRect)) continue;
    }
    if (show)
      ::ShowWindow(c, state ? SW_SHOW : SW_HIDE);
    else
      ::EnableWindow(c, state);
  }
  return TRUE;
}

BOOL EnableDlgGroup(CWnd* dialog, int groupId, int checkId, UINT options, BOOL state) {
  return EnableDlgGroupEx(dialog, groupId, checkId, options, state, FALSE);
}

BOOL SizeDlgItemToText(CWnd* dialog, int id) {
  HWND item = DlgItem(dialog, id);
  if (!item) return FALSE;
  CString text = GetWindowTextStr(item);
  // The mnemonic marker is not drawn as a character, so it must not be measured.
  text.Remove('&');
  HDC dc = ::GetDC(item);
  // A fresh device context holds the system font. Without the control's own font the measured
  // width would not match what is drawn. The old font is put back before the context is released.
  HGDIOBJ old = ::SelectObject(dc, (HFONT)::SendMessageA(item, WM_GETFONT, 0, 0));
  SIZE ext = {0, 0};
  ::GetTextExtentPoint32A(dc, text, text.GetLength(), &ext);
  ::SelectObject(dc, old);
  ::ReleaseDC(item, dc);
  RECT wr, cr;
  ::GetWindowRect(item, &wr);
  ::GetClientRect(item, &cr);
  // The non-client part is added to the text, plus one pixel: a text of 60 in a window 84 wide
  // with a client area of 80 gives 60 + 4 + 1 = 65.
  int width = ext.cx + ((wr.right - wr.left) - (cr.right - cr.left)) + 1;
  if (GetWindowClassName(item).CompareNoCase("Button") == 0 && (::GetWindowLongA(item, GWL_STYLE) & 0xB)) width += 20;
  ::SetWindowPos(item, nullptr, 0, 0, width, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

int GetCheckedRadioIndex(CWnd* dialog, const int* ids, int count) {
  // The answer is the position in ids, not the control id. Missing controls are passed over, and a
  // null array gives -1.
  for (int i = 0; ids && i < count; i++) {
    HWND item = DlgItem(dialog, ids[i]);
    if (item && ::SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED) return i;
  }
  return -1;
}

// On success the caller owns the array and releases it with free. One missing control discards the
// whole result, and *out is null after a failure. The rectangles are in the dialog's client
// coordinates.
BOOL GetDlgItemRects(CWnd* dialog, const int* ids, int count, RECT** out) {
  if (!out) return FALSE;
  *out = nullptr;
  if (!dialog || !dialog->m_hWnd || !ids || count <= 0) return FALSE;
  RECT* rects = (RECT*)calloc((size_t)count, sizeof(RECT));
  if (!rects) return FALSE;
  for (int i = 0; i < count; i++) {
    HWND item = DlgItem(dialog, ids[i]);
    if (!item) {
      free(rects);
      return FALSE;
    }
    ::GetWindowRect(item, &rects[i]);
    ScreenToClientRect(dialog->m_hWnd, &rects[i]);
  }
  *out = rects;
  return TRUE;
}

// The entries a combo history keeps.
const int kHistoryEntries = 20;

void DDX_ComboHistory(CDataExchange* pDX, int id, LPCSTR section, LPCSTR entry) {
  HWND hwnd = pDX->PrepareCtrl(id);
  CWinApp* app = AfxGetApp();
  if (!hwnd || !app) return;
  // Read before the list is touched, because CB_RESETCONTENT also clears the edit field. When
  // loading, the text is put back at the end.
  CString text = GetWindowTextStr(hwnd);
  int count = (int)::SendMessageA(hwnd, CB_GETCOUNT, 0, 0);
  if (!pDX->m_bSaveAndValidate) {
    ::SendMessageA(hwnd, CB_RESETCONTENT, 0, 0);
    // One more token than kept: the splitter leaves the rest of the text in its last token,
    // which is dropped instead of becoming an entry made of many.
    CStringArray entries;
    SplitString(app->GetProfileString(section, entry, ""), &entries, kHistoryEntries + 1, "|");
    for (int i = 0; i < entries.GetSize() && i < kHistoryEntries; i++) {
      const CString& e = entries[i];
      if (e.IsEmpty()) continue;
      // Whole entries, without regard to case: "c:\games" and "c:\games\new" are two.
      if (::SendMessageA(hwnd, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)e) == CB_ERR)
        ::SendMessageA(hwnd, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)e);
    }
    ::SetWindowTextA(hwnd, text);
    return;
  }
  // The newest first, then the others in list order, never more than kHistoryEntries.
  CString joined = text;
  // The typed text counts as the first entry. With "b" typed and a, B, c in the list, B is dropped
  // as a repetition and "b|a|c" is stored. An empty text leaves an empty first token, which
  // loading skips.
  int kept = text.IsEmpty() ? 0 : 1;
  BOOL found = FALSE;
  for (int i = 0; i < count; i++) {
    int n = (int)::SendMessageA(hwnd, CB_GETLBTEXTLEN, i, 0);
    if (n < 0) continue;
    CString item;
    ::SendMessageA(hwnd, CB_GETLBTEXT, i, (LPARAM)item.GetBuffer(n + 1));
    item.ReleaseBuffer();
    if (item.CompareNoCase(text) == 0) {
      found = TRUE;
      continue;
    }
    // The loop goes on instead of stopping at the limit, because a later item may still be the
    // typed text, and found decides whether it is inserted below.
    if (kept >= kHistoryEntries) continue;
    joined += "|";
    joined += item;
    kept++;
  }
  if (!text.IsEmpty() && !found) ::SendMessageA(hwnd, CB_INSERTSTRING, 0, (LPARAM)(LPCSTR)text);
  // The insertion can bring the list to 21 items. Index 20 is the first one over the limit, and it
  // is deleted until the count fits.
  while ((int)::SendMessageA(hwnd, CB_GETCOUNT, 0, 0) > kHistoryEntries)
    ::SendMessageA(hwnd, CB_DELETESTRING, (WPARAM)kHistoryEntries, 0);
  app->WriteProfileString(section, entry, joined);
}

void DDX_CheckListBox(CDataExchange* pDX, int id, CCheckListBox& list, const CStringArray& items, CUIntArray& states) {
  // Must be noted before DDX_Control, which attaches the control on the first exchange. The rows
  // are added just that once; later exchanges set the check marks alone.
  BOOL existed = list.m_hWnd != nullptr;
  DDX_Control(pDX, id, list);
  if (!list.m_hWnd) return;
  if (pDX->m_bSaveAndValidate) {
    int n = list.GetCount();
    states.SetSize(n);
    // Only state 1 counts as checked, so the third, undetermined state of a check box is stored as
    // 0.
    for (int i = 0; i < n; i++) states[i] = list.GetCheck(i) == 1 ? 1 : 0;
    return;
  }
  if (!existed) {
    list.ResetContent();
    for (int i = 0; i < items.GetSize(); i++) {
      int at = list.AddString(CString(" ") + items[i]);
      // The check mark goes to the row AddString reports. Items without an entry in states stay
      // unchecked.
      if (at >= 0 && i < states.GetSize()) list.SetCheck(at, states[i] ? 1 : 0);
    }
    return;
  }
  for (int i = 0; i < list.GetCount() && i < states.GetSize(); i++) list.SetCheck(i, states[i] ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Edit, status bar, system menu.

void EditSetCaretToStart(CEdit* edit, BOOL scroll) {
  if (!edit || !edit->m_hWnd) return;
  edit->SendMessage(EM_SETSEL, 0, 0);
  if (scroll) edit->SendMessage(EM_SCROLLCARET);
}

int EditSetCaretToEnd(CEdit* edit, BOOL scroll) {
  if (!edit || !edit->m_hWnd) return 0;
  int n = ::GetWindowTextLengthA(edit->m_hWnd);
  edit->SendMessage(EM_SETSEL, n, n);
  if (scroll) edit->SendMessage(EM_SCROLLCARET);
  // -1 asks for the line containing the caret, counted from 0. EditAppendText returns this number
  // as the line where its text begins.
  return (int)edit->SendMessage(EM_LINEFROMCHAR, (WPARAM)-1);
}

int EditAppendText(CEdit* edit, LPCSTR text, BOOL scroll, BOOL canUndo) {
  if (!edit || !edit->m_hWnd) return 0;
  int line = EditSetCaretToEnd(edit, FALSE);
  // The caret was placed at the end with nothing selected, so replacing the selection appends
  // without rewriting the existing text. Scrolling waits until the new text is in.
  edit->SendMessage(EM_REPLACESEL, canUndo, (LPARAM)(text ? text : ""));
  if (scroll) edit->SendMessage(EM_SCROLLCARET);
  return line;
}

// The frame of a window: its top-level ancestor (the window itself when it is one).
static HWND FrameOf(CWnd* window) {
  // Without a usable window the application's main window serves as the start. The loop below
  // climbs while the window is a child, so it stops at a popup or a top-level window.
  HWND h = window && window->m_hWnd ? window->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  while (h && (::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
  return h;
}

static void SendStatus(WPARAM id, LPCSTR text, CWnd* window) {
  HWND frame = FrameOf(window);
  if (!frame) return;
  ::SendMessageA(frame, WM_SETMESSAGESTRING, id, (LPARAM)text);
  HWND bar = ::GetDlgItem(frame, AFX_IDW_STATUS_BAR);
  // Repaints the bar at once, so the message is visible even when the caller goes on with long
  // work and dispatches no messages.
  if (bar) ::UpdateWindow(bar);
}

// A text takes precedence: the id is then sent as 0, and it counts only when text is null.
void SetStatusMessage(UINT id, LPCSTR text, CWnd* window) { SendStatus(text ? 0 : id, text, window); }
void SetStatusIdle(CWnd* window) { SendStatus(AFX_IDS_IDLEMESSAGE, nullptr, window); }
void SetStatusText(LPCSTR text, CWnd* window) { SendStatus(0, text ? text : "", window); }

BOOL AppendSystemMenuItem(CWnd* window, UINT id, LPCSTR text) {
  if (!window || !window->m_hWnd) return FALSE;
  // FALSE asks for the window's own modifiable copy of the system menu; TRUE would reset it and
  // lose items added earlier.
  HMENU sys = ::GetSystemMenu(window->m_hWnd, FALSE);
  if (!sys) return FALSE;
  return id == 0 ? ::AppendMenuA(sys, MF_SEPARATOR, 0, nullptr) : ::AppendMenuA(sys, MF_STRING, id, text ? text : "");
}

BOOL AddAboutToSystemMenu(CWnd* window) {
  if (!window || !window->m_hWnd) return FALSE;
  HMENU menu = ::GetMenu(window->m_hWnd);
  if (!menu) return FALSE;
  char text[256];
  // The label is borrowed from the window's own menu, so both places read the same. A menu without
  // this command makes the function fail.
  if (::GetMenuStringA(menu, 57664, text, sizeof(text), MF_BYCOMMAND) <= 0) return FALSE;
  return AppendSystemMenuItem(window, 57664, text);
}

static void SetShortcut(HMENU sys, UINT cmd, LPCSTR shortcut) {
  if (!shortcut || !*shortcut) return;
  char text[256];
  if (::GetMenuStringA(sys, cmd, text, sizeof(text), MF_BYCOMMAND) <= 0) return;
  // The part after the tab is the shortcut column. Cutting it first lets a repeated call replace
  // the shortcut instead of adding another.
  char* tab = strchr(text, '\t');
  if (tab) *tab = 0;
  CString s = CString(text) + "\t" + shortcut;
  ::ModifyMenuA(sys, cmd, MF_BYCOMMAND | MF_STRING, cmd, s);
}

BOOL SetSystemMenuShortcuts(CWnd* window, LPCSTR minimizeText, LPCSTR maximizeText) {
  if (!window || !window->m_hWnd) return FALSE;
  HMENU sys = ::GetSystemMenu(window->m_hWnd, FALSE);
  if (!sys) return FALSE;
  // Null selects the default text, while an empty string leaves the menu item as it is. This
  // changes labels; the keys themselves are handled in TranslateSysCommandKey.
  SetShortcut(sys, SC_MINIMIZE, minimizeText ? minimizeText : "Alt+F11");
  SetShortcut(sys, SC_MAXIMIZE, maximizeText ? maximizeText : "F11");
  return TRUE;
}

// The plain key switches between maximized and restored, and the same key with Alt between
// minimized and restored. A window without the matching box returns FALSE, so the key stays
// available for other handling.
BOOL TranslateSysCommandKey(const MSG* msg, CWnd* window, UINT key) {
  if (!msg || !window || !window->m_hWnd || msg->wParam != key) return FALSE;
  HWND h = window->m_hWnd;
  LONG style = ::GetWindowLongA(h, GWL_STYLE);
  WPARAM cmd = 0;
  if (msg->message == WM_KEYDOWN && !(::GetKeyState(VK_MENU) & 0x8000)) {
    if (::IsZoomed(h))
      cmd = SC_RESTORE;
    else if (style & WS_MAXIMIZEBOX)
      cmd = SC_MAXIMIZE;
  } else if (msg->message == WM_SYSKEYDOWN && (msg->lParam & (1 << 29))) {
    if (::IsIconic(h))
      cmd = SC_RESTORE;
    else if (style & WS_MINIMIZEBOX)
      cmd = SC_MINIMIZE;
  }
  if (!cmd) return FALSE;
  ::PostMessageA(h, WM_SYSCOMMAND, cmd, 0);
  return TRUE;
}

BOOL TranslateFrameAccelerator(MSG* msg, CWnd* window, HACCEL table) {
  if (!msg || !table || !window || !window->m_hWnd) return FALSE;
  // Lets only the keyboard message range through, since other messages cannot be accelerators.
  if (msg->message < 0x100 || msg->message > 0x108) return FALSE;
  return ::TranslateAcceleratorA(window->m_hWnd, table, msg) != 0;
}

BOOL HandleAboutSysCommand(CWnd* window, UINT command) {
  if (!window || !window->m_hWnd) return FALSE;
  // Windows uses the low four bits of a system command internally, so they are masked off. 0xE140
  // is 57664, the item AddAboutToSystemMenu adds, and posting WM_COMMAND leads it to the same
  // handler as the normal menu.
  if ((command & 0xFFF0) == 0xE140) {
    ::PostMessageA(window->m_hWnd, WM_COMMAND, 57664, 0);
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Clipboard, shell and resources.

HGLOBAL CreateClipboardText(LPCSTR text) {
  if (!text) text = "";
  size_t n = strlen(text) + 1;
  // The clipboard requires movable memory, and CF_TEXT requires the terminator, which n includes.
  HGLOBAL h = ::GlobalAlloc(GMEM_DDESHARE | GMEM_MOVEABLE, n);
  if (!h) return nullptr;
  void* p = ::GlobalLock(h);
  if (!p) {
    ::GlobalFree(h);
    return nullptr;
  }
  memcpy(p, text, n);
  ::GlobalUnlock(h);
  return h;
}

BOOL CopyTextToClipboard(CWnd* window, LPCSTR text) {
  HWND owner = window ? window->m_hWnd : nullptr;
  CString own;
  if (!text) {
    // A null text means the window's own text. It is held in a variable of the outer scope so that
    // the pointer stays valid.
    own = GetWindowTextStr(owner);
    text = own;
  }
  // Prepared before the clipboard is opened and emptied, so a failed allocation leaves the
  // previous contents in place.
  HGLOBAL h = CreateClipboardText(text);
  if (!h) return FALSE;
  if (!::OpenClipboard(owner)) {
    ::GlobalFree(h);
    return FALSE;
  }
  ::EmptyClipboard();
  BOOL ok = ::SetClipboardData(CF_TEXT, h) != nullptr;
  // After a successful SetClipboardData the memory belongs to the system and must not be freed.
  // After a failure it is still ours.
  if (!ok) ::GlobalFree(h);
  return ::CloseClipboard() && ok;
}

// Waits the given time while dispatching the thread's messages.
static void PumpFor(DWORD ms) {
  DWORD start = ::GetTickCount();
  for (;;) {
    // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it still
    // gives 32 ms.
    DWORD passed = ::GetTickCount() - start;
    if (passed >= ms) break;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - passed, QS_ALLINPUT);
    MSG msg;
    // The queue is emptied completely before waiting again, because the wait wakes for new
    // messages and not for those already seen.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A quit message taken here is posted again, so the outer message loop also sees it and
      // ends.
      if (msg.message == WM_QUIT) {
        ::PostQuitMessage((int)msg.wParam);
        return;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

int ShowFileProperties(CWnd* owner, LPCSTR path, int wait) {
  if (!path) return 0;
  CString file = path;
  CString name, ext;
  SplitPathStr(file, nullptr, nullptr, &name, &ext);
  if (file.Find('.') < 0) file += ".";
  SHELLEXECUTEINFOA sei;
  memset(&sei, 0, sizeof(sei));
  sei.cbSize = sizeof(sei);
  // The "properties" verb belongs to the item's shell context menu, and this flag lets
  // ShellExecuteEx find it there.
  sei.fMask = SEE_MASK_INVOKEIDLIST;
  sei.hwnd = owner ? owner->m_hWnd : nullptr;
  sei.lpVerb = "properties";
  sei.lpFile = file;
  sei.nShow = SW_SHOW;
  BOOL ok = ::ShellExecuteExA(&sei);
  if (ok && wait) {
    // wait is 0 for no waiting and 1 for ten seconds; other values are milliseconds. The pause
    // gives the property window time to appear before its title is looked for.
    PumpFor(wait == 1 ? 10000 : (DWORD)wait);
    CString title = name + ext;
    title.MakeUpper();
    // The window is taken as open while the foreground title contains the file name, compared in
    // upper case. It is polled once a second, with 3600 rounds as the limit. An empty name ends
    // the wait, because it would be found in every title.
    for (int guard = 0; guard < 3600; guard++) {
      CString fg = GetWindowTextStr(::GetForegroundWindow());
      fg.MakeUpper();
      if (title.IsEmpty() || fg.Find(title) < 0) break;
      PumpFor(1000);
    }
  }
  return ok;
}

CShellExecute::CShellExecute(CWnd* owner) {
  // The cast limits the clearing to the Windows structure in the base class, so nothing else in
  // the object is overwritten.
  memset(static_cast<SHELLEXECUTEINFOA*>(this), 0, sizeof(SHELLEXECUTEINFOA));
  cbSize = sizeof(SHELLEXECUTEINFOA);
  lpVerb = "open";
  nShow = SW_SHOW;
  hwnd = owner ? owner->m_hWnd : nullptr;
}

CShellExecute::~CShellExecute() {
  // A process handle is present only when the mask asked ShellExecuteEx to keep it. The object
  // owns it, so two copies of one object would close it twice.
  if (hProcess) ::CloseHandle(hProcess);
}

BOOL CShellExecute::Execute(BOOL waitCursor) {
  CWinApp* app = AfxGetApp();
  if (waitCursor && app) app->DoWaitCursor(1);
  BOOL ok = ::ShellExecuteExA(this);
  // Undoes the +1 above, so the cursor count is balanced whether or not the call succeeded.
  if (waitCursor && app) app->DoWaitCursor(-1);
  return ok;
}

const void* CResourceData::Load(LPCSTR name, LPCSTR type, HMODULE module) {
  // Both members are reset first, so a failed load does not leave the size of an earlier resource
  // behind. The returned memory belongs to the module and is not freed here.
  m_nSize = 0;
  m_hResource = nullptr;
  if (!module) module = ::GetModuleHandleA(nullptr);
  HRSRC r = ::FindResourceA(module, name, type);
  if (!r) return nullptr;
  m_hResource = ::LoadResource(module, r);
  if (!m_hResource) return nullptr;
  m_nSize = ::SizeofResource(module, r);
  return ::LockResource(m_hResource);
}

const void* CResourceData::LoadById(UINT id, LPCSTR type, HMODULE module) {
  // Without a module the lookup by id uses MFC's resource handle, whereas Load itself falls back
  // to the executable.
  return Load(MAKEINTRESOURCEA(id), type, module ? module : AfxGetResourceHandle());
}

const void* CResourceData::LoadByIds(UINT id, UINT typeId, HMODULE module) {
  return Load(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(typeId), module ? module : AfxGetResourceHandle());
}

CString GetPathFromIDList(LPCITEMIDLIST items) {
  char buf[MAX_PATH] = "";
  if (!items || !::SHGetPathFromIDListA(items, buf)) return "";
  return buf;
}

// ---------------------------------------------------------------------------------------------
// Files and paths.

int OsErrorToFileCause(DWORD error) {
  // The class library's file-exception causes: 0 none, 1 generic, 2 not found, 3 bad path,
  // 4 too many open, 5 access denied, 6 invalid file, 7 remove current dir, 8 directory full,
  // 9 bad seek, 10 hard I/O, 11 sharing, 12 lock, 13 disk full, 14 end of file.
  static const struct {
    DWORD error;
    int cause;
  } table[] = {
      {NO_ERROR, 0},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {ERROR_INVALID_DRIVE, 3},
      {ERROR_CURRENT_DIRECTORY, 7},
      {ERROR_NOT_SAME_DEVICE, 3},
      {ERROR_NO_MORE_FILES, 2},
      {ERROR_WRITE_PROTECT, 5},
      {ERROR_BAD_UNIT, 10},
      {ERROR_NOT_READY, 10},
      {ERROR_CRC, 10},
      {ERROR_SEEK, 9},
      {ERROR_SECTOR_NOT_FOUND, 9},
      {ERROR_WRITE_FAULT, 10},
      {ERROR_READ_FAULT, 10},
      {ERROR_SHARING_VIOLATION, 11},
      {ERROR_LOCK_VIOLATION, 12},
      {ERROR_HANDLE_EOF, 14},
      {ERROR_HANDLE_DISK_FULL, 13},
      {ERROR_DISK_FULL, 13},
      {ERROR_BAD_NETPATH, 3},
      {ERROR_BAD_PATHNAME, 3},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_INVALID_NAME, 3},
      {ERROR_DIR_NOT_EMPTY, 5},
      {ERROR_ALREADY_EXISTS, 5},
      {ERROR_FILE_EXISTS, 5},
      {ERROR_SHARING_BUFFER_EXCEEDED, 11},
      {ERROR_NEGATIVE_SEEK, 9},
      {ERROR_CANNOT_MAKE, 8},
  };
  // The first match decides, so a sharing violation gives 11. Errors outside the table become 1,
  // the generic cause.
  for (const auto& e : table)
    if (e.error == error) return e.cause;
  return 1;
}

BOOL FileExists(LPCSTR path, int* cause) {
  DWORD attr = path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
    if (cause) *cause = 0;
    return TRUE;
  }
  // A directory has valid attributes but is no file, so it is reported as 2, not found. Otherwise
  // the system's error is translated, and it has to be read before another call replaces it.
  if (cause) *cause = attr != INVALID_FILE_ATTRIBUTES ? 2 : OsErrorToFileCause(::GetLastError());
  return FALSE;
}

BOOL IsDirectory(LPCSTR path) {
  DWORD attr = path ? ::GetFileAttributesA(path) : INVALID_FILE_ATTRIBUTES;
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns the first offending character, or null when the text is accepted; an empty text counts
// as offending. A negative kind switches the check off. Kinds 0 to 2 forbid a few characters,
// while 3 and 4 accept just capital letters, digits and one dot. Kinds above 4 accept everything
// that is not empty.
LPCSTR FindInvalidFileNameChar(LPCSTR text, BOOL nameOnly, int kind) {
  if (kind < 0 || !text) return nullptr;
  if (!*text) return text;
  if (kind <= 2) {
    if (kind < 2 && text[0] == ' ') return text;
    for (const char* p = text; *p; p++) {
      char c = *p;
      if (strchr("*?|<>\"", c)) return p;
      if (kind == 2 && c == ' ') return p;
      if (nameOnly) {
        if (c == '\\' || c == '/' || c == ':') return p;
        if (kind == 2 && c == '.') return p;
      } else if (c == ':' && p != text + 1) {
        return p;
      }
    }
    return nullptr;
  }
  if (kind <= 4) {
    if (text[0] == '.') return text;
    int dots = 0;
    for (const char* p = text; *p; p++) {
      char c = *p;
      if (c == '.') {
        // A bare name may not contain a dot here, and a text with extension may have one:
        // "FILE.TXT" passes, "FILE.T.X" fails at the second dot.
        if (nameOnly || ++dots > 1) return p;
        continue;
      }
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return p;
    }
  }
  return nullptr;
}

void TrimPathSlashes(CString& path) {
  if (path.IsEmpty()) return;
  // The trailing separators go even from a root, so "c:\" comes out as "c:".
  path.TrimRight('\\');
  path.TrimRight('/');
}

int GetModuleFolder(HMODULE module, LPSTR out, int size) {
  if (!out || size <= 0) return 0;
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(module, path, sizeof(path));
  char* slash = strrchr(path, '\\');
  // Cutting at the last backslash leaves the folder without a trailing one. A null module gives
  // the program's folder.
  if (slash) *slash = 0;
  lstrcpynA(out, path, size);
  return (int)strlen(out);
}

CString GetModuleFolderStr(HMODULE module) {
  char buf[MAX_PATH];
  GetModuleFolder(module, buf, sizeof(buf));
  return buf;
}

CString GetModuleFileNameStr(HMODULE module) {
  char buf[MAX_PATH] = "";
  ::GetModuleFileNameA(module, buf, sizeof(buf));
  return buf;
}

static CString g_windowsFolder;

CString GetWindowsFolder() {
  // An empty text means not read yet, so a failed read is tried again on the next call.
  if (g_windowsFolder.IsEmpty()) {
    char buf[MAX_PATH] = "";
    ::GetWindowsDirectoryA(buf, sizeof(buf));
    g_windowsFolder = buf;
  }
  return g_windowsFolder;
}

CString GetTempPathStr() {
  char buf[MAX_PATH] = "";
  ::GetTempPathA(sizeof(buf), buf);
  return buf;
}

CString GetFullPathNameStr(LPCSTR path, CString* filePart) {
  char buf[MAX_PATH] = "";
  char* part = nullptr;
  if (!path || !::GetFullPathNameA(path, sizeof(buf), buf, &part)) buf[0] = 0;
  // part points into buf, so it is copied before the buffer goes. It is null for a path that ends
  // in a separator.
  if (filePart) *filePart = part ? part : "";
  return buf;
}

CString GetShortPathNameStr(LPCSTR path) {
  char buf[MAX_PATH] = "";
  if (!path || !::GetShortPathNameA(path, buf, sizeof(buf))) buf[0] = 0;
  return buf;
}

void SplitPathStr(LPCSTR path, CString* drive, CString* folder, CString* name, CString* extension) {
  char d[_MAX_DRIVE] = "", f[_MAX_DIR] = "", n[_MAX_FNAME] = "", e[_MAX_EXT] = "";
  // "c:\games\a.txt" gives "c:", "\games\", "a" and ".txt", so the folder keeps its backslashes
  // and the extension its dot. A path of MAX_PATH or more characters leaves all four parts empty.
  if (path && strlen(path) < MAX_PATH) _splitpath(path, d, f, n, e);
  if (drive) *drive = d;
  if (folder) *folder = f;
  if (name) *name = n;
  if (extension) *extension = e;
}

CString MakePathStr(LPCSTR drive, LPCSTR folder, LPCSTR name, LPCSTR extension) {
  char buf[MAX_PATH * 2] = "";
  _makepath(buf, drive, folder, name, extension);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// Strings, arrays and sorting.

CString IntToStr(int value, int radix, int width) {
  char buf[80];
  if (radix < 2 || radix > 36) radix = 10;
  // In radix 10 a negative value gets a minus sign, in others its bit pattern is written: -1 in
  // radix 16 is FFFFFFFF. With width 4, 255 in radix 16 becomes two blanks and FF.
  _itoa(value, buf, radix);
  _strupr(buf);
  CString s = buf;
  if (width > 70) width = 70;
  while (s.GetLength() < width) s.Insert(0, ' ');
  return s;
}

void SetStringLength(CString& text, int length) {
  if (length < 0) return;
  if (text.GetLength() > length)
    text = text.Left(length);
  else
    while (text.GetLength() < length) text += ' ';
}

BOOL ExtractSubString(CString& out, LPCSTR text, int index, char separator) {
  if (!text) {
    out.Empty();
    return FALSE;
  }
  CString source = text;
  // Runs of blanks count as one separator. One pass halves a run, so it is repeated: four blanks
  // become two, then one. A leading blank remains and makes part 0 empty.
  if (separator == ' ') {
    while (source.Find("  ") >= 0) source.Replace("  ", " ");
  }
  return AfxExtractSubString(out, source, index, separator);
}

CString GetSubString(LPCSTR text, int index, char separator) {
  CString out;
  ExtractSubString(out, text, index, separator);
  return out;
}

// Splits in place: the tokens point into buffer, which must outlive them. With quotes on and a
// comma as separator, a,"b,c",d gives a, then b,c, then d. Adjacent separators give empty tokens,
// and an empty buffer gives one empty token. The write position never passes the read position,
// because dropped quotes only make the text shorter.
int SplitTokensEx(LPSTR buffer, LPSTR* out, int max, LPCSTR separators, BOOL quotes) {
  if (!buffer || !out || max <= 0) return 0;
  if (!separators) separators = "";
  int count = 0;
  char* r = buffer;
  char* w = buffer;
  char* start = buffer;
  BOOL inQuote = FALSE;
  for (; *r; r++) {
    char c = *r;
    if (quotes && c == '"') {
      inQuote = !inQuote;
      continue;
    }
    // The last slot takes the whole remaining text, separators included: with max 2, "a,b,c" gives
    // "a" and "b,c".
    if (!inQuote && count < max - 1 && strchr(separators, c)) {
      *w++ = 0;
      out[count++] = start;
      start = w;
      continue;
    }
    *w++ = c;
  }
  *w = 0;
  out[count++] = start;
  return count;
}

int SplitTokens(LPSTR buffer, LPSTR* out, int max, LPCSTR separators) {
  return SplitTokensEx(buffer, out, max, separators, FALSE);
}

int SplitString(LPCSTR text, CStringArray* array, int max, LPCSTR separators) {
  if (!text || max <= 0) {
    if (array) array->RemoveAll();
    return 0;
  }
  // The tokenizer writes into its buffer, so it works on a copy. The array receives strings of its
  // own, and with a null array the call just counts.
  std::vector<char> copy(text, text + strlen(text) + 1);
  std::vector<LPSTR> tokens((size_t)max);
  int n = SplitTokens(copy.data(), tokens.data(), max, separators);
  if (array) {
    array->RemoveAll();
    for (int i = 0; i < n; i++) array->Add(tokens[(size_t)i]);
  }
  return n;
}

int SplitResourceString(UINT id, CStringArray* array, int max, LPCSTR separators) {
  return SplitString(LoadModuleString(id), array, max, separators);
}

CString LoadStringEx(UINT id, int part, int ampersandPos, char separator, HINSTANCE module) {
  if (!module) module = AfxGetResourceHandle();
  CString s;
  for (int size = 256; size <= 65536; size += 256) {
    int n = ::LoadStringA(module, id, s.GetBuffer(size), size);
    s.ReleaseBuffer(n > 0 ? n : 0);
    // LoadString cuts a long text without an error. A result close to the buffer's size may
    // therefore be incomplete and is loaded again with 256 more characters: 255 returned for 256
    // leads to a try with 512.
    if (n < size - 2) break;
  }
  // A negative part keeps the whole string. For "Open\nOpen a file" with a newline as separator,
  // part 1 is "Open a file".
  if (part >= 0) {
    CString sub;
    AfxExtractSubString(sub, s, part, separator);
    s = sub;
  }
  // A mnemonic is added only where the text has none, and a position beyond its end is ignored.
  // Position 0 turns "Open" into "&Open".
  if (ampersandPos >= 0 && s.Find('&') < 0 && ampersandPos <= s.GetLength()) s.Insert(ampersandPos, '&');
  return s;
}

CString LoadStringPart(UINT id, int part, char separator, HINSTANCE module) {
  return LoadStringEx(id, part, -1, separator, module);
}

CString LoadModuleString(UINT id, HINSTANCE module) { return LoadStringEx(id, -1, -1, '\n', module); }

BOOL IsPlainText(LPCSTR text, int length, BOOL strict, BOOL finalNul) {
  if (!text) return FALSE;
  if (length < 0) length = (int)strlen(text);
  if (length == 0) return FALSE;
  for (int i = 0; i < length; i++) {
    unsigned char c = (unsigned char)text[i];
    // One NUL is accepted as the very last character. That matters with an explicit length, since
    // strlen does not count it.
    if (c == 0 && finalNul && i == length - 1) continue;
    if (c == 0) return FALSE;
    // Strict mode refuses most control codes but lets 0x07 to 0x13 and 0x1A pass, which include
    // tab, line feed and carriage return.
    if (strict && (c <= 0x06 || (c >= 0x14 && c <= 0x19) || (c >= 0x1B && c <= 0x1F))) return FALSE;
  }
  return TRUE;
}

int CountChar(LPCSTR text, char c) {
  int n = 0;
  for (; text && *text; text++)
    if (*text == c) n++;
  return n;
}

char GetLastChar(LPCSTR text) {
  if (!text || !*text) return 0;
  return text[strlen(text) - 1];
}

int ReplaceChar(LPSTR buffer, char from, char to, int length) {
  if (!buffer) return 0;
  int n = 0;
  // A negative length stops at the terminator, while an explicit one runs through embedded NULs,
  // so these can be replaced too.
  for (int i = 0; length < 0 ? buffer[i] != 0 : i < length; i++)
    if (buffer[i] == from) {
      buffer[i] = to;
      n++;
    }
  return n;
}

// Orders embedded numbers by value, so "file9" comes before "file10". Different texts can compare
// as equal: "a007" and "a7" give 0.
int CompareNumericText(LPCSTR a, LPCSTR b, BOOL noCase) {
  if (!a) a = "";
  if (!b) b = "";
  while (*a && *b) {
    if (isdigit((unsigned char)*a) && isdigit((unsigned char)*b)) {
      // Compare digit runs by value without converting: leading zeros off, then by length,
      // then digit by digit, so runs of any length compare right.
      while (*a == '0' && isdigit((unsigned char)a[1])) a++;
      while (*b == '0' && isdigit((unsigned char)b[1])) b++;
      const char* ea = a;
      const char* eb = b;
      while (isdigit((unsigned char)*ea)) ea++;
      while (isdigit((unsigned char)*eb)) eb++;
      if (ea - a != eb - b) return (ea - a) < (eb - b) ? -1 : 1;
      for (; a < ea; a++, b++)
        if (*a != *b) return *a < *b ? -1 : 1;
      // Both pointers already stand behind their digit runs, so the ordinary character step must
      // be skipped.
      continue;
    }
    int ca = (unsigned char)*a, cb = (unsigned char)*b;
    if (noCase) {
      ca = toupper(ca);
      cb = toupper(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    a++;
    b++;
  }
  // One text is the beginning of the other, and the longer one is the greater.
  if (*a) return 1;
  if (*b) return -1;
  return 0;
}

int MakeDisplayText(LPSTR out, int size, LPCSTR text, int length) {
  if (!out || size <= 0) return 0;
  int n = 0;
  if (text) {
    if (length < 0) length = (int)strlen(text);
    for (int i = 0; i < length; i++) {
      unsigned char c = (unsigned char)text[i];
      // Carriage returns are dropped and line feeds expanded, so "\r\n" and "\n" both come out as
      // one "\r\n".
      if (c == '\r') continue;
      if (c == '\n') {
        // The pair goes in whole or not at all, with one byte kept for the terminator. With size
        // 4, "a\nb" becomes "a\r\n": the pair fills positions 1 and 2, and b no longer fits.
        if (n + 2 > size - 1) break;
        out[n++] = '\r';
        out[n++] = '\n';
        continue;
      }
      if (n + 1 > size - 1) break;
      out[n++] = (c < 0x20 && c != '\t') ? '.' : (char)c;
    }
  }
  out[n] = 0;
  return n;
}

void SetDisplayText(CString& string, LPCSTR text, int length) {
  if (!text) {
    string.Empty();
    return;
  }
  if (length < 0) length = (int)strlen(text);
  // In the worst case the text is nothing but line feeds, which double, plus the terminator. The
  // text must not point into string itself, because GetBuffer may move its memory.
  int size = length * 2 + 1;
  int n = MakeDisplayText(string.GetBuffer(size), size, text, length);
  string.ReleaseBuffer(n);
}

static void SwapBytes(char* a, char* b, size_t n) {
  for (size_t i = 0; i < n; i++) std::swap(a[i], b[i]);
}

static void QuickSortRange(char* base, int lo, int hi, size_t size, UiCompareFn cmp, int sign, void* ctx,
                           std::vector<char>& pivot) {
  while (lo < hi) {
    // The pivot is copied, because the swaps below can move the element it came from. The
    // recursive calls can share this buffer, since the pivot is no longer needed once the range is
    // divided.
    memcpy(pivot.data(), base + (size_t)((lo + hi) / 2) * size, size);
    int i = lo, j = hi;
    // Both scans stop at elements equal to the pivot, which keeps them inside the range as long as
    // the comparison is consistent. For 3, 1, 2 the pivot is 1: 3 and 1 change places, then i is 1
    // and j is 0, leaving the range 1 to 2.
    while (i <= j) {
      while (sign * cmp(base + (size_t)i * size, pivot.data(), ctx) < 0) i++;
      while (sign * cmp(base + (size_t)j * size, pivot.data(), ctx) > 0) j--;
      if (i <= j) {
        if (i != j) SwapBytes(base + (size_t)i * size, base + (size_t)j * size, size);
        i++;
        j--;
      }
    }
    // Recurse into the smaller side, loop on the larger one.
    if (j - lo < hi - i) {
      QuickSortRange(base, lo, j, size, cmp, sign, ctx, pivot);
      lo = i;
    } else {
      QuickSortRange(base, i, hi, size, cmp, sign, ctx, pivot);
      hi = j;
    }
  }
}

// Elements are moved as raw bytes, and equal ones may change their order. The sign multiplies the
// comparison result, so one routine serves both directions.
void QuickSortArray(void* base, int count, size_t elementSize, UiCompareFn compare, BOOL ascending, void* context) {
  if (!base || count < 2 || !elementSize || !compare) return;
  std::vector<char> pivot(elementSize);
  QuickSortRange((char*)base, 0, count - 1, elementSize, compare, ascending ? 1 : -1, context, pivot);
}

void AssignStringArray(CStringArray& array, int count, const LPCSTR* texts) {
  array.RemoveAll();
  for (int i = 0; texts && i < count; i++) array.Add(texts[i] ? texts[i] : "");
}

int FindInStringArray(const CStringArray& array, LPCSTR text, int start, int count, BOOL whole, BOOL caseSensitive) {
  if (!text) return -1;
  int size = (int)array.GetSize();
  if (start < 0) start = 0;
  // count limits how many elements are looked at: start 2 and count 3 cover 2, 3 and 4. The result
  // is a position in the whole array, not one relative to start.
  int end = count < 0 ? size : std::min(size, start + count);
  CString needle = text;
  if (!caseSensitive) needle.MakeUpper();
  for (int i = start; i < end; i++) {
    CString item = array[i];
    if (!caseSensitive) item.MakeUpper();
    // In a partial search an empty text is found in the first element looked at.
    if (whole ? item == needle : item.Find(needle) >= 0) return i;
  }
  return -1;
}

void SortStringArray(CStringArray& array, BOOL noCase, BOOL ascending) {
  std::vector<CString> items;
  for (int i = 0; i < array.GetSize(); i++) items.push_back(array[i]);
  // The stable sort matters because CompareNumericText can call different texts equal. Such texts
  // keep their order in both directions, as the strict comparison never puts one before the other.
  std::stable_sort(items.begin(), items.end(), [&](const CString& a, const CString& b) {
    int c = CompareNumericText(a, b, noCase);
    return ascending ? c < 0 : c > 0;
  });
  for (int i = 0; i < (int)items.size(); i++) array[i] = items[(size_t)i];
}

// ---------------------------------------------------------------------------------------------
// Registry values, colours and fonts.

BOOL RegSetBinaryValue(HKEY key, LPCSTR name, const void* data, DWORD size) {
  return key && ::RegSetValueExA(key, name, 0, REG_BINARY, (const BYTE*)data, size) == ERROR_SUCCESS;
}

BOOL RegGetBinaryValue(HKEY key, LPCSTR name, void* data, DWORD size, BOOL writeDefault) {
  if (!key || !data) return FALSE;
  DWORD type = 0, have = 0;
  // The first query asks just for type and size, so nothing is written to data before the value is
  // known to be binary and to fit.
  LONG r = ::RegQueryValueExA(key, name, nullptr, &type, nullptr, &have);
  if (r == ERROR_FILE_NOT_FOUND) {
    // The current contents of data serve as the default. The result is still FALSE, which tells
    // the caller that no stored value was read.
    if (writeDefault) RegSetBinaryValue(key, name, data, size);
    return FALSE;
  }
  if (r != ERROR_SUCCESS || type != REG_BINARY || have > size) return FALSE;
  // The second query takes the buffer's size in this variable and replaces it with the bytes read.
  // A shorter stored value leaves the rest of data unchanged.
  have = size;
  return ::RegQueryValueExA(key, name, nullptr, &type, (BYTE*)data, &have) == ERROR_SUCCESS;
}

BOOL RegSetStringValue(HKEY key, LPCSTR name, LPCSTR text) {
  if (!key) return FALSE;
  if (!text) text = "";
  return ::RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

BOOL RegGetStringValue(HKEY key, LPCSTR name, LPSTR out, DWORD size, LPCSTR def, BOOL writeDefault) {
  if (!out || size == 0) return FALSE;
  out[0] = 0;
  if (!def) def = "";
  DWORD type = 0, have = 0;
  LONG r = key ? ::RegQueryValueExA(key, name, nullptr, &type, nullptr, &have) : ERROR_INVALID_HANDLE;
  if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // A registry string may be stored without its terminator. The extra byte leaves room for one,
    // and it is set right after the bytes received.
    std::vector<char> buf((size_t)have + 1, 0);
    DWORD got = have;
    if (::RegQueryValueExA(key, name, nullptr, &type, (BYTE*)buf.data(), &got) == ERROR_SUCCESS) {
      buf[std::min((size_t)got, buf.size() - 1)] = 0;
      // A longer text is cut to size - 1 characters, and environment variables in an expandable
      // string stay as they are.
      lstrcpynA(out, buf.data(), (int)size);
      return TRUE;
    }
  }
  lstrcpynA(out, def, (int)size);
  // Only a missing value is written: one of another type or size is left alone.
  if (r == ERROR_FILE_NOT_FOUND && writeDefault) RegSetStringValue(key, name, def);
  return FALSE;
}

LPSTR FormatColor(LPSTR out, int size, COLORREF colour, LPCSTR format) {
  if (!out || size <= 0) return out;
  // A value with the top byte clear is a plain RGB triple; others, such as special colour codes,
  // are written as eight hex digits. 0x0000FF becomes RGB(255,0,0) because red is the lowest byte.
  if (colour <= 0xFFFFFF)
    snprintf(out, (size_t)size, format ? format : "RGB(%d,%d,%d)", GetRValue(colour), GetGValue(colour),
             GetBValue(colour));
  else
    snprintf(out, (size_t)size, "%08X", (unsigned)colour);
  return out;
}

BOOL ParseColor(LPCSTR text, COLORREF* colour, LPCSTR format) {
  if (!text || !colour) return FALSE;
  int r, g, b;
  // A format passed in must read three ints, and each is reduced to its low byte, so 256 becomes
  // 0.
  if (sscanf(text, format ? format : "RGB(%d,%d,%d)", &r, &g, &b) == 3) {
    *colour = RGB(r & 0xFF, g & 0xFF, b & 0xFF);
    return TRUE;
  }
  char* end = nullptr;
  unsigned long v = strtoul(text, &end, 16);
  // strtoul returns 0 for text that is no number, so 0 is refused. Black still survives saving,
  // because FormatColor writes it as RGB(0,0,0), which the first branch reads.
  if (v == 0 || end == text) return FALSE;
  *colour = (COLORREF)v;
  return TRUE;
}

// The bytes in front of the face name. They are stored as one binary value, and the name
// separately as text.
static const DWORD kLogFontHead = offsetof(LOGFONTA, lfFaceName);

BOOL SaveWindowFont(HKEY key, LPCSTR subKey, const LOGFONTA* font, const COLORREF* colour, const COLORREF* background) {
  if (!key) return FALSE;
  HKEY k = nullptr;
  // An existing key is opened, and a missing one is created. Null pointers for font or colours
  // leave those values in the registry untouched.
  if (::RegOpenKeyExA(key, subKey, 0, KEY_WRITE, &k) != ERROR_SUCCESS &&
      ::RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return FALSE;
  char face[33];
  char text[40];
  if (font) {
    lstrcpynA(face, font->lfFaceName, sizeof(face));
    RegSetStringValue(k, "FaceName", face);
    RegSetBinaryValue(k, "LOGFONT", font, kLogFontHead);
  }
  // FormatColor returns its buffer, so it can be used as the argument. The next line can reuse the
  // buffer because the value has been written by then.
  if (colour) RegSetStringValue(k, "Color", FormatColor(text, sizeof(text), *colour));
  if (background) RegSetStringValue(k, "ColorBk", FormatColor(text, sizeof(text), *background));
  ::RegCloseKey(k);
  return TRUE;
}

BOOL LoadWindowFont(HKEY key, LPCSTR subKey, LOGFONTA* font, COLORREF* colour, COLORREF* background, BOOL create) {
  if (!key) return FALSE;
  HKEY k = nullptr;
  // Write access is needed along with read access, because with create set the missing values are
  // filled in from the caller's current settings.
  if (::RegOpenKeyExA(key, subKey, 0, KEY_READ | KEY_WRITE, &k) != ERROR_SUCCESS) {
    if (!create || ::RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
      return FALSE;
  }
  char text[40];
  char def[40];
  if (font) {
    char face[LF_FACESIZE];
    if (RegGetStringValue(k, "FaceName", face, sizeof(face), font->lfFaceName, create))
      lstrcpynA(font->lfFaceName, face, LF_FACESIZE);
    // Reading goes into a copy, so a failed read leaves the caller's font as it was. Only the
    // front part is copied back, which keeps the face name loaded just before.
    LOGFONTA head = *font;
    if (RegGetBinaryValue(k, "LOGFONT", &head, kLogFontHead, create)) memcpy(font, &head, kLogFontHead);
  }
  // The default needs a buffer of its own: RegGetStringValue empties the output first, so a shared
  // one would lose the default. When nothing is stored, the caller's colour remains.
  if (colour && RegGetStringValue(k, "Color", text, sizeof(text), FormatColor(def, sizeof(def), *colour), create))
    ParseColor(text, colour);
  if (background && RegGetStringValue(k, "ColorBk", text, sizeof(text), FormatColor(def, sizeof(def), *background), create))
    ParseColor(text, background);
  ::RegCloseKey(k);
  // TRUE means that the key could be opened or created, not that a value was found in it.
  return TRUE;
}
