// The Orvane host's registry settings around a started core (real ROMs): a first run on a key
// that does not exist starts a 464 with CRTC 0 and leaves the first-run values and everything
// the save writes; a key that exists (as the frontend's driver makes it) gets no first-run
// values and keeps the core's 6128; ROM slots and drives load from their values, an empty or
// missing one loads nothing; values of the wrong type or length are ignored.  Each case works
// under its own subkey of HKCU\Software\TarnboxTest.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core.h"
#include "disk_image.h"
#include "emu_driver.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "machine.h"
#include "memory.h"
#include "orvane_win.h"

namespace {

// The host puts "Software\" in front of this root, while the tests' direct registry calls need the
// whole path in kKey. Both must name the same key, or the checks would look at one the host never
// touched.
const char kRoot[] = "TarnboxTest\\OrvaneSettings";
const char kKey[] = "Software\\TarnboxTest\\OrvaneSettings";

// GetTempPathA ends its path with a backslash, so the folder name is simply appended.
// CreateDirectoryA fails when the folder is left from an earlier call, which is fine and not
// checked.
std::string TempDir(void) {
  char t[MAX_PATH];
  GetTempPathA(sizeof t, t);
  std::string d = std::string(t) + "orvane_settings_test";
  CreateDirectoryA(d.c_str(), nullptr);
  return d;
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // result counts because buffered bytes may fail only then.
  return fclose(f) == 0 && ok;
}

// A background ROM of 16 KB whose name table lies outside the ROM (no names to read).
std::string MakeRom(const std::string& name) {
  std::vector<unsigned char> rom(0x4000, 0);
  rom[0] = 1;
  rom[1] = 1;
  rom[4] = 0x00;
  rom[5] = 0x10;
  const std::string path = TempDir() + "\\" + name;
  // A failed write marks the test as failed, but the path is returned all the same and the test
  // goes on.
  EXPECT_TRUE(WriteBytes(path, rom));
  return path;
}

std::string CopyFixture(const char* name, const std::string& as) {
  const std::string to = TempDir() + "\\" + as;
  const std::string from = std::string(ORVANE_DISC_FIXTURES "/") + name;
  // FALSE allows overwriting, so a copy left by an earlier test or run does not make this fail.
  EXPECT_TRUE(CopyFileA(from.c_str(), to.c_str(), FALSE)) << from;
  return to;
}

// The helpers below read the registry directly, not through the Config functions, so an error
// there cannot hide itself in the checks. Null means the key could not be opened; otherwise the
// caller closes it.
HKEY OpenKey(void) {
  HKEY key = nullptr;
  RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key);
  return key;
}

// *v counts only when the result is true: data of another type that fits in four bytes is copied
// before the type is tested.
bool ReadDword(const char* name, DWORD* v) {
  HKEY key = OpenKey();
  if (!key) return false;
  DWORD type = 0, size = sizeof *v;
  const bool ok = RegQueryValueExA(key, name, nullptr, &type, (BYTE*)v, &size) == ERROR_SUCCESS &&
                  type == REG_DWORD;
  RegCloseKey(key);
  return ok;
}

