// afx.h - core of our class-library stand-in: the object model (CObject, CRuntimeClass),
// CString, CTime/CTimeSpan, the collection classes and the debugging macros.
// Everything with a window lives in afxwin.h.  Included by every user of the class library;
// implemented in afx_object.cpp, afx_string.cpp, afx_time.cpp and afx_coll.cpp.
// ANSI only: TCHAR is char throughout.
#ifndef TB_AFX_H
#define TB_AFX_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <tchar.h>
#include <stdarg.h>
#include <stddef.h>
#include <string.h>
#include <time.h>

// ---------------------------------------------------------------------------------------------
// Debugging helpers: checks and tracing compile to nothing (VERIFY still evaluates).
#define ASSERT(f) ((void)0)
// The argument is dropped unevaluated, so no AssertValid override is ever reached through this
// macro and p may be any text at all.
#define ASSERT_VALID(p) ((void)0)
#define ASSERT_KINDOF(cls, p) ((void)0)
// Unlike ASSERT, the expression still runs once and only its result is thrown away. A call whose
// side effect matters therefore belongs here; inside ASSERT it would vanish.
#define VERIFY(f) ((void)(f))
#define DEBUG_ONLY(f) ((void)0)
// An empty body is enough: TRACE names this function in a branch that is never taken, but the
// compiler still needs a declaration to check the call against.
inline void AfxTrace(LPCSTR, ...) {}
// The caller's parenthesised arguments follow the expansion, so TRACE("%d", n) becomes 1 ? (void)0
// : ::AfxTrace("%d", n). The arguments are compiled but never evaluated, and no variadic macro is
// needed.
#define TRACE 1 ? (void)0 : ::AfxTrace
// The numbered forms discard their arguments in the preprocessor, so unlike TRACE they do not even
// check that the names in them exist.
#define TRACE0(s) ((void)0)
#define TRACE1(s, a) ((void)0)
#define TRACE2(s, a, b) ((void)0)
#define TRACE3(s, a, b, c) ((void)0)
#define AFXAPI
// A function taking '...' needs the caller to clear the stack, since only the caller knows how
// much it pushed; __cdecl fixes that whatever the project's default convention is.
#define AFX_CDECL __cdecl
#define AFX_DATA
#define AFX_CORE_DATA
#define AFX_STATIC static
#define AFX_STATIC_DATA static
#define AFX_INLINE inline
#define AFX_NOVTABLE
#define AFX_MANAGE_STATE(p) ((void)0)
// Mentions the argument so that the compiler does not warn about it; the argument must be a real
// expression, as it is still compiled.
#define UNUSED(x) ((void)(x))
#define UNUSED_ALWAYS(x) ((void)(x))
// Works on true arrays only. On a pointer, such as an array parameter, it divides the pointer's
// size by the element's size and gives a wrong count.
#define _countof_afx(a) (sizeof(a) / sizeof((a)[0]))

// An empty type that exists only to be pointed at: POSITION becomes an opaque handle that the
// compiler will not mix with integers or other pointers.
struct __POSITION {};
typedef __POSITION* POSITION;
// All bits set, which keeps it distinct from a null POSITION.
#define BEFORE_START_POSITION ((POSITION)-1L)

class CObject;
class CString;

// ---------------------------------------------------------------------------------------------
// Run-time class records.
struct CRuntimeClass {
  // Filled by the IMPLEMENT macros with the stringised class name, without any namespace.
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  // 0xFFFF for classes made with the DYNAMIC and DYNCREATE macros; IMPLEMENT_SERIAL stores the
  // number it is given.
  UINT m_wSchema;
  // Null for classes made with IMPLEMENT_DYNAMIC, which therefore have no factory.
  CObject* (*m_pfnCreateObject)();
  // Holds the address of the base's record, so the records form a chain from a class up towards
  // CObject.
  CRuntimeClass* m_pBaseClass;

