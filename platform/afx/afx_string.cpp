// afx_string.cpp - CString: storage (a header with length and capacity in front of the
// characters, one shared empty block), editing, searching, formatting and resource loading,
// and the sub-string helpers AfxExtractSubString / AfxFormatString1/2.
#include <stdio.h>
#include <stdlib.h>

#include <new>

#include "afx.h"

namespace {
// The empty string: a header of zeros followed by a NUL, never written to or freed.
struct {
  // Both counts are zero, so every capacity test for a positive length fails on this block and a
  // private buffer is made before any character is written.
  CStringData hdr;
  char nul[8];
} g_emptyString = {{0, 0}, {0}};

// This address also marks a string that owns no heap block; code compares m_pchData with it before
// freeing or writing.
char* EmptyData() { return g_emptyString.hdr.data(); }
}  // namespace

CString::CString() : m_pchData(EmptyData()) {}

// m_pchData must point at a valid block before AssignCopy runs, since that reads the current
// length and capacity.
CString::CString(const CString& s) : m_pchData(EmptyData()) { AssignCopy(s.m_pchData, s.GetLength()); }

// Takes over the buffer and leaves the source on the shared block, so the source's destructor
// frees nothing.
CString::CString(CString&& s) noexcept : m_pchData(s.m_pchData) { s.m_pchData = EmptyData(); }

CString::CString(char ch, int nRepeat) : m_pchData(EmptyData()) {
  if (nRepeat > 0) {
    AllocBuffer(nRepeat);
    memset(m_pchData, ch, (size_t)nRepeat);
  }
}

// The null test comes first because a null pointer also counts as a resource number; null gives an
// empty string.
CString::CString(LPCSTR psz) : m_pchData(EmptyData()) {
  // A value below 0x10000 names a string resource, as in the original class library.
  if (psz && IS_INTRESOURCE(psz)) {
    LoadString((UINT)(UINT_PTR)psz);
    return;
  }
  if (psz) AssignCopy(psz, (int)strlen(psz));
}

