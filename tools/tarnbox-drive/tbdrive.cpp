// tbdrive.cpp - the driver of tarnbox.exe for tests (see tbdrive.h).
#include "tbdrive.h"

#include <tlhelp32.h>

#include <stdio.h>

#include <algorithm>

namespace tbdrive {

// Turns a relative or slash-separated path into a full Windows one: with C:\t as current folder,
// a/b gives C:\t\a\b. The file need not exist.
std::string WinPath(const std::string& path) {
  char full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
  // When the buffer is too small the call returns the size it needs, so n >= sizeof(full) means
  // nothing usable was written and the path goes back unchanged.
  if (n == 0 || n >= sizeof(full)) return path;
  return full;
}

// Binary mode keeps every \r\n as stored, which tests comparing exact file contents rely on. A
// file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so the file is closed even after a short write, and a
  // failure to flush also counts as failure.
  return fclose(f) == 0 && ok;
}

bool FileExists(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const std::string& path) {
  DWORD a = ::GetFileAttributesA(path.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
  // test a missing path would pass as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Works depth first, because RemoveDirectory takes only an empty folder. Failures are passed over:
// a file held open stays, and so do the folders above it. A missing path is no error.
void RemoveTree(const std::string& path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((path + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // Following ".." would climb out of the tree and delete its parent's contents.
      if (name == "." || name == "..") continue;
      std::string sub = path + "\\" + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(sub);
      } else {
        ::SetFileAttributesA(sub.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(sub.c_str());
      }
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
  }
  ::RemoveDirectoryA(path.c_str());
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::string s = ReadFile(path), line;
  for (char c : s) {
    if (c == '\n') {
      // Only a \r right before the \n is dropped, so "a\r\nb" gives "a" and "b".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end; a file ending in \n gets no extra empty line.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// prefix carries the path below the starting folder: a.png inside img is reached with prefix
// "img\" and stored as "img\a.png". Folders themselves are not listed, so an empty one leaves no
// trace.
static void ListInto(const std::string& folder, const std::string& prefix, std::vector<std::string>* out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = ::FindFirstFileA((folder + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      ListInto(folder + "\\" + name, prefix + name + "\\", out);
    else
      out->push_back(prefix + name);
  } while (::FindNextFileA(h, &fd));
  ::FindClose(h);
}

std::vector<std::string> ListFiles(const std::string& folder) {
  std::vector<std::string> out;
  ListInto(folder, "", &out);
  // The search order depends on the file system; sorting lets the lists of two folders be compared
  // directly.
  std::sort(out.begin(), out.end());
  return out;
}

void ClearSettings() { ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Dadavari"); }

// A null name reads the key's default value. Data above 2048 bytes makes the query fail, which
// callers see as a missing value.
static bool QueryValue(const std::string& key, const char* name, DWORD* type, std::string* data) {
  HKEY h;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  char buf[2048];
  DWORD size = sizeof(buf);
  LONG r = ::RegQueryValueExA(h, name, nullptr, type, (BYTE*)buf, &size);
  ::RegCloseKey(h);
  if (r != ERROR_SUCCESS) return false;
  data->assign(buf, size);
  return true;
}

bool RegString(const std::string& key, const char* name, std::string* out) {
  DWORD type = 0;
  std::string data;
  // The raw data normally includes the stored terminating null, so the result is cut at the first
  // null. Variables in a REG_EXPAND_SZ value are left unexpanded.
  if (!QueryValue(key, name, &type, &data) || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  *out = data.c_str();
  return true;
}

bool RegDword(const std::string& key, const char* name, DWORD* out) {
  DWORD type = 0;
  std::string data;
  if (!QueryValue(key, name, &type, &data) || type != REG_DWORD || data.size() != 4) return false;
  memcpy(out, data.data(), 4);
  return true;
}

bool RegHasValue(const std::string& key, const char* name) {
  DWORD type = 0;
  std::string data;
  return QueryValue(key, name, &type, &data);
}

// The condition is tested before the clock, so it is tried at least once even with ms 0. The limit
// is checked only between calls, so a slow pred can overrun it.
bool WaitFor(const std::function<bool()>& pred, DWORD ms) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (pred()) return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, or 32 ms.
    if (::GetTickCount() - start >= ms) return false;
    MSG m;
    while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
    ::Sleep(20);
  }
}

bool WaitProcessesGone(const std::string& exeName, DWORD ms) {
  return WaitFor(
      [&] {
        HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        // A failed snapshot proves nothing, so it counts as "not gone yet" and the next round
        // tries again.
        if (snap == INVALID_HANDLE_VALUE) return false;
        PROCESSENTRY32 entry;
        // Process32First fails unless dwSize is set beforehand.
        entry.dwSize = sizeof(entry);
        bool found = false;
        for (BOOL more = ::Process32First(snap, &entry); more && !found; more = ::Process32Next(snap, &entry))
          found = ::lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0;
        ::CloseHandle(snap);
        return !found;
      },
      ms);
}

namespace {
// Carries WindowsOf's arguments through the LPARAM of EnumWindows. It can live on the caller's
// stack because EnumWindows returns only after the last callback.
struct EnumState {
  DWORD pid;
  const char* cls;
  bool visibleOnly;
  std::vector<HWND>* out;
};
BOOL CALLBACK EnumProc(HWND h, LPARAM lp) {
  EnumState* s = (EnumState*)lp;
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  // TRUE means "go on with the next window"; returning FALSE for a mismatch would end the
  // enumeration.
  if (pid != s->pid) return TRUE;
  if (s->visibleOnly && !::IsWindowVisible(h)) return TRUE;
  if (s->cls) {
    char c[64];
    ::GetClassNameA(h, c, sizeof(c));
    if (strcmp(c, s->cls) != 0) return TRUE;
  }
  s->out->push_back(h);
  return TRUE;
}
}  // namespace

std::vector<HWND> WindowsOf(DWORD pid, const char* cls, bool visibleOnly) {
  std::vector<HWND> out;
  EnumState s = {pid, cls, visibleOnly, &out};
  ::EnumWindows(EnumProc, (LPARAM)&s);
  return out;
}

// Sends WM_GETTEXT because GetWindowText does not fetch the text of a control in another process.
// The time limit keeps a hung program from blocking the test.
std::string Text(HWND h) {
  char buf[2048];
  // Leaves an empty string if the message times out.
  buf[0] = 0;
  ::SendMessageTimeoutA(h, WM_GETTEXT, sizeof(buf), (LPARAM)buf, SMTO_ABORTIFHUNG, 5000, nullptr);
  buf[sizeof(buf) - 1] = 0;
  return buf;
}

std::string ItemText(HWND dlg, int id) {
  HWND item = ::GetDlgItem(dlg, id);
  return item ? Text(item) : std::string("<none>");
}

// A message box: a dialog with the text static 0xFFFF and no property-sheet tab control (0x3020).
bool IsMessageBox(HWND h) {
  char c[64];
  ::GetClassNameA(h, c, sizeof(c));
  // #32770 is the system's dialog class, shared by message boxes and property sheets, hence the
  // two control tests.
  return strcmp(c, "#32770") == 0 && ::GetDlgItem(h, 0xFFFF) != nullptr && ::GetDlgItem(h, 0x3020) == nullptr;
}

std::string BoxText(HWND h) {
  HWND s = ::GetDlgItem(h, 0xFFFF);
  return s ? Text(s) : std::string();
}

// Posted rather than sent, so the caller is not held while the handler runs, for instance one that
// opens a modal box. For an id without a control the handle is null, as in a menu command.
void Post(HWND h, UINT id) {
  ::PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(h, (int)id));
}

void Click(HWND dlg, int id) {
  HWND item = ::GetDlgItem(dlg, id);
  if (item) ::SendMessageTimeoutA(item, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
}

void SetItemText(HWND dlg, int id, const std::string& text) {
  HWND item = ::GetDlgItem(dlg, id);
  // Windows copies WM_SETTEXT's string across processes, so a local pointer will do here, unlike
  // in ListItemText.
  if (item) ::SendMessageTimeoutA(item, WM_SETTEXT, 0, (LPARAM)text.c_str(), SMTO_ABORTIFHUNG, 5000, nullptr);
}

// ---------------------------------------------------------------------------------------------

HWND CurrentPage(HWND sheet) { return (HWND)::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0); }

// -1 stands for no list at all, 0 for an empty one.
int ListCount(HWND list) { return list ? (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) : -1; }

int ListSelected(HWND list) {
  return list ? (int)::SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) : -1;
}

// The list view message passes a pointer that Windows does not translate between processes, so the
// LVITEMA and its text buffer are placed in the list's own process and the text is copied back.
// Both processes must agree on the layout of LVITEMA, so they need the same bitness.
std::string ListItemText(HWND list, int item, int sub) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(list, &pid);
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return "<no process>";
  const SIZE_T size = sizeof(LVITEMA) + 512;
  char* remote = (char*)::VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
  std::string text = "<no memory>";
  if (remote) {
    LVITEMA lv;
    memset(&lv, 0, sizeof(lv));
    lv.mask = LVIF_TEXT;
    lv.iItem = item;
    lv.iSubItem = sub;
    // An address in the other process, just behind the structure; it must not be dereferenced
    // here.
    lv.pszText = remote + sizeof(LVITEMA);
    lv.cchTextMax = 511;
    SIZE_T done = 0;
    ::WriteProcessMemory(process, remote, &lv, sizeof(lv), &done);
    ::SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)item, (LPARAM)remote);
    char buffer[512] = "";
    ::ReadProcessMemory(process, remote + sizeof(LVITEMA), buffer, 511, &done);
    buffer[511] = 0;
    text = buffer;
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return text;
}

// The last arguments mimic a real keystroke: repeat count 1, and for the release also the top two
// bits, "was down" and "going up".
void PostKey(HWND h, UINT vk) {
  ::PostMessageA(h, WM_KEYDOWN, vk, 1);
  ::PostMessageA(h, WM_KEYUP, vk, 0xC0000001);
}

void ClickHeader(HWND list, double fraction) {
  HWND header = (HWND)::SendMessageA(list, LVM_GETHEADER, 0, 0);
  if (!header) return;
  RECT r;
  ::GetClientRect(header, &r);
  // A client rectangle starts at 0,0, so right is the width: fraction 0.5 of 400 pixels clicks at
  // x 200, halfway down.
  LPARAM at = MAKELPARAM((int)(r.right * fraction), r.bottom / 2);
  ::PostMessageA(header, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(header, WM_LBUTTONUP, 0, at);
}

Program::Program(const std::string& folder, const std::string& exe, const std::string& stand_in)
    : folder_(WinPath(folder)), exe_(WinPath(exe)), stand_in_(WinPath(stand_in)) {
  // A null hProcess marks "not started" for Running, WaitExit and the destructor.
  memset(&pi_, 0, sizeof(pi_));
  // Deletes whatever the folder held before. The folder is then made one level deep, so its parent
  // must exist.
  RemoveTree(folder_);
  ::CreateDirectoryA(folder_.c_str(), nullptr);
  ::CopyFileA(exe_.c_str(), Exe().c_str(), FALSE);
  AddStandIn("cpcemu\\cpcemu.exe");
  AddStandIn("vexmoor\\vexmoor95.exe");
  AddStandIn("winape\\winape32.exe");
}

// Exe() reads folder_, which is ready because it is declared before exe_.
Program::Program(const std::string& folder) : folder_(WinPath(folder)), exe_(Exe()) { memset(&pi_, 0, sizeof(pi_)); }

Program::~Program() {
  if (pi_.hProcess) {
    // TerminateProcess only starts the ending; the wait after it lets the process release its
    // files, so that a later Program can clear the same folder.
    if (Running()) ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
    ::CloseHandle(pi_.hProcess);
    ::CloseHandle(pi_.hThread);
  }
}

bool Program::AddStandIn(const std::string& relative) {
  std::string target = folder_ + "\\" + relative;
  size_t slash = target.rfind('\\');
  ::CreateDirectoryA(target.substr(0, slash).c_str(), nullptr);
  return ::CopyFileA(stand_in_.c_str(), target.c_str(), FALSE) != 0;
}

bool Program::Start(const std::string& args, DWORD flags) {
  return Start(args, flags, nullptr, nullptr);
}

// One handle is enough to turn on inheritance; errors go to the same place as output. The handles
// must have been created inheritable.
bool Program::Start(const std::string& args, DWORD flags, HANDLE input, HANDLE output) {
  std::string line = "\"" + Exe() + "\"";
  if (!args.empty()) line += " " + args;
  // CreateProcess expects a command line buffer it may write to, hence the copy with its own
  // terminating null.
  std::vector<char> buf(line.begin(), line.end());
  buf.push_back(0);
  STARTUPINFOA si;
  memset(&si, 0, sizeof(si));
  si.cb = sizeof(si);
  const BOOL inherit = input || output;
  if (inherit) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = input;
    si.hStdOutput = output;
    si.hStdError = output;
  }
  return ::CreateProcessA(Exe().c_str(), buf.data(), nullptr, nullptr, inherit, flags, nullptr, folder_.c_str(), &si,
                          &pi_) != 0;
}

bool Program::Running() const {
  // A zero wait polls: WAIT_TIMEOUT means the process has not ended.
  return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

// -1 covers both a process never started and one ended here for overrunning; the 99 given to
// TerminateProcess is not returned.
int Program::WaitExit(DWORD ms) {
  if (!pi_.hProcess) return -1;
  if (!WaitFor([&] { return !Running(); }, ms)) {
    ::TerminateProcess(pi_.hProcess, 99);
    ::WaitForSingleObject(pi_.hProcess, 5000);
    return -1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(pi_.hProcess, &code);
  return (int)code;
}

std::string Program::WorkFolder() const {
  char temp[MAX_PATH];
  DWORD n = ::GetTempPathA(sizeof(temp), temp);
  std::string t(temp, n);
  while (!t.empty() && t.back() == '\\') t.pop_back();
  return t + "\\Tarnwick\\" + std::to_string(pi_.dwProcessId);
}

HWND Program::WaitWindow(const std::function<bool(HWND)>& pred, DWORD ms) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND h : WindowsOf(Pid()))
          if (pred(h)) {
            found = h;
            return true;
          }
        // Ends the wait early once the process has gone. WaitFor then returns true with no window
        // found, which is why the result is taken from found.
        return !Running();
      },
      ms);
  return found;
}

HWND Program::WaitBox(DWORD ms) {
  return WaitWindow([](HWND h) { return IsMessageBox(h); }, ms);
}

HWND Program::WaitDialog(const std::string& prefix, DWORD ms) {
  return WaitWindow(
      [&](HWND h) {
        char c[64];
        ::GetClassNameA(h, c, sizeof(c));
        // Text, which may wait up to 5 seconds, comes last, so windows of other kinds are ruled
        // out first.
        return strcmp(c, "#32770") == 0 && !IsMessageBox(h) && Text(h).compare(0, prefix.size(), prefix) == 0;
      },
      ms);
}

std::vector<HWND> Program::Dialogs() const { return WindowsOf(pi_.dwProcessId, "#32770"); }

}  // namespace tbdrive
