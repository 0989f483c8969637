// Menu commands of the Orvane Windows host's main window: menu 102 with its "&Modes" popup, the
// command table of the window's subclass procedure (MenuCommandProc), the file dialogs behind
// the media items, the modeless dialogs 113 "Expansion Roms" and 131 "Inicron RAM-ROM
// Settings" (the cartridge, Multiface and cheat commands and their dialogs are in
// host_extras.cpp), the modal dialog 125 "YM5 Properties", the save prompt of a modified disc,
// the boxes of failed saves and recordings, the offer to save elsewhere a file that could not
// be written (OfferSaveElsewhere), the temporary folder where a chosen zip archive of
// discs is unpacked, dropped files, and the PNG writer of screen snapshots.  Called by the run
// (host_main.cpp), the window procedure and the auto-start.  Everything runs on the emulator's
// thread.
#include <windows.h>

#include <commdlg.h>
#include <shellapi.h>
#include <unzip.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cheat.h"
#include "core.h"
#include "disk_image.h"
#include "fdc.h"
#include "gatearray.h"
#include "host_debugger.h"
#include "host_extras.h"
#include "host_internal.h"
#include "machine.h"
#include "memory.h"
#include "multiface.h"
#include "orvane_win.h"
#include "png_picture.h"
#include "ppi.h"
#include "printer.h"
#include "recorder.h"
#include "renderer.h"
#include "snapshot.h"
#include "tape.h"

