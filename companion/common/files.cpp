// The file layer (files.h): files and directory searches through the host table, the path
// rules, numbered and temp names, and reading through ZIP archives with the extraction list
// of temp files.  The archive walk and its inflate are in zip.cpp.  Called by the settings
// reader, the file selector and the programs' media code.
#include "files.h"

#include <cstring>

#include "text.h"

namespace {

const companion_host *host()
{
    return companion_host_table();
}

// Directory search state: one search at a time, or a walk over an archive's members.
struct find_state {
    // 0 when no directory search is open; find_next and find_close test it before they call the
    // host.
    uintptr_t search;
    uint32_t mask;
    int in_archive;
    char pattern[PATH_SIZE];  // member pattern of an archive walk
    companion_find_record record;
};
// The record is filled by directory searches and archive walks alike, so find_record serves both.
// Closing a search leaves the last record in place.
find_state g_find;

// Extraction list: handle of each open temp file and its temp number.
struct extraction_slot {
    // 0 marks a free slot.
    file_handle file;
    // file_close_any builds the temp name again from this number, so the temp folder must not
    // change while a slot is in use.
    unsigned number;
};
extraction_slot g_extracted[EXTRACTION_SLOTS];

// Either empty or ending in a backslash, because temp_name puts the digits straight after it.
char g_temp_folder[256];

// The mask lists the attributes an entry may have, not ones it must have: with mask 0x21 an entry
// of 0x20 or 0 passes and a folder, 0x10, does not.
int entry_allowed(uint32_t attributes)
{
    return (attributes & ~g_find.mask) == 0;
}

// Splits a path that runs through an archive: the longest leading part that exists is the
// archive (cut only at backslashes), the rest the member pattern.  Fails when no cut leaves
// an existing part or when the existing part is a folder.
int split_archive_path(const char *path, char *archive, size_t archive_size, char *member,
                       size_t member_size)
{
    char work[2 * PATH_SIZE];
    if (!text_copy(work, sizeof work, path))
        return 0;
    // Cuts are tried from the right. For C:\A.ZIP\SUB\X the part C:\A.ZIP\SUB does not exist, then
    // C:\A.ZIP does, which leaves SUB\X as the member.
    size_t cut = strlen(work);
    for (;;) {
        while (cut > 0 && work[cut - 1 + 0] != '\\')
            --cut;
        if (cut == 0)
            return 0;
        --cut;  // at the backslash
        work[cut] = 0;
        uint32_t attributes;
        int exists = cut > 0 && file_attributes(work, &attributes);
        // The backslash has to come back before the next cut: a shorter archive name leaves it
        // inside the member pattern.
        work[cut] = '\\';
        if (exists) {
            // The path leads into a real folder, so what is missing there is a plain file and not
            // an archive member.
            if (attributes & FILE_ATTR_FOLDER)
                return 0;
            return text_copy_part(archive, archive_size, work, cut) &&
                   text_copy(member, member_size, work + cut + 1);
        }
    }
}

struct temp_writer {
    file_handle file;
};

// The sink that zip_extract writes through; a short write counts as a failure and so fails the
// whole extraction.
int write_to_file(void *context, const uint8_t *data, uint32_t length)
{
    uint32_t done = 0;
    return file_write(static_cast<temp_writer *>(context)->file, data, length, &done) &&
           done == length;
}

}  // namespace

// ---- Files -------------------------------------------------------------------------------

file_handle file_open(const char *path, int mode)
{
    return host()->file_open(path, mode);
}

file_handle file_create(const char *path)
{
    return host()->file_open(path, FILE_MODE_CREATE);
}

int file_close(file_handle file)
{
    // Closing no file counts as success.
    return !file || host()->file_close(file);
}

int file_read(file_handle file, void *buffer, uint32_t count, uint32_t *done)
{
    *done = 0;
    return file && host()->file_read(file, buffer, count, done);
}

int file_write(file_handle file, const void *buffer, uint32_t count, uint32_t *done)
{
    *done = 0;
    return file && host()->file_write(file, buffer, count, done);
}

int file_read_byte(file_handle file, uint8_t *byte, int *end)
{
    uint32_t done = 0;
    *end = 0;
    // The result tells only of read errors. At the end of the file it is still 1, with *end set
    // and the byte not read, so callers have to test both.
    if (!file_read(file, byte, 1, &done))
        return 0;
    *end = done == 0;
    return 1;
}

int file_write_byte(file_handle file, uint8_t byte)
{
    uint32_t done = 0;
    return file_write(file, &byte, 1, &done) && done == 1;
}

