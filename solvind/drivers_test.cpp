// Solvind32's emulator drivers through the frontend's list: the built-in row's defaults in the
// registry, drives, ROM slots (resources, files in and outside the ROM folder, missing files),
// folders, video mode and full screen; the external row's store beside its program, and its
// slots answering 0 while it has no program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "emu_driver.h"
#include "emulator.h"
#include "profile_store.h"

namespace {

const char kRoot[] = "TarnboxTest\\Solvind32Drivers";
const char kKey[] = "Software\\TarnboxTest\\Solvind32Drivers";

std::string ProgramPath(void) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  return path;
}

std::string ProgramFolder(void) {
  const std::string s = ProgramPath();
  return s.substr(0, s.find_last_of("\\/") + 1);
}

std::string TempFolder(const char* name) {
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string folder = std::string(base) + name;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

void WriteFile(const std::string& path, const char* text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs(text, f);
  std::fclose(f);
}

class SolvindDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    solvind::solvind_set_settings_root(kRoot);
    init_emulator_drivers();
    builtin = emu_drivers[EMU_SLOT_SOLVIND_BUILTIN];
    external = emu_drivers[EMU_SLOT_SOLVIND_EXTERNAL];
    ASSERT_NE(builtin, nullptr);
    ASSERT_NE(external, nullptr);
  }
  void TearDown() override {
    solvind::solvind_set_settings_root("Solvind32");
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
  }
  const emu_driver* builtin = nullptr;
  const emu_driver* external = nullptr;
};

TEST_F(SolvindDrivers, BuiltInDefaultsDrivesAndVideo) {
  emu_instance* inst = builtin->create(nullptr);
  ASSERT_NE(inst, nullptr);
  char buffer[300];
  EXPECT_EQ(builtin->get_name(inst, buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "Solvind32");
  EXPECT_EQ(builtin->set_folder, nullptr);
  // The defaults went into the registry.
  profile_store* s = profile_open_registry(nullptr, kKey);
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->set_section(s, "rom"));
  char text[260] = "";
  EXPECT_GT(s->read_string(s, "rom_path", text, sizeof text, nullptr), 0);
  EXPECT_EQ(std::string(text), ProgramFolder() + "rom");
  EXPECT_GT(s->read_string(s, "slot07", text, sizeof text, nullptr), 0);
  EXPECT_STREQ(text, "<amsdos.rom>");
  ASSERT_TRUE(s->set_section(s, "sound"));
  EXPECT_EQ(s->read_int(s, "playback_rate", -1), 4);
  // Drives: a null buffer asks whether the drive exists.
  EXPECT_EQ(builtin->get_drive(inst, 0, nullptr, 0), 1);
  EXPECT_EQ(builtin->get_drive(inst, 1, nullptr, 0), 1);
  EXPECT_EQ(builtin->get_drive(inst, 2, nullptr, 0), 0);
  EXPECT_EQ(builtin->get_drive(inst, 0, buffer, 100), 0);  // shorter than 260
  EXPECT_EQ(builtin->set_drive(inst, 0, "C:\\games\\elite.dsk"), 1);
  EXPECT_EQ(builtin->get_drive(inst, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "C:\\games\\elite.dsk");
  ASSERT_TRUE(s->set_section(s, "file"));
  EXPECT_GT(s->read_string(s, "drvA_path", text, sizeof text, nullptr), 0);
  EXPECT_STREQ(text, "C:\\games\\");
  EXPECT_EQ(s->read_int(s, "drvA_zip", -1), 0);
  EXPECT_EQ(builtin->set_drive(inst, 2, "C:\\x.dsk"), 0);
  // Video mode and full screen.
  int mode = 7;
  EXPECT_EQ(builtin->get_video_mode(inst, &mode), 1);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(builtin->set_video_mode(inst, 3), 1);
  EXPECT_EQ(builtin->get_video_mode(inst, &mode), 1);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(builtin->get_fullscreen(inst), 0);
  EXPECT_EQ(builtin->set_fullscreen(inst, 1), 1);
  EXPECT_EQ(builtin->get_fullscreen(inst), 1);
  // A store without the value answers window, and holds the default afterwards.
  HKEY video;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kKey) + "\\video").c_str(), 0, KEY_WRITE, &video),
            ERROR_SUCCESS);
  RegDeleteValueA(video, "scr_window");
  RegCloseKey(video);
  EXPECT_EQ(builtin->get_fullscreen(inst), 0);
  ASSERT_TRUE(s->set_section(s, "video"));
  EXPECT_EQ(s->read_int(s, "scr_window", -1), 1);
  // An existing value is kept by a second create.
  emu_instance* again = builtin->create(nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(builtin->get_video_mode(again, &mode), 1);
  EXPECT_EQ(mode, 3);
  builtin->destroy(&again);
  s->close(&s);
  builtin->destroy(&inst);
  EXPECT_EQ(inst, nullptr);
}

