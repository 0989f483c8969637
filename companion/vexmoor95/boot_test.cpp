// The real ROMs in the machine over the test host: the 6128 boots to "Ready" and answers
// PRINT 6*7 typed through the keyboard matrix with 42; the 464 and 664 reach their BASIC.
// Everything is read from screen memory against the ROM's own font.
#include <gtest/gtest.h>

#include <string>

#include "cpc_screen.h"
#include "machine.h"
#include "options.h"
#include "shared_testdata.h"
#include "vexmoor_testhost.h"

namespace {

struct boot_case {
    const char *rom;
    const char *banner;
};

bool boot(const char *rom)
{
    vexmoor_testhost_reset();
    bool have = vexmoor_testhost_put_testdata(std::string("roms/") + rom,
                                              std::string("C:\\VEXMOOR\\ROMS\\") + rom);
    vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom");
    if (!have)
        return false;
    vexmoor_testhost_rom_settings(rom, "amsdos.rom");
    g_option[OPT_REAL_SPEED] = 0;
    EXPECT_TRUE(vexmoor_start());
    vexmoor_frames(150);
    return true;
}

TEST(Boot, EachRomReachesItsBasic)
{
    const boot_case kCases[] = {
        {"cpc464.rom", "BASIC 1.0"},
        {"cpc664.rom", "BASIC 1.1"},
        {"cpc6128.rom", "BASIC 1.1"},
    };
    for (const boot_case &c : kCases) {
        SCOPED_TRACE(c.rom);
        if (!boot(c.rom))
            GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/" << c.rom;
        std::string screen = cpc_screen::screen_text();
        EXPECT_NE(screen.find(c.banner), std::string::npos) << screen;
        EXPECT_NE(screen.find("\nReady\n"), std::string::npos) << screen;
        vexmoor_stop();
    }
}

TEST(Boot, TypedPrintAnswers42)
{
    if (!boot("cpc6128.rom"))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc6128.rom";
    cpc_screen::type("PRINT 6*7\n");
    vexmoor_frames(20);
    std::string screen = cpc_screen::screen_text();
    EXPECT_NE(screen.find("\nprint 6*7\n 42\nReady\n"), std::string::npos) << screen;
    vexmoor_stop();
}

}  // namespace
