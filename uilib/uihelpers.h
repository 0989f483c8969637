// uihelpers.h - the UI class library's plain functions over the Windows interface and the
// class library: version and registry helpers, window and dialog text, dialog controls and
// data exchange, edit/status/system-menu helpers, drawing and text measurement, clipboard,
// shell and resources, files and paths, strings and sorting, registry values and fonts.
// Used by the library's own classes and by the frontend; user-interface thread only.
// Failure is a zero (null, -1 where said) result; nothing throws.  Implemented in
// uihelpers.cpp (and uihelpers_draw.cpp for drawing and bitmaps).
#ifndef TB_UILIB_UIHELPERS_H
#define TB_UILIB_UIHELPERS_H

#include <afxwin.h>
#include <afxcmn.h>
#include <afxcoll.h>
#include <stdint.h>
#include <shlobj.h>
#include <stdio.h>

#include "uires.h"

// ---------------------------------------------------------------------------------------------
// Optional functions, bound once per process by LoadOptionalApis.
struct UiOptionalApis {
  BOOL loaded;
  HMODULE user32;
  FARPROC GetGuiResources;
  HMODULE kernel32;
  FARPROC GetDiskFreeSpaceExA, GetDiskFreeSpaceExW, GetLongPathNameA, GetLongPathNameW, CancelIo;
  HMODULE shell32;
  FARPROC ShellExecuteExW, Ordinal61;
  HMODULE shlwapi;
  FARPROC PathCompactPathA, PathCompactPathW;
  HMODULE comctl32;
  int comctlVersion;  // major * 100 + minor, 0 when the library is missing
  HMODULE wsock32;
  FARPROC WSAStartup, WSACleanup, inet_addr, gethostbyname, gethostbyaddr;
};
// The process's table (filled by LoadOptionalApis; zero before).
const UiOptionalApis* GetOptionalApis();
void LoadOptionalApis();
// Test seam: pretend the common-controls version is this (major * 100 + minor).
void SetComCtlVersionForTest(int version);

// The shell's DLLVERSIONINFO layout.
struct UiDllVersion {
  uint32_t cbSize;  // must be 20 (sizeof) on entry
  uint32_t dwMajorVersion;
  uint32_t dwMinorVersion;
  uint32_t dwBuildNumber;
  uint32_t dwPlatformID;  // 2 for the NT platforms, else 1
};
inline void InitDllVersion(UiDllVersion* v) {
  memset(v, 0, sizeof(*v));
  v->cbSize = sizeof(*v);
}

BOOL CheckComCtlVersion(int required, BOOL showMessage = TRUE, CWnd* owner = nullptr);
BOOL GetModuleFixedFileInfo(HMODULE module, VS_FIXEDFILEINFO* out);
int GetModuleVersionString(HMODULE module, LPCSTR key, LPSTR out, int size);
CString GetModuleVersionStringStr(HMODULE module, LPCSTR key);
BOOL GetFileDllVersion(LPCSTR path, UiDllVersion* record, BOOL buildFromHighWord = FALSE);
BOOL GetModuleDllVersion(HMODULE module, UiDllVersion* record, BOOL buildFromHighWord = FALSE);
// Never strips in front of the first '.', so 10.0.0 stays "10" and 4.71.0 becomes "4.71".
LPSTR FormatDllVersion(const UiDllVersion* record, LPSTR out, int size, BOOL strip = TRUE,
                       LPCSTR format = nullptr);
CString FormatDllVersionStr(const UiDllVersion* record, BOOL strip = TRUE, LPCSTR format = nullptr);
int GetCompanyName(HMODULE module, LPSTR out, int size, BOOL strip = FALSE);
CString GetCompanyNameStr(HMODULE module, BOOL strip = FALSE);
// Link time stamp of an executable, -1 when unreadable or not an executable.
int64_t GetExeTimeStamp(LPCSTR path);
BOOL ReadExeHeaders(FILE* stream, IMAGE_DOS_HEADER* dos, IMAGE_FILE_HEADER* fileHeader, void* optionalHeader);
void SetRegistryKeyAndProfile(CWinApp* app, LPCSTR key, LPCSTR subKey, LPCSTR defaultText = nullptr);
void SetRegistryKeyVersioned(CWinApp* app, LPCSTR key, const VS_FIXEDFILEINFO* info, LPCSTR defaultText = nullptr);
CString GetProfileStringWriteDefault(CWinApp* app, LPCSTR section, LPCSTR entry, LPCSTR def);

