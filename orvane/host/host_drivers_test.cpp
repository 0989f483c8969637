// The two Orvane driver rows as the frontend sees them through emu_drivers: the built-in row's
// settings under HKEY_CURRENT_USER\Software\<settings root>, ROM slots, folders and video
// modes; the external row's program start and its settings under Software\Orvane.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "emu_driver.h"
#include "orvane_win.h"
#include "renderer.h"

namespace {

// Relative to Software; the literal subkeys in SetUp and TearDown spell out the same path and must
// change with it.
const char kTestRoot[] = "TarnboxTest\\OrvaneDrivers";

// Reads the registry directly, so the tests check what was stored and not what the driver reports.
// A DWORD comes back as decimal text, and the two failures as distinct markers.
std::string RegString(const char* subkey, const char* name) {
  char buf[512] = "";
  DWORD size = sizeof buf, type = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "<no key>";
  LONG r = RegQueryValueExA(key, name, nullptr, &type, (BYTE*)buf, &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return "<missing>";
  if (type == REG_DWORD) return std::to_string(*(DWORD*)buf);
  return buf;
}

// Gives each test a fresh built-in instance over an empty settings key.
class Drivers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Values left by an interrupted run would defeat the tests that expect defaults, such as the
    // inactive ROM slot.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneDrivers");
    // Must precede create, which reads the settings root once to open its store.
    OrvaneSetSettingsRoot(kTestRoot);
    init_emulator_drivers();
    row = emu_drivers[EMU_SLOT_ORVANE_BUILTIN];
    ASSERT_NE(row, nullptr);
    inst = row->create("ignored.exe");
    ASSERT_NE(inst, nullptr);
  }
  void TearDown() override {
    // The instance goes first, so its store is closed before the key is deleted. A null inst means
    // that SetUp failed or the test destroyed it itself.
    if (inst) row->destroy(&inst);
    OrvaneSetSettingsRoot(nullptr);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneDrivers");
  }
  const emu_driver* row = nullptr;
  emu_instance* inst = nullptr;
};

TEST_F(Drivers, RowsAndSlots) {
  const emu_driver* ext = emu_drivers[EMU_SLOT_ORVANE_EXTERNAL];
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(row, OrvaneBuiltInDriverTable());
  EXPECT_EQ(ext, OrvaneExternalDriverTable());
  EXPECT_EQ(row->set_program, nullptr);
  EXPECT_NE(ext->set_program, nullptr);
  EXPECT_NE(row->get_video_mode, nullptr);
  EXPECT_EQ(ext->get_video_mode, nullptr);
  EXPECT_EQ(row->get_fullscreen, nullptr);
  // Room for the 6 letters of the name and its terminator.
  char name[8];
  EXPECT_EQ(row->get_name(inst, name, sizeof name), 6);
  EXPECT_STREQ(name, "Orvane");
  EXPECT_EQ(row->get_name(inst, name, 4), 3);  // cut to the buffer
  EXPECT_EQ(row->get_config_file(inst, name, sizeof name), 0);
  // The built-in row is this program, whatever path it was given.
  char folder[MAX_PATH], self[MAX_PATH];
  ASSERT_EQ(row->get_folder(inst, 0, folder, sizeof folder), 1);
  GetModuleFileNameA(nullptr, self, sizeof self);
  *strrchr(self, '\\') = 0;
  EXPECT_STREQ(folder, self);
  // The key of the settings root exists once the row is created.
  EXPECT_NE(RegString("Software\\TarnboxTest\\OrvaneDrivers", "x"), "<no key>");
  // Destroying through the address nulls the fixture's pointer, which keeps TearDown from
  // destroying it twice.
  row->destroy(&inst);
  EXPECT_EQ(inst, nullptr);
}

