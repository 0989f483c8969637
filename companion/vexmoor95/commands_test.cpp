// The emulator's keyboard and command dispatcher over a fake machine and a fake window: both
// key tables as one table of PC keys to CPC lines and bits, the keypad joystick with and
// without a PC joystick, command keys and modifiers, toggles and their check marks, drops by
// extension, the media commands through their selectors, Select ROM, Breakpoint, frameskip,
// scrolling, Pause, Help and About, and the menu's list of items.
#include <gtest/gtest.h>

#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch.h"
#include "hostlayer.h"
#include "keyboard.h"
#include "options.h"
#include "testhost.h"
#include "text.h"
#include "wave.h"
#include "window.h"

namespace {

// ---- Fake machine ----------------------------------------------------------------------------

struct fake_machine {
    // Tests compare this log as a whole vector, so the order of calls matters as well as their
    // text. The breakpoint, scroll and query callbacks write nothing here, so their effect is read
    // from the fields below.
    std::vector<std::string> calls;
    // Set by drive_open and cleared by drive_close. The query callback returns it, which lets the
    // check marks be tested against the state of the drive instead of against the command sent.
    int drives[2] = {0, 0};
    int playing = 0, recording = 0, breakpoint = 0;
    uint16_t breakpoint_address = 0;
    // Running totals of the scroll steps, not positions on the screen; scroll_home sets both back
    // to 0.
    int horizontal = 0, vertical = 0;
} g_m;

// The callbacks are lambdas without captures, as plain function pointers require, so everything
// they record has to go through the global g_m.
void note(const std::string &s) { g_m.calls.push_back(s); }
// The initializers are matched to the fields by position alone, so an entry added to or moved in
// vexmoor_machine_ops has to be added or moved here too. Callbacks that return 1 report success;
// no entry here simulates a failed load or open.
const vexmoor_machine_ops kMachine = {
    [](const char *p) { note(std::string("snapshot_load ") + p); return 1; },
    [](const char *p) { note(std::string("snapshot_save ") + p); return 1; },
    [] { note("reset"); },
    [] { note("rom_select " + std::to_string(g_option[OPT_ROM_TYPE])); },
    [](int d, const char *p) { note("drive_open " + std::to_string(d) + " " + p); g_m.drives[d] = 1; return 1; },
    [](int d) { note("drive_close " + std::to_string(d)); g_m.drives[d] = 0; },
    [](int d) { return g_m.drives[d]; },
    [](const char *p) { note(std::string("tape_play ") + p); g_m.playing = 1; return 1; },
    [](const char *p) { note(std::string("tape_record ") + p); g_m.recording = 1; return 1; },
    [] { note("tape_eject"); g_m.playing = g_m.recording = 0; },
    [] { return g_m.playing; },
    [] { return g_m.recording; },
    [](int on, uint16_t a) { g_m.breakpoint = on; g_m.breakpoint_address = a; },
    [] { return g_m.breakpoint; },
    [](int h, int v) { g_m.horizontal += h; g_m.vertical += v; },
    [] { g_m.horizontal = g_m.vertical = 0; note("scroll_home"); },
    [] { note("pcx"); },
    nullptr,  // no drive_insert: Open drive A and B use drive_open
    [](const char *p) { note(std::string("snapshot_save_asking ") + p); return 1; },
};

// ---- Fake window -----------------------------------------------------------------------------

struct fake_window {
    // Last state given to each menu id. Reading with [] inserts 0 for an id that was never set, so
    // a test that must tell "unchecked" from "never touched" uses count() instead.
    std::map<int, int> checks;
    std::string caption, folder, patterns, input_answer = "", choice_answer, file_answer;
    int input_max = 0;
    // False plays the user pressing Cancel: the three dialog callbacks then return 0, whatever
    // answer has been prepared.
    bool ok = true;
} g_w;

// Matched by position like kMachine. The filled entries are the check mark and the input, choice
// and file dialogs; each dialog stores what it was asked before it gives the prepared answer.
const window_ops kWindow = {
    nullptr,
    [](uint16_t id, int on) { g_w.checks[id] = on; },
    nullptr,
    [](const char *caption, char *buffer, int max) {
        g_w.caption = caption;
        g_w.input_max = max;
        // max counts characters without the terminator, so the size passed on is one more: a limit
        // of 4 means a buffer of 5 bytes.
        text_copy(buffer, static_cast<size_t>(max) + 1, g_w.input_answer.c_str());
        return g_w.ok ? 1 : 0;
    },
    [](const char *caption, const char *list, int, int, char *out, size_t size) {
        g_w.caption = caption;
        g_w.patterns.clear();
        // The list is a run of zero-terminated strings closed by an empty one. Each step skips a
        // string and its terminator, so "A\0B\0\0" becomes "A|B|".
        for (const char *s = list; *s; s += strlen(s) + 1)
            g_w.patterns += std::string(s) + "|";
        // The && binds before the ?:, so the answer is copied out only when ok is set, and the
        // result is 1 only if that copy also succeeds.
        return g_w.ok && text_copy(out, size, g_w.choice_answer.c_str()) ? 1 : 0;
    },
    [](const char *caption, const char *folder, const char *, const char *patterns, char *path, size_t size) {
        g_w.caption = caption;
        g_w.folder = folder;
        g_w.patterns = patterns;
        return g_w.ok && text_copy(path, size, g_w.file_answer.c_str()) ? 1 : 0;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

class Commands : public ::testing::Test {
protected:
    // Option, window, sound and keyboard state is global and would leak from one test into the
    // next. It is reset first, the fakes then go back to their defaults, and only after that are
    // the two ops tables connected.
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        window_reset();
        wave_reset();
        keyboard_reset();
        g_m = fake_machine();
        g_w = fake_window();
        vexmoor_use_machine(&kMachine);
        window_use_config(vexmoor_window());
        window_use_ops(&kWindow);
    }
    void TearDown() override
    {
        // Disconnects the fake machine, so nothing that runs after the test can still call into
        // kMachine.
        vexmoor_use_machine(nullptr);
        window_reset();
    }
    // A key press and release through the window's key messages.
    void press(int scan, bool extended = false, bool alt = false)
    {
        // Builds the lParam of a Windows key message: repeat count 1 in the low word, scan code in
        // bits 16 to 23, the extended flag in bit 24 and the Alt flag in bit 29. For example
        // press(0x48, true) gives 0x01480001.
        uint32_t l = 1u | (static_cast<uint32_t>(scan) << 16) | (extended ? 1u << 24 : 0u) | (alt ? 1u << 29 : 0u);
        // Windows sends keys pressed with Alt down as a system key message, so the message kind
        // has to change along with bit 29. The virtual key is passed as 0, so only the scan code
        // identifies the key.
        window_key(alt ? KEY_MSG_SYSDOWN : KEY_MSG_DOWN, 0, l);
    }
    void release(int scan, bool extended = false)
    {
        // Bits 30 and 31 are both set in a key-up message: the key was down before, and it is now
        // being released.
        window_key(KEY_MSG_UP, 0, 1u | (static_cast<uint32_t>(scan) << 16) | (extended ? 1u << 24 : 0u) | (3u << 30));
    }
    // In key_matrix a set bit means the key is down, and the index is the CPC line.
    bool held(int line, int bit) { return (key_matrix[line] >> bit) & 1; }
    int dispatch_taken()
    {
        // Taking the command also empties the cell. The result is -1 when nothing was queued,
        // which keeps that case apart from a command that was dispatched without effect.
        uint16_t id = command_take();
        return id ? command_dispatch(id) : -1;
    }
};

// ---- Keyboard ----------------------------------------------------------------------------------

struct key_row {
    uint8_t code;   // table index: the key code, extended keys at scan code + 0x40
    int line, bit;  // first table; -1 a command
    // -2 is used because -1 already stands for a command. Only keypad keys that become joystick
    // directions or fire have a second place.
    int line2, bit2;  // second table where it differs, else -2
};
const key_row kTable[] = {
    {0x01, 8, 2, -2, 0},  {0x02, 8, 0, -2, 0},  {0x03, 8, 1, -2, 0},  {0x04, 7, 1, -2, 0},
    {0x05, 7, 0, -2, 0},  {0x06, 6, 1, -2, 0},  {0x07, 6, 0, -2, 0},  {0x08, 5, 1, -2, 0},
    {0x09, 5, 0, -2, 0},  {0x0A, 4, 1, -2, 0},  {0x0B, 4, 0, -2, 0},  {0x0C, 3, 1, -2, 0},
    {0x0D, 3, 0, -2, 0},  {0x0E, 9, 7, -2, 0},  {0x0F, 8, 4, -2, 0},  {0x10, 8, 3, -2, 0},
    {0x11, 7, 3, -2, 0},  {0x12, 7, 2, -2, 0},  {0x13, 6, 2, -2, 0},  {0x14, 6, 3, -2, 0},
    {0x15, 5, 3, -2, 0},  {0x16, 5, 2, -2, 0},  {0x17, 4, 3, -2, 0},  {0x18, 4, 2, -2, 0},
    {0x19, 3, 3, -2, 0},  {0x1A, 3, 2, -2, 0},  {0x1B, 2, 1, -2, 0},  {0x1C, 2, 2, -2, 0},
    {0x1D, 2, 7, -2, 0},  {0x5D, 2, 7, -2, 0},  {0x1E, 8, 5, -2, 0},  {0x1F, 7, 4, -2, 0},
    {0x20, 7, 5, -2, 0},  {0x21, 6, 5, -2, 0},  {0x22, 6, 4, -2, 0},  {0x23, 5, 4, -2, 0},
    {0x24, 5, 5, -2, 0},  {0x25, 4, 5, -2, 0},  {0x26, 4, 4, -2, 0},  {0x27, 3, 5, -2, 0},
    {0x28, 3, 4, -2, 0},  {0x29, 2, 6, -2, 0},  {0x56, 2, 6, -2, 0},  {0x2A, 2, 5, -2, 0},
    {0x36, 2, 5, -2, 0},  {0x2B, 2, 3, -2, 0},  {0x2C, 8, 7, -2, 0},  {0x2D, 7, 7, -2, 0},
    {0x2E, 7, 6, -2, 0},  {0x2F, 6, 7, -2, 0},  {0x30, 6, 6, -2, 0},  {0x31, 5, 6, -2, 0},
    {0x32, 4, 6, -2, 0},  {0x33, 4, 7, -2, 0},  {0x34, 3, 7, -2, 0},  {0x35, 3, 6, -2, 0},
    {0x39, 5, 7, -2, 0},  {0x3A, 8, 6, -2, 0},
    {0x47, 1, 2, -2, 0},  {0x48, 1, 3, 9, 0},   {0x49, 0, 3, -2, 0},
    {0x4B, 2, 4, 9, 2},   {0x4C, 1, 4, 9, 4},   {0x4D, 0, 4, 9, 3},
    {0x4F, 1, 5, -2, 0},  {0x50, 1, 6, 9, 1},   {0x51, 0, 5, -2, 0},
    {0x52, 1, 7, 9, 4},   {0x53, 0, 7, 9, 5},   {0x5C, 0, 6, -2, 0},
    {0x88, 0, 0, -2, 0},  {0x8B, 1, 0, -2, 0},  {0x8D, 0, 1, -2, 0},  {0x90, 0, 2, -2, 0},
    {0x92, 1, 1, -2, 0},  {0x93, 2, 0, -2, 0},
    {0x3B, -1, 0, -2, 0}, {0x3C, -1, 0, -2, 0}, {0x3D, -1, 0, -2, 0}, {0x3E, -1, 0, -2, 0},
    {0x3F, -1, 0, -2, 0}, {0x40, -1, 0, -2, 0}, {0x41, -1, 0, -2, 0}, {0x42, -1, 0, -2, 0},
    {0x43, -1, 0, -2, 0}, {0x44, -1, 0, -2, 0}, {0x45, -1, 0, -2, 0}, {0x46, -1, 0, -2, 0},
    {0x4A, -1, 0, -2, 0}, {0x4E, -1, 0, -2, 0}, {0x37, -1, 0, -2, 0}, {0x57, -1, 0, -2, 0},
    {0x58, -1, 0, -2, 0}, {0x75, -1, 0, -2, 0}, {0x85, -1, 0, -2, 0}, {0x87, -1, 0, -2, 0},
    {0x89, -1, 0, -2, 0}, {0x8F, -1, 0, -2, 0}, {0x91, -1, 0, -2, 0},
};

uint8_t entry_of(int line, int bit)
{
    return line < 0 ? static_cast<uint8_t>(KEY_ENTRY_COMMAND) : static_cast<uint8_t>((bit << 4) | line);
}

TEST_F(Commands, KeyTablesMapPcKeysToCpcLinesAndBits)
{
    // Used as a set of the codes in kTable, so that the second loop can check all the others.
    std::map<int, bool> listed;
    for (const key_row &k : kTable) {
        SCOPED_TRACE(k.code);
        listed[k.code] = true;
        EXPECT_EQ(key_table_entry(0, k.code), entry_of(k.line, k.bit));
        uint8_t second = k.line2 == -2 ? entry_of(k.line, k.bit) : entry_of(k.line2, k.bit2);
        EXPECT_EQ(key_table_entry(1, k.code), second);
    }
    // Codes missing from kTable must be empty in both tables, so a new mapping in the program
    // fails here until it gets a row above.
    for (int code = 0; code < KEY_TABLE_SIZE; ++code) {
        if (!listed.count(code)) {
            EXPECT_EQ(key_table_entry(0, static_cast<uint8_t>(code)), KEY_ENTRY_NONE) << code;
            EXPECT_EQ(key_table_entry(1, static_cast<uint8_t>(code)), KEY_ENTRY_NONE) << code;
        }
    }
}

TEST_F(Commands, KeysReachTheMatrixAndCommandsTheCell)
{
    press(0x48, true);  // Up: extended 0xC8, table 0x88
    EXPECT_TRUE(held(0, 0));
    release(0x48, true);
    EXPECT_FALSE(held(0, 0));
    // A matrix key never becomes a command, even with Ctrl and Alt held.
    press(0x1D);
    // Ctrl stays down until its release further on, and the command keys pressed in between depend
    // on that for their modifier.
    EXPECT_TRUE(held(2, 7));
    press(0x1E, false, true);
    EXPECT_TRUE(held(8, 5));
    EXPECT_EQ(command_peek(), 0);
    // Ctrl+Alt+F5 queues 0x33F, which does nothing.
    press(0x3F, false, true);
    // The id is the key code plus modifier bits: 0x3F for F5, 0x100 for Ctrl and 0x200 for Alt.
    // With Ctrl alone the same key gives 0x13F.
    EXPECT_EQ(command_peek(), 0x33F);
    // The dispatcher returns 1 even for an id that has no action, so the empty call log is what
    // proves that nothing happened.
    EXPECT_EQ(dispatch_taken(), 1);
    EXPECT_TRUE(g_m.calls.empty());
    // Ctrl+F5 resets; Pause is 0x085 and Num Lock 0x045.
    press(0x3F);
    EXPECT_EQ(command_peek(), 0x13F);
    release(0x1D);
    // The cell is emptied after each check, so the next peek can only show the key pressed after
    // it.
    command_take();
    // Windows reports Pause as plain scan code 0x45 and Num Lock as the same code with the
    // extended flag, so the flag alone separates the two commands.
    press(0x45, false);
    EXPECT_EQ(command_peek(), CMD_PAUSE);
    command_take();
    press(0x45, true);
    EXPECT_EQ(command_peek(), CMD_NUM_LOCK);
    command_take();
    // A command key while a drop is pending is ignored; so is one while a quit is pending.
    window_drop("C:\\A.DSK");
    press(0x3B);
    EXPECT_EQ(command_peek(), COMMAND_DROP);
    command_take();
    command_menu(COMMAND_QUIT);
    press(0x3B);
    EXPECT_EQ(command_peek(), COMMAND_QUIT);
    // The 0x1E key pressed earlier was never released, so the matrix should still have a bit set
    // for this call to clear.
    keyboard_clear();
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(key_matrix[line], 0) << line;
}

TEST_F(Commands, NumLockPutsJoystickZeroOnTheKeypad)
{
    // Before Num Lock is toggled the first table applies, and keypad 8 is a function key.
    press(0x48);
    EXPECT_TRUE(held(1, 3));  // f8
    keyboard_clear();
    command_dispatch(CMD_NUM_LOCK);
    EXPECT_TRUE(keypad_joystick());
    struct pad {
        int scan, line, bit;
    } pads[] = {{0x48, 9, 0}, {0x50, 9, 1}, {0x4B, 9, 2}, {0x4D, 9, 3}, {0x4C, 9, 4}, {0x52, 9, 4},
                {0x53, 9, 5}, {0x47, 1, 2}, {0x49, 0, 3}};
    for (const pad &p : pads) {
        SCOPED_TRACE(p.scan);
        press(p.scan);
        EXPECT_TRUE(held(p.line, p.bit));
        // Each key is released before the next one is pressed; otherwise a bit shared by two keys
        // could still be set by the earlier one.
        release(p.scan);
        EXPECT_FALSE(held(p.line, p.bit));
    }
    // With a PC joystick in use the keypad always gives the function keys.
    g_option[OPT_JOYSTICK] = 1;
    // The keypad joystick is still switched on here, so this shows that the PC joystick option
    // overrides it rather than turning it off.
    press(0x48);
    EXPECT_TRUE(held(1, 3));
    EXPECT_FALSE(held(9, 0));
    g_option[OPT_JOYSTICK] = 0;
    command_dispatch(CMD_NUM_LOCK);
    EXPECT_FALSE(keypad_joystick());
}

// ---- Dispatcher --------------------------------------------------------------------------------

TEST_F(Commands, TogglesFlipTheirByteAndTheCheckFollowsBitZero)
{
    struct toggle_case {
        uint16_t id;
        option_id option;
    } cases[] = {
        {CMD_REAL_SPEED, OPT_REAL_SPEED}, {CMD_HI_RES, OPT_HI_RES}, {CMD_DOUBLE_SPEED, OPT_DOUBLE_SPEED},
        {CMD_DEBUG, OPT_DEBUG}, {CMD_DIRECT_TAPE, OPT_DIRECT_TAPE}, {CMD_GREEN, OPT_GREEN_SCREEN},
        {CMD_YM3, OPT_YM2149_LOG}, {CMD_WAV, OPT_SOUND_LOG}, {CMD_PERFORMANCE, OPT_PERFORMANCE},
        {CMD_FILTER, OPT_SOUND_FILTER},
    };
    for (const toggle_case &c : cases) {
        SCOPED_TRACE(c.id);
        // The toggle inverts all eight bits, so 1 becomes 0xFE and then 1 again. 0xFE is not zero
        // yet counts as off, because only bit 0 decides the check mark.
        g_option[c.option] = 1;  // as the settings file stores "on"
        command_dispatch(c.id);
        EXPECT_EQ(g_option[c.option], 0xFE);
        EXPECT_EQ(g_w.checks[c.id], 0);
        command_dispatch(c.id);
        EXPECT_EQ(g_option[c.option], 0x01);
        EXPECT_EQ(g_w.checks[c.id], 1);
    }
    // Dither and blend share one byte: dither flips bit 0 and blend flips bit 1. Starting from 2,
    // dither gives 3 and blend then gives 1, and each check mark follows its own bit.
    g_option[OPT_IMAGE_DITHER] = 2;
    command_dispatch(CMD_DITHER);
    EXPECT_EQ(g_option[OPT_IMAGE_DITHER], 3);
    EXPECT_EQ(g_w.checks[CMD_DITHER], 1);
    command_dispatch(CMD_BLEND);
    EXPECT_EQ(g_option[OPT_IMAGE_DITHER], 1);
    EXPECT_EQ(g_w.checks[CMD_BLEND], 0);
}

TEST_F(Commands, DropsOpenByExtension)
{
    struct drop_case {
        const char *path;
        const char *call;  // null: ignored
    } cases[] = {
        {"C:\\G\\GAME.SNA", "snapshot_load C:\\G\\GAME.SNA"},
        {"C:\\G\\game.dsk", "drive_open 0 C:\\G\\game.dsk"},
        {"C:\\G.X\\T.voc", "tape_play C:\\G.X\\T.voc"},
        {"C:\\G\\T.WAV", "tape_play C:\\G\\T.WAV"},
        {"C:\\G\\T.CSW", "tape_play C:\\G\\T.CSW"},
        {"C:\\G\\T.tzx", "tape_play C:\\G\\T.tzx"},
        {"C:\\G\\T.CDT", "tape_play C:\\G\\T.CDT"},
        {"C:\\G\\DSK", "drive_open 0 C:\\G\\DSK"},  // a name without a dot counts as a whole
        {"C:\\G.DSK\\NAME", nullptr},               // the folder's dot does not count
        {"C:\\G\\A.DSK.TXT", nullptr},
        {"C:\\G\\README", nullptr},
    };
    for (const drop_case &c : cases) {
        SCOPED_TRACE(c.path);
        g_m.calls.clear();
        // The drop only queues a command; the file is opened when dispatch_taken runs it. An
        // ignored file still returns 1, so the call log tells the cases apart.
        window_drop(c.path);
        EXPECT_EQ(dispatch_taken(), 1);
        if (c.call) {
            ASSERT_EQ(g_m.calls.size(), 1u);
            EXPECT_EQ(g_m.calls[0], c.call);
        } else {
            EXPECT_TRUE(g_m.calls.empty());
        }
    }
    // These marks are left over from all the drops above: a disc went into drive A and tapes were
    // played, but no drop started a recording.
    EXPECT_EQ(g_w.checks[CMD_DRIVE_A], 1);
    EXPECT_EQ(g_w.checks[CMD_TAPE_PLAY], 1);
    EXPECT_EQ(g_w.checks[CMD_TAPE_RECORD], 0);
}

TEST_F(Commands, SnapshotsDrivesAndTapesThroughTheirSelectors)
{
    // A path that ends in a backslash is a folder without a file name, so neither resave nor
    // reload has a file to work on.
    text_copy(option_text(TEXT_SNAP_PATH), PATH_TEXT_SIZE, "C:\\VEXMOOR\\");
    command_dispatch(CMD_SNAP_RESAVE);  // Ctrl+F2 without a file name does nothing
    command_dispatch(CMD_SNAP_RELOAD);
    EXPECT_TRUE(g_m.calls.empty());
    EXPECT_TRUE(g_w.caption.empty());  // and shows nothing

    g_w.file_answer = "C:\\VEXMOOR\\ONE.SNA";
    command_dispatch(CMD_SNAP_SAVE);
    EXPECT_EQ(g_w.caption, "Save snapshot");
    // The selector starts in the folder part of the stored path, without its trailing backslash.
    EXPECT_EQ(g_w.folder, "C:\\VEXMOOR");
    EXPECT_EQ(g_w.patterns, "*.SNA;*.ZIP");
    command_dispatch(CMD_SNAP_LOAD);
    EXPECT_EQ(g_w.caption, "Load snapshot");
    // The fake machine stores no path after a save or load, so the test enters the file name that
    // resave and reload need.
    text_copy(option_text(TEXT_SNAP_PATH), PATH_TEXT_SIZE, "C:\\VEXMOOR\\ONE.SNA");
    command_dispatch(CMD_SNAP_RESAVE);
    command_dispatch(CMD_SNAP_RELOAD);
    // Saving through the selector uses the asking variant, while resave writes to the known file
    // with the plain one.
    EXPECT_EQ(g_m.calls, std::vector<std::string>({"snapshot_save_asking C:\\VEXMOOR\\ONE.SNA",
                                                   "snapshot_load C:\\VEXMOOR\\ONE.SNA",
                                                   "snapshot_save C:\\VEXMOOR\\ONE.SNA",
                                                   "snapshot_load C:\\VEXMOOR\\ONE.SNA"}));
    g_m.calls.clear();

    text_copy(option_text(TEXT_DISC_PATH), PATH_TEXT_SIZE, "C:\\VEXMOOR\\DISCS\\OLD.DSK");
    g_w.file_answer = "C:\\VEXMOOR\\B.DSK";
    command_dispatch(CMD_DRIVE_B);
    EXPECT_EQ(g_w.caption, "Open drive B");
    EXPECT_EQ(g_w.folder, "C:\\VEXMOOR");  // DISCS does not exist: its parent
    EXPECT_EQ(g_w.patterns, "*.DSK;*.ZIP");
    EXPECT_EQ(g_w.checks[CMD_DRIVE_B], 1);
    command_dispatch(CMD_CLOSE_B);
    EXPECT_EQ(g_w.checks[CMD_DRIVE_B], 0);
    g_w.ok = false;  // cancelled: nothing opens, the check shows the drive as it is
    command_dispatch(CMD_DRIVE_A);
    EXPECT_EQ(g_w.caption, "Open drive A");
    EXPECT_EQ(g_w.checks[CMD_DRIVE_A], 0);
    // The list ends at the close of drive B, so the cancelled dialog for drive A led to no machine
    // call.
    EXPECT_EQ(g_m.calls, std::vector<std::string>({"drive_open 1 C:\\VEXMOOR\\B.DSK", "drive_close 1"}));
    g_m.calls.clear();

    g_w.ok = true;
    g_w.file_answer = "C:\\VEXMOOR\\T.CDT";
    command_dispatch(CMD_TAPE_PLAY);
    EXPECT_EQ(g_w.caption, "Play tape");
    EXPECT_EQ(g_w.patterns, "*.VOC;*.WAV;*.CSW;*.TZX;*.CDT;*.ZIP");
    g_w.file_answer = "C:\\VEXMOOR\\R.VOC";
    command_dispatch(CMD_TAPE_RECORD);
    EXPECT_EQ(g_w.caption, "Record tape");
    EXPECT_EQ(g_w.patterns, "*.VOC;*.ZIP");
    // Starting a recording leaves the play mark alone, because the fake keeps the two flags apart;
    // eject clears both.
    EXPECT_EQ(g_w.checks[CMD_TAPE_PLAY], 1);
    EXPECT_EQ(g_w.checks[CMD_TAPE_RECORD], 1);
    command_dispatch(CMD_TAPE_EJECT);
    EXPECT_EQ(g_w.checks[CMD_TAPE_PLAY], 0);
    EXPECT_EQ(g_w.checks[CMD_TAPE_RECORD], 0);
}

TEST_F(Commands, SelectRomAndBreakpoint)
{
    text_copy(option_text(TEXT_ROM_TYPE0), ROM_NAME_SIZE, "CPC464.ROM");
    text_copy(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + 1)), ROM_NAME_SIZE, "CPC6128.ROM");
    // Slot 2 is skipped on purpose: the name in slot 3 lies behind the gap and must not be
    // offered.
    text_copy(option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + 3)), ROM_NAME_SIZE, "AFTER.ROM");
    g_w.choice_answer = "cpc6128.rom";
    command_dispatch(CMD_ROM_SELECT);
    EXPECT_EQ(g_w.caption, "Select ROM");
    EXPECT_EQ(g_w.patterns, "CPC464.ROM|CPC6128.ROM|");  // up to the first empty name
    // The answer in lower case matched slot 1. The fake logs OPT_ROM_TYPE as it stands during the
    // call, so the option must be stored before rom_select is called.
    EXPECT_EQ(g_m.calls, std::vector<std::string>({"rom_select 1"}));

    g_w.input_answer = "bb5a";
    command_dispatch(CMD_BREAKPOINT);
    EXPECT_EQ(g_w.caption, "Breakpoint");
    EXPECT_EQ(g_w.input_max, 4);
    EXPECT_EQ(g_m.breakpoint, 1);
    EXPECT_EQ(g_m.breakpoint_address, 0xBB5A);
    EXPECT_EQ(g_w.checks[CMD_BREAKPOINT], 1);
    g_w.ok = false;  // Cancel changes nothing
    // The text is empty both here and in the next step, so only the dialog's result separates
    // keeping the breakpoint from clearing it.
    g_w.input_answer = "";
    command_dispatch(CMD_BREAKPOINT);
    EXPECT_EQ(g_m.breakpoint, 1);
    g_w.ok = true;  // an empty text clears it
    command_dispatch(CMD_BREAKPOINT);
    EXPECT_EQ(g_m.breakpoint, 0);
    EXPECT_EQ(g_w.checks[CMD_BREAKPOINT], 0);
}

