// A CPC 6128 with its real ROMs boots in the test host (and the 464 and 664 start theirs): the firmware's text output (caught by
// an instruction hook on TXT OUTPUT at &BB5A) shows the start-up banner and "Ready"; the
// rendered frame shows the border colour and the text in the ROM's font; keys pressed in the
// matrix type a line of BASIC, whose answer comes back through the same hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core.h"
#include "crtc.h"
#include "gatearray.h"
#include "memory.h"
#include "renderer.h"
#include "shared_testdata.h"
#include "testhost.h"
#include "cpc_typing.h"

namespace {

const std::string kRomFolder = std::string(TARNBOX_TESTDATA) + "/roms";

// The firmware's text arrives through the shared text hook (in the CpcTyping base).
struct Session : CpcTyping {
  std::string to_type;       // what is still to be typed once "Ready" shows
  int phase = 0;             // frames into the current key press
  bool typing = false;
  int max_row = 0, max_column = 0;  // of the renderer's write position, sampled every frame
  int ready_frame = -1;
  size_t answer_from = std::string::npos;
};

// Once per frame: notices "Ready", then presses each key for four frames and leaves four
// frames between keys (well inside the firmware's repeat delay).
void OnFrame(void *user) {
  Session &s = *static_cast<Session *>(user);
  s.frames++;
  if (GetFrameBufferRow() > s.max_row) s.max_row = GetFrameBufferRow();
  if (GetFrameBufferColumn() > s.max_column) s.max_column = GetFrameBufferColumn();
  if (s.ready_frame < 0 && s.text.find("Ready") != std::string::npos) {
    s.ready_frame = s.frames;
    s.typing = !s.to_type.empty();
    s.answer_from = s.text.size();
    // Quit when the work is done or a bound is reached.
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls +
                            (s.typing ? 8 * (int)s.to_type.size() + 100 : 1));
  }
  if (!s.typing) return;
  if (s.to_type.empty()) {
    if (s.text.find("Ready", s.answer_from + 10) != std::string::npos)
      TestHostQuitAfterFrames(TestHostGetStats()->pace_calls);
    return;
  }
  const CpcKey *k = CpcKeyFor(s.to_type[0]);
  if (s.phase == 0) {
    if (k->shift) CpcKeyDown(CPC_KEY_SHIFT);
    CpcKeyDown(k->key);
  } else if (s.phase == 4) {
    CpcKeyUp(k->key);
    CpcKeyUp(CPC_KEY_SHIFT);
  }
  if (++s.phase == 8) {
    s.phase = 0;
    s.to_type.erase(0, 1);
  }
}

class CpcBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    TestHostReset();
    if (!TestHostServeRomFolder(kRomFolder)) GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << "CPC ROM images in " << kRomFolder;
    ASSERT_EQ(CoreInit(), 1);
    TestHostSetSurfaceFormat(32, 64);
    ASSERT_EQ(SetupWindowedRenderer(), 1);
    session = new Session();
    session->hook = AddInstructionHook(CpcTextHook, static_cast<CpcTyping *>(session));
    TestHostOnFrame(OnFrame, session);
  }
  void TearDown() override {
    if (session) {
      RemoveInstructionHook(&session->hook);
      delete session;
      session = nullptr;
    }
    TestHostOnFrame(nullptr, nullptr);
    CoreShutdown();
  }
  void Run(int max_frames) {
    TestHostQuitAfterFrames(TestHostGetStats()->pace_calls + max_frames);
    RunEmulationLoop(1);
  }
  Session *session = nullptr;
};

// The 8 x 8 glyphs of the OS ROM's font (256 characters at 0x3800 of the OS image).
std::vector<uint8_t> Font() {
  std::vector<uint8_t> rom;
  if (!TestHostReadRealFile(kRomFolder + "/cpc6128.rom", &rom) || rom.size() < 0x4000) return {};
  return std::vector<uint8_t>(rom.begin() + 0x3800, rom.begin() + 0x4000);
}

// Reads the mode 1 character cell at picture position (x, y): pixels of `ink` are set bits.
// Returns the character whose glyph matches exactly, or 0.
char CellAt(const std::vector<uint8_t> &font, int x, int y, const uint8_t ink[3]) {
  uint8_t rows[8];
  for (int r = 0; r < 8; r++) {
    rows[r] = 0;
    for (int b = 0; b < 8; b++) {
      uint8_t c[3];
      ReadFrameBufferPixel(x + b * 2, y + r, &c[0], &c[1], &c[2]);
      if (c[0] == ink[0] && c[1] == ink[1] && c[2] == ink[2]) rows[r] |= (uint8_t)(0x80 >> b);
    }
  }
  for (int ch = 32; ch < 128; ch++)
    if (memcmp(&font[ch * 8], rows, 8) == 0) return (char)ch;
  return 0;
}

