// Tests of the class library's core: CString editing and buffers, collections with
// POSITION, CTime and the run-time class records.
#include <gtest/gtest.h>

#include "afxtempl.h"
#include "afxwin.h"

// Pins down the behaviour that callers of the class library rely on, mostly at its edges:
// positions past the end, elements or text passed back into their own container, and failed
// lookups. Each test builds its own objects and then edits them step by step, so later
// expectations depend on the earlier lines of the same test. The string tests check text, length
// and buffer access together, and the collection tests follow POSITION values through insertions
// and removals. The remaining tests cover time conversions, run-time class records and rectangle
// arithmetic.
TEST(CStringTest, BuildAndCompare) {
  CString a("abc"), b = a, c('x', 3);
  EXPECT_EQ(3, a.GetLength());
  EXPECT_TRUE(a == b);
  EXPECT_STREQ("xxx", c);
  b += "def";
  EXPECT_STREQ("abc", a) << "copies do not share storage";
  EXPECT_STREQ("abcdef", b);
  EXPECT_STREQ("abcdefxxx", b + c);
  EXPECT_STREQ("-abc", '-' + a);
  EXPECT_EQ(0, a.CompareNoCase("ABC"));
  EXPECT_LT(a.Compare("abd"), 0);
  CString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ("", empty);
  a = a;  // self-assignment keeps the text
  EXPECT_STREQ("abc", a);
  a = (LPCSTR)a + 1;  // assigning from its own characters
  EXPECT_STREQ("bc", a);
}

// Each row gives an input, a switch branch to run on it and the expected text. The op number is
// printed on failure, since the rows share one assertion.
TEST(CStringTest, EditingTable) {
  struct Case {
    const char* in;
    int op;
    const char* out;
  } cases[] = {
      {"  hi  ", 0, "hi  "},       {"  hi  ", 1, "  hi"},      {"a.b.c", 2, "a_b_c"},
      {"aXXbXX", 3, "a--b--"},     {"aab", 4, "b"},            {"hello", 5, "hel"},
      {"hello", 6, "heLLo"},       {"Hello", 7, "HELLO"},      {"abc", 8, "cba"},
      {"abc", 9, "a12bc"},         {"xxabcxx", 10, "abc"},
  };
  for (const Case& c : cases) {
    CString s(c.in);
    switch (c.op) {
      case 0: s.TrimLeft(); break;
      case 1: s.TrimRight(); break;
      case 2: s.Replace('.', '_'); break;
      case 3: EXPECT_EQ(2, s.Replace("XX", "--")); break;
      case 4: EXPECT_EQ(2, s.Remove('a')); break;
      // The count may run past the end: from index 3 of "hello" only two characters remain, and
      // both go.
      case 5: s.Delete(3, 10); break;
      // Index 99 lies outside the five characters, so that call must leave the text alone.
      case 6: s.SetAt(2, 'L'); s.SetAt(3, 'L'); s.SetAt(99, '!'); break;
      case 7: s.MakeUpper(); break;
      case 8: s.MakeReverse(); break;
      case 9: s.Insert(1, "12"); break;
      case 10: s.TrimLeft('x'); s.TrimRight("x"); break;
    }
    EXPECT_STREQ(c.out, s) << "case " << c.op;
  }
}

