// The emulator's test host: the companion test host (files in a table, a counted clock) plus
// the machine's seams in memory: a picture buffer that frames are rendered into, a count of
// presented frames, an optional sound buffer, a scripted joystick, a queue of keys for the
// debugger view and of answers for its input dialog, the menu check marks and, on request, the
// window's question box.  Tests start
// the machine with vexmoor_start after putting ROM files into the file table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Back to the start: the companion test host, the host layer and options reset, a picture of
// units4 x units8 (already doubled when doubled is set), no sound buffer, no joystick.
void vexmoor_testhost_reset(int units4 = 80, int units8 = 25, int doubled = 0);

// Puts a file of the shared test data ("roms/cpc6128.rom") into the file table at path; false
// when the test data is absent.
bool vexmoor_testhost_put_testdata(const std::string &relative, const std::string &path);

// Sets ROM_PATH to "C:\VEXMOOR\ROMS\" and ROM_TYPE0 to name (ROM_TYPE 0), ROM_AMSDOS to amsdos.
void vexmoor_testhost_rom_settings(const std::string &name, const std::string &amsdos);

// cpc_init (the argument line as it stands) or false.
bool vexmoor_start(void);
void vexmoor_stop(void);
void vexmoor_frames(int count);

std::vector<uint8_t> &vexmoor_picture(void);
int vexmoor_picture_width(void);
int vexmoor_presents(void);

// Sound buffer of the frames (empty: none).
void vexmoor_testhost_sound(uint32_t bytes, uint32_t samples);
std::vector<uint8_t> &vexmoor_sound(void);

// Joystick: ids that answer (none at start) and the position they give.
void vexmoor_testhost_joystick(int answering_id, uint32_t x, uint32_t y, uint32_t buttons);

// Debugger keys (virtual key codes) and input-dialog answers (empty string: Cancel).
void vexmoor_testhost_key(uint16_t key);
void vexmoor_testhost_answer(const std::string &text, bool ok = true);
const std::vector<std::string> &vexmoor_testhost_dialogs(void);
// The last check state given for a menu id (-1: never given).
int vexmoor_testhost_check(uint16_t id);
// Makes the seam that moves a file over another fail (or work again).
void vexmoor_testhost_fail_moves(bool fail);
// Installs window ops whose question box notes each text asked and answers Yes when yes is
// set (window_use_ops(nullptr) takes them back); the texts asked since.
void vexmoor_testhost_questions(bool yes);
const std::vector<std::string> &vexmoor_testhost_asked(void);
