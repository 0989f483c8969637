// The platform-free half of the main window: key codes and key messages (extended bit, Num
// Lock and Pause, Alt+Enter, the Alt context bit, modifiers and the waiting-for-key flag),
// picture size with the screen-size fallback, colours, dropped files, activation, the
// dialogs' pause and results, the selector's folder walk and archive members, the save
// selector, and the menu and dialog templates read back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "templates.h"
#include "text.h"
#include "testhost.h"
#include "window.h"

namespace {

const uint32_t VK_CONTROL_CODE = 0x11;

uint32_t lparam_of(int scan, bool extended, bool alt_context = false)
{
    return 1u | (static_cast<uint32_t>(scan) << 16) | (extended ? 1u << 24 : 0u) | (alt_context ? 1u << 29 : 0u);
}

std::vector<int> g_downs, g_ups;
int g_released = 0;
void record_down(uint8_t code) { g_downs.push_back(code); }
void record_up(uint8_t code) { g_ups.push_back(code); }
void record_release() { ++g_released; }

window_config config_of(int can_double, int raise)
{
    window_config c = {};
    c.title = "T";
    c.units4 = 80;
    c.units8 = 25;
    c.can_double = can_double;
    c.raise_extended = raise;
    c.key_down = record_down;
    c.key_up = record_up;
    c.release_all = record_release;
    return c;
}

// A fake window: records what the dialogs were asked and answers as told.
struct fake_window {
    std::string caption, folder, description, patterns, list;
    int max = 0, width = 0, lines = 0;
    bool ok = true;
    std::string answer;
    int running_during = -1;
    int modifiers_during = -1;
    std::vector<std::pair<int, int>> checks;
    std::vector<std::string> saves;  // captions of the save dialogs
} g_fake;

void note_modal(const char *caption)
{
    g_fake.caption = caption;
    g_fake.running_during = emu_running();
    g_fake.modifiers_during = g_modifiers;
}
int fake_input(const char *caption, char *buffer, int max)
{
    note_modal(caption);
    g_fake.max = max;
    text_copy(buffer, static_cast<size_t>(max) + 1, g_fake.answer.substr(0, static_cast<size_t>(max)).c_str());
    return g_fake.ok;
}
int fake_choice(const char *caption, const char *list, int width, int lines, char *out, size_t size)
{
    note_modal(caption);
    g_fake.list.clear();
    for (const char *s = list; *s; s += strlen(s) + 1)
        g_fake.list += std::string(s) + "|";
    g_fake.width = width;
    g_fake.lines = lines;
    return g_fake.ok && text_copy(out, size, g_fake.answer.c_str());
}
int fake_open(const char *caption, const char *folder, const char *description, const char *patterns,
              char *path, size_t size)
{
    note_modal(caption);
    g_fake.folder = folder;
    g_fake.description = description;
    g_fake.patterns = patterns;
    return g_fake.ok && text_copy(path, size, g_fake.answer.c_str());
}
int fake_save(const char *caption, const char *folder, const char *description, const char *patterns,
              char *path, size_t size)
{
    g_fake.saves.push_back(caption);
    return fake_open(caption, folder, description, patterns, path, size);
}
int fake_question(const char *caption, const char *text)
{
    note_modal(caption);
    g_fake.list = text;
    return g_fake.ok;
}
void fake_check(uint16_t id, int on) { g_fake.checks.push_back({id, on}); }
const window_ops kFakeOps = {nullptr, fake_check, nullptr, fake_input, fake_choice, fake_open, nullptr, nullptr,
                             fake_save, fake_question};

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
        window_reset();
        g_downs.clear();
        g_ups.clear();
        g_released = 0;
        g_fake = fake_window();
        config = config_of(1, 1);
        window_use_config(&config);
        window_use_ops(&kFakeOps);
    }
    void TearDown() override { window_reset(); }
    window_config config;
};

