// The WAV and YM recorders: headers and lengths, the block copy's tail, the nominal format
// without host sound, a restarted recording, YM5 and YM3 files of scripted register writes
// (frame records, register 13 as 255, texts, "End!"), finishing twice.  Two WAV recordings of
// the sound chip (a 220 Hz tone, a falling-saw envelope) are written into the build folder for
// an outside reader (soxi and sox, run by the reader check after this program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core.h"
#include "core_fixture.h"
#include "machine.h"
#include "psg.h"
#include "recorder.h"
#include "testhost.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}
uint32_t Le16(const std::vector<uint8_t>& f, size_t at) { return f[at] | f[at + 1] << 8; }
uint32_t Be32(const std::vector<uint8_t>& f, size_t at) {
  return static_cast<uint32_t>(f[at]) << 24 | f[at + 1] << 16 | f[at + 2] << 8 | f[at + 3];
}

class Recorder : public CoreOnDummyRoms {
 protected:
  static void Write(int reg, int value) {
    PsgSelectRegister(static_cast<uint8_t>(reg));
    PsgWriteRegister(static_cast<uint8_t>(value));
  }
};

TEST_F(Recorder, WavHeaderPadAndLengths) {
  struct Case {
    uint32_t bytes, pad;
  } cases[] = {{1001, 3}, {1004, 0}, {1, 3}, {0x8000 + 2, 2}, {2 * 0x8000 + 5, 3}};
  WavSetFormat(2, 22050, 8);
  for (const Case& c : cases) {
    std::vector<uint8_t> data(c.bytes);
    for (uint32_t i = 0; i < c.bytes; i++) data[i] = static_cast<uint8_t>(i * 7 + i / 300);
    ASSERT_NE(WavRecordStart("out.wav"), nullptr);
    // In pieces, as the frames come.
    for (uint32_t at = 0; at < c.bytes; at += 880)
      WavRecordWrite(data.data() + at, c.bytes - at < 880 ? c.bytes - at : 880);
    WavRecordStop();
    const std::vector<uint8_t>* f = TestHostGetFile("out.wav");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->size(), 46 + c.bytes + c.pad) << c.bytes;
    EXPECT_EQ(0, memcmp(f->data(), "RIFF", 4));
    EXPECT_EQ(Le32(*f, 4), c.bytes + c.pad + 38);
    EXPECT_EQ(0, memcmp(f->data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(Le32(*f, 16), 18u);
    EXPECT_EQ(Le16(*f, 20), 1u);
    EXPECT_EQ(Le16(*f, 22), 2u);
    EXPECT_EQ(Le32(*f, 24), 22050u);
    EXPECT_EQ(Le32(*f, 28), 44100u);
    EXPECT_EQ(Le16(*f, 32), 2u);
    EXPECT_EQ(Le16(*f, 34), 8u);
    EXPECT_EQ(Le16(*f, 36), 0u);
    EXPECT_EQ(0, memcmp(f->data() + 38, "data", 4));
    EXPECT_EQ(Le32(*f, 42), c.bytes + c.pad);
    EXPECT_EQ(0, memcmp(f->data() + 46, data.data(), c.bytes)) << c.bytes;  // the tail too
    for (uint32_t k = 0; k < c.pad; k++) EXPECT_EQ((*f)[46 + c.bytes + k], 0x80);
  }
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
  // The 1001-byte case of the header table, as figures.
  WavRecordStart("small.wav");
  std::vector<uint8_t> small(1001, 0x42);
  WavRecordWrite(small.data(), 1001);
  WavRecordStop();
  EXPECT_EQ(Le32(*TestHostGetFile("small.wav"), 42), 1004u);
  EXPECT_EQ(Le32(*TestHostGetFile("small.wav"), 4), 1042u);
}

TEST_F(Recorder, WavWithoutHostSoundHasTheNominalFormat) {
  WavRecorderFree();
  WavRecorderInit();  // a recorder that never heard of a format
  ASSERT_NE(WavRecordStart("silent.wav"), nullptr);
  WavRecordStop();
  const std::vector<uint8_t>* f = TestHostGetFile("silent.wav");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->size(), 46u);
  EXPECT_EQ(Le16(*f, 22), 2u);
  EXPECT_EQ(Le32(*f, 24), 22050u);
  EXPECT_EQ(Le16(*f, 34), 8u);
  EXPECT_EQ(Le32(*f, 42), 0u);
}

