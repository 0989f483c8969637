// Solvind32's settings as load_configuration reads them, from the registry at the settings root
// and from a solv32.cfg in the current folder: values to their clamped results, the RAM size
// for each model, format lines of more than 16 sectors, and slot 7 without a solv32.cfg.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "emulator.h"
#include "profile_store.h"
#include "solvind.h"

namespace {

using solvind::config;
using solvind::solvind_config;

const char kRoot[] = "TarnboxTest\\Solvind32Config";
const char kKey[] = "Software\\TarnboxTest\\Solvind32Config";

// A folder of its own as the current folder, with or without a solv32.cfg.
class Config : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    GetCurrentDirectoryA(sizeof old_cwd_, old_cwd_);
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    folder_ = std::string(base) + "solvind_config";
    CreateDirectoryA(folder_.c_str(), nullptr);
    DeleteFileA(Cfg().c_str());
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.c_str()));
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    solvind::solvind_set_settings_root(kRoot);
  }
  void TearDown() override {
    SetCurrentDirectoryA(old_cwd_);
    DeleteFileA(Cfg().c_str());
    RemoveDirectoryA(folder_.c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, kKey);
    solvind::solvind_set_settings_root("Solvind32");
  }
  std::string Cfg() const { return folder_ + "\\solv32.cfg"; }
  // The store the source reads: the registry (1) or solv32.cfg (0).
  profile_store* Open(int source) const {
    return source ? profile_open_registry(nullptr, kKey) : profile_open_ini(Cfg().c_str(), nullptr, nullptr);
  }
  void WriteInt(const char* section, const char* key, int value) {
    profile_store* s = Open(GetParam());
    ASSERT_TRUE(s && s->set_section(s, section));
    ASSERT_TRUE(s->write_int(s, key, value));
    s->close(&s);
  }
  void WriteText(int source, const char* section, const char* key, const char* text) {
    profile_store* s = Open(source);
    ASSERT_TRUE(s && s->set_section(s, section));
    ASSERT_TRUE(s->write_string(s, key, text));
    s->close(&s);
  }
  std::string folder_;
  char old_cwd_[MAX_PATH] = "";
};

TEST_P(Config, ValuesAreClamped) {
  const struct {
    const char* section;
    const char* key;
    int value;
    int config::*field;
    int want;
  } kCases[] = {
      {"system", "model", 3, &config::model, 2},
      {"system", "model", -1, &config::model, 2},
      {"system", "jumpers", 0xFF, &config::jumpers, 0x1E},
      {"system", "speed", 1, &config::speed, 4},
      {"system", "speed", 33, &config::speed, 4},
      {"system", "speed", 2, &config::speed, 2},
      {"system", "speed", 32, &config::speed, 32},
      {"system", "printer", 3, &config::printer, 1},
      {"video", "scr_style", 4, &config::scr_style, 0},
      {"video", "scr_style", 3, &config::scr_style, 3},
      {"video", "scr_intensity", 4, &config::scr_intensity, 10},
      {"video", "scr_intensity", 16, &config::scr_intensity, 10},
      {"video", "scr_intensity", 15, &config::scr_intensity, 15},
      {"video", "scr_window", 2, &config::scr_window, 0},
      {"sound", "volume", 101, &config::snd_volume, 80},
      {"sound", "volume", 0, &config::snd_volume, 0},
      {"sound", "playback_rate", -1, &config::snd_playback_rate, 2},
      {"sound", "playback_rate", 4, &config::snd_playback_rate, 4},
      {"control", "kbd_layout", 3, &config::kbd_layout, 0},
      {"file", "max_track_size", 6500, &config::max_track_size, 6500},
  };
  for (const auto& c : kCases) {
    WriteInt(c.section, c.key, c.value);
    solvind::load_configuration(GetParam());
    EXPECT_EQ(solvind_config.*c.field, c.want) << c.section << "/" << c.key << " = " << c.value;
  }
}

