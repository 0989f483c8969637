// The test host of the Solvind32 machine: answers the machine's requests for program resources
// from a table the test fills (the real ROMs of the shared test data served as CPC464, CPC664,
// CPC6128 and AMSDOS), fills `solvind_config` with the settings' defaults, holds keys in the
// matrix over frames, and runs the machine bounded by frames or exits.  testhost_reset returns
// every module and the host to the start state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "solvind.h"

// Clears every module's state (after releasing the machine) and the resources, and fills the
// configuration with the settings' defaults: a 6128 with 128 KB, jumpers 0x1E, speed 4, the
// ROM folder "rom" and slot 7 "<amsdos.rom>".
void testhost_reset(void);

// Resources of type "ROM" and others: names as the machine asks for them (upper case).
void testhost_add_resource(const std::string& name, const std::string& type, const std::vector<uint8_t>& bytes);
void testhost_remove_resource(const std::string& name, const std::string& type);
int testhost_resource_requests(void);
// Serves amsdos.rom, cpc464.rom, cpc664.rom and cpc6128.rom of a folder as the ROM resources;
// false when one is missing.
bool testhost_serve_rom_folder(const std::string& folder);
bool testhost_read_file(const std::string& path, std::vector<uint8_t>* bytes);
std::string testhost_rom_folder(void);  // the shared test data's ROM folder

// The back buffer: a memory surface of 1024 x 624 pixels at a depth of 8, 15, 16, 24 or 32
// bits whose lines are `padding` bytes longer than the pixels need, drawn at a style (0-3).
// Selects the renderers and colours as the SDL side does at video start; false for a depth
// the renderer refuses.
bool testhost_set_surface(int depth, int style, int padding = 64);
std::vector<uint8_t>& testhost_surface(void);
int testhost_surface_pitch(void);
// The surface pixel at (x, y) as a number (1 to 4 bytes).
uint32_t testhost_pixel(int x, int y);

// Keys: a matrix code (row x 16 + bit) pressed for a number of frames, then released.
void testhost_hold_key(int code, int frames);
void testhost_release_all(void);

// Runs the Z80 until `frames` frame exits or `exits` exits of any kind (0: no bound), with the
// held keys applied at each frame; the number of frames run.  A routine, when given, runs after
// every frame and may end the run by returning false.
typedef bool (*testhost_frame_fn)(void* user);
int testhost_run(int frames, int exits = 0, testhost_frame_fn each_frame = nullptr, void* user = nullptr);
int testhost_slices(void);  // slice exits seen by the last run
