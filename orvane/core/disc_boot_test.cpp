// A CPC 6128 with its real ROMs and a disc in drive A: discs that cpmtools made (a BASIC
// listing in ASCII and a tokenised program with its AMSDOS header, in the standard and the
// extended layout) are catalogued with CAT and run with RUN"; what BASIC prints comes back
// through the firmware's text output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core.h"
#include "cpm_fs.h"
#include "cpc_boot_fixture.h"
#include "cpc_typing.h"
#include "disk_image.h"
#include "fdc.h"
#include "memory.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "testhost.h"

namespace {

class DiscBoot : public CpcBootTest {
 protected:
  // Inserts a DSK file of the build folder as drive A's disc.
  void InsertFixture(const std::string& name) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestHostReadRealFile(std::string(ORVANE_DISC_FIXTURES) + "/" + name, &bytes))
        << name << " was not made at build time";
    TestHostPutFile(name, bytes);
    ASSERT_EQ(DriveSlotInsert(0, 0, name.c_str()), 1) << name;
    SetDiskInserted(0, 1);
  }
  void Run(int max_frames) {
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + max_frames);
    RunEmulationLoop(1);
  }
};

TEST_F(DiscBoot, CatalogueAndRunBothLayouts) {
  for (const char* name : {"basic_dsk.dsk", "basic_edsk.dsk"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(SetCpcType(2), 1);  // a fresh machine for each disc
    *typing = CpcTyping{typing->text, {}, "Ready", 0, "", 0, typing->text.size(), {}, 0, false,
                        typing->hook};
    InsertFixture(name);
    typing->steps = {{"Ready", "CAT\r"}, {"Ready", "RUN\"HELLO\r"}, {"Ready", "RUN\"TOKEN\r"}};
    Run(3000);
    ASSERT_TRUE(typing->done) << "printed: " << typing->text.substr(typing->wait_from);
    const std::string cat = CpcStepOutput(*typing, 0);
    EXPECT_NE(cat.find("Drive A: user  0"), std::string::npos) << cat;
    EXPECT_NE(cat.find("HELLO   .BAS"), std::string::npos) << cat;
    EXPECT_NE(cat.find("TOKEN   .BAS"), std::string::npos) << cat;
    EXPECT_NE(cat.find("K free"), std::string::npos) << cat;
    EXPECT_NE(CpcStepOutput(*typing, 1).find("ASCII LISTING OK\r\n"), std::string::npos)
        << CpcStepOutput(*typing, 1);
    EXPECT_NE(CpcStepOutput(*typing, 2).find("TOKENISED OK\r\n"), std::string::npos)
        << CpcStepOutput(*typing, 2);
    // Reading lit the disk light at some frame; the image was only read.
    EXPECT_GT(TestHostGetStats()->disk_light_calls, 0);
    EXPECT_EQ(DriveImageModified(0), 0);
  }
}

// A blank disc formatted by a Z80 program through the controller's ports and written by BASIC's
// SAVE: the saved image reads back in vennkit's DSK reader and CP/M layer (a native step after
// this test checks it with dskid, dsktrans and cpmls), and a fresh machine runs the program.
TEST_F(DiscBoot, FormatSaveAndRunAgain) {
  ASSERT_EQ(DriveSlotInsert(0, 1, "saved.dsk"), 1);
  SetDiskInserted(0, 1);
  Run(300);
  ASSERT_TRUE(typing->done) << typing->text;
  std::vector<uint8_t> program;
  ASSERT_TRUE(TestHostReadRealFile(std::string(ORVANE_TESTPROGS) + "/format.bin", &program));
  for (size_t i = 0; i < program.size(); i++) WriteMemory((uint16_t)(0x8000 + i), program[i]);
  typing->done = false;
  // Typed without shift, the text is lower case.
  typing->steps = {{"", "10 PRINT\"SAVED OK\"\r"}, {"", "CALL &8000\r"}, {"Ready", "SAVE\"PROG\"\r"}};
  Run(6000);
  ASSERT_TRUE(typing->done) << typing->text.substr(typing->wait_from);
  EXPECT_EQ(typing->text.find("rror", typing->starts.empty() ? 0 : typing->starts[0]),
            std::string::npos) << typing->text;
  for (int t = 0; t < 40; t++) ASSERT_EQ(DriveSectorCount(0, t, 0), 9) << "track " << t;
  EXPECT_EQ(DriveImageModified(0), 1);
  // BASIC's program as it lies in memory (from &170, its length in the AMSDOS header).
  ASSERT_EQ(DriveSaveImage(0), 1);
  const std::vector<uint8_t>* saved = TestHostGetFile("saved.dsk");
  ASSERT_NE(saved, nullptr);
  FILE* out = fopen((std::string(ORVANE_DISC_FIXTURES) + "/saved.dsk").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(fwrite(saved->data(), 1, saved->size(), out), saved->size());
  fclose(out);

  uint8_t* copy = (uint8_t*)malloc(saved->size());
  memcpy(copy, saved->data(), saved->size());
  cpm_directory* dir = cpm_open_buffer(copy, (int)saved->size(), 0);
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(dir->image->track_count, 40);
  EXPECT_EQ(dir->sectors_per_track, 9);
  EXPECT_EQ(dir->sector_size, 512);
  stream_table st;
  cpm_stream_table(dir, &st);
  void* h = st.open(st.opaque, "PROG.BAS", 1);
  ASSERT_NE(h, nullptr) << "PROG.BAS is not in the directory";
  std::vector<uint8_t> file;
  uint8_t buffer[1024];
  unsigned long n;
  while ((n = st.read(st.opaque, h, buffer, sizeof buffer)) > 0) file.insert(file.end(), buffer, buffer + n);
  st.close(st.opaque, h);
  cpm_close(&dir);
  ASSERT_GE(file.size(), 128u);
  EXPECT_EQ(AmsdosHeaderValid(file.data(), (uint32_t)file.size()), 1);
  EXPECT_EQ(memcmp(file.data() + 1, "PROG    BAS", 11), 0);
  const uint32_t length = file[64] | file[65] << 8 | file[66] << 16;
  ASSERT_GT(length, 4u);
  ASSERT_LE(128 + length, file.size());
  for (uint32_t i = 0; i < length; i++)
    ASSERT_EQ(file[128 + i], ReadBaseRam((uint16_t)(0x170 + i))) << "byte " << i;

  // A fresh machine loads and runs it from the saved file.
  ASSERT_EQ(SetCpcType(2), 1);
  ASSERT_EQ(DriveSlotInsert(0, 0, "saved.dsk"), 1);
  SetDiskInserted(0, 1);
  *typing = CpcTyping{"", {{"Ready", "RUN\"PROG\r"}}, "Ready", 0, "", 0, 0, {}, 0, false,
                      typing->hook};
  Run(1500);
  ASSERT_TRUE(typing->done) << typing->text;
  EXPECT_NE(CpcStepOutput(*typing, 0).find("saved ok\r\n"), std::string::npos) << typing->text;
}

}  // namespace