bool ReadText(const char* name, std::string* out) {
  HKEY key = OpenKey();
  if (!key) return false;
  char buffer[1024] = {};
  // One byte less than the zeroed buffer holds, so the last byte stays 0 and ends even a text
  // stored without its terminator.
  DWORD type = 0, size = sizeof buffer - 1;
  const bool ok =
      RegQueryValueExA(key, name, nullptr, &type, (BYTE*)buffer, &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  RegCloseKey(key);
  if (ok) *out = buffer;
  return ok;
}

bool ValueExists(const char* name) {
  HKEY key = OpenKey();
  if (!key) return false;
  const bool ok = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// Creates the key when needed, so planting anything before Load also turns off the first-run
// defaults. A failed ASSERT here leaves only this function, and the test itself goes on.
void Plant(const char* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, type, (const BYTE*)data, size);
  RegCloseKey(key);
}

void PlantText(const char* name, const std::string& text) {
  Plant(name, REG_SZ, text.c_str(), (DWORD)text.size() + 1);
}

void PlantDword(const char* name, DWORD v) { Plant(name, REG_DWORD, &v, sizeof v); }

// Each case starts from a deleted key and plants what it needs before Load. The settings root is
// global state of the host, so TearDown resets it for the tests that follow.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_REAL_ROMS();
    // Clears what an aborted run may have left; a leftover key would turn the first-run case into
    // a later run.
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(kRoot);
    // GetModuleHandleA(nullptr) is the test program itself, which thereby becomes the module for
    // the ROMs.
    HostOverrideRomModule(GetModuleHandleA(nullptr));
    InitMediaPaths();
  }
  void TearDown() override {
    // TearDown also runs when SetUp ended early or a test never called Load, and then there is no
    // core to shut down.
    if (started) {
      FreeMediaPaths();
      CoreShutdown();
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    OrvaneSetSettingsRoot(nullptr);
  }
  // The core started and the settings loaded, as a run does.
  void Load(void) {
    // The core must be up first, because the load hands its values to the core's setters. The flag
    // is set right after, so that TearDown shuts the core down whatever happens later.
    ASSERT_EQ(CoreInit(), 1);
    started = true;
    LoadEmulatorSettings();
  }
  bool started = false;
};

TEST_F(Settings, FirstRunOnAMissingKeyStartsA464AndLeavesEveryValue) {
  // Nothing was planted, so the load finds no key, writes the defaults and then reads them back:
  // iCPCType 0 turns the core into a 464.
  Load();
  EXPECT_EQ(GetCpcType(), CPC_TYPE_464);
  EXPECT_EQ(GetCrtcType(), 0);
  EXPECT_STREQ(MediaFolder(MEDIA_CARTRIDGE), "c:\\windows\\desktop");
  SaveEmulatorSettings();
  // Starts at a number that is not expected, so the comparison with 0 cannot pass on an untouched
  // variable.
  DWORD v = 99;
  EXPECT_TRUE(ReadDword("iCPCType", &v));
  EXPECT_EQ(v, 0u);
  EXPECT_TRUE(ReadDword("iCRTCType", &v));
  EXPECT_EQ(v, 0u);
  std::string text;
  EXPECT_TRUE(ReadText("sCartridgePath", &text));
  EXPECT_EQ(text, "c:\\windows\\desktop");
  const char* ints[] = {"iMonitorType", "iMonitorBrightness", "iPrinterOutputMethod", "iFrameSkip"};
  for (const char* name : ints) EXPECT_TRUE(ReadDword(name, &v)) << name;
  // These may be "" and still pass: the check is that the save wrote them as texts. The names with
  // "sRom" cover both forms, padded with a space and with two digits.
  const char* texts[] = {"sDiskImagePath", "sScreenSnapshotPath", "sSnapshotPath", "sWavOutputPath",
                         "sAYOutputPath", "sTapeImagePath", "sDriveADiskImage", "sDriveBDiskImage",
                         "sCartridge", "sRomPath", "sRom 1", "sRom 9", "sRom16"};
  for (const char* name : texts) EXPECT_TRUE(ReadText(name, &text)) << name;
  EXPECT_FALSE(ValueExists("iRom 1Active"));  // an empty slot has no active flag
}

TEST_F(Settings, AKeyThatExistsGetsNoFirstRunValues) {
  // The frontend's driver makes the key before the first run.
  const emu_driver* row = OrvaneBuiltInDriverTable();
  emu_instance* inst = row->create(nullptr);
  ASSERT_NE(inst, nullptr);
  // Only the key that create left behind matters here, so the instance goes before the core
  // starts.
  row->destroy(&inst);
  Load();
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128);
  // Must be checked before any save, which would write both values itself.
  EXPECT_FALSE(ValueExists("iCPCType"));
  EXPECT_FALSE(ValueExists("sCartridgePath"));
  EXPECT_STREQ(MediaFolder(MEDIA_CARTRIDGE), "");
}

