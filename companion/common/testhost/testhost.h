// The in-memory test host of the companion programs: fills the host table without any
// platform, for the native tests of the shared host layer and of the programs' cores.
// Files and folders live in a table keyed by full Windows-style paths (compared without
// regard to case) with attributes and a current folder, on a disc that can be made full; the clock is a counter that sleep
// advances; the message pump runs a script of events; message boxes are recorded; memory
// blocks and the temp path fail on demand.  testhost_reset returns it all to the start.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "companion_host.h"

const companion_host *testhost_table(void);
// Installs the table (companion_use_host) after a reset: a current folder C:\VEXMOOR, a temp
// folder C:\TEMP\ and the command line "C:\VEXMOOR\VEXMOOR95.EXE".
void testhost_reset(void);

// Files and folders (paths relative to the current folder are allowed).
void testhost_put_file(const std::string &path, const std::vector<uint8_t> &bytes);
void testhost_put_text(const std::string &path, const std::string &text);
void testhost_make_folder(const std::string &path);
const std::vector<uint8_t> *testhost_file(const std::string &path);
void testhost_remove(const std::string &path);
// Full paths of every file (not folder) whose full path starts with prefix.
std::vector<std::string> testhost_files_in(const std::string &prefix);
int testhost_open_handles(void);
// Reads a file of the machine the test runs on.
bool testhost_read_real_file(const std::string &path, std::vector<uint8_t> *bytes);

void testhost_set_current_folder(const std::string &folder);
std::string testhost_current_folder(void);
// The temp path the host reports ("" makes GetTempPath fail).
void testhost_set_temp_path(const std::string &path);
void testhost_set_command_line(const std::string &line);

// Clock: tick count now; every reading moves it on by the step (1 ms at start, so a loop that
// waits for time to pass never spins for ever); sleep adds its milliseconds and is recorded.
void testhost_set_ticks(uint32_t ticks);
uint32_t testhost_ticks(void);
void testhost_advance(uint32_t milliseconds);
void testhost_set_tick_step(uint32_t milliseconds);
const std::vector<uint32_t> &testhost_sleeps(void);
int testhost_priority(void);

// Message pump: each step runs one scripted event (a dispatched message); with none left it
// reports an empty queue, or the quit message once testhost_post_quit was called.
void testhost_script(std::function<void()> event);
void testhost_post_quit(void);
int testhost_waits(void);

struct testhost_box {
    std::string caption, text;
};
const std::vector<testhost_box> &testhost_boxes(void);

// Seams.  A full disc: writes may add at most bytes more to the files (-1, the start: no
// limit); a write that does not fit writes what fits and reports that count, or fails when
// nothing fits.  Closes of files opened for writing fail (the system could not finish them).
// A file's attributes (a read-only file opens for reading only).
void testhost_set_room(int64_t bytes);
void testhost_fail_closes(bool fail);
void testhost_set_attributes(const std::string &path, uint32_t attributes);
void testhost_fail_memory(bool fail);
int testhost_memory_blocks(void);  // allocated now