// ---------------------------------------------------------------------------------------------
// Window and dialog text.  A null format uses the window's template text: the text it had
// at the first such call (kept per window), formatted with bounds and without %n.
BOOL SetWindowTextFormatV(HWND hwnd, LPCSTR format, va_list args);
BOOL SetWindowTextFormat(HWND hwnd, LPCSTR format, ...);
BOOL SetDlgItemTextFormat(CWnd* dialog, int id, LPCSTR format, ...);
CString GetWindowTextStr(HWND hwnd);
CString GetWindowClassName(HWND hwnd);
int MessageBoxFormat(CWnd* owner, UINT type, LPCSTR format, ...);
int MessageBoxFormatV(CWnd* owner, UINT type, LPCSTR format, va_list args);
CString GetMessageBoxCaption();
BOOL SetToolTipText(NMHDR* notification, LPCSTR text);
CString LoadDialogTemplateCaption(LPCSTR name, HMODULE module = nullptr);
// Caption of a dialog template in memory (both the plain and the extended form); empty on a
// malformed template of size bytes.
CString GetDialogTemplateCaption(const void* tmpl, size_t size);
CString GetHeaderItemText(CHeaderCtrl* header, int index);
CString GetTabItemText(CTabCtrl* tab, int index);
BOOL SetTabItemText(CTabCtrl* tab, int index, LPCSTR text);

// ---------------------------------------------------------------------------------------------
// Dialog controls.
enum {
  EDG_SKIP_OKCANCEL = 1,
  EDG_SKIP_STATIC = 2,
  EDG_SKIP_GROUPBOX = 4,
  EDG_FROM_CHECK = 8,
  EDG_INCLUDE_GROUP = 0x10,
  EDG_SIZE_CHECK = 0x20,
  EDG_ONLY_STATIC = 0x40,
};
BOOL GotoDlgItem(CWnd* dialog, int id, BOOL send = FALSE);
BOOL ShowDlgItem(CWnd* dialog, int id, BOOL show);
BOOL EnableDlgItem(CWnd* dialog, int id, BOOL enable);
BOOL EnableDlgGroupEx(CWnd* dialog, int groupId, int checkId, UINT options, BOOL state, BOOL show);
BOOL EnableDlgGroup(CWnd* dialog, int groupId, int checkId, UINT options, BOOL state);
BOOL SizeDlgItemToText(CWnd* dialog, int id);
int GetCheckedRadioIndex(CWnd* dialog, const int* ids, int count);
BOOL GetDlgItemRects(CWnd* dialog, const int* ids, int count, RECT** out);
void DDX_ComboHistory(CDataExchange* pDX, int id, LPCSTR section, LPCSTR entry);
void DDX_CheckListBox(CDataExchange* pDX, int id, CCheckListBox& list, const CStringArray& items, CUIntArray& states);

// ---------------------------------------------------------------------------------------------
// Edit controls, status bar, system menu.
void EditSetCaretToStart(CEdit* edit, BOOL scroll);
int EditSetCaretToEnd(CEdit* edit, BOOL scroll);
int EditAppendText(CEdit* edit, LPCSTR text, BOOL scroll, BOOL canUndo = FALSE);
void SetStatusMessage(UINT id, LPCSTR text = nullptr, CWnd* window = nullptr);
void SetStatusIdle(CWnd* window = nullptr);
void SetStatusText(LPCSTR text, CWnd* window = nullptr);
BOOL AppendSystemMenuItem(CWnd* window, UINT id, LPCSTR text);
BOOL AddAboutToSystemMenu(CWnd* window);
BOOL SetSystemMenuShortcuts(CWnd* window, LPCSTR minimizeText = nullptr, LPCSTR maximizeText = nullptr);
BOOL TranslateSysCommandKey(const MSG* message, CWnd* window, UINT key);
BOOL TranslateFrameAccelerator(MSG* message, CWnd* window, HACCEL table);
BOOL HandleAboutSysCommand(CWnd* window, UINT command);

