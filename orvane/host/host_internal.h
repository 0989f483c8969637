// What the Orvane Windows host's modules call in one another: the main window's state (owned
// by host_main.cpp), DirectDraw video (host_video.cpp), DirectSound output (host_sound.cpp),
// keyboard, mouse, joystick and disk light (host_input.cpp), and the files and ROM resources
// (host_files.cpp).  The host's own tests include it too.
#pragma once

#include <windows.h>

#include <shellapi.h>

struct ConsoleHost;

// ---- Main window state (host_main.cpp) ----------------------------------------------------

struct HostWindowState {
  HWND window;
  int windowed;                // 1 windowed, 0 full screen
  int full_width, full_height;
  int windowed_width, windowed_height;
  int app_active;
  int input_paused;            // inactive, in a menu or size loop, or while auto-start types
  int inactive;
  RECT saved_rect;             // the window rectangle kept on deactivation
  int mouse_x, mouse_y;        // client coordinates
  int mouse_buttons;           // bit 0 left, bit 1 right
  int disk_light_allowed;      // window mode only
  int first_run_done;          // the debugger window classes are registered
  HMENU menu;                  // the menu of window mode (set again on leaving full screen)
};
extern HostWindowState g_host;

// The module whose resources hold the ROM images (the program's own when null).
HINSTANCE HostModule(void);
// The module whose resources hold the menu and dialogs (the one OrvaneMain was given).
HINSTANCE HostProgramModule(void);
void HostSetModule(HINSTANCE module);

int RunEmulator(int windowed);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int PumpMessages(void);
// Clears the sticky quit of the previous run.
void ResetMessagePump(void);
// 0 turns the frame pacing off entirely (benchmarks only: frames run as fast as they can).
void HostSetFramePacing(int on);

// The current folder as the window-mode run started: where a file dialog without a folder of
// its kind starts.
const char* HostStartFolder(void);

// ---- DirectDraw video (host_video.cpp) ----------------------------------------------------

int EnumerateVideoDevices(void);
int StartVideo(HWND window, GUID* device);
void StopVideo(void);
void FreeVideoDeviceList(void);
int SetVideoMode(int kind, int width, int height, int depth);
int CreateWindowedSurfaces(void);
int EnterExclusiveMode(HWND window, int width, int height, int depth);
int CreateFullScreenSurfaces(int width, int height);
void LeaveVideoMode(void);
int LockBackSurface(void);
void UnlockBackSurface(void);
// The window's client area was painted over (WM_PAINT): the next present copies all of it.
void ShowWholePictureNext(void);
void PresentFrame(void);
void ClearSurfaces(void);
void RestoreLostSurfaces(void);
typedef void (*DisplayModeFn)(int width, int height, int depth, void* user);
void ForEachDisplayMode(DisplayModeFn callback, void* user);
// Appends "%dx%dx%d" with command 300 + its position to the popup; item data packs the mode.
void AddDisplayModeItem(HMENU popup, int width, int height, int depth);
void ChooseDisplayModeItem(HMENU popup, int command);  // stores that item's mode
void SetFullScreenMode(int width, int height, int depth);
void GetFullScreenMode(int* width, int* height, int* depth);
int EnterWindowedMode(void);
int EnterFullScreenMode(void);
int IsFlipChain(void);
int HasVideo(void);

// ---- DirectSound output (host_sound.cpp) --------------------------------------------------

int StartSound(HWND window);
void StopSound(void);
void PauseSound(void);
void ResumeSound(void);
// ResumeSound, unless the debugger holds the machine stopped (host_main.cpp).
void ResumeSoundIfRunning(void);
void ClearSoundBuffer(void);
int LockSoundBuffer(DWORD n);
void UnlockSoundBuffer(void);
int IsSoundActive(void);
// Why sound output is off, in words for a box ("no sound device could be opened"); null while on.
const char* SoundOffReason(void);
int SoundSampleRate(void);
int SoundBitsPerSample(void);
int SoundChannels(void);
DWORD SoundBufferSize(void);
// Test access: the secondary buffer's status (DSBSTATUS_*, 0 without sound) and a copy of
// its bytes (at most size; the number copied).
DWORD SoundBufferStatus(void);
DWORD ReadSoundBuffer(void* out, DWORD size);

// ---- Keyboard, mouse, joystick, disk light (host_input.cpp) -------------------------------