TEST(CStringTest, SubstringsAndSearch) {
  CString s("C:\\games\\elite.dsk");
  // "C:\" takes indexes 0 to 2 and "games" 3 to 7, so the last backslash is at 8 and the file name
  // starts at 9.
  EXPECT_EQ(8, s.ReverseFind('\\'));
  EXPECT_STREQ("elite.dsk", s.Mid(9));
  EXPECT_STREQ("games", s.Mid(3, 5));
  // Starts and counts beyond the text are clipped: the result is empty here and the whole string
  // for Left(1000).
  EXPECT_STREQ("", s.Mid(100));
  EXPECT_STREQ("C:", s.Left(2));
  EXPECT_STREQ(s, s.Left(1000));
  EXPECT_STREQ("dsk", s.Right(3));
  EXPECT_EQ(9, s.Find("elite"));
  // The only match begins at 9, so a search starting at 10 misses it.
  EXPECT_EQ(-1, s.Find("elite", 10));
  EXPECT_EQ(-1, s.Find('x'));
  EXPECT_EQ(-1, s.Find('C', 100));
  EXPECT_EQ(1, s.FindOneOf(":\\"));
  // The span is the leading run of characters found in the set; it stops at the 'g' of "games".
  EXPECT_STREQ("C:\\", s.SpanIncluding("C:\\"));
  EXPECT_STREQ("C:\\games\\elite", s.SpanExcluding("."));
  CString part;
  EXPECT_TRUE(AfxExtractSubString(part, "a|bb|c", 1, '|'));
  EXPECT_STREQ("bb", part);
  // Fields count from zero, so three fields end at index 2.
  EXPECT_FALSE(AfxExtractSubString(part, "a|bb|c", 3, '|'));
}

TEST(CStringTest, FormatAndOem) {
  CString s;
  s.Format("%s-%04d-%c", "x", 42, 'z');
  EXPECT_STREQ("x-0042-z", s);
  CString big;
  // The width forces 500 characters, so Format has to size its buffer from the result.
  big.Format("%0500d", 7);
  EXPECT_EQ(500, big.GetLength());
  // OEM round trip of a Latin-1 letter (e acute) in the default code pages.
  CString t("caf\xe9");
  t.AnsiToOem();
  EXPECT_NE('\xe9', t[3]);
  t.OemToAnsi();
  EXPECT_STREQ("caf\xe9", t);
  EXPECT_FALSE(s.LoadString(65000));
  // s held "x-0042-z" before; a failed load empties it.
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, BufferWithEmbeddedNuls) {
  // A filter built the file-dialog way: '|' turned into NULs inside the buffer.
  CString filter("Disk images|*.dsk|All files|*.*||");
  int len = filter.GetLength();
  LPSTR p = filter.GetBuffer(0);
  for (int i = 0; i < len; ++i)
    if (p[i] == '|') p[i] = '\0';
  EXPECT_STREQ("Disk images", p);
  // "Disk images" is 11 characters plus its NUL, so the pattern starts at 12. It ends at 17, "All
  // files" fills 18 to 26, and the last pattern starts at 28.
  EXPECT_STREQ("*.dsk", p + 12);
  EXPECT_STREQ("*.*", p + 28);
  EXPECT_EQ('\0', p[len - 1]);
  // The length is passed because ReleaseBuffer without it measures up to the first NUL and would
  // keep only 11 characters.
  filter.ReleaseBuffer(len);
  EXPECT_EQ(len, filter.GetLength());

  CString s;
  LPSTR q = s.GetBuffer(260);
  strcpy(q, "written by the system");
  s.ReleaseBuffer();
  EXPECT_STREQ("written by the system", s);
  EXPECT_GE(s.GetAllocLength(), 260);
  s.FreeExtra();
  EXPECT_STREQ("written by the system", s);
  LPSTR r = s.GetBufferSetLength(3);
  EXPECT_STREQ("wri", r);
  s.ReleaseBuffer();
  EXPECT_STREQ("wri", s);
}

TEST(CollectionsTest, Arrays) {
  CStringArray a;
  a.Add("one");
  a.Add("three");
  a.InsertAt(1, "two");
  // Growing from three elements to index 4 makes five, with an empty string filling index 3.
  a.SetAtGrow(4, "five");
  ASSERT_EQ(5, a.GetSize());
  EXPECT_STREQ("two", a[1]);
  EXPECT_TRUE(a[3].IsEmpty());
  a.RemoveAt(3);
  a.RemoveAt(10);  // out of range: nothing happens
  EXPECT_EQ(4, a.GetSize());
  EXPECT_STREQ("five", a.GetAt(3));
  // The argument refers to storage that the insertion shifts or reallocates, so the value has to
  // survive that move.
  a.InsertAt(0, a[0]);  // element of the array itself
  EXPECT_STREQ("one", a[0]);
  EXPECT_STREQ("one", a[1]);
  CStringArray b;
  b.Copy(a);
  // The source is also the target: its five elements must be counted before it grows, giving ten.
  b.Append(b);
  EXPECT_EQ(10, b.GetSize());
  EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CStringArray)));
  EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CObject)));

  CDWordArray d;
  d.SetSize(3);
  d[2] = 7;
  EXPECT_EQ(7u, d.GetData()[2]);
  EXPECT_EQ(2, d.GetUpperBound());
  CUIntArray u;
  EXPECT_EQ(nullptr, u.GetData());
}