// ---------------------------------------------------------------------------------------------
// Drawing, bitmaps and text measurement.
CFont* GetWindowFont(HWND hwnd);
CFont* GetDefaultGuiFont();
BOOL GetWindowTextMetrics(HWND hwnd, TEXTMETRIC* metrics);
int GetLineHeight(CDC* dc);
BOOL GetTextSize(CDC* dc, SIZE* out, LPCSTR text = nullptr);
BOOL GetBitmapInfo(HBITMAP bitmap, BITMAP* info);
BOOL GetBitmapSize(HBITMAP bitmap, SIZE* out);
// Shortens text (a buffer of size bytes) until its extent is below width, ending it with
// "..."; stops when nothing is left to cut.  Returns the text.
LPSTR CompactTextToWidth(CDC* dc, LPSTR text, int size, int width);
CString CompactColumnText(CListCtrl* list, LPCSTR text, int column);
CString FitTextToWidth(CDC* dc, LPCSTR text, int width, int margin = 0);
// An empty picture or empty bounds answer an empty rectangle at the bounds' origin.
void ScaleRectToFit(int cx, int cy, const RECT& bounds, RECT* out, BOOL centreX, BOOL centreY, BOOL always = FALSE);
BOOL IsRectInside(const RECT& inner, const RECT& outer);
void ScreenToClientRect(HWND window, RECT* rect);
int GetScreenSize(int index);
void DrawLine(CDC* dc, int x1, int y1, int x2, int y2);
HBITMAP CopyBitmapRect(HBITMAP bitmap, const RECT& rect);
void DrawMonoBitmap(CDC* dc, int x, int y, HBITMAP bitmap, COLORREF colour = (COLORREF)-1);
typedef DWORD (*UiPixelMapper)(DWORD bgr0, void* context);
BOOL MapBitmapPixels(HBITMAP bitmap, UiPixelMapper callback, void* context);
BOOL MapBitmapSysColors(HBITMAP bitmap, BOOL normal);
HBITMAP LoadMappedBitmap(UINT id, BOOL normal, HINSTANCE module = nullptr);
BOOL LoadToolbarButtonBitmap(CBitmap* normal, CBitmap* disabled, UINT toolbarId, UINT command, HINSTANCE module = nullptr);
HCURSOR LoadHandCursor();

// ---------------------------------------------------------------------------------------------
// Clipboard, shell and resources.
HGLOBAL CreateClipboardText(LPCSTR text);
BOOL CopyTextToClipboard(CWnd* window, LPCSTR text);
// With wait it pumps messages (never sleeping the interface thread) for up to the time asked.
int ShowFileProperties(CWnd* owner, LPCSTR path, int wait = 0);

class CShellExecute : public SHELLEXECUTEINFOA {
 public:
  explicit CShellExecute(CWnd* owner = nullptr);
  ~CShellExecute();
  BOOL Execute(BOOL waitCursor = FALSE);
};

class CResourceData {
 public:
  CResourceData() : m_nSize(0), m_hResource(nullptr) {}
  const void* Load(LPCSTR name, LPCSTR type, HMODULE module = nullptr);
  const void* LoadById(UINT id, LPCSTR type, HMODULE module = nullptr);
  const void* LoadByIds(UINT id, UINT typeId, HMODULE module = nullptr);
  DWORD m_nSize;
  HGLOBAL m_hResource;
};

CString GetPathFromIDList(LPCITEMIDLIST items);

// ---------------------------------------------------------------------------------------------
// Files and paths.
BOOL FileExists(LPCSTR path, int* cause = nullptr);
int OsErrorToFileCause(DWORD error);
BOOL IsDirectory(LPCSTR path);
LPCSTR FindInvalidFileNameChar(LPCSTR text, BOOL nameOnly, int kind);
void TrimPathSlashes(CString& path);
int GetModuleFolder(HMODULE module, LPSTR out, int size);
CString GetModuleFolderStr(HMODULE module = nullptr);
CString GetModuleFileNameStr(HMODULE module = nullptr);
CString GetWindowsFolder();
CString GetTempPathStr();
CString GetFullPathNameStr(LPCSTR path, CString* filePart = nullptr);
CString GetShortPathNameStr(LPCSTR path);
void SplitPathStr(LPCSTR path, CString* drive, CString* folder, CString* name, CString* extension);
CString MakePathStr(LPCSTR drive, LPCSTR folder, LPCSTR name, LPCSTR extension);

