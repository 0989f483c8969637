// The disk-image backend of vennkit (fs_dsk_ops): a CP/M disk inside a file of a container file
// system, or a new empty disk in memory, behind the common fs_system_ops / fs_file_ops tables.
// Callers reach it only through those tables (frontend packages, batch tools, console shell).
//
// The image is loaded whole at open and edited in memory; release writes it back into the
// container when anything changed (in a native folder through a scratch file that then
// replaces the image, unless another program changed the image since it was opened) and
// counts a failed write-back (fs_write_failures).  Another program's change is told by the
// file's size, write time and index, and by a checksum of its bytes (zlib's crc32), which
// shows a rewrite of the same size within one step of the file system's clock.  Names use
// '/' (and accept '\'): "NAME.EXT" for user 0, "u/NAME.EXT" for the other users, so each user
// area lists as a folder named by its number.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

#include "cpm_fs.h"
#include "vennkit.h"

namespace {

// An image file in a native folder as the system sees it: its size, write time and (where the
// file can be opened for no access, which another program's sharing never refuses) the
// volume and index that tell a file put in its place (a copy moved over it) from the file
// itself.
struct file_stamp {
  int known, indexed;
  DWORD size_high, size_low, volume, index_high, index_low;
  FILETIME written;
};

struct dsk_fs {
  cpm_directory *dir;
  stream_table cpm_st;  // the CP/M stream table over dir
  file_stamp opened;    // the image file when it was opened (native folders only)
  int summed;           // the image file's bytes were all read at open, and sum is their crc32
  uint32_t sum;
};

dsk_fs *data_of(fs_system *fs) { return fs ? (dsk_fs *)fs->data : nullptr; }
cpm_directory *dir_of(fs_system *fs) {
  dsk_fs *d = data_of(fs);
  return d ? d->dir : nullptr;
}

// A growing heap buffer behind a stream_table, so an image is serialised completely before
// its container file is opened for replacement.
struct heap_out {
  uint8_t *bytes;
  size_t size, capacity;
  int failed;
};
unsigned long heap_write(void *, void *h, const void *buf, unsigned long n) {
  heap_out *o = (heap_out *)h;
  if (o->size + n > o->capacity) {
    size_t cap = o->capacity ? o->capacity * 2 : 65536;
    while (cap < o->size + n) cap *= 2;
    uint8_t *p = (uint8_t *)realloc(o->bytes, cap);
    if (!p) {
      o->failed = 1;
      return 0;
    }
    o->bytes = p;
    o->capacity = cap;
  }
  memcpy(o->bytes + o->size, buf, n);
  o->size += n;
  return n;
}

// Writes all bytes to a new file of that name in the container and closes it; 1 when every
// byte was written and the close completed the file.
int write_file(fs_system *container, const char *name, const heap_out &out) {
  stream_table st;
  fs_stream_table(&st, container);
  void *h = st.open(st.opaque, name, FS_MODE_MAKE);
  if (!h) return 0;
  int ok = st.write(st.opaque, h, out.bytes, (unsigned long)out.size) == out.size;
  if (st.error && st.error(st.opaque, h)) ok = 0;
  if (st.close(st.opaque, h) != 0) ok = 0;
  return ok;
}

// The stamp of a file in a native folder; known is 0 when the file cannot be reached.  Other
// containers (archives, memory, FTP) keep no write time fine enough to tell a change by, so
// their images are never stamped.
file_stamp stamp_of(fs_system *container, const char *name) {
  file_stamp s;
  memset(&s, 0, sizeof s);
  char full[FS_PATH_MAX];
  if (!container || container->ops != &fs_native_ops || fs_native_resolve(container, name, full, sizeof full) != 0)
    return s;
  HANDLE h = CreateFileA(full, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  BY_HANDLE_FILE_INFORMATION i;
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &i)) {
    s.known = s.indexed = 1;
    s.size_high = i.nFileSizeHigh, s.size_low = i.nFileSizeLow, s.written = i.ftLastWriteTime;
    s.volume = i.dwVolumeSerialNumber, s.index_high = i.nFileIndexHigh, s.index_low = i.nFileIndexLow;
  } else if (GetFileAttributesExA(full, GetFileExInfoStandard, &a)) {
    s.known = 1;
    s.size_high = a.nFileSizeHigh, s.size_low = a.nFileSizeLow, s.written = a.ftLastWriteTime;
  }
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return s;
}

