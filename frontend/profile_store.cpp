// The settings store's two kinds: the ini store, which reads a whole ini file through its
// stream_table and writes by rewriting the file, and the registry store over an open key.
// The frontend, the emulator drivers and the built-in emulators create stores through the
// constructors here and then call only the entries of the profile_store record.
//
// Ini files: CR, LF and CR LF all end a line; only the end of the stream ends reading; lines of
// any length are copied through a rewrite unchanged, each with its own line end.  Lines the
// store writes end like the file's first line (CR LF for a new file).  A rewrite replaces the
// file whole or not at all: through the C library streams the new text goes to a scratch file
// beside it first ("<file>.<process id>-<count>.tmp", unique), which then replaces the file in
// one move; through a caller's stream table (which has
// no rename) the file is written in place only after the new text is complete in memory, and
// the old text is written back when that write fails.  A file that opens but cannot be read
// whole is never rewritten.
#include "profile_store.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Ini store
// ---------------------------------------------------------------------------------------------

struct ini_state {
    stream_table table;   // the stream table every access goes through
    bool standard_files;  // the C library table: the rewrite may use a temporary file
    std::string file;
    std::string section;
};

struct ini_line {
    std::string text;
    std::string end;  // "\r\n", "\n", "\r" or "" (last line without a line end)
};

ini_state *ini_of(profile_store *store)
{
    return static_cast<ini_state *>(store->state);
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

bool equal_nocase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// Reads the whole file.  False when it cannot be opened or fails while reading; *read_failed
// (when given) tells the second case, in which the file exists but its text is not known, so
// it must not be rewritten.  *raw (when given) receives the file's bytes as read.
bool ini_load(const ini_state *st, std::vector<ini_line> &lines, bool *read_failed = nullptr,
              std::string *raw = nullptr)
{
    lines.clear();
    if (read_failed)
        *read_failed = false;
    if (!st->table.open)
        return false;
    void *h = st->table.open(st->table.opaque, st->file.c_str(), FS_MODE_READ);
    if (!h)
        return false;
    std::string data;
    char buf[4096];
    for (;;) {
        unsigned long n = st->table.read(st->table.opaque, h, buf, sizeof buf);
        if (n == 0 || n > sizeof buf)
            break;
        data.append(buf, n);
    }
    bool failed = st->table.error && st->table.error(st->table.opaque, h);
    st->table.close(st->table.opaque, h);
    if (failed) {
        if (read_failed)
            *read_failed = true;
        return false;
    }
    if (raw)
        *raw = data;
    size_t i = 0, start = 0;
    while (i < data.size()) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            ini_line l;
            l.text.assign(data, start, i - start);
            size_t endlen = (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ? 2 : 1;
            l.end.assign(data, i, endlen);
            lines.push_back(l);
            i += endlen;
            start = i;
        } else {
            i++;
        }
    }
    if (start < data.size()) {
        ini_line l;
        l.text.assign(data, start, std::string::npos);
        lines.push_back(l);
    }
    return true;
}

bool is_header_of(const std::string &line, const std::string &section)
{
    return line.size() == section.size() + 2 && line[0] == '[' && line.back() == ']' &&
           equal_nocase(line.c_str() + 1, section.c_str(), section.size());
}

// The line belongs to the key: the key's characters (without regard to case), optional blanks
// and '='.  Sets *value to the text after that '='.
bool key_matches(const std::string &line, const char *key, const char **value)
{
    size_t k = strlen(key);
    if (line.size() < k || !equal_nocase(line.c_str(), key, k))
        return false;
    size_t i = k;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        i++;
    if (i >= line.size() || line[i] != '=')
        return false;
    *value = line.c_str() + i + 1;
    return true;
}

// Index of the section's header line, or -1.
long find_section(const std::vector<ini_line> &lines, const std::string &section)
{
    for (size_t i = 0; i < lines.size(); i++)
        if (is_header_of(lines[i].text, section))
            return (long)i;
    return -1;
}

// One past the section's last line: the next line beginning with '[' or the end.
size_t section_end(const std::vector<ini_line> &lines, size_t header)
{
    size_t i = header + 1;
    while (i < lines.size() && !(lines[i].text.size() && lines[i].text[0] == '['))
        i++;
    return i;
}

// Keys that would break the file's structure are refused.
bool key_is_writable(const char *key)
{
    return key && *key && key[0] != '[' && !strpbrk(key, "=\r\n");
}

bool section_is_writable(const std::string &section)
{
    return section.find_first_of("\r\n]") == std::string::npos;
}