TEST_F(Recorder, WavRestartClosesTheOldHandleAndStopIsOnce) {
  WavSetFormat(1, 11025, 8);
  ASSERT_NE(WavRecordStart("first.wav"), nullptr);
  const uint8_t a[3] = {1, 2, 3};
  WavRecordWrite(a, 3);
  ASSERT_NE(WavRecordStart("second.wav"), nullptr);  // records anew
  EXPECT_EQ(TestHostGetStats()->open_files, 1);
  const uint8_t b[2] = {9, 8};
  WavRecordWrite(b, 2);
  WavRecordStop();
  WavRecordStop();
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
  EXPECT_EQ(TestHostGetFile("first.wav"), nullptr);
  const std::vector<uint8_t>* f = TestHostGetFile("second.wav");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->size(), 46u + 4);
  EXPECT_EQ((*f)[46], 9);
  EXPECT_EQ((*f)[47], 8);
  EXPECT_EQ((*f)[48], 0x80);
  EXPECT_EQ(Le16(*f, 22), 1u);
  EXPECT_EQ(Le32(*f, 28), 11025u);
  // Writes while not recording go nowhere.
  WavRecordWrite(a, 3);
  EXPECT_EQ(TestHostGetFile("second.wav")->size(), 50u);
}

// Three frames: registers 0-12 carry their current values, register 13 only where written.
TEST_F(Recorder, YmFilesOfScriptedWrites) {
  struct Case {
    int version;
    const char* comment;
  } cases[] = {{5, nullptr}, {5, "loop"}, {3, nullptr}};
  for (const Case& c : cases) {
    YmSetComment(c.comment ? c.comment : "");
    PsgReset();  // each case from a chip of zeros
    YmRecordStart("song.ym", c.version);
    ASSERT_EQ(IsYmRecording(), 1);
    Write(0, 0x11);
    Write(8, 0x0F);
    Write(13, 0x0E);
    YmRecordFrame();
    Write(0, 0x22);
    Write(14, 0x55);  // a port register: not recorded (and noted nowhere)
    YmRecordFrame();
    Write(13, 0x08);
    Write(12, 0x01);
    YmRecordFrame();
    YmRecordFinish();
    const std::vector<uint8_t>* f = TestHostGetFile("song.ym");
    ASSERT_NE(f, nullptr);
    size_t at;
    const uint32_t n = 3;
    if (c.version == 3) {
      ASSERT_EQ(f->size(), 4 + 14 * n);
      EXPECT_EQ(0, memcmp(f->data(), "YM3!", 4));
      at = 4;
    } else {
      std::string texts = "Untitled";
      texts.push_back('\0');
      texts += "Unknown";
      texts.push_back('\0');
      if (c.comment) texts += c.comment;
      texts.push_back('\0');
      ASSERT_EQ(f->size(), 34 + texts.size() + 16 * n + 4);
      EXPECT_EQ(0, memcmp(f->data(), "YM5!LeOnArD!", 12));
      EXPECT_EQ(Be32(*f, 12), n);
      EXPECT_EQ(Be32(*f, 16), 1u);
      EXPECT_EQ((*f)[20] | (*f)[21], 0);
      EXPECT_EQ(Be32(*f, 22), 1000000u);
      EXPECT_EQ((*f)[26] << 8 | (*f)[27], 50);
      EXPECT_EQ(Be32(*f, 28), 0u);
      EXPECT_EQ((*f)[32] | (*f)[33], 0);
      EXPECT_EQ(0, memcmp(f->data() + 34, texts.data(), texts.size()));
      at = 34 + texts.size();
      for (uint32_t k = 0; k < 2 * n; k++) EXPECT_EQ((*f)[at + 14 * n + k], 0);
      EXPECT_EQ(0, memcmp(f->data() + f->size() - 4, "End!", 4));
    }
    // Stream r holds register r of each frame.
    const uint8_t r0[3] = {0x11, 0x22, 0x22}, r8[3] = {0x0F, 0x0F, 0x0F},
                  r12[3] = {0, 0, 0x01}, r13[3] = {0x0E, 255, 0x08};
    for (uint32_t k = 0; k < n; k++) {
      EXPECT_EQ((*f)[at + 0 * n + k], r0[k]) << c.version << " frame " << k;
      EXPECT_EQ((*f)[at + 8 * n + k], r8[k]) << k;
      EXPECT_EQ((*f)[at + 12 * n + k], r12[k]) << k;
      EXPECT_EQ((*f)[at + 13 * n + k], r13[k]) << k;
    }
    // Finishing again writes nothing.
    TestHostRemoveFile("song.ym");
    YmRecordFinish();
    EXPECT_EQ(TestHostGetFile("song.ym"), nullptr);
    EXPECT_EQ(IsYmRecording(), 0);
  }
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
}

