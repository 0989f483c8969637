// road.cpp - the window-free logic of one request (see road.h).
#include "road.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

#include "basic_lister.h"
#include "profile_store.h"
#include "uihelpers.h"

namespace {

const char kSystemTracks[] = "SYSTEMTRACKS";
const int kRunToken = 0xCA;  // RUN in the keyword table

CString JoinPath(LPCSTR folder, LPCSTR name) {
  CString s = folder ? folder : "";
  if (!s.IsEmpty() && s[s.GetLength() - 1] != '\\' && s[s.GetLength() - 1] != '/') s += '\\';
  return s + name;
}

// The last name part of an archive member (after the last '/' or '\').
CString LastNamePart(LPCSTR name) {
  const char* p = name;
  for (const char* q = name; *q; q++)
    if (*q == '/' || *q == '\\') p = q + 1;
  return p;
}

CString ExtensionOf(LPCSTR name) {
  const char* dot = strrchr(name, '.');
  return dot ? CString(dot + 1) : CString();
}

CString WithoutExtension(LPCSTR name) {
  const char* dot = strrchr(name, '.');
  return dot ? CString(name, (int)(dot - name)) : CString(name);
}

// The first member (in the archive's order, folders entered as they come) whose extension is
// "dsk"; empty when there is none.
CString FirstDiskMember(fs_system* zip, const CString& folder, int depth) {
  if (depth > 16) return CString();
  fs_info info;
  CString pattern = folder.IsEmpty() ? CString("*") : folder + "/*";
  fs_find* find = zip->ops->find_first(zip, pattern, &info);
  CString found;
  if (!find) return found;
  do {
    CString name = folder.IsEmpty() ? CString(info.name) : folder + "/" + info.name;
    if (info.attributes & FS_ATTR_FOLDER) {
      if (fs_is_dot(info.name)) continue;
      found = FirstDiskMember(zip, name, depth + 1);
    } else if (ExtensionOf(info.name).CompareNoCase("dsk") == 0) {
      found = name;
    }
  } while (found.IsEmpty() && fs_find_next(find, &info) == 0);
  fs_find_close(&find);
  return found;
}

// Why the file `path` of the context's root is no disk image to hand to an emulator, as
// vennkit tells when it opens it; empty when it is one.
CString WhyNoDiskImage(fs_context* context, const CString& path, int64_t size) {
  if (size == 0) return "0 bytes";
  fs_system* root = context->root;
  fs_system* disk = fs_dsk_ops.open(context, root, path, 0, nullptr);
  if (!disk) {
    fs_file* file = root->ops->open_file(root, path, FS_MODE_READ, nullptr);
    if (!file) return "it cannot be read";
    file->ops->close(&file);
    return "not a disk image";
  }
  const int cut = fs_dsk_cut_short(disk);
  disk->ops->release(&disk);  // nothing changed: nothing is written back
  return cut > 0 ? "cut short" : "";
}

// One drive's image; 0 on failure (failure->missing_disk set for a missing built-in disk).
int PrepareOne(fs_context* context, const drive_source& src, LPCSTR output, CString& image,
               prepare_failure* failure, HMODULE module, const chosen_output* chosen) {
  fs_system* root = context->root;
  int valid = 1;
  CString name = builtin_disk_name(src.entry, &valid);
  if (!name.IsEmpty()) {
    // The resource is opened first: a name the program does not carry makes no file.
    fs_system* zip = valid ? fs_open_resource(context, &fs_zip_ops, name, "zip", module) : nullptr;
    if (!zip) {
      failure->missing_disk = name;
      return 0;
    }
    CString target = JoinPath(output, name + ".dsk");
    // In a folder the user chose, an image of that name is the user's (a game may have saved
    // into it): it is used as it is.  A file of that name that is no disk image (empty, cut
    // short by a write that broke off, another program's) is asked about first: Yes makes the
    // disk anew in its place, No starts nothing and leaves the file as it is.
    fs_info info;
    if (chosen && root->ops->stat(root, target, &info) == 0 && !(info.attributes & FS_ATTR_FOLDER)) {
      const CString why = WhyNoDiskImage(context, target, info.size);
      if (why.IsEmpty()) {
        zip->ops->detach(&zip);
        image = target;
        return 1;
      }
      if (!chosen->remake_disk || !chosen->remake_disk(target, why)) {
        zip->ops->detach(&zip);
        image = target;
        failure->declined = 1;
        return 0;
      }
    }
    // A new 40-track data disk, written when it is released: an image of that name left by an
    // earlier run is no copy of this one unless that write completed.
    fs_system* disk = fs_dsk_ops.open(context, root, target, 1, nullptr);
    int ok = disk && fs_copy_files(disk, "", zip, "*.*", nullptr);
    if (disk) {
      disk->modified = 1;
      const unsigned failures = fs_write_failures();
      disk->ops->release(&disk);
      if (fs_write_failures() != failures) {
        failure->reason.Format("Failed to write %s", (LPCSTR)target);
        ok = 0;
      }
    }
    zip->ops->detach(&zip);
    if (!ok) return 0;
    image = target;
    return 1;
  }
  if (src.package && src.package->m_pFS) {
    image = src.package->ExtractDisks(src.title, output, src.folder.IsEmpty() ? nullptr : (LPCSTR)src.folder, chosen);
    if (image.IsEmpty()) failure->reason = src.package->GetError();
    return !image.IsEmpty();
  }
  fs_system* zip = src.entry.IsEmpty() ? nullptr : fs_zip_ops.open(context, nullptr, src.entry, 0, nullptr);
  if (!zip) {
    image = src.entry;
    return !image.IsEmpty();
  }
  CString member = FirstDiskMember(zip, CString(), 0);
  int ok = 0;
  if (!member.IsEmpty()) {
    // Only the member's last name part: a stored "../../X.DSK" stays in the output folder.
    CString target = JoinPath(output, LastNamePart(member));
    struct Copy {
      fs_system* zip;
      const CString& member;
    } copy = {zip, member};
    auto make = [](void* data, fs_system* fs, const CString& path) {
      const Copy* c = (const Copy*)data;
      return fs_copy_file(fs, c->zip, path, c->member, nullptr);
    };
    if (settle_output_image(root, target, chosen, make, &copy, &failure->reason)) {
      image = target;
      ok = 1;
    }
  }
  zip->ops->release(&zip);
  return ok;
}

}  // namespace