namespace {

enum { MENU_RESOURCE = 102, DIALOG_ROMS = 113, DIALOG_YM5 = 125, DIALOG_RAMROM = 131 };
enum { COPY_BUFFER = 128 * 1024, NAME_BUFFER = MAX_PATH, YM_TEXT = 256 };
enum { MODE_COMMAND_FIRST = 300, MODE_COMMAND_LAST = 599 };

const char kCaption[] = "Orvane";
const char kErrorCaption[] = "Emulator Error";
const char kDiscError[] =
    "Disk Image not inserted.\r\n\r\nThe disc image has not been recognised,\r\nor it contains "
    "errors.";
const char kSnapshotError[] = "Failed to load snapshot, or error in snapshot file.";
const char kSaveQuestion[] = "Disk Image in drive %d has been modified. Do you want to save changes?";
// A disc that could not be written is offered to be saved elsewhere; its file changed by another
// program since the disc was loaded is not written over without a question.
const char kSaveFailed[] = "Disk Image in drive %d could not be saved to";
const char kStaysInDrive[] = "Otherwise the disc stays in the drive.";
const char kChangesLost[] = "Otherwise its changes are lost.";
const char kChangedSinceLoaded[] =
    "Disk Image in drive %d was loaded from\r\n%s\r\nwhich another program has changed since "
    "then.\r\n\r\nDo you want to overwrite it with the disc in the drive?\r\nNo saves the disc "
    "under another name; Cancel %s.";
// The same file in both drives, saved by the other one since this drive's disc was loaded.
const char kSavedByOtherDrive[] =
    "Disk Image in drive %d was loaded from\r\n%s\r\nwhich the disc in drive %d has been saved "
    "to since then.\r\n\r\nDo you want to overwrite it with the disc in the drive?\r\nNo saves "
    "the disc under another name; Cancel %s.";
// A disc unpacked from a zip archive whose Save dialog was cancelled at the run's end.
const char kUnpackedNotSaved[] =
    "Disk Image in drive %d has not been saved. It was unpacked from a zip archive to\r\n%s\r\n"
    "in the temporary folder, which is emptied as Orvane ends.\r\n\r\nDo you want to save it "
    "under another name? Otherwise its changes are lost.";
const char kCancelKeeps[] = "keeps the disc in the drive", kCancelDiscards[] = "discards its changes";
// A file offered to be saved elsewhere: who it is, its name, why it was not written, then the
// question and what No means.
const char kSaveElsewhere[] =
    "%s\r\n%s\r\n%s\r\n\r\nDo you want to save it under another name? %s";
const char* const kCpcTypeNames[6] = {"CPC 464",   "CPC 664",   "CPC 6128",
                                      "CPC 464+",  "CPC 6128+", "KC Compact"};
const char kTypeRefused[] = "The %s cannot be chosen: its ROM images are missing.";
// A name chosen for writing inside the temporary folder: refused, and the dialog comes again.
const char kInTempFolder[] =
    "%s\r\nis in Orvane's temporary folder, which is emptied as Orvane ends: a file saved "
    "there is lost.\r\n\r\nPlease choose a name in another folder.";
const char kNoTempFolder[] =
    "The zip archive has not been unpacked.\r\n\r\nThe temporary folder for its files could "
    "not be made.";
const char kTooLarge[] =
    "%s\r\n\r\nThis file has not been read: it is larger than %d MB, more than any disc, "
    "tape, snapshot or cartridge holds.";
// Failed saves and recordings.  A save writes a fresh file that replaces an older one only
// when whole, so the older one is still there.  The save boxes take the file chosen and the
// temporary folder (where the recordings' scratch files lie), in this order.
#define NOT_WRITTEN                                                                           \
  "could not be written: the drive may be full, or the file read-only or in use.\r\nAn older " \
  "file of that name is left as it was."
const char kSnapshotNotSaved[] = "Snapshot not saved.\r\n\r\n%s\r\n" NOT_WRITTEN;
const char kScreenNotSaved[] = "Screen snapshot not saved.\r\n\r\n%s\r\n" NOT_WRITTEN;
const char kRecordingNotStarted[] =
    "Recording not started.\r\n\r\n%s\r\nwas not begun: the recording's scratch file could "
    "not be made in the temporary folder\r\n%s";
const char kNoSoundToRecord[] =
    "Recording not started.\r\n\r\nThere is no sound output to record: sound output is off "
    "(%s).\r\nOrvane turns it on as it starts, when it can; no menu item does.";
const char kRecordingNotSaved[] = "%s recording not saved: it could not be written to";
const char kRecordingKept[] =
    "Otherwise it is discarded.\r\n\r\nUntil then the recording is kept in\r\n%s";
const char kRecordingCutShort[] =
    "%s recording cut short.\r\n\r\n%s\r\nwas saved, but it ends where its scratch file in "
    "the temporary folder\r\n%s\r\nstopped growing: the drive may be full.";

const UINT kCpcTypeItems[6] = {40020, 40021, 40022, 40028, 40029, 40127};
const UINT kCrtcTypeItems[5] = {40025, 40026, 40027, 40030, 40032};
struct FlagItem {
  UINT item;
  int flag;
};
const FlagItem kRamItems[3] = {{40131, 4}, {40134, 1}, {40135, 2}};

// Dialog 113: the name text, "Load" button and enable box of slots 1-16.
const int kRomTexts[16] = {1090, 1092, 1094, 1096, 1098, 1100, 1102, 1104,
                           1106, 1108, 1110, 1112, 1114, 1116, 1118, 1135};
const int kRomButtons[16] = {1091, 1093, 1095, 1097, 1099, 1101, 1103, 1105,
                             1107, 1109, 1111, 1113, 1115, 1117, 1119, 1136};
const int kRomChecks[16] = {1125, 1120, 1121, 1122, 1123, 1124, 1126, 1127,
                            1128, 1129, 1130, 1131, 1132, 1133, 1134, 1137};
// Dialog 131: the bank boxes of banks 0-15 and the board's switches.
const int kBankChecks[16] = {1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146,
                             1147, 1148, 1149, 1150, 1151, 1152, 1153, 1135};
enum { RAMROM_ON = 1154, RAMROM_WRITE = 1155, RAMROM_EPROM = 1156 };
enum { YM_NAME = 1027, YM_AUTHOR = 1028, YM_COMMENT = 1029 };

struct MenuState {
  WNDPROC previous;
  HMENU modes;
  HWND roms, ramrom;       // the modeless dialogs, null when closed
  int snapshot_size, snapshot_version;
  char wav_target[MAX_PATH], ym_target[MAX_PATH];  // the recordings' files
  DWORD priority;          // the process's priority class at the run's start
  char temp[MAX_PATH];     // the temporary folder, "" when it could not be made
  unsigned char* copy;     // the temporary folder's copy buffer
  char zip_folder[2][MAX_PATH];  // per drive: the folder of the zip its disc was unpacked from
};
MenuState g_menu = {nullptr, nullptr, nullptr, nullptr, 64, 3, "", "", 0, "", nullptr, {"", ""}};
char g_name[NAME_BUFFER];  // the dialogs' shared file-name buffer

HWND Owner(void) { return g_host.window && IsWindow(g_host.window) ? g_host.window : nullptr; }

// The frames stop while a modal dialog or box runs: the looping sound buffer would replay its
// last frames meanwhile.
struct ModalScope {
  ModalScope() { PauseSound(); }
  ~ModalScope() { ResumeSoundIfRunning(); }
};

int Box(UINT type, const char* caption, const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ModalScope modal;
  return MessageBoxA(Owner(), text, caption, type);
}

void CheckItem(UINT item, int on) {
  if (g_host.menu) CheckMenuItem(g_host.menu, item, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

int ItemChecked(UINT item) {
  return g_host.menu && (GetMenuState(g_host.menu, item, MF_BYCOMMAND) & MF_CHECKED);
}

void UpdateRamChecks(void) {
  const int flags = GetRamExpansion();
  for (const FlagItem& i : kRamItems) CheckItem(i.item, (flags & i.flag) != 0);
}

// ---- File dialogs ------------------------------------------------------------------------------

// OPEN_TO_WRITE: an open dialog whose name is a file written later (a blank disc's).
enum DialogKind { OPEN_DIALOG, OPEN_LONG_NAMES, OPEN_TO_WRITE, SAVE_DIALOG };
enum { NO_PRESET = -1 };

// A sample is a tape: its folder is the tape's.
int OpenSampleFile(const char* path) {
  RememberFolderOf(MEDIA_TAPE, path);
  return OpenTapeSample(path);
}

// One file dialog of the menu: its title, its filter (description and pattern pairs, each
// ending in a zero) and kind; the media kind whose folder it opens in and the one whose file
// name it presets (NO_PRESET: none; with stem set, without the extension); what a chosen name
// does (null where the caller acts on the name itself) and the box when that fails (null: none;
// a save dialog's box is a format of the name chosen and the current folder).
struct FileDialog {
  const char* title;
  const char* filter;
  DialogKind kind;
  int folder, preset, stem;
  int (*open)(const char* path);
  const char* failure;
};

#define DISK_FILTER "Disk Image (*.dsk)\0*.dsk\0"
#define SNAPSHOT_FILTER "Snapshot (*.sna)\0*.sna\0"

const FileDialog kDiskDialog = {"Open Disk Image",
    "Disk Image (*.dsk)\0*.dsk;*.zip\0Zip archives (*.zip)\0*.zip\0" FILTER_ALL_FILES,
    OPEN_DIALOG, MEDIA_DISC, MEDIA_DISC, 0, nullptr, nullptr};
const FileDialog kBlankDialog = {"Open Unformatted Disk Image",
    DISK_FILTER FILTER_ALL_FILES, OPEN_TO_WRITE, MEDIA_DISC, MEDIA_DISC, 0, nullptr, nullptr};
const FileDialog kSaveDiskDialog = {"Save Disk Image As", DISK_FILTER FILTER_ALL_FILES,
    SAVE_DIALOG, MEDIA_DISC, NO_PRESET, 0, nullptr, nullptr};
const FileDialog kRomDialog = {"Open Rom Data",
    FILTER_ROM_DATA,
    OPEN_DIALOG, MEDIA_ROM, MEDIA_ROM, 0, nullptr, nullptr};
const FileDialog kSnapshotDialog = {"Open Snapshot", SNAPSHOT_FILTER FILTER_ALL_FILES,
    OPEN_LONG_NAMES, MEDIA_SNAPSHOT, MEDIA_SNAPSHOT, 0, LoadSnapshotAndUpdateMenu,
    kSnapshotError};
const FileDialog kSaveSnapshotDialog = {"Save Snapshot As",
    SNAPSHOT_FILTER FILTER_ALL_FILES, SAVE_DIALOG, MEDIA_SNAPSHOT, NO_PRESET, 0,
    SaveSnapshotFile, kSnapshotNotSaved};
const FileDialog kScreenDialog = {"Save Screen Snapshot As",
    "PNG Files (*.png)\0*.png\0Bitmap Files (*.bmp)\0*.bmp\0" FILTER_ALL_FILES,
    SAVE_DIALOG, MEDIA_SCREEN, MEDIA_DRIVE_A, 1, SaveScreenSnapshotFile, kScreenNotSaved};
const FileDialog kTapeDialog = {"Open Tape Image",
    "Tape Image (*.cdt;*.tzx)\0*.cdt;*.tzx\0" FILTER_ALL_FILES, OPEN_DIALOG, MEDIA_TAPE,
    MEDIA_TAPE, 0, InsertTapeImage, nullptr};
const FileDialog kSampleDialog = {"Open Sample",
    "VOC/WAV (*.voc;*.wav)\0*.voc;*.wav\0" FILTER_ALL_FILES, OPEN_DIALOG, MEDIA_TAPE,
    MEDIA_TAPE, 0, OpenSampleFile, nullptr};
#define YM_FILTER "YM5 uncompressed (*.ym5)\0*.ym5\0YM3 uncompressed (*.ym3)\0*.ym3\0" FILTER_ALL_FILES
#define WAV_FILTER "Wave audio file (*.wav)\0*.wav\0" FILTER_ALL_FILES
const FileDialog kYmDialog = {"Start Recording YM", YM_FILTER,
    SAVE_DIALOG, MEDIA_YM, NO_PRESET, 0, StartYmRecording, kRecordingNotStarted};
const FileDialog kWavDialog = {"Start Recording Wave audio", WAV_FILTER, SAVE_DIALOG, MEDIA_WAV,
    NO_PRESET, 0, StartWavRecording, kRecordingNotStarted};

// A recording that could not be saved, saved elsewhere: 1 when its file was written (cut short
// or not: the result is kept for the box that follows).
int g_kept_result = RECORDING_NONE;
int KeptSaved(int result) {
  g_kept_result = result;
  return result == RECORDING_SAVED || result == RECORDING_CUT_SHORT;
}
int SaveKeptWav(const char* path, void*) { return KeptSaved(WavSaveKeptRecording(path)); }
int SaveKeptYm(const char* path, void*) { return KeptSaved(YmSaveKeptRecording(path)); }

// The first pattern's extension ("*.dsk;*.zip" gives "dsk").
void DefaultExtension(const char* filter, char* out, size_t size) {
  out[0] = 0;
  const char* pattern = filter + strlen(filter) + 1;
  const char* dot = strstr(pattern, "*.");
  if (!dot) return;
  dot += 2;
  const size_t n = strcspn(dot, ";");
  if (n >= size || (n == 1 && dot[0] == '*')) return;
  memcpy(out, dot, n);
  out[n] = 0;
}

// The chosen name in g_name; 0 when the dialog was cancelled or the name is empty.  No dialog
// changes the current folder (the printer's file is made there).  A dialog whose name is written
// to never starts in the temporary folder, nor without a folder (the system would open it where
// the program's dialogs were last left, the temporary folder too): it starts in the folder
// Orvane started in instead, and a name chosen inside the temporary folder is refused with a
// box and the dialog comes again.
int RunFileDialog(const FileDialog& d, const char* folder, const char* preset) {
  const int writes = d.kind == SAVE_DIALOG || d.kind == OPEN_TO_WRITE;
  char start[MAX_PATH];
  snprintf(start, sizeof start, "%s", folder ? folder : "");
  if (writes && (!start[0] || InTempFolder(start) || _stricmp(start, g_menu.temp) == 0))
    snprintf(start, sizeof start, "%s", HostStartFolder());
  g_name[0] = 0;
  if (preset && strlen(preset) < sizeof g_name) memcpy(g_name, preset, strlen(preset) + 1);
  char extension[16];
  DefaultExtension(d.filter, extension, sizeof extension);
  for (;;) {
    OPENFILENAMEA o = {};
    o.lStructSize = sizeof o;
    o.hwndOwner = Owner();
    o.lpstrFilter = d.filter;
    o.nFilterIndex = 1;
    o.lpstrFile = g_name;
    o.nMaxFile = sizeof g_name;
    o.lpstrInitialDir = start[0] ? start : nullptr;
    o.lpstrTitle = d.title;
    o.lpstrDefExt = extension[0] ? extension : nullptr;
    if (d.kind == SAVE_DIALOG)
      o.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES | OFN_OVERWRITEPROMPT;
    else if (d.kind == OPEN_LONG_NAMES)
      o.Flags = OFN_EXPLORER | OFN_LONGNAMES;
    else
      o.Flags = OFN_EXPLORER;
    o.Flags |= OFN_NOCHANGEDIR;
    BOOL ok;
    {
      ModalScope modal;
      ok = d.kind == SAVE_DIALOG ? GetSaveFileNameA(&o) : GetOpenFileNameA(&o);
    }
    if (!ok || !g_name[0]) return 0;
    if (!writes || !InTempFolder(g_name)) return 1;
    Box(MB_OK | MB_ICONWARNING, kCaption, kInTempFolder, g_name);
    char again[MAX_PATH];
    snprintf(again, sizeof again, "%s", FilePart(g_name));
    snprintf(g_name, sizeof g_name, "%s", again);
  }
}

}  // namespace

const char* RunOpenFileDialog(const char* title, const char* filter, int long_names,
                              const char* folder, const char* preset) {
  const FileDialog d = {title, filter, long_names ? OPEN_LONG_NAMES : OPEN_DIALOG, 0, NO_PRESET,
                        0, nullptr, nullptr};
  return RunFileDialog(d, folder, preset) ? g_name : nullptr;
}

int MenuBox(UINT type, const char* caption, const char* text) {
  return Box(type, caption, "%s", text);
}

void MenuError(const char* text) { Box(MB_OK | MB_ICONERROR, kErrorCaption, "%s", text); }

void MenuLoadError(const char* path, const char* text) {
  const char* refused = HostLoadRefusedForSize();
  if (refused && path && strcmp(refused, path) == 0)
    Box(MB_OK | MB_ICONERROR, kErrorCaption, kTooLarge, path, (int)(HOST_LOAD_LIMIT >> 20));
  else if (text)
    MenuError(text);
}

namespace {

enum { SAVE_CANCELLED = -1, SAVE_FAILED = 0, SAVE_DONE = 1 };

// The offer's Save dialog in beside's folder with its name preset, and the name chosen (copied to
// chosen) given to the offer's save.
int ChooseAndSave(const SaveElsewhereOffer& offer, const char* beside, char* chosen) {
  const FileDialog d = {offer.title, offer.filter, SAVE_DIALOG, 0, NO_PRESET, 0, nullptr, nullptr};
  char folder[MAX_PATH], preset[MAX_PATH];
  snprintf(folder, sizeof folder, "%s", FolderPart(beside));
  snprintf(preset, sizeof preset, "%s", FilePart(beside));
  if (!RunFileDialog(d, folder, preset)) return SAVE_CANCELLED;
  snprintf(chosen, MAX_PATH, "%s", g_name);
  HostClearFileError();
  return offer.save(chosen, offer.user) ? SAVE_DONE : SAVE_FAILED;
}

}  // namespace

int OfferSaveElsewhere(const SaveElsewhereOffer& offer, const char* path, const char* reason,
                       char* chosen) {
  char target[MAX_PATH], because[512];
  snprintf(target, sizeof target, "%s", path ? path : "");
  snprintf(because, sizeof because, "%s", reason ? reason : "");
  for (;;) {
    if (Box(MB_YESNO | MB_ICONERROR, kErrorCaption, kSaveElsewhere, offer.lead, target, because,
            offer.otherwise) != IDYES)
      return 0;
    const int saved = ChooseAndSave(offer, target, chosen);
    if (saved == SAVE_DONE) return 1;
    if (saved == SAVE_FAILED) {  // asked again about the new file
      snprintf(target, sizeof target, "%s", chosen);
      FileErrorText(because, sizeof because);
    }
  }
}

namespace {

// The preset of the dialog's kind into out ("" for none).
void PresetOf(const FileDialog& d, char* out, size_t size) {
  out[0] = 0;
  if (d.preset == NO_PRESET) return;
  snprintf(out, size, "%s", MediaFile(d.preset));
  char* dot = d.stem ? strrchr(out, '.') : nullptr;
  if (dot) *dot = 0;
}

// The system's temporary folder, where the recordings' scratch files are made ("" when unknown).
void SystemTempFolder(char* out, size_t size) {
  const DWORD n = GetTempPathA((DWORD)size, out);
  if (n == 0 || n >= size) out[0] = 0;
}

// A failed save's box: the format with the file and the temporary folder.
void SaveError(const char* format, const char* kind, const char* path) {
  char folder[MAX_PATH];
  SystemTempFolder(folder, sizeof folder);
  if (kind)
    Box(MB_OK | MB_ICONERROR, kErrorCaption, format, kind, path, folder);
  else
    Box(MB_OK | MB_ICONERROR, kErrorCaption, format, path, folder);
}

// The dialog in its kind's folder with its preset; a chosen name goes to its operation, and a
// failure shows the dialog's box.
void RunMediaDialog(const FileDialog& d) {
  char preset[MAX_PATH];
  PresetOf(d, preset, sizeof preset);
  if (!RunFileDialog(d, MediaFolder(d.folder), preset)) return;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", g_name);
  if (d.open(path)) return;
  if (d.kind == SAVE_DIALOG && d.failure)
    SaveError(d.failure, nullptr, path);
  else
    MenuLoadError(path, d.failure);
}

// A recorder as the menu sees it: its name in boxes, the file it records to, its media kind,
// the Save dialog (title, filter) for a recording kept after a failed stop, and the kept
// recording's scratch file, saving and discarding.
struct RecordingKind {
  const char* name;
  char* target;
  int media;
  const char* save_title;
  const char* filter;
  const char* (*kept)(void);
  int (*save)(const char* path, void* user);
  void (*discard)(void);
};
const RecordingKind kWavRecording = {"Wave audio", g_menu.wav_target, MEDIA_WAV,
    "Save Wave Audio As", WAV_FILTER, WavKeptRecording, SaveKeptWav, WavDiscardKeptRecording};
const RecordingKind kYmRecording = {"YM", g_menu.ym_target, MEDIA_YM, "Save YM Recording As",
    YM_FILTER, YmKeptRecording, SaveKeptYm, YmDiscardKeptRecording};

// What stopping a recording came to, told unless it was saved whole (or none ran).  One not
// saved is offered under another name until it is saved or discarded: the next recording has
// a scratch file of its own and never empties this one's.
void ReportRecording(int result, const RecordingKind& k) {
  if (result == RECORDING_NOT_SAVED && k.kept()) {
    char lead[96], otherwise[MAX_PATH + 96], reason[512], saved[MAX_PATH];
    FileErrorText(reason, sizeof reason);  // why the stop's write failed
    snprintf(lead, sizeof lead, kRecordingNotSaved, k.name);
    snprintf(otherwise, sizeof otherwise, kRecordingKept, k.kept());
    const SaveElsewhereOffer offer = {lead, otherwise, k.save_title, k.filter, k.save, nullptr};
    if (!OfferSaveElsewhere(offer, k.target, reason, saved)) {
      k.discard();
      return;
    }
    RememberFolderOf(k.media, saved);
    snprintf(k.target, MAX_PATH, "%s", saved);
    result = g_kept_result;
  }
  if (result == RECORDING_CUT_SHORT) SaveError(kRecordingCutShort, k.name, k.target);
}

// Without sound output there is nothing to record: no file is asked for.
void StartWavRecordingDialog(void) {
  if (!IsCoreSoundOn()) {
    const char* why = SoundOffReason();
    Box(MB_OK | MB_ICONERROR, kErrorCaption, kNoSoundToRecord, why ? why : "it was not started");
    return;
  }
  RunMediaDialog(kWavDialog);
}

// ---- Temporary folder --------------------------------------------------------------------------

// Deletes everything inside folder (read-only entries made writable first, subfolders emptied
// and removed) by full paths; links to folders are removed, not followed.
void EmptyFolder(const char* folder) {
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s\\*", folder) >= (int)sizeof pattern) return;
  WIN32_FIND_DATAA f;
  HANDLE find = FindFirstFileA(pattern, &f);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!strcmp(f.cFileName, ".") || !strcmp(f.cFileName, "..")) continue;
    char full[MAX_PATH];
    if (snprintf(full, sizeof full, "%s\\%s", folder, f.cFileName) >= (int)sizeof full) continue;
    SetFileAttributesA(full, FILE_ATTRIBUTE_NORMAL);
    if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) EmptyFolder(full);
      RemoveDirectoryA(full);
    } else {
      DeleteFileA(full);
    }
  } while (FindNextFileA(find, &f));
  FindClose(find);
}

