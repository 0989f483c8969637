// Packages and collections: the package kinds and how a path is classified, CGamePackage and
// its disk list, ExtractDisks (a game's disk images copied or built into an output folder),
// "file_id.diz" reading, parsing and writing, and CGameCollection, whose game database is read
// from a memory copy of the collection's "tarnbox.d*" files.  Called by the main sheet's pages,
// the batch tools and the Dunmere document.  Everything is reached through vennkit's tables.
#include "packages.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char kDizName[] = "file_id.diz";
const char kDatabaseName[] = "tarnbox.dbf";
// The labels of "file_id.diz": the program's string 1191, upper-cased before use; this copy
// serves programs that carry no such string (the tests of this module).
const int kDizLabelsString = 1191;
const char kDizLabels[] =
    "Title\nCompany\nYear\nLanguage\nType\nSubtype\nTitle screen\nCheat mode\nProtected\n"
    "Problems\nUploaded\nComments";
// Nested packages: a collection's game opens one package inside it, and never another
// collection; this bounds the chain whatever a damaged collection holds.
const int kMaxDepth = 2;

const char* const kKindNames[] = {"CP/M disk image", "Classic", "Tarnwick", "Tarnwick Collection"};

// Signatures of the first bytes of a file, by extension: what a match means for the scan.
enum SignatureMeaning { SIG_DISK_IMAGE, SIG_NO_PACKAGE };
struct Signature {
  const char* extension;
  const char* bytes;
  size_t length;
  SignatureMeaning meaning;
};
const Signature kSignatures[] = {
    {"dsk", "MV - CPC", 8, SIG_DISK_IMAGE},
    {"dsk", "EXTENDED", 8, SIG_DISK_IMAGE},
    {"cpr", "RIFF", 4, SIG_NO_PACKAGE},   // a cartridge is no package
    {"sna", "MV - SNA", 8, SIG_NO_PACKAGE},  // nor is a snapshot
};

// The extension of a name (after its last dot in the last part), or "".
const char* extension_of(const char* name) {
  const char* dot = strrchr(name, '.');
  if (!dot || strpbrk(dot, "\\/")) return "";
  return dot + 1;
}

// The last part of a path (after its last '\' or '/'), trailing separators ignored.
CString last_part(const char* path) {
  CString s(path);
  s.TrimRight("\\/");
  int cut = -1;
  for (int i = 0; i < s.GetLength(); i++)
    if (s[i] == '\\' || s[i] == '/') cut = i;
  return s.Mid(cut + 1);
}

CString strip_extension(const CString& name) {
  int dot = name.ReverseFind('.');
  return dot > 0 ? name.Left(dot) : name;
}

// Characters that a file name may not hold become '_'.
CString safe_file_name(const char* text) {
  CString s(text ? text : "");
  for (int i = 0; i < s.GetLength(); i++) {
    unsigned char c = (unsigned char)s[i];
    if (c < 32 || strchr("\\/:*?\"<>|", c)) s.SetAt(i, '_');
  }
  return s;
}

// One plain name part: not empty, not "." or "..", without separators or a drive colon.
bool plain_part(const CString& part) {
  return !part.IsEmpty() && part != "." && part != ".." && part.FindOneOf("\\/:") < 0;
}

// A game folder from the database with every part that could leave the collection dropped
// (empty, ".", "..", parts with a drive colon), joined again with '\'.
CString safe_folder(const char* folder) {
  CString out, part;
  for (const char* p = folder ? folder : "";; p++) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (plain_part(part)) {
        if (!out.IsEmpty()) out += '\\';
        out += part;
      }
      part.Empty();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return out;
}

}  // namespace

CString safe_type_folder(LPCSTR type) {
  CString out = type ? type : "";
  for (int i = 0; i < out.GetLength(); i++) {
    const unsigned char c = (unsigned char)out[i];
    if (c < 32 || strchr("*?|<>\"\\/:", c) || (i == 0 && c == ' ')) out.SetAt(i, '_');
  }
  if (out.SpanIncluding(".").GetLength() == out.GetLength()) out = "Uncategorized";
  return out;
}