// Reads exactly nLength bytes, so pch needs no terminator. A null pointer or a length of zero or
// less gives an empty string.
CString::CString(LPCSTR pch, int nLength) : m_pchData(EmptyData()) {
  if (pch && nLength > 0) AssignCopy(pch, nLength);
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::~CString() { Release(); }

void CString::Release() {
  // free() needs the address malloc returned, which is that of the header, not of the characters.
  if (m_pchData != EmptyData()) free(GetData());
  m_pchData = EmptyData();
}

// Makes a private buffer for nLen characters (content undefined, length set to nLen).
void CString::AllocBuffer(int nLen) {
  // The old text is gone from here on, so no caller may still need to read from it; AssignCopy
  // handles a source inside this string before it gets here.
  Release();
  if (nLen <= 0) return;
  // The extra byte holds the terminator, which neither count in the header includes.
  CStringData* p = static_cast<CStringData*>(malloc(sizeof(CStringData) + (size_t)nLen + 1));
  if (!p) return;  // out of memory: stays empty
  p->nDataLength = nLen;
  p->nAllocLength = nLen;
  p->data()[nLen] = '\0';
  m_pchData = p->data();
}

// Grows the buffer to hold at least nLen characters, keeping the content.
void CString::Reserve(int nLen) {
  if (nLen <= GetData()->nAllocLength) return;
  int cap = GetData()->nAllocLength;
  // Growing by half keeps repeated small appends from reallocating each time: a capacity of 22
  // asked for 23 becomes 33, while a request for 100 gets exactly 100.
  int newCap = cap + cap / 2;
  if (newCap < nLen) newCap = nLen;
  if (newCap < 15) newCap = 15;
  CStringData* p = static_cast<CStringData*>(malloc(sizeof(CStringData) + (size_t)newCap + 1));
  // On failure the old buffer and capacity stay, which is how AppendCopy detects it.
  if (!p) return;
  int len = GetLength();
  // Copies the terminator too; from the shared block that is the only byte copied. Release must
  // wait until this is done.
  memcpy(p->data(), m_pchData, (size_t)len + 1);
  p->nDataLength = len;
  p->nAllocLength = newCap;
  Release();
  m_pchData = p->data();
}

void CString::AssignCopy(LPCSTR pch, int nLen) {
  if (nLen <= 0) {
    Empty();
    return;
  }
  // Assigning from our own text, as in s = (LPCSTR)s + 2, would make memcpy overlap. The temporary
  // has its own buffer, which is then moved in.
  if (pch >= m_pchData && pch <= m_pchData + GetLength()) {  // part of ourselves
    CString tmp(pch, nLen);
    *this = static_cast<CString&&>(tmp);
    return;
  }
  // A buffer that is large enough is reused, so a shorter text does not reduce the capacity.
  if (nLen > GetData()->nAllocLength) AllocBuffer(nLen);
  // Still on the shared block here means the allocation failed; the string stays empty and the
  // block is not written.
  if (m_pchData == EmptyData()) return;
  memcpy(m_pchData, pch, (size_t)nLen);
  GetData()->nDataLength = nLen;
  m_pchData[nLen] = '\0';
}

void CString::AppendCopy(LPCSTR pch, int nLen) {
  if (nLen <= 0) return;
  // For s += s, Reserve could free the characters being appended, so they are copied out first and
  // the second call sees a foreign pointer.
  if (pch >= m_pchData && pch <= m_pchData + GetLength()) {
    CString tmp(pch, nLen);
    AppendCopy(tmp.m_pchData, nLen);
    return;
  }
  int len = GetLength();
  Reserve(len + nLen);
  // If the buffer could not grow, the whole append is dropped and the old text stays intact.
  if (GetData()->nAllocLength < len + nLen) return;
  memcpy(m_pchData + len, pch, (size_t)nLen);
  GetData()->nDataLength = len + nLen;
  m_pchData[len + nLen] = '\0';
}

// Keeps the private buffer and its capacity for later use; only Release gives the memory back.
void CString::Empty() {
  if (m_pchData == EmptyData()) return;
  GetData()->nDataLength = 0;
  m_pchData[0] = '\0';
}

void CString::SetAt(int nIndex, char ch) {
  // An index equal to the length is refused too, which protects the terminator and, since its
  // length is 0, the shared block.
  if (nIndex >= 0 && nIndex < GetLength()) m_pchData[nIndex] = ch;
}

CString& CString::operator=(const CString& s) {
  if (this != &s) AssignCopy(s.m_pchData, s.GetLength());
  return *this;
}

CString& CString::operator=(CString&& s) noexcept {
  // Without this test a self-move would free the very buffer it is about to take over.
  if (this != &s) {
    Release();
    m_pchData = s.m_pchData;
    s.m_pchData = EmptyData();
  }
  return *this;
}

CString& CString::operator=(char ch) {
  // ch has no terminator behind it, so the length is passed explicitly.
  AssignCopy(&ch, 1);
  return *this;
}

CString& CString::operator=(LPCSTR psz) {
  if (psz && IS_INTRESOURCE(psz)) {
    LoadString((UINT)(UINT_PTR)psz);
    return *this;
  }
  // A null pointer clears the string, the same as "".
  AssignCopy(psz, psz ? (int)strlen(psz) : 0);
  return *this;
}

CString& CString::operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }

CString& CString::operator+=(const CString& s) {
  AppendCopy(s.m_pchData, s.GetLength());
  return *this;
}

CString& CString::operator+=(char ch) {
  AppendCopy(&ch, 1);
  return *this;
}

CString& CString::operator+=(LPCSTR psz) {
  if (psz) AppendCopy(psz, (int)strlen(psz));
  return *this;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char ch) {
  CString r(a);
  r += ch;
  return r;
}
CString operator+(char ch, const CString& a) {
  CString r(ch);
  r += a;
  return r;
}
CString operator+(const CString& a, LPCSTR b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(LPCSTR a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}

// A start past the end makes this count negative; the two-argument form turns that into 0.
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst)); }

CString CString::Mid(int nFirst, int nCount) const {
  int len = GetLength();
  if (nFirst < 0) nFirst = 0;
  if (nCount < 0) nCount = 0;
  // The start is limited first, so len - nFirst cannot be negative. For "Hello", Mid(3, 10) cuts
  // the count to 5 - 3 = 2 and gives "lo".
  if (nFirst > len) nFirst = len;
  if (nCount > len - nFirst) nCount = len - nFirst;
  return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount > GetLength()) nCount = GetLength();
  return CString(m_pchData, nCount);
}

