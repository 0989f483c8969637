// Solvind32's words to the user about discs, in message boxes owned by the emulator's window
// (none when it has no window): a disc image named for a drive that could not be put in it
// (which file, and why), and a changed disc that did not reach its file as it left the drive (it
// came from a zip archive, its write-back failed, or another program changed its file since it
// was loaded, which is overwritten only when the user says so), with a Save dialog that puts the
// disc in a file of the user's choice before the drive is emptied.  Called by emulator_main while it
// places the images, and by the core through disc_unsaved_hook, which emulator_main sets.
#include <windows.h>

#include <commdlg.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "emulator.h"
#include "media.h"
#include "solvind.h"

namespace solvind {

namespace {

const char kCaption[] = "Solvind32";
const char kNotPlaced[] = "The disc image\r\n%s\r\ncould not be %s:\r\n%s\r\n\r\nDrive %c: is empty.";
const char kMemberNotPlaced[] =
    "The disc image %s in the zip archive\r\n%s\r\ncould not be %s:\r\n%s\r\n\r\nDrive %c: is empty.";
const char kFromZip[] =
    "The disc in drive %c: was changed, but it comes from the zip archive\r\n%s\r\nwhich is not "
    "rewritten.\r\n\r\nDo you want to save the disc in a file of its own? Otherwise its changes are lost.";
const char kNotSaved[] =
    "The disc in drive %c: could not be saved to\r\n%s\r\n%s\r\n\r\nDo you want to save it under another "
    "name? Otherwise its changes are lost.";
const char kFileChanged[] =
    "The disc in drive %c: was changed, but its file\r\n%s\r\nwas changed by another program since it was "
    "loaded.\r\n\r\nDo you want to overwrite the file with the disc? No saves the disc under another name; "
    "Cancel loses its changes.";
const char kSaveTitle[] = "Save Disk Image As";
const char kFilter[] = "Disk Image (*.dsk)\0*.dsk\0All files (*.*)\0*.*\0";

// The system's words for an error code, without the line end.
void error_text(DWORD code, char* out, size_t size) {
  out[0] = 0;
  if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, out,
                      static_cast<DWORD>(size), nullptr))
    std::snprintf(out, size, "Error %lu.", static_cast<unsigned long>(code));
  for (size_t len = std::strlen(out); len && (out[len - 1] == '\r' || out[len - 1] == '\n' || out[len - 1] == ' ');)
    out[--len] = 0;
}

BOOL CALLBACK find_sdl_window(HWND window, LPARAM found) {
  char name[32];
  if (GetClassNameA(window, name, sizeof name) && std::strcmp(name, "SDL_app") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// The emulator's window on this thread, or none (SDL's dummy video has none).
HWND owner(void) {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), find_sdl_window, reinterpret_cast<LPARAM>(&found));
  return found;
}

int box(UINT type, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return MessageBoxA(owner(), text, kCaption, type | MB_SETFOREGROUND);
}

// Why a file does not open: the system's answer to an open as the C library makes it.
void open_failure(const char* path, char* out, size_t size) {
  if (std::strlen(path) >= 260) {
    std::snprintf(out, size, "Its name is too long.");
    return;
  }
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    error_text(GetLastError(), out, size);
    return;
  }
  CloseHandle(f);
  std::snprintf(out, size, "It could not be read.");
}

// The Save dialog for a disc: the name chosen, or false when it is cancelled.
bool choose_file(const char* file, bool zipped, char* chosen, size_t size) {
  char folder[MAX_PATH], name[MAX_PATH];
  split_folder_file(file, folder, name);
  if (zipped) {  // the archive's stem as a disc image's name
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    std::strncat(name, ".dsk", sizeof name - std::strlen(name) - 1);
  }
  std::snprintf(chosen, size, "%s", name);
  OPENFILENAMEA o = {};
  o.lStructSize = sizeof o;
  o.hwndOwner = owner();
  o.lpstrFilter = kFilter;
  o.nFilterIndex = 1;
  o.lpstrFile = chosen;
  o.nMaxFile = static_cast<DWORD>(size);
  o.lpstrInitialDir = folder[0] ? folder : nullptr;
  o.lpstrTitle = kSaveTitle;
  o.lpstrDefExt = "dsk";
  o.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_LONGNAMES | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
            OFN_NOCHANGEDIR;  // solv32.cfg and the media the run names stay where they were
  return GetSaveFileNameA(&o) && chosen[0];
}

}  // namespace

void report_disc_not_placed(int drive, const char* path, const char* member, int code) {
  char reason[512];
  const char* verb = "read";
  switch (code) {
    case ERR_FILE_OPEN: open_failure(path, reason, sizeof reason), verb = "opened"; break;
    case ERR_MEMORY: std::snprintf(reason, sizeof reason, "There is not enough memory."); break;
    case ERR_ZIP_DIRECTORY: std::snprintf(reason, sizeof reason, "The zip archive's directory cannot be read."); break;
    case ERR_ZIP_NO_MEMBER: std::snprintf(reason, sizeof reason, "The zip archive holds no disc image of that name."); break;
    case ERR_ZIP_INFLATE: std::snprintf(reason, sizeof reason, "It could not be unpacked from the zip archive."); break;
    case ERR_DSK_SIDES: std::snprintf(reason, sizeof reason, "It has more than two sides."); break;
    case ERR_DSK_SECTORS: std::snprintf(reason, sizeof reason, "A track holds more than 29 sectors."); break;
    default: std::snprintf(reason, sizeof reason, "It is not a disc image, or it is damaged."); break;
  }
  const char name = drive ? 'B' : 'A';
  if (member) box(MB_OK | MB_ICONERROR, kMemberNotPlaced, member, path, verb, reason, name);
  else box(MB_OK | MB_ICONERROR, kNotPlaced, path, verb, reason, name);
}

void disc_unsaved_box(int drive, const char* file, int why, const char* reason) {
  // The run is ending: the sound stops while the user answers.
  audio_pause();
  const char name = drive ? 'B' : 'A';
  char target[MAX_PATH], because[512], chosen[MAX_PATH];
  std::snprintf(target, sizeof target, "%s", file);
  std::snprintf(because, sizeof because, "%s", reason ? reason : "");
  for (;;) {
    if (why == DISC_FILE_CHANGED) {
      // The other program's file is kept unless the user says otherwise: No is the default.
      const int answer = box(MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, kFileChanged, name, target);
      if (answer == IDCANCEL) return;
      if (answer == IDYES) {
        if (save_disk_image_as(drive, target, because, sizeof because) == 0) return;
        why = DISC_NOT_WRITTEN;  // asked again, with the reason
        continue;
      }
    } else {
      const int answer = why == DISC_FROM_ZIP ? box(MB_YESNO | MB_ICONWARNING, kFromZip, name, target)
                                              : box(MB_YESNO | MB_ICONERROR, kNotSaved, name, target, because);
      if (answer != IDYES) return;
    }
    if (!choose_file(target, why == DISC_FROM_ZIP, chosen, sizeof chosen)) continue;  // asked again
    if (save_disk_image_as(drive, chosen, because, sizeof because) == 0) return;
    why = DISC_NOT_WRITTEN;
    std::snprintf(target, sizeof target, "%s", chosen);
  }
}

}  // namespace solvind