CString builtin_disk_name(LPCSTR entry, int* valid) {
  if (valid) *valid = 1;
  int n = entry ? (int)strlen(entry) : 0;
  if (n < 3 || entry[0] != '<' || entry[n - 1] != '>') return CString();
  CString name(entry + 1, n - 2);
  name.MakeUpper();
  for (int i = 0; i < name.GetLength(); i++) {
    char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      if (valid) *valid = 0;
      break;
    }
  }
  return name;
}

int prepare_drive_images(fs_context* context, const drive_source sources[2], LPCSTR output_folder,
                         int short_paths, CString images[2], prepare_failure* failure, HMODULE module,
                         const chosen_output* chosen) {
  prepare_failure ignored;
  if (!failure) failure = &ignored;
  failure->drive = -1;
  failure->missing_disk.Empty();
  failure->reason.Empty();
  failure->declined = 0;
  if (!context || !context->root) return 0;
  for (int d = 0; d < 2; d++) {
    if (!sources[d].enabled) continue;
    images[d].Empty();
    if (!PrepareOne(context, sources[d], output_folder, images[d], failure, module, chosen)) {
      failure->drive = d;
      return 0;
    }
    if (short_paths) images[d] = GetShortPathNameStr(images[d]);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Images in a chosen output folder.

CString changed_image_question(LPCSTR image, int causes) {
  const char* why;
  // The image holds what a game may have saved: Yes keeps it, No loses it.
  const char* answers =
      "Yes runs the image as it is and keeps its changes.\nNo replaces it with the package's copy: any changes in "
      "the image are lost.";
  switch (causes & (IMAGE_CHANGED | PACKAGE_COPY_CHANGED)) {
    case IMAGE_CHANGED:
      why = "has changed since it was taken out of the package (a game may have saved into it).";
      break;
    case PACKAGE_COPY_CHANGED:
      why = "is as it was taken out of the package, but the package's copy of it has changed since (a newer "
            "version of the package?).";
      // Nothing was saved into it: the choice is between the older image and the newer copy.
      answers = "Yes runs the older image as it is.\nNo replaces it with the package's newer copy.";
      break;
    case IMAGE_CHANGED | PACKAGE_COPY_CHANGED:
      why = "has changed since it was taken out of the package (a game may have saved into it), and so has the "
            "package's copy of it (a newer version of the package?).";
      break;
    default:
      why = "differs from the package's copy of it: a game may have saved into the image, or the package may be "
            "a newer version.";
      break;
  }
  CString text;
  text.Format("The disk image\n%s\n%s\n\n%s\n\nRun it as it is?", image ? image : "", why, answers);
  return text;
}

CString remake_disk_question(LPCSTR image, LPCSTR reason) {
  CString text;
  text.Format("The file\n%s\nis no usable disk image (%s).\n\nYes makes the built-in disk anew in its place: the "
              "file's present bytes are lost.\nNo starts nothing and leaves the file as it is.\n\nMake the "
              "built-in disk anew?",
              image ? image : "", reason ? reason : "");
  return text;
}

CString output_image_key(LPCSTR image) {
  CString key = image ? image : "";
  char full[MAX_PATH * 2];
  DWORD n = ::GetFullPathNameA(key, sizeof full, full, nullptr);
  if (n > 0 && n < sizeof full) key = full;
  n = ::GetLongPathNameA(key, full, sizeof full);
  if (n > 0 && n < sizeof full) key = full;
  key.MakeUpper();
  return key;
}

namespace {

// A record as stored: the image's size (8 bytes) and CRC-32 (4), the copy's size and CRC-32,
// then the kept flag (1), all little-endian.
enum { kRecordBytes = 25 };

void PutLittle(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; i++) at[i] = (unsigned char)(value >> (8 * i));
}

uint64_t GetLittle(const unsigned char* at, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; i++) value |= (uint64_t)at[i] << (8 * i);
  return value;
}

}  // namespace