// The RAM size is and-ed with 0x2C0 (256 becomes 0), kept to 576, raised to 128 for the 6128
// and to 64 for every model.
TEST_P(Config, RamSizeForEachModel) {
  const struct {
    int model, ram, want;
  } kCases[] = {
      {0, 256, 64}, {1, 256, 64}, {2, 256, 128}, {0, 64, 64},   {2, 64, 128},
      {0, 640, 576}, {2, 640, 576}, {1, 192, 192}, {0, 100, 64}, {2, 576, 576},
  };
  for (const auto& c : kCases) {
    WriteInt("system", "model", c.model);
    WriteInt("system", "ram_size", c.ram);
    solvind::load_configuration(GetParam());
    EXPECT_EQ(solvind_config.ram_size, c.want) << "model " << c.model << ", ram_size " << c.ram;
  }
}

// A line of 20 sectors a side passes; each side keeps its first 16 IDs and the IDs of the
// second side are still read from their own place in the line.
TEST_P(Config, FormatLineOfMoreThan16Sectors) {
  std::string line = "Big Format,80,2,20,1,12,229";
  for (int side = 0; side < 2; ++side)
    for (int n = 0; n < 20; ++n) line += "," + std::to_string(side * 0x40 + n + 1);
  WriteText(GetParam(), "file", "fmt03", line.c_str());
  WriteText(GetParam(), "file", "fmt04", "Short,40,1,9,2,82,229,1,2,3,4,5,6,7,8,9");
  solvind::load_configuration(GetParam());
  const solvind::disk_format& f = solvind::solvind_disk_format[3];
  EXPECT_STREQ(f.name, "Big Format");
  EXPECT_EQ(f.tracks, 80);
  EXPECT_EQ(f.sides, 2);
  EXPECT_EQ(f.sectors, 20);
  EXPECT_EQ(f.filler, 229);
  EXPECT_EQ(f.ids[0][0], 1);
  EXPECT_EQ(f.ids[0][15], 16);
  EXPECT_EQ(f.ids[1][0], 0x41);
  EXPECT_EQ(f.ids[1][15], 0x50);
  const solvind::disk_format& g = solvind::solvind_disk_format[4];
  EXPECT_STREQ(g.name, "Short");
  EXPECT_EQ(g.sectors, 9);
  EXPECT_EQ(g.ids[0][8], 9);
  // A line whose numbers leave their ranges is not taken.
  WriteText(GetParam(), "file", "fmt05", "Bad,40,1,30,2,82,229");
  solvind::load_configuration(GetParam());
  EXPECT_EQ(solvind::solvind_disk_format[5].sectors, 0);
}

// Slot 7 is the built-in AMSDOS whenever the current folder has no solv32.cfg, whatever the
// registry holds; a solv32.cfg's own slot 7 is kept.  A first start from an empty folder
// creates the file (the store writes the defaults back) with the built-in AMSDOS in it, so the
// next start has it too.
TEST_P(Config, Slot7WithoutAConfigurationFile) {
  if (!GetParam()) {
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Cfg().c_str()));
    for (int start = 0; start < 2; ++start) {
      solvind::load_configuration(0);
      EXPECT_STREQ(solvind_config.rom_file[7], "<amsdos.rom>") << "start " << start;
      EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Cfg().c_str()));
    }
    DeleteFileA(Cfg().c_str());
  }
  WriteText(1, "rom", "slot07", "other.rom");
  if (GetParam()) {
    solvind::load_configuration(1);
    EXPECT_STREQ(solvind_config.rom_file[7], "<amsdos.rom>");
  } else {
    WriteText(0, "rom", "slot07", "mine.rom");
    solvind::load_configuration(0);
    EXPECT_STREQ(solvind_config.rom_file[7], "mine.rom");
    DeleteFileA(Cfg().c_str());
    solvind::load_configuration(1);
    EXPECT_STREQ(solvind_config.rom_file[7], "<amsdos.rom>");
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, Config, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(i.param ? "Registry" : "File");
                         });

}  // namespace