int StartInput(HINSTANCE instance);
void StopInput(void);
void AcquireInput(void);
void UnacquireInput(void);
void PollKeyboard(void);
int IsKeyDown(int scan);
// 1 when a key is down in the last poll that was up at the previous call (a key already held
// at the first call does not count).
int NewKeyPressed(void);
void PollFrameInput(void);
void KeypadJoystick(void);
void RealJoystick(void);
// The joystick routine of the frame: 1 the PC joystick, 0 the numeric keypad (at start).
void UseRealJoystick(int on);
int InitJoystick(void);
int JoystickPresent(void);
void TypeKey(int code, int down, int console_key);
void SaveScrollLock(void);
void SetDiskLight(int on);
void RestoreScrollLock(void);
int DiskLight(void);

// ---- Files and ROM resources (host_files.cpp) ---------------------------------------------

// "<name.ext>" names a program resource: the upper-cased text between the brackets.
int ParseResourceName(const char* path, char* name, int size);
// HostLoadFile refuses files larger than this (more than any medium it serves holds).
#define HOST_LOAD_LIMIT (16L * 1024 * 1024)
// The path of the file that the last HostLoadFile refused for its size; null when the last
// load was not refused so.  The menu's error boxes say so.
const char* HostLoadRefusedForSize(void);
// The system's error code of the last save or fresh file that failed (HostSaveFile,
// HostOpenFile with HOST_FILE_REPLACE, its writes and HostCloseFile, MakeScratchBeside):
// ERROR_ACCESS_DENIED for a read-only path; 0 when none failed since HostSaveFile, the fresh
// file's opening or the clear.
DWORD HostFileError(void);
void HostClearFileError(void);
// That error in the system's words without the line end ("Access denied."); "It could not be
// written." without a code.
void FileErrorText(char* out, size_t size);
// A new, empty file under a unique name in path's folder, its name in scratch (MAX_PATH
// characters); 0 when path is read-only or no such file can be made.
int MakeScratchBeside(const char* path, char* scratch);
// When ok, the written and closed scratch file takes path's place; otherwise, or when that
// fails, the scratch file is removed and path keeps its old file.  1 when it took its place.
int ReplaceWithScratch(const char* scratch, const char* path, int ok);

// ---- Media paths (host_media.cpp) ---------------------------------------------------------

// The folder and file last used for one kind of media; each an owned text or null ("").
struct MediaPath {
  char* file;
  char* folder;
};
enum MediaKind {
  MEDIA_DISC, MEDIA_CARTRIDGE, MEDIA_SNAPSHOT, MEDIA_ROM, MEDIA_SCREEN, MEDIA_WAV, MEDIA_YM,
  MEDIA_TAPE, MEDIA_DRIVE_A, MEDIA_DRIVE_B, MEDIA_MULTIFACE_CPC, MEDIA_MULTIFACE_PLUS,
  MEDIA_KINDS
};
enum { ROM_SLOT_PATHS = 16 };

// The text after the last '.' of the file name, or null.
const char* FileExtension(const char* path);
// The text after the last separator / up to and including it, in one shared buffer (the next
// call overwrites it); "" when there is none or when it is longer than 255 characters.
const char* FilePart(const char* path);
const char* FolderPart(const char* path);
// A new 260-character text (freed with free): folder and file joined by '\'; null when the
// result would not fit.
char* JoinPath(const char* folder, const char* file);

MediaPath* GetMediaPath(int kind);
const char* MediaFolder(int kind);
const char* MediaFile(int kind);
void SetMediaFolder(int kind, const char* folder);
void SetMediaFile(int kind, const char* file);
void RememberFolderOf(int kind, const char* path);
void RememberFileOf(int kind, const char* path);
// Folder joined with file (freed with free), or null when either is missing.
char* MediaFullPath(int kind);
void ClearRomSlotPaths(void);
void FreeRomSlotPaths(void);
const char* GetRomSlotPath(int slot);       // slot 1-16; null when none
void SetRomSlotPath(int slot, const char* path);
void InitMediaPaths(void);
void FreeMediaPaths(void);                  // also ejects both drives