int read_output_image_record(profile_store* store, LPCSTR image, output_image_record* record) {
  unsigned char bytes[kRecordBytes];
  if (!store || !store->read_binary || !record) return 0;
  // A longer value does not fit; a shorter one leaves the kept byte at 0xFF: neither is a record.
  memset(bytes, 0xFF, sizeof bytes);
  if (!store->read_binary(store, output_image_key(image), bytes, sizeof bytes) || bytes[24] > 1) return 0;
  record->image.size = (int64_t)GetLittle(bytes, 8);
  record->image.crc = (uint32_t)GetLittle(bytes + 8, 4);
  record->copy.size = (int64_t)GetLittle(bytes + 12, 8);
  record->copy.crc = (uint32_t)GetLittle(bytes + 20, 4);
  record->kept = bytes[24];
  return 1;
}

int write_output_image_record(profile_store* store, LPCSTR image, const output_image_record* record) {
  unsigned char bytes[kRecordBytes];
  if (!store || !store->write_binary || !record) return 0;
  PutLittle(bytes, (uint64_t)record->image.size, 8);
  PutLittle(bytes + 8, record->image.crc, 4);
  PutLittle(bytes + 12, (uint64_t)record->copy.size, 8);
  PutLittle(bytes + 20, record->copy.crc, 4);
  bytes[24] = record->kept ? 1 : 0;
  return store->write_binary(store, output_image_key(image), bytes, sizeof bytes);
}

