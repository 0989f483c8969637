// The emulator's command dispatcher (dispatch.h): option toggles with their check marks,
// the media commands through the machine's table, the dialogs and the selector of the
// window, frameskip, scrolling, Pause, Help and About.  Called by the main loop with each
// command id the window procedure or the key handler put into the command cell.
#include "dispatch.h"

#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "keyboard.h"
#include "options.h"
#include "text.h"
#include "wave.h"

namespace {

// Turns one command id into one action, looking it up first in a table of plain on/off options and
// then in a table of functions. Functions that need the machine reach it through machine(), so an
// installed operations table takes effect at the next call. Dialog commands pass their text
// through the one shared argument line: the selector's pattern goes in there and the chosen path
// is read from the same place. Check marks are mostly read back from the option bytes or the
// machine after the action, so they show what really happened.
const vexmoor_machine_ops *g_machine = nullptr;

// Looks the table up at each call instead of keeping a copy, with null meaning the machine's own
// table. Among the entries only drive_insert is tested for null before use, so an installed table
// must fill every other entry that a command may reach.
const vexmoor_machine_ops &machine(void)
{
    return g_machine ? *g_machine : *vexmoor_machine_media();
}

// On/off options whose command flips the byte and shows bit 0 as the check mark.
struct toggle {
    uint16_t id;
    option_id option;
};
// Only options that need nothing beyond the flip belong here. Dither and blend share one option
// byte and sound depends on the wave device, so they have functions in kCommands.
const toggle kToggles[] = {
    {CMD_REAL_SPEED, OPT_REAL_SPEED},   {CMD_HI_RES, OPT_HI_RES},
    {CMD_DOUBLE_SPEED, OPT_DOUBLE_SPEED}, {CMD_DEBUG, OPT_DEBUG},
    {CMD_DIRECT_TAPE, OPT_DIRECT_TAPE}, {CMD_GREEN, OPT_GREEN_SCREEN},
    {CMD_YM3, OPT_YM2149_LOG},          {CMD_WAV, OPT_SOUND_LOG},
    {CMD_PERFORMANCE, OPT_PERFORMANCE}, {CMD_FILTER, OPT_SOUND_FILTER},
};

// The argument line gets the folder part of a path setting and a pattern, for the selector.
int selector_on(text_id setting, const char *pattern, const char *caption)
{
    char folder[PATH_SIZE];
    char *line = argument_line();
    if (!path_folder(option_text(setting), folder, sizeof folder) ||
        !text_join(line, ARGUMENT_LINE_SIZE - 1, folder, pattern))
        return 0;
    // The pattern list ends with an empty string, so a second zero follows the first. The join was
    // given one byte less than the line holds: at the longest its own zero lands at
    // ARGUMENT_LINE_SIZE - 2 and this one at ARGUMENT_LINE_SIZE - 1.
    line[strlen(line) + 1] = 0;
    return file_select(caption);
}

// A path setting that names a file (not only a folder).
int has_file_name(text_id setting)
{
    const char *path = option_text(setting);
    return path[path_name_offset(path)] != 0;
}

void tape_checks(void)
{
    menu_check(CMD_TAPE_RECORD, machine().tape_recording());
    menu_check(CMD_TAPE_PLAY, machine().tape_playing());
}

void drive_check(int drive)
{
    menu_check(drive ? CMD_DRIVE_B : CMD_DRIVE_A, machine().drive_loaded(drive));
}

// Chooses the action by the extension alone, ignoring case. The dot is sought only after the
// folder part, so a dot in a folder name does not count. A dropped disc image always goes to drive
// A, and an unknown extension does nothing.
void open_dropped(void)
{
    const char *path = argument_line();
    const char *name = path + path_name_offset(path);
    const char *dot = strrchr(name, '.');
    const char *kind = dot ? dot + 1 : name;  // a name without a dot counts as a whole
    static const char *const kTapes[] = {"VOC", "WAV", "CSW", "TZX", "CDT"};
    if (text_equal_nocase(kind, "SNA")) {
        machine().snapshot_load(path);
    } else if (text_equal_nocase(kind, "DSK")) {
        machine().drive_open(0, path);
        drive_check(0);
    } else {
        for (const char *tape : kTapes) {
            if (text_equal_nocase(kind, tape)) {
                machine().tape_play(path);
                tape_checks();
                return;
            }
        }
    }
}

// Open drive A or B: the selector, then the image (a new name makes a blank one).
void drive_insert(int drive, const char *caption)
{
    if (selector_on(TEXT_DISC_PATH, "*.DSK", caption)) {
        if (machine().drive_insert)
            machine().drive_insert(drive, argument_line());
        else
            machine().drive_open(drive, argument_line());
    }
    // Runs after a cancel or a failed open too. The old image may already have been closed by
    // then, so the mark comes from the drive and not from the selector's answer.
    drive_check(drive);
}

// Offers the ROM names up to the first empty one and stores the index of the chosen one in
// OPT_ROM_TYPE. If two names are equal apart from case, the first wins. A cancel returns before
// the machine reloads anything.
void rom_select(void)
{
    // Holds six names with their zeros and one more zero that ends the list. The names "AB" and
    // "CD" fill bytes 0 to 5, used becomes 6, and byte 6 gets the closing zero.
    char list[6 * ROM_NAME_SIZE + 1];
    size_t used = 0;
    for (int i = 0; i < 6; ++i) {
        const char *name = option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + i));
        if (!name[0])
            break;
        size_t n = strlen(name) + 1;
        memcpy(list + used, name, n);
        used += n;
    }
    list[used] = 0;
    if (!choice_dialog("Select ROM", list, 28, 6))
        return;
    for (int i = 0; i < 6; ++i) {
        const char *name = option_text(static_cast<text_id>(TEXT_ROM_TYPE0 + i));
        if (!name[0])
            break;
        if (text_equal_nocase(name, argument_line())) {
            g_option[OPT_ROM_TYPE] = static_cast<uint8_t>(i);
            break;
        }
    }
    machine().rom_select();
}

