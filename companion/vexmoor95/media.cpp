// Paths of the media files (media.h): the folder of a path setting joined to a name with one
// separator, the argument-or-setting rule of snapshots, tapes and discs with their default
// extension, the folder stored back into the setting, and the program's one way to replace a
// file whole (a scratch file beside it, moved over it once written and closed) with the
// question asked before an existing file is replaced.  Called by snapshot.cpp, trap.cpp,
// fdc.cpp and tape.cpp.
#include "media.h"

#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "machine.h"
#include "text.h"
#include "window.h"

int folder_join(char *out, size_t size, const char *folder, const char *name)
{
    size_t length = strlen(folder);
    const char *separator = (length == 0 || folder[length - 1] == '\\' || folder[length - 1] == ':') ? "" : "\\";
    char joined[PATH_SIZE];
    if (!text_join(joined, sizeof joined, folder, separator) || !text_append(joined, sizeof joined, name))
        return 0;
    return text_copy(out, size, joined);
}

int media_path(char *out, size_t size, const char *argument, text_id setting, const char *extension)
{
    char path[PATH_SIZE];
    if (!argument[0])
        return 0;
    if (strchr(argument, '\\') || strchr(argument, ':')) {
        if (!text_copy(path, sizeof path, argument))
            return 0;
    } else {
        char folder[PATH_SIZE];
        if (!path_folder(option_text(setting), folder, sizeof folder) ||
            !text_join(path, sizeof path, folder, argument))
            return 0;
    }
    const char *name = path + path_name_offset(path);
    if (extension && !strchr(name, '.') && !text_append(path, sizeof path, extension))
        return 0;
    return text_copy(out, size, path);
}

void media_folder_store(text_id setting, const char *path)
{
    char folder[PATH_SIZE];
    if (path_folder(path, folder, sizeof folder))
        text_copy(option_text(setting), option_text_size(setting), folder);
}

int replace_begin(file_replacement *r, const char *target)
{
    r->handle = 0;
    r->scratch[0] = 0;
    char folder[PATH_SIZE];
    uint32_t attributes = 0;
    if (!text_copy(r->target, sizeof r->target, target) || !path_folder(target, folder, sizeof folder) ||
        !target[strlen(folder)])
        return REPLACE_REFUSED;
    if (file_attributes(target, &attributes)) {
        if (attributes & FILE_ATTR_FOLDER)
            return REPLACE_REFUSED;
        if (attributes & FILE_ATTR_READONLY)
            return REPLACE_READ_ONLY;
    }
    for (unsigned n = 0; n < 0x10000; ++n) {
        char digits[5], name[16];
        hex_format_word(digits, static_cast<uint16_t>(n));
        if (!text_join(name, sizeof name, "VEX", digits) || !text_append(name, sizeof name, ".TMP") ||
            !text_join(r->scratch, sizeof r->scratch, folder, name))
            break;
        if (file_exists(r->scratch))
            continue;
        r->handle = file_open(r->scratch, FILE_MODE_CREATE_NEW);
        if (r->handle)
            return REPLACE_OPEN;
        if (!file_exists(r->scratch))
            break;  // nothing can be made there (a name taken meanwhile: the next)
    }
    r->scratch[0] = 0;
    return REPLACE_REFUSED;
}

int replace_write(file_replacement *r, const void *bytes, uint32_t count)
{
    uint32_t done = 0;
    return r->handle && file_write(r->handle, bytes, count, &done) && done == count;
}

int replace_finish(file_replacement *r, int written)
{
    written = file_close(r->handle) && written;
    r->handle = 0;
    if (!written) {
        file_delete(r->scratch);
        return REPLACE_NOT_WRITTEN;
    }
    const machine_seams *seams = machine_seams_table();
    if (!seams->file_move_over || !seams->file_move_over(r->scratch, r->target))
        return REPLACE_NOT_MOVED;
    return REPLACE_DONE;
}

void replace_failure_box(const char *what, const char *path, const char *rest)
{
    char text[3 * PATH_SIZE + 160];
    text_join(text, sizeof text, what, path);
    text_append(text, sizeof text, rest);
    message_box(nullptr, text);
}

void replace_kept_box(const char *what, const file_replacement *r)
{
    char rest[PATH_SIZE + 32];
    text_join(rest, sizeof rest, "; it is kept in ", r->scratch);
    text_append(rest, sizeof rest, ".");
    replace_failure_box(what, r->target, rest);
}

void replace_drop(file_replacement *r)
{
    if (r->handle) {
        file_close(r->handle);
        file_delete(r->scratch);
    }
    r->handle = 0;
}

int replace_asked(file_replacement *r)
{
    if (!file_exists(r->target))
        return 1;
    char question[PATH_SIZE + 48];
    if (text_join(question, sizeof question, r->target, " already exists. Replace it?") &&
        question_dialog(question))
        return 1;
    replace_drop(r);
    return 0;
}
