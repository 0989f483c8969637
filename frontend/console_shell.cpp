// console_shell.cpp - the console shell's session (see console_shell.h): the prompt, the
// command-line parser, the command table and its nine handlers, the backend order of a
// session's open, and the run body (start-up script and read loop) that the frontend's Explore
// tool and the tests share.  Every text goes to the session's output file.
#include "console_shell.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

namespace {

const int kMaxWords = 20;
const int kPageLines = 25;

void copy_text(char* dst, size_t size, const char* src) {
  size_t n = strlen(src);
  if (n >= size) n = size - 1;
  memmove(dst, src, n);
  dst[n] = 0;
}

char separator_of(const console_session* s) {
  return s->context && s->context->separator ? s->context->separator : '\\';
}

// A name of a command joined to the current folder, with the separator of the file system
// explored (an FTP server takes '\\' as part of a name).
char* join_current(const console_session* s, const char* name, char* buffer) {
  const char separator = s->fs && s->fs->separator ? s->fs->separator : separator_of(s);
  return fs_make_path(buffer, nullptr, s->current, name, nullptr, separator);
}

int is_more(const char* word) { return _stricmp(word, "|more") == 0; }

// ---- dir -------------------------------------------------------------------------------------

struct dir_state {
  console_session* session;
  int wide;
  int count;
  int folders;
  int files;
  int64_t bytes;
};

int dir_step(fs_find* listing, fs_info* entry, void* user) {
  dir_state* d = (dir_state*)user;
  console_session* s = d->session;
  if (d->count == 0) {
    char folder[FS_PATH_MAX];
    fs_find_path(listing, folder, sizeof folder, separator_of(s));
    console_printf(s, "Directory of %s\n", folder);
  }
  const int folder = (entry->attributes & FS_ATTR_FOLDER) != 0;
  if (d->wide) {
    console_printf(s, "%-12s ", entry->name);
    if ((d->count + 1) % 6 == 0) console_printf(s, "\n");
  } else {
    char size[40];
    if (folder)
      copy_text(size, sizeof size, "<DIR>");
    else
      snprintf(size, sizeof size, "%*d (%6dK)", 8, (int)entry->size, (int)((entry->size + 1023) / 1024));
    char when[40] = "";
    time_t written = entry->written;
    if (struct tm* local = localtime(&written)) strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
    static const struct {
      uint32_t bit;
      char letter;
    } kLetters[] = {{FS_ATTR_ARCHIVE, 'A'}, {FS_ATTR_READONLY, 'R'}, {FS_ATTR_HIDDEN, 'H'}, {FS_ATTR_SYSTEM, 'S'}};
    char letters[8];
    int n = 0;
    for (const auto& l : kLetters)
      if (entry->attributes & l.bit) letters[n++] = l.letter;
    letters[n] = 0;
    console_printf(s, "%-22s %-18s %s %-4s %07X %3d\n", entry->name, size, when, letters, (unsigned)entry->size,
                   d->count);
  }
  if (folder) {
    d->folders++;
  } else {
    d->files++;
    d->bytes += entry->size;
  }
  d->count++;
  return 1;
}

void cmd_dir(console_session* s, int argc, char** argv) {
  int wide = 0;
  const char* pattern = nullptr;
  for (int i = 0; i < argc; i++) {
    if (_stricmp(argv[i], "-w") == 0)
      wide = 1;
    else if (!pattern)
      pattern = argv[i];
  }
  char path[FS_PATH_MAX];
  join_current(s, pattern ? pattern : "*.*", path);
  fs_info info;
  if (pattern && s->fs->ops->stat(s->fs, path, &info) == 0 && (info.attributes & FS_ATTR_FOLDER)) {
    char folder[FS_PATH_MAX];
    copy_text(folder, sizeof folder, path);
    fs_make_path(path, nullptr, folder, "*.*", nullptr, s->fs->separator ? s->fs->separator : separator_of(s));
  }
  dir_state d = {s, wide, 0, 0, 0, 0};
  fs_for_each(s->fs, path, &info, dir_step, &d);
  if (wide) console_printf(s, "\n");
  if (d.count == 0) {
    console_printf(s, "File not found\n");
    return;
  }
  console_printf(s, "            %d Dir%s %d File%s     %d bytes\n", d.folders, d.folders == 1 ? "" : "s", d.files,
                 d.files == 1 ? "" : "s", (int)d.bytes);
}

// ---- the other commands ----------------------------------------------------------------------

void cmd_cd(console_session* s, int argc, char** argv) {
  if (argc < 1 || !fs_change_dir(s->fs, s->current, argv[0])) console_printf(s, "Bad path\n");
}

void cmd_exit(console_session* s, int, char**) { s->running = 0; }

void cmd_type(console_session* s, int argc, char** argv) {
  if (argc < 1) return;
  char name[FS_PATH_MAX];
  join_current(s, argv[0], name);
  fs_file* f = s->fs->ops->open_file(s->fs, name, FS_MODE_READ, nullptr);
  if (!f) return;
  fs_type(f, fs_printf_to, s->output, argc > 1 && is_more(argv[1]) ? kPageLines : 0);
  f->ops->close(&f);
}

void cmd_dump(console_session* s, int argc, char** argv) {
  if (argc < 1) return;
  char name[FS_PATH_MAX];
  join_current(s, argv[0], name);
  int more = 0, numbers = 0;
  int64_t values[2] = {0, -1};  // offset, count (all)
  for (int i = 1; i < argc; i++) {
    if (is_more(argv[i]))
      more = 1;
    else if (numbers < 2)
      values[numbers++] = (int64_t)strtoll(argv[i], nullptr, 16);
  }
  fs_file* f = s->fs->ops->open_file(s->fs, name, FS_MODE_READ, nullptr);
  if (!f) {
    console_printf(s, "File %s not found\n", argv[0]);
    return;
  }
  fs_dump(f, values[0], values[1], fs_printf_to, s->output, more ? kPageLines : 0);
  f->ops->close(&f);
}

void cmd_open(console_session* s, int argc, char** argv) {
  if (argc < 1) return;
  char name[FS_PATH_MAX];
  join_current(s, argv[0], name);
  console_session* inner = s->new_session();
  if (!inner) return;
  inner->run(name, s->fs);
  delete inner;
}

void cmd_help(console_session* s, int, char**);

// A disk image holds its changes in memory and writes them into its container when it is
// released: the session's image is released now, which writes it, and opened again.  0 when
// the write did not complete (the image opened again is the one on the disc, as it was); a
// session whose image no longer opens ends.
int write_image_now(console_session* s) {
  fs_system* container = s->fs->container;
  char path[FS_PATH_MAX];
  copy_text(path, sizeof path, s->fs->path);
  const unsigned failures = fs_write_failures();
  s->fs->ops->release(&s->fs);
  const int written = fs_write_failures() == failures;
  s->fs = fs_dsk_ops.open(s->context, container, path, 0, nullptr);
  if (!s->fs) {
    console_printf(s, "Failed to open %s\n", path);
    s->running = 0;
  }
  return written;
}

void cmd_delete(console_session* s, int argc, char** argv) {
  int ok = 0;
  if (argc >= 1) {
    char name[FS_PATH_MAX];
    join_current(s, argv[0], name);
    ok = s->fs->ops->remove(s->fs, name, 0) == 0;
    // The file is gone only once the image that held it is written.
    if (ok && s->fs->ops == &fs_dsk_ops && s->fs->container && s->fs->refs == 1) ok = write_image_now(s);
  }
  console_printf(s, "%s\n", ok ? "Success" : "Failed");
}

void cmd_info(console_session* s, int argc, char** argv) {
  if (s->fs->ops->print_info) s->fs->ops->print_info(s->fs, argc >= 1 ? argv[0] : nullptr, s->output);
}

struct command {
  const char* name;
  const char* alias;
  void (*handler)(console_session* s, int argc, char** argv);
};

const command kCommands[] = {
    {"dir", "ls", cmd_dir},     {"cd", nullptr, cmd_cd},     {"exit", "x", cmd_exit},
    {"type", "t", cmd_type},    {"dump", "d", cmd_dump},     {"open", "o", cmd_open},
    {"help", "?", cmd_help},    {"delete", "del", cmd_delete}, {"info", "i", cmd_info},
};

void cmd_help(console_session* s, int, char**) {
  console_printf(s, "Commands:\n");
  for (const command& c : kCommands) {
    console_printf(s, "%s", c.name);
    if (c.alias) console_printf(s, " (%s)", c.alias);
    console_printf(s, "\n");
  }
}

}  // namespace