TEST_F(Window, KeyCodesFromLParam)
{
    struct key_case {
        int scan;
        bool extended;
        int raise;
        uint8_t down, up;
    } cases[] = {
        {0x1E, false, 1, 0x1E, 0x1E},  // A
        {0x48, true, 1, 0xC8, 0xC8},   // Up: the extended bit becomes bit 7
        {0x48, false, 1, 0x48, 0x48},  // keypad 8
        {0x45, true, 1, 0x45, 0x45},   // Num Lock comes extended: its bit is swapped
        {0x45, false, 1, 0xC5, 0x45},  // Pause; its release is 0x45 again
        {0x1C, true, 1, 0x9C, 0x9C},   // keypad Enter
        {0x48, true, 0, 0x48, 0x48},   // the player drops the extended bit
        {0x45, false, 0, 0x45, 0x45},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.scan);
        EXPECT_EQ(key_code_down(lparam_of(c.scan, c.extended), c.raise), c.down);
        EXPECT_EQ(key_code_up(lparam_of(c.scan, c.extended), c.raise), c.up);
    }
}

TEST_F(Window, KeyMessagesAndModifiers)
{
    // Alt+Enter switches full screen only with exactly the Alt bit.
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x0D, lparam_of(0x1C, false, true)), KEY_FULLSCREEN);
    EXPECT_EQ(g_modifiers, 0);  // the switch clears the Alt bit
    EXPECT_TRUE(g_downs.empty());
    EXPECT_EQ(window_key(KEY_MSG_DOWN, VK_CONTROL_CODE, lparam_of(0x1D, false)), KEY_HANDLED);
    EXPECT_EQ(g_modifiers, 1);
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x0D, lparam_of(0x1C, false, true)), KEY_HANDLED);
    EXPECT_EQ(g_modifiers, 3);
    EXPECT_EQ(g_downs.back(), 0x1C);  // Ctrl+Alt+Enter is a key
    // A plain key press clears the Alt bit; the Ctrl release clears the Ctrl bit.
    window_key(KEY_MSG_DOWN, 'A', lparam_of(0x1E, false));
    EXPECT_EQ(g_modifiers, 1);
    window_key(KEY_MSG_UP, VK_CONTROL_CODE, lparam_of(0x1D, false));
    EXPECT_EQ(g_modifiers, 0);
    EXPECT_EQ(g_ups.back(), 0x1D);

    // System keys: without the Alt context bit, Alt itself and Alt+F4 go to the system.
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x79, lparam_of(0x44, false, false)), KEY_DEFAULT);  // F10
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x12, lparam_of(0x38, false, true)), KEY_DEFAULT);
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x73, lparam_of(0x3E, false, true)), KEY_DEFAULT);
    EXPECT_EQ(window_key(KEY_MSG_SYSUP, 0x12, lparam_of(0x38, false, true)), KEY_DEFAULT);
    EXPECT_EQ(window_key(KEY_MSG_SYSUP, 0x79, lparam_of(0x44, false, false)), KEY_DEFAULT);
    size_t downs = g_downs.size();
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x72, lparam_of(0x3D, false, true)), KEY_HANDLED);  // Alt+F3
    EXPECT_EQ(g_modifiers, 2);
    EXPECT_EQ(g_downs.size(), downs + 1);
    EXPECT_EQ(window_key(KEY_MSG_SYSUP, 0x72, lparam_of(0x3D, false, true)), KEY_HANDLED);
    EXPECT_EQ(g_ups.back(), 0x3D);

    // Without full screen (the player) Alt+Enter is a key like the others.
    config.can_double = 0;
    g_modifiers = 0;
    EXPECT_EQ(window_key(KEY_MSG_SYSDOWN, 0x0D, lparam_of(0x1C, false, true)), KEY_HANDLED);
    EXPECT_EQ(g_downs.back(), 0x1C);
}

