// The few Windows types and functions that vennkit's archive, memory and disk-image backends
// (and the frontend's picture, settings and package readers) name, for the native fuzz build
// only.  Nothing here is a working platform: file moves and attributes fail, resources are
// never found, times do not convert, debugger output goes nowhere; the fuzz targets reach the
// readers through memory and never need them.  native_stub.cpp stands in for the native
// folder backend, which those readers name but the targets never open.
#pragma once

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t UINT;
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HINSTANCE;
typedef void* HRSRC;
typedef void* HGLOBAL;
typedef void* LPVOID;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef void* HWND;
typedef void* HDC;
typedef void* HGDIOBJ;
typedef void* HBITMAP;
typedef void* HKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;
#define TRUE 1
#define FALSE 0
#define WINAPI
#define PASCAL
#define CALLBACK
#define MAX_PATH 260

struct FILETIME {
  DWORD dwLowDateTime, dwHighDateTime;
};
struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_READONLY 0x01
#define MOVEFILE_REPLACE_EXISTING 0x01
#define MOVEFILE_WRITE_THROUGH 0x08

inline void OutputDebugStringA(const char*) {}
inline DWORD GetTickCount(void) { return (DWORD)(clock() / (CLOCKS_PER_SEC / 1000)); }
inline void SetLastError(DWORD) {}

// Splits a path into drive ("C:"), folder (with its last separator), name and extension (with
// its dot), each part optional, as the C run-time of Windows does.
inline void _splitpath(const char* path, char* drive, char* folder, char* name, char* extension) {
  const char* p = path;
  if (drive) drive[0] = 0;
  if (p[0] && p[1] == ':') {
    if (drive) memcpy(drive, p, 2), drive[2] = 0;
    p += 2;
  }
  const char* base = p;
  for (const char* q = p; *q; q++)
    if (*q == '\\' || *q == '/') base = q + 1;
  if (folder) memcpy(folder, p, (size_t)(base - p)), folder[base - p] = 0;
  const char* dot = strrchr(base, '.');
  if (!dot) dot = base + strlen(base);
  if (name) memcpy(name, base, (size_t)(dot - base)), name[dot - base] = 0;
  if (extension) strcpy(extension, dot);
}
inline int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
inline int _strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
inline char* _strdup(const char* s) { return strdup(s); }
inline int gmtime_s(struct tm* out, const time_t* t) { return gmtime_r(t, out) ? 0 : 1; }
inline int localtime_s(struct tm* out, const time_t* t) { return localtime_r(t, out) ? 0 : 1; }

inline BOOL SystemTimeToFileTime(const SYSTEMTIME*, FILETIME*) { return FALSE; }
inline BOOL LocalFileTimeToFileTime(const FILETIME*, FILETIME*) { return FALSE; }
inline BOOL FileTimeToLocalFileTime(const FILETIME*, FILETIME*) { return FALSE; }
inline BOOL FileTimeToSystemTime(const FILETIME*, SYSTEMTIME*) { return FALSE; }
inline BOOL FileTimeToDosDateTime(const FILETIME*, WORD*, WORD*) { return FALSE; }

inline HRSRC FindResourceA(HMODULE, LPCSTR, LPCSTR) { return nullptr; }
inline DWORD SizeofResource(HMODULE, HRSRC) { return 0; }
inline HGLOBAL LoadResource(HMODULE, HRSRC) { return nullptr; }
inline LPVOID LockResource(HGLOBAL) { return nullptr; }

inline DWORD GetFileAttributesA(LPCSTR) { return INVALID_FILE_ATTRIBUTES; }
// File handles and file information: no file opens and nothing is known of any, so the
// disk-image backend's check for an image changed behind its back never finds one.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define FILE_SHARE_READ 0x1
#define FILE_SHARE_WRITE 0x2
#define FILE_SHARE_DELETE 0x4
#define OPEN_EXISTING 3
struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD dwVolumeSerialNumber, nFileSizeHigh, nFileSizeLow, nNumberOfLinks, nFileIndexHigh,
      nFileIndexLow;
};
struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh, nFileSizeLow;
};
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard };
inline HANDLE CreateFileA(LPCSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  return INVALID_HANDLE_VALUE;
}
inline BOOL GetFileInformationByHandle(HANDLE, BY_HANDLE_FILE_INFORMATION*) { return FALSE; }
inline BOOL GetFileAttributesExA(LPCSTR, GET_FILEEX_INFO_LEVELS, void*) { return FALSE; }
inline BOOL CloseHandle(HANDLE) { return TRUE; }
inline LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const uint64_t x = (uint64_t)a->dwHighDateTime << 32 | a->dwLowDateTime;
  const uint64_t y = (uint64_t)b->dwHighDateTime << 32 | b->dwLowDateTime;
  return x < y ? -1 : x > y ? 1 : 0;
}
inline BOOL DeleteFileA(LPCSTR) { return FALSE; }
inline BOOL MoveFileExA(LPCSTR, LPCSTR, DWORD) { return FALSE; }