// A stream table over a container's that sums every byte read (zlib's crc32).  failed: a read
// failed or the stream reports a failure.
struct summed_read {
  stream_table inner, table;
  uint32_t sum;
  int failed;
};
unsigned long summed_read_bytes(void *opaque, void *h, void *buf, unsigned long n) {
  summed_read *s = (summed_read *)opaque;
  unsigned long got = s->inner.read(s->inner.opaque, h, buf, n);
  if (got > n) got = 0, s->failed = 1;
  s->sum = (uint32_t)crc32(s->sum, (const Bytef *)buf, (uInt)got);
  return got;
}
void summed_start(summed_read *s, fs_system *container) {
  memset(s, 0, sizeof *s);
  fs_stream_table(&s->inner, container);
  s->table = s->inner;
  s->table.read = summed_read_bytes;
  s->table.opaque = s;
  s->sum = (uint32_t)crc32(0L, Z_NULL, 0);
}
// Reads the rest of the file into the sum (the image reader stops after the last track) and
// closes it; 1 when every byte was read.
int summed_finish(summed_read *s, void *h) {
  uint8_t rest[16384];
  while (summed_read_bytes(s, h, rest, sizeof rest) > 0) {
  }
  if (s->inner.error && s->inner.error(s->inner.opaque, h)) s->failed = 1;
  s->inner.close(s->inner.opaque, h);
  return !s->failed;
}

// The crc32 of a whole file in the container; 0 when it cannot be read through.
int sum_of(fs_system *container, const char *name, uint32_t *sum) {
  summed_read s;
  summed_start(&s, container);
  void *h = s.inner.open(s.inner.opaque, name, FS_MODE_READ);
  if (!h || !summed_finish(&s, h)) return 0;
  *sum = s.sum;
  return 1;
}

// Loads an image from the container and sums the whole file it was read from, so the bytes
// read can be told from the file's at write-back; *summed is 0 when some byte was not read.
// A file that is no image is not read on.
cpm_directory *load_summed(fs_system *container, const char *name, time_t written, int *summed, uint32_t *sum) {
  summed_read s;
  summed_start(&s, container);
  void *h = s.inner.open(s.inner.opaque, name, FS_MODE_READ);
  if (!h) return nullptr;
  dsk_image *img = dsk_read_stream(h, &s.table);
  if (!img) {
    s.inner.close(s.inner.opaque, h);
    return nullptr;
  }
  *summed = summed_finish(&s, h);
  *sum = s.sum;
  cpm_directory *dir = cpm_open_directory(img, written);
  if (!dir) dsk_free(img);
  return dir;
}

// Whether the image file was changed since it was opened: it is there, and its size, write
// time or index is no longer the one seen at open, or its bytes no longer sum to those read at
// open (a rewrite of the same size within one clock step).  A file that is gone, or cannot be
// read now, loses nothing when written (a held file refuses the move that replaces it).
bool changed_since_open(fs_system *fs, const file_stamp &now) {
  const dsk_fs *d = data_of(fs);
  const file_stamp &opened = d->opened;
  if (!opened.known || !now.known) return false;
  if (opened.size_high != now.size_high || opened.size_low != now.size_low ||
      CompareFileTime(&opened.written, &now.written) != 0)
    return true;
  if (opened.indexed && now.indexed &&
      (opened.volume != now.volume || opened.index_high != now.index_high || opened.index_low != now.index_low))
    return true;
  uint32_t sum = 0;
  return d->summed && sum_of(fs->container, fs->path, &sum) && sum != d->sum;
}

