// The emulator's test host (vexmoor_testhost.h): the machine's seams over memory.
#include "vexmoor_testhost.h"

#include <cstring>
#include <deque>
#include <map>

#include "hostlayer.h"
#include "machine.h"
#include "options.h"
#include "picture.h"
#include "testhost.h"
#include "text.h"
#include "vexmoor.h"
#include "window.h"

namespace {

// One scripted reply for input_dialog. With ok false it stands for a cancelled dialog, and text is
// not used.
struct answer {
    std::string text;
    bool ok;
};

// Everything the seams read or record between two resets. The members without an initialiser still
// start at zero, because vexmoor_testhost_reset assigns a value-initialised host_state().
struct host_state {
    std::vector<uint8_t> picture;
    int width;
    int presents;
    std::vector<uint8_t> sound;
    uint32_t samples;
    // Negative means that no joystick answers.
    int joystick_id = -1;
    uint32_t joy_x, joy_y, joy_buttons;
    std::deque<uint16_t> keys;
    std::deque<answer> answers;
    std::vector<std::string> dialogs;
    // Last state per menu id; an id that was never set has no entry, which vexmoor_testhost_check
    // reports as -1.
    std::map<uint16_t, int> checks;
    bool fail_moves = false;
    bool answer_yes = false;
    std::vector<std::string> asked;
};
host_state g_host;

void present(void)
{
    // The frame is finished before it is counted, so a raised count means the picture is complete.
    frame_finish();
    ++g_host.presents;
}

int joystick_position(unsigned id, uint32_t *x, uint32_t *y, uint32_t *buttons)
{
    // The sign is tested before the cast; otherwise -1 would match an id of 0xFFFFFFFF. On failure
    // the outputs stay untouched.
    if (g_host.joystick_id < 0 || id != static_cast<unsigned>(g_host.joystick_id))
        return 0;
    *x = g_host.joy_x;
    *y = g_host.joy_y;
    *buttons = g_host.joy_buttons;
    return 1;
}

uint8_t *sound_buffer(uint32_t *bytes, uint32_t *samples)
{
    if (g_host.sound.empty())
        return nullptr;
    *bytes = static_cast<uint32_t>(g_host.sound.size());
    *samples = g_host.samples;
    return g_host.sound.data();
}

uint16_t key_take(void)
{
    // 0 means no key is waiting, so a queued key of 0 looks the same to the caller.
    if (g_host.keys.empty())
        return 0;
    uint16_t k = g_host.keys.front();
    g_host.keys.pop_front();
    return k;
}

int input_dialog(const char *caption, char *buffer, int length)
{
    // The caption is recorded first, so dialogs that go unanswered or are cancelled are listed
    // too.
    g_host.dialogs.push_back(caption);
    if (g_host.answers.empty())
        return 0;
    answer a = g_host.answers.front();
    g_host.answers.pop_front();
    // A cancelled answer has already left the queue, and the caller's buffer keeps its old
    // contents.
    if (!a.ok)
        return 0;
    // length excludes the terminator, so buffer needs length + 1 bytes: a length of 8 passes a
    // size of 9 and at most 8 characters.
    text_copy_part(buffer, static_cast<size_t>(length) + 1, a.text.c_str(), static_cast<size_t>(length));
    return 1;
}

void menu_check(uint16_t id, int on)
{
    g_host.checks[id] = on ? 1 : 0;
}

// As MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows: fails when from is missing or
// open, when to is read-only, or when the test asks it to.
int file_move_over(const char *from, const char *to)
{
    const std::vector<uint8_t> *bytes = testhost_file(from);
    uint32_t attributes = 0;
    // A target that does not exist has no attributes to fetch, so it cannot block the move.
    if (g_host.fail_moves || !bytes ||
        (testhost_table()->file_attributes(to, &attributes) && (attributes & FILE_ATTR_READONLY)))
        return 0;
    // Copied before the delete, since bytes points into the stored file that is about to go.
    std::vector<uint8_t> moved = *bytes;
    if (!testhost_table()->file_delete(from))
        return 0;
    testhost_put_file(to, moved);
    return 1;
}

int question(const char *, const char *text)
{
    g_host.asked.push_back(text);
    return g_host.answer_yes;
}

// The table is filled by position: only the last slot, the question, is provided.
const window_ops kQuestionOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 question};