TEST_F(Drivers, DrivesAndRoms) {
  const std::string key = std::string("Software\\") + kTestRoot;
  // With a null buffer the call only tells whether the drive exists: 0 does, 2 is the first that
  // does not.
  EXPECT_EQ(row->get_drive(inst, 0, nullptr, 0), 1);
  EXPECT_EQ(row->get_drive(inst, 2, nullptr, 0), 0);
  EXPECT_EQ(row->set_drive(inst, 1, "C:\\games\\b.dsk"), 1);
  EXPECT_EQ(row->set_drive(inst, 2, "x"), 0);
  EXPECT_EQ(row->set_drive(inst, 0, nullptr), 0);
  char buf[MAX_PATH];
  ASSERT_EQ(row->get_drive(inst, 1, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "C:\\games\\b.dsk");
  EXPECT_EQ(RegString(key.c_str(), "sDriveBDiskImage"), "C:\\games\\b.dsk");
  // ROM slots: "sRom 1".."sRom16" with their "iRom%2dActive" flags.
  EXPECT_EQ(row->get_rom(inst, 0, nullptr, 0), 1);
  // Slots run from 0 to 15, so 16 is the first one refused.
  EXPECT_EQ(row->get_rom(inst, 16, nullptr, 0), 0);
  EXPECT_EQ(row->get_rom(inst, 0, buf, sizeof buf), 0);  // inactive
  // The angle-bracket name is stored as it stands, since set_rom does not check that a path names
  // a file.
  EXPECT_EQ(row->set_rom(inst, 0, "<protext.rom>"), 1);
  EXPECT_EQ(row->set_rom(inst, 15, "C:\\roms\\last.rom"), 1);
  EXPECT_EQ(RegString(key.c_str(), "sRom 1"), "<protext.rom>");
  EXPECT_EQ(RegString(key.c_str(), "iRom 1Active"), "1");
  EXPECT_EQ(RegString(key.c_str(), "iRom16Active"), "1");
  ASSERT_EQ(row->get_rom(inst, 15, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "C:\\roms\\last.rom");
  HKEY k;
  // Clears the flag behind the driver's back. The path in "sRom16" stays, so the 0 that follows
  // comes from the flag alone, and shows that the flag is read anew on each call.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &k), ERROR_SUCCESS);
  DWORD zero = 0;
  RegSetValueExA(k, "iRom16Active", 0, REG_DWORD, (const BYTE*)&zero, 4);
  RegCloseKey(k);
  EXPECT_EQ(row->get_rom(inst, 15, buf, sizeof buf), 0);
}

TEST_F(Drivers, Folders) {
  const std::string key = std::string("Software\\") + kTestRoot;
  char buf[MAX_PATH];
  // One byte short of the required 260, although the path itself might fit.
  EXPECT_EQ(row->get_folder(inst, 1, buf, 259), 0);  // under 260
  EXPECT_EQ(row->get_folder(inst, 1, nullptr, 260), 0);
  EXPECT_EQ(row->get_folder(inst, 4, buf, sizeof buf), 0);
  // An empty ROM path gives ROMS beside the program, which is created.
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  *strrchr(self, '\\') = 0;
  const std::string roms = std::string(self) + "\\ROMS";
  // Removes the folder of an earlier run, so that finding it later shows that get_folder created
  // it. This works only while the folder is empty.
  RemoveDirectoryA(roms.c_str());
  // Must come before the loop below, which stores a ROM path and so ends the fallback.
  ASSERT_EQ(row->get_folder(inst, 1, buf, sizeof buf), 1);
  EXPECT_EQ(buf, roms);
  EXPECT_NE(GetFileAttributesA(roms.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory test above would also pass for a
  // missing folder; this check rules that out.
  EXPECT_NE(GetFileAttributesA(roms.c_str()), INVALID_FILE_ATTRIBUTES);
  struct Case {
    int kind;
    const char* value;
  } cases[] = {{1, "sRomPath"}, {2, "sSnapshotPath"}, {3, "sScreenSnapshotPath"}};
  // Each kind gets its own path, such as "C:\kind2", so a mix-up of two value names would show.
  for (const Case& c : cases) {
    const std::string path = std::string("C:\\kind") + std::to_string(c.kind);
    EXPECT_EQ(row->set_folder(inst, c.kind, path.c_str()), 1);
    EXPECT_EQ(RegString(key.c_str(), c.value), path);
    ASSERT_EQ(row->get_folder(inst, c.kind, buf, sizeof buf), 1);
    EXPECT_EQ(buf, path);
  }
  EXPECT_EQ(row->set_folder(inst, 1, nullptr), 0);
  EXPECT_EQ(row->set_folder(inst, 5, "x"), 0);
  // Kind 0 is set with a program path but read back as its folder, so the file name is gone.
  EXPECT_EQ(row->set_folder(inst, 0, "C:\\else\\orvane.exe"), 1);
  ASSERT_EQ(row->get_folder(inst, 0, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "C:\\else");
}

TEST_F(Drivers, VideoModes) {
  const std::string key = std::string("Software\\") + kTestRoot;
  // Pairs each mode number with its accuracy, independently of the driver's own table.
  struct Case {
    int index, accuracy;
  } cases[] = {{0, RENDER_LOW}, {1, RENDER_HIGH}, {2, RENDER_HIGHER}};
  for (const Case& c : cases) {
    EXPECT_EQ(row->set_video_mode(inst, c.index), 1);
    EXPECT_EQ(GetRenderingAccuracy(), c.accuracy);
    EXPECT_EQ(RegString(key.c_str(), "RenderingAccuracy"), std::to_string(c.accuracy));
    // A value that get_video_mode never gives, so an untouched variable would be noticed.
    int mode = -5;
    EXPECT_EQ(row->get_video_mode(inst, &mode), 1);
    EXPECT_EQ(mode, c.index);
  }
  EXPECT_EQ(row->set_video_mode(inst, 3), 0);
  // The last round of the loop left RENDER_HIGHER, and a mode out of range is refused before the
  // core is touched.
  EXPECT_EQ(GetRenderingAccuracy(), RENDER_HIGHER);  // unchanged
  HKEY k;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &k), ERROR_SUCCESS);
  // An accuracy that matches no mode: the lookup fails, yet the mode is still set to -1.
  DWORD three = 3;
  RegSetValueExA(k, "RenderingAccuracy", 0, REG_DWORD, (const BYTE*)&three, 4);
  RegCloseKey(k);
  int mode = 0;
  EXPECT_EQ(row->get_video_mode(inst, &mode), 0);
  EXPECT_EQ(mode, -1);
  // The accuracy belongs to the process, not to the instance, so it would otherwise carry over
  // into later tests.
  OrvaneSetRenderingAccuracy(RENDER_HIGH);
}

// The external row starts the separately installed program from its own folder, without
// arguments, and keeps its drives under HKEY_CURRENT_USER\Software\Orvane.
TEST_F(Drivers, ExternalRow) {
  const emu_driver* ext = emu_drivers[EMU_SLOT_ORVANE_EXTERNAL];
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  // GetTempPathA ends its result with a backslash, so the name is simply appended.
  const std::string dir = std::string(base) + "orvane_ext";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string program = dir + "\\orvane.exe", report = dir + "\\orvane.report";
  // The copy gives the program a folder of its own, different from the test's, so the working
  // directory it reports is telling. FALSE lets it replace the copy of an earlier run.
  ASSERT_TRUE(CopyFileA(FAKE_EMU, program.c_str(), FALSE)) << "stand-in emulator " FAKE_EMU;
  // A report found after the run can then only come from this run.
  DeleteFileA(report.c_str());
  emu_instance* e = ext->create(program.c_str());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(ext->set_drive(e, 0, "C:\\ext\\a.dsk"), 1);
  EXPECT_EQ(RegString("Software\\Orvane", "sDriveADiskImage"), "C:\\ext\\a.dsk");
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(sizeof cwd, cwd);
  HANDLE process = ext->run(e, nullptr, 0, nullptr);
  ASSERT_NE(process, nullptr);
  // The report is read only after the process has ended; reading sooner could find it absent or
  // half written.
  EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  // The caller owns the handle that the external run returns, unlike the built-in row's.
  CloseHandle(process);
  FILE* f = fopen(report.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string text;
  char line[1024];
  while (fgets(line, sizeof line, f)) text += line;
  fclose(f);
  // A count of 1 is the program name alone: run drops the arguments it is given.
  EXPECT_NE(text.find("argc=1"), std::string::npos) << text;
  char cwd_line[MAX_PATH + 8];
  snprintf(cwd_line, sizeof cwd_line, "cwd=%s", dir.c_str());
  EXPECT_NE(text.find(cwd_line), std::string::npos) << text;
  char now[MAX_PATH];
  GetCurrentDirectoryA(sizeof now, now);
  // The folder is handed to the new process only; the frontend's own directory does not move.
  EXPECT_STREQ(now, cwd);
  // An empty program is accepted as a setting, and run then returns null without starting
  // anything.
  EXPECT_EQ(ext->set_program(e, ""), 1);
  EXPECT_EQ(ext->run(e, nullptr, 0, nullptr), nullptr);
  ext->destroy(&e);
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane", 0, KEY_WRITE, &k) == ERROR_SUCCESS) {
    // Only the one value is removed: this key lies outside the test root and may hold the settings
    // of an installed copy.
    RegDeleteValueA(k, "sDriveADiskImage");
    RegCloseKey(k);
  }
}

}  // namespace