// ---------------------------------------------------------------------------------------------
// Strings, arrays and sorting.
CString IntToStr(int value, int radix = 10, int width = 0);
void SetStringLength(CString& text, int length);
CString GetSubString(LPCSTR text, int index, char separator);
BOOL ExtractSubString(CString& out, LPCSTR text, int index, char separator);
// At max tokens the rest of the buffer stays in the last token.
int SplitTokensEx(LPSTR buffer, LPSTR* out, int max, LPCSTR separators, BOOL quotes);
int SplitTokens(LPSTR buffer, LPSTR* out, int max, LPCSTR separators);
int SplitString(LPCSTR text, CStringArray* array, int max, LPCSTR separators);
int SplitResourceString(UINT id, CStringArray* array, int max, LPCSTR separators);
CString LoadStringEx(UINT id, int part = -1, int ampersandPos = -1, char separator = '\n', HINSTANCE module = nullptr);
CString LoadStringPart(UINT id, int part, char separator = '\n', HINSTANCE module = nullptr);
CString LoadModuleString(UINT id, HINSTANCE module = nullptr);
BOOL IsPlainText(LPCSTR text, int length = -1, BOOL strict = FALSE, BOOL finalNul = FALSE);
int CountChar(LPCSTR text, char c);
char GetLastChar(LPCSTR text);
int ReplaceChar(LPSTR buffer, char from, char to, int length = -1);
int CompareNumericText(LPCSTR a, LPCSTR b, BOOL noCase);
int MakeDisplayText(LPSTR out, int size, LPCSTR text, int length = -1);
void SetDisplayText(CString& string, LPCSTR text, int length = -1);
typedef int (*UiCompareFn)(const void* a, const void* b, void* context);
void QuickSortArray(void* base, int count, size_t elementSize, UiCompareFn compare, BOOL ascending, void* context);
void AssignStringArray(CStringArray& array, int count, const LPCSTR* texts);
int FindInStringArray(const CStringArray& array, LPCSTR text, int start = 0, int count = -1, BOOL whole = TRUE,
                      BOOL caseSensitive = FALSE);
void SortStringArray(CStringArray& array, BOOL noCase = TRUE, BOOL ascending = TRUE);

class CStringArrayEx : public CStringArray {
 public:
  void Sort(BOOL noCase = TRUE, BOOL ascending = TRUE) { SortStringArray(*this, noCase, ascending); }
  int Find(LPCSTR text, int start = 0, BOOL whole = TRUE, BOOL caseSensitive = FALSE) const {
    return FindInStringArray(*this, text, start, -1, whole, caseSensitive);
  }
  void Assign(int count, const LPCSTR* texts) { AssignStringArray(*this, count, texts); }
};

// ---------------------------------------------------------------------------------------------
// Registry values, colours and window fonts.  Reads always terminate their string and
// write the default only when the value is missing.
BOOL RegSetBinaryValue(HKEY key, LPCSTR name, const void* data, DWORD size);
BOOL RegGetBinaryValue(HKEY key, LPCSTR name, void* data, DWORD size, BOOL writeDefault);
BOOL RegSetStringValue(HKEY key, LPCSTR name, LPCSTR text);
BOOL RegGetStringValue(HKEY key, LPCSTR name, LPSTR out, DWORD size, LPCSTR def, BOOL writeDefault);
LPSTR FormatColor(LPSTR out, int size, COLORREF colour, LPCSTR format = nullptr);
BOOL ParseColor(LPCSTR text, COLORREF* colour, LPCSTR format = nullptr);
BOOL SaveWindowFont(HKEY key, LPCSTR subKey, const LOGFONTA* font, const COLORREF* colour, const COLORREF* background);
BOOL LoadWindowFont(HKEY key, LPCSTR subKey, LOGFONTA* font, COLORREF* colour, COLORREF* background, BOOL create);

#endif
