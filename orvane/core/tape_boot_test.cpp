// A CPC 6128 with its real ROMs loading from cassette: a small tokenised BASIC program written
// in the firmware's own tape records (tools/cpc-tape) as turbo data blocks, as standard-speed
// blocks, as direct recordings (samples the firmware reads several times each), with leaders
// built from loops, as the generator's 8-bit mono WAV and as the 16-bit stereo WAV and the
// 8-bit VOC sox makes from it.  After |TAPE, RUN" and a key at the firmware's prompt the program loads and
// runs; what it prints comes back through the firmware's text output.  A game's turbo loader,
// loaded by RUN" the same way, reads its two turbo blocks byte-exact.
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

// A game's turbo loader (tools/cpc-tape/turbo_loader.asm), loaded by RUN" from the firmware's
// records, reads the two turbo blocks that follow with interrupts off, timing the edges of
// port B bit 7 in its own loop: every byte must arrive as the block holds it.
void QuitWhenLoaderDone(Z80Registers*, void* user) {
  bool& quit = *static_cast<bool*>(user);
  if (!quit && GetBaseRam()[0xA002] != 0) {  // the loader's result byte: 1 loaded, 2 failed
    quit = true;
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls);
  }
}

TEST_F(TapeBoot, TurboLoaderReadsItsBlocksByteExact) {
  const std::string dir = std::string(ORVANE_TAPE_FIXTURES) + "/turbo/";
  std::vector<uint8_t> tape, screen, block;
  ASSERT_TRUE(TestHostReadRealFile(dir + "turbo_game.cdt", &tape));
  ASSERT_TRUE(TestHostReadRealFile(dir + "screen.bin", &screen));
  ASSERT_TRUE(TestHostReadRealFile(dir + "block.bin", &block));
  TestHostPutFile("turbo_game.cdt", tape);
  ASSERT_EQ(SetCpcType(2), 1);
  ASSERT_EQ(TapeLoad("turbo_game.cdt"), 1);
  typing->steps = {{"Ready", "|TAPE:RUN\"\r"}, {"", " "}};
  typing->final_wait = "never printed";
  bool quit = false;
  InstructionHook* hook = AddInstructionHook(QuitWhenLoaderDone, &quit);
  TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + 2000);
  RunEmulationLoop(1);
  RemoveInstructionHook(&hook);
  const uint8_t* ram = GetBaseRam();
  ASSERT_EQ(ram[0xA002], 1) << "printed: " << typing->text;
  EXPECT_EQ(std::vector<uint8_t>(ram + 0xC000, ram + 0xC000 + screen.size()), screen);
  EXPECT_EQ(std::vector<uint8_t>(ram + 0x4000, ram + 0x4000 + block.size()), block);
}

}  // namespace