void EmptyTempFolder(void) {
  if (!g_menu.temp[0]) return;
  const DWORD a = GetFileAttributesA(g_menu.temp);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return;
  EmptyFolder(g_menu.temp);
}

// The process id that names a temporary folder (decimal digits only), 0 for any other name.
DWORD TempFolderPid(const char* name) {
  if (!*name || strlen(name) > 10 || strspn(name, "0123456789") != strlen(name)) return 0;
  const unsigned long long pid = strtoull(name, nullptr, 10);
  return pid <= 0xFFFFFFFFull ? (DWORD)pid : 0;
}

// 1 while a process of that id runs (one that may not be opened runs too).
int ProcessRuns(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
  const int runs = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return runs;
}

// Removes the temporary folders in parent that processes which no longer run left behind.
void RemoveEndedTempFolders(const char* parent) {
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s\\*", parent) >= (int)sizeof pattern) return;
  WIN32_FIND_DATAA f;
  HANDLE find = FindFirstFileA(pattern, &f);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (f.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const DWORD pid = TempFolderPid(f.cFileName);
    if (!pid || pid == GetCurrentProcessId() || ProcessRuns(pid)) continue;
    char full[MAX_PATH];
    if (snprintf(full, sizeof full, "%s\\%s", parent, f.cFileName) >= (int)sizeof full) continue;
    EmptyFolder(full);
    RemoveDirectoryA(full);
  } while (FindNextFileA(find, &f));
  FindClose(find);
}

