// Packages and collections: classifying a path as a package kind, the package reader
// CGamePackage with its list of disks, taking a game's disk images out of a package into an
// output folder, the "file_id.diz" description (reading, parsing, writing) and CGameCollection,
// which opens a collection's game database from a memory copy.  Used by the main sheet and its
// pages, the batch tools and the Dunmere browser; all file access goes through vennkit, so a
// package may be a folder, a zip archive, or a zip archive inside another one.
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <time.h>

#include "gamedb.h"
#include "vennkit.h"

// Package kinds.
enum {
  PACKAGE_NONE = -1,
  PACKAGE_DISK_IMAGE = 0,   // "CP/M disk image"
  PACKAGE_CLASSIC = 1,      // "Classic"
  PACKAGE_TARNWICK = 2,     // "Tarnwick"
  PACKAGE_COLLECTION = 3,   // "Tarnwick Collection"
};

// Loose files of a kind-2 package total at most this many bytes.
enum { PACKAGE_SIZE_LIMIT = 204800 };
// "file_id.diz" is read up to this many bytes.
enum { DIZ_READ_LIMIT = 65536 };

// The display name of a kind ("-" for -1 and unknown kinds).
const char* kind_name(int kind);

// Classifies `path` (inside `container`, null: the context's root).  When the kind is not -1
// and `opened` is given, the opened file system (zip, folder or disk image) is handed to the
// caller, else it is released.
int detect_package_kind(fs_context* context, const char* path, fs_system* container,
                        int64_t size_limit, fs_system** opened);

// "DISK" (without regard to case) followed by one or more digits, then the end of the name or,
// with `require_separator`, then '\' or '/'.  Returns the length of "DISK" and the digits when
// it matches (so the caller can strip that part), else 0.
int is_disk_folder_name(const char* name, int require_separator);

// The folder of a game type in a folder collection: characters that a file name may not hold
// become '_'; a type that is empty or only dots becomes "Uncategorized".  The converter makes
// the folder with it and the collection reader looks games up with it.
CString safe_type_folder(LPCSTR type);

// An image in an output folder the user chose is the user's: a game may have saved into it.
// What the program keeps of one (by its path) between runs: the size and CRC-32 of the image as
// it was last left there and of the package's copy it came from, and whether the user chose to
// run it as it is although it differs from that copy.
struct image_digest {
  int64_t size;
  uint32_t crc;
};
struct output_image_record {
  image_digest image;
  image_digest copy;
  int kept;
};
inline bool operator==(const image_digest& a, const image_digest& b) { return a.size == b.size && a.crc == b.crc; }
inline bool operator!=(const image_digest& a, const image_digest& b) { return !(a == b); }

// Why an image in a chosen output folder is no longer the package's copy, as far as the
// record tells (0: no record, either may be the cause).
enum { IMAGE_CHANGED = 1, PACKAGE_COPY_CHANGED = 2 };

// The question for such an image: non-zero runs it as it is, 0 puts the package's copy in
// its place.  causes: IMAGE_CHANGED and PACKAGE_COPY_CHANGED bits.
typedef int (*keep_image_question)(LPCSTR image, int causes);

// An output folder the user chose, as the main sheet passes it: the question and the store of
// the records (load answers 0 when there is none), and the question for a file of a built-in
// disk's name there that is no disk image (reason: why; non-zero makes the disk anew in its
// place, 0 starts nothing; null answers 0).  Null stands for the work folder, whose images are
// scratch copies: they are made anew at every run, without a question.
struct chosen_output {
  keep_image_question ask;
  int (*load)(LPCSTR image, output_image_record* record);
  void (*save)(LPCSTR image, const output_image_record* record);
  int (*remake_disk)(LPCSTR image, LPCSTR reason);
};

// Makes the image `target` in `root` with make(fs, path).  Without `chosen`, or when no file
// has that name yet, make writes the target itself.  Otherwise make writes the package's copy
// into memory: the same bytes leave the target as it is; other bytes are asked about unless
// the user already chose to run this image as it is and neither it nor the package's copy has
// changed since; a Yes leaves the target as it is, a No replaces it whole with the copy.  The
// record of the target is kept up to date.  Non-zero when the target is the image to play; 0
// when make failed (its own message) or the replacement did (*error says why).
int settle_output_image(fs_system* root, const CString& target, const chosen_output* chosen,
                        int (*make)(void* data, fs_system* fs, const CString& path), void* data,
                        CString* error);