TEST_F(Window, WaitingForAKeyEndsOnlyWithARealKey)
{
    EXPECT_EQ(key_take(), 0);
    EXPECT_TRUE(key_waiting());
    // Ctrl, both Shift keys and Caps Lock do not count as the awaited key.
    for (int scan : {0x1D, 0x2A, 0x36, 0x3A}) {
        window_key(KEY_MSG_DOWN, 0x10, lparam_of(scan, false));
        EXPECT_TRUE(key_waiting()) << scan;
    }
    window_activate(1);  // other window messages leave it waiting
    EXPECT_TRUE(key_waiting());
    window_key(KEY_MSG_DOWN, 'Q', lparam_of(0x10, false));
    EXPECT_FALSE(key_waiting());
    EXPECT_EQ(g_downs.back(), 0x10);  // and the key itself goes on to the keyboard
    EXPECT_EQ(key_take(), ('Q' | (0x10 << 8)));
    EXPECT_EQ(key_take(), 0);
    EXPECT_TRUE(key_waiting());
    command_menu(0x043);  // a menu command ends the wait too
    EXPECT_FALSE(key_waiting());
}

TEST_F(Window, PictureSizeAndTheScreenFallback)
{
    struct size_case {
        int units4, units8, doubled_option, scanlines, screen_w, screen_h;
        int doubled, width, height, lines;
    } cases[] = {
        {80, 25, 0, 0, 1024, 768, 0, 320, 200, 200},
        {80, 25, 1, 0, 1024, 768, 1, 640, 400, 400},
        {80, 25, 1, 4, 1024, 768, 1, 640, 400, 200},  // single-height buffer, stretched
        {80, 25, 1, 0, 648, 416, 1, 640, 400, 400},   // just large enough
        {80, 25, 1, 0, 647, 416, 0, 320, 200, 200},   // one pixel too narrow
        {96, 32, 1, 0, 800, 527, 0, 384, 256, 256},   // (32 + 1) x 16 = 528 lines needed
        {64, 28, 1, 0, 800, 600, 1, 512, 448, 448},
    };
    for (const size_case &c : cases) {
        SCOPED_TRACE(c.units4 * 1000 + c.screen_w);
        config.units4 = c.units4;
        config.units8 = c.units8;
        g_option[OPT_IMAGE_DOUBLE] = static_cast<uint8_t>(c.doubled_option);
        g_option[OPT_IMAGE_SCANLINES] = static_cast<uint8_t>(c.scanlines);
        picture_size s = window_picture_size(&config, c.screen_w, c.screen_h);
        EXPECT_EQ((s.units4 & 0x80) != 0, c.doubled != 0);
        EXPECT_EQ(s.units4 & 0x7F, c.units4);
        EXPECT_EQ(s.units8, c.units8);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.buffer_lines, c.lines);
        EXPECT_EQ(option_on(OPT_IMAGE_DOUBLE), c.doubled);  // the fallback switches it off
    }
}

TEST_F(Window, ColoursAre332)
{
    EXPECT_EQ(colour_332(0x00), 0x000000u);
    EXPECT_EQ(colour_332(0xFF), 0xFFFFFFu);
    EXPECT_EQ(colour_332(0xE0), 0xFF0000u);
    EXPECT_EQ(colour_332(0x1C), 0x00FF00u);
    EXPECT_EQ(colour_332(0x03), 0x0000FFu);
    EXPECT_EQ(colour_332(0x20 | 0x04 | 0x01), 0x242455u);  // 36, 36, 85
    EXPECT_EQ(colour_332(0x80 | 0x10 | 0x02), 0x9292AAu);  // 146, 146, 170
}

TEST_F(Window, DroppedFiles)
{
    window_drop("C:\\GAMES\\A.DSK");
    EXPECT_EQ(command_peek(), COMMAND_DROP);
    EXPECT_STREQ(argument_line(), "C:\\GAMES\\A.DSK");
    command_take();
    // A path that needs more than 256 bytes is ignored, never cut to another name.
    std::string long_path = "C:\\" + std::string(252, 'x') + ".D";
    ASSERT_EQ(long_path.size(), 257u);
    window_drop(long_path.c_str());
    EXPECT_EQ(command_peek(), 0);
    EXPECT_STREQ(argument_line(), "C:\\GAMES\\A.DSK");
    window_drop(long_path.substr(2).c_str());  // 255 characters fit
    EXPECT_EQ(command_peek(), COMMAND_DROP);
    // A drop never replaces a pending quit.
    command_take();
    command_menu(COMMAND_QUIT);
    window_drop("C:\\B.SNA");
    EXPECT_EQ(command_peek(), COMMAND_QUIT);
    // A file dropped while a command is pending replaces it.
    command_take();
    command_key(0x03B);
    window_drop("C:\\B.SNA");
    EXPECT_EQ(command_peek(), COMMAND_DROP);
}

