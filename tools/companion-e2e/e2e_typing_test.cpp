// The typing helpers of e2e.cpp over fake screen text: where a line's echo shows, and when
// type_line_checked takes a line as typed, types it again and says so; and what create_process
// says of a start that fails.
#include "e2e.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using Grids = std::vector<std::vector<std::string>>;

TEST(EchoPlaces, CountsThePlacesThatShowTheLine)
{
    struct Case {
        const char *what;
        Grids grids;
        const char *line;
        int places;
    };
    const std::string long_line = "1 DATA 33,0,48,1,128,68,117,35,11,120,177,32,249,201";
    const std::vector<std::string> rows = e2e::cpc_echo_rows(long_line);
    ASSERT_EQ(rows.size(), 2u);
    const Case cases[] = {
        {"not on the screen", {{"Ready", "~"}}, "CLS", 0},
        {"once, the cursor after it", {{"Ready", "cls~"}}, "CLS", 1},
        {"once, inside the border", {{"   Ready", "   cls   "}}, "CLS", 1},
        {"on two lines", {{"cls", "Ready", "cls~"}}, "CLS", 2},
        {"the most that one grid holds", {{"cls"}, {"cls", "cls"}, {"~~~"}}, "CLS", 2},
        {"a key doubled at the start", {{"ccls~"}}, "CLS", 0},
        {"a key doubled at the end", {{"clss~"}}, "CLS", 0},
        {"a key dropped", {{"cs~"}}, "CLS", 0},
        {"Shift let go: 2 for a quote", {{"save2x~"}}, "SAVE\"X", 0},
        {"Shift held: the quote", {{"save\"x~"}}, "SAVE\"X", 1},
        {"two rows at one column", {{" " + rows[0], " " + rows[1] + "~"}}, long_line.c_str(), 1},
        {"the second row at another column", {{" " + rows[0], rows[1] + "~"}}, long_line.c_str(), 0},
        {"the second row not yet there", {{" " + rows[0]}}, long_line.c_str(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(e2e::echo_places(c.grids, e2e::cpc_echo_rows(c.line)), c.places) << c.what;
}

// A fake screen: the lines of text BASIC shows, and what the fake keyboard does with a line
// typed: echoes it at the cursor (the last line), or loses its keys for the first `dropped`
// lines typed.
std::vector<std::string> g_screen;
int g_dropped = 0;

void fake_type(HWND, const std::string &text)
{
    if (g_dropped > 0) {
        --g_dropped;
        return;
    }
    for (char c : text) {
        if (c == '\n')
            g_screen.push_back("");
        else
            g_screen.back() += static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
}

Grids fake_read()
{
    return {g_screen};
}

TEST(TypeLineChecked, ALineAlreadyOnTheScreenIsNotTakenForTheOneTyped)
{
    struct Case {
        const char *what;
        int dropped;  // lines typed whose keys are lost
        bool shown;
        int retypes;
    };
    const Case cases[] = {
        {"typed and echoed", 0, true, 0},
        {"lost once, then typed again", 1, true, 1},
        {"never echoed, the same line above", 3, false, 2},
    };
    for (const Case &c : cases) {
        g_screen = {"cls", "Ready", ""};
        g_dropped = c.dropped;
        testing::internal::CaptureStdout();
        const bool shown = e2e::type_line_checked(nullptr, "CLS", fake_type, fake_read, 300);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown, c.shown) << c.what;
        int retypes = 0;
        for (size_t at = out.find("[e2e] typed again: \"CLS\""); at != std::string::npos;
             at = out.find("[e2e] typed again: \"CLS\"", at + 1))
            ++retypes;
        EXPECT_EQ(retypes, c.retypes) << c.what << ": " << out;
        EXPECT_EQ(out.find("never showed") != std::string::npos, !c.shown) << c.what << ": " << out;
        // Enter follows a line taken as typed, and only then.
        EXPECT_EQ(g_screen.size(), c.shown ? 4u : 3u) << c.what;
    }
}

// A program that cannot be started is tried twice, and both tries are said in the output, the
// first in the line tools/test-all.sh lists; the command line reaches the second try whole.
TEST(CreateProcess, AFailedStartIsTriedOnceMoreAndSaidSo)
{
    const std::string line = "\"C:\\no such folder\\NOSUCH.EXE\" A.DSK";
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    PROCESS_INFORMATION process = {};
    testing::internal::CaptureStdout();
    const bool started = e2e::create_process(&command, nullptr, nullptr, &process);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(started);
    EXPECT_EQ(out.find("[e2e] started again: " + line + ": the first start failed with error "), 0u) << out;
    EXPECT_NE(out.find("\n[e2e] " + line + " could not be started (error "), std::string::npos) << out;
    EXPECT_EQ(process.hProcess, nullptr);
}

}  // namespace