  CObject* CreateObject();
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  // Looks a class up by name among the classes made with IMPLEMENT_* (null when unknown).
  static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

// Links every run-time class into one list so FromName can find it.
struct AFX_CLASSINIT {
  // The constructor is called for its side effect. Each IMPLEMENT macro defines one static object
  // of this type, so registration happens during static initialisation; code running in another
  // file's static initialisers cannot count on a class being listed yet.
  explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

// RUNTIME_CLASS(CObject) becomes &CObject::classCObject. The name is pasted onto "class", so it
// must be a plain, unqualified name. The cast only fits the non-const pointers used by the
// interface: the record is a const object and must not be written through it.
#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

// Leaves the class in its public section, so members declared after the macro need their own
// access specifier. The override makes compilation fail unless a base class has the virtual
// GetRuntimeClass.
#define DECLARE_DYNAMIC(class_name) \
 public:                            \
  static const CRuntimeClass class##class_name; \
  virtual CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

// Declares nothing beyond DYNCREATE; the two kinds differ only in the schema number given to the
// IMPLEMENT macro.
#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

// The initialiser is positional and must follow the field order of CRuntimeClass. Use it in one
// source file per class, since it defines the static record and GetRuntimeClass; a second use
// would define them twice.
#define _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)              \
  const CRuntimeClass class_name::class##class_name = {                                    \
      #class_name, (int)sizeof(class_name), wSchema, pfnNew,                               \
      RUNTIME_CLASS(base_class_name)};                                                     \
  static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                      \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// The class needs a usable default constructor and must not be abstract. The factory returns a
// plain new object, which the caller has to delete.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                         \
  CObject* class_name::CreateObject() { return new class_name; }                \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                   \
  CObject* class_name::CreateObject() { return new class_name; }                \
  _IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// An unchecked cast: the caller must already know the object's class. Use DYNAMIC_DOWNCAST when it
// is in doubt.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
#define DYNAMIC_DOWNCAST(class_name, object) \
  ((class_name*)AfxDynamicDownCast(RUNTIME_CLASS(class_name), object))

// Root of the object model. A class takes part by deriving from it and using a matching DECLARE
// and IMPLEMENT pair; without the pair it inherits GetRuntimeClass and reports its base's record.
class CObject {
 public:
  static const CRuntimeClass classCObject;
  virtual CRuntimeClass* GetRuntimeClass() const;
  // Virtual so that an object held as CObject*, which is what the factories return, can be deleted
  // through that pointer with its full destructor run.
  virtual ~CObject() {}
  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  virtual void AssertValid() const {}

 protected:
  CObject() {}

 private:
  // Deleting the copy operations here also removes the implicit ones of derived classes, so these
  // objects travel by pointer or reference.
  CObject(const CObject&) = delete;
  void operator=(const CObject&) = delete;
};

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);

// ---------------------------------------------------------------------------------------------
// CString: a counted, NUL-terminated ANSI string with value semantics.  The object is one
// pointer to its characters (a length and capacity header sits in front of them), so the
// buffer handed out by GetBuffer may hold embedded NULs (file-dialog filters) until
// ReleaseBuffer is told the length.  Pass (LPCSTR)str, never the object itself, to
// printf-style functions: a class with a copy constructor does not travel through '...'.
struct CStringData {
  // The length comes from this count and not from a search for NUL, so it can exceed strlen when
  // the text has embedded NULs.
  int nDataLength;
  int nAllocLength;
  // this + 1 steps over the header, two ints or 8 bytes: a header at address 1000 has its
  // characters at 1008. CString::GetData makes the opposite step.
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

class CString {
 public:
  CString();
  CString(const CString& s);
  CString(CString&& s) noexcept;
  CString(char ch, int nRepeat = 1);
  CString(LPCSTR psz);
  CString(LPCSTR pch, int nLength);
  CString(const unsigned char* psz);
  ~CString();

  int GetLength() const { return GetData()->nDataLength; }
  BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
  void Empty();
  // No range check. An index equal to the length reads the closing NUL; anything beyond that is
  // outside the string.
  char GetAt(int nIndex) const { return m_pchData[nIndex]; }
  char operator[](int nIndex) const { return m_pchData[nIndex]; }
  void SetAt(int nIndex, char ch);
  // Hands out the string's own buffer, not a copy. Do not keep the pointer past a change to the
  // string or its destruction.
  operator LPCSTR() const { return m_pchData; }

  CString& operator=(const CString& s);
  CString& operator=(CString&& s) noexcept;
  CString& operator=(char ch);
  CString& operator=(LPCSTR psz);
  CString& operator=(const unsigned char* psz);
  CString& operator+=(const CString& s);
  CString& operator+=(char ch);
  CString& operator+=(LPCSTR psz);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, char ch);
  friend CString operator+(char ch, const CString& a);
  friend CString operator+(const CString& a, LPCSTR b);
  friend CString operator+(LPCSTR a, const CString& b);