CString CString::Right(int nCount) const {
  if (nCount < 0) nCount = 0;
  if (nCount > GetLength()) nCount = GetLength();
  return CString(m_pchData + GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR pszCharSet) const { return Left((int)strspn(m_pchData, pszCharSet)); }

CString CString::SpanExcluding(LPCSTR pszCharSet) const { return Left((int)strcspn(m_pchData, pszCharSet)); }

void CString::MakeUpper() {
  if (GetLength()) CharUpperBuffA(m_pchData, (DWORD)GetLength());
}

void CString::MakeLower() {
  if (GetLength()) CharLowerBuffA(m_pchData, (DWORD)GetLength());
}

void CString::MakeReverse() {
  // An empty string gives j = -1, so the loop does not run and the shared block is not touched.
  for (int i = 0, j = GetLength() - 1; i < j; ++i, --j) {
    char c = m_pchData[i];
    m_pchData[i] = m_pchData[j];
    m_pchData[j] = c;
  }
}

int CString::Replace(char chOld, char chNew) {
  int n = 0;
  // Equal characters report 0 replacements, even if the character occurs.
  if (chOld == chNew) return 0;
  for (int i = 0; i < GetLength(); ++i)
    if (m_pchData[i] == chOld) {
      m_pchData[i] = chNew;
      ++n;
    }
  return n;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew) {
  int oldLen = pszOld ? (int)strlen(pszOld) : 0;
  // An empty search text would match at every position without moving p forward, so it is refused.
  if (oldLen == 0) return 0;
  int newLen = pszNew ? (int)strlen(pszNew) : 0;
  // The result is built apart, so inserted text is not searched again and both arguments may point
  // into this string. Replacing "X" by "YY" in "aXbX" appends "a", "YY", "b", "YY" and returns 2.
  CString out;
  int n = 0;
  LPCSTR p = m_pchData;
  LPCSTR end = m_pchData + GetLength();
  while (p < end) {
    LPCSTR hit = strstr(p, pszOld);
    if (!hit) break;
    out.AppendCopy(p, (int)(hit - p));
    out.AppendCopy(pszNew, newLen);
    p = hit + oldLen;
    ++n;
  }
  if (n == 0) return 0;
  out.AppendCopy(p, (int)(end - p));
  *this = static_cast<CString&&>(out);
  return n;
}

int CString::Remove(char ch) {
  int len = GetLength(), j = 0;
  // j never passes i, so the kept characters can be packed in place. Removing '-' from "a-b-"
  // leaves j = 2 and returns 2.
  for (int i = 0; i < len; ++i)
    if (m_pchData[i] != ch) m_pchData[j++] = m_pchData[i];
  if (j != len) {
    GetData()->nDataLength = j;
    m_pchData[j] = '\0';
  }
  return len - j;
}

int CString::Insert(int nIndex, char ch) {
  char s[2] = {ch, 0};
  return Insert(nIndex, s);
}

int CString::Insert(int nIndex, LPCSTR psz) {
  if (nIndex < 0) nIndex = 0;
  if (nIndex > GetLength()) nIndex = GetLength();
  // Out-of-range positions have been moved to the nearest end. Building in r keeps psz readable
  // even when it points into this string.
  CString r = Left(nIndex);
  r += psz;
  r += m_pchData + nIndex;
  *this = static_cast<CString&&>(r);
  return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
  int len = GetLength();
  if (nIndex < 0) nIndex = 0;
  if (nCount > 0 && nIndex < len) {
    if (nCount > len - nIndex) nCount = len - nIndex;
    // The added 1 moves the terminator with the tail. Delete(1, 2) on "abcdef" moves 6 - 1 - 2 + 1
    // = 4 bytes and leaves "adef".
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, (size_t)(len - nIndex - nCount + 1));
    GetData()->nDataLength = len - nCount;
  }
  return GetLength();
}

void CString::TrimRight() { TrimRight(" \t\r\n\v\f"); }
void CString::TrimRight(char chTarget) {
  char s[2] = {chTarget, 0};
  TrimRight(s);
}
void CString::TrimRight(LPCSTR pszTargets) {
  int len = GetLength();
  while (len > 0 && strchr(pszTargets, m_pchData[len - 1])) --len;
  // Writing only after a real change keeps the shared block untouched.
  if (len != GetLength()) {
    GetData()->nDataLength = len;
    m_pchData[len] = '\0';
  }
}
void CString::TrimLeft() { TrimLeft(" \t\r\n\v\f"); }
void CString::TrimLeft(char chTarget) {
  char s[2] = {chTarget, 0};
  TrimLeft(s);
}
void CString::TrimLeft(LPCSTR pszTargets) {
  int i = 0, len = GetLength();
  while (i < len && strchr(pszTargets, m_pchData[i])) ++i;
  // The characters are counted first so that the tail moves just once.
  if (i) Delete(0, i);
}