int file_seek(file_handle file, int32_t distance, int origin, uint32_t *position)
{
    uint32_t where = 0;
    int ok = file && host()->file_seek(file, distance, origin, &where);
    if (position)
        *position = where;
    return ok;
}

int file_delete(const char *path)
{
    return host()->file_delete(path);
}

int file_attributes(const char *path, uint32_t *attributes)
{
    return host()->file_attributes(path, attributes);
}

int file_exists(const char *path)
{
    uint32_t attributes;
    // A folder of that name counts as existing too, so the name searches below pass over it.
    return file_attributes(path, &attributes);
}

int dir_get_current(char *out, size_t size)
{
    // Keeps size - 1 below from wrapping round and leaves room for at least a backslash and the
    // final zero.
    if (size < 2)
        return 0;
    // The host is told one byte less than there is, which reserves the place of the added
    // backslash. With size 10, lengths up to 8 are taken: the backslash goes to index 8 and the
    // zero to 9.
    uint32_t length = host()->current_folder(out, static_cast<uint32_t>(size - 1));
    if (length == 0 || length >= size - 1)
        return 0;
    if (out[length - 1] != '\\') {
        out[length] = '\\';
        out[length + 1] = 0;
    }
    return 1;
}

// ---- Directory searches ------------------------------------------------------------------

int find_first(const char *pattern, uint32_t attribute_mask)
{
    // g_find holds the only copy of the search handle, so the old search must be closed before it
    // is overwritten.
    find_close();
    g_find.mask = attribute_mask;
    g_find.search = host()->find_first(pattern, &g_find.record);
    if (!g_find.search)
        return 0;
    if (entry_allowed(g_find.record.attributes))
        return 1;
    // The host's first entry failed the mask, so the search goes on to the first one that passes.
    return find_next();
}

int find_next(void)
{
    if (!g_find.search)
        return 0;
    while (host()->find_next(g_find.search, &g_find.record)) {
        if (entry_allowed(g_find.record.attributes))
            return 1;
    }
    // The search stays open after the last entry; find_close or the next find_first ends it.
    return 0;
}

void find_close(void)
{
    if (g_find.search)
        host()->find_close(g_find.search);
    g_find.search = 0;
}

const companion_find_record *find_record(void)
{
    return &g_find.record;
}

// ---- Reading through archives ------------------------------------------------------------

file_handle file_open_any(const char *path, int mode)
{
    file_handle file = file_open(path, mode);
    // Only reading goes on to archives: a member is opened as a temp copy that file_close_any
    // deletes, so anything written to it would be lost.
    if (file || mode != FILE_MODE_READ)
        return file;

    char archive[PATH_SIZE], member[PATH_SIZE];
    if (!split_archive_path(path, archive, sizeof archive, member, sizeof member))
        return 0;
    if (!zip_open(archive))
        return 0;
    int found = 0;
    while (zip_next_entry()) {
        const zip_entry *entry = zip_current();
        // The member part may hold wildcards; the first entry that matches is taken and stays
        // current for zip_extract.
        if (!entry->name_too_long && wildcard_match(member, entry->name)) {
            found = 1;
            break;
        }
    }
    int slot = -1;
    for (int i = 0; found && i < EXTRACTION_SLOTS; ++i) {
        if (!g_extracted[i].file) {
            slot = i;
            break;
        }
    }
    // Covers both no matching member and no free slot. Testing this before a temp file is made
    // means each extracted file handed out has a slot through which it is deleted.
    if (slot < 0) {
        zip_close();
        return 0;
    }

    // The smallest free temp number; made with create-new, so a file that another program
    // made in the meantime is never truncated: that number is skipped instead.
    char name[PATH_SIZE];
    temp_writer writer = {0};
    unsigned number = 0;
    for (; number <= 0xFFFF; ++number) {
        if (!temp_name(number, name, sizeof name)) {
            number = 0x10000;
            break;
        }
        if (file_exists(name))
            continue;
        writer.file = file_open(name, FILE_MODE_CREATE_NEW);
        if (writer.file)
            break;
    }
    if (!writer.file) {
        zip_close();
        return 0;
    }
    int ok = zip_extract(write_to_file, &writer);
    zip_close();
    // Writing left the position at the end, so it goes back to the start for the caller to read.
    // If that or the extraction fails, the partial file is closed and then deleted.
    if (!ok || !file_seek(writer.file, 0, 0, nullptr)) {
        file_close(writer.file);
        file_delete(name);
        return 0;
    }
    // The slot is taken only now, so the failures above leave the list as it was.
    g_extracted[slot].file = writer.file;
    g_extracted[slot].number = number;
    return writer.file;
}