// A recording started while a tune plays holds the chip's registers from its first frame on
// (the envelope's shape in the first frame only), not zeros until each is written again.
TEST_F(Recorder, YmStartedMidTuneStartsFromTheChip) {
  const uint8_t tune[14] = {0x34, 0x01, 0x56, 0x02, 0x78, 0x03, 0x1F,
                            0x38, 0x0F, 0x10, 0x0C, 0x20, 0x00, 0x0A};
  for (int r = 0; r < 14; r++) Write(r, tune[r]);
  YmRecordStart("mid.ym", 3);
  YmRecordFrame();
  Write(2, 0x99);
  YmRecordFrame();
  YmRecordFinish();
  const std::vector<uint8_t>* f = TestHostGetFile("mid.ym");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->size(), 4u + 14 * 2);
  for (int r = 0; r < 14; r++) {
    EXPECT_EQ((*f)[4 + 2 * r], tune[r]) << "register " << r << ", frame 0";
    const uint8_t later = r == 2 ? 0x99 : r == 13 ? 255 : tune[r];
    EXPECT_EQ((*f)[4 + 2 * r + 1], later) << "register " << r << ", frame 1";
  }
}

TEST_F(Recorder, YmTextsAndNoFrames) {
  EXPECT_STREQ(YmGetSongName(), "Untitled");
  EXPECT_STREQ(YmGetAuthor(), "Unknown");
  EXPECT_EQ(YmGetComment(), nullptr);
  YmSetSongName(nullptr);  // no change
  EXPECT_STREQ(YmGetSongName(), "Untitled");
  YmSetSongName("Tune");
  YmSetAuthor("");  // removed
  EXPECT_STREQ(YmGetSongName(), "Tune");
  EXPECT_EQ(YmGetAuthor(), nullptr);
  YmRecordStart("empty.ym", 7);  // anything but 3 is YM5
  YmRecordFinish();
  const std::vector<uint8_t>* f = TestHostGetFile("empty.ym");
  ASSERT_NE(f, nullptr);
  const char tail[] = "Tune\0\0\0End!";
  ASSERT_EQ(f->size(), 34u + sizeof tail - 1);
  EXPECT_EQ(Be32(*f, 12), 0u);
  EXPECT_EQ(0, memcmp(f->data() + 34, tail, sizeof tail - 1));
  // No scratch file: no recording, the target is forgotten.
  TestHostFailFileOpen(true);
  YmRecordStart("never.ym", 5);
  TestHostFailFileOpen(false);
  EXPECT_EQ(IsYmRecording(), 0);
  YmRecordFrame();
  YmRecordFinish();
  EXPECT_EQ(TestHostGetFile("never.ym"), nullptr);
}