TEST_F(Settings, RomSlotsAndDrivesLoadFromTheirValues) {
  const std::string rom = MakeRom("slot.rom");
  const std::string a = CopyFixture("basic_dsk.dsk", "a.dsk");
  const std::string b = CopyFixture("basic_edsk.dsk", "b.dsk");
  PlantText("sRom 3", rom);
  // Slot 3 has a flag of 0 and slot 4 has none, so the same ROM file shows both the stored flag
  // and the state that loading leaves.
  PlantDword("iRom 3Active", 0);
  PlantText("sRom 4", rom);
  // Slots 5 and 6 stay empty in different ways: "" is skipped before any load is tried, while the
  // missing file is tried and fails.
  PlantText("sRom 5", "");
  PlantText("sRom 6", TempDir() + "\\missing.rom");
  PlantText("sDriveADiskImage", a);
  PlantText("sDriveBDiskImage", b);
  Load();
  EXPECT_NE(GetRomSlotImage(3), nullptr);
  EXPECT_EQ(IsRomSlotActive(3), 0);  // its saved flag
  EXPECT_NE(GetRomSlotImage(4), nullptr);
  EXPECT_EQ(IsRomSlotActive(4), 1);  // as loading left it
  EXPECT_EQ(GetRomSlotImage(5), nullptr);
  EXPECT_EQ(GetRomSlotImage(6), nullptr);
  EXPECT_STREQ(RomSlotName(5), "EMPTY SLOT");
  EXPECT_TRUE(DiscInserted(0));
  EXPECT_TRUE(DiscInserted(1));
  EXPECT_NE(GetDriveSlot(1)->image, nullptr);
  SaveEmulatorSettings();
  std::string text;
  ASSERT_TRUE(ReadText("sDriveBDiskImage", &text));
  EXPECT_EQ(text, b);
  ASSERT_TRUE(ReadText("sRom 4", &text));
  EXPECT_EQ(text, rom);
  // The slot was empty at the save, so "" replaced the planted path of the missing file.
  ASSERT_TRUE(ReadText("sRom 6", &text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(ValueExists("iRom 4Active"));
  EXPECT_FALSE(ValueExists("iRom 6Active"));
}

TEST_F(Settings, AMissingDiscLeavesItsDriveEmpty) {
  const std::string a = CopyFixture("basic_dsk.dsk", "a.dsk");
  // The bad path is in the first drive on purpose: drive B must still load after the failure in A.
  PlantText("sDriveADiskImage", TempDir() + "\\gone.dsk");
  PlantText("sDriveBDiskImage", a);
  Load();
  EXPECT_FALSE(DiscInserted(0));
  EXPECT_EQ(GetDriveSlot(0)->image, nullptr);
  EXPECT_TRUE(DiscInserted(1));
  SaveEmulatorSettings();
  std::string text;
  // The save records the drive as it is, so the path of the missing disc is forgotten.
  ASSERT_TRUE(ReadText("sDriveADiskImage", &text));
  EXPECT_EQ(text, "");
}

TEST_F(Settings, ValuesOfTheWrongTypeOrLengthAreIgnored) {
  // 3 + 297 = 300 characters, stored as 301 bytes. That is over the 260 bytes ConfigReadString
  // accepts, so the three values below read as missing.
  const std::string long_path = "c:\\" + std::string(297, 'x');
  PlantText("iCPCType", "1");                                  // a text for an integer
  // Has the right type and length, so ConfigReadInt passes it on as -1; the checks below hold only
  // if the setters refuse it. The same goes for iFrameSkip.
  PlantDword("iCRTCType", 0xFFFFFFFFu);                        // out of range
  PlantDword("iFrameSkip", 0xFFFFFFFFu);
  const char bytes[] = {'c', ':', '\\', 'd'};                  // binary, no terminator
  Plant("sDiskImagePath", REG_BINARY, bytes, sizeof bytes);
  PlantText("sDriveADiskImage", long_path);
  PlantText("sSnapshotPath", long_path);
  PlantText("sRom 2", long_path);
  const DWORD three = 3;
  Plant("iMonitorType", REG_BINARY, &three, 2);                // a DWORD cut short
  Load();
  // The planted values made the key exist, so no first-run default applies and the core's own type
  // remains.
  EXPECT_EQ(GetCpcType(), CPC_TYPE_6128);
  EXPECT_EQ(GetCrtcType(), 0);
  EXPECT_GE(GetFrameSkip(), 0);
  EXPECT_EQ(GetMonitorType(), 0);
  EXPECT_STREQ(MediaFolder(MEDIA_DISC), "");
  EXPECT_STREQ(MediaFolder(MEDIA_SNAPSHOT), "");
  EXPECT_FALSE(DiscInserted(0));
  EXPECT_EQ(GetRomSlotImage(2), nullptr);
  SaveEmulatorSettings();
  DWORD v = 99;
  EXPECT_TRUE(ReadDword("iCPCType", &v));  // the save writes the right type again
  EXPECT_EQ(v, (DWORD)CPC_TYPE_6128);
}

// Tests the value functions alone, without core or fixture, and so sets and resets the root
// itself. A failed ASSERT returns before the clean-up at the end, which is why the key is also
// deleted at the start.
TEST(SettingsLayer, TextReadsAreTerminatedAndBounded) {
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneSettingsLayer");
  OrvaneSetSettingsRoot("TarnboxTest\\OrvaneSettingsLayer");
  ASSERT_TRUE(OpenSettingsKey());
  EXPECT_EQ(ConfigReadString("none"), nullptr);
  ConfigWriteString("s", "abc");
  EXPECT_STREQ(ConfigReadString("s"), "abc");
  // The limit from both sides: 259 characters take 260 bytes with the terminator and are read,
  // while the 260 characters below take 261 and give null.
  ConfigWriteString("edge", std::string(259, 'e').c_str());
  ASSERT_NE(ConfigReadString("edge"), nullptr);
  EXPECT_EQ(strlen(ConfigReadString("edge")), 259u);
  ConfigWriteString("over", std::string(260, 'o').c_str());
  EXPECT_EQ(ConfigReadString("over"), nullptr);
  HKEY raw = nullptr;
  // A second handle to the same key, because ConfigWriteString always stores the terminator and
  // could not produce this value.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneSettingsLayer", 0,
                          KEY_ALL_ACCESS, &raw), ERROR_SUCCESS);
  RegSetValueExA(raw, "open", 0, REG_SZ, (const BYTE*)"abcd", 4);  // stored without its zero
  RegCloseKey(raw);
  // Four bytes were stored; the extra zero byte of the read buffer ends the text.
  EXPECT_STREQ(ConfigReadString("open"), "abcd");
  ConfigWriteInt("i", -1);
  int v = 0;
  EXPECT_TRUE(ConfigReadInt("i", &v));
  EXPECT_EQ(v, -1);
  // "abc" with its terminator is exactly four bytes, the size of a DWORD, so only the type test
  // can refuse it.
  EXPECT_FALSE(ConfigReadInt("s", &v));
  EXPECT_TRUE(ConfigHasValue("s"));
  CloseSettingsKey();
  // The value is still in the registry; the answer is no because the close reset the handle.
  EXPECT_FALSE(ConfigHasValue("s"));  // no open key
  RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\OrvaneSettingsLayer");
  OrvaneSetSettingsRoot(nullptr);
}

}  // namespace