TEST(CollectionsTest, ListsWithPositions) {
  CPtrList l;
  int v[4] = {0, 1, 2, 3};
  POSITION p1 = l.AddTail(&v[1]);
  l.AddTail(&v[3]);
  l.AddHead(&v[0]);
  // p1 was taken before two more insertions and must still name the node of v[1]; this puts v[2]
  // between v[1] and v[3].
  l.InsertAfter(p1, &v[2]);
  ASSERT_EQ(4, l.GetCount());
  int expect = 0;
  for (POSITION pos = l.GetHeadPosition(); pos;) EXPECT_EQ(&v[expect++], l.GetNext(pos));
  EXPECT_EQ(l.Find(&v[2]), l.FindIndex(2));
  l.RemoveAt(l.Find(&v[2]));
  EXPECT_EQ(nullptr, l.Find(&v[2]));
  EXPECT_EQ(&v[3], l.RemoveTail());
  EXPECT_EQ(&v[0], l.RemoveHead());
  EXPECT_EQ(1, l.GetCount());
  POSITION back = l.GetTailPosition();
  // GetPrev returns the current element and then steps back, so with one element left the position
  // becomes null.
  EXPECT_EQ(&v[1], l.GetPrev(back));
  EXPECT_EQ(nullptr, back);

  CTypedPtrList<CPtrList, int*> typed;
  typed.AddTail(&v[2]);
  EXPECT_EQ(2, *typed.GetHead());
  CList<CString, LPCSTR> names;
  names.AddTail("b");
  names.AddHead("a");
  EXPECT_STREQ("a", names.GetHead());
  EXPECT_NE(nullptr, names.Find("b"));
}

TEST(CollectionsTest, Maps) {
  CMapStringToPtr m;
  int x = 1, y = 2;
  m.SetAt("x", &x);
  m["y"] = &y;
  // Setting an existing key replaces its value, so the count stays at two.
  m.SetAt("x", &y);
  EXPECT_EQ(2, m.GetCount());
  void* p = nullptr;
  EXPECT_TRUE(m.Lookup("x", p));
  EXPECT_EQ(&y, p);
  EXPECT_FALSE(m.Lookup("z", p));
  int seen = 0;
  // Only the number of visits is checked, as a map promises no order.
  for (POSITION pos = m.GetStartPosition(); pos;) {
    CString k;
    void* val;
    m.GetNextAssoc(pos, k, val);
    ++seen;
  }
  EXPECT_EQ(2, seen);
  EXPECT_TRUE(m.RemoveKey("x"));
  EXPECT_FALSE(m.RemoveKey("x"));
  EXPECT_EQ(1, m.GetCount());
  CMap<int, int, CString, LPCSTR> im;
  im[3] = "three";
  CString s;
  EXPECT_TRUE(im.Lookup(3, s));
  EXPECT_STREQ("three", s);
}

