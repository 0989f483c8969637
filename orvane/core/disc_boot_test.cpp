// A CPC 6128 with its real ROMs and a disc in drive A: discs that cpmtools made (a BASIC
// listing in ASCII and a tokenised program with its AMSDOS header, in the standard and the
// extended layout) are catalogued with CAT and run with RUN"; what BASIC prints comes back
// through the firmware's text output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core.h"
#include "cpc_typing.h"
#include "disk_image.h"
#include "fdc.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "testhost.h"

namespace {

const std::string kRomFolder = std::string(TARNBOX_TESTDATA) + "/roms";

class DiscBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    if (!TestHostServeRomFolder(kRomFolder))
      GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "CPC ROM images in " << kRomFolder;
    ASSERT_EQ(CoreInit(), 1);
    TestHostSetSurfaceFormat(32, 64);
    ASSERT_EQ(SetupWindowedRenderer(), 1);
    typing = new CpcTyping();
    typing->hook = AddInstructionHook(CpcTextHook, typing);
    TestHostOnFrame(CpcTypeFrame, typing);
  }
  void TearDown() override {
    if (typing) {
      RemoveInstructionHook(&typing->hook);
      delete typing;
      typing = nullptr;
    }
    TestHostOnFrame(nullptr, nullptr);
    CoreShutdown();
  }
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
  CpcTyping* typing = nullptr;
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

}  // namespace