console_session::~console_session() {
  if (fs) fs->ops->release(&fs);
}

void console_session_init(console_session* session, fs_context* context) {
  session->fs = nullptr;
  session->context = context;
  session->output = context ? context->console_out : nullptr;
  session->running = 1;
  session->current[0] = 0;
}

int console_printf(console_session* session, const char* format, ...) {
  fs_file* out = session->output;
  if (!out || !out->ops->printf) return 0;
  va_list args;
  va_start(args, format);
  int n = out->ops->printf(out, format, args);
  va_end(args);
  return n;
}

void console_prompt(console_session* session) {
  char path[FS_PATH_MAX];
  path[0] = 0;
  if (session->fs) fs_system_path(session->fs, path, sizeof path, separator_of(session));
  if (session->current[0])
    console_printf(session, "%s/%s>", path, session->current);
  else
    console_printf(session, "%s>", path);
}

void console_execute(console_session* session, const char* line) {
  char text[1024];
  copy_text(text, sizeof text, line ? line : "");
  // The command word ends at the first of these; at a blank the arguments begin after the
  // blanks, at the others they begin at that very character (cd.. is cd with "..").
  char word[64];
  size_t end = strcspn(text, "*\t- .\\/");
  copy_text(word, end + 1 < sizeof word ? end + 1 : sizeof word, text);
  char* args = text + end;
  if (*args == ' ')
    while (*args == ' ') args++;
  // A '|' after the last double quote splits off the rest as one last word ("|more").
  char extra[sizeof text];
  extra[0] = 0;
  char* quote = strrchr(args, '"');
  if (char* bar = strrchr(quote ? quote : args, '|')) {
    copy_text(extra, sizeof extra, bar);
    *bar = 0;
  }
  char* words[kMaxWords + 1];
  int count = fs_split_args(args, words, extra[0] ? kMaxWords - 1 : kMaxWords);
  if (extra[0]) words[count++] = extra;
  for (const command& c : kCommands) {
    if (_stricmp(word, c.name) == 0 || (c.alias && _stricmp(word, c.alias) == 0)) {
      c.handler(session, count, words);
      return;
    }
  }
  console_printf(session, "Unknown command\n");
}

