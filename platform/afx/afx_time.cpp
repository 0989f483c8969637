// afx_time.cpp - CTime and CTimeSpan: conversion from calendar fields, DOS, system and file
// times, broken-down fields and strftime-style formatting.  Local time follows the C library
// (the process's TZ setting).
#include <stdio.h>

#include "afx.h"

// Keeps a moment as a time_t and converts it to and from calendar fields. The constructors from
// fields, DOS, system and file times lead to one mktime call, so their fields are taken as local
// time. Reading goes the other way through localtime or gmtime, whose result lies in storage owned
// by the C library and is therefore used or copied at once. CTime formatting hands such a copy to
// strftime, while CTimeSpan::Format interprets its own small set of codes.
CTime PASCAL CTime::GetCurrentTime() { return CTime(::time(nullptr)); }

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm t = {};
  // struct tm counts years from 1900 and months from 0, so March 2025 is stored as 125 and 2.
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  m_time = mktime(&t);
  // mktime reports failure as -1; such a time becomes 0, the start of the epoch.
  if (m_time == (time_t)-1) m_time = 0;
}

// Date 23143 unpacks to 23143 >> 9 = 45, so 2025, then month 3 and day 7. Seconds are stored in
// steps of two, hence the doubling.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 15, wDosDate & 31, wDosTime >> 11, (wDosTime >> 5) & 63,
            (wDosTime & 31) * 2, nDST) {}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST) {}

// A file time is UTC; it is shown in local time like the original class (through the
// system's local file time).
CTime::CTime(const FILETIME& ft, int nDST) : m_time(0) {
  FILETIME local;
  SYSTEMTIME st;
  // If either conversion fails, m_time stays 0.
  if (FileTimeToLocalFileTime(&ft, &local) && FileTimeToSystemTime(&local, &st)) *this = CTime(st, nDST);
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const {
  static struct tm s_tm;
  struct tm* p = gmtime(&m_time);
  if (!p) return nullptr;
  // With a null ptm the result goes to a static shared by all CTime objects, so the next such call
  // overwrites it.
  if (!ptm) ptm = &s_tm;
  *ptm = *p;
  return ptm;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const {
  static struct tm s_tm;
  struct tm* p = localtime(&m_time);
  if (!p) return nullptr;
  if (!ptm) ptm = &s_tm;
  *ptm = *p;
  return ptm;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const {
  struct tm t;
  if (!GetLocalTm(&t)) return FALSE;
  st.wYear = (WORD)(t.tm_year + 1900);
  st.wMonth = (WORD)(t.tm_mon + 1);
  st.wDayOfWeek = (WORD)t.tm_wday;
  st.wDay = (WORD)t.tm_mday;
  st.wHour = (WORD)t.tm_hour;
  st.wMinute = (WORD)t.tm_min;
  st.wSecond = (WORD)t.tm_sec;
  st.wMilliseconds = 0;
  return TRUE;
}

static int LocalField(time_t t, int which) {
  struct tm* p = localtime(&t);
  // A time the C library cannot convert makes each field getter return 0.
  if (!p) return 0;
  switch (which) {
    case 0: return p->tm_year + 1900;
    case 1: return p->tm_mon + 1;
    case 2: return p->tm_mday;
    case 3: return p->tm_hour;
    case 4: return p->tm_min;
    case 5: return p->tm_sec;
    // Weekdays run from 1 for Sunday to 7 for Saturday, one more than in struct tm.
    default: return p->tm_wday + 1;
  }
}

int CTime::GetYear() const { return LocalField(m_time, 0); }
int CTime::GetMonth() const { return LocalField(m_time, 1); }
int CTime::GetDay() const { return LocalField(m_time, 2); }
int CTime::GetHour() const { return LocalField(m_time, 3); }
int CTime::GetMinute() const { return LocalField(m_time, 4); }
int CTime::GetSecond() const { return LocalField(m_time, 5); }
int CTime::GetDayOfWeek() const { return LocalField(m_time, 6); }

static CString FormatTm(const struct tm* p, LPCSTR pFormat) {
  if (!p || !pFormat) return CString();
  char buf[512];
  // strftime returns 0 when the text does not fit into buf, which gives an empty string.
  size_t n = strftime(buf, sizeof(buf), pFormat, p);
  return CString(buf, (int)n);
}

CString CTime::Format(LPCSTR pFormat) const {
  struct tm t;
  // A failed conversion passes null on, and FormatTm turns it into an empty string.
  return FormatTm(GetLocalTm(&t), pFormat);
}

CString CTime::FormatGmt(LPCSTR pFormat) const {
  struct tm t;
  return FormatTm(GetGmtTm(&t), pFormat);
}

CString CTime::Format(UINT nFormatID) const {
  CString f;
  f.LoadString(nFormatID);
  return Format((LPCSTR)f);
}

CString CTime::FormatGmt(UINT nFormatID) const {
  CString f;
  f.LoadString(nFormatID);
  return FormatGmt((LPCSTR)f);
}

CString CTimeSpan::Format(LPCSTR pFormat) const {
  CString out;
  char buf[32];
  for (LPCSTR p = pFormat; p && *p; ++p) {
    // A lone '%' at the end is copied as it stands, so the switch below has a character to read.
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'D': snprintf(buf, sizeof(buf), "%ld", (long)GetDays()); out += buf; break;
      case 'H': snprintf(buf, sizeof(buf), "%02d", GetHours()); out += buf; break;
      case 'M': snprintf(buf, sizeof(buf), "%02d", GetMinutes()); out += buf; break;
      case 'S': snprintf(buf, sizeof(buf), "%02d", GetSeconds()); out += buf; break;
      case '%': out += '%'; break;
      // Unknown codes stay visible: "%x" comes out as "%x".
      default: out += '%'; out += *p; break;
    }
  }
  return out;
}
