// The settings file and the switches: one file and one switch line that set every option,
// a table of settings texts and a table of switch strings over the edge cases, each with the
// message it gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "hostlayer.h"
#include "options.h"
#include "testhost.h"

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        testhost_reset();
        host_layer_reset(0);
    }
    int read(const std::string &text)
    {
        testhost_put_text("C:\\VEXMOOR\\VEXMOOR.INI", text);
        return ini_read();
    }
    int parse(const std::string &line, int player = 0)
    {
        host_layer_reset(player);
        snprintf(argument_line(), ARGUMENT_LINE_SIZE, "%s", line.c_str());
        return switches_parse();
    }
    // The file arguments left in the argument line.
    std::vector<std::string> files()
    {
        std::vector<std::string> out;
        for (const char *p = argument_line(); *p; p += strlen(p) + 1)
            out.push_back(p);
        return out;
    }
};

TEST_F(Settings, DefaultsAreTheDocumentedOnes)
{
    for (int i = 0; i < OPT_COUNT; ++i) {
        int expected = (i == OPT_REAL_SPEED || i == OPT_SOUND || i == OPT_SOUND_STEREO) ? 1
                       : i == OPT_SOUND_QUALITY                                        ? 2
                                                                                       : 0;
        EXPECT_EQ(g_option[i], expected) << "option " << i;
    }
    EXPECT_EQ(std::string(kIniKeys[19].key), "HI-RES");
}

TEST_F(Settings, OneFileSetsEveryOption)
{
    std::string text =
        "DEBUG=1\nSNAP_PATH=SNAPS\\LAST.SNA\nREAL_SPEED=0\nDOUBLE_SPEED=1\nROM_TYPE=3\n"
        "ROM_PATH=C:\\ROMS\nROM_TYPE0=CPC464.ROM\nROM_TYPE1=CPC664.ROM\nROM_TYPE2=CPC6128.ROM\n"
        "ROM_TYPE3=R3.ROM\nROM_TYPE4=R4.ROM\nROM_TYPE5=R 5.ROM\nROM_AMSDOS=AMSDOS.ROM\n"
        "ROM_AMSDOS_DISABLE=1\nSOUND_QUALITY=1\nYM2149_TYPE=3\nIMAGE_WIDTH=2\nIMAGE_HEIGHT=3\n"
        "FRAMESKIP=9\nHI-RES=1\nSOUND_FILTER=1\nTAPE_PATH=TAPES\nGREEN_SCREEN=1\n"
        "VOC_PATH=VOC\\\nDIRECT_TAPE=1\nDISC_PATH=D:\\DISCS\\GAME.DSK\nSOUND=0\nIMAGE_DOUBLE=1\n"
        "IMAGE_DITHER=3\nSOUND_STEREO=0\nCRTC_TYPE=4\nSOUND_LOG=1\nYM2149_LOG=1\nJOYSTICK=1\n"
        "IMAGE_FULLSCREEN=1\nPRINTER=1\nIMAGE_SCANLINES=4\nPERFORMANCE=1\nSOUND_16BITS=1\n"
        "RAM_64K=1\n";
    ASSERT_TRUE(read(text));
    EXPECT_TRUE(testhost_boxes().empty());
    struct expect {
        option_id option;
        uint8_t value;
    } numbers[] = {
        {OPT_DEBUG, 1},        {OPT_REAL_SPEED, 0},    {OPT_DOUBLE_SPEED, 1},   {OPT_ROM_TYPE, 3},
        {OPT_ROM_AMSDOS_DISABLE, 1}, {OPT_SOUND_QUALITY, 1}, {OPT_YM2149_TYPE, 3}, {OPT_IMAGE_WIDTH, 2},
        {OPT_IMAGE_HEIGHT, 3}, {OPT_FRAMESKIP, 9},     {OPT_HI_RES, 1},         {OPT_SOUND_FILTER, 1},
        {OPT_GREEN_SCREEN, 1}, {OPT_DIRECT_TAPE, 1},   {OPT_SOUND, 0},          {OPT_IMAGE_DOUBLE, 1},
        {OPT_IMAGE_DITHER, 3}, {OPT_SOUND_STEREO, 0},  {OPT_CRTC_TYPE, 4},      {OPT_SOUND_LOG, 1},
        {OPT_YM2149_LOG, 1},   {OPT_JOYSTICK, 1},      {OPT_IMAGE_FULLSCREEN, 1}, {OPT_PRINTER, 1},
        {OPT_IMAGE_SCANLINES, 4}, {OPT_PERFORMANCE, 1}, {OPT_SOUND_16BITS, 1},  {OPT_RAM_64K, 1},
    };
    for (const expect &e : numbers)
        EXPECT_EQ(g_option[e.option], e.value) << kIniKeys[0].key << " option " << e.option;
    struct text_expect {
        text_id id;
        const char *value;
    } texts[] = {
        {TEXT_SNAP_PATH, "SNAPS\\LAST.SNA"}, {TEXT_ROM_PATH, "C:\\ROMS"},
        {TEXT_ROM_TYPE0, "CPC464.ROM"},      {static_cast<text_id>(TEXT_ROM_TYPE0 + 5), "R 5.ROM"},
        {TEXT_ROM_AMSDOS, "AMSDOS.ROM"},     {TEXT_TAPE_PATH, "TAPES"},
        {TEXT_VOC_PATH, "VOC\\"},            {TEXT_DISC_PATH, "D:\\DISCS\\GAME.DSK"},
    };
    for (const text_expect &t : texts)
        EXPECT_STREQ(option_text(t.id), t.value);
}