int CString::Find(char ch, int nStart) const {
  if (nStart < 0 || nStart >= GetLength()) return -1;
  const char* p = strchr(m_pchData + nStart, ch);
  // strchr finds the terminator when asked for NUL; testing ch turns that into -1.
  return (p && ch) ? (int)(p - m_pchData) : -1;
}

int CString::Find(LPCSTR pszSub, int nStart) const {
  // A start equal to the length is allowed here, unlike in the character search, because an empty
  // pszSub matches at the end.
  if (!pszSub || nStart < 0 || nStart > GetLength()) return -1;
  const char* p = strstr(m_pchData + nStart, pszSub);
  return p ? (int)(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
  const char* p = strrchr(m_pchData, ch);
  return (p && ch) ? (int)(p - m_pchData) : -1;
}

int CString::FindOneOf(LPCSTR pszCharSet) const {
  const char* p = strpbrk(m_pchData, pszCharSet);
  return p ? (int)(p - m_pchData) : -1;
}

void CString::FormatV(LPCSTR pszFormat, va_list argList) {
  va_list copy;
  // Measuring uses up an argument list, so it runs on a copy and argList stays fresh for the real
  // pass.
  va_copy(copy, argList);
  int n = vsnprintf(nullptr, 0, pszFormat, copy);
  va_end(copy);
  // Covers both a formatting error and a result with no characters.
  if (n <= 0) {
    Empty();
    return;
  }
  // Formatting into a separate buffer lets an argument point into this string, as in
  // s.Format("%s!", (LPCSTR)s).
  CString r;
  r.AllocBuffer(n);
  if (r.m_pchData == EmptyData()) {
    Empty();
    return;
  }
  vsnprintf(r.m_pchData, (size_t)n + 1, pszFormat, argList);
  *this = static_cast<CString&&>(r);
}

void CString::Format(LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  FormatV(pszFormat, ap);
  va_end(ap);
}

void CString::Format(UINT nFormatID, ...) {
  CString fmt;
  fmt.LoadString(nFormatID);
  va_list ap;
  va_start(ap, nFormatID);
  FormatV(fmt, ap);
  va_end(ap);
}

// FormatMessage takes the system's %1..%n inserts.
void CString::FormatMessage(LPCSTR pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  LPSTR buf = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores its own buffer's address in buf, hence
  // the cast of &buf. That memory must go back through LocalFree once the text is copied.
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, pszFormat, 0, 0,
                             reinterpret_cast<LPSTR>(&buf), 0, &ap);
  va_end(ap);
  if (n && buf) *this = buf; else Empty();
  if (buf) LocalFree(buf);
}

void CString::FormatMessage(UINT nFormatID, ...) {
  CString fmt;
  fmt.LoadString(nFormatID);
  va_list ap;
  va_start(ap, nFormatID);
  LPSTR buf = nullptr;
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER, (LPCSTR)fmt, 0, 0,
                             reinterpret_cast<LPSTR>(&buf), 0, &ap);
  va_end(ap);
  if (n && buf) *this = buf; else Empty();
  if (buf) LocalFree(buf);
}

BOOL CString::LoadString(UINT nID) {
  // String resources hold at most 4095 characters; grow until the text fits.
  char small[256];
  int n = ::LoadStringA(AfxGetResourceHandle(), nID, small, (int)sizeof(small));
  if (n <= 0) {
    Empty();
    return FALSE;
  }
  // LoadStringA cuts long text without an error, so a count of 255 may mean a truncated string;
  // only a smaller count proves that it all fitted.
  if (n < (int)sizeof(small) - 1) {
    AssignCopy(small, n);
    return TRUE;
  }
  for (int size = 1024; size <= 65536; size *= 2) {
    CString r;
    LPSTR p = r.GetBuffer(size);
    n = ::LoadStringA(AfxGetResourceHandle(), nID, p, size + 1);
    r.ReleaseBuffer(n > 0 ? n : 0);
    // The buffer has room for size characters plus the terminator, so a count below size means
    // nothing was cut. Otherwise r is dropped and the next round doubles the size.
    if (n < size) {
      *this = static_cast<CString&&>(r);
      return TRUE;
    }
  }
  return TRUE;
}