void file_close_any(file_handle file)
{
    // Without this test a 0 handle would match the first free slot and delete the temp file of
    // that slot's old number.
    if (!file)
        return;
    for (int i = 0; i < EXTRACTION_SLOTS; ++i) {
        if (g_extracted[i].file == file) {
            char name[PATH_SIZE];
            file_close(file);
            if (temp_name(g_extracted[i].number, name, sizeof name))
                file_delete(name);
            g_extracted[i].file = 0;
            return;
        }
    }
    file_close(file);
}

void extraction_list_clear(void)
{
    // Handles still held by callers are closed here as well and must not be used afterwards.
    for (int i = 0; i < EXTRACTION_SLOTS; ++i) {
        if (g_extracted[i].file)
            file_close_any(g_extracted[i].file);
    }
}

int zip_find_first(const char *pattern_path, uint32_t attribute_mask)
{
    zip_find_close();
    char folder[PATH_SIZE];
    uint32_t attributes;
    // A pattern in an existing folder is a directory search.
    if (!path_folder(pattern_path, folder, sizeof folder))
        return 0;
    size_t length = strlen(folder);
    if (length > 0 && folder[length - 1] == '\\' && !(length == 3 && folder[1] == ':'))
        folder[length - 1] = 0;
    // An empty folder comes from a bare pattern such as *.DSK, or from one directly under a
    // leading backslash; both are directory searches.
    if (folder[0] == 0 || (file_attributes(folder, &attributes) && (attributes & FILE_ATTR_FOLDER)))
        return find_first(pattern_path, attribute_mask);

    char archive[PATH_SIZE];
    if (!split_archive_path(pattern_path, archive, sizeof archive, g_find.pattern,
                            sizeof g_find.pattern))
        return 0;
    if (!zip_open(archive))
        return 0;
    // Set only once the archive is open, so zip_find_close never closes one that was not opened
    // here, and before zip_find_next, which would otherwise turn to the directory search.
    g_find.in_archive = 1;
    g_find.mask = attribute_mask;
    return zip_find_next();
}

int zip_find_next(void)
{
    if (!g_find.in_archive)
        return find_next();
    while (zip_next_entry()) {
        const zip_entry *entry = zip_current();
        size_t length = strlen(entry->name);
        // A name ending in a backslash is a folder entry of the archive, with nothing in it to
        // open.
        if (entry->name_too_long || length == 0 || entry->name[length - 1] == '\\')
            continue;
        if (!wildcard_match(g_find.pattern, entry->name))
            continue;
        g_find.record.attributes = FILE_ATTR_READONLY | FILE_ATTR_ARCHIVE;
        text_copy(g_find.record.name, sizeof g_find.record.name, entry->name);
        return 1;
    }
    // Closing here clears both the flag and the search handle, so further calls go to find_next
    // and return 0.
    zip_find_close();
    return 0;
}

void zip_find_close(void)
{
    if (g_find.in_archive)
        zip_close();
    g_find.in_archive = 0;
    find_close();
}

// ---- Paths -------------------------------------------------------------------------------

size_t path_name_offset(const char *path)
{
    // Gives the index after the last backslash or colon: 9 for C:\GAMES\X.DSK, 2 for C:X.DSK, and
    // 0 for a bare name.
    size_t offset = 0;
    for (size_t i = 0; path[i]; ++i) {
        if (path[i] == '\\' || path[i] == ':')
            offset = i + 1;
    }
    return offset;
}

int path_folder(const char *path, char *out, size_t size)
{
    return text_copy_part(out, size, path, path_name_offset(path));
}

int path_name(const char *path, char *out, size_t size)
{
    return text_copy(out, size, path + path_name_offset(path));
}

// Length of the root of a full path: "C:\" or "\\server\".
static size_t root_length(const char *path)
{
    // The root includes its closing backslash: \\SRV\D gives 6. Without a third backslash the
    // whole path is the root.
    if (path[0] == '\\' && path[1] == '\\') {
        const char *end = strchr(path + 2, '\\');
        return end ? static_cast<size_t>(end - path) + 1 : strlen(path);
    }
    // Returned even for a shorter path, so callers compare it with the real length.
    return 3;
}