TEST_F(Window, InactiveWindowSkipsFramesAndReleasesKeys)
{
    g_option[OPT_FRAMESKIP] = 3;
    g_modifiers = 3;
    window_activate(0);
    EXPECT_EQ(g_option[OPT_FRAMESKIP], 25);
    EXPECT_EQ(g_modifiers, 0);
    EXPECT_EQ(g_released, 1);
    window_activate(0);  // a second deactivation keeps the remembered value
    window_activate(1);
    EXPECT_EQ(g_option[OPT_FRAMESKIP], 3);
    window_activate(1);
    EXPECT_EQ(g_option[OPT_FRAMESKIP], 3);
}

TEST_F(Window, DialogsPauseAndGiveTheirResults)
{
    g_modifiers = 3;
    g_fake.answer = "BB5A";
    char buffer[8] = {0};
    EXPECT_TRUE(input_dialog("Breakpoint", buffer, 4));
    EXPECT_EQ(g_fake.running_during, 0);
    EXPECT_EQ(g_fake.modifiers_during, 0);
    EXPECT_EQ(g_fake.max, 4);
    EXPECT_STREQ(buffer, "BB5A");
    g_fake.ok = false;
    EXPECT_FALSE(input_dialog("Breakpoint", buffer, 4));

    g_fake.ok = true;
    g_fake.answer = "CPC6128.ROM";
    EXPECT_TRUE(choice_dialog("Select ROM", "CPC464.ROM\0CPC6128.ROM\0", 28, 6));
    EXPECT_EQ(g_fake.list, "CPC464.ROM|CPC6128.ROM|");
    EXPECT_STREQ(argument_line(), "CPC6128.ROM");
    g_fake.ok = false;
    EXPECT_FALSE(choice_dialog("Select ROM", "A\0", 28, 6));

    // The question: captioned with the title line, Yes or No; a window that cannot ask says No.
    for (bool yes : {true, false}) {
        emu_resume();
        g_modifiers = 3;
        g_fake.ok = yes;
        EXPECT_EQ(question_dialog("X already exists. Replace it?"), yes ? 1 : 0);
        EXPECT_EQ(g_fake.caption, title_line());
        EXPECT_EQ(g_fake.list, "X already exists. Replace it?");
        EXPECT_EQ(g_fake.running_during, 0);
        EXPECT_EQ(g_fake.modifiers_during, 0);
    }
    window_ops no_question = kFakeOps;
    no_question.question = nullptr;
    window_use_ops(&no_question);
    EXPECT_EQ(question_dialog("X already exists. Replace it?"), 0);
    window_use_ops(&kFakeOps);
}

// A stored ZIP archive of the given members (local headers, then the central directory's
// signature, where the member walk stops).
std::vector<uint8_t> stored_zip(const std::vector<std::string> &names)
{
    std::vector<uint8_t> z;
    auto word = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            z.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    for (const std::string &name : names) {
        uint8_t data = 'x';
        word(0x04034B50, 4);
        word(10, 2);
        word(0, 2);
        word(0, 2);
        word(0, 4);
        word(crc32_of(&data, 1), 4);
        word(1, 4);
        word(1, 4);
        word(static_cast<uint32_t>(name.size()), 2);
        word(0, 2);
        z.insert(z.end(), name.begin(), name.end());
        z.push_back(data);
    }
    word(0x02014B50, 4);
    return z;
}