  // strcmp stops at the first NUL, so text after an embedded NUL is not compared, and psz must not
  // be null.
  int Compare(LPCSTR psz) const { return strcmp(m_pchData, psz); }
  int CompareNoCase(LPCSTR psz) const { return _stricmp(m_pchData, psz); }
  // Orders by the C runtime's current locale, so the result can differ from Compare.
  int Collate(LPCSTR psz) const { return strcoll(m_pchData, psz); }
  int CollateNoCase(LPCSTR psz) const { return _stricoll(m_pchData, psz); }

  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCSTR pszCharSet) const;
  CString SpanExcluding(LPCSTR pszCharSet) const;

  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  int Replace(char chOld, char chNew);
  int Replace(LPCSTR pszOld, LPCSTR pszNew);
  int Remove(char ch);
  int Insert(int nIndex, char ch);
  int Insert(int nIndex, LPCSTR psz);
  int Delete(int nIndex, int nCount = 1);

  void TrimRight();
  void TrimRight(char chTarget);
  void TrimRight(LPCSTR pszTargets);
  void TrimLeft();
  void TrimLeft(char chTarget);
  void TrimLeft(LPCSTR pszTargets);

  int Find(char ch) const { return Find(ch, 0); }
  int Find(char ch, int nStart) const;
  int Find(LPCSTR pszSub) const { return Find(pszSub, 0); }
  int Find(LPCSTR pszSub, int nStart) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR pszCharSet) const;

  void AFX_CDECL Format(LPCSTR pszFormat, ...);
  void AFX_CDECL Format(UINT nFormatID, ...);
  void FormatV(LPCSTR pszFormat, va_list argList);
  void AFX_CDECL FormatMessage(LPCSTR pszFormat, ...);
  void AFX_CDECL FormatMessage(UINT nFormatID, ...);

  // Loads a string resource (from the resource handle of the application); FALSE when missing.
  BOOL LoadString(UINT nID);

  void AnsiToOem();
  void OemToAnsi();

  // Buffer access.  GetBuffer keeps the characters and gives room for at least nMinBufLength;
  // ReleaseBuffer(-1) takes the length up to the first NUL, ReleaseBuffer(n) takes n as it is.
  LPSTR GetBuffer(int nMinBufLength);
  // With the eight characters "All\0*.*\0" in the buffer, ReleaseBuffer() keeps 3 and
  // ReleaseBuffer(8) keeps them all.
  void ReleaseBuffer(int nNewLength = -1);
  LPSTR GetBufferSetLength(int nNewLength);
  void FreeExtra();
  LPSTR LockBuffer() { return GetBuffer(0); }
  // Does not recount the length, so a caller that changed it through LockBuffer has to call
  // ReleaseBuffer.
  void UnlockBuffer() {}
  int GetAllocLength() const { return GetData()->nAllocLength; }

 private:
  char* m_pchData;
  // Steps back from the characters to the header without a null test. m_pchData must therefore
  // always point just behind a CStringData, even for an empty string.
  CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
  void AllocBuffer(int nLen);
  void Release();
  void AssignCopy(LPCSTR pch, int nLen);
  void AppendCopy(LPCSTR pch, int nLen);
  void Reserve(int nLen);
};

// These operators all go through Compare, so they are case-sensitive and share its stop at the
// first NUL.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// The operands are swapped, so the test is reversed too: "a" < b asks whether b compares greater
// than "a".
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }

// Resource handle used by CString::LoadString and the window classes (set by the application).
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstResource);
HINSTANCE AfxGetInstanceHandle();
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep = '\n');
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
BOOL AfxIsValidString(LPCSTR lpsz, int nLength = -1);
BOOL AfxIsValidAddress(const void* lp, UINT nBytes, BOOL bReadWrite = TRUE);