// Makes a full path from one with a drive, a server path, one from the root of current, or a
// relative one. current must end in a backslash, as dir_get_current leaves it, because relative
// paths are joined straight on.
int path_join_from(const char *current, const char *path, char *out, size_t size)
{
    char raw[2 * PATH_SIZE + 8];
    raw[0] = 0;
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':') {
        // C:X and C:\X both become C:\X: an optional backslash is skipped and the drive string
        // supplies its own. The current folder of that drive plays no part.
        const char *rest = path + 2;
        if (*rest == '\\')
            ++rest;
        char drive[4] = {char_upper(path[0]), ':', '\\', 0};
        if (!text_join(raw, sizeof raw, drive, rest))
            return 0;
    } else if (path[0] == '\\' && path[1] == '\\') {
        if (!text_copy(raw, sizeof raw, path))
            return 0;
    } else if (path[0] == '\\') {
        size_t root = root_length(current);
        if (root > strlen(current) || !text_copy_part(raw, sizeof raw, current, root - 1) ||
            !text_append(raw, sizeof raw, path))
            return 0;
    } else {
        if (!text_join(raw, sizeof raw, current, path))
            return 0;
    }

    // Remove "\." and resolve "\.." components, never above the root.
    size_t root = root_length(raw);
    if (root > strlen(raw))
        root = strlen(raw);
    // The result cannot outgrow raw, as a backslash is added only where the input had one. For
    // example, C:\A\.\B\..\D drops the dot, removes B again and ends as C:\A\D.
    char result[sizeof raw];
    memcpy(result, raw, root);
    size_t length = root;
    const char *p = raw + root;
    while (*p) {
        const char *end = strchr(p, '\\');
        size_t part = end ? static_cast<size_t>(end - p) : strlen(p);
        if (part == 1 && p[0] == '.') {
            // dropped
        } else if (part == 2 && p[0] == '.' && p[1] == '.') {
            if (length > root) {
                // Remove the last component and its backslash.
                if (result[length - 1] == '\\')
                    --length;
                // Stops at the root, so surplus .. components have no effect: C:\A\..\..\B gives
                // C:\B.
                while (length > root && result[length - 1] != '\\')
                    --length;
            }
        } else if (part > 0) {
            // After the root or a .. the result already ends in a backslash, and a second one must
            // not follow.
            if (length > root && result[length - 1] != '\\')
                result[length++] = '\\';
            memcpy(result + length, p, part);
            length += part;
        }
        if (!end)
            break;
        p = end + 1;
        if (*p == 0 && length > root && result[length - 1] != '\\')
            result[length++] = '\\';  // the input ended in a backslash
    }
    result[length] = 0;
    return text_copy(out, size, result);
}

int path_join(const char *path, char *out, size_t size)
{
    char current[PATH_SIZE];
    if (!dir_get_current(current, sizeof current))
        return 0;
    return path_join_from(current, path, out, size);
}

int path_normalise(char *setting, size_t size)
{
    // The join goes to a separate buffer, so the setting keeps its old text when the join fails.
    char full[PATH_SIZE];
    if (!path_join(setting, full, sizeof full))
        return 0;
    return text_copy(setting, size, full);
}

int numbered_name_next(char *name_template)
{
    // Counts up the characters before the first dot in place, so the caller's template keeps the
    // last number tried and the next call goes on from there.
    char *dot = strchr(name_template, '.');
    size_t last = dot ? static_cast<size_t>(dot - name_template) : strlen(name_template);
    for (;;) {
        size_t i = last;
        for (;;) {
            if (i == 0)
                return 0;  // the carry ran off the start: all names taken
            --i;
            char c = name_template[i];
            if (c >= '0' && c < '9') {
                name_template[i] = static_cast<char>(c + 1);
                break;
            }
            // A 9, or a character that is no digit, becomes 0 and carries to the left: 0009.YM
            // turns into 0010.YM. 9999.YM ends as 0000.YM with result 0.
            name_template[i] = '0';
        }
        if (!file_exists(name_template))
            return 1;
    }
}

int temp_name(unsigned number, char *out, size_t size)
{
    char digits[5];
    // Only the low 16 bits go into the name, so numbers from 0x10000 on would repeat earlier
    // names.
    hex_format_word(digits, static_cast<uint16_t>(number));
    return text_join(out, size, g_temp_folder, digits);
}

const char *temp_folder(void)
{
    return g_temp_folder;
}

void temp_folder_take(void)
{
    uint32_t length = host()->temp_path(g_temp_folder, sizeof g_temp_folder);
    // A length of at most 254 leaves room for the backslash and the final zero in 256 bytes. On
    // failure the folder is empty, and temp names then refer to the current folder.
    if (length == 0 || length >= sizeof g_temp_folder - 1) {
        g_temp_folder[0] = 0;
        return;
    }
    g_temp_folder[length] = 0;
    if (g_temp_folder[length - 1] != '\\') {
        g_temp_folder[length] = '\\';
        g_temp_folder[length + 1] = 0;
    }
}
