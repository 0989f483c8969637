// Options, the settings file "VEXMOOR.INI" and the command-line switches (options.h).  Called
// by the start-up order of the host layer; the settings file is read through file_open_any.
#include <cstring>

#include "files.h"
#include "hostlayer.h"
#include "options.h"
#include "text.h"

uint8_t g_option[OPT_COUNT];

namespace {

char g_paths[TEXT_COUNT][PATH_TEXT_SIZE];

const char kConfigurationError[] = "Configuration error!\r\n";

// Defaults before the settings file is read: everything 0 but these.
struct option_default {
    option_id option;
    uint8_t value;
};
const option_default kDefaults[] = {
    {OPT_REAL_SPEED, 1}, {OPT_SOUND_QUALITY, 2}, {OPT_SOUND, 1}, {OPT_SOUND_STEREO, 1},
};

int is_separator(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// One line of the settings file (without its line end): 1 when it was read or skipped, 0
// when the file is wrong.
int ini_line(char *line)
{
    if (line[0] == 0 || line[0] == ';')
        return 1;
    char *equals = strchr(line, '=');
    if (!equals)
        return 0;
    char *key = line;
    for (char *p = line; p < equals; ++p)
        *p = char_upper(*p);
    *equals = 0;
    for (char *dot; (dot = strchr(key, '.')) != nullptr;) {
        *dot = 0;
        if (!text_equal(key, "WIN32"))
            return 1;  // another platform's setting
        key = dot + 1;
    }
    const char *value = equals + 1;
    for (const ini_key &entry : kIniKeys) {
        if (!text_equal(entry.key, key))
            continue;
        if (entry.type == 0) {
            text_id id = static_cast<text_id>(entry.option);
            // A value too long for its storage is wrong, never cut to another name.
            return text_copy(option_text(id), option_text_size(id), value);
        }
        uint8_t number = 0;
        for (const char *p = value; *p; ++p) {
            uint8_t digit = static_cast<uint8_t>(*p - '0');
            if (digit > 9)
                digit = static_cast<uint8_t>(digit - 7);
            number = static_cast<uint8_t>((number << 4) | (digit & 15));
        }
        if (number > entry.type)
            return 0;
        g_option[entry.option] = number;
        return 1;
    }
    return 0;  // unknown key
}

// One group of switches starting after its '/': 1 when every letter was taken.
int switch_group(const char *&p, const switch_entry *table, int count)
{
    if (is_separator(*p))
        return 0;  // a lone '/'
    while (!is_separator(*p)) {
        char letter = char_upper(*p++);
        const switch_entry *taken = nullptr;
        if (*p >= '0' && *p <= '9') {
            uint8_t digit = static_cast<uint8_t>(*p - '0');
            for (int i = 0; i < count && !taken; ++i) {
                if (table[i].letter == letter && table[i].largest != 0 && table[i].largest >= digit)
                    taken = &table[i];
            }
            if (!taken)
                return 0;
            ++p;
            g_option[taken->option] = digit;
            continue;
        }
        for (int i = 0; i < count && !taken; ++i) {
            if (table[i].letter == letter && table[i].largest == 0)
                taken = &table[i];
        }
        if (!taken)
            return 0;
        uint8_t value = 0xFF;
        if (*p == '-') {
            value = 0;
            ++p;
        } else if (*p == '+') {
            ++p;
        }
        g_option[taken->option] = value;
    }
    return 1;
}

void show_syntax(void)
{
    message_box(long_title(),
                program_is_player()
                    ? "Syntax: LUTEBOX95 [/efqr9s2t3wy3] [file]\r\n"
                    : "Syntax: VEXMOOR95 [/b3c[4]defg[4]h[3]jkmpqr[9]s[2]t[2]v[3]wxy[3]z] [file]\r\n");
}

}  // namespace

const ini_key kIniKeys[INI_KEY_COUNT] = {
    {"DEBUG", 1, OPT_DEBUG},
    {"SNAP_PATH", 0, TEXT_SNAP_PATH},
    {"REAL_SPEED", 1, OPT_REAL_SPEED},
    {"DOUBLE_SPEED", 1, OPT_DOUBLE_SPEED},
    {"ROM_TYPE", 5, OPT_ROM_TYPE},
    {"ROM_PATH", 0, TEXT_ROM_PATH},
    {"ROM_TYPE0", 0, TEXT_ROM_TYPE0},
    {"ROM_TYPE1", 0, TEXT_ROM_TYPE0 + 1},
    {"ROM_TYPE2", 0, TEXT_ROM_TYPE0 + 2},
    {"ROM_TYPE3", 0, TEXT_ROM_TYPE0 + 3},
    {"ROM_TYPE4", 0, TEXT_ROM_TYPE0 + 4},
    {"ROM_TYPE5", 0, TEXT_ROM_TYPE0 + 5},
    {"ROM_AMSDOS", 0, TEXT_ROM_AMSDOS},
    {"ROM_AMSDOS_DISABLE", 1, OPT_ROM_AMSDOS_DISABLE},
    {"SOUND_QUALITY", 2, OPT_SOUND_QUALITY},
    {"YM2149_TYPE", 3, OPT_YM2149_TYPE},
    {"IMAGE_WIDTH", 3, OPT_IMAGE_WIDTH},
    {"IMAGE_HEIGHT", 3, OPT_IMAGE_HEIGHT},
    {"FRAMESKIP", 9, OPT_FRAMESKIP},
    {"HI-RES", 1, OPT_HI_RES},
    {"SOUND_FILTER", 1, OPT_SOUND_FILTER},
    {"TAPE_PATH", 0, TEXT_TAPE_PATH},
    {"GREEN_SCREEN", 1, OPT_GREEN_SCREEN},
    {"VOC_PATH", 0, TEXT_VOC_PATH},
    {"DIRECT_TAPE", 1, OPT_DIRECT_TAPE},
    {"DISC_PATH", 0, TEXT_DISC_PATH},
    {"SOUND", 1, OPT_SOUND},
    {"IMAGE_DOUBLE", 1, OPT_IMAGE_DOUBLE},
    {"IMAGE_DITHER", 3, OPT_IMAGE_DITHER},
    {"SOUND_STEREO", 1, OPT_SOUND_STEREO},
    {"CRTC_TYPE", 4, OPT_CRTC_TYPE},
    {"SOUND_LOG", 1, OPT_SOUND_LOG},
    {"YM2149_LOG", 1, OPT_YM2149_LOG},
    {"JOYSTICK", 1, OPT_JOYSTICK},
    {"IMAGE_FULLSCREEN", 1, OPT_IMAGE_FULLSCREEN},
    {"PRINTER", 1, OPT_PRINTER},
    {"IMAGE_SCANLINES", 4, OPT_IMAGE_SCANLINES},
    {"PERFORMANCE", 1, OPT_PERFORMANCE},
    {"SOUND_16BITS", 1, OPT_SOUND_16BITS},
    {"RAM_64K", 1, OPT_RAM_64K},
};

// The order decides which entry a letter reaches.
const switch_entry kEmuSwitches[EMU_SWITCH_COUNT] = {
    {'D', 0, OPT_DEBUG},          {'R', 0, OPT_REAL_SPEED},       {'T', 0, OPT_DOUBLE_SPEED},
    {'T', 5, OPT_ROM_TYPE},       {'X', 0, OPT_ROM_AMSDOS_DISABLE}, {'S', 2, OPT_SOUND_QUALITY},
    {'Y', 3, OPT_YM2149_TYPE},    {'H', 3, OPT_IMAGE_WIDTH},      {'V', 3, OPT_IMAGE_HEIGHT},
    {'R', 9, OPT_FRAMESKIP},      {'H', 0, OPT_HI_RES},           {'F', 0, OPT_SOUND_FILTER},
    {'G', 0, OPT_GREEN_SCREEN},   {'Y', 0, OPT_YM2149_LOG},       {'Z', 0, OPT_DIRECT_TAPE},
    {'S', 0, OPT_SOUND},          {'W', 0, OPT_SOUND_LOG},        {'V', 0, OPT_IMAGE_DOUBLE},
    {'B', 3, OPT_IMAGE_DITHER},   {'E', 0, OPT_SOUND_STEREO},     {'G', 4, OPT_CRTC_TYPE},
    {'J', 0, OPT_JOYSTICK},       {'M', 0, OPT_IMAGE_FULLSCREEN}, {'P', 0, OPT_PRINTER},
    {'C', 4, OPT_IMAGE_SCANLINES}, {'C', 0, OPT_PERFORMANCE},     {'Q', 0, OPT_SOUND_16BITS},
    {'K', 0, OPT_RAM_64K},
};

const switch_entry kPlayerSwitches[PLAYER_SWITCH_COUNT] = {
    {'T', 3, OPT_PRESET},       {'S', 2, OPT_SOUND_QUALITY}, {'Y', 3, OPT_YM2149_TYPE},
    {'R', 9, OPT_FRAMESKIP},    {'F', 0, OPT_SOUND_FILTER},  {'W', 0, OPT_SOUND_LOG},
    {'E', 0, OPT_SOUND_STEREO}, {'Q', 0, OPT_SOUND_16BITS},
};

int option_toggle(option_id id)
{
    g_option[id] = static_cast<uint8_t>(~g_option[id]);
    return g_option[id] & 1;
}

char *option_text(text_id id)
{
    return g_paths[id];
}

size_t option_text_size(text_id id)
{
    return (id >= TEXT_ROM_TYPE0 && id <= TEXT_ROM_AMSDOS) ? ROM_NAME_SIZE : PATH_TEXT_SIZE;
}

void options_reset(void)
{
    memset(g_option, 0, sizeof g_option);
    memset(g_paths, 0, sizeof g_paths);
    for (const option_default &d : kDefaults)
        g_option[d.option] = d.value;
}

int ini_read(void)
{
    file_handle file = file_open_any("VEXMOOR.INI", FILE_MODE_READ);
    if (!file) {
        message_box(long_title(), kConfigurationError);
        return 0;
    }
    char line[512];
    size_t length = 0;
    int ok = 1, more = 1;
    while (ok && more) {
        uint8_t byte = 0;
        int end = 0;
        if (!file_read_byte(file, &byte, &end)) {
            ok = 0;
            break;
        }
        if (end) {
            // A last line without a line end is read like any other.
            more = 0;
            if (length == 0)
                break;
            byte = '\n';
        }
        if (byte == '\r')
            continue;
        if (byte == '\n') {
            line[length] = 0;
            ok = ini_line(line);
            length = 0;
            continue;
        }
        if (length + 1 >= sizeof line) {
            ok = 0;  // a line longer than the format allows
            break;
        }
        line[length++] = static_cast<char>(byte);
    }
    file_close_any(file);
    if (!ok)
        message_box(long_title(), kConfigurationError);
    return ok;
}

int switches_parse(void)
{
    const switch_entry *table = program_is_player() ? kPlayerSwitches : kEmuSwitches;
    int count = program_is_player() ? PLAYER_SWITCH_COUNT : EMU_SWITCH_COUNT;
    char *line = argument_line();
    char files[ARGUMENT_LINE_SIZE + 2];
    size_t used = 0;
    const char *p = line;
    int ok = 1;
    while (ok) {
        while (*p && is_separator(*p))
            ++p;
        if (!*p)
            break;
        if (*p == '/') {
            ++p;
            ok = switch_group(p, table, count);
            continue;
        }
        const char *start, *end;
        if (*p == '"') {
            start = ++p;
            end = strchr(p, '"');
            if (!end)
                end = p + strlen(p);
            p = *end ? end + 1 : end;
        } else {
            start = p;
            while (*p && !is_separator(*p))
                ++p;
            end = p;
        }
        size_t length = static_cast<size_t>(end - start);
        if (length == 0)
            continue;  // "" names no file (and would end the list early)
        if (used + length + 2 > ARGUMENT_LINE_SIZE) {
            ok = 0;  // more file arguments than the line holds
            break;
        }
        memcpy(files + used, start, length);
        used += length;
        files[used++] = 0;
    }
    if (!ok) {
        show_syntax();
        return 0;
    }
    files[used++] = 0;
    memcpy(line, files, used);
    return 1;
}