int DiscInserted(int drive);
void EjectDisk(int drive);
int InsertDiskImage(int drive, const char* path);
int InsertBlankDisk(int drive, const char* name);
// The drive's disc file is noted (size, time of writing, checksum of its bytes) when it is
// inserted, by StampDiscFile when the user chose to write over it and by StampSavedDisc after
// the drive's own save; DiscFileChanged is 1 when it exists now and is not as noted (it was
// written since), 0 for a drive without a named disc.  DiscFileSavedBy names the other drive
// (0 or 1) when the file is the one that drive's last save wrote, unchanged since; otherwise -1
// (another program wrote it).
void StampDiscFile(int drive);
void StampSavedDisc(int drive);
int DiscFileChanged(int drive);
int DiscFileSavedBy(int drive);
int LoadRomIntoSlot(int slot, const char* path);

// ---- Registry settings (host_settings.cpp) -----------------------------------------------

int SettingsKeyExists(void);
int WriteFirstRunDefaults(void);
int OpenSettingsKey(void);
int ConfigOpen(void);
void CloseSettingsKey(void);
int ConfigHasValue(const char* name);
void ConfigWriteString(const char* name, const char* text);
void ConfigWriteInt(const char* name, int value);
// A REG_SZ value of at most 259 characters, in a buffer this layer owns until the next read or
// the close; null when missing, of another type or too long.
const char* ConfigReadString(const char* name);
// A REG_DWORD value of 4 bytes; 0 (and *value unchanged) when missing or of another type.
int ConfigReadInt(const char* name, int* value);
void LoadEmulatorSettings(void);
void SaveEmulatorSettings(void);

// ---- Console mode (host_console.cpp) -----------------------------------------------------

// The console host object of a console run (its record begins with the core's ConsoleHost);
// null when no console could be allocated.  Destroy clears the handle.
ConsoleHost* ConsoleHostCreate(const char* file);
void ConsoleHostDestroy(ConsoleHost** host);
// The console run has saved: a close event of the console, which ends the process once its
// handler returns, waits for this.
void ConsoleRunSaved(void);
// Any console control event: the quit flag set; a close, log-off or shut-down waits a few
// seconds for ConsoleRunSaved.  Registered while a console run lasts.
BOOL WINAPI ConsoleCtrlHandler(DWORD event);

// ---- Auto-start (host_autostart.cpp) -----------------------------------------------------

struct AutoStart;
// Null for a null or empty text.
AutoStart* AutoStartCreate(const char* text);
void AutoStartDestroy(AutoStart** handle);
void MatchReadyPrompt(AutoStart* a, int character, int* position);
// 1 while an auto-start object types or waits to: the PC keyboard and the console's keys are
// kept from the CPC.
int AutoTypingActive(void);
// 1 while an auto-start object waits for "Ready" and has not begun to type.
int AutoStartWaiting(void);
// A key the user pressed (window or console): while the auto-start still waits for "Ready" it
// gives up and the keyboard is the user's again; once typing has begun nothing changes.
void AutoStartUserKey(void);
// Once a frame: the wait for "Ready" gives up after 10 s of emulated time.
void AutoStartFrame(void);

// ---- Menu commands, dialogs, temporary folder (host_menu.cpp) ----------------------------

// The run's menu 102 (with "&Modes") on the window, and the window subclassed with
// MenuCommandProc; DestroyMenuState frees a menu the window no longer holds.
void InstallMenu(HWND window);
void DestroyMenuState(void);
LRESULT CALLBACK MenuCommandProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Runs the command of that menu item; 0 for an item without one.
int MenuCommand(UINT id);
// MenuRunStart keeps the process's priority class and installs the PNG screenshot writer;
// MenuRunEnd destroys the modeless dialogs, frees the cheat database and restores the priority
// class.
void MenuRunStart(void);
void MenuRunEnd(void);
// Destroys the modeless dialogs 113, 121, 130 and 131 (also at the main window's WM_DESTROY:
// none may outlive the core they read and write).
void CloseMenuDialogs(void);
// An open dialog of the menu: its title, its filter (description and pattern pairs, each
// ending in a zero), long_names for the style of the snapshot and cartridge dialogs, the
// initial folder and the preset name (null or "" for none).  The chosen name, in the dialogs'
// shared buffer until the next dialog; null when cancelled or empty.
const char* RunOpenFileDialog(const char* title, const char* filter, int long_names,
                              const char* folder, const char* preset);