// Texts: no string resources, no system messages; OEM text is taken as it is.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)(WORD)(i))
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x100
#define FORMAT_MESSAGE_FROM_STRING 0x400
#define FORMAT_MESSAGE_FROM_SYSTEM 0x1000
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x200
inline int _stricoll(const char* a, const char* b) { return strcasecmp(a, b); }
inline HMODULE GetModuleHandleA(LPCSTR) { return nullptr; }
inline int LoadStringA(HINSTANCE, UINT, LPSTR out, int size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}
inline DWORD FormatMessageA(DWORD, const void*, DWORD, DWORD, LPSTR, DWORD, va_list*) { return 0; }
inline HANDLE LocalFree(HANDLE block) {
  free(block);
  return nullptr;
}
inline BOOL OemToCharBuffA(LPCSTR from, LPSTR to, DWORD n) {
  if (from != to) memmove(to, from, n);
  return TRUE;
}
inline DWORD CharUpperBuffA(LPSTR text, DWORD n) {
  for (DWORD i = 0; i < n; i++) text[i] = (char)toupper((unsigned char)text[i]);
  return n;
}
inline DWORD CharLowerBuffA(LPSTR text, DWORD n) {
  for (DWORD i = 0; i < n; i++) text[i] = (char)tolower((unsigned char)text[i]);
  return n;
}
inline BOOL CharToOemBuffA(LPCSTR from, LPSTR to, DWORD n) { return OemToCharBuffA(from, to, n); }

inline int wsprintfA(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(out, 1024, format, args);
  va_end(args);
  return n;
}

// Pictures: a DIB section is a block of heap bytes standing for its bits, freed by
// DeleteObject; nothing else of the display or the clipboard is there.
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth, biHeight;
  WORD biPlanes, biBitCount;
  DWORD biCompression, biSizeImage;
  LONG biXPelsPerMeter, biYPelsPerMeter;
  DWORD biClrUsed, biClrImportant;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAP {
  LONG bmType, bmWidth, bmHeight, bmWidthBytes;
  WORD bmPlanes, bmBitsPixel;
  void* bmBits;
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define CF_DIB 8
#define GMEM_MOVEABLE 0x2
#define GMEM_ZEROINIT 0x40
inline HWND GetDesktopWindow(void) { return nullptr; }
inline HDC GetDC(HWND) { return nullptr; }
inline int ReleaseDC(HWND, HDC) { return 1; }
inline HDC CreateCompatibleDC(HDC) { return nullptr; }
inline BOOL DeleteDC(HDC) { return TRUE; }
inline HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
inline HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  void* block = malloc(info->bmiHeader.biSizeImage ? info->bmiHeader.biSizeImage : 1);
  if (bits) *bits = block;
  return block;
}
inline BOOL DeleteObject(HGDIOBJ object) {
  free(object);
  return TRUE;
}
inline int GetObjectA(HANDLE, int, void*) { return 0; }
inline UINT GetDIBColorTable(HDC, UINT, UINT, RGBQUAD*) { return 0; }
inline int GetDIBits(HDC, HBITMAP, UINT, UINT, void*, BITMAPINFO*, UINT) { return 0; }
inline HGLOBAL GlobalAlloc(UINT, SIZE_T) { return nullptr; }
inline LPVOID GlobalLock(HGLOBAL) { return nullptr; }
inline BOOL GlobalUnlock(HGLOBAL) { return FALSE; }
inline HGLOBAL GlobalFree(HGLOBAL) { return nullptr; }
inline BOOL OpenClipboard(HWND) { return FALSE; }
inline BOOL EmptyClipboard(void) { return FALSE; }
inline HANDLE SetClipboardData(UINT, HANDLE) { return nullptr; }
inline BOOL CloseClipboard(void) { return FALSE; }

// The registry: no key opens.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_MORE_DATA 234
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define REG_OPTION_NON_VOLATILE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define HKEY_CURRENT_USER ((HKEY)(uintptr_t)0x80000001)
inline LSTATUS RegOpenKeyExA(HKEY, LPCSTR, DWORD, REGSAM, HKEY*) { return ERROR_FILE_NOT_FOUND; }
inline LSTATUS RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, void*, HKEY*, DWORD*) {
  return ERROR_FILE_NOT_FOUND;
}
inline LSTATUS RegCloseKey(HKEY) { return ERROR_SUCCESS; }
inline LSTATUS RegQueryValueExA(HKEY, LPCSTR, DWORD*, DWORD*, BYTE*, DWORD*) {
  return ERROR_FILE_NOT_FOUND;
}
inline LSTATUS RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) {
  return ERROR_FILE_NOT_FOUND;
}
