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

// Asked when an image to be taken out of a package is already in the output folder with other
// bytes than the package's copy (a game may have saved into it): non-zero keeps the image
// there as it is, 0 puts the package's copy in its place.  The main sheet passes one for an
// output folder that the user chose; null (the work folder) replaces without a question.
typedef int (*keep_image_question)(LPCSTR image);

// Makes the image `target` in `root` with make(path).  Without `ask`, or when no file has
// that name yet, make writes the target itself.  Otherwise make writes a scratch file beside
// it: the same bytes, or other bytes that `ask` keeps, leave the target as it is; else the
// scratch file takes the target's place in one move.  Non-zero when the target is the image
// to play; 0 when make failed (its own message) or the replacement did (*error says why).
int settle_output_image(fs_system* root, const CString& target, keep_image_question ask,
                        int (*make)(void* data, const CString& path), void* data, CString* error);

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
  // `ask`, an image of a name already there is settled as settle_output_image says.
  CString ExtractDisks(LPCSTR title, LPCSTR output_folder, LPCSTR game_folder,
                       keep_image_question ask = nullptr);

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
                       keep_image_question ask);
  int Fail(LPCSTR format, ...);
  int CopyFailed(const CString& source, const CString& target);
  int BuildImage(fs_system* root, const CString& path, const CString& folder, const CString& shown);
  int TakeOut(fs_system* root, fs_system* source, const CString& target, const CString& name,
              int build, keep_image_question ask);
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
