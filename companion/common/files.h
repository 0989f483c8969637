// The file layer of the companion programs: files through the host table, directory searches,
// paths (full paths, folder and name parts, numbered output names, temp names), reading
// through ZIP archives (a member of an archive opens as a numbered temp file that is deleted
// again when it is closed or at exit) and the CRC-32 and raw inflate under it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "companion_host.h"

// Size of every path buffer of the companion programs.
enum { PATH_SIZE = 260 };

// Files (modes FILE_MODE_* of companion_host.h).  The handle is 0 when the open failed.
file_handle file_open(const char *path, int mode);
file_handle file_create(const char *path);
// Non-zero when the close finished the file (closing no file succeeds).
int file_close(file_handle file);
int file_read(file_handle file, void *buffer, uint32_t count, uint32_t *done);
int file_write(file_handle file, const void *buffer, uint32_t count, uint32_t *done);
// Fails on a read error; *end is set at the end of the file (the byte is then not valid).
int file_read_byte(file_handle file, uint8_t *byte, int *end);
int file_write_byte(file_handle file, uint8_t byte);
int file_seek(file_handle file, int32_t distance, int origin, uint32_t *position);
int file_delete(const char *path);
int file_attributes(const char *path, uint32_t *attributes);
int file_exists(const char *path);

// The current folder, always ending in a backslash.
int dir_get_current(char *out, size_t size);

// Directory searches, one at a time: entries with any attribute outside the mask are skipped.
int find_first(const char *pattern, uint32_t attribute_mask);
int find_next(void);
void find_close(void);
// The record of the entry found last (attributes first, the name at its usual place).
const companion_find_record *find_record(void);

// Like file_open, but a read of a path that names no file tries it as an archive, a
// backslash and a member pattern (wildcards allowed, the first match is opened).  Write modes
// never go through archives.
file_handle file_open_any(const char *path, int mode);
// Closes; an extracted member's temp file is deleted and its entry freed.
void file_close_any(file_handle file);
// Closes and deletes every extracted member still open (at shutdown).
void extraction_list_clear(void);
// Entries of the extraction list (8).
enum { EXTRACTION_SLOTS = 8 };

// Directory search, or, when the pattern path runs through an archive, the archive's members
// whose names match the member pattern (folder entries skipped); members come with the
// attributes 0x21.  The record is find_record().
int zip_find_first(const char *pattern_path, uint32_t attribute_mask);
int zip_find_next(void);
void zip_find_close(void);

// Paths.
size_t path_name_offset(const char *path);
int path_folder(const char *path, char *out, size_t size);
int path_name(const char *path, char *out, size_t size);
// Full path of path from the current folder; fails when it does not fit.
int path_join(const char *path, char *out, size_t size);
// The same, with the current folder given (used by path_join and by tests).
int path_join_from(const char *current, const char *path, char *out, size_t size);
// Replaces a path setting (size bytes of storage) by its full path; unchanged on failure.
int path_normalise(char *setting, size_t size);
// Advances the name template ("0000.WAV") to the next number whose file does not exist.
int numbered_name_next(char *name_template);
// The temp folder followed by number as four uppercase hexadecimal digits.
int temp_name(unsigned number, char *out, size_t size);

// The temp folder the host layer took at start-up (empty or ending in a backslash).
const char *temp_folder(void);
void temp_folder_take(void);

// CRC-32 (reflected polynomial 0xEDB88320, initial all ones, final complement).
void crc32_table_build(void);
uint32_t crc32_update(uint32_t crc, const void *data, size_t length);  // running value
uint32_t crc32_of(const void *data, size_t length);

// Raw deflate (no header): the source gives up to max bytes per call (0 at its end), the
// sink takes each filled window and the rest at the end (non-zero for success).  The
// output may not exceed limit bytes; *crc receives the CRC-32 of the output.
struct inflate_source {
    int (*read)(void *context, uint8_t *buffer, uint32_t max, uint32_t *got);
    void *context;
};
struct inflate_sink {
    int (*write)(void *context, const uint8_t *data, uint32_t length);
    void *context;
};
int inflate_raw(const inflate_source *source, const inflate_sink *sink, uint32_t limit,
                uint32_t *crc, uint32_t *produced);

// ZIP local-header walk over one open archive.
struct zip_entry {
    uint16_t method;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t uncompressed_size;
    uint16_t name_length;
    uint16_t extra_length;
    uint32_t data_position;  // of the member's data in the archive
    int name_too_long;       // the name did not fit and is not held
    char name[PATH_SIZE];    // backslashes for slashes
};
int zip_open(const char *archive);
void zip_close(void);
// Next local header; 0 at the central directory, on a broken archive and for an entry whose
// sizes are only in a data descriptor.
int zip_next_entry(void);
const zip_entry *zip_current(void);
// Extracts the current entry through write (context, data, length); non-zero when all data
// came out and its CRC-32 matches the header's.
int zip_extract(int (*write)(void *context, const uint8_t *data, uint32_t length), void *context);
