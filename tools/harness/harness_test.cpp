// The harness's promises: times in UTC, a display that can hold a window (Windows builds),
// and the shared test data where it is present.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "shared_testdata.h"
#ifdef _WIN32
#include <windows.h>
#endif

TEST(Harness, TimeZoneIsUtc)
{
    time_t t = 86400 * 365;
    struct tm local = *localtime(&t);
    struct tm utc = *gmtime(&t);
    EXPECT_EQ(local.tm_hour, utc.tm_hour);
    EXPECT_EQ(local.tm_mday, utc.tm_mday);
}

TEST(Harness, SharedTestData)
{
    std::string path = std::string(TARNBOX_TESTDATA) + "/roms/cpc6128.rom";
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << path;
    fseek(f, 0, SEEK_END);
    EXPECT_EQ(ftell(f), 32768);
    fclose(f);
}

#ifdef _WIN32
TEST(Harness, WindowOnDisplay)
{
    HWND w = CreateWindowA("STATIC", "harness", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    HDC dc = GetDC(w);
    EXPECT_NE(dc, nullptr);
    ReleaseDC(w, dc);
    DestroyWindow(w);
}
#endif