// Writes all bytes through the table to the named file (mode create and write).  True only
// when every byte was taken and the close completed the file: a small file on a full disk
// fails only inside the close, when its buffer is written out.
bool write_whole(const stream_table &t, const char *name, const std::string &data)
{
    if (!t.open || !t.write || !t.close)
        return false;
    void *h = t.open(t.opaque, name, FS_MODE_MAKE);
    if (!h)
        return false;
    bool ok = true;
    size_t pos = 0;
    while (ok && pos < data.size()) {
        size_t left = data.size() - pos;
        unsigned long chunk = (unsigned long)(left > 65536 ? 65536 : left);
        unsigned long n = t.write(t.opaque, h, data.data() + pos, chunk);
        ok = n == chunk;
        pos += chunk;
    }
    if (ok && t.error && t.error(t.opaque, h))
        ok = false;
    if (t.close(t.opaque, h) != 0)
        ok = false;
    return ok;
}

// Replaces the file by the lines, whole or not at all.  `old` is the file's text before the
// change, null when there was no file.
bool ini_commit(const ini_state *st, const std::vector<ini_line> &lines, const std::string *old)
{
    std::string data;
    for (const ini_line &l : lines) {
        data += l.text;
        data += l.end;
    }
    if (!st->standard_files) {
        if (write_whole(st->table, st->file.c_str(), data))
            return true;
        // The in-place write has already emptied the file: put the old text back.
        if (old)
            write_whole(st->table, st->file.c_str(), *old);
        return false;
    }
    // A read-only file is not replaced (Windows refuses the move; not every file system does).
    DWORD attrs = GetFileAttributesA(st->file.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES &&
        (attrs & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    // A scratch name of this process and rewrite alone: a user's "<file>.tmp" is never
    // overwritten, and two programs rewriting the file at once never write into one scratch file.
    char scratch[FS_PATH_MAX];
    if (fs_native_scratch_name(st->file.c_str(), scratch, sizeof scratch) != 0)
        return false;
    std::string tmp = scratch;
    if (!write_whole(st->table, tmp.c_str(), data)) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    if (fs_native_replace(tmp.c_str(), st->file.c_str()) != 0) {
        DeleteFileA(tmp.c_str());
        return false;
    }
    return true;
}

std::string line_end_style(const std::vector<ini_line> &lines)
{
    for (const ini_line &l : lines)
        if (!l.end.empty())
            return l.end;
    return "\r\n";
}

int copy_out(const char *text, char *buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    size_t n = strlen(text);
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return (int)n;
}

int ini_store_set_section(profile_store *store, const char *section)
{
    ini_of(store)->section = section ? section : "";
    return 1;
}

void ini_store_close(profile_store **store)
{
    if (!store || !*store)
        return;
    delete ini_of(*store);
    delete *store;
    *store = nullptr;
}

// The value of the key in the current section: its length, or 0 when the file, section or key
// is missing (the buffer is left alone then).
int ini_find(profile_store *store, const char *key, char *buffer, int size)
{
    const ini_state *st = ini_of(store);
    std::vector<ini_line> lines;
    if (!key || !ini_load(st, lines))
        return 0;
    long h = find_section(lines, st->section);
    if (h < 0)
        return 0;
    size_t end = section_end(lines, (size_t)h);
    for (size_t i = (size_t)h + 1; i < end; i++) {
        const char *value;
        if (key_matches(lines[i].text, key, &value)) {
            copy_out(value, buffer, size);
            return (int)strlen(value);
        }
    }
    return 0;
}

int ini_store_write_string(profile_store *store, const char *key, const char *text)
{
    ini_state *st = ini_of(store);
    if (st->file.empty() || !key_is_writable(key) || !section_is_writable(st->section))
        return 0;
    // A value holding a line end would start new lines or sections: blanks stand in for it.
    std::string value = text ? text : "";
    for (char &c : value)
        if (c == '\r' || c == '\n')
            c = ' ';
    std::string key_line = std::string(key) + "=" + value;

    std::vector<ini_line> lines;
    std::string raw;
    bool read_failed = false;
    const bool loaded = ini_load(st, lines, &read_failed, &raw);
    if (read_failed)
        return 0;  // a file that could not be read whole is not replaced by a guess
    const std::string *previous = loaded ? &raw : nullptr;
    std::string style = line_end_style(lines);
    long h = find_section(lines, st->section);
    if (h < 0) {
        if (!lines.empty()) {
            if (lines.back().end.empty())
                lines.back().end = style;
            if (!lines.back().text.empty())
                lines.push_back({"", style});
        }
        lines.push_back({"[" + st->section + "]", style});
        lines.push_back({key_line, style});
        return ini_commit(st, lines, previous);
    }
    size_t end = section_end(lines, (size_t)h);
    for (size_t i = (size_t)h + 1; i < end; i++) {
        const char *old;
        if (key_matches(lines[i].text, key, &old)) {
            lines[i].text = key_line;
            return ini_commit(st, lines, previous);
        }
    }
    // A new key goes before the section's first empty line, else at the section's end.
    size_t at = (size_t)h + 1;
    while (at < end && !lines[at].text.empty())
        at++;
    if (at == lines.size() && lines.back().end.empty())
        lines.back().end = style;
    lines.insert(lines.begin() + (long)at, ini_line{key_line, style});
    return ini_commit(st, lines, previous);
}

int ini_store_read_string(profile_store *store, const char *key, char *buffer, int size,
                          const char *default_text)
{
    int n = ini_find(store, key, buffer, size);
    if (n > 0)
        return n;
    if (!default_text)
        return 0;
    ini_store_write_string(store, key, default_text);
    return copy_out(default_text, buffer, size);
}

int ini_store_read_int(profile_store *store, const char *key, int default_value)
{
    char def[80], text[80];
    wsprintfA(def, "%d", default_value);
    text[0] = 0;
    ini_store_read_string(store, key, text, sizeof text, def);
    return (int)strtol(text, nullptr, 10);
}

int ini_store_write_int(profile_store *store, const char *key, int value)
{
    char text[80];
    wsprintfA(text, "%d", value);
    return ini_store_write_string(store, key, text);
}

// ---------------------------------------------------------------------------------------------
// Registry store
// ---------------------------------------------------------------------------------------------

struct reg_state {
    HKEY base;
    HKEY current;
};

reg_state *reg_of(profile_store *store)
{
    return static_cast<reg_state *>(store->state);
}

const REGSAM k_access = KEY_READ | KEY_WRITE;

HKEY open_or_create(HKEY parent, const char *name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, k_access, &key) == ERROR_SUCCESS)
        return key;
    if (RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, k_access, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
        return key;
    return nullptr;
}

int reg_store_set_section(profile_store *store, const char *section)
{
    reg_state *st = reg_of(store);
    HKEY key = open_or_create(st->base, section ? section : "");
    if (!key)
        return 0;
    if (st->current && st->current != st->base)
        RegCloseKey(st->current);
    st->current = key;
    return 1;
}

void reg_store_close(profile_store **store)
{
    if (!store || !*store)
        return;
    reg_state *st = reg_of(*store);
    if (st->current && st->current != st->base)
        RegCloseKey(st->current);
    if (st->base)
        RegCloseKey(st->base);
    delete st;
    delete *store;
    *store = nullptr;
}

// Queries a value whole: its type and bytes.  ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (missing) or
// another error.
LONG query_value(HKEY key, const char *name, DWORD *type, std::vector<BYTE> &data)
{
    data.clear();
    for (int attempt = 0; attempt < 4; attempt++) {
        DWORD len = 0;
        LONG r = RegQueryValueExA(key, name, nullptr, type, nullptr, &len);
        if (r != ERROR_SUCCESS)
            return r;
        data.assign((size_t)len + 1, 0);
        DWORD got = len + 1;
        r = RegQueryValueExA(key, name, nullptr, type, data.data(), &got);
        if (r == ERROR_MORE_DATA)
            continue;  // the value grew between the two queries
        if (r != ERROR_SUCCESS)
            return r;
        data.resize(got);
        return ERROR_SUCCESS;
    }
    return ERROR_MORE_DATA;
}

int reg_store_write_string(profile_store *store, const char *key, const char *text)
{
    if (!text)
        text = "";
    return RegSetValueExA(reg_of(store)->current, key, 0, REG_SZ, (const BYTE *)text,
                          (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

int reg_store_read_string(profile_store *store, const char *key, char *buffer, int size,
                          const char *default_text)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    LONG r = query_value(reg_of(store)->current, key, &type, data);
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // Stored strings need not carry their terminator: the text ends at the first zero or
        // at the end of the data.
        size_t n = strnlen((const char *)data.data(), data.size());
        if (buffer && size > 0 && n < (size_t)size) {
            memcpy(buffer, data.data(), n);
            buffer[n] = 0;
            return (int)n + 1;
        }
    }
    // Missing, of another type or too long for the buffer: the default answers; only a
    // missing value is written back.
    if (!default_text)
        return 0;
    int n = copy_out(default_text, buffer, size);
    if (r == ERROR_FILE_NOT_FOUND)
        return reg_store_write_string(store, key, default_text) ? n + 1 : 0;
    return n + 1;
}

int reg_store_write_int(profile_store *store, const char *key, int value)
{
    DWORD v = (DWORD)value;
    return RegSetValueExA(reg_of(store)->current, key, 0, REG_DWORD, (const BYTE *)&v,
                          sizeof v) == ERROR_SUCCESS;
}

// A decimal number, optionally signed, at the start of the text (after blanks).
bool parse_decimal(const char *text, int *value)
{
    char *end = nullptr;
    long v = strtol(text, &end, 10);
    if (end == text)
        return false;
    *value = (int)v;
    return true;
}

int reg_store_read_int(profile_store *store, const char *key, int default_value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    LONG r = query_value(reg_of(store)->current, key, &type, data);
    if (r == ERROR_SUCCESS) {
        if (type == REG_DWORD && data.size() == 4) {
            DWORD v;
            memcpy(&v, data.data(), 4);
            return (int)v;
        }
        int v;
        data.push_back(0);
        bool text = type == REG_SZ || type == REG_EXPAND_SZ;
        if (text && parse_decimal((const char *)data.data(), &v))
            return v;
        return default_value;
    }
    if (r == ERROR_FILE_NOT_FOUND)
        reg_store_write_int(store, key, default_value);
    return default_value;
}

int reg_store_write_binary(profile_store *store, const char *key, const void *data, int size)
{
    if (size < 0 || (!data && size > 0))
        return 0;
    return RegSetValueExA(reg_of(store)->current, key, 0, REG_BINARY, (const BYTE *)data,
                          (DWORD)size) == ERROR_SUCCESS;
}

int reg_store_read_binary(profile_store *store, const char *key, void *buffer, int size)
{
    if (!buffer || size < 0)
        return 0;
    DWORD type = 0;
    std::vector<BYTE> data;
    LONG r = query_value(reg_of(store)->current, key, &type, data);
    if (r == ERROR_SUCCESS) {
        if (type != REG_BINARY || data.size() > (size_t)size)
            return 0;
        memcpy(buffer, data.data(), data.size());
        return 1;
    }
    // Missing: the buffer's current content is the default, written back.
    if (r == ERROR_FILE_NOT_FOUND)
        return reg_store_write_binary(store, key, buffer, size);
    return 0;
}

profile_store *new_store()
{
    profile_store *s = new (std::nothrow) profile_store;
    if (s)
        memset(s, 0, sizeof *s);
    return s;
}

profile_store *make_registry_store(HKEY key)
{
    profile_store *s = new_store();
    reg_state *st = new (std::nothrow) reg_state;
    if (!s || !st) {
        delete s;
        delete st;
        return nullptr;
    }
    st->base = key;
    st->current = key;
    s->set_section = reg_store_set_section;
    s->close = reg_store_close;
    s->read_string = reg_store_read_string;
    s->write_string = reg_store_write_string;
    s->read_int = reg_store_read_int;
    s->write_int = reg_store_write_int;
    s->read_binary = reg_store_read_binary;
    s->write_binary = reg_store_write_binary;
    s->stream = nullptr;
    s->state = st;
    return s;
}

}  // namespace

profile_store *profile_open_ini(const char *file, const char *section, const stream_table *stream)
{
    profile_store *s = new_store();
    ini_state *st = new (std::nothrow) ini_state;
    if (!s || !st) {
        delete s;
        delete st;
        return nullptr;
    }
    if (stream) {
        st->table = *stream;
        st->standard_files = false;
    } else {
        fs_fill_stdio_table(&st->table);
        st->standard_files = true;
    }
    st->file = file ? file : "";
    st->section = section ? section : "";
    s->set_section = ini_store_set_section;
    s->close = ini_store_close;
    s->read_string = ini_store_read_string;
    s->write_string = ini_store_write_string;
    s->read_int = ini_store_read_int;
    s->write_int = ini_store_write_int;
    s->read_binary = nullptr;
    s->write_binary = nullptr;
    s->stream = stream ? &st->table : nullptr;
    s->state = st;
    return s;
}

profile_store *profile_open_key(HKEY key)
{
    return key ? make_registry_store(key) : nullptr;
}

profile_store *profile_open_registry(HKEY root, const char *subkey)
{
    HKEY key = open_or_create(root ? root : HKEY_CURRENT_USER, subkey ? subkey : "");
    if (!key)
        return nullptr;
    profile_store *s = make_registry_store(key);
    if (!s)
        RegCloseKey(key);
    return s;
}

HKEY profile_get_key(profile_store *store)
{
    if (!store || store->set_section != reg_store_set_section)
        return nullptr;
    return reg_of(store)->current;
}

int ini_read_section_line(profile_store *store, int n, char *buffer, int size)
{
    if (!store || store->set_section != ini_store_set_section || n < 0)
        return 0;
    const ini_state *st = ini_of(store);
    std::vector<ini_line> lines;
    if (!ini_load(st, lines))
        return 0;
    long h = find_section(lines, st->section);
    if (h < 0)
        return 0;
    size_t end = section_end(lines, (size_t)h);
    size_t i = (size_t)h + 1 + (size_t)n;
    if (i >= end)
        return 0;
    copy_out(lines[i].text.c_str(), buffer, size);
    return 1;
}