// A full drive: at the stop, an older file of the target's name stays whole and the stop says
// the recording was not saved; while recording, the temporary file stops growing and the stop
// says the file it saved is cut short.  A temporary file that cannot be made records nothing.
TEST_F(Recorder, FullDrivesKeepTheOlderFileAndSaySo) {
  const std::vector<uint8_t> older(150 * 1024, 0x5A);
  const std::vector<uint8_t> frame(880, 0x81);
  struct Case {
    bool wav;
    long long room_while_recording, room_at_stop;  // -1: no limit
    int result;
  } cases[] = {
      {true, -1, 0, RECORDING_NOT_SAVED},      {false, -1, 0, RECORDING_NOT_SAVED},
      {true, -1, 100, RECORDING_NOT_SAVED},    {false, -1, 10, RECORDING_NOT_SAVED},
      {true, 2000, -1, RECORDING_CUT_SHORT},   {false, 14 * 3 + 5, -1, RECORDING_CUT_SHORT},
      {true, -1, -1, RECORDING_SAVED},         {false, -1, -1, RECORDING_SAVED},
  };
  WavSetFormat(2, 22050, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.wav ? "WAV" : "YM") << " room "
                                    << c.room_while_recording << " / " << c.room_at_stop);
    const char* target = c.wav ? "older.wav" : "older.ym";
    TestHostPutFile(target, older);
    TestHostLimitWrites(c.room_while_recording);
    if (c.wav)
      ASSERT_NE(WavRecordStart(target), nullptr);
    else
      YmRecordStart(target, 3);
    for (int i = 0; i < 5; i++) {
      if (c.wav) WavRecordWrite(frame.data(), static_cast<uint32_t>(frame.size()));
      else YmRecordFrame();
    }
    TestHostLimitWrites(c.room_at_stop);
    EXPECT_EQ(c.wav ? WavRecordStop() : YmRecordFinish(), c.result);
    TestHostLimitWrites(-1);
    const std::vector<uint8_t>* f = TestHostGetFile(target);
    ASSERT_NE(f, nullptr);
    if (c.result == RECORDING_NOT_SAVED) {
      EXPECT_EQ(*f, older);
    } else if (c.wav) {
      // The samples that reached the temporary file, in a whole WAV file.
      const uint32_t data = c.result == RECORDING_CUT_SHORT ? 2000 : 5 * 880;
      ASSERT_EQ(f->size(), 46u + data);
      EXPECT_EQ(Le32(*f, 42), data);
      EXPECT_EQ((*f)[46 + data - 1], 0x81);
    } else {
      // The whole frames that reached the temporary file.
      const uint32_t frames = c.result == RECORDING_CUT_SHORT ? 3 : 5;
      EXPECT_EQ(f->size(), 4u + 14 * frames);
    }
  }
  EXPECT_EQ(WavRecordStop(), RECORDING_NONE);
  EXPECT_EQ(YmRecordFinish(), RECORDING_NONE);
  TestHostFailFileOpen(true);  // the temporary files cannot be made
  EXPECT_EQ(WavRecordStart("never.wav"), nullptr);
  YmRecordStart("never.ym", 5);
  EXPECT_EQ(IsYmRecording(), 0);
  TestHostFailFileOpen(false);
  EXPECT_EQ(WavRecordStop(), RECORDING_NONE);
  EXPECT_EQ(YmRecordFinish(), RECORDING_NONE);
  EXPECT_EQ(TestHostGetFile("never.wav"), nullptr);
  EXPECT_EQ(TestHostGetFile("never.ym"), nullptr);
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
}