TEST_F(SolvindDrivers, RomSlotsAndFolders) {
  emu_instance* inst = builtin->create(ProgramPath().c_str());
  ASSERT_NE(inst, nullptr);
  const std::string roms = TempFolder("solvind_roms");
  const std::string elsewhere = TempFolder("solvind_elsewhere");
  profile_store* s = profile_open_registry(nullptr, kKey);
  ASSERT_TRUE(s && s->set_section(s, "rom"));
  ASSERT_TRUE(s->write_string(s, "rom_path", roms.c_str()));
  char buffer[300];
  EXPECT_EQ(builtin->get_rom(inst, 0, nullptr, 0), 1);
  EXPECT_EQ(builtin->get_rom(inst, 14, nullptr, 0), 0);
  EXPECT_EQ(builtin->get_rom(inst, 5, buffer, sizeof buffer), 1);  // slot 7
  EXPECT_STREQ(buffer, "<amsdos.rom>");
  EXPECT_EQ(builtin->set_rom(inst, 1, "<protext.rom>"), 1);
  EXPECT_EQ(builtin->get_rom(inst, 1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "<protext.rom>");
  // A file already in the ROM folder, however the two are spelled: only its name is stored
  // (a copy onto itself would fail and answer 0).
  WriteFile(roms + "\\inside.rom", "x");
  char text[260] = "";
  std::string upper = roms;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const struct {
    std::string rom_path, file;
  } same[] = {
      {roms, roms + "/inside.rom"},
      {roms + "\\", roms + "\\inside.rom"},
      {roms + "/", roms + "\\inside.rom"},
      {upper + "\\\\", roms + "\\inside.rom"},
  };
  for (const auto& c : same) {
    ASSERT_TRUE(s->set_section(s, "rom"));
    ASSERT_TRUE(s->write_string(s, "rom_path", c.rom_path.c_str()));
    ASSERT_TRUE(s->write_string(s, "slot04", ""));
    EXPECT_EQ(builtin->set_rom(inst, 2, c.file.c_str()), 1) << c.rom_path << " " << c.file;
    s->read_string(s, "slot04", text, sizeof text, nullptr);
    EXPECT_STREQ(text, "inside.rom") << c.rom_path << " " << c.file;
  }
  ASSERT_TRUE(s->write_string(s, "rom_path", roms.c_str()));
  EXPECT_EQ(builtin->get_rom(inst, 2, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), roms + "\\inside.rom");
  // A file elsewhere is copied into the ROM folder.
  WriteFile(elsewhere + "\\outside.rom", "y");
  EXPECT_EQ(builtin->set_rom(inst, 3, (elsewhere + "\\outside.rom").c_str()), 1);
  EXPECT_NE(GetFileAttributesA((roms + "\\outside.rom").c_str()), INVALID_FILE_ATTRIBUTES);
  // A missing file: 0, and the key stays.
  EXPECT_EQ(builtin->set_rom(inst, 3, (elsewhere + "\\missing.rom").c_str()), 0);
  s->read_string(s, "slot05", text, sizeof text, nullptr);
  EXPECT_STREQ(text, "outside.rom");
  // An empty name empties the slot, which then reads as not set.
  EXPECT_EQ(builtin->set_rom(inst, 3, ""), 1);
  EXPECT_EQ(builtin->get_rom(inst, 3, buffer, sizeof buffer), 0);
  // Without a ROM folder a file cannot be placed.
  ASSERT_TRUE(s->set_section(s, "rom"));
  ASSERT_TRUE(s->write_string(s, "rom_path", ""));
  HKEY rom;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kKey) + "\\rom").c_str(), 0, KEY_WRITE, &rom),
            ERROR_SUCCESS);
  RegDeleteValueA(rom, "rom_path");
  RegCloseKey(rom);
  EXPECT_EQ(builtin->set_rom(inst, 3, (elsewhere + "\\outside.rom").c_str()), 0);
  EXPECT_EQ(builtin->get_folder(inst, 1, buffer, sizeof buffer), 0);
  // A ROM folder relative to the program's folder; a value of dots and separators alone
  // stops at its end.
  ASSERT_TRUE(s->set_section(s, "rom"));
  ASSERT_TRUE(s->write_string(s, "rom_path", "./"));
  EXPECT_EQ(builtin->get_folder(inst, 1, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), ProgramFolder());
  ASSERT_TRUE(s->write_string(s, "rom_path", ".\\roms"));
  EXPECT_EQ(builtin->get_folder(inst, 1, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), ProgramFolder() + "roms");
  EXPECT_EQ(builtin->get_folder(inst, 0, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), ProgramFolder());
  EXPECT_EQ(builtin->get_folder(inst, 2, buffer, sizeof buffer), 0);
  // The caller's buffer bounds the joined text.
  char small[8];
  EXPECT_EQ(builtin->get_folder(inst, 1, small, sizeof small), 1);
  EXPECT_EQ(std::strlen(small), 7u);
  s->close(&s);
  builtin->destroy(&inst);
  DeleteFileA((roms + "\\inside.rom").c_str());
  DeleteFileA((roms + "\\outside.rom").c_str());
  DeleteFileA((elsewhere + "\\outside.rom").c_str());
  RemoveDirectoryA(roms.c_str());
  RemoveDirectoryA(elsewhere.c_str());
}

