// road.h - the logic of one request on its way from the main sheet to an emulator, as plain
// functions that need no window: the drive images taken out of built-in disks, packages,
// collections and zip archives into the output folder; the runnable files of a disk image
// with the line to type for each and the run page's text; the MS-DOS program test; the title
// made from a file name; the string pair lists of the Type map and Subtype map read from an
// ini section; the question and the records for images in an output folder the user chose.
// The main sheet, the run pages and the batch tools call them; the tests run
// them on their own.  User-interface thread only.  Implemented in road.cpp.
#ifndef TARNBOX_ROAD_H
#define TARNBOX_ROAD_H

#include <afx.h>
#include <afxcoll.h>

#include "packages.h"
#include "vennkit.h"

struct profile_store;

// ---------------------------------------------------------------------------------------------
// Drive images.

// What one drive holds for the preparation: the Setup page's entry and, when the drive's
// Browse page holds an open package, that package with the selected game's title and folder.
struct drive_source {
  int enabled;
  CString entry;               // a path, or a built-in disk "<NAME>"
  CGamePackage* package;       // null, or the drive's package (used when it is open)
  CString title;               // the selected game's title (for the package)
  CString folder;              // and its folder
};

// Why a preparation failed.
struct prepare_failure {
  int drive;                   // the drive that failed (0 A, 1 B), -1 when none did
  CString missing_disk;        // the NAME of a built-in disk that the program does not carry
  CString reason;              // why the image could not be made, when that is known ("Failed
                               // to write %s" for an image whose write did not complete)
  int declined;                // the user chose to start nothing (no message follows)
};

// The name between '<' and '>' of a built-in disk entry, made upper case; empty when the entry
// is not one (fewer than three characters, no brackets).  *valid is set to 0 when the name
// holds anything but letters, digits and '_' (such a name never names a file).
CString builtin_disk_name(LPCSTR entry, int* valid);

// Fills images[0] and images[1] for each enabled drive, A first; the first failure ends it
// (answer 0, *failure tells which drive and why).  module: where built-in disks are looked up
// as resources of type "zip" (null: the program).  With short_paths each image becomes its
// short (8.3) path.  chosen: the output folder is one the user chose (its question and its
// records): an image already there that differs from the package's or zip's copy is settled as
// settle_output_image says, and a built-in disk already there is used as it is when it is a disk
// image; when it is none, chosen->remake_disk is asked (No: the preparation fails with
// failure->declined set, the file as it was).  Null (the work folder): every image is made anew.
int prepare_drive_images(fs_context* context, const drive_source sources[2], LPCSTR output_folder,
                         int short_paths, CString images[2], prepare_failure* failure, HMODULE module,
                         const chosen_output* chosen = nullptr);

// The text of the question for an image in a chosen output folder that is no longer the
// package's copy: the image, the cause (the causes bits of keep_image_question; 0 names both
// as possible) and what each answer does.
CString changed_image_question(LPCSTR image, int causes);

// The text of the question for a file of a built-in disk's name in a chosen output folder that
// is no disk image: the file, why (as vennkit tells: "0 bytes", "not a disk image", "cut
// short", "it cannot be read") and what each answer does.
CString remake_disk_question(LPCSTR image, LPCSTR reason);

// The records of images in a chosen output folder, as binary values of a registry store's
// current section named by output_image_key (the full long path in upper case).  read answers
// 0 when there is none (or the value is no such record); write answers non-zero on success.
CString output_image_key(LPCSTR image);
int read_output_image_record(profile_store* store, LPCSTR image, output_image_record* record);
int write_output_image_record(profile_store* store, LPCSTR image, const output_image_record* record);

// Non-zero when the program is an MS-DOS executable (the shell's executable type "MZ" with a
// zero high word): such an emulator gets short paths.
int is_dos_program(LPCSTR program);
// The shell's executable-type query that is_dos_program asks (SHGetFileInfo with
// SHGFI_EXETYPE); a test puts a stand-in answer in its place.
extern DWORD_PTR (*exe_type_query)(LPCSTR program);

// ---------------------------------------------------------------------------------------------
// Runnable files and run lines.

// no extension 3, "bas" 2, "bin" 1, any other 0 (without regard to case); the extension is the
// text after the last '.' of the name.
int extension_class(LPCSTR extension);
int name_extension_class(LPCSTR name);
// Higher class first, then by name without regard to case; *any is set when a or b has a class
// other than 0 (may be null).
int compare_runnable(LPCSTR a, LPCSTR b, int* any);

// The runnable files of a disk image into files (emptied first); answers their count.
int collect_runnable_files(fs_system* image, CStringArray& files);

// The line to type for a file: the RUN keyword of keywords (null: the built-in table), a
// double quote and the name, or "|CPM" for the system tracks; with_enter adds " <enter>".
CString make_run_line(LPCSTR name, int with_enter, const char* const* keywords = nullptr);

// The run page's text: the title, then the run line of each file.
CString make_run_text(const CStringArray& files, LPCSTR title, const char* const* keywords = nullptr);

// ---------------------------------------------------------------------------------------------
// Titles and maps.

void capitalise_word(char* text, int length);
// Capitalises every word, '/' and '\' become '-', ':' becomes '.'.
void normalise_title(CString& title);

// A list of (name, value) pairs, both owned; grows by 1024 pairs at a time.
struct pairlist {
  char** names;
  char** values;
  int count;
  int capacity;
};
pairlist* pairlist_new(void);
int pairlist_add(pairlist* list, const char* name, const char* value);
// Replaces the buffer's text by the value of the first pair whose name equals it without
// regard to case (at most size - 1 characters); unchanged when none does.  Non-zero on a match.
int pairlist_lookup(const pairlist* list, char* buffer, int size);
void pairlist_free(pairlist** list);

// Adds every "name=value" line of the ini section to *list (made on first use); other lines
// are passed over.  Answers the number of pairs added.
int read_map_section(profile_store* store, LPCSTR section, pairlist** list);

#endif