// Writes the image back under its path in the container; 1 on success.  In a native folder
// the image goes to a scratch file beside it first (fs_native_scratch_name: unique, so no
// file of the user's is overwritten and two writers never share one), which then replaces the
// old image in one move: a failed write leaves the old image whole; a move that fails (another
// program holds the image) keeps the new image under its scratch name (fs_replace_note).
// An image that another program changed since it was opened (another session wrote it back,
// a tool rewrote it) is not replaced either: its file keeps that program's bytes, the new
// image is kept under its scratch name, and the note says so.  Other containers (an archive
// being written, memory) have no such move and are written in place.
int write_back(fs_system *fs) {
  heap_out out = {nullptr, 0, 0, 0};
  stream_table mem;
  memset(&mem, 0, sizeof mem);
  mem.write = heap_write;
  int ok = dsk_write_stream(dir_of(fs)->image, &out, &mem) && !out.failed;
  fs_system *c = fs->container;
  if (ok && c->ops == &fs_native_ops) {
    char full[FS_PATH_MAX], scratch[FS_PATH_MAX];
    ok = fs_native_resolve(c, fs->path, full, sizeof full) == 0 &&
         fs_native_scratch_name(full, scratch, sizeof scratch) == 0;
    // A read-only image is not replaced (Windows refuses the move; not every file system does).
    DWORD attrs = ok ? GetFileAttributesA(full) : INVALID_FILE_ATTRIBUTES;
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY)) ok = 0;
    if (ok) {
      if (!write_file(c, scratch, out)) {
        DeleteFileA(scratch);
        ok = 0;
      } else if (changed_since_open(fs, stamp_of(c, fs->path))) {
        fs_set_replace_note("%s was changed by another program since it was opened and is not replaced; the new "
                            "file is kept as %s", full, scratch);
        ok = 0;
      } else {
        ok = fs_native_replace(scratch, full) == 0;
      }
    }
  } else if (ok) {
    ok = write_file(c, fs->path, out);
  }
  free(out.bytes);
  return ok;
}

// New empty disks by kind: 1 data, 2 data with 42 tracks, 3 system interleaved, 4 system in
// sequence; all 9 sectors of 512 bytes.
struct new_disk_kind {
  int tracks;
  const uint8_t *order;
};
const new_disk_kind new_disk_kinds[] = {
    {40, dsk_order_data}, {42, dsk_order_data}, {40, dsk_order_system}, {40, dsk_order_system_seq}};

void trim_path(char *path) {
  size_t n = strlen(path);
  while (n > 0 && (path[n - 1] == '\\' || path[n - 1] == '/' || path[n - 1] == ' ')) path[--n] = 0;
}

fs_system *attach(fs_context *context, fs_system *container, const char *path, cpm_directory *dir) {
  dsk_fs *d = (dsk_fs *)calloc(1, sizeof(dsk_fs));
  fs_system *fs = fs_system_new();
  if (!d || !fs) {
    free(d);
    free(fs);
    return nullptr;
  }
  d->dir = dir;
  cpm_stream_table(dir, &d->cpm_st);
  fs->context = context;
  fs->container = container;
  fs->ops = &fs_dsk_ops;
  snprintf(fs->path, sizeof fs->path, "%s", path);
  fs->separator = '/';
  fs->data = d;
  return fs;
}

fs_system *dsk_open(fs_context *context, fs_system *container, const char *path, int kind,
                    const char *) {
  if (!path) return nullptr;
  if (!container && context) container = context->root;
  if (!context && container) context = container->context;
  char name[FS_PATH_MAX];
  // A name cut to fit would open, and at release write back into, another file.
  if (snprintf(name, sizeof name, "%s", path) >= (int)sizeof name) return nullptr;
  trim_path(name);
  cpm_directory *dir = nullptr;
  file_stamp opened;
  memset(&opened, 0, sizeof opened);
  int summed = 0;
  uint32_t sum = 0;
  if (kind == 0) {
    if (!container) return nullptr;
    fs_info info;
    memset(&info, 0, sizeof info);
    if (container->ops->stat(container, name, &info) != 0) return nullptr;
    // Taken before the bytes are read: a change while they are read shows at write-back.
    opened = stamp_of(container, name);
    if (opened.known) {
      dir = load_summed(container, name, info.written, &summed, &sum);
    } else {
      stream_table st;
      fs_stream_table(&st, container);
      dir = cpm_open_stream(name, &st, info.written);
    }
    if (!dir) return nullptr;
    if (info.attributes & FS_ATTR_READONLY) dir->read_only = 1;
  } else if (kind >= 1 && kind <= 4) {
    const new_disk_kind &k = new_disk_kinds[kind - 1];
    dsk_image *img = dsk_create(k.tracks, 9, 512, k.order);
    if (!img) return nullptr;
    dir = cpm_open_directory(img, time(nullptr));
    if (!dir) {
      dsk_free(img);
      return nullptr;
    }
  } else {
    return nullptr;
  }
  // Read-only follows the chain outward: the first read-only container makes this one so.
  for (fs_system *c = container; c && !dir->read_only; c = c->container) {
    if (c->ops && c->ops->is_readonly && c->ops->is_readonly(c)) dir->read_only = 1;
  }
  fs_system *fs = attach(context, container, name, dir);
  if (!fs) cpm_close(&dir);
  else {
    data_of(fs)->opened = opened;
    data_of(fs)->summed = summed;
    data_of(fs)->sum = sum;
  }
  return fs;
}