// ---------------------------------------------------------------------------------------------
// CTimeSpan and CTime: seconds as a 64-bit time_t, local time unless named otherwise.
class CTimeSpan {
 public:
  CTimeSpan() : m_timeSpan(0) {}
  CTimeSpan(time_t t) : m_timeSpan(t) {}
  // The cast makes the day product, and each sum built on it, 64-bit, so long spans do not
  // overflow an int. One day, 2 hours, 3 minutes and 4 seconds give 26 hours, 1563 minutes, then
  // 93784 seconds. Parts are not range-checked: 90 minutes simply counts as an hour and a half.
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + (time_t)24 * lDays))) {}
  LONG GetDays() const { return (LONG)(m_timeSpan / (24 * 3600)); }
  LONG GetTotalHours() const { return (LONG)(m_timeSpan / 3600); }
  // What is left after whole days: 93784 seconds are 26 total hours and 1 day, giving 2.
  // GetMinutes and GetSeconds subtract the next larger unit likewise, giving 3 and 4. Division
  // truncates towards zero, so a negative span yields parts that are negative or zero.
  int GetHours() const { return (int)(GetTotalHours() - GetDays() * 24); }
  LONG GetTotalMinutes() const { return (LONG)(m_timeSpan / 60); }
  int GetMinutes() const { return (int)(GetTotalMinutes() - GetTotalHours() * 60); }
  // LONG has 32 bits on Windows; for spans beyond 2147483647 seconds use GetTimeSpan.
  LONG GetTotalSeconds() const { return (LONG)m_timeSpan; }
  int GetSeconds() const { return (int)(GetTotalSeconds() - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_timeSpan; }
  CTimeSpan operator-(CTimeSpan o) const { return CTimeSpan(m_timeSpan - o.m_timeSpan); }
  CTimeSpan operator+(CTimeSpan o) const { return CTimeSpan(m_timeSpan + o.m_timeSpan); }
  const CTimeSpan& operator+=(CTimeSpan o) { m_timeSpan += o.m_timeSpan; return *this; }
  const CTimeSpan& operator-=(CTimeSpan o) { m_timeSpan -= o.m_timeSpan; return *this; }
  bool operator==(CTimeSpan o) const { return m_timeSpan == o.m_timeSpan; }
  bool operator!=(CTimeSpan o) const { return m_timeSpan != o.m_timeSpan; }
  bool operator<(CTimeSpan o) const { return m_timeSpan < o.m_timeSpan; }
  bool operator>(CTimeSpan o) const { return m_timeSpan > o.m_timeSpan; }
  bool operator<=(CTimeSpan o) const { return m_timeSpan <= o.m_timeSpan; }
  bool operator>=(CTimeSpan o) const { return m_timeSpan >= o.m_timeSpan; }
  // Formats with %D (days), %H, %M, %S and %%.
  CString Format(LPCSTR pFormat) const;

 private:
  time_t m_timeSpan;
};

class CTime {
 public:
  static CTime PASCAL GetCurrentTime();
  // Zero is the start of 1970 in UTC, a real time as well as the default, so the class has no
  // separate unset state.
  CTime() : m_time(0) {}
  CTime(time_t t) : m_time(t) {}
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  CTime(WORD wDosDate, WORD wDosTime, int nDST = -1);
  CTime(const SYSTEMTIME& st, int nDST = -1);
  CTime(const FILETIME& ft, int nDST = -1);

  time_t GetTime() const { return m_time; }
  // Broken-down time; null when the time cannot be represented.
  struct tm* GetGmtTm(struct tm* ptm = nullptr) const;
  struct tm* GetLocalTm(struct tm* ptm = nullptr) const;
  BOOL GetAsSystemTime(SYSTEMTIME& st) const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  // Negative when t is the later time. Two times give a span, while a time and a span give a time;
  // there is no operator for adding two times.
  CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  // Shifts by elapsed seconds, not by calendar: a one-day span is exactly 86400 seconds, so across
  // a daylight-saving change the local hour moves.
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  const CTime& operator+=(CTimeSpan s) { m_time += s.GetTimeSpan(); return *this; }
  const CTime& operator-=(CTimeSpan s) { m_time -= s.GetTimeSpan(); return *this; }
  // Comparisons use the raw seconds, so the time zone plays no part in them.
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

  // strftime formats in local time and in UTC.
  CString Format(LPCSTR pFormat) const;
  CString FormatGmt(LPCSTR pFormat) const;
  CString Format(UINT nFormatID) const;
  CString FormatGmt(UINT nFormatID) const;

 private:
  // Carries no zone; local time or UTC is chosen only when the value is broken down or formatted.
  time_t m_time;
};

// ---------------------------------------------------------------------------------------------
// Collections.
#include "afxcoll_impl.h"

#endif