// An empty entry clears the breakpoint, while "0" sets one at address 0. Text that is not
// hexadecimal leaves the present one alone, as a cancel does.
void breakpoint(void)
{
    char text[8] = {0};
    if (input_dialog("Breakpoint", text, 4)) {
        uint32_t address = 0;
        if (!text[0])
            machine().breakpoint_set(0, 0);
        else if (hex_parse(text, &address))
            machine().breakpoint_set(1, static_cast<uint16_t>(address));
    }
    menu_check(CMD_BREAKPOINT, machine().breakpoint_on());
}

void frameskip_step(int step)
{
    // The sum is made in int so that it can go below zero before the clamp: 0 - 1 gives -1 and is
    // stored as 0, where a byte would wrap to 255. At the other end 9 + 1 is stored as 9.
    int value = g_option[OPT_FRAMESKIP] + step;
    g_option[OPT_FRAMESKIP] = static_cast<uint8_t>(value < 0 ? 0 : value > 9 ? 9 : value);
}

// Moves the picture only while the debug option is off; with it on, the scroll keys do nothing
// here.
void scroll(int horizontal, int vertical)
{
    if (!option_on(OPT_DEBUG))
        machine().scroll(horizontal, vertical);
}

// Commands other than the toggles.
struct command {
    uint16_t id;
    void (*run)(void);
};
// The lambdas capture nothing, which lets them convert to the plain function pointer in command.
const command kCommands[] = {
    {COMMAND_DROP, open_dropped},
    {CMD_NUM_LOCK, keypad_joystick_flip},
    {CMD_PAUSE, [] { emu_pause(); key_take(); }},
    {CMD_HELP, [] { message_box("Help", help_text()); }},
    {CMD_ABOUT, [] { message_box("About", about_text()); }},
    {CMD_SNAP_SAVE, [] {
         // The selector is an Open dialog, which never asks before an existing file is named.
         if (selector_on(TEXT_SNAP_PATH, "*.SNA", "Save snapshot"))
             machine().snapshot_save_asking(argument_line());
     }},
    {CMD_SNAP_RESAVE, [] {
         // A setting that holds only a folder names no snapshot yet, so the command does nothing.
         if (has_file_name(TEXT_SNAP_PATH))
             machine().snapshot_save(option_text(TEXT_SNAP_PATH));
     }},
    {CMD_SNAP_LOAD, [] {
         if (selector_on(TEXT_SNAP_PATH, "*.SNA", "Load snapshot"))
             machine().snapshot_load(argument_line());
     }},
    {CMD_SNAP_RELOAD, [] {
         if (has_file_name(TEXT_SNAP_PATH))
             machine().snapshot_load(option_text(TEXT_SNAP_PATH));
     }},
    {CMD_SOUND, [] {
         // Without an open wave device neither the sound state nor its mark changes.
         if (wave_device_open())
             menu_check(CMD_SOUND, wave_sound_toggle());
     }},
    {CMD_ROM_SELECT, rom_select},
    {CMD_RESET, [] { machine().reset(); }},
    {CMD_DRIVE_A, [] { drive_insert(0, "Open drive A"); }},
    {CMD_DRIVE_B, [] { drive_insert(1, "Open drive B"); }},
    {CMD_CLOSE_A, [] { machine().drive_close(0); menu_check(CMD_DRIVE_A, 0); }},
    {CMD_CLOSE_B, [] { machine().drive_close(1); menu_check(CMD_DRIVE_B, 0); }},
    {CMD_BREAKPOINT, breakpoint},
    {CMD_DITHER, [] {
         // Bit 0 is dither and bit 1 is blend, each flipped without touching the other: from 1,
         // blend gives 3, and dither then gives 2.
         g_option[OPT_IMAGE_DITHER] ^= 1;
         menu_check(CMD_DITHER, g_option[OPT_IMAGE_DITHER] & 1);
     }},
    {CMD_BLEND, [] {
         g_option[OPT_IMAGE_DITHER] ^= 2;
         menu_check(CMD_BLEND, (g_option[OPT_IMAGE_DITHER] >> 1) & 1);
     }},
    {CMD_FRAMESKIP_UP, [] { frameskip_step(1); }},
    {CMD_FRAMESKIP_DOWN, [] { frameskip_step(-1); }},
    {CMD_FRAMESKIP_MAX, [] { g_option[OPT_FRAMESKIP] = 9; }},
    {CMD_FRAMESKIP_MIN, [] { g_option[OPT_FRAMESKIP] = 0; }},
    {CMD_PAGE_UP, [] { scroll(0, 1); }},
    {CMD_PAGE_DOWN, [] { scroll(0, -1); }},
    {CMD_HOME, [] { scroll(1, 0); }},
    {CMD_END, [] { scroll(-1, 0); }},
    {CMD_SCROLL_HOME, [] {
         if (!option_on(OPT_DEBUG))
             machine().scroll_home();
     }},
    {CMD_TAPE_EJECT, [] {
         // Ejecting ends both playing and recording, so both marks are cleared without asking the
         // machine.
         machine().tape_eject();
         menu_check(CMD_TAPE_RECORD, 0);
         menu_check(CMD_TAPE_PLAY, 0);
     }},
    {CMD_TAPE_RECORD, [] {
         if (selector_on(TEXT_VOC_PATH, "*.VOC", "Record tape"))
             machine().tape_record(argument_line());
         tape_checks();
     }},
    {CMD_TAPE_PLAY, [] {
         if (selector_on(TEXT_VOC_PATH, "*.VOC;*.WAV;*.CSW;*.TZX;*.CDT", "Play tape"))
             machine().tape_play(argument_line());
         tape_checks();
     }},
    {CMD_PCX, [] {
         if (!option_on(OPT_DEBUG))
             machine().pcx_request();
     }},
};

