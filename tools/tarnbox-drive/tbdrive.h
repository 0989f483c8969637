// tbdrive.h - drives tarnbox.exe from a test program: a fresh program folder (tarnbox.exe
// with the stand-in emulator at the default program paths), the registry cleared, the
// program started with an exact command line, its windows found by process, their texts read
// and set, buttons clicked, commands posted, message boxes read and answered, every wait
// bounded, and only the started process ever ended.  Shared by the tests of start-up, the main
// sheet's road and the batch tools.
#ifndef TARNBOX_TBDRIVE_H
#define TARNBOX_TBDRIVE_H

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace tbdrive {

// Windows path of a path that may be given the Unix way (as the build names its outputs).
std::string WinPath(const std::string& path);
std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);
void RemoveTree(const std::string& path);
// Lines of a text file (without their line ends).
std::vector<std::string> ReadLines(const std::string& path);
// Names of the files below a folder, relative to it with '\' ('/'-free), sorted.
std::vector<std::string> ListFiles(const std::string& folder);

// HKCU\Software\Dadavari removed with everything in it.
void ClearSettings();
// A value under HKEY_CURRENT_USER; false when missing.
bool RegString(const std::string& key, const char* name, std::string* out);
bool RegDword(const std::string& key, const char* name, DWORD* out);
bool RegHasValue(const std::string& key, const char* name);

// Waits until pred() holds, pumping this thread's messages; false after ms.
bool WaitFor(const std::function<bool()>& pred, DWORD ms);
// Waits until no process runs from an executable of this file name (e.g. "helpview.exe"),
// such as a program the one under test started and does not wait for; false after ms.
bool WaitProcessesGone(const std::string& exeName, DWORD ms);

// Top-level windows of a process (visible ones only unless asked), by class (null: any).
std::vector<HWND> WindowsOf(DWORD pid, const char* cls = nullptr, bool visibleOnly = true);
std::string Text(HWND h);
std::string ItemText(HWND dlg, int id);
// A message box's text (its static 0xFFFF); empty when h is no message box.
std::string BoxText(HWND h);
bool IsMessageBox(HWND h);
void Post(HWND h, UINT id);                 // WM_COMMAND id
void Click(HWND dlg, int id);               // BM_CLICK on a control (sent)
void SetItemText(HWND dlg, int id, const std::string& text);

// The active page of a property sheet, and its caption.
HWND CurrentPage(HWND sheet);
// List views of another process: the item count, the selected item (-1: none), an item's
// text (read through a buffer in the list's own process).
int ListCount(HWND list);
int ListSelected(HWND list);
std::string ListItemText(HWND list, int item, int sub = 0);
// Posts a key press (down and up) to a window.
void PostKey(HWND h, UINT vk);
// Clicks a list view's header at a fraction of its width.
void ClickHeader(HWND list, double fraction);

// The program: a fresh folder with tarnbox.exe and the stand-in emulator copies.
class Program {
 public:
  // folder: made fresh (removed first); exe: tarnbox.exe; stand_in: the stand-in emulator.
  Program(const std::string& folder, const std::string& exe, const std::string& stand_in);
  // A folder laid out already (tarnbox.exe in it), taken as it is.
  explicit Program(const std::string& folder);
  ~Program();
  const std::string& Folder() const { return folder_; }
  std::string Exe() const { return folder_ + "\\tarnbox.exe"; }
  std::string IniPath() const { return folder_ + "\\tarnbox.ini"; }
  // Puts a copy of the stand-in at a path relative to the folder.
  bool AddStandIn(const std::string& relative);

  // Starts tarnbox.exe with exactly "\"<exe>\"" followed by a blank and args (when given);
  // flags are CreateProcess's creation flags (DETACHED_PROCESS for a program that makes its
  // own console).
  bool Start(const std::string& args = "", DWORD flags = 0);
  // The same with the standard input and output given (inherited handles), as a start from a
  // shell whose streams are redirected hands them on.
  bool Start(const std::string& args, DWORD flags, HANDLE input, HANDLE output);
  DWORD Pid() const { return pi_.dwProcessId; }
  bool Running() const;
  // Waits for the end; the exit code, or -1 after ms (the process is then ended).
  int WaitExit(DWORD ms = 20000);
  // The process's work folder (inside "<temp>\Tarnwick").
  std::string WorkFolder() const;

  // The first visible window of the process that satisfies pred, waited for; null after ms.
  HWND WaitWindow(const std::function<bool(HWND)>& pred, DWORD ms = 15000);
  // A message box of the process, waited for.
  HWND WaitBox(DWORD ms = 15000);
  // A dialog (not a message box) of the process whose title begins with prefix.
  HWND WaitDialog(const std::string& prefix, DWORD ms = 15000);
  // The message boxes and dialogs currently shown.
  std::vector<HWND> Dialogs() const;

 private:
  std::string folder_, exe_, stand_in_;
  PROCESS_INFORMATION pi_;
};

}  // namespace tbdrive

#endif