void CString::AnsiToOem() {
  if (GetLength()) CharToOemBuffA(m_pchData, m_pchData, (DWORD)GetLength());
}

void CString::OemToAnsi() {
  if (GetLength()) OemToCharBuffA(m_pchData, m_pchData, (DWORD)GetLength());
}

// Keeps the current text and hands out the buffer itself. A caller that changes the length must
// call ReleaseBuffer afterwards, because the stored length is not updated by writing.
LPSTR CString::GetBuffer(int nMinBufLength) {
  if (nMinBufLength < 0) nMinBufLength = 0;
  if (m_pchData == EmptyData() || nMinBufLength > GetData()->nAllocLength) {
    int len = GetLength();
    // Always give a private buffer, even for an empty string, since the caller writes to it.
    int cap = nMinBufLength > len ? nMinBufLength : len;
    // GetBuffer(0) on an empty string thus still gets a heap block.
    if (cap < 1) cap = 1;
    CStringData* p = static_cast<CStringData*>(malloc(sizeof(CStringData) + (size_t)cap + 1));
    if (!p) return m_pchData;
    memcpy(p->data(), m_pchData, (size_t)len + 1);
    p->nDataLength = len;
    p->nAllocLength = cap;
    p->data()[cap] = '\0';
    Release();
    m_pchData = p->data();
  }
  return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
  if (m_pchData == EmptyData()) return;
  // A negative length means measure the text; the scan stops at the capacity if the caller left no
  // terminator.
  if (nNewLength < 0) nNewLength = (int)strnlen(m_pchData, (size_t)GetData()->nAllocLength);
  if (nNewLength > GetData()->nAllocLength) nNewLength = GetData()->nAllocLength;
  GetData()->nDataLength = nNewLength;
  m_pchData[nNewLength] = '\0';
}

// Sets the length at once, so characters beyond the old text count as content before the caller
// has filled them.
LPSTR CString::GetBufferSetLength(int nNewLength) {
  if (nNewLength < 0) nNewLength = 0;
  GetBuffer(nNewLength);
  if (m_pchData != EmptyData()) {
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = '\0';
  }
  return m_pchData;
}

// Copies into a buffer of exact size. A string with spare capacity but no text goes back to the
// shared block.
void CString::FreeExtra() {
  if (m_pchData != EmptyData() && GetLength() < GetData()->nAllocLength) {
    CString tmp(m_pchData, GetLength());
    *this = static_cast<CString&&>(tmp);
  }
}

BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep) {
  rString.Empty();
  if (!lpszFullString) return FALSE;
  // Skips one separator per step. In "a,b,c", index 2 stops at "c", while index 3 runs out of
  // separators and returns FALSE.
  while (iSubString--) {
    lpszFullString = strchr(lpszFullString, chSep);
    if (!lpszFullString) return FALSE;
    ++lpszFullString;
  }
  LPCSTR end = strchr(lpszFullString, chSep);
  int n = end ? (int)(end - lpszFullString) : (int)strlen(lpszFullString);
  // An empty field still succeeds: index 1 of "a,,c" returns TRUE with an empty string.
  rString = CString(lpszFullString, n);
  return TRUE;
}

// Replaces %1 (and %2) in a string resource.
static void FormatStrings(CString& rString, UINT nIDS, LPCSTR const* rglpsz, int nString) {
  CString fmt;
  fmt.LoadString(nIDS);
  CString out;
  for (LPCSTR p = fmt; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      int i = p[1] - '1';
      // A placeholder without an argument disappears: with two strings, %3 gives i = 2 and adds
      // nothing.
      if (i < nString && rglpsz[i]) out += rglpsz[i];
      ++p;
    } else {
      out += *p;
    }
  }
  // Assigned last, so the inserted strings may point into rString.
  rString = out;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) { FormatStrings(rString, nIDS, &lpsz1, 1); }

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  LPCSTR a[2] = {lpsz1, lpsz2};
  FormatStrings(rString, nIDS, a, 2);
}