TEST_F(Commands, FrameskipScrollingAndPcx)
{
    // Frameskip starts at 0 after the reset and is held between 0 and 9: down at 0 stays 0, and up
    // at 9 stays 9.
    struct step {
        uint16_t id;
        int expected;
    } steps[] = {{CMD_FRAMESKIP_DOWN, 0}, {CMD_FRAMESKIP_UP, 1}, {CMD_FRAMESKIP_MAX, 9},
                 {CMD_FRAMESKIP_UP, 9}, {CMD_FRAMESKIP_DOWN, 8}, {CMD_FRAMESKIP_MIN, 0}};
    for (const step &s : steps) {
        command_dispatch(s.id);
        EXPECT_EQ(g_option[OPT_FRAMESKIP], s.expected) << s.id;
    }
    command_dispatch(CMD_PAGE_UP);
    command_dispatch(CMD_PAGE_UP);
    command_dispatch(CMD_PAGE_DOWN);
    command_dispatch(CMD_HOME);
    command_dispatch(CMD_END);
    command_dispatch(CMD_END);
    // Page Up counts +1 and Page Down -1, so two up and one down leave 1. Home counts +1 and End
    // -1, so one Home and two End leave -1.
    EXPECT_EQ(g_m.vertical, 1);
    EXPECT_EQ(g_m.horizontal, -1);
    command_dispatch(CMD_PCX);
    g_option[OPT_DEBUG] = 0xFF;  // in DEBUG these keys belong to the debugger view
    command_dispatch(CMD_PAGE_UP);
    command_dispatch(CMD_HOME);
    command_dispatch(CMD_SCROLL_HOME);
    command_dispatch(CMD_PCX);
    EXPECT_EQ(g_m.vertical, 1);
    EXPECT_EQ(g_m.horizontal, -1);
    g_option[OPT_DEBUG] = 0;
    command_dispatch(CMD_SCROLL_HOME);
    // Just one "pcx" and one "scroll_home" may appear, as the same commands sent while DEBUG was
    // on must not reach the machine.
    EXPECT_EQ(g_m.calls, std::vector<std::string>({"pcx", "scroll_home"}));
}

