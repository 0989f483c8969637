// Benchmarks, printed rather than timed: ZEXDOC's instructions per second in this Z80 and, in
// native builds, in Debian's libz80ex over the same instructions (both run the exerciser until
// its tenth group reports, with the BDOS served at 0005h); and the booted 6128 idling at Ready
// for 2,000 unthrottled frames, in frames per second and as a multiple of real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef VEXMOOR_WITH_Z80EX
#include <z80ex/z80ex.h>
#endif

#include "cpc_screen.h"
#include "options.h"
#include "shared_testdata.h"
#include "vexmoor_testhost.h"
#include "z80_flat.h"

namespace {

const int kGroups = 10;

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bytes are appended, so a caller that wants only the file passes an empty vector. A file that
// cannot be opened gives false and leaves the vector as it was.
bool read_file(const std::string &path, std::vector<uint8_t> *out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    // An int, so that a byte of FFh stays distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        out->push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return true;
}

// Counts the "OK" of the BDOS output given.
int oks(const std::string &text)
{
    int n = 0;
    // The search resumes past both letters of a match: "OKOK" counts as 2.
    for (size_t at = text.find("OK"); at != std::string::npos; at = text.find("OK", at + 2))
        ++n;
    return n;
}

#ifdef VEXMOOR_WITH_Z80EX
uint8_t g_ref_ram[0x10000];
Z80EX_BYTE ref_read(Z80EX_CONTEXT *, Z80EX_WORD a, int, void *) { return g_ref_ram[a]; }
void ref_write(Z80EX_CONTEXT *, Z80EX_WORD a, Z80EX_BYTE v, void *) { g_ref_ram[a] = v; }
Z80EX_BYTE ref_in(Z80EX_CONTEXT *, Z80EX_WORD p, void *) { return static_cast<Z80EX_BYTE>(p >> 8); }
void ref_out(Z80EX_CONTEXT *, Z80EX_WORD, Z80EX_BYTE, void *) {}
// FFh is the opcode of RST 38h, the byte a device would put on the bus at an interrupt; the loop
// below only steps and raises none.
Z80EX_BYTE ref_int(Z80EX_CONTEXT *, void *) { return 0xFF; }
#endif

TEST(Bench, ZexdocInstructionsPerSecond)
{
    const std::string path = std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
    std::vector<uint8_t> program;
    if (!read_file(path, &program))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << path;
    uint8_t *ram = z80flat::install();
    std::memcpy(ram + 0x100, program.data(), program.size());
    z80flat::put(0x0000, {0x76});
    // A RET at 0005h returns from each BDOS call, and the bytes after it form the little-endian
    // word FE00h at 0006h, where CP/M programs look for the top of their memory; it equals the
    // stack pointer set below.
    z80flat::put(0x0005, {0xC9, 0x00, 0xFE});
    g_z80.pc.w = 0x100;
    g_z80.sp.w = 0xFE00;
    g_breakpoint = {0x0005, 1};
    std::string out;
    auto start = std::chrono::steady_clock::now();
    // The whole text is counted again on each pass, so an "OK" whose letters come from two
    // separate calls is still found.
    while (oks(out) < kGroups) {
        g_cycle_budget = 30000;
        cpu_run();
        // The run can end with its cycle budget spent or at the breakpoint; only the debug option
        // tells them apart, and it must be cleared here or the next pass would serve a call that
        // was not made.
        if (option_on(OPT_DEBUG)) {
            g_option[OPT_DEBUG] = 0;
            // BDOS function 2 prints the character in E, function 9 the text at DE up to a "$".
            if (g_z80.bc.b.l == 2)
                out += static_cast<char>(g_z80.de.b.l);
            else if (g_z80.bc.b.l == 9)
                for (uint16_t a = g_z80.de.w; ram[a] != '$'; ++a)
                    out += static_cast<char>(ram[a]);
            // PC still stands at 0005h, so the RET there has to get past the breakpoint, or the
            // same call would be served again.
            cpu_skip_breakpoint_once();
        }
    }
    const double ours = seconds_since(start);
    // The breakpoint is global and would otherwise stay set for later tests.
    g_breakpoint = breakpoint_state();
    std::printf("[bench] ZEXDOC to its %dth group: this Z80 %.2f s\n", kGroups, ours);
#ifdef VEXMOOR_WITH_Z80EX
    std::memset(g_ref_ram, 0, sizeof g_ref_ram);
    std::memcpy(g_ref_ram + 0x100, program.data(), program.size());
    // The same bytes as in the first run; 0006h is already zero from the memset, which completes
    // the word FE00h.
    g_ref_ram[0] = 0x76;
    g_ref_ram[5] = 0xC9;
    g_ref_ram[7] = 0xFE;
    Z80EX_CONTEXT *ref = z80ex_create(ref_read, nullptr, ref_write, nullptr, ref_in, nullptr, ref_out,
                                      nullptr, ref_int, nullptr);
    z80ex_set_reg(ref, regPC, 0x100);
    z80ex_set_reg(ref, regSP, 0xFE00);
    std::string ref_out_text;
    long long instructions = 0;
    int ref_groups = 0;
    start = std::chrono::steady_clock::now();
    while (ref_groups < kGroups) {
        // Looked at before the step, so the call is served once and the RET then runs as an
        // ordinary instruction.
        if (z80ex_get_reg(ref, regPC) == 0x0005) {
            unsigned c = z80ex_get_reg(ref, regBC) & 0xFF, de = z80ex_get_reg(ref, regDE);
            if (c == 2)
                ref_out_text += static_cast<char>(de & 0xFF);
            else if (c == 9)
                for (uint16_t a = static_cast<uint16_t>(de); g_ref_ram[a] != '$'; ++a)
                    ref_out_text += static_cast<char>(g_ref_ram[a]);
            ref_groups = oks(ref_out_text);
        }
        // A step may consume just a prefix byte, with a nonzero type; repeating until zero makes a
        // prefixed instruction count once and keeps the PC test on instruction boundaries.
        do
            z80ex_step(ref);
        while (z80ex_last_op_type(ref) != 0);
        ++instructions;
    }
    const double theirs = seconds_since(start);
    z80ex_destroy(ref);
    // Equal output supports using the one instruction count, taken in the reference run, for both
    // speeds.
    EXPECT_EQ(out, ref_out_text);
    // The ratio is their time over ours: 2 s here against 3 s there prints 1.50, so above 1 this
    // Z80 is the faster.
    std::printf("[bench] the same %lld instructions: this Z80 %.1f million per second, libz80ex %.1f "
                "million per second (%.2f s); ratio %.2f\n",
                instructions, static_cast<double>(instructions) / ours / 1e6,
                static_cast<double>(instructions) / theirs / 1e6, theirs, theirs / ours);
#endif
}

TEST(Bench, Booted6128IdlingAtReady)
{
    vexmoor_testhost_reset();
    if (!vexmoor_testhost_put_testdata("roms/cpc6128.rom", "C:\\VEXMOOR\\ROMS\\cpc6128.rom"))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << TARNBOX_TESTDATA << "/roms/cpc6128.rom";
    vexmoor_testhost_put_testdata("roms/amsdos.rom", "C:\\VEXMOOR\\ROMS\\amsdos.rom");
    vexmoor_testhost_rom_settings("cpc6128.rom", "amsdos.rom");
    g_option[OPT_REAL_SPEED] = 0;
    ASSERT_TRUE(vexmoor_start());
    vexmoor_frames(150);
    // The prompt must be on the screen before the clock starts, so that the timed frames are idle
    // ones and hold none of the boot.
    ASSERT_NE(cpc_screen::screen_text().find("\nReady\n"), std::string::npos);
    auto start = std::chrono::steady_clock::now();
    vexmoor_frames(2000);
    const double s = seconds_since(start);
    // Real time is 50 frames per second: 2000 frames in 4 s are 500 per second, 10 times real
    // time.
    std::printf("[bench] 2000 frames at Ready in %.2f s: %.0f frames per second, %.1f times real "
                "time\n", s, 2000 / s, 2000 / s / 50);
    vexmoor_stop();
}

}  // namespace