// A member name that stays inside the target folder: no drive, no leading separator, no "."
// or ".." component.  Separators become '\'.
int SafeMemberName(const char* name, char* out, size_t size) {
  const size_t n = strlen(name);
  if (n == 0 || n >= size) return 0;
  for (size_t i = 0; i <= n; i++) out[i] = name[i] == '/' ? '\\' : name[i];
  if (out[0] == '\\' || strchr(out, ':')) return 0;
  const char* part = out;
  while (*part) {
    const char* end = strchr(part, '\\');
    const size_t len = end ? (size_t)(end - part) : strlen(part);
    if ((len == 1 && part[0] == '.') || (len == 2 && part[0] == '.' && part[1] == '.')) return 0;
    if (!end) break;
    part = end + 1;
  }
  return 1;
}

// Makes every folder on the way to path's last separator.
void MakeParentFolders(const char* path) {
  char partial[MAX_PATH];
  snprintf(partial, sizeof partial, "%s", path);
  for (char* p = partial; *p; p++) {
    if (*p != '\\' || p == partial || p[-1] == ':') continue;
    *p = 0;
    CreateDirectoryA(partial, nullptr);
    *p = '\\';
  }
}

}  // namespace

// Each process has a folder of its own, "Orvane\<process id>" in the system's temporary folder, so
// that one Orvane's end or zip archive never empties another's.  Folders of processes that no
// longer run are removed; one of this process's id was left by an ended process and is emptied.
void CreateTempFolder(void) {
  char base[MAX_PATH], parent[MAX_PATH];
  g_menu.temp[0] = 0;
  g_menu.zip_folder[0][0] = g_menu.zip_folder[1][0] = 0;
  const DWORD n = GetTempPathA(sizeof base, base);
  if (n && n < sizeof base) {
    if (base[n - 1] == '\\') base[n - 1] = 0;
    if (snprintf(parent, sizeof parent, "%s\\Orvane", base) < (int)sizeof parent &&
        snprintf(g_menu.temp, sizeof g_menu.temp, "%s\\%lu", parent,
                 (unsigned long)GetCurrentProcessId()) >= (int)sizeof g_menu.temp)
      g_menu.temp[0] = 0;
  }
  if (g_menu.temp[0]) {
    CreateDirectoryA(parent, nullptr);
    RemoveEndedTempFolders(parent);
    CreateDirectoryA(g_menu.temp, nullptr);
    EmptyTempFolder();
  }
  if (!g_menu.copy) g_menu.copy = (unsigned char*)malloc(COPY_BUFFER);
}