fs_system* console_open_path(fs_context* context, fs_system* container, const char* path) {
  if (!path) return nullptr;
  static const struct {
    const fs_system_ops* ops;
    int ftp_only;
  } kBackends[] = {{&fs_dsk_ops, 0}, {&fs_native_ops, 0}, {&fs_zip_ops, 0}, {&fs_ftp_ops, 1}, {&fs_arj_ops, 0}};
  const int ftp = _strnicmp(path, "ftp://", 6) == 0;
  for (const auto& b : kBackends) {
    if (b.ftp_only && !ftp) continue;
    fs_system* inside = container;
    const char* name = path;
    char full[FS_PATH_MAX];
    if (b.ops == &fs_native_ops && container) {
      // A native folder takes whole paths: a folder of a native container is named by its
      // full path; inside an archive or image there is no native folder to open.
      if (container->ops != &fs_native_ops) continue;
      fs_full_path(container, full, sizeof full, '\\', path);
      name = full;
      inside = nullptr;
    }
    if (fs_system* fs = b.ops->open(context, inside, name, 0, nullptr)) return fs;
  }
  return nullptr;
}

void console_run_script(console_session* session, const char* script) {
  if (!script) return;
  char text[2048];
  copy_text(text, sizeof text, script);
  if (char* comment = strstr(text, "//")) *comment = 0;
  char* p = text;
  while (session->running) {
    char* bar = strchr(p, '|');
    if (bar) *bar = 0;
    if (!*p) break;
    console_prompt(session);
    console_printf(session, "%s\n", p);
    console_execute(session, p);
    if (!bar) break;
    p = bar + 1;
  }
}

void console_loop(console_session* session, console_read_fn read, void* user) {
  char line[1024];
  while (session->running) {
    console_prompt(session);
    if (!read || !read(user, line, sizeof line)) break;
    fs_trim_right(line, "\r\n");
    console_execute(session, line);
  }
}

int console_session_run(console_session* session, const char* path, fs_system* container, const char* script,
                        console_read_fn read, void* user) {
  session->fs = console_open_path(session->context, container, path);
  if (!session->fs) {
    console_printf(session, "Failed to open %s\n", path ? path : "");
    return 0;
  }
  console_run_script(session, script);
  console_loop(session, read, user);
  return 1;
}
