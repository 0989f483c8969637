// Paths of the media files (media.h): the folder of a path setting joined to a name with one
// separator, the argument-or-setting rule of snapshots, tapes and discs with their default
// extension, the folder stored back into the setting, and the copy of a finished temp file
// over its target.  Called by snapshot.cpp, trap.cpp, fdc.cpp and tape.cpp.
#include "media.h"

#include <cstring>

#include "files.h"
#include "text.h"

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

file_handle file_replace_from(const char *path, file_handle temp)
{
    uint32_t position = 0;
    if (!file_seek(temp, 0, 0, &position))
        return 0;
    file_handle out = file_create(path);
    if (!out)
        return 0;
    static uint8_t buffer[0x4000];
    for (;;) {
        uint32_t got = 0, put = 0;
        if (!file_read(temp, buffer, sizeof buffer, &got)) {
            file_close(out);
            return 0;
        }
        if (got == 0)
            return out;
        if (!file_write(out, buffer, got, &put) || put != got) {
            file_close(out);
            return 0;
        }
    }
}
