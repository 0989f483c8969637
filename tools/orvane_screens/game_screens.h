// The places at which a game's screen memory is taken, the same for the Orvane core
// (tools/orvane_screens, which writes them) and for vexmoor95's test of the game
// (companion/vexmoor95/game_test.cpp, which compares its own with them).  The two emulators do
// not keep the same timing, so the places are screens the game waits on: from the game's entry
// point, frames run until screen memory (the 16 KB bank the CRTC shows) has not changed for
// kStillFrames frames.  From the snapshot: the title; then Return held for kKeyFrames frames and
// the first room once it is still.  From the tape, with the 464's firmware loading it through
// |TAPE:RUN" (the disc ROM is in place, as Orvane's 464 always has it): the title, from the
// moment the loader jumps to the entry point (some 12,800 frames of tape).
#pragma once

#include <cstdint>

namespace game_screens {

const char *const kTape = "LuzAzul.cdt";
const char *const kSnapshot = "LuzAzul.sna";
constexpr uint16_t kEntry = 0x3300;  // where the loader jumps and the snapshot starts
constexpr int kBootFrames = 150;     // the 464's start-up, before |TAPE:RUN" is typed
constexpr int kLoadLimit = 15000;    // frames from |TAPE:RUN" to the entry point at most
constexpr int kStillFrames = 50;
constexpr int kSettleLimit = 1500;   // frames for a screen to settle at most
constexpr int kKeyFrames = 10;
constexpr int kScreenBytes = 0x4000;

// The files of screen memory that the Orvane core leaves in its output folder.
const char *const kSnapshotTitle = "snapshot_title.scr";
const char *const kSnapshotRoom = "snapshot_room.scr";
const char *const kTapeTitle = "tape_title.scr";

// The first byte of the bank the CRTC shows, from register 12.
inline uint32_t screen_start(uint8_t r12)
{
    return static_cast<uint32_t>((r12 >> 4) & 3) * 0x4000;
}

}  // namespace game_screens
