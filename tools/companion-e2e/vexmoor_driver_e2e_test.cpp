// The frontend's Vexmoor driver starting the real vexmoor95.exe: drive A's image (in a folder
// whose name holds a blank, so the argument must arrive quoted) runs its BASIC program when
// RUN"HELLO is typed into the window, and VEXMOOR.PRN appears in the program's own folder,
// the working folder the driver gives it.
#include <gtest/gtest.h>

#include <string>

#include "e2e.h"
#include "emu_driver.h"
#include "shared_testdata.h"

namespace {

const DWORD kWait = 10000;

TEST(VexmoorDriver, RunsTheDiscOfDriveAInTheProgramsFolder)
{
    std::string roms, font;
    if (!e2e::rom_6128_with_amsdos(TARNBOX_TESTDATA, &roms, &font))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << roms << "cpc6128.rom, amsdos.rom";
    const std::string ini = "SOUND=0\r\nREAL_SPEED=1\r\nPRINTER=1\r\nROM_PATH=" + roms +
                            "\r\nROM_TYPE=1\r\nROM_TYPE1=cpc6128.rom\r\nROM_AMSDOS=amsdos.rom\r\n"
                            "ROM_AMSDOS_DISABLE=0\r\n";
    e2e::program p;
    ASSERT_TRUE(e2e::prepare(&p, e2e::windows_path(VEXMOOR95_EXE), ini.c_str()));
    const std::string discs = p.folder + "my discs\\";
    CreateDirectoryA(discs.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((e2e::windows_path(VEXMOOR_MEDIA_OUT) + "\\data_dsk.dsk").c_str(),
                          (discs + "GAME.DSK").c_str(), FALSE));

    emu_instance *inst = vexmoor_driver()->create(p.exe.c_str());
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst->driver->set_drive(inst, 0, (discs + "GAME.DSK").c_str()), 0);
    char empty[1] = "";
    char *argv[] = {empty, nullptr};
    // Started from another current folder: only the driver's working folder puts the
    // program's files beside it.
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    SetCurrentDirectoryA(temp);
    HANDLE process = inst->driver->run(inst, nullptr, 1, argv);
    SetCurrentDirectoryA(before);
    inst->driver->destroy(&inst);
    ASSERT_NE(process, nullptr);
    p.process.hProcess = process;
    p.process.dwProcessId = GetProcessId(process);

    HWND w = e2e::wait_window(p, "OS95", kWait);
    ASSERT_NE(w, nullptr);
    for (HWND box : e2e::windows_of(p, "#32770"))  // a file argument: no About box
        ADD_FAILURE() << e2e::window_text(box) << ": " << e2e::box_text(box);
    ASSERT_TRUE(e2e::wait_text(w, font, "Ready", kWait));
    ASSERT_TRUE(e2e::type_cpc_line(w, font, "RUN\"HELLO"));
    EXPECT_TRUE(e2e::wait_text(w, font, " 42", kWait));
    Sleep(300);
    EXPECT_EQ(e2e::close_and_wait(&p, w, kWait), 0);
    std::string printed;
    ASSERT_TRUE(e2e::read_file(p.folder + "VEXMOOR.PRN", &printed)) << "in the program's folder";
    EXPECT_NE(printed.find(" 42"), std::string::npos) << printed;
    e2e::finish(&p);
}

}  // namespace