const machine_seams kSeams = {present,  joystick_position, sound_buffer, nullptr,
                              key_take, input_dialog,      menu_check,   file_move_over};

}  // namespace

// Call this before any other setup, as it drops queued keys, answers, sound and joystick state.
// The picture holds one byte per pixel position: units4 = 80 and units8 = 25 give a width of 320
// and 64000 bytes.
void vexmoor_testhost_reset(int units4, int units8, int doubled)
{
    testhost_reset();
    host_layer_reset(0);
    picture_reset();
    g_host = host_state();
    g_host.width = 4 * units4;
    g_host.picture.assign(static_cast<size_t>(4 * units4) * static_cast<size_t>(8 * units8), 0);
    // The buffer must have its final size by now, because picture_setup gets a raw pointer into
    // it. Resizing it later through vexmoor_picture could move the storage.
    picture_setup(g_host.picture.data(), units4, units8, doubled);
    machine_use_seams(&kSeams);
}

bool vexmoor_testhost_put_testdata(const std::string &relative, const std::string &path)
{
    std::vector<uint8_t> bytes;
    if (!testhost_read_real_file(std::string(TARNBOX_TESTDATA) + "/" + relative, &bytes))
        return false;
    testhost_put_file(path, bytes);
    return true;
}

void vexmoor_testhost_rom_settings(const std::string &name, const std::string &amsdos)
{
    text_copy(option_text(TEXT_ROM_PATH), option_text_size(TEXT_ROM_PATH), "C:\\VEXMOOR\\ROMS\\");
    text_copy(option_text(TEXT_ROM_TYPE0), option_text_size(TEXT_ROM_TYPE0), name.c_str());
    text_copy(option_text(TEXT_ROM_AMSDOS), option_text_size(TEXT_ROM_AMSDOS), amsdos.c_str());
    // Selects type 0, the slot that has just received name.
    g_option[OPT_ROM_TYPE] = 0;
}

bool vexmoor_start(void)
{
    return cpc_init() != 0;
}

void vexmoor_stop(void)
{
    cpc_shutdown();
}

void vexmoor_frames(int count)
{
    for (int i = 0; i < count; ++i)
        cpc_run_frame();
}

std::vector<uint8_t> &vexmoor_picture(void)
{
    return g_host.picture;
}

int vexmoor_picture_width(void)
{
    return g_host.width;
}

int vexmoor_presents(void)
{
    return g_host.presents;
}

// A size of 0 empties the buffer, and sound_buffer then returns null again. samples is handed on
// as given, not derived from bytes.
void vexmoor_testhost_sound(uint32_t bytes, uint32_t samples)
{
    g_host.sound.assign(bytes, 0x80);
    g_host.samples = samples;
}

std::vector<uint8_t> &vexmoor_sound(void)
{
    return g_host.sound;
}

// Takes effect at the next poll; only answering_id gets a reply, and a negative one silences every
// id.
void vexmoor_testhost_joystick(int answering_id, uint32_t x, uint32_t y, uint32_t buttons)
{
    g_host.joystick_id = answering_id;
    g_host.joy_x = x;
    g_host.joy_y = y;
    g_host.joy_buttons = buttons;
}

void vexmoor_testhost_key(uint16_t key)
{
    g_host.keys.push_back(key);
}

void vexmoor_testhost_answer(const std::string &text, bool ok)
{
    g_host.answers.push_back({text, ok});
}

const std::vector<std::string> &vexmoor_testhost_dialogs(void)
{
    return g_host.dialogs;
}

int vexmoor_testhost_check(uint16_t id)
{
    auto it = g_host.checks.find(id);
    return it == g_host.checks.end() ? -1 : it->second;
}

void vexmoor_testhost_fail_moves(bool fail)
{
    g_host.fail_moves = fail;
}

// Starts a fresh list of asked texts and gives the same reply to every question until changed.
// Call it after vexmoor_testhost_reset, which sets the reply back to no.
void vexmoor_testhost_questions(bool yes)
{
    g_host.answer_yes = yes;
    g_host.asked.clear();
    window_use_ops(&kQuestionOps);
}

const std::vector<std::string> &vexmoor_testhost_asked(void)
{
    return g_host.asked;
}