// The key list is written by hand, as are the key labels in kVexmoorMenu, so a changed key must be
// changed in both.
const char kHelp[] =
    "Key\tNormal\t\tCtrl\t\tAlt\t\t\r\n"
    "\r\n"
    "F1\tHelp..\t\tAbout..\t\tEject tape\r\n"
    "F2\tSave snapshot..\tResave snapshot\tRecord tape..\r\n"
    "F3\tLoad snapshot..\tReload snapshot\tPlay tape..\r\n"
    "F4\tSound\t\tFilter\t\tExit\r\n"
    "F5\tSelect ROM..\tReset\t\t-\r\n"
    "F6\tReal speed\tHi-res\t\t-\r\n"
    "F7\tOpen drive A..\tClose drive A\tDouble speed\r\n"
    "F8\tOpen drive B..\tClose drive B\tDirect tape\r\n"
    "F9\tDebug\t\tBreakpoint..\tPerformance\r\n"
    "F11\tMonochrome\tDither\t\tBlend\r\n"
    "F12\tSave PCX image\tSave WAV sound\tSave YM3 sound\r\n"
    "\r\n"
    "NUM.+\tInc. frameskip\t\tHOME\tScroll left\r\n"
    "NUM.-\tDec. frameskip\t\tEND\tScroll right\r\n"
    "NUM.*\tMax. frameskip\t\tPG.UP\tScroll up\r\n"
    "NUM./\tMin. frameskip\t\tPG.DN\tScroll down\r\n";

