// work_copies.h - the copies in the work folder that a run plays: a game from a package, a zip
// or a bare disc runs on a copy of its images in the work folder (the collection's files stay
// as they are), and the work folder is emptied when the program ends.  Here: the state of those
// files before a run, the ones the emulator changed or made after it, each told to the user
// with the offer to keep it (a Save dialog), the copy kept whole or not at all; and the test
// whether a folder is still in use (a file in it open in some process), which the program's end
// and the next start's clean-up ask before they remove a work folder.  The emulator page's start calls
// the first ones around each run, the application object the last.  User-interface thread
// only.  Implemented in work_copies.cpp.
#ifndef TARNBOX_WORK_COPIES_H
#define TARNBOX_WORK_COPIES_H

#include <afxwin.h>

#include <vector>

// A file at the top of the work folder as it was before a run.
struct work_file_state {
  CString path;
  ULONGLONG size;
  FILETIME written;
  unsigned long crc;  // CRC-32 of the content
};

// The files at the top of the folder (folders are passed over) with their state.
std::vector<work_file_state> note_work_files(LPCSTR folder);
// The noted files whose content differs now; a file gone meanwhile is not one of them.
std::vector<CString> changed_work_files(const std::vector<work_file_state>& before);
// The files at the top of the folder that were not noted (made since), sorted by name.
std::vector<CString> new_work_files(LPCSTR folder, const std::vector<work_file_state>& before);

// Copies source to target whole: written under a fresh name beside the target, then put in its
// place in one step.  0 on failure, with the target as it was and *error saying why.
int keep_work_copy(LPCSTR source, LPCSTR target, CString* error);

// How a copy is offered for keeping, by its name: a ".dsk" as a disk image, any other file
// (a snapshot, a file without extension) as a file under its own name, no extension added.
struct keep_offer {
  const char* what;    // how the boxes call it: "The disk image" or "The file"
  const char* title;   // the Save dialog's title
  const char* filter;  // the Save dialog's filter, in the class library's form
  CString extension;   // the dialog's default extension (without the dot); empty: none
  CString name;        // the name the dialog starts on
};
keep_offer keep_offer_for(LPCSTR path);
// The box's text that offers a copy: changed during the run (made 0) or made during it.
CString keep_offer_text(LPCSTR path, int made);

// For each changed copy, then each file made during the run: a box that names it, says which it
// is and asks whether to keep it; Yes opens a Save dialog in start_folder (empty: the dialog's
// own choice) on its name.  A cancelled dialog asks again whether to keep it; a save that fails
// says why and asks whether to keep it under another name (the dialog then starts on the name
// chosen).  No lets it go.  The file in the work folder stays as it is.
void offer_changed_copies(CWnd* owner, const std::vector<CString>& changed, const std::vector<CString>& made,
                          LPCSTR start_folder);

// Where the Save dialog for a run's changed copies starts: the output folder named on the
// Settings page when it is an existing folder other than the work folder, else the folder of
// the original (a package, zip or disc path; a built-in disk "<NAME>" has none), else empty.
CString keep_start_folder(LPCSTR output_folder, LPCSTR work_folder, LPCSTR original);

// Non-zero when a file below the folder is open in a process (it cannot be opened alone).
int folder_in_use(LPCSTR folder);

#endif