namespace {

CString join(const CString& folder, const CString& name, char separator) {
  if (folder.IsEmpty()) return name;
  CString s = folder;
  if (s[s.GetLength() - 1] != '\\' && s[s.GetLength() - 1] != '/') s += separator;
  return s + name;
}

// The name of the top-level entry that equals `name` without regard to case, or "".
CString find_top_entry(fs_system* fs, const char* name, int want_folder) {
  CString found;
  fs_info info;
  fs_find* find = fs->ops->find_first(fs, "*", &info);
  if (!find) return found;
  do {
    int folder = (info.attributes & FS_ATTR_FOLDER) != 0;
    if (folder == want_folder && _stricmp(info.name, name) == 0) {
      found = info.name;
      break;
    }
  } while (fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return found;
}

int has_top_file(fs_system* fs, const char* name) { return !find_top_entry(fs, name, 0).IsEmpty(); }

void release(fs_system** fs) {
  if (*fs) (*fs)->ops->release(fs);
}

// Step 4 of the classification: the top-level scan of a package that has "file_id.diz".
int scan_entries(fs_system* fs, int64_t size_limit) {
  int64_t total = 0;
  fs_info info;
  fs_find* find = fs->ops->find_first(fs, "*", &info);
  int kind = -2;   // no kind yet
  if (find) {
    do {
      if (_stricmp(info.name, kDizName) == 0) continue;
      if (info.attributes & FS_ATTR_FOLDER) {
        if (fs_is_dot(info.name)) continue;
        if (is_disk_folder_name(info.name, 0)) {
          kind = PACKAGE_TARNWICK;
          break;
        }
      } else {
        const char* ext = extension_of(info.name);
        int matched = -1;
        for (const Signature& sig : kSignatures) {
          if (_stricmp(ext, sig.extension) != 0) continue;
          fs_file* f = fs->ops->open_file(fs, info.name, FS_MODE_READ, nullptr);
          if (!f) break;
          int yes = fs_file_starts_with(f, sig.bytes, sig.length);
          f->ops->close(&f);
          if (yes) {
            matched = sig.meaning;
            break;
          }
        }
        if (matched == SIG_DISK_IMAGE) {
          kind = PACKAGE_CLASSIC;
          break;
        }
        if (matched == SIG_NO_PACKAGE) {
          total = size_limit + 1;
          break;
        }
      }
      total += info.size > 0 ? info.size : 0;
      if (total > size_limit) break;
    } while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
  }
  if (kind != -2) return kind;
  return total <= size_limit ? PACKAGE_TARNWICK : PACKAGE_NONE;
}

// Kind of an opened zip archive or folder.
int classify_open(fs_system* fs, int64_t size_limit) {
  if (has_top_file(fs, kDatabaseName)) return PACKAGE_COLLECTION;
  if (!has_top_file(fs, kDizName)) return PACKAGE_NONE;
  return scan_entries(fs, size_limit);
}

int hand_over(int kind, fs_system** fs, fs_system** opened) {
  if (kind != PACKAGE_NONE && opened)
    *opened = *fs;
  else
    release(fs);
  return kind;
}

// printf-style text into a CString.
CString format_text(const char* format, va_list args) {
  char buffer[1024];
  vsnprintf(buffer, sizeof buffer, format, args);
  return CString(buffer);
}

// Copies the files of `folder` in the package (recursively) into the image, under their names
// inside the package with a leading disk folder part removed.  "file_id.diz" never reaches a
// disk.  0 when a listing or a copy failed; *failed_name then names the file.
int copy_folder_to_image(fs_system* image, fs_system* source, const CString& folder,
                         CString* failed_name, int depth) {
  if (depth > 16) {
    *failed_name = folder;
    return 0;
  }
  fs_info info;
  fs_find* find = source->ops->find_first(source, join(folder, "*.*", source->separator), &info);
  if (!find) return 1;   // an empty folder
  int ok = 1;
  do {
    if (fs_is_dot(info.name)) continue;
    if (!plain_part(info.name)) {
      *failed_name = info.name;
      ok = 0;
      break;
    }
    CString source_name = join(folder, info.name, source->separator);
    if (info.attributes & FS_ATTR_FOLDER) {
      if (!copy_folder_to_image(image, source, source_name, failed_name, depth + 1)) {
        ok = 0;
        break;
      }
      continue;
    }
    if (_stricmp(info.name, kDizName) == 0) continue;
    CString image_name = join(folder, info.name, '\\');
    image_name.Replace('/', '\\');
    int strip = is_disk_folder_name(image_name, 1);
    if (strip) image_name = image_name.Mid(strip + 1);
    if (!fs_copy_file(image, source, image_name, source_name, nullptr)) {
      *failed_name = source_name;
      ok = 0;
      break;
    }
  } while (fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return ok;
}

// Non-zero when file a of fa and file b of fb hold the same bytes.
int same_bytes(fs_system* fa_fs, const char* a, fs_system* fb_fs, const char* b) {
  fs_file* fa = fa_fs->ops->open_file(fa_fs, a, FS_MODE_READ, nullptr);
  fs_file* fb = fa ? fb_fs->ops->open_file(fb_fs, b, FS_MODE_READ, nullptr) : nullptr;
  int same = fa && fb;
  static char bytes_a[65536], bytes_b[sizeof bytes_a];
  while (same) {
    const size_t na = fa->ops->read(fa, bytes_a, sizeof bytes_a);
    const size_t nb = fb->ops->read(fb, bytes_b, sizeof bytes_b);
    same = na == nb && fs_bytes_equal(bytes_a, bytes_b, na);
    if (na == 0) break;
  }
  if (fb) fb->ops->close(&fb);
  if (fa) fa->ops->close(&fa);
  return same;
}

// The size and CRC-32 of a file of fs; 0 when it cannot be read.
int file_digest(fs_system* fs, const char* name, image_digest* digest) {
  fs_file* file = fs->ops->open_file(fs, name, FS_MODE_READ, nullptr);
  if (!file) return 0;
  static char buffer[65536];
  digest->size = file->ops->length(file);
  const int ok = digest->size >= 0;
  digest->crc = ok ? fs_crc_of_file(file, buffer, sizeof buffer) : 0;
  file->ops->close(&file);
  return ok;
}

// The name of the package's copy in the memory file system while it is compared.
const char kCopyName[] = "COPY.DSK";

}  // namespace

int settle_output_image(fs_system* root, const CString& target, const chosen_output* chosen,
                        int (*make)(void* data, fs_system* fs, const CString& path), void* data,
                        CString* error) {
  fs_info info;
  output_image_record record;
  if (!chosen) return make(data, root, target);
  if (root->ops->stat(root, target, &info) != 0 || (info.attributes & FS_ATTR_FOLDER)) {
    if (!make(data, root, target)) return 0;
    // A new image: as it is, it is the package's copy.
    if (file_digest(root, target, &record.image)) {
      record.copy = record.image;
      record.kept = 0;
      chosen->save(target, &record);
    }
    return 1;
  }
  // The package's copy is made in memory: nothing of the program's lies in the user's folder
  // while the question waits.
  fs_system* mem = fs_mem_ops.open(root->context, nullptr, "COPY", 0, nullptr);
  if (!mem) {
    error->Format("Out of memory for the package's copy of %s", (LPCSTR)target);
    return 0;
  }
  int ok = 0;
  image_digest image, copy;
  if (!make(data, mem, kCopyName)) {
    // make has said why.
  } else if (!file_digest(mem, kCopyName, &copy) || !file_digest(root, target, &image)) {
    error->Format("Failed to read %s", (LPCSTR)target);
  } else if (same_bytes(mem, kCopyName, root, target)) {
    record.image = record.copy = copy;
    record.kept = 0;
    chosen->save(target, &record);
    ok = 1;
  } else {
    const int known = chosen->load(target, &record);
    if (known && record.kept && record.image == image && record.copy == copy) {
      ok = 1;  // the user chose to run it as it is, and neither has changed since
    } else {
      int causes = 0;
      if (known) {
        // The image differs from the package's copy it was taken from when it is no longer as
        // it was last left there, or when the user kept it as it is (what a Yes keeps differs
        // from that copy, whatever the package now holds).
        if (record.kept || record.image != image) causes |= IMAGE_CHANGED;
        if (record.copy != copy) causes |= PACKAGE_COPY_CHANGED;
      }
      if (chosen->ask(target, causes)) {
        record.image = image;
        record.copy = copy;
        record.kept = 1;
        chosen->save(target, &record);
        ok = 1;
      } else if (fs_copy_file(root, mem, target, kCopyName, nullptr)) {
        // The copy replaced the image whole (a fresh file put in its place in one move).
        record.image = record.copy = copy;
        record.kept = 0;
        chosen->save(target, &record);
        ok = 1;
      } else if (fs_replace_note()[0]) {
        error->Format("Failed to replace %s with the package's copy\n%s", (LPCSTR)target, fs_replace_note());
      } else {
        error->Format("Failed to replace %s with the package's copy", (LPCSTR)target);
      }
    }
  }
  mem->ops->release(&mem);
  return ok;
}

void note_output_images_after_run(fs_system* root, const chosen_output* chosen, const CString* images,
                                  int count) {
  if (!root || !chosen || !images) return;
  for (int i = 0; i < count; i++) {
    output_image_record record;
    image_digest now;
    if (images[i].IsEmpty() || !chosen->load(images[i], &record) || !record.kept) continue;
    if (file_digest(root, images[i], &now) && now != record.image) {
      record.image = now;
      chosen->save(images[i], &record);
    }
  }
}

const char* kind_name(int kind) {
  return kind >= 0 && kind < (int)(sizeof kKindNames / sizeof kKindNames[0]) ? kKindNames[kind]
                                                                              : "-";
}

int is_disk_folder_name(const char* name, int require_separator) {
  if (!name || _strnicmp(name, "DISK", 4) != 0) return 0;
  int n = 4;
  while (name[n] >= '0' && name[n] <= '9') n++;
  if (n == 4) return 0;
  if (require_separator) return name[n] == '\\' || name[n] == '/' ? n : 0;
  return name[n] == 0 ? n : 0;
}

int detect_package_kind(fs_context* context, const char* path, fs_system* container,
                        int64_t size_limit, fs_system** opened) {
  if (opened) *opened = nullptr;
  if (!path || !*path) return PACKAGE_NONE;
  if (!context && container) context = container->context;
  fs_system* fs = fs_zip_ops.open(context, container, path, 0, nullptr);
  if (fs) {
    int kind = classify_open(fs, size_limit);
    if (kind != PACKAGE_NONE) return hand_over(kind, &fs, opened);
    release(&fs);
  } else {
    fs = fs_dsk_ops.open(context, container, path, 0, nullptr);
    if (fs) return hand_over(PACKAGE_DISK_IMAGE, &fs, opened);
  }
  // A folder: only where the path names a native one.
  if (container && container->ops != &fs_native_ops) return PACKAGE_NONE;
  char native[FS_PATH_MAX];
  if (container) {
    if (fs_native_resolve(container, path, native, sizeof native) != 0) return PACKAGE_NONE;
  } else {
    // A path cut to fit would name another folder.
    if (strlen(path) >= sizeof native) return PACKAGE_NONE;
    strcpy(native, path);
  }
  fs = fs_native_ops.open(context, nullptr, native, 0, nullptr);
  if (fs) return hand_over(classify_open(fs, size_limit), &fs, opened);
  fs = fs_dsk_ops.open(context, container, path, 0, nullptr);
  return fs ? hand_over(PACKAGE_DISK_IMAGE, &fs, opened) : PACKAGE_NONE;
}

// --- CGamePackage ----------------------------------------------------------------------------

CGamePackage::CGamePackage()
    : m_pFS(nullptr), m_nKind(PACKAGE_NONE), m_pContext(nullptr), m_pContainer(nullptr) {}

CGamePackage::~CGamePackage() { CGamePackage::Close(); }

void CGamePackage::Close() {
  release(&m_pFS);
  m_nKind = PACKAGE_NONE;
  m_disks.RemoveAll();
}

int CGamePackage::Open(fs_context* context, LPCSTR path, fs_system* container, int create) {
  Close();
  m_pContext = context ? context : (container ? container->context : nullptr);
  m_pContainer = container;
  m_strPath = path ? path : "";
  if (create) {
    m_pFS = fs_zip_ops.open(m_pContext, container, path, 1, nullptr);
    if (!m_pFS) return 0;
    m_nKind = PACKAGE_COLLECTION;
    return 1;
  }
  m_nKind = detect_package_kind(m_pContext, path, container, PACKAGE_SIZE_LIMIT, &m_pFS);
  if (m_nKind == PACKAGE_DISK_IMAGE) {
    m_disks.Add(last_part(path));
  } else if (m_nKind == PACKAGE_CLASSIC || m_nKind == PACKAGE_TARNWICK) {
    fs_info info;
    fs_find* find = m_pFS->ops->find_first(m_pFS, "*.*", &info);
    if (find) {
      do {
        if (fs_is_dot(info.name)) continue;
        if (info.attributes & FS_ATTR_FOLDER) {
          if (is_disk_folder_name(info.name, 0)) m_disks.Add(info.name);
        } else if (_stricmp(extension_of(info.name), "dsk") == 0) {
          m_disks.Add(info.name);
        }
      } while (fs_find_next(find, &info) == 0);
      fs_find_close(&find);
    }
    // Natural order without regard to case, so DISK2 comes before DISK10.
    const int n = (int)m_disks.GetSize();
    for (int i = 1; i < n; i++) {
      CString item = m_disks[i];
      int j = i;
      for (; j > 0 && CompareGameText(m_disks[j - 1], item, 1) > 0; j--)
        m_disks[j] = m_disks[j - 1];
      m_disks[j] = item;
    }
  }
  if (m_nKind == PACKAGE_NONE) {
    Close();
    return 0;
  }
  return 1;
}

// A copy out of the package that failed; when the new file could not take the place of an
// older one of its name, the line after says where the new file was kept.
int CGamePackage::CopyFailed(const CString& source, const CString& target) {
  if (fs_replace_note()[0])
    return Fail("Failed to copy %s to %s\n%s", (LPCSTR)source, (LPCSTR)target, fs_replace_note());
  return Fail("Failed to copy %s to %s", (LPCSTR)source, (LPCSTR)target);
}

int CGamePackage::Fail(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  m_strError = format_text(format, args);
  va_end(args);
  return 0;
}

// A new image at path in fs made of the files of the package's folder (Tarnwick packages);
// the messages name it `shown` (the target, when path is the copy made in memory).  The image
// is written when it is released: only a write that completed makes it the answer, so an older
// image of that name is never taken for it.
int CGamePackage::BuildImage(fs_system* fs, const CString& path, const CString& folder, const CString& shown) {
  fs_system* image = fs_dsk_ops.open(m_pContext, fs, path, 2, nullptr);
  if (!image) return Fail("Failed to make %s", (LPCSTR)shown);
  CString failed;
  int ok = copy_folder_to_image(image, m_pFS, folder, &failed, 0);
  image->modified = 1;
  const unsigned failures = fs_write_failures();
  release(&image);
  if (!ok) {
    fs->ops->remove(fs, path, 0);   // no half-filled image is left behind
    return Fail("Failed to copy %s into %s", (LPCSTR)failed, (LPCSTR)shown);
  }
  fs_info info;
  if (fs_write_failures() != failures || fs->ops->stat(fs, path, &info) != 0 || info.size <= 0)
    return Fail("Failed to write %s", (LPCSTR)shown);
  return 1;
}

// Makes the image at target: a copy of the file `name` of source, or (build) an image made of
// the package's folder `name`; an image already there is settled as settle_output_image says.
int CGamePackage::TakeOut(fs_system* root, fs_system* source, const CString& target, const CString& name,
                          int build, const chosen_output* chosen) {
  struct Job {
    CGamePackage* package;
    fs_system* source;
    const CString& target;
    const CString& name;
    int build;
  } job = {this, source, target, name, build};
  auto make = [](void* data, fs_system* fs, const CString& path) {
    Job* j = (Job*)data;
    if (j->build) return j->package->BuildImage(fs, path, j->name, j->target);
    if (fs_copy_file(fs, j->source, path, j->name, nullptr)) return 1;
    return j->package->CopyFailed(j->name, j->target);
  };
  CString error;
  if (settle_output_image(root, target, chosen, make, &job, &error)) return 1;
  if (!error.IsEmpty()) m_strError = error;
  return 0;
}

CString CGamePackage::ExtractDisks(LPCSTR title, LPCSTR output_folder, LPCSTR game_folder,
                                   const chosen_output* chosen) {
  m_strError.Empty();
  return ExtractDepth(title, output_folder, game_folder, 0, chosen);
}

CString CGamePackage::ExtractDepth(LPCSTR title, LPCSTR output_folder, LPCSTR game_folder,
                                   int depth, const chosen_output* chosen) {
  const CString none;
  if (!m_pFS || m_nKind == PACKAGE_NONE) return Fail("No package is open"), none;
  fs_system* root = m_pContext ? m_pContext->root : nullptr;
  if (!root) return Fail("No file system"), none;
  const CString safe_title = safe_file_name(title);
  const CString out = output_folder ? output_folder : "";
  const CString base = strip_extension(last_part(m_strPath));

  if (m_nKind == PACKAGE_DISK_IMAGE) {
    // The image itself is used where it is a file of its own; one inside an archive or in
    // memory is copied out first.
    if (!m_pContainer || m_pContainer->ops == &fs_native_ops) {
      if (m_pContainer) {
        char full[FS_PATH_MAX];
        if (fs_native_resolve(m_pContainer, m_strPath, full, sizeof full) != 0)
          return Fail("Bad path %s", (LPCSTR)m_strPath), none;
        return CString(full);
      }
      return m_strPath;
    }
    CString target = join(out, last_part(m_strPath), '\\');
    if (!TakeOut(root, m_pContainer, target, m_strPath, 0, chosen)) return none;
    return target;
  }

  if (m_nKind == PACKAGE_COLLECTION) {
    if (depth >= kMaxDepth) return Fail("A collection inside a package is not opened"), none;
    if (!plain_part(safe_title)) return Fail("Bad game title \"%s\"", title ? title : ""), none;
    const CString folder = safe_folder(game_folder);
    CString answer;
    fs_system* mem = fs_mem_ops.open(m_pContext, nullptr, "GAME", 0, nullptr);
    if (!mem) return Fail("Out of memory"), none;
    CGamePackage nested;
    CString zip_name = find_top_entry(m_pFS, safe_title + ".zip", 0);
    int opened = 0;
    if (!zip_name.IsEmpty() && fs_copy_file(mem, m_pFS, zip_name, zip_name, nullptr)) {
      opened = nested.Open(m_pContext, zip_name, mem, 0);
    } else if (m_pFS->ops == &fs_native_ops) {
      // The type's folder as the converter makes it, else the type taken as a path.
      CString path = join(join(m_pFS->path, safe_type_folder(game_folder), '\\'), safe_title, '\\');
      opened = nested.Open(m_pContext, path, nullptr, 0);
      if (!opened) {
        path = join(join(m_pFS->path, folder, '\\'), safe_title, '\\');
        opened = nested.Open(m_pContext, path, nullptr, 0);
      }
    }
    if (!opened) {
      Fail("Game \"%s\" not found in %s", (LPCSTR)safe_title, (LPCSTR)m_strPath);
    } else if (nested.m_nKind == PACKAGE_COLLECTION) {
      Fail("%s holds a collection, not a game", (LPCSTR)safe_title);
    } else {
      answer = nested.ExtractDepth(title, output_folder, nullptr, depth + 1, chosen);
      if (answer.IsEmpty()) m_strError = nested.m_strError;
    }
    nested.Close();   // before its container
    release(&mem);
    return answer;
  }

  // Kinds 1 and 2.
  const int count = (int)m_disks.GetSize();
  if (count == 0) {
    CString name = safe_title.IsEmpty() ? base : safe_title;
    CString target = join(out, name + ".dsk", '\\');
    if (!TakeOut(root, m_pFS, target, "", 1, chosen)) return none;
    return target;
  }
  CString first;
  for (int n = 0; n < count; n++) {
    const CString& disk = m_disks[n];
    CString number;
    number.Format("%s %d.dsk", (LPCSTR)base, n + 1);
    CString target = join(out, number, '\\');
    if (n == 0) first = target;
    if (!TakeOut(root, m_pFS, target, disk, is_disk_folder_name(disk, 0) != 0, chosen)) return none;
  }
  return first;
}

// --- file_id.diz -----------------------------------------------------------------------------

int read_file_id_diz(CGamePackage* package, CString& text) {
  text.Empty();
  if (!package || !package->m_pFS) return 0;
  fs_system* fs = package->m_pFS;
  CString name = find_top_entry(fs, kDizName, 0);
  if (name.IsEmpty()) return 0;
  fs_file* f = fs->ops->open_file(fs, name, FS_MODE_READ, nullptr);
  if (!f) return 0;
  // Read to the end, never more than the cap, whatever length the archive claims.
  char* buffer = (char*)malloc(DIZ_READ_LIMIT + 1);
  size_t got = 0;
  if (buffer) {
    while (got < DIZ_READ_LIMIT) {
      size_t n = f->ops->read(f, buffer + got, DIZ_READ_LIMIT - got);
      if (n == 0) break;
      got += n;
    }
    text = CString(buffer, (int)got);
    free(buffer);
  }
  f->ops->close(&f);
  return buffer != nullptr;
}

int parse_file_id_diz(DizParsed* parsed) {
  for (auto& v : parsed->values) v = nullptr;
  if (parsed->text.IsEmpty()) return 0;
  char loaded[512];
  int n = ::LoadStringA(AfxGetResourceHandle(), kDizLabelsString, loaded, (int)sizeof(loaded));
  CString labels(n > 0 ? loaded : kDizLabels);
  labels.MakeUpper();
  char* text = parsed->text.GetBuffer(0);
  // Step 1: find every value (all searches before any cut).
  int start = 0;
  for (int i = 0; i < 12; i++) {
    int end = labels.Find('\n', start);
    CString label = end < 0 ? labels.Mid(start) : labels.Mid(start, end - start);
    start = end + 1;
    CString key;
    key.Format("%s%s:", "\n", (LPCSTR)label);
    char* at = strstr(text, key);
    if (!at) continue;
    at += key.GetLength();
    while (*at == ' ' || *at == '\t') at++;
    parsed->values[i] = at;
  }
  // Step 2: cut each value at its line end, without trailing blanks; "?" means empty.
  for (auto& value : parsed->values) {
    if (!value) continue;
    char* p = const_cast<char*>(value);
    size_t n = strcspn(p, "\r\n");
    while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t')) n--;
    p[n] = 0;
    if (strcmp(p, "?") == 0) p[0] = 0;
  }
  return 1;
}

int write_file_id_diz(LPCSTR text, CGamePackage* package, LPCSTR folder, time_t time) {
  if (!package || !package->m_pFS || !text) return 0;
  fs_system* fs = package->m_pFS;
  CString name = folder && *folder ? join(folder, kDizName, '\\') : CString(kDizName);
  fs_info info;
  memset(&info, 0, sizeof info);
  info.created = info.accessed = info.written = time;
  info.attributes = FS_ATTR_ARCHIVE;
  fs_file* f = fs->ops->open_file(fs, name, FS_MODE_MAKE, &info);
  if (!f) return 0;
  size_t length = strlen(text);
  int ok = length == 0 || f->ops->write(f, text, length) == length;
  f->ops->close(&f);
  // Not every backend applies the times given at open; stamp the closed file as well.
  if (ok && time && fs->ops->set_time) fs->ops->set_time(fs, name, time);
  return ok;
}

// --- CGameCollection -------------------------------------------------------------------------

CGameCollection::CGameCollection() : m_pMemFS(nullptr) { memset(&m_io, 0, sizeof m_io); }

CGameCollection::~CGameCollection() { CGameCollection::Close(); }

void CGameCollection::Close() {
  CGamePackage::Close();
  if (m_table.IsOpen()) m_table.Close();
  release(&m_pMemFS);
}

int CGameCollection::Open(fs_context* context, LPCSTR path, fs_system* container, int create) {
  Close();
  // A collection's "tarnbox.dbf" stands for the folder that holds it.
  CString target = path ? path : "";
  const int cut = target.GetLength() - (int)strlen(kDatabaseName);
  if (!create && cut > 0 && target.Mid(cut).CompareNoCase(kDatabaseName) == 0 &&
      (target[cut - 1] == '\\' || target[cut - 1] == '/')) {
    target = target.Left(cut - 1);
    if (target.GetLength() == 2 && target[1] == ':') target += '\\';
  }
  int result = CGamePackage::Open(context, target, container, create);
  if (!result || create || m_nKind != PACKAGE_COLLECTION) return result;
  m_pMemFS = fs_mem_ops.open(m_pContext, nullptr, "DATABASE", 0, nullptr);
  if (!m_pMemFS) return result;
  fs_stream_table(&m_io, m_pMemFS);
  // The table and, when present, its memo file: "tarnbox.d*" at the top level.
  fs_info info;
  fs_find* find = m_pFS->ops->find_first(m_pFS, "*", &info);
  if (find) {
    do {
      if (info.attributes & FS_ATTR_FOLDER) continue;
      if (fs_wildcard_match(info.name, "tarnbox.d*", 1))
        fs_copy_file(m_pMemFS, m_pFS, info.name, info.name, nullptr);
    } while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
  }
  m_table.OpenListed(kDatabaseName, &m_io, 0, 1);
  return result;
}