static DWORD_PTR shell_exe_type(LPCSTR program) { return ::SHGetFileInfoA(program, 0, nullptr, 0, SHGFI_EXETYPE); }
DWORD_PTR (*exe_type_query)(LPCSTR program) = shell_exe_type;

int is_dos_program(LPCSTR program) {
  if (!program || !*program) return 0;
  DWORD_PTR type = exe_type_query(program);
  return LOWORD(type) == 0x5A4D && HIWORD(type) == 0;
}

// ---------------------------------------------------------------------------------------------
// Runnable files.

int extension_class(LPCSTR extension) {
  if (!extension || !*extension) return 3;
  if (_stricmp(extension, "bas") == 0) return 2;
  if (_stricmp(extension, "bin") == 0) return 1;
  return 0;
}

int name_extension_class(LPCSTR name) {
  const char* dot = name ? strrchr(name, '.') : nullptr;
  return extension_class(dot ? dot + 1 : "");
}

int compare_runnable(LPCSTR a, LPCSTR b, int* any) {
  int ca = name_extension_class(a), cb = name_extension_class(b);
  if (any && (ca != 0 || cb != 0)) *any = 1;
  if (ca != cb) return cb - ca;
  return _stricmp(a, b);
}

int collect_runnable_files(fs_system* image, CStringArray& files) {
  files.RemoveAll();
  if (!image) return 0;
  fs_info info;
  fs_find* find = image->ops->find_first(image, "*", &info);
  if (find) {
    do {
      if (info.attributes & FS_ATTR_FOLDER) continue;
      if ((info.attributes & FS_ATTR_HIDDEN) && _stricmp(info.name, kSystemTracks) != 0) continue;
      if (strchr(info.name, '_')) continue;
      files.Add(info.name);
    } while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
  }
  const int n = (int)files.GetSize();
  if (n == 1) {
    if (name_extension_class(files[0]) != 0) files[0] = WithoutExtension(files[0]);
    return 1;
  }
  int any = 0;
  for (int i = 1; i < n; i++) {  // insertion sort: a disk holds a few dozen names at most
    CString key = files[i];
    int j = i - 1;
    while (j >= 0 && compare_runnable(files[j], key, &any) > 0) {
      files[j + 1] = files[j];
      j--;
    }
    files[j + 1] = key;
  }
  for (int i = 0; i < n; i++)
    if (name_extension_class(files[i]) != 0) any = 1;
  if (!any) return n;
  for (int i = (int)files.GetSize() - 1; i >= 0; i--)
    if (name_extension_class(files[i]) == 0) files.RemoveAt(i);
  if (files.GetSize() == 1) {
    files[0] = WithoutExtension(files[0]);
    return 1;
  }
  for (int i = 0; i < files.GetSize(); i++) {
    int c = name_extension_class(files[i]);
    if (c != 1 && c != 2) continue;
    CString bare = WithoutExtension(files[i]);
    if (FindInStringArray(files, bare, 0, -1, TRUE, FALSE) < 0) files[i] = bare;
  }
  return (int)files.GetSize();
}

CString make_run_line(LPCSTR name, int with_enter, const char* const* keywords) {
  const char* enter = with_enter ? " <enter>" : "";
  CString line;
  if (_stricmp(name, kSystemTracks) == 0) {
    line.Format("|CPM%s", enter);
    return line;
  }
  const char* run = (keywords ? keywords : basic_keywords)[kRunToken];
  line.Format("%s\"%s%s", run ? run : "", name, enter);
  if (with_enter && _stricmp(name, "DISC") == 0) line += "  (Arnor Utopia: Ctrl+NumEnter)";
  return line;
}