window_config g_window;

}  // namespace

// A MENU_POPUP entry starts a menu that takes the entries up to the next one, and a null text
// separates groups. In the function key ids the high digit tells the modifier: F1 is 0x03B,
// Ctrl+F1 0x13B and Alt+F1 0x23B.
const menu_item kVexmoorMenu[] = {
    {"File", MENU_POPUP},
    {"Select ROM..\tF5", CMD_ROM_SELECT},
    {"Reset\tCtrl+F5", CMD_RESET},
    {nullptr, 0},
    {"Load snapshot..\tF3", CMD_SNAP_LOAD},
    {"Reload snapshot\tCtrl+F3", CMD_SNAP_RELOAD},
    {"Save snapshot..\tF2", CMD_SNAP_SAVE},
    {"Resave snapshot\tCtrl+F2", CMD_SNAP_RESAVE},
    {nullptr, 0},
    {"Open drive A..\tF7", CMD_DRIVE_A},
    {"Close drive A\tCtrl+F7", CMD_CLOSE_A},
    {"Open drive B..\tF8", CMD_DRIVE_B},
    {"Close drive B\tCtrl+F8", CMD_CLOSE_B},
    {nullptr, 0},
    {"Play tape..\tAlt+F3", CMD_TAPE_PLAY},
    {"Record tape..\tAlt+F2", CMD_TAPE_RECORD},
    {"Eject tape\tAlt+F1", CMD_TAPE_EJECT},
    {nullptr, 0},
    {"Exit\tAlt+F4", COMMAND_QUIT},
    {"Options", MENU_POPUP},
    {"Debug\tF9", CMD_DEBUG},
    {"Breakpoint..\tCtrl+F9", CMD_BREAKPOINT},
    {"Performance\tAlt+F9", CMD_PERFORMANCE},
    {nullptr, 0},
    {"Real speed\tF6", CMD_REAL_SPEED},
    {"Hi-res\tCtrl+F6", CMD_HI_RES},
    {nullptr, 0},
    {"Double speed\tAlt+F7", CMD_DOUBLE_SPEED},
    {"Direct tape\tAlt+F8", CMD_DIRECT_TAPE},
    {nullptr, 0},
    {"Save YM3 sound\tAlt+F12", CMD_YM3},
    {"Image", MENU_POPUP},
    {"Monochrome\tF11", CMD_GREEN},
    {"Dither\tCtrl+F11", CMD_DITHER},
    {"Blend\tAlt+F11", CMD_BLEND},
    {nullptr, 0},
    {"Inc. frameskip\tNum.pad +", CMD_FRAMESKIP_UP},
    {"Dec. frameskip\tNum.pad -", CMD_FRAMESKIP_DOWN},
    {"Max. frameskip\tNum.pad *", CMD_FRAMESKIP_MAX},
    {"Min. frameskip\tNum.pad /", CMD_FRAMESKIP_MIN},
    {nullptr, 0},
    {"Save PCX image\tF12", CMD_PCX},
    {"Sound", MENU_POPUP},
    {"Sound\tF4", CMD_SOUND},
    {"Filter\tCtrl+F4", CMD_FILTER},
    {nullptr, 0},
    {"Save WAV sound\tCtrl+F12", CMD_WAV},
    {"Help", MENU_POPUP},
    {"Help..\tF1", CMD_HELP},
    {"About..\tCtrl+F1", CMD_ABOUT},
};
// Counted here because the header declares the array without a size, so sizeof would not work
// elsewhere.
const unsigned kVexmoorMenuCount = sizeof kVexmoorMenu / sizeof kVexmoorMenu[0];