TEST_F(Window, SelectorStartsInTheNearestExistingFolder)
{
    char out[PATH_SIZE];
    testhost_make_folder("C:\\VEXMOOR\\SNAPS");
    ASSERT_TRUE(selector_folder("C:\\VEXMOOR\\SNAPS\\GONE\\DEEPER\\", out, sizeof out));
    EXPECT_STREQ(out, "C:\\VEXMOOR\\SNAPS");
    ASSERT_TRUE(selector_folder("C:\\NOWHERE\\", out, sizeof out));
    EXPECT_STREQ(out, "C:\\");
    ASSERT_TRUE(selector_folder("", out, sizeof out));  // no folder: the current one
    EXPECT_STREQ(out, "C:\\VEXMOOR");

    // The selector offers the pattern and archives, from that folder.
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "C:\\VEXMOOR\\SNAPS\\GONE\\*.SNA");
    g_fake.answer = "C:\\VEXMOOR\\SNAPS\\ONE.SNA";
    ASSERT_TRUE(file_select("Load snapshot"));
    EXPECT_EQ(g_fake.caption, "Load snapshot");
    EXPECT_EQ(g_fake.folder, "C:\\VEXMOOR\\SNAPS");
    EXPECT_EQ(g_fake.description, "*.SNA");
    EXPECT_EQ(g_fake.patterns, "*.SNA;*.ZIP");
    EXPECT_EQ(g_fake.running_during, 0);
    EXPECT_STREQ(argument_line(), "C:\\VEXMOOR\\SNAPS\\ONE.SNA");
    g_fake.ok = false;
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "*.SNA");
    EXPECT_FALSE(file_select("Load snapshot"));

    // The player reads plain files only.
    host_layer_reset(1);
    g_fake.ok = true;
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "*.YM");
    g_fake.answer = "C:\\SONGS.ZIP";
    ASSERT_TRUE(file_select("Load file"));
    EXPECT_EQ(g_fake.patterns, "*.YM");
    EXPECT_STREQ(argument_line(), "C:\\SONGS.ZIP");
}

// Choosing a file to write: the save dialog from the nearest existing folder, plain files only
// (an archive's name is a file name like any other), paused like every dialog.
TEST_F(Window, SaveSelectorOffersPlainFilesFromTheNearestFolder)
{
    testhost_make_folder("C:\\VEXMOOR\\TAPES");
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "C:\\VEXMOOR\\TAPES\\GONE\\*.*");
    g_fake.answer = "C:\\VEXMOOR\\TAPES\\GAMES.ZIP";
    ASSERT_TRUE(file_select_save("Write tape file"));
    EXPECT_EQ(g_fake.saves, std::vector<std::string>{"Write tape file"});
    EXPECT_EQ(g_fake.folder, "C:\\VEXMOOR\\TAPES");
    EXPECT_EQ(g_fake.patterns, "*.*");
    EXPECT_EQ(g_fake.running_during, 0);
    EXPECT_TRUE(g_fake.list.empty()) << "no member list";
    EXPECT_STREQ(argument_line(), "C:\\VEXMOOR\\TAPES\\GAMES.ZIP");
    g_fake.ok = false;
    EXPECT_FALSE(file_select_save("Write tape file"));
}

