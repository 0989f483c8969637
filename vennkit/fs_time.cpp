/* fs_time.cpp - time conversions of vennkit: time_t to and from DOS date and time (zip
 * entries, FTP listings) and to and from Windows file times (times applied to native files).
 * Called by the backends and the utilities. */
#include "vennkit.h"

#include <windows.h>

#include <string.h>
#include <time.h>

static bool to_calendar(time_t t, int utc, struct tm* out)
{
    return (utc ? gmtime_s(out, &t) : localtime_s(out, &t)) == 0;
}

uint32_t fs_time_to_dos(time_t time, int utc)
{
    struct tm tm;
    if (!to_calendar(time, utc, &tm))
        return 0;
    int year = tm.tm_year + 1900;
    if (year < 1980 || year > 1980 + 127)
        return 0;
    return (uint32_t)(year - 1980) << 25 | (uint32_t)(tm.tm_mon + 1) << 21 |
           (uint32_t)tm.tm_mday << 16 | (uint32_t)tm.tm_hour << 11 |
           (uint32_t)tm.tm_min << 5 | (uint32_t)(tm.tm_sec / 2);
}

time_t fs_dos_to_time(uint32_t dos)
{
    int month = (int)(dos >> 21 & 15), day = (int)(dos >> 16 & 31);
    int hour = (int)(dos >> 11 & 31), minute = (int)(dos >> 5 & 63), sec2 = (int)(dos & 31);
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || sec2 > 29)
        return (time_t)-1;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    tm.tm_year = (int)(dos >> 25) + 80;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = sec2 * 2;
    tm.tm_isdst = -1;   /* daylight saving as the library sees it */
    return mktime(&tm);
}

void fs_time_to_filetime(time_t time, uint64_t* filetime)
{
    if (!filetime)
        return;
    *filetime = 0;
    struct tm tm;
    if (!to_calendar(time, 0, &tm))
        return;
    SYSTEMTIME st;
    memset(&st, 0, sizeof st);
    st.wYear = (WORD)(tm.tm_year + 1900);
    st.wMonth = (WORD)(tm.tm_mon + 1);
    st.wDay = (WORD)tm.tm_mday;
    st.wDayOfWeek = (WORD)tm.tm_wday;
    st.wHour = (WORD)tm.tm_hour;
    st.wMinute = (WORD)tm.tm_min;
    st.wSecond = (WORD)tm.tm_sec;
    FILETIME local, utc;
    if (!SystemTimeToFileTime(&st, &local) || !LocalFileTimeToFileTime(&local, &utc))
        return;
    *filetime = (uint64_t)utc.dwHighDateTime << 32 | utc.dwLowDateTime;
}

void fs_filetime_to_time(time_t* out, uint64_t filetime)
{
    if (!out)
        return;
    FILETIME utc, local;
    utc.dwLowDateTime = (DWORD)filetime;
    utc.dwHighDateTime = (DWORD)(filetime >> 32);
    WORD date, clock;
    /* The inverse of fs_time_to_filetime: the DOS date and time are local. */
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &clock))
        return;
    time_t t = fs_dos_to_time((uint32_t)date << 16 | clock);
    if (t != (time_t)-1)
        *out = t;
}