void end_fs(fs_system *fs, uint8_t **detached) {
  dsk_fs *d = data_of(fs);
  if (d) {
    if (detached)
      *detached = cpm_close_detach(&d->dir);
    else
      cpm_close(&d->dir);
    free(d);
  }
  free(fs);
}

void dsk_release(fs_system **pfs) {
  fs_system *fs = fs_drop_ref(pfs);
  if (!fs) return;
  cpm_directory *dir = dir_of(fs);
  // Only an image with a container is written back, and never one that is read-only there
  // (nothing could have been changed in it anyway: writes are refused).
  // A failed write-back is counted, so whoever releases the image can tell (release itself
  // returns nothing).
  if (dir && fs->container && !dir->read_only && (fs->modified || dir->dirty) && !write_back(fs))
    fs_note_write_failure();
  end_fs(fs, nullptr);
}

fs_system *dsk_open_buffer(fs_context *context, void *bytes, size_t size) {
  if (!bytes || size > 0x7FFFFFFF) return nullptr;
  cpm_directory *dir = cpm_open_buffer((uint8_t *)bytes, (int)size, time(nullptr));
  if (!dir) return nullptr;
  fs_system *fs = attach(context, nullptr, "MEMORY", dir);
  if (!fs) {
    cpm_close_detach(&dir);  // the caller keeps its bytes when the open fails
    return nullptr;
  }
  return fs;
}

void *dsk_detach(fs_system **pfs) {
  if (!pfs || !*pfs) return nullptr;
  fs_system *fs = *pfs;
  *pfs = nullptr;
  uint8_t *bytes = nullptr;
  end_fs(fs, &bytes);
  return bytes;
}

int dsk_is_readonly(fs_system *fs) { return dir_of(fs) ? dir_of(fs)->read_only : 1; }

int dsk_check(fs_system *fs) { return cpm_check_integrity(dir_of(fs)) == 0; }

// A user number 0-15, optionally followed by separators.
int user_folder(const char *name) {
  if (!name || name[0] < '0' || name[0] > '9') return -1;
  int u = 0, i = 0;
  while (name[i] >= '0' && name[i] <= '9' && i < 3) u = u * 10 + (name[i++] - '0');
  while (name[i] == '/' || name[i] == '\\') i++;
  return (name[i] == 0 && u <= 15) ? u : -1;
}

int dsk_make_dir(fs_system *fs, const char *name, time_t) {
  if (dsk_is_readonly(fs) || user_folder(name) < 0) return -1;
  fs_changed(fs, name);
  return 0;
}

int dsk_rename(fs_system *fs, const char *old_name, const char *new_name) {
  if (cpm_rename(dir_of(fs), old_name, new_name) != 0) return -1;
  fs_changed(fs, old_name);
  fs_changed(fs, new_name);
  return 0;
}

int dsk_remove(fs_system *fs, const char *name, int) {
  if (cpm_delete(dir_of(fs), name) != 0) return -1;
  fs_changed(fs, name);
  return 0;
}

// Raw search for the filtered listing: every file under its whole name ("u/NAME" for users
// other than 0); the filtered listing applies the pattern and derives the user folders.
void *search_first(void *source, const char *, fs_info *info) {
  cpm_directory *dir = dir_of((fs_system *)source);
  cpm_find_state *state = (cpm_find_state *)calloc(1, sizeof(cpm_find_state));
  if (!state) return nullptr;
  if (cpm_find_first(state, dir, info) != 0) {
    free(state);
    return nullptr;
  }
  return state;
}
int search_next(void *search, fs_info *info) { return cpm_find_next((cpm_find_state *)search, info); }
void search_close(void *search) { free(search); }
const fs_find_table dsk_find_table = {search_first, search_next, search_close};

fs_find *dsk_find_first(fs_system *fs, const char *pattern, fs_info *info) {
  if (!pattern) return nullptr;
  fs_array_listing *list = nullptr;
  fs_info first;
  if (fs_find_filtered(fs, pattern, &first, &list, &dsk_find_table, 1, '/', 0) != 0) return nullptr;
  char folder[FS_PATH_MAX];
  fs_pattern_folder(pattern, folder, sizeof folder);
  return fs_find_from_array(fs, folder, list, info);
}