TEST_F(Window, SelectorOffersSortedArchiveMembers)
{
    testhost_put_file("C:\\VEXMOOR\\TAPES.ZIP",
                      stored_zip({"b.tzx", "A.VOC", "c.txt", "dir/Z.CDT", "a.cdt"}));
    static char list[SELECTOR_LIST_SIZE];
    // Members in folders do not match a bare pattern ('*' stops at a backslash).
    EXPECT_EQ(selector_members("C:\\VEXMOOR\\TAPES.ZIP", "*.VOC;*.TZX;*.CDT", list, sizeof list), 3);
    std::string names;
    for (const char *s = list; *s; s += strlen(s) + 1)
        names += std::string(s) + "|";
    EXPECT_EQ(names, "a.cdt|A.VOC|b.tzx|");
    // A list too small for every name holds those that fit.
    char small[16];
    EXPECT_EQ(selector_members("C:\\VEXMOOR\\TAPES.ZIP", "*.VOC;*.TZX", small, sizeof small), 2);

    text_copy(argument_line(), ARGUMENT_LINE_SIZE, "C:\\VEXMOOR\\*.VOC;*.TZX;*.CDT");
    g_fake.answer = "C:\\VEXMOOR\\TAPES.ZIP";
    // The selector's answer for the member choice comes from the same fake: the member name.
    struct answer_switch {
        static int choice(const char *caption, const char *, int width, int lines, char *out, size_t size)
        {
            g_fake.caption = caption;
            g_fake.width = width;
            g_fake.lines = lines;
            return text_copy(out, size, "b.tzx");
        }
    };
    window_ops ops = kFakeOps;
    ops.choice = answer_switch::choice;
    window_use_ops(&ops);
    ASSERT_TRUE(file_select("Play tape"));
    EXPECT_EQ(g_fake.caption, "C:\\VEXMOOR\\TAPES.ZIP\\*.VOC;*.TZX;*.CDT");
    EXPECT_EQ(g_fake.width, 28);
    EXPECT_EQ(g_fake.lines, 14);
    EXPECT_STREQ(argument_line(), "C:\\VEXMOOR\\TAPES.ZIP\\b.tzx");

    // An archive path and member that do not fit together fail rather than cut.
    std::string deep = "C:\\" + std::string(240, 'd');
    testhost_make_folder(deep);
    testhost_put_file(deep + "\\T.ZIP", stored_zip({std::string(12, 'm') + ".TZX"}));
    text_copy(argument_line(), ARGUMENT_LINE_SIZE, (deep + "\\*.TZX").c_str());
    g_fake.answer = deep + "\\T.ZIP";
    struct long_member {
        static int choice(const char *, const char *, int, int, char *out, size_t size)
        {
            return text_copy(out, size, (std::string(12, 'm') + ".TZX").c_str());
        }
    };
    ops.choice = long_member::choice;
    EXPECT_FALSE(file_select("Play tape"));
}

// ---- Templates read back ---------------------------------------------------------------------

struct reader {
    const uint8_t *p;
    size_t at;
    uint16_t word() { uint16_t v = static_cast<uint16_t>(p[at] | (p[at + 1] << 8)); at += 2; return v; }
    uint32_t dword() { uint32_t lo = word(); return lo | (static_cast<uint32_t>(word()) << 16); }
    std::string text()
    {
        std::string s;
        for (uint16_t c; (c = word()) != 0;)
            s += static_cast<char>(c);
        return s;
    }
    void align() { at = (at + 3) & ~static_cast<size_t>(3); }
};

TEST_F(Window, MenuTemplateMarksPopupsAndEnds)
{
    const menu_item items[] = {
        {"File", MENU_POPUP}, {"Open\tF3", 0x03D}, {nullptr, 0}, {"Exit", 0xFFF},
        {"Help", MENU_POPUP}, {"About..", 0x13B},
    };
    uint8_t bytes[512];
    size_t n = menu_template_build(items, 6, bytes, sizeof bytes);
    ASSERT_GT(n, 0u);
    reader r = {bytes, 0};
    EXPECT_EQ(r.dword(), 0u);         // version and header size
    EXPECT_EQ(r.word(), 0x0010);      // File: a popup, not the last
    EXPECT_EQ(r.text(), "File");
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 0x03D);
    EXPECT_EQ(r.text(), "Open\tF3");
    EXPECT_EQ(r.word(), 0);           // the separator: id 0 and no text
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.word(), 0x0080);      // Exit ends its popup
    EXPECT_EQ(r.word(), 0xFFF);
    EXPECT_EQ(r.text(), "Exit");
    EXPECT_EQ(r.word(), 0x0090);      // Help: the last popup
    EXPECT_EQ(r.text(), "Help");
    EXPECT_EQ(r.word(), 0x0080);
    EXPECT_EQ(r.word(), 0x13B);
    EXPECT_EQ(r.text(), "About..");
    EXPECT_EQ(r.at, n);
    EXPECT_EQ(menu_template_build(items, 6, bytes, 40), 0u);  // does not fit: fails
}

struct control {
    uint32_t style;
    int x, y, cx, cy, id, cls;
};