TEST_F(Commands, PauseWaitsForAKeyAndHelpAndAboutShowTheirTexts)
{
    command_dispatch(CMD_PAUSE);
    EXPECT_FALSE(emu_running());
    EXPECT_TRUE(key_waiting());
    window_activate(1);  // other messages do not resume
    EXPECT_TRUE(key_waiting());
    // The key that ends the pause is not swallowed; it goes on into the matrix, so the CPC sees it
    // pressed.
    press(0x1E);  // A: resumes and is held as usual
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(held(8, 5));

    command_dispatch(CMD_HELP);
    command_dispatch(CMD_ABOUT);
    ASSERT_EQ(testhost_boxes().size(), 2u);
    EXPECT_EQ(testhost_boxes()[0].caption, "Help");
    // rfind with start position 0 can match only at the beginning, which makes this a test for the
    // text's prefix.
    EXPECT_EQ(testhost_boxes()[0].text.rfind("Key\tNormal\t\tCtrl\t\tAlt\t\t\r\n\r\nF1\tHelp..", 0), 0u);
    EXPECT_NE(testhost_boxes()[0].text.find("NUM./\tMin. frameskip\t\tPG.DN\tScroll down\r\n"), std::string::npos);
    EXPECT_EQ(testhost_boxes()[1].caption, "About");
    EXPECT_EQ(testhost_boxes()[1].text, about_text());
}

TEST_F(Commands, SoundNeedsADeviceAndChecksFollowTheOptions)
{
    command_dispatch(CMD_SOUND);  // no device: nothing to switch
    // count() is needed here, since [] would create the entry and hide whether a check mark was
    // ever set.
    EXPECT_FALSE(g_w.checks.count(CMD_SOUND));
    g_option[OPT_REAL_SPEED] = 1;
    g_option[OPT_IMAGE_DITHER] = 2;
    // Set directly rather than through a command, so the mark for drive B can come only from the
    // refresh asking the machine.
    g_m.drives[1] = 1;
    menu_checks_from_options();
    EXPECT_EQ(g_w.checks[CMD_REAL_SPEED], 1);
    EXPECT_EQ(g_w.checks[CMD_DEBUG], 0);
    EXPECT_EQ(g_w.checks[CMD_DITHER], 0);
    EXPECT_EQ(g_w.checks[CMD_BLEND], 1);
    EXPECT_EQ(g_w.checks[CMD_SOUND], 0);
    EXPECT_EQ(g_w.checks[CMD_DRIVE_A], 0);
    EXPECT_EQ(g_w.checks[CMD_DRIVE_B], 1);
}

}  // namespace
