// A CPC 6128 with its real ROMs loading from cassette: a small tokenised BASIC program written
// in the firmware's own tape records (tools/cpc-tape) as turbo data blocks, as standard-speed
// blocks, as direct recordings (samples the firmware reads several times each), with leaders
// built from loops, as the generator's 8-bit mono WAV and as the 16-bit stereo WAV and the
// 8-bit VOC sox makes from it.  After |TAPE, RUN" and a key at the firmware's prompt the program loads and
// runs; what it prints comes back through the firmware's text output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core.h"
#include "cpc_boot_fixture.h"
#include "cpc_typing.h"
#include "memory.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "tape.h"
#include "testhost.h"

namespace {

class TapeBoot : public CpcBootTest {
 protected:
  void EndMedia() override {
    TapeRemove();
    CloseTapeSample();
  }
};

TEST_F(TapeBoot, RunLoadsAndRunsFromEachTapeForm) {
  const struct {
    const char* file;
    bool sampled;
  } tapes[] = {{"hello.cdt", false},    {"hello15.cdt", false}, {"helloloop.cdt", false},
               {"hello.wav", true},     {"hello16s.wav", true}, {"hello.voc", true}};
  for (const auto& t : tapes) {
    SCOPED_TRACE(t.file);
    ASSERT_EQ(SetCpcType(2), 1);  // a fresh 6128 for each tape
    *typing = CpcTyping{typing->text, {}, "Ready", 0, "", 0, typing->text.size(), {}, 0, false,
                        typing->hook};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestHostReadRealFile(std::string(ORVANE_TAPE_FIXTURES) + "/" + t.file, &bytes))
        << t.file << " was not made at build time";
    TestHostPutFile(t.file, bytes);
    if (t.sampled)
      ASSERT_EQ(OpenTapeSample(t.file), 1);
    else
      ASSERT_EQ(TapeLoad(t.file), 1);
    // The cassette manager's prompt does not pass the text hook: the key follows at once
    // and waits in the key buffer.
    typing->steps = {{"Ready", "|TAPE:RUN\"\r"}, {"", " "}};
    typing->final_wait = "TAPE OK";
    // The two records take about eight seconds of tape at 1000 baud.
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 2500);
    RunEmulationLoop(1);
    ASSERT_TRUE(typing->done) << "step " << typing->next << ", printed: " << typing->text;
    const std::string loaded = CpcStepOutput(*typing, 1);
    EXPECT_NE(loaded.find("TAPE OK"), std::string::npos) << loaded;
    TapeRemove();
    CloseTapeSample();
  }
}

// The same records as standard-speed blocks (0x10) carry their fixed timing (pulses of 855 and
// 1710 T-states, a leader of 2168): the firmware finds no record in them and keeps waiting.
TEST_F(TapeBoot, StandardSpeedBlocksDoNotLoad) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestHostReadRealFile(std::string(ORVANE_TAPE_FIXTURES) + "/hello10.cdt", &bytes));
  TestHostPutFile("hello10.cdt", bytes);
  ASSERT_EQ(SetCpcType(2), 1);
  ASSERT_EQ(TapeLoad("hello10.cdt"), 1);
  typing->steps = {{"Ready", "|TAPE:RUN\"\r"}, {"", " "}};
  typing->final_wait = "TAPE OK";
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 1500);
  RunEmulationLoop(1);
  EXPECT_FALSE(typing->done);
  EXPECT_EQ(typing->text.find("TAPE OK"), std::string::npos);
}

}  // namespace