TEST(CTimeTest, FieldsAndFormat) {
  // The harness runs with TZ=UTC.
  CTime t(2024, 2, 29, 13, 45, 30);
  EXPECT_EQ(2024, t.GetYear());
  EXPECT_EQ(2, t.GetMonth());
  EXPECT_EQ(29, t.GetDay());
  EXPECT_EQ(13, t.GetHour());
  EXPECT_EQ(45, t.GetMinute());
  EXPECT_EQ(30, t.GetSecond());
  EXPECT_EQ(5, t.GetDayOfWeek());  // Thursday
  EXPECT_STREQ("2024-02-29 13:45:30", t.Format("%Y-%m-%d %H:%M:%S"));
  // The sum crosses the leap day: 29 February 13:45:30 becomes 1 March 15:48:34.
  CTime later = t + CTimeSpan(1, 2, 3, 4);
  CTimeSpan d = later - t;
  EXPECT_EQ(1, d.GetDays());
  EXPECT_EQ(2, d.GetHours());
  EXPECT_STREQ("1 02:03:04", d.Format("%D %H:%M:%S"));
  SYSTEMTIME st = {};
  ASSERT_TRUE(t.GetAsSystemTime(st));
  EXPECT_EQ(CTime(st), t);
  // DOS date 2024-02-29 and time 13:45:30.
  WORD dosDate = (WORD)(((2024 - 1980) << 9) | (2 << 5) | 29);
  // DOS time stores seconds in steps of two, so 15 stands for 30.
  WORD dosTime = (WORD)((13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(t, CTime(dosDate, dosTime));
  EXPECT_GT(CTime::GetCurrentTime(), t);
}

// CShape can be created through its class record while CCircle is only identifiable, which gives
// the test both kinds.
class CShape : public CObject {
  DECLARE_DYNCREATE(CShape)
};
IMPLEMENT_DYNCREATE(CShape, CObject)
class CCircle : public CShape {
  DECLARE_DYNAMIC(CCircle)
};
IMPLEMENT_DYNAMIC(CCircle, CShape)

TEST(RuntimeClassTest, KindsAndCreation) {
  CCircle c;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_FALSE(c.IsKindOf(RUNTIME_CLASS(CStringArray)));
  EXPECT_STREQ("CCircle", c.GetRuntimeClass()->m_lpszClassName);
  CObject* o = RUNTIME_CLASS(CShape)->CreateObject();
  ASSERT_NE(nullptr, o);
  EXPECT_TRUE(o->IsKindOf(RUNTIME_CLASS(CShape)));
  // The object is a plain CShape, so a cast down to CCircle must give null.
  EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CCircle, o));
  delete o;
  EXPECT_EQ(nullptr, RUNTIME_CLASS(CCircle)->CreateObject()) << "dynamic only: no creation";
  EXPECT_EQ(RUNTIME_CLASS(CCircle), CRuntimeClass::FromName("CCircle"));
  EXPECT_EQ(nullptr, CRuntimeClass::FromName("CNothing"));
}

TEST(GeometryTest, RectPointSize) {
  CRect r(10, 20, 110, 70);
  EXPECT_EQ(100, r.Width());
  EXPECT_EQ(50, r.Height());
  EXPECT_EQ(CPoint(60, 45), r.CenterPoint());
  r.OffsetRect(CPoint(-10, -20));
  EXPECT_EQ(CRect(0, 0, 100, 50), r);
  r.DeflateRect(10, 5);
  EXPECT_EQ(CRect(10, 5, 90, 45), r);
  EXPECT_TRUE(r.PtInRect(CPoint(10, 5)));
  // The right and bottom edges are outside the rectangle, while (10, 5) on the left and top edges
  // is inside.
  EXPECT_FALSE(r.PtInRect(CPoint(90, 45)));
  // The intersection takes the larger left and top, 50 and 5, and the smaller right and bottom, 90
  // and 10.
  CRect i = r & CRect(50, 0, 200, 10);
  EXPECT_EQ(CRect(50, 5, 90, 10), i);
  CRect n(5, 5, 1, 1);
  n.NormalizeRect();
  EXPECT_EQ(CRect(1, 1, 5, 5), n);
  EXPECT_EQ(CSize(3, 4), CPoint(4, 6) - CPoint(1, 2));
  // These sizes let a CRect array serve as RECTs and a CString occupy one pointer, with no extra
  // members.
  EXPECT_EQ(sizeof(RECT), sizeof(CRect));
  EXPECT_EQ(sizeof(void*), sizeof(CString));
}