// After a run on images in a chosen output folder: an image that the user chose to run as it
// is keeps that choice with what the run saved into it (its record takes its new size and
// CRC-32), so the next run asks nothing until the image or the package's copy changes again.
void note_output_images_after_run(fs_system* root, const chosen_output* chosen, const CString* images,
                                  int count);

class CGamePackage {
 public:
  CGamePackage();
  virtual ~CGamePackage();
  CGamePackage(const CGamePackage&) = delete;
  CGamePackage& operator=(const CGamePackage&) = delete;

  virtual void Close();
  // Opens and classifies a package and lists its disks; with `create` a new zip archive is made
  // (kind 3, for writing a collection).  Non-zero on success.
  virtual int Open(fs_context* context, LPCSTR path, fs_system* container, int create);

  // Copies the disk images of the package (or of the game `title` in folder `game_folder` of a
  // collection) into `output_folder` and answers the path of drive A's image.  Empty when there
  // is none or when any image or file could not be made; GetError() then says why.  With
  // `chosen`, an image of a name already there is settled as settle_output_image says.
  CString ExtractDisks(LPCSTR title, LPCSTR output_folder, LPCSTR game_folder,
                       const chosen_output* chosen = nullptr);

  const CString& GetError() const { return m_strError; }

  fs_system* m_pFS;          // the package's open file system, or null
  CStringArray m_disks;      // kind 0: the image's name; kinds 1 and 2: disks, sorted
  int m_nKind;               // -1 when closed
  fs_context* m_pContext;
  fs_system* m_pContainer;   // where the package lives (null: the context's root)
  CString m_strPath;         // the path given to Open
  CString m_strError;        // why the last ExtractDisks answered nothing

 protected:
  CString ExtractDepth(LPCSTR title, LPCSTR output_folder, LPCSTR game_folder, int depth,
                       const chosen_output* chosen);
  int Fail(LPCSTR format, ...);
  int CopyFailed(const CString& source, const CString& target);
  int BuildImage(fs_system* fs, const CString& path, const CString& folder, const CString& shown);
  int TakeOut(fs_system* root, fs_system* source, const CString& target, const CString& name,
              int build, const chosen_output* chosen);
};

// The whole "file_id.diz" of the package's top level (at most DIZ_READ_LIMIT bytes) into
// `text`; 0 when the file does not open.
int read_file_id_diz(CGamePackage* package, CString& text);

// A parsed "file_id.diz": the text and twelve values pointing into it (null: label missing),
// in the order of the labels TITLE, COMPANY, YEAR, LANGUAGE, TYPE, SUBTYPE, TITLE SCREEN,
// CHEAT MODE, PROTECTED, PROBLEMS, UPLOADED, COMMENTS.
struct DizParsed {
  CString text;
  const char* values[12];
};

// Splits parsed->text in place into the twelve values; 0 for an empty text.
int parse_file_id_diz(DizParsed* parsed);

// Writes `text` as "file_id.diz" (in `folder` when given) through the package's file system,
// with `time` as its time stamps.  Non-zero on success.
int write_file_id_diz(LPCSTR text, CGamePackage* package, LPCSTR folder, time_t time);

class CGameCollection : public CGamePackage {
 public:
  CGameCollection();
  ~CGameCollection() override;

  void Close() override;
  // Opens the package (a path ending in the collection's "tarnbox.dbf" opens the folder that
  // holds it); for a collection (kind 3) the database files "tarnbox.d*" are copied
  // into a memory file system and "tarnbox.dbf" is opened from there.  The result is that of
  // the package open: callers that need a collection test the kind and the table.
  int Open(fs_context* context, LPCSTR path, fs_system* container, int create) override;

  fs_system* m_pMemFS;       // holds the database copy, or null
  CGameTable m_table;
  stream_table m_io;         // over m_pMemFS, used by the table while it is open
};