// A recording whose target could not be written (a full drive) is kept in its scratch file:
// two later recordings have scratch files of their own and leave it as it was, a save to
// another target that fails keeps it still, one that succeeds writes it whole and removes the
// scratch file; a discard removes it.  A user's files of the names the recorders once used are
// never touched.
TEST_F(Recorder, AnUnsavedRecordingIsKeptUntilSavedOrDiscarded) {
  const std::vector<uint8_t> older(64, 0x5A), users(10, 'u');
  TestHostPutFile("wavout.tmp", users);
  TestHostPutFile("ymout.tmp", users);
  WavSetFormat(2, 22050, 8);
  struct Kind {
    bool wav;
    const char* target;
    const char* (*kept)(void);
    int (*save)(const char*);
    void (*discard)(void);
  } kinds[] = {
      {true, "older.wav", WavKeptRecording, WavSaveKeptRecording, WavDiscardKeptRecording},
      {false, "older.ym3", YmKeptRecording, YmSaveKeptRecording, YmDiscardKeptRecording},
  };
  // One recording of n frames (WAV: 881 bytes of the value; YM: register 0 of that value).
  auto record = [](bool wav, const char* target, uint8_t value, int frames) {
    const std::vector<uint8_t> bytes(881, value);
    if (wav) {
      ASSERT_NE(WavRecordStart(target), nullptr);
    } else {
      YmRecordStart(target, 3);
      ASSERT_EQ(IsYmRecording(), 1);
    }
    for (int i = 0; i < frames; i++) {
      if (wav) {
        WavRecordWrite(bytes.data(), static_cast<uint32_t>(bytes.size()));
      } else {
        Write(0, value + i);
        YmRecordFrame();
      }
    }
  };
  auto stop = [](bool wav) { return wav ? WavRecordStop() : YmRecordFinish(); };
  for (const Kind& r : kinds) {
    SCOPED_TRACE(r.target);
    TestHostPutFile(r.target, older);
    record(r.wav, r.target, 0x21, 3);
    TestHostLimitWrites(0);
    ASSERT_EQ(stop(r.wav), RECORDING_NOT_SAVED);
    TestHostLimitWrites(-1);
    ASSERT_NE(r.kept(), nullptr);
    const std::string kept = r.kept();
    ASSERT_NE(TestHostGetFile(kept), nullptr);
    const std::vector<uint8_t> scratch = *TestHostGetFile(kept);
    ASSERT_EQ(scratch.size(), r.wav ? 3u * 881 : 3u * 14);

    for (uint8_t value : {0x42, 0x43}) {
      record(r.wav, r.wav ? "next.wav" : "next.ym3", value, 2);
      EXPECT_EQ(stop(r.wav), RECORDING_SAVED);
      ASSERT_NE(r.kept(), nullptr);
      EXPECT_EQ(r.kept(), kept);
      EXPECT_EQ(*TestHostGetFile(kept), scratch);
    }

    const char* elsewhere = r.wav ? "elsewhere.wav" : "elsewhere.ym3";
    TestHostLimitWrites(0);
    EXPECT_EQ(r.save(elsewhere), RECORDING_NOT_SAVED);
    TestHostLimitWrites(-1);
    EXPECT_EQ(TestHostGetFile(elsewhere), nullptr);
    ASSERT_NE(r.kept(), nullptr);
    EXPECT_EQ(*TestHostGetFile(kept), scratch);
    EXPECT_EQ(r.save(elsewhere), RECORDING_SAVED);
    EXPECT_EQ(r.kept(), nullptr);
    EXPECT_EQ(TestHostGetFile(kept), nullptr);
    const std::vector<uint8_t>* f = TestHostGetFile(elsewhere);
    ASSERT_NE(f, nullptr);
    if (r.wav) {
      const size_t pad = (4 - scratch.size() % 4) % 4;
      ASSERT_EQ(f->size(), 46u + scratch.size() + pad);
      EXPECT_EQ(Le32(*f, 42), scratch.size() + pad);
      EXPECT_TRUE(std::equal(scratch.begin(), scratch.end(), f->begin() + 46));
    } else {
      ASSERT_EQ(f->size(), 4u + scratch.size());
      EXPECT_EQ(0, memcmp(f->data(), "YM3!", 4));
      const uint32_t frames = static_cast<uint32_t>(scratch.size() / 14);
      for (uint32_t k = 0; k < scratch.size(); k++)
        EXPECT_EQ((*f)[4 + (k % 14) * frames + k / 14], scratch[k]) << k;
    }
    EXPECT_EQ(r.save("again"), RECORDING_NONE);  // nothing kept any more
    EXPECT_EQ(*TestHostGetFile(r.target), older);

    // Discarded: the scratch file goes.
    record(r.wav, r.target, 0x31, 1);
    TestHostLimitWrites(0);
    ASSERT_EQ(stop(r.wav), RECORDING_NOT_SAVED);
    TestHostLimitWrites(-1);
    ASSERT_NE(r.kept(), nullptr);
    const std::string dropped = r.kept();
    EXPECT_NE(dropped, kept);
    r.discard();
    EXPECT_EQ(r.kept(), nullptr);
    EXPECT_EQ(TestHostGetFile(dropped), nullptr);
    EXPECT_EQ(*TestHostGetFile(r.target), older);
  }
  EXPECT_EQ(*TestHostGetFile("wavout.tmp"), users);
  EXPECT_EQ(*TestHostGetFile("ymout.tmp"), users);
  EXPECT_EQ(TestHostGetStats()->open_files, 0);
}

// Recordings of the sound chip for the outside reader: one second of channel A at period 284
// (220 Hz), and the falling saw of envelope shape 8 at period 10 (390.6 Hz).
TEST_F(Recorder, WavOfTheSoundChipForTheReader) {
  TestHostSetSound(true, 2, 8, 22050, 8820);
  StartCoreSound(1);
  struct Take {
    const char* file;
    std::vector<std::pair<int, int>> writes;
  } takes[] = {
      {"orvane_tone220.wav", {{0, 284 & 0xFF}, {1, 284 >> 8}, {7, 0x3E}, {8, 15}}},
      {"orvane_saw390.wav", {{7, 0x3F}, {8, 0x10}, {11, 10}, {12, 0}, {13, 8}}},
  };
  for (const Take& t : takes) {
    for (int r = 0; r < 14; r++) Write(r, r == 7 ? 0x3F : 0);
    AddCycles(19968);
    RenderFrameSound();
    ASSERT_NE(WavRecordStart("take.wav"), nullptr);
    for (const auto& w : t.writes) Write(w.first, w.second);
    for (int i = 0; i < 50; i++) {
      AddCycles(19968);
      RenderFrameSound();
    }
    WavRecordStop();
    const std::vector<uint8_t>* f = TestHostGetFile("take.wav");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->size(), 46u + 50 * 880);
    std::ofstream out(t.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f->data()), static_cast<std::streamsize>(f->size()));
    ASSERT_TRUE(out.good()) << t.file;
  }
}

}  // namespace