TEST_F(Settings, FileEdgeCases)
{
    struct ini_case {
        const char *text;
        bool ok;
        option_id option;
        int value;  // expected byte after the read (ok or not)
    } cases[] = {
        {"REAL_SPEED=1 \n", false, OPT_REAL_SPEED, 1},     // a trailing blank reads as 0x19
        {"ROM_TYPE=05\n", true, OPT_ROM_TYPE, 5},
        {"ROM_TYPE=106\n", false, OPT_ROM_TYPE, 0},        // only the last two digits: 6 > 5
        {"FRAMESKIP=3\nFRAMESKIP=\n", true, OPT_FRAMESKIP, 0},
        {"IMAGE_WIDTH=a\n", false, OPT_IMAGE_WIDTH, 0},     // hexadecimal 10
        {"CRTC_TYPE=4\r\n", true, OPT_CRTC_TYPE, 4},
        {"win32.sound=0\n", true, OPT_SOUND, 0},
        {"Win32.Win32.SOUND=0\n", true, OPT_SOUND, 0},
        {"DOS.SOUND=0\n", true, OPT_SOUND, 1},             // another platform's line
        {"SOUND =0\n", false, OPT_SOUND, 1},               // the key ends in a blank
        {"; SOUND=0\n\nhi-res=1\n", true, OPT_HI_RES, 1},
        {"DEBUG\n", false, OPT_DEBUG, 0},
        {"NOT_A_KEY=1\n", false, OPT_DEBUG, 0},
        {"DEBUG=1\nSOUND=0", true, OPT_SOUND, 0},          // a last line without a line end
        {"DEBUG=1\nBAD\nSOUND=0\n", false, OPT_DEBUG, 1},  // set before the wrong line
        {"", true, OPT_DEBUG, 0},
    };
    for (const ini_case &c : cases) {
        SCOPED_TRACE(c.text);
        testhost_reset();
        host_layer_reset(0);
        EXPECT_EQ(read(c.text) != 0, c.ok);
        EXPECT_EQ(g_option[c.option], c.value);
        if (c.ok) {
            EXPECT_TRUE(testhost_boxes().empty());
        } else {
            ASSERT_EQ(testhost_boxes().size(), 1u);
            EXPECT_EQ(testhost_boxes()[0].text, "Configuration error!\r\n");
            EXPECT_EQ(testhost_boxes()[0].caption, long_title());
        }
        EXPECT_EQ(testhost_open_handles(), 0);
    }
}

TEST_F(Settings, TextValuesMustFitTheirStorage)
{
    EXPECT_TRUE(read("ROM_TYPE0=" + std::string(63, 'R') + "\n"));
    EXPECT_EQ(strlen(option_text(TEXT_ROM_TYPE0)), 63u);
    EXPECT_FALSE(read("ROM_TYPE0=" + std::string(64, 'R') + "\n"));
    EXPECT_EQ(strlen(option_text(TEXT_ROM_TYPE0)), 63u);  // never cut to another name
    EXPECT_TRUE(read("DISC_PATH=" + std::string(255, 'D') + "\n"));
    EXPECT_FALSE(read("DISC_PATH=" + std::string(256, 'D') + "\n"));
    EXPECT_FALSE(read("DISC_PATH=" + std::string(600, 'D') + "\n"));  // longer than a line
    EXPECT_EQ(testhost_boxes().back().text, "Configuration error!\r\n");
}

TEST_F(Settings, MissingFileIsAConfigurationError)
{
    EXPECT_FALSE(ini_read());
    ASSERT_EQ(testhost_boxes().size(), 1u);
    EXPECT_EQ(testhost_boxes()[0].text, "Configuration error!\r\n");
}