void vexmoor_use_machine(const vexmoor_machine_ops *ops)
{
    g_machine = ops;
}

const vexmoor_machine_ops *vexmoor_machine(void)
{
    return &machine();
}

const char *help_text(void)
{
    return kHelp;
}

int command_dispatch(uint16_t id)
{
    for (const toggle &t : kToggles) {
        if (t.id == id) {
            menu_check(id, option_toggle(t.option));
            return 1;
        }
    }
    for (const command &c : kCommands) {
        if (c.id == id) {
            c.run();
            return 1;
        }
    }
    return 1;  // ids without a command do nothing
}

// Only reads the states, flipping nothing, so it can be called again at any time. A new command
// with a check mark outside kToggles needs its own line here.
void menu_checks_from_options(void)
{
    for (const toggle &t : kToggles)
        menu_check(t.id, option_on(t.option));
    menu_check(CMD_DITHER, g_option[OPT_IMAGE_DITHER] & 1);
    menu_check(CMD_BLEND, (g_option[OPT_IMAGE_DITHER] >> 1) & 1);
    menu_check(CMD_SOUND, wave_sound_on());
    drive_check(0);
    drive_check(1);
    tape_checks();
    menu_check(CMD_BREAKPOINT, machine().breakpoint_on());
}

// Refills and returns the same static object at each call, so a changed size option shows up only
// after another call.
const window_config *vexmoor_window(void)
{
    static const uint8_t kUnits4[4] = {80, 64, 84, 96};
    static const uint8_t kUnits8[4] = {25, 28, 30, 32};
    g_window.title = title_line();
    // The mask keeps the index inside the four entries whatever the option byte holds: 5 & 3 is 1,
    // which gives 64.
    g_window.units4 = kUnits4[g_option[OPT_IMAGE_WIDTH] & 3];
    g_window.units8 = kUnits8[g_option[OPT_IMAGE_HEIGHT] & 3];
    g_window.style = STYLE_VISIBLE | STYLE_CLIPCHILDREN | STYLE_CAPTION | STYLE_SYSMENU |
                     STYLE_MINIMIZEBOX | STYLE_MAXIMIZEBOX;
    g_window.can_double = 1;
    g_window.menu = kVexmoorMenu;
    g_window.menu_count = kVexmoorMenuCount;
    g_window.raise_extended = 1;
    g_window.key_down = key_down;
    g_window.key_up = key_up;
    g_window.release_all = keyboard_clear;
    return &g_window;
}