TEST_F(CpcBoot, BannerReadyScreenAndTypedBasic) {
  session->to_type = "PRINT 6*7\r";
  Run(400);
  const std::string &t = session->text;
  ASSERT_GE(session->ready_frame, 0) << "no Ready within 400 frames; printed: " << t;
  EXPECT_LT(session->ready_frame, 150);
  // Through the jumpblock come BASIC's banner and prompts (the OS prints its own banner and
  // the line editor echoes keys below the jumpblock; those are read from the screen below).
  EXPECT_EQ(t.find(" BASIC 1.1\r\n\r\nReady\r\n"), 0u) << t;
  const std::string after = t.substr(session->answer_from);
  EXPECT_NE(after.find("\r\n 42 \r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("Ready"), std::string::npos) << after;

  // The picture: the firmware's blue border and paper (hardware colour 4), and the text in the
  // ROM font in bright yellow (hardware colour 10), in mode 1.
  EXPECT_EQ(GetPenColour(16), 4);
  EXPECT_EQ(GetPenColour(0), 4);
  EXPECT_EQ(GetPenColour(1), 10);
  EXPECT_EQ(GetRendererMode(), 1);
  uint8_t border[3], ink[3], c[3];
  GetMonitorColour(0, 4, border);
  GetMonitorColour(0, 10, ink);
  ReadFrameBufferPixel(0, 0, &c[0], &c[1], &c[2]);
  EXPECT_EQ(0, memcmp(c, border, 3));
  ReadFrameBufferPixel(767, 271, &c[0], &c[1], &c[2]);
  EXPECT_EQ(0, memcmp(c, border, 3));
  std::vector<uint8_t> font = Font();
  ASSERT_FALSE(font.empty());
  // The top-left ink pixel lies in the first text line; find the character grid around it.
  int min_x = 768, min_y = 272;
  for (int y = 0; y < 272; y++)
    for (int x = 0; x < 768; x++) {
      ReadFrameBufferPixel(x, y, &c[0], &c[1], &c[2]);
      if (memcmp(c, ink, 3) == 0) {
        if (y < min_y) min_y = y;
        if (x < min_x) min_x = x;
      }
    }
  ASSERT_LT(min_y, 272) << "no text on the screen";
  int gx = -1, gy = -1;
  for (int x0 = min_x - 14; x0 <= min_x && gx < 0; x0 += 2)
    for (int y0 = min_y - 7; y0 <= min_y && gx < 0; y0++)
      if (CellAt(font, x0 + 16, y0, ink) == 'A' && CellAt(font, x0, y0, ink) == ' ') {
        gx = x0;
        gy = y0;
      }
  ASSERT_GE(gx, 0) << "the screen does not start with the banner";
  std::vector<std::string> lines;
  for (int row = 0; row < 25 && gy + row * 8 + 8 <= 272; row++) {
    std::string line;
    for (int col = 0; col < 40 && gx + col * 16 + 16 <= 768; col++) {
      char ch = CellAt(font, gx + col * 16, gy + row * 8, ink);
      line += ch ? ch : '?';
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], " Amstrad 128K Microcomputer  (v3)");
  EXPECT_EQ(lines[2], " ?1985 Amstrad Consumer Electronics plc");  // the copyright sign
  EXPECT_EQ(lines[3], "           and Locomotive Software Ltd.");
  EXPECT_EQ(lines[5], " BASIC 1.1");
  EXPECT_EQ(lines[7], "Ready");
  EXPECT_EQ(lines[8], "print 6*7");  // typed without shift
  EXPECT_EQ(lines[9], " 42");
  EXPECT_EQ(lines[10], "Ready");
}

// The 464 and the 664 start their own BASIC from their own ROMs (with AMSDOS in slot 7).
TEST_F(CpcBoot, OtherMachinesStartTheirBasic) {
  struct Case {
    int type;
    const char *basic;
  } cases[] = {{CPC_TYPE_464, " BASIC 1.0\r\n\r\nReady\r\n"},
               {CPC_TYPE_664, " BASIC 1.1\r\n\r\nReady\r\n"}};
  for (const Case &c : cases) {
    ASSERT_EQ(SetCpcType(c.type), 1);
    session->text.clear();
    session->ready_frame = -1;
    Run(300);
    EXPECT_GE(session->ready_frame, 0) << c.type;
    EXPECT_EQ(session->text.find(c.basic), 0u) << c.type << ": " << session->text;
  }
}

// A BASIC line gives the CRTC an HSYNC width of 1, which no monitor line start follows: the
// machine keeps running and drawing stays inside the frame buffer.
TEST_F(CpcBoot, HsyncWidthOneFromBasic) {
  session->to_type = "OUT &BC00,3:OUT &BD00,&81\r";
  Run(600);
  ASSERT_GE(session->ready_frame, 0);
  EXPECT_EQ(GetCrtcState()->hsync_width, 1);
  EXPECT_NE(session->text.find("Ready", session->answer_from), std::string::npos);
  EXPECT_LT(session->max_row, FRAME_BUFFER_ROWS);
  EXPECT_LE(session->max_column, FRAME_BUFFER_WIDTH);
  // Fifty more frames with the odd sync.
  Run(50);
  EXPECT_LE(GetFrameBufferColumn(), FRAME_BUFFER_WIDTH);
  EXPECT_LT(GetFrameBufferRow(), FRAME_BUFFER_ROWS);
}

}  // namespace
