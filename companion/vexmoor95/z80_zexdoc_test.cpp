// ZEXDOC (testdata z80/zexdoc.com) in the flat machine: the program at 0100h, BDOS at 0005h
// served through the processor's own breakpoint (the slice ends there, the harness prints
// the character or string of functions 2 and 9 and returns for the program), HALT at 0000h
// ending the run.  Every group must report OK.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shared_testdata.h"
#include "z80_flat.h"

namespace {

bool read_file(const std::string &path, std::vector<uint8_t> *out)
{
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out->insert(out->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

TEST(Zexdoc, EveryGroupReportsOk)
{
    const std::string path = std::string(TARNBOX_TESTDATA) + "/z80/zexdoc.com";
    std::vector<uint8_t> program;
    if (!read_file(path, &program))
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << path;
    uint8_t *ram = z80flat::install();
    ASSERT_LE(program.size(), 0xE000u);
    std::memcpy(ram + 0x100, program.data(), program.size());
    z80flat::put(0x0000, {0x76});              // warm boot: HALT ends the run
    z80flat::put(0x0005, {0xC9, 0x00, 0xFE});  // BDOS entry; the word at 6 is the stack top
    g_z80.pc.w = 0x100;
    g_z80.sp.w = 0xFE00;
    g_breakpoint = {0x0005, 1};
    std::string transcript;
    uint64_t microseconds = 0;
    auto started = std::chrono::steady_clock::now();
    for (;;) {
        g_cycle_budget = 30000;
        cpu_run();
        microseconds += static_cast<uint64_t>(30000 - g_cycle_budget);
        if (option_on(OPT_DEBUG)) {
            g_option[OPT_DEBUG] = 0;
            std::string out;
            if (g_z80.bc.b.l == 2) {
                out = static_cast<char>(g_z80.de.b.l);
            } else if (g_z80.bc.b.l == 9) {
                for (uint16_t a = g_z80.de.w; ram[a] != '$'; ++a)
                    out += static_cast<char>(ram[a]);
            }
            std::fputs(out.c_str(), stdout);
            std::fflush(stdout);
            transcript += out;
            cpu_skip_breakpoint_once();  // the RET at 0005h returns to the program
            continue;
        }
        if (g_z80.halted && g_z80.pc.w == 0)
            break;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("\n[zexdoc] %.1f s, %.0f emulated microseconds per second\n", seconds,
                static_cast<double>(microseconds) / seconds);
    EXPECT_EQ(transcript.find("ERROR"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("Tests complete"), std::string::npos) << transcript;
    // Every group's line ("<group>....  OK") ends in OK.
    int groups = 0;
    size_t start = 0;
    for (size_t end; (end = transcript.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = transcript.substr(start, end - start);
        if (line.find("....") == std::string::npos)
            continue;
        ++groups;
        EXPECT_NE(line.find("OK"), std::string::npos) << line;
    }
    EXPECT_GT(groups, 60) << transcript;
}

}  // namespace