TEST_F(Settings, OneSwitchLineSetsEveryOption)
{
    ASSERT_TRUE(parse("/drt /t5xs1y2h3v3r9hfgyz /s /w /v /b3e /g4jmp /c4 /c /qk"));
    option_id on[] = {OPT_DEBUG,    OPT_REAL_SPEED,   OPT_DOUBLE_SPEED, OPT_ROM_AMSDOS_DISABLE,
                      OPT_HI_RES,   OPT_SOUND_FILTER, OPT_GREEN_SCREEN, OPT_YM2149_LOG,
                      OPT_DIRECT_TAPE, OPT_SOUND,     OPT_SOUND_LOG,    OPT_IMAGE_DOUBLE,
                      OPT_SOUND_STEREO, OPT_JOYSTICK, OPT_IMAGE_FULLSCREEN, OPT_PRINTER,
                      OPT_PERFORMANCE, OPT_SOUND_16BITS, OPT_RAM_64K};
    for (option_id id : on)
        EXPECT_EQ(g_option[id], 0xFF) << "option " << id;
    struct digit {
        option_id option;
        uint8_t value;
    } digits[] = {{OPT_ROM_TYPE, 5},     {OPT_SOUND_QUALITY, 1}, {OPT_YM2149_TYPE, 2},
                  {OPT_IMAGE_WIDTH, 3},  {OPT_IMAGE_HEIGHT, 3},  {OPT_FRAMESKIP, 9},
                  {OPT_IMAGE_DITHER, 3}, {OPT_CRTC_TYPE, 4},     {OPT_IMAGE_SCANLINES, 4}};
    for (const digit &d : digits)
        EXPECT_EQ(g_option[d.option], d.value) << "option " << d.option;
    EXPECT_TRUE(files().empty());
}

TEST_F(Settings, SwitchEdgeCases)
{
    struct switch_case {
        const char *line;
        int player;
        bool ok;
        option_id option;
        int value;
    } cases[] = {
        {"/t", 0, true, OPT_DOUBLE_SPEED, 0xFF},
        {"/t3", 0, true, OPT_ROM_TYPE, 3},
        {"/t6", 0, false, OPT_ROM_TYPE, 0},
        {"/d1", 0, false, OPT_DEBUG, 0},       // DEBUG takes no digit
        {"/b", 0, false, OPT_IMAGE_DITHER, 0},  // IMAGE_DITHER needs one
        {"/c", 0, true, OPT_PERFORMANCE, 0xFF},
        {"/c2", 0, true, OPT_IMAGE_SCANLINES, 2},
        {"/h /h-", 0, true, OPT_HI_RES, 0},
        {"/x+", 0, true, OPT_ROM_AMSDOS_DISABLE, 0xFF},
        {"/s-", 0, true, OPT_SOUND, 0},
        {"/S0", 0, true, OPT_SOUND_QUALITY, 0},
        {"/dfg", 0, true, OPT_GREEN_SCREEN, 0xFF},
        {"/", 0, false, OPT_DEBUG, 0},
        {"/ d", 0, false, OPT_DEBUG, 0},
        {"/n", 0, false, OPT_DEBUG, 0},
        {"/t", 1, false, OPT_PRESET, 0},        // the player's /t needs a digit
        {"/t3", 1, true, OPT_PRESET, 3},
        {"/d", 1, false, OPT_DEBUG, 0},
        {"/efqw /s1 /y3 /r5", 1, true, OPT_FRAMESKIP, 5},
    };
    for (const switch_case &c : cases) {
        SCOPED_TRACE(c.line);
        testhost_reset();
        EXPECT_EQ(parse(c.line, c.player) != 0, c.ok);
        EXPECT_EQ(g_option[c.option], c.value);
        if (c.ok) {
            EXPECT_TRUE(testhost_boxes().empty());
        } else {
            ASSERT_EQ(testhost_boxes().size(), 1u);
            EXPECT_EQ(testhost_boxes()[0].text,
                      c.player ? "Syntax: LUTEBOX95 [/efqr9s2t3wy3] [file]\r\n"
                               : "Syntax: VEXMOOR95 [/b3c[4]defg[4]h[3]jkmpqr[9]s[2]t[2]v[3]wxy[3]z] [file]\r\n");
            EXPECT_EQ(testhost_boxes()[0].caption, long_title());
        }
    }
}

TEST_F(Settings, FileArgumentsMoveToTheFront)
{
    ASSERT_TRUE(parse(" \"D:\\My Games\\a b.dsk\" /d second.sna\t\"third"));
    EXPECT_EQ(files(), (std::vector<std::string>{"D:\\My Games\\a b.dsk", "second.sna", "third"}));
    EXPECT_EQ(g_option[OPT_DEBUG], 0xFF);
    ASSERT_TRUE(parse(""));
    EXPECT_TRUE(files().empty());
    ASSERT_TRUE(parse("\"\" x.dsk"));  // an empty name does not end the list
    EXPECT_EQ(files(), std::vector<std::string>{"x.dsk"});
}

TEST_F(Settings, OnOffOptionsAreTestedOnBitZero)
{
    ASSERT_TRUE(read("DEBUG=1\n"));
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_FALSE(option_toggle(OPT_DEBUG));  // 1 becomes 0xFE: off
    EXPECT_EQ(g_option[OPT_DEBUG], 0xFE);
    EXPECT_TRUE(option_toggle(OPT_DEBUG));
    ASSERT_TRUE(parse("/d"));
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_FALSE(option_toggle(OPT_DEBUG));  // 0xFF becomes 0
    EXPECT_EQ(g_option[OPT_DEBUG], 0);
    g_option[OPT_IMAGE_DITHER] = 2;
    EXPECT_FALSE(option_on(OPT_IMAGE_DITHER));
}

}  // namespace