// Reads a dialog template: frame size, caption, font and controls.
void read_dialog(const uint8_t *bytes, int *cx, int *cy, std::string *caption, int *points,
                 std::string *face, std::vector<control> *controls)
{
    reader r = {bytes, 0};
    uint32_t style = r.dword();
    EXPECT_EQ(style, 0x80000000u | 0x00C00000u | 0x80u | 0x40u | 0x800u);
    r.dword();
    int count = r.word();
    r.word();
    r.word();
    *cx = r.word();
    *cy = r.word();
    EXPECT_EQ(r.word(), 0);
    EXPECT_EQ(r.word(), 0);
    *caption = r.text();
    *points = r.word();
    *face = r.text();
    for (int i = 0; i < count; ++i) {
        r.align();
        control c;
        c.style = r.dword();
        r.dword();
        c.x = static_cast<int16_t>(r.word());
        c.y = static_cast<int16_t>(r.word());
        c.cx = static_cast<int16_t>(r.word());
        c.cy = static_cast<int16_t>(r.word());
        c.id = r.word();
        EXPECT_EQ(r.word(), 0xFFFF);
        c.cls = r.word();
        r.text();
        EXPECT_EQ(r.word(), 0);
        controls->push_back(c);
    }
}

TEST_F(Window, DialogTemplates)
{
    alignas(4) uint8_t bytes[1024];
    int cx, cy, points;
    std::string caption, face;
    std::vector<control> controls;
    ASSERT_GT(dialog_template_input("Breakpoint", 4, 9, "Tahoma", bytes, sizeof bytes), 0u);
    read_dialog(bytes, &cx, &cy, &caption, &points, &face, &controls);
    EXPECT_EQ(cx, 96);  // 4 x max(4, 24)
    EXPECT_EQ(cy, 40);
    EXPECT_EQ(caption, "Breakpoint");
    EXPECT_EQ(points, 9);
    EXPECT_EQ(face, "Tahoma");
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].id, 9);
    EXPECT_EQ(controls[0].cls, 0x81);  // edit
    EXPECT_EQ(controls[0].x, 4);
    EXPECT_EQ(controls[0].y, 4);
    EXPECT_EQ(controls[0].cx, 88);
    EXPECT_EQ(controls[0].cy, 11);
    EXPECT_TRUE(controls[0].style & 0x00800000u);  // bordered
    EXPECT_TRUE(controls[0].style & 0x00010000u);  // tab stop
    EXPECT_EQ(controls[1].id, 1);
    EXPECT_EQ(controls[1].style & 0xF, 1u);  // the default button
    EXPECT_EQ(controls[1].x, 96 / 2 - 44);
    EXPECT_EQ(controls[2].id, 2);
    EXPECT_EQ(controls[2].x, 96 / 2 - 44 + 48);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(controls[i].y, 22);
        EXPECT_EQ(controls[i].cx, 40);
        EXPECT_EQ(controls[i].cy, 14);
    }

    // A long caption is cut to 63 characters; a wide text widens the frame.
    controls.clear();
    std::string long_caption(80, 'c');
    ASSERT_GT(dialog_template_input(long_caption.c_str(), 40, 8, "F", bytes, sizeof bytes), 0u);
    read_dialog(bytes, &cx, &cy, &caption, &points, &face, &controls);
    EXPECT_EQ(caption, std::string(63, 'c'));
    EXPECT_EQ(cx, 160);

    controls.clear();
    ASSERT_GT(dialog_template_choice("Select ROM", 28, 6, 8, "F", bytes, sizeof bytes), 0u);
    read_dialog(bytes, &cx, &cy, &caption, &points, &face, &controls);
    EXPECT_EQ(cx, 112);
    EXPECT_EQ(cy, 8 * (6 + 4) - 1);
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(controls[0].id, 9);
    EXPECT_EQ(controls[0].cls, 0x83);  // list box
    EXPECT_EQ(controls[0].cx, 104);
    EXPECT_EQ(controls[0].cy, cy - 28);
    EXPECT_EQ(dialog_template_choice("Select ROM", 28, 6, 8, "F", bytes, 64), 0u);
}

}  // namespace
