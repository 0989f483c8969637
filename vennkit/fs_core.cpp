/* fs_core.cpp - vennkit's core: the context of a program run, file-system records, chains of
 * containers and their full names, reference counts, the file record and the shared file
 * routines over a stream table, formatted output that always terminates, and the debugger
 * output file.  Called by every backend and by the library's users (see vennkit.h). */
#include "vennkit.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* ---- formatting ---------------------------------------------------------------------------- */

int fs_vformat(char* buffer, size_t size, const char* format, va_list args)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    if (!format)
        return 0;
    /* Some C libraries neither terminate nor report the length when the text is cut: make
     * the last byte a NUL whatever happened and count what is really there. */
    int n = vsnprintf(buffer, size, format, args);
    buffer[size - 1] = 0;
    if (n < 0 || (size_t)n >= size)
        n = (int)strlen(buffer);
    return n;
}

int fs_printf(fs_file* file, const char* format, ...)
{
    if (!file || !file->ops || !file->ops->printf)
        return 0;
    va_list args;
    va_start(args, format);
    int n = file->ops->printf(file, format, args);
    va_end(args);
    return n;
}

int fs_printf_to(void* file, const char* format, ...)
{
    fs_file* f = (fs_file*)file;
    if (!f || !f->ops || !f->ops->printf)
        return 0;
    va_list args;
    va_start(args, format);
    int n = f->ops->printf(f, format, args);
    va_end(args);
    return n;
}

static int debug_vprintf(const char* format, va_list args)
{
    char text[256];   /* 255 characters and the NUL */
    int n = fs_vformat(text, sizeof text, format, args);
    OutputDebugStringA(text);
    return n;
}

int fs_debug_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = debug_vprintf(format, args);
    va_end(args);
    return n;
}

/* The debug output file: only printf is filled; it has no owner and no name. */
static int debug_file_printf(fs_file*, const char* format, va_list args)
{
    return debug_vprintf(format, args);
}

static const fs_file_ops debug_file_ops = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    debug_file_printf,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

/* ---- records ------------------------------------------------------------------------------- */

fs_system* fs_system_new(void)
{
    fs_system* fs = (fs_system*)calloc(1, sizeof(fs_system));
    if (fs)
        fs->refs = 1;
    return fs;
}

fs_system* fs_drop_ref(fs_system** fs)
{
    if (!fs || !*fs)
        return nullptr;
    fs_system* s = *fs;
    *fs = nullptr;
    if (--s->refs > 0)
        return nullptr;
    return s;
}

void fs_changed(fs_system* fs, const char* name)
{
    if (fs && fs->on_change)
        fs->on_change(fs, name ? name : "", fs->change_user);
}

void fs_info_assign(fs_info** dst, const fs_info* src)
{
    if (!dst)
        return;
    if (!src) {
        free(*dst);
        *dst = nullptr;
        return;
    }
    if (!*dst)
        *dst = (fs_info*)malloc(sizeof(fs_info));
    if (*dst)
        **dst = *src;
}

static void copy_text(char* dst, size_t size, const char* src)
{
    if (!size)
        return;
    size_t n = src ? strlen(src) : 0;
    if (n >= size)
        n = size - 1;
    if (n)
        memcpy(dst, src, n);
    dst[n] = 0;
}

fs_file* fs_file_new(fs_system* owner, const fs_file_ops* ops, const stream_table* stream,
                     void* handle, const char* name)
{
    fs_file* f = (fs_file*)calloc(1, sizeof(fs_file));
    if (!f)
        return nullptr;
    if (stream) {
        f->stream = (stream_table*)malloc(sizeof(stream_table));
        if (!f->stream) {
            free(f);
            return nullptr;
        }
        *f->stream = *stream;
        f->stream->open = nullptr;   /* the file is already open */
    }
    f->owner = owner;
    f->ops = ops;
    f->handle = handle;
    copy_text(f->name, sizeof f->name, name);
    return f;
}

void fs_file_free(fs_file** file)
{
    if (!file || !*file)
        return;
    free((*file)->stream);
    free(*file);
    *file = nullptr;
}

/* ---- chains and full names ----------------------------------------------------------------- */

/* Appends part to the text in buffer (length *len), putting a '/' between the two unless the
 * text is empty or already ends in a separator.  The separators are turned into the chosen
 * one afterwards, so '/' here only marks a place. */
static void join_part(char* buffer, size_t size, size_t* len, const char* part)
{
    if (!part || !*part || *len + 1 >= size)
        return;
    if (*len > 0 && buffer[*len - 1] != '/' && buffer[*len - 1] != '\\')
        buffer[(*len)++] = '/';
    while (*part && *len + 1 < size)
        buffer[(*len)++] = *part++;
    buffer[*len] = 0;
}

static void convert_separators(char* text, char sep)
{
    if (!sep)
        sep = '!';
    for (; *text; ++text)
        if (*text == '/' || *text == '\\')
            *text = sep;
}

static size_t collect_chain(const fs_system* fs, char* buffer, size_t size)
{
    /* The chain from the outermost file system inward.  Chains are short; a bound keeps a
     * container loop (a programming error) from running away. */
    const fs_system* chain[64];
    int n = 0;
    for (const fs_system* s = fs; s && n < 64; s = s->container)
        chain[n++] = s;
    size_t len = 0;
    buffer[0] = 0;
    while (n-- > 0)
        join_part(buffer, size, &len, chain[n]->path);
    return len;
}