void RemoveTempFolder(void) {
  EmptyTempFolder();
  if (g_menu.temp[0]) RemoveDirectoryA(g_menu.temp);
  free(g_menu.copy);
  g_menu.copy = nullptr;
}

const char* TempFolder(void) { return g_menu.temp; }

int InTempFolder(const char* path) {
  if (!g_menu.temp[0] || !path) return 0;
  char full[MAX_PATH];
  if (!GetFullPathNameA(path, sizeof full, full, nullptr)) return 0;
  const size_t n = strlen(g_menu.temp);
  return _strnicmp(full, g_menu.temp, n) == 0 && (full[n] == '\\' || full[n] == '/');
}

int UnzipToFolder(const char* archive, const char* folder) {
  // Without a folder the members' names would start at the drive's root.
  if (!folder || !*folder) return 0;
  unzFile zip = unzOpen64(archive);
  if (!zip) return 0;
  unsigned char* buffer = g_menu.copy ? g_menu.copy : (unsigned char*)malloc(COPY_BUFFER);
  int written = 0;
  for (int r = unzGoToFirstFile(zip); buffer && r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[MAX_PATH], safe[MAX_PATH], full[MAX_PATH];
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      continue;
    if (info.size_filename >= sizeof name || !SafeMemberName(name, safe, sizeof safe)) continue;
    if (snprintf(full, sizeof full, "%s\\%s", folder, safe) >= (int)sizeof full) continue;
    MakeParentFolders(full);
    if (full[strlen(full) - 1] == '\\') continue;  // a folder entry
    if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
    FILE* out = fopen(full, "wb");
    int ok = out != nullptr;
    while (ok) {
      const int got = unzReadCurrentFile(zip, buffer, COPY_BUFFER);
      if (got < 0) ok = 0;
      if (got <= 0) break;
      if (fwrite(buffer, 1, (size_t)got, out) != (size_t)got) ok = 0;
    }
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = 0;  // a CRC mismatch shows here
    if (out && fclose(out) != 0) ok = 0;
    if (out && !ok) DeleteFileA(full);  // no half-written member stays behind
    written += ok;
  }
  if (buffer != g_menu.copy) free(buffer);
  unzClose(zip);
  return written;
}

