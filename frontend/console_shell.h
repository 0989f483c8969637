// console_shell.h - the console shell: a session walks through one file system (a disk image,
// archive, folder or FTP folder) with a small command language (dir, cd, exit, type, dump,
// open, help, delete, info) and writes everything to its output file, the context's console
// output.  The frontend's Explore tool derives its session from console_session and runs it
// in a console window; tests run sessions on memory files.  Implemented in console_shell.cpp,
// which needs only vennkit.
#ifndef TARNBOX_CONSOLE_SHELL_H
#define TARNBOX_CONSOLE_SHELL_H

#include "vennkit.h"

class console_session {
 public:
  fs_system* fs;              // the file system explored, released when the session ends
  fs_file* output;            // the context's console output (not closed here)
  fs_context* context;
  int running;                // 1 until the exit command
  char current[FS_PATH_MAX];  // current folder relative to the file system's root

  console_session() : fs(nullptr), output(nullptr), context(nullptr), running(1) { current[0] = 0; }
  virtual ~console_session();
  // Opens path inside container (null: the context's root) and runs the session on it.
  virtual int run(const char* path, fs_system* container) = 0;
  // A new session of the same kind, for the open command.
  virtual console_session* new_session() = 0;
};

void console_session_init(console_session* session, fs_context* context);
// "%s>" with the file system's full path and, when there is one, "/" and the current folder.
void console_prompt(console_session* session);
// Parses and runs one command line.
void console_execute(console_session* session, const char* line);
int console_printf(console_session* session, const char* format, ...);

// The backends a session tries on a path, in order: disk image, native folder, zip archive,
// FTP folder (only for "ftp://" paths, opened without a credential text), ARJ archive.  The
// first that opens wins; null when none does.
fs_system* console_open_path(fs_context* context, fs_system* container, const char* path);

// Where a session's loop takes its lines: the next line into buffer, or null at the end.
typedef char* (*console_read_fn)(void* user, char* buffer, int size);

// The start-up script: text from "//" on is dropped, the rest split at '|'; each command is
// shown after the prompt and run, until the first empty one (or until it ends the session).
void console_run_script(console_session* session, const char* script);
// Prompt, read a line, run it, while the session runs and lines come.
void console_loop(console_session* session, console_read_fn read, void* user);
// One whole run: open the path (else "Failed to open %s\n"), the script when given, the loop.
// 1 when the path opened.
int console_session_run(console_session* session, const char* path, fs_system* container, const char* script,
                        console_read_fn read, void* user);

#endif