// The built-in row runs the emulator in process: a video mode that cannot be set ends the run
// with 0 (the message on the standard error stream), and a second run after that partial
// start-up fails the same way rather than tripping over what the first left behind.
TEST_F(SolvindDrivers, BuiltInRunFailsWhenTheVideoModeCannotBeSet) {
  _putenv("SDL_VIDEODRIVER=dummy");
  _putenv("SDL_AUDIODRIVER=dummy");
  emu_instance* inst = builtin->create(ProgramPath().c_str());
  ASSERT_NE(inst, nullptr);
  profile_store* s = profile_open_registry(nullptr, kKey);
  ASSERT_TRUE(s && s->set_section(s, "video"));
  ASSERT_TRUE(s->write_int(s, "scr_bpp", 12));
  s->close(&s);
  char empty[1] = "";
  char* argv[] = {empty, nullptr};
  for (int run = 0; run < 2; ++run) EXPECT_EQ(builtin->run(inst, nullptr, 1, argv), nullptr) << "run " << run;
  builtin->destroy(&inst);
  _putenv("SDL_VIDEODRIVER=");
  _putenv("SDL_AUDIODRIVER=");
}

TEST_F(SolvindDrivers, ExternalStoreBesideTheProgram) {
  // Without a program there is no store: every slot that reads or writes settings answers 0.
  emu_instance* inst = external->create(nullptr);
  ASSERT_NE(inst, nullptr);
  char buffer[300];
  EXPECT_EQ(external->get_drive(inst, 0, buffer, sizeof buffer), 0);
  EXPECT_EQ(external->set_drive(inst, 0, "C:\\x.dsk"), 0);
  EXPECT_EQ(external->get_rom(inst, 0, buffer, sizeof buffer), 0);
  EXPECT_EQ(external->set_rom(inst, 0, "<a.rom>"), 0);
  int mode = 0;
  EXPECT_EQ(external->get_video_mode(inst, &mode), 0);
  EXPECT_EQ(external->get_fullscreen(inst), 0);
  EXPECT_EQ(external->set_fullscreen(inst, 1), 0);
  EXPECT_EQ(external->run(inst, nullptr, 0, nullptr), nullptr);
  external->destroy(&inst);
  // With a program: solv32.cfg beside it.
  const std::string folder = TempFolder("solvind");
  const std::string program = folder + "\\solvind32.exe";
  const std::string report = folder + "\\solvind32.report";
  ASSERT_TRUE(CopyFileA(FAKE_EMU, program.c_str(), FALSE)) << "stand-in emulator " FAKE_EMU;
  DeleteFileA(report.c_str());
  inst = external->create(program.c_str());
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(external->get_config_file(inst, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), folder + "\\solv32.cfg");
  EXPECT_EQ(external->set_drive(inst, 1, "D:\\b.dsk"), 1);
  EXPECT_EQ(external->get_drive(inst, 1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "D:\\b.dsk");
  // The program starts from its own folder with no arguments.
  HANDLE process = external->run(inst, nullptr, 1, nullptr);
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  CloseHandle(process);
  std::string started;
  if (FILE* r = std::fopen(report.c_str(), "rb")) {
    char line[1024];
    while (std::fgets(line, sizeof line, r)) started += line;
    std::fclose(r);
  }
  EXPECT_NE(started.find("argc=1"), std::string::npos) << started;
  EXPECT_NE(started.find("cwd=" + folder), std::string::npos) << started;
  // A program path too long for the configuration file beside it changes nothing.
  const std::string deep = std::string(255, 'd') + "\\x.exe";
  EXPECT_EQ(external->set_program(inst, deep.c_str()), 0);
  EXPECT_EQ(external->get_config_file(inst, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), folder + "\\solv32.cfg");
  external->destroy(&inst);
  std::vector<char> cfg(4096, 0);
  FILE* f = std::fopen((folder + "\\solv32.cfg").c_str(), "rb");
  ASSERT_TRUE(f);
  cfg.resize(std::fread(cfg.data(), 1, cfg.size(), f));
  std::fclose(f);
  const std::string text(cfg.begin(), cfg.end());
  EXPECT_NE(text.find("drvB_file=b.dsk"), std::string::npos) << text;
  DeleteFileA((folder + "\\solv32.cfg").c_str());
  DeleteFileA(report.c_str());
  DeleteFileA(program.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