// The filter pair that closes every filter of the file dialogs, and the ROM images' filter.
#define FILTER_ALL_FILES "All files (*.*)\0*.*\0"
#define FILTER_ROM_DATA "Rom Data (*.rom)\0*.rom\0Binary data (*.bin)\0*.bin\0" FILTER_ALL_FILES
// A box over the main window; the sound pauses while it is up.
int MenuBox(UINT type, const char* caption, const char* text);
// An error box ("Emulator Error", OK) over the main window.
void MenuError(const char* text);
// The box of a failed load of path: when HostLoadFile refused that file for its size, a box
// that says so; otherwise text's box (none for a null text).
void MenuLoadError(const char* path, const char* text);
// 1 when the message belonged to one of the modeless dialogs (and was handled).
int MenuDialogMessage(MSG* msg);
HWND ExpansionRomsDialog(void);

// A file that could not be written, offered to be saved elsewhere: a box ("Emulator Error",
// Yes/No) of lead, the file's name, the reason and "Do you want to save it under another name?"
// then otherwise (what No means).  Yes opens the Save dialog of that title and filter in the
// file's folder with its name preset, and the name chosen goes to save (1 when written whole;
// HostFileError says why not).  A cancelled dialog asks again; a failed save asks again naming
// the new file and its reason.  1 when saved (the name in chosen, MAX_PATH characters); 0 when
// the user answered No.
struct SaveElsewhereOffer {
  const char* lead;       // e.g. "Disk Image in drive 0 could not be saved to"
  const char* otherwise;  // e.g. "Otherwise its changes are lost."
  const char* title;      // the Save dialog's
  const char* filter;     // description and pattern pairs, each ending in a zero
  int (*save)(const char* path, void* user);
  void* user;
};
int OfferSaveElsewhere(const SaveElsewhereOffer& offer, const char* path, const char* reason,
                       char* chosen);

// A modified disc offered for saving ("Orvane", Yes/No), then ejected; 0 when the save failed
// and the disc was kept.  At the run's end a failed save may be retried or given up, and the
// disc is not ejected (the settings written next record it; the run's end frees the drives).
int PromptSaveDisk(int drive);
int PromptSaveDiskAtEnd(int drive);

// The process's own folder "Orvane\<process id>" in the system's temporary folder (made, and
// emptied when an ended process of the same id left it; the folders of other ended processes
// removed) and its copy buffer; RemoveTempFolder empties it (by full paths), removes it and frees
// the buffer.
void CreateTempFolder(void);
void RemoveTempFolder(void);
const char* TempFolder(void);
// 1 when path lies inside the temporary folder (which the run's end empties).
int InTempFolder(const char* path);
// Every member of the zip archive whose name stays inside folder, subfolders made; a member
// that cannot be read whole (or fails its CRC) is removed again.  The number written.
int UnzipToFolder(const char* archive, const char* folder);

// The snapshot loaded (folder and file remembered), then the CPC-type checks of the menu.
int LoadSnapshotFile(const char* path);
int LoadSnapshotAndUpdateMenu(const char* path);
int SaveSnapshotFile(const char* path);
int SaveScreenSnapshotFile(const char* path);
int StartWavRecording(const char* path);
// 5 when the file's extension begins "ym5" (any case), else 3.
int YmVersionOf(const char* path);
int StartYmRecording(const char* path);  // 0 when its temporary file cannot be made
int InsertTapeImage(const char* path);
// A dropped file: loaded as a snapshot, else inserted as a cartridge, then the CPC-type
// checks; 0 when it is neither.
int DropFile(const char* path);
void DropFiles(HDROP drop);
// The check marks of the CPC and CRTC types and the RAM expansions (nothing without a menu).
void UpdateMachineChecks(void);

// ---- Console quit flag (host_main.cpp) ----------------------------------------------------

// Set by the console host's control handler (another thread); read by the frame loop.
void SetConsoleQuit(int on);

// ---- Test seams ------------------------------------------------------------------------------

// The module whose "ROM" resources serve the core, in place of the program's (null: none).
void HostOverrideRomModule(HINSTANCE module);
// Frames that HostPaceFrame has ended since the process started.
long HostFrameCount(void);
// A routine run at the end of every HostPaceFrame (on the emulator's thread); null: none.
typedef void (*HostFrameHook)(void* user);
void HostSetFrameHook(HostFrameHook hook, void* user);
// The copy of the picture's changed lines into the window's device context (null: BitBlt);
// a test puts one that fails in its place.
typedef BOOL(WINAPI* HostWindowCopy)(HDC to, int x, int y, int width, int height, HDC from,
                                     int from_x, int from_y, DWORD rop);
void HostSetWindowCopy(HostWindowCopy copy);