namespace {

// 1 when the temporary folder exists, made when missing.
int TempFolderReady(void) {
  if (!g_menu.temp[0]) return 0;
  CreateDirectoryA(g_menu.temp, nullptr);
  const DWORD a = GetFileAttributesA(g_menu.temp);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Empties the temporary folder and unpacks the archive there; 0 (nothing unpacked) when the
// folder cannot be made.  An archive that itself lies in the temporary folder is moved out of
// it first.
int UnzipIntoTempFolder(const char* archive) {
  if (!TempFolderReady()) return 0;
  char base[MAX_PATH], moved[MAX_PATH];
  const char* source = archive;
  moved[0] = 0;
  if (InTempFolder(archive) && GetTempPathA(sizeof base, base) &&
      GetTempFileNameA(base, "orz", 0, moved) &&
      MoveFileExA(archive, moved, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
    source = moved;
  }
  EmptyTempFolder();
  UnzipToFolder(source, g_menu.temp);
  if (moved[0]) DeleteFileA(moved);
  return 1;
}

int SaveDiscElsewhere(const char* path, void* user) {
  const int drive = (int)(intptr_t)user;
  if (!DriveSaveImageTo(drive, path)) return 0;
  DriveSlotSetPath(drive, path);
  return 1;
}

// The disc reached its file: the file noted as it is now, its folder and name remembered for
// the drive (the settings record them).
int DiscSaved(int drive) {
  const DriveImageSlot* slot = GetDriveSlot(drive);
  StampSavedDisc(drive);
  if (slot->path) {
    RememberFolderOf(MEDIA_DRIVE_A + drive, slot->path);
    RememberFileOf(MEDIA_DRIVE_A + drive, slot->path);
  }
  return 1;
}

// A modified disc saved to where it came from, or (for a disc unpacked into the temporary
// folder, which the run's end empties) to a place the user picks.  A file written since the disc
// was loaded (by another program, or by the other drive's save of the same file, which the
// question names) is written over only when the user says so; a disc that
// cannot reach its file is offered to be saved elsewhere.  at_end: declining discards the
// changes, since the disc cannot stay (a cancelled Save dialog of a disc from the temporary
// folder asks first whether to discard them); otherwise the disc stays in its drive.  1 when the
// disc may go.
int SaveModifiedDisk(int drive, int at_end) {
  char lead[64], reason[512], chosen[MAX_PATH];
  snprintf(lead, sizeof lead, kSaveFailed, drive);
  const SaveElsewhereOffer offer = {lead, at_end ? kChangesLost : kStaysInDrive,
                                    kSaveDiskDialog.title, kSaveDiskDialog.filter,
                                    SaveDiscElsewhere, (void*)(intptr_t)drive};
  for (;;) {
    const DriveImageSlot* slot = GetDriveSlot(drive);
    if (slot->path && InTempFolder(slot->path)) {
      char preset[MAX_PATH];
      snprintf(preset, sizeof preset, "%s", FilePart(slot->path));
      const char* folder = g_menu.zip_folder[drive][0] ? g_menu.zip_folder[drive]
                                                       : MediaFolder(kSaveDiskDialog.folder);
      if (!RunFileDialog(kSaveDiskDialog, folder, preset)) {
        if (!at_end) return 0;  // the disc stays in its drive
        if (Box(MB_YESNO | MB_ICONWARNING, kCaption, kUnpackedNotSaved, drive, slot->path) != IDYES)
          return 1;
        continue;  // the dialog again
      }
      DriveSlotSetPath(drive, g_name);
      StampDiscFile(drive);  // the dialog asked before a file of that name is replaced
      slot = GetDriveSlot(drive);
    }
    // The file that did not take the disc: its own, or the one the user named instead.
    char failed[MAX_PATH];
    snprintf(failed, sizeof failed, "%s", slot->path ? slot->path : "newdisk.dsk");
    // Written since: by the other drive's save of the same file, or by another program.
    int answer = IDYES;
    if (DiscFileChanged(drive)) {
      const char* cancel = at_end ? kCancelDiscards : kCancelKeeps;
      const int by = DiscFileSavedBy(drive);
      answer = by >= 0 ? Box(MB_YESNOCANCEL | MB_ICONWARNING, kCaption, kSavedByOtherDrive, drive,
                             failed, by, cancel)
                       : Box(MB_YESNOCANCEL | MB_ICONWARNING, kCaption, kChangedSinceLoaded,
                             drive, failed, cancel);
    }
    if (answer == IDCANCEL) return at_end;
    if (answer == IDNO) {  // under another name
      const int saved = ChooseAndSave(offer, failed, chosen);
      if (saved == SAVE_CANCELLED) continue;  // asked again
      if (saved == SAVE_DONE) return DiscSaved(drive);
      snprintf(failed, sizeof failed, "%s", chosen);
    } else {
      HostClearFileError();
      if (DriveSaveImage(drive)) return DiscSaved(drive);
    }
    FileErrorText(reason, sizeof reason);
    if (!OfferSaveElsewhere(offer, failed, reason, chosen)) return at_end;
    return DiscSaved(drive);
  }
}

// At the run's end the disc stays in its drive (the run's end frees both), so that the settings
// written afterwards record where it was saved.
int PromptSaveDiskWith(int drive, int at_end) {
  if (drive < 0 || drive > 1) return 0;
  if (DriveImageModified(drive) &&
      Box(MB_YESNO | MB_ICONQUESTION, kCaption, kSaveQuestion, drive) == IDYES &&
      !SaveModifiedDisk(drive, at_end))
    return 0;
  if (!at_end) EjectDisk(drive);
  return 1;
}

}  // namespace

int PromptSaveDisk(int drive) { return PromptSaveDiskWith(drive, 0); }
int PromptSaveDiskAtEnd(int drive) { return PromptSaveDiskWith(drive, 1); }

namespace {

// A disc unpacked from a zip archive keeps the archive's folder, where its Save dialog starts.
void InsertDiskDialog(int drive, const char* folder) {
  char start[MAX_PATH], zip_folder[MAX_PATH] = "";
  snprintf(start, sizeof start, "%s", folder ? folder : "");
  for (;;) {
    if (!RunFileDialog(kDiskDialog, start, MediaFile(kDiskDialog.preset))) return;
    const char* extension = FileExtension(g_name);
    if (extension && _stricmp(extension, "zip") == 0) {
      if (!InTempFolder(g_name)) snprintf(zip_folder, sizeof zip_folder, "%s", FolderPart(g_name));
      RememberFolderOf(MEDIA_DISC, g_name);
      if (!UnzipIntoTempFolder(g_name)) {
        MenuError(kNoTempFolder);
        return;
      }
      snprintf(start, sizeof start, "%s", g_menu.temp);
      continue;
    }
    char path[MAX_PATH];
    snprintf(path, sizeof path, "%s", g_name);
    if (GetDriveSlot(drive)->image && !PromptSaveDisk(drive)) return;  // kept: not saved
    if (!InsertDiskImage(drive, path)) {
      MenuLoadError(path, kDiscError);
      return;
    }
    snprintf(g_menu.zip_folder[drive], MAX_PATH, "%s", InTempFolder(path) ? zip_folder : "");
    return;
  }
}

void InsertBlankDiskDialog(int drive) {
  if (!RunFileDialog(kBlankDialog, MediaFolder(kBlankDialog.folder), MediaFile(kBlankDialog.preset)))
    return;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", g_name);
  if (GetDriveSlot(drive)->image && !PromptSaveDisk(drive)) return;
  InsertBlankDisk(drive, path);
}

int LoadRomDialog(int slot) {
  if (!RunFileDialog(kRomDialog, MediaFolder(kRomDialog.folder), MediaFile(kRomDialog.preset)))
    return 0;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", g_name);
  return LoadRomIntoSlot(slot, path);
}

// ---- Dialogs 113, 131, 125 ---------------------------------------------------------------------

void FillRomsDialog(HWND d) {
  for (int i = 0; i < 16; i++) {
    SetDlgItemTextA(d, kRomTexts[i], RomSlotName(i + 1));
    CheckDlgButton(d, kRomChecks[i], IsRomSlotActive(i + 1) ? BST_CHECKED : BST_UNCHECKED);
  }
}

INT_PTR CALLBACK RomsDialogProc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillRomsDialog(d);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDCANCEL) {
        DestroyWindow(d);
        return TRUE;
      }
      for (int i = 0; i < 16; i++) {
        if (id == kRomButtons[i]) {
          LoadRomDialog(i + 1);
          FillRomsDialog(d);
          return TRUE;
        }
        if (id == kRomChecks[i]) {
          SetRomSlotActive(i + 1, IsDlgButtonChecked(d, id) == BST_CHECKED);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_CLOSE:
      DestroyWindow(d);
      return TRUE;
    case WM_DESTROY:
      g_menu.roms = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

void FillRamRomDialog(HWND d) {
  for (int b = 0; b < 16; b++)
    CheckDlgButton(d, kBankChecks[b], IsRamRomBankOn(b) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, RAMROM_ON, IsRamRomOn() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, RAMROM_WRITE, IsRamRomWriteEnabled() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(d, RAMROM_EPROM, IsRamRomEpromOn() ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK RamRomDialogProc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillRamRomDialog(d);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      const int on = IsDlgButtonChecked(d, id) == BST_CHECKED;
      if (id == IDCANCEL) {
        DestroyWindow(d);
        return TRUE;
      }
      if (id == RAMROM_ON) SetRamRomOn(on);
      if (id == RAMROM_WRITE) SetRamRomWriteEnable(on);
      if (id == RAMROM_EPROM) SetRamRomEpromOn(on);
      for (int b = 0; b < 16; b++)
        if (id == kBankChecks[b]) SetRamRomBank(b, on);
      return TRUE;
    }
    case WM_CLOSE:
      DestroyWindow(d);
      return TRUE;
    case WM_DESTROY:
      g_menu.ramrom = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK Ym5DialogProc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(d, YM_NAME, YmGetSongName() ? YmGetSongName() : "");
      SetDlgItemTextA(d, YM_AUTHOR, YmGetAuthor() ? YmGetAuthor() : "");
      SetDlgItemTextA(d, YM_COMMENT, YmGetComment() ? YmGetComment() : "");
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) {
        char text[YM_TEXT];
        GetDlgItemTextA(d, YM_NAME, text, sizeof text);
        YmSetSongName(text);
        GetDlgItemTextA(d, YM_AUTHOR, text, sizeof text);
        YmSetAuthor(text);
        GetDlgItemTextA(d, YM_COMMENT, text, sizeof text);
        YmSetComment(text);
        EndDialog(d, IDOK);
        return TRUE;
      }
      if (LOWORD(wparam) == IDCANCEL) {
        EndDialog(d, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

HINSTANCE ResourceModule(void) { return HostProgramModule(); }

void ShowExpansionRomsDialog(void) {
  if (g_menu.roms) {
    FillRomsDialog(g_menu.roms);
    SetForegroundWindow(g_menu.roms);
    return;
  }
  g_menu.roms = CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(DIALOG_ROMS), nullptr,
                                   RomsDialogProc, 0);
  if (g_menu.roms) ShowWindow(g_menu.roms, SW_SHOW);
}

void ShowRamRomDialog(void) {
  if (g_menu.ramrom) {
    FillRamRomDialog(g_menu.ramrom);
    SetForegroundWindow(g_menu.ramrom);
    return;
  }
  g_menu.ramrom = CreateDialogParamA(ResourceModule(), MAKEINTRESOURCEA(DIALOG_RAMROM), nullptr,
                                     RamRomDialogProc, 0);
  if (g_menu.ramrom) ShowWindow(g_menu.ramrom, SW_SHOW);
}

void ShowYm5PropertiesDialog(void) {
  ModalScope modal;
  DialogBoxParamA(ResourceModule(), MAKEINTRESOURCEA(DIALOG_YM5), Owner(), Ym5DialogProc, 0);
}

// ---- The command table -------------------------------------------------------------------------

void SetCpcTypeCommand(int type) {
  if (!SetCpcType(type)) Box(MB_OK | MB_ICONERROR, kErrorCaption, kTypeRefused, kCpcTypeNames[type]);
  UpdateMachineChecks();
}

void SetCrtcTypeCommand(int type) {
  SetCrtcType(type);
  UpdateMachineChecks();
}

void ToggleRamExpansion(int flag) {
  SetRamExpansion(GetRamExpansion() ^ flag);
  UpdateRamChecks();
}

void SetSnapshotVersion(int version) {
  g_menu.snapshot_version = version;
  CheckItem(40117, version == 2);
  CheckItem(40118, version == 3);
}

void ToggleJoystick(int) {
  const int on = !ItemChecked(40049);
  CheckItem(40049, on);
  UseRealJoystick(on);
}

void ToggleLockSpeed(int) {
  const int on = !ItemChecked(40143);
  CheckItem(40143, on);
  OrvaneSetLockSpeed(on);
}

void SetPriority(int high) {
  SetPriorityClass(GetCurrentProcess(), high ? HIGH_PRIORITY_CLASS : NORMAL_PRIORITY_CLASS);
}

void SetAccuracy(int accuracy) {
  SetRenderingAccuracy(accuracy);
  EnterWindowedMode();
}

void SaveSnapshotOfSize(int size) {
  g_menu.snapshot_size = size;
  RunMediaDialog(kSaveSnapshotDialog);
}

// One menu command: its operation with an argument, or the file dialog it runs.
struct Command {
  UINT id;
  void (*run)(int argument);
  int argument;
  const FileDialog* dialog;
};

const Command kCommands[] = {
    {40123, [](int drive) { InsertBlankDiskDialog(drive); }, 0, nullptr},
    {40126, [](int drive) { InsertBlankDiskDialog(drive); }, 1, nullptr},
    {40041, [](int drive) { InsertDiskDialog(drive, MediaFolder(MEDIA_DISC)); }, 0, nullptr},
    {40044, [](int drive) { InsertDiskDialog(drive, MediaFolder(MEDIA_DISC)); }, 1, nullptr},
    {40042, [](int drive) { PromptSaveDisk(drive); }, 0, nullptr},
    {40045, [](int drive) { PromptSaveDisk(drive); }, 1, nullptr},
    {40043, [](int drive) { FlipDisk(drive); }, 0, nullptr},
    {40046, [](int drive) { FlipDisk(drive); }, 1, nullptr},
    {40014, nullptr, 0, &kSnapshotDialog},
    {40015, SaveSnapshotOfSize, 64, nullptr},
    {40074, SaveSnapshotOfSize, 128, nullptr},
    {40117, SetSnapshotVersion, 2, nullptr},
    {40118, SetSnapshotVersion, 3, nullptr},
    {40120, nullptr, 0, &kTapeDialog},
    {40145, nullptr, 0, &kSampleDialog},
    {40121, [](int) { TapeRemove(); }, 0, nullptr},
    {40122, [](int) { TapeRewind(); }, 0, nullptr},
    {40019, [](int) { ShowExpansionRomsDialog(); }, 0, nullptr},
    {40057, nullptr, 0, &kScreenDialog},
    {40006, [](int) { ResetMachine(); }, 0, nullptr},
    {40020, SetCpcTypeCommand, 0, nullptr},
    {40021, SetCpcTypeCommand, 1, nullptr},
    {40022, SetCpcTypeCommand, 2, nullptr},
    {40028, SetCpcTypeCommand, 3, nullptr},
    {40029, SetCpcTypeCommand, 4, nullptr},
    {40127, SetCpcTypeCommand, 5, nullptr},
    {40025, SetCrtcTypeCommand, 0, nullptr},
    {40026, SetCrtcTypeCommand, 1, nullptr},
    {40027, SetCrtcTypeCommand, 2, nullptr},
    {40030, SetCrtcTypeCommand, 3, nullptr},
    {40032, SetCrtcTypeCommand, 4, nullptr},
    {40035, SetCrtcTypeCommand, 5, nullptr},
    {40160, [](int) { ShowRamRomDialog(); }, 0, nullptr},
    {40131, ToggleRamExpansion, 4, nullptr},
    {40134, ToggleRamExpansion, 1, nullptr},
    {40135, ToggleRamExpansion, 2, nullptr},
    {40077, [](int type) { SetMonitorType(type); }, 0, nullptr},
    {40078, [](int type) { SetMonitorType(type); }, 1, nullptr},
    {40079, [](int type) { SetMonitorType(type); }, 2, nullptr},
    {40061, [](int method) { PrinterSetMethod(method); }, 1, nullptr},
    {40062, [](int method) { PrinterSetMethod(method); }, 3, nullptr},
    {40157, [](int device) { SetJoystickPortDevice(device); }, 1, nullptr},
    {40158, [](int device) { SetJoystickPortDevice(device); }, 0, nullptr},
    {40159, [](int device) { SetJoystickPortDevice(device); }, 2, nullptr},
    {40161, [](int device) { SetJoystickPortDevice(device); }, 3, nullptr},
    {40048, [](int) { EnterFullScreenMode(); }, 0, nullptr},
    {40049, ToggleJoystick, 0, nullptr},
    {40072, [](int n) { SetFrameSkip(n); }, 0, nullptr},
    {40068, [](int n) { SetFrameSkip(n); }, 1, nullptr},
    {40069, [](int n) { SetFrameSkip(n); }, 2, nullptr},
    {40070, [](int n) { SetFrameSkip(n); }, 3, nullptr},
    {40071, [](int n) { SetFrameSkip(n); }, 4, nullptr},
    {40143, ToggleLockSpeed, 0, nullptr},
    {40114, SetPriority, 0, nullptr},
    {40115, SetPriority, 1, nullptr},
    {40136, SetAccuracy, RENDER_LOW, nullptr},
    {40137, SetAccuracy, RENDER_HIGH, nullptr},
    {40138, SetAccuracy, RENDER_HIGHER, nullptr},
    {40058, nullptr, 0, &kYmDialog},
    {40059, [](int) { ReportRecording(YmRecordFinish(), kYmRecording); }, 0, nullptr},
    {40128, [](int) { ShowYm5PropertiesDialog(); }, 0, nullptr},
    {40066, [](int) { StartWavRecordingDialog(); }, 0, nullptr},
    {40067, [](int) { ReportRecording(WavRecordStop(), kWavRecording); }, 0, nullptr},
    {40047, [](int) { InsertCartridgeDialog(); }, 0, nullptr},
    {40065, [](int) { InsertSystemCartridgeCommand(); }, 0, nullptr},
    {40005, [](int) { MultifaceStop(); }, 0, nullptr},
    {40142, [](int) { ShowMultifaceDialog(); }, 0, nullptr},
    {40155, [](int) { ShowCheatDatabaseDialog(); }, 0, nullptr},
    {40156, [](int) { CheatFinderStep(); }, 0, nullptr},
};

void AddModeItem(int width, int height, int depth, void* user) {
  AddDisplayModeItem(static_cast<HMENU>(user), width, height, depth);
}

// The PNG screenshots of the core through the frontend's writer (the same record layouts).
int WritePngScreenshot(const char* path, int width, int height, ScreenshotPixelFn pixel, void* user,
                       const ScreenshotText* text, int half_width) {
  png_text_info info = {};
  if (text) {
    info.title = text->title;
    info.author = text->author;
    info.description = text->description;
    info.software = text->software;
  }
  // Written under a fresh name beside the file, which it replaces only when whole.
  char scratch[MAX_PATH];
  if (!MakeScratchBeside(path, scratch)) return 0;
  const int ok = png_save_bitmap(scratch, nullptr, width, height, pixel, user,
                                 text ? &info : nullptr, half_width);
  return ReplaceWithScratch(scratch, path, ok);
}

}  // namespace

int MenuCommand(UINT id) {
  if (id >= MODE_COMMAND_FIRST && id <= MODE_COMMAND_LAST && g_menu.modes) {
    ChooseDisplayModeItem(g_menu.modes, (int)id);
    return 1;
  }
  if (DebuggerMenuCommand(id)) return 1;
  for (const Command& c : kCommands) {
    if (c.id != id) continue;
    if (c.dialog)
      RunMediaDialog(*c.dialog);
    else
      c.run(c.argument);
    return 1;
  }
  return 0;
}

LRESULT CALLBACK MenuCommandProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && lparam == 0 && MenuCommand(LOWORD(wparam))) return 0;
  return CallWindowProcA(g_menu.previous ? g_menu.previous : MainWindowProc, window, message,
                         wparam, lparam);
}

void InstallMenu(HWND window) {
  g_menu.previous = (WNDPROC)SetWindowLongPtrA(window, GWLP_WNDPROC, (LONG_PTR)MenuCommandProc);
  HMENU menu = LoadMenuA(HostProgramModule(), MAKEINTRESOURCEA(MENU_RESOURCE));
  g_menu.modes = CreatePopupMenu();
  if (menu && g_menu.modes) {
    AppendMenuA(menu, MF_POPUP | MF_STRING, (UINT_PTR)g_menu.modes, "&Modes");
    ForEachDisplayMode(AddModeItem, g_menu.modes);
  }
  g_host.menu = menu;
  if (menu) SetMenu(window, menu);
  SetSnapshotVersion(g_menu.snapshot_version);
  CheckItem(40143, OrvaneGetLockSpeed());
  CheckItem(40049, 0);
  UseRealJoystick(0);
}

void DestroyMenuState(void) {
  if (g_host.menu && (!g_host.window || GetMenu(g_host.window) != g_host.menu))
    DestroyMenu(g_host.menu);  // not attached (full screen): the window would not free it
  g_host.menu = nullptr;
  g_menu.modes = nullptr;
}

void MenuRunStart(void) {
  g_menu.priority = GetPriorityClass(GetCurrentProcess());
  SetScreenshotPngWriter(WritePngScreenshot);
}

void CloseMenuDialogs(void) {
  if (g_menu.roms) DestroyWindow(g_menu.roms);
  if (g_menu.ramrom) DestroyWindow(g_menu.ramrom);
  g_menu.roms = g_menu.ramrom = nullptr;
  CloseExtrasDialogs();
}

void MenuRunEnd(void) {
  CloseMenuDialogs();
  // Recordings still running are saved now, while a failure can still be told.
  ReportRecording(WavRecordStop(), kWavRecording);
  ReportRecording(YmRecordFinish(), kYmRecording);
  FreeCheatDatabase();
  if (g_menu.priority) SetPriorityClass(GetCurrentProcess(), g_menu.priority);
}

int MenuDialogMessage(MSG* msg) {
  if (DebuggerDialogMessage(msg)) return 1;
  if (g_menu.roms && IsDialogMessageA(g_menu.roms, msg)) return 1;
  if (g_menu.ramrom && IsDialogMessageA(g_menu.ramrom, msg)) return 1;
  return ExtrasDialogMessage(msg);
}

HWND ExpansionRomsDialog(void) { return g_menu.roms; }

// ---- Media operations --------------------------------------------------------------------------

void UpdateMachineChecks(void) {
  for (int i = 0; i < 6; i++) CheckItem(kCpcTypeItems[i], i == GetCpcType());
  for (int i = 0; i < 5; i++) CheckItem(kCrtcTypeItems[i], i == GetCrtcType());
  UpdateRamChecks();
}

int LoadSnapshotFile(const char* path) {
  if (!path || !*path) return 0;
  RememberFolderOf(MEDIA_SNAPSHOT, path);
  if (!SnapshotRead(path)) return 0;
  RememberFileOf(MEDIA_SNAPSHOT, path);
  return 1;
}

int LoadSnapshotAndUpdateMenu(const char* path) {
  const int ok = LoadSnapshotFile(path);
  UpdateMachineChecks();
  return ok;
}

int SaveSnapshotFile(const char* path) {
  RememberFolderOf(MEDIA_SNAPSHOT, path);
  return SnapshotWrite(path, g_menu.snapshot_size, g_menu.snapshot_version);
}

int SaveScreenSnapshotFile(const char* path) {
  RememberFolderOf(MEDIA_SCREEN, path);
  return WriteScreenSnapshot(path);
}

int StartWavRecording(const char* path) {
  RememberFolderOf(MEDIA_WAV, path);
  snprintf(g_menu.wav_target, sizeof g_menu.wav_target, "%s", path);
  return WavRecordStart(path) != nullptr;
}

int YmVersionOf(const char* path) {
  const char* extension = FileExtension(path);
  return extension && _strnicmp(extension, "ym5", 3) == 0 ? 5 : 3;
}

int StartYmRecording(const char* path) {
  RememberFolderOf(MEDIA_YM, path);
  snprintf(g_menu.ym_target, sizeof g_menu.ym_target, "%s", path);
  YmRecordStart(path, YmVersionOf(path));
  return IsYmRecording();
}

int InsertTapeImage(const char* path) {
  RememberFolderOf(MEDIA_TAPE, path);
  if (!TapeLoad(path)) return 0;
  RememberFileOf(MEDIA_TAPE, path);
  return 1;
}

int DropFile(const char* path) {
  if (!LoadSnapshotFile(path) && !InsertCartridge(path)) return 0;
  UpdateMachineChecks();
  return 1;
}

void DropFiles(HDROP drop) {
  const UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; i++) {
    char path[MAX_PATH];
    if (DragQueryFileA(drop, i, path, sizeof path) && path[0]) DropFile(path);
  }
}