char* fs_system_path(const fs_system* fs, char* buffer, size_t size, char sep)
{
    if (!buffer || size == 0)
        return buffer;
    collect_chain(fs, buffer, size);
    convert_separators(buffer, sep);
    return buffer;
}

char* fs_full_path(const fs_system* fs, char* buffer, size_t size, char sep, const char* name)
{
    if (!buffer || size == 0)
        return buffer;
    size_t len = collect_chain(fs, buffer, size);
    join_part(buffer, size, &len, name);
    convert_separators(buffer, sep);
    return buffer;
}

/* ---- shared file routines over the file's stream ------------------------------------------ */

/* Stream counts are unsigned long (32 bits on Windows): larger requests go in pieces. */
static const size_t kStreamChunk = 0x40000000;

void fs_shared_close(fs_file** file)
{
    if (!file || !*file)
        return;
    fs_file* f = *file;
    if (f->stream && f->stream->close)
        f->stream->close(f->stream->opaque, f->handle);
    fs_file_free(file);
}

size_t fs_shared_read(fs_file* file, void* buffer, size_t count)
{
    if (!file || !file->stream || !file->stream->read || !buffer)
        return 0;
    size_t done = 0;
    while (done < count) {
        size_t want = count - done < kStreamChunk ? count - done : kStreamChunk;
        unsigned long got = file->stream->read(file->stream->opaque, file->handle,
                                               (char*)buffer + done, (unsigned long)want);
        done += got;
        if (got < want)
            break;
    }
    return done;
}

size_t fs_shared_write(fs_file* file, const void* bytes, size_t count)
{
    if (!file || !file->stream || !file->stream->write || !bytes)
        return 0;
    size_t done = 0;
    while (done < count) {
        size_t want = count - done < kStreamChunk ? count - done : kStreamChunk;
        unsigned long put = file->stream->write(file->stream->opaque, file->handle,
                                                (const char*)bytes + done, (unsigned long)want);
        done += put;
        if (put < want)
            break;
    }
    if (done > 0)
        fs_changed(file->owner, file->name);
    return done;
}

int fs_shared_seek(fs_file* file, int64_t offset, int origin)
{
    if (!file || !file->stream || !file->stream->seek)
        return -1;
    return file->stream->seek(file->stream->opaque, file->handle, (uint64_t)offset, origin) == 0
               ? 0 : -1;
}

char* fs_shared_read_line(fs_file* file, char* buffer, int size)
{
    if (!file || !file->stream)
        return nullptr;
    return fs_read_line(file->handle, file->stream, buffer, size, &file->line_state);
}

int fs_shared_tell(fs_file* file, int64_t* position)
{
    int64_t pos = 0;
    if (file && file->stream && file->stream->tell)
        pos = (int64_t)file->stream->tell(file->stream->opaque, file->handle);
    if (position)
        *position = pos;
    return 0;
}

int fs_shared_printf(fs_file* file, const char* format, va_list args)
{
    if (!file || !file->ops || !file->ops->write)
        return 0;
    char text[512];   /* longer output is cut */
    int n = fs_vformat(text, sizeof text, format, args);
    if (n <= 0)
        return 0;
    return (int)file->ops->write(file, text, (size_t)n);
}

/* ---- context ------------------------------------------------------------------------------- */

int fs_context_open_console(fs_context* context)
{
    if (!context)
        return -1;
    if (context->console_in)
        context->console_in->ops->close(&context->console_in);
    if (context->console_out)
        context->console_out->ops->close(&context->console_out);
    fs_system* root = context->root;
    if (!root)
        return -1;
    context->console_in = root->ops->open_file(root, "$CONIN", FS_MODE_READ, nullptr);
    context->console_out = root->ops->open_file(root, "$CONOUT", FS_MODE_WRITE, nullptr);
    return context->console_in && context->console_out ? 0 : -1;
}

fs_context* fs_open_context(const char* work_folder)
{
    fs_context* ctx = (fs_context*)calloc(1, sizeof(fs_context));
    if (!ctx)
        return nullptr;
    ctx->separator = '\\';
    ctx->root = fs_native_ops.open(ctx, nullptr, "", 0, nullptr);
    if (!ctx->root) {
        free(ctx);
        return nullptr;
    }
    if (work_folder && *work_folder) {
        fs_info info;
        fs_system* root = ctx->root;
        if (root->ops->stat(root, work_folder, &info) != 0 ||
            !(info.attributes & FS_ATTR_FOLDER)) {
            if (root->ops->make_dir(root, work_folder, time(nullptr)) != 0) {
                root->ops->release(&ctx->root);
                free(ctx);
                return nullptr;
            }
        }
        ctx->work_folder = strdup(work_folder);
    }
    fs_context_open_console(ctx);
    ctx->debug_out = fs_file_new(nullptr, &debug_file_ops, nullptr, nullptr, "");
    return ctx;
}

void fs_close_context(fs_context** context)
{
    if (!context || !*context)
        return;
    fs_context* ctx = *context;
    if (ctx->console_in)
        ctx->console_in->ops->close(&ctx->console_in);
    if (ctx->console_out)
        ctx->console_out->ops->close(&ctx->console_out);
    if (ctx->root)
        ctx->root->ops->release(&ctx->root);
    fs_file_free(&ctx->debug_out);
    free(ctx->work_folder);
    free(ctx);
    *context = nullptr;
}