int dsk_stat(fs_system *fs, const char *name, fs_info *info) {
  if (!name) return -1;
  if (!*name) {
    if (info) {
      memset(info, 0, sizeof *info);
      info->attributes = FS_ATTR_FOLDER;
    }
    return 0;
  }
  // A file is found by its packed name, as opening it would; anything else (a user folder, a
  // pattern) by the filtered listing.
  if (!strchr(name, '*') && !strchr(name, '?')) {
    cpm_file *f = cpm_find_file(dir_of(fs), name);
    if (f) {
      if (info) {
        cpm_file_info(f, info);
        const char *slash = strrchr(info->name, '/');
        if (slash) memmove(info->name, slash + 1, strlen(slash + 1) + 1);
      }
      return 0;
    }
  }
  fs_info found;
  fs_find *find = dsk_find_first(fs, name, &found);
  if (!find) return -1;
  if (info) *info = found;
  fs_find_close(&find);
  return 0;
}

int dsk_print_info(fs_system *fs, const char *path, fs_file *output) {
  if (!output && fs->context) output = fs->context->console_out;
  return cpm_print_info(dir_of(fs), path, fs_printf_to, output);
}

int dsk_set_time(fs_system *, const char *, time_t) { return -1; }

int dsk_volume_name(fs_system *, char *buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  snprintf(buffer, size, "%s", "dsk");
  return (int)strlen(buffer);
}

int dsk_free_space(fs_system *, int64_t *, int64_t *) { return -1; }

// ---- files

cpm_stream *stream_of(fs_file *file) { return (cpm_stream *)file->handle; }

int dsk_file_printf(fs_file *, const char *, va_list) { return 0; }

int dsk_file_stat(fs_file *file, fs_info *info) {
  if (!info) return 0;
  cpm_file_info(stream_of(file)->file, info);
  return 0;
}

int64_t dsk_file_length(fs_file *file) { return stream_of(file)->size; }

int dsk_file_name(fs_file *file, char *buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  cpm_listing_name(stream_of(file)->file, buffer, (int)size);
  return (int)strlen(buffer);
}

int dsk_file_eof(fs_file *file) {
  cpm_stream *s = stream_of(file);
  return s->position >= s->size;
}

int dsk_file_set_time(fs_file *, time_t) { return -1; }

const fs_file_ops dsk_file_ops = {
    fs_shared_close, fs_shared_read, fs_shared_write,  fs_shared_seek, fs_shared_read_line,
    fs_shared_tell,  dsk_file_printf, dsk_file_stat,   dsk_file_length, dsk_file_name,
    dsk_file_eof,    nullptr,         dsk_file_set_time};

fs_file *dsk_open_file(fs_system *fs, const char *name, int mode, const fs_info *info) {
  dsk_fs *d = data_of(fs);
  if (!d || !name) return nullptr;
  void *h = d->cpm_st.open(d->cpm_st.opaque, name, mode);
  if (!h) return nullptr;
  fs_file *file = fs_file_new(fs, &dsk_file_ops, &d->cpm_st, h, name);
  if (!file) {
    d->cpm_st.close(d->cpm_st.opaque, h);
    return nullptr;
  }
  if (mode & (FS_MODE_WRITE | FS_MODE_CREATE)) {
    fs->modified = 1;
    if (info) cpm_set_attributes((cpm_stream *)h, (int)info->attributes);
    fs_changed(fs, name);
  }
  return file;
}

}  // namespace

int fs_dsk_room(fs_system* fs, const char* replaced, int64_t size) {
  if (!fs || fs->ops != &fs_dsk_ops || !dir_of(fs)) return -1;
  return cpm_room(dir_of(fs), replaced, size);
}

int fs_dsk_cut_short(fs_system* fs) {
  if (!fs || fs->ops != &fs_dsk_ops || !dir_of(fs) || !dir_of(fs)->image) return -1;
  return dir_of(fs)->image->cut ? 1 : 0;
}

const fs_system_ops fs_dsk_ops = {
    dsk_open,      dsk_release,    dsk_open_buffer, dsk_detach,     dsk_is_readonly,
    dsk_check,     dsk_make_dir,   dsk_rename,      dsk_remove,     dsk_stat,
    nullptr,       dsk_print_info, dsk_set_time,    dsk_find_first, dsk_volume_name,
    dsk_free_space, nullptr,       dsk_open_file};