CString make_run_text(const CStringArray& files, LPCSTR title, const char* const* keywords) {
  CString text;
  if (files.GetSize() == 0) {
    text.Format("%s\tNo files to run", "\r\n");
    return text;
  }
  text.Format("%s\tTo run \"%s\",%s\ttype this in the emulator window:%s%s\t%s", "\r\n", title ? title : "",
              "\r\n", "\r\n", "\r\n", (LPCSTR)make_run_line(files[0], 1, keywords));
  for (int i = 1; i < files.GetSize(); i++)
    text += CString("\r\n") + "\tor" + "\r\n" + "\t" + make_run_line(files[i], 1, keywords);
  return text;
}

// ---------------------------------------------------------------------------------------------
// Titles and maps.

void capitalise_word(char* text, int length) {
  static const char* const kRoman[] = {"II", "III", "IV", "VI"};
  if (!text || length <= 0) return;
  for (const char* r : kRoman) {
    if ((int)strlen(r) == length && _strnicmp(text, r, length) == 0) {
      for (int i = 0; i < length; i++) text[i] = (char)toupper((unsigned char)text[i]);
      return;
    }
  }
  text[0] = (char)toupper((unsigned char)text[0]);
  for (int i = 1; i < length; i++) text[i] = (char)tolower((unsigned char)text[i]);
}

void normalise_title(CString& title) {
  static const char kBreaks[] = " '(),-./\\:";
  int n = title.GetLength();
  char* buffer = title.GetBuffer(n + 1);
  int start = 0;
  for (int i = 0; i <= n; i++) {
    if (i < n && !strchr(kBreaks, buffer[i])) continue;
    capitalise_word(buffer + start, i - start);
    if (i < n) {
      if (buffer[i] == '/' || buffer[i] == '\\') buffer[i] = '-';
      else if (buffer[i] == ':') buffer[i] = '.';
    }
    start = i + 1;
  }
  title.ReleaseBuffer(n);
}

pairlist* pairlist_new(void) { return (pairlist*)calloc(1, sizeof(pairlist)); }

int pairlist_add(pairlist* list, const char* name, const char* value) {
  if (!list || !name || !value) return 0;
  if (list->count == list->capacity) {
    int capacity = list->capacity + 1024;
    char** names = (char**)realloc(list->names, sizeof(char*) * capacity);
    if (!names) return 0;
    list->names = names;
    char** values = (char**)realloc(list->values, sizeof(char*) * capacity);
    if (!values) return 0;
    list->values = values;
    list->capacity = capacity;
  }
  char* n = _strdup(name);
  char* v = _strdup(value);
  if (!n || !v) {
    free(n);
    free(v);
    return 0;
  }
  list->names[list->count] = n;
  list->values[list->count] = v;
  list->count++;
  return 1;
}

int pairlist_lookup(const pairlist* list, char* buffer, int size) {
  if (!list || !buffer || size <= 0) return 0;
  for (int i = 0; i < list->count; i++) {
    if (_stricmp(list->names[i], buffer) != 0) continue;
    lstrcpynA(buffer, list->values[i], size);
    return 1;
  }
  return 0;
}

void pairlist_free(pairlist** list) {
  if (!list || !*list) return;
  for (int i = 0; i < (*list)->count; i++) {
    free((*list)->names[i]);
    free((*list)->values[i]);
  }
  free((*list)->names);
  free((*list)->values);
  free(*list);
  *list = nullptr;
}

int read_map_section(profile_store* store, LPCSTR section, pairlist** list) {
  if (!store || !list || !store->set_section(store, section)) return 0;
  int added = 0;
  char line[513];
  for (int n = 0; ini_read_section_line(store, n, line, 512); n++) {
    line[512] = 0;
    char* eq = strchr(line, '=');
    if (!eq) continue;
    *eq = 0;
    if (!*list) *list = pairlist_new();
    if (*list && pairlist_add(*list, line, eq + 1)) added++;
  }
  return added;
}
