// Tests of the UI library's helper functions: tables for the pure functions (file-name
// checks, numeric comparison, token splitting, version texts, rectangle scaling, colours,
// display texts, numbers), dialog-template captions of both forms, executable time stamps of
// our own program and of crafted bad files, and in real windows the self-formatting dialog
// item text, the combo-box history, text shortening and the registry value helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "uihelpers.h"

// All tests share this one application object. The version test reads the message texts collected
// in its boxes, and the history and registry tests change its registry key, which stays changed
// for whatever runs after them.
static CTestApp theApp;

namespace {

// SetUp runs once before the first test, because the dialogs, strings and profile calls below need
// an initialised MFC. Googletest takes ownership of the registered environment and deletes it.
struct AppEnvironment : ::testing::Environment {
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Each row gives a text, whether it is a bare name or a path, and the rule set (kind). The flag
// matters: "dir\x" fails at index 3 as a name but passes as a path. A colon passes in "c:\x" yet
// fails in "c\x:y". The kinds -1 and 5 reject nothing, not even "any*".
TEST(FindInvalidFileNameChar, Kinds) {
  struct Case {
    const char* text;
    BOOL nameOnly;
    int kind;
    int pos;  // index of the offending character, -1 valid
  } cases[] = {
      {"", TRUE, 0, 0},           {" game", TRUE, 0, 0},        {"game.dsk", TRUE, 0, -1},
      {"a*b", FALSE, 1, 1},       {"a\"b", TRUE, 1, 1},         {"dir\\x", TRUE, 0, 3},
      {"dir\\x", FALSE, 0, -1},   {"c:\\x", FALSE, 0, -1},      {"c\\x:y", FALSE, 0, 3},
      {"a/b", TRUE, 1, 1},        {"a b", TRUE, 2, 1},          {" ab", FALSE, 2, 0},
      {"a.b", TRUE, 2, 1},        {"a.b", FALSE, 2, -1},        {"GAME.DSK", TRUE, 3, 4},
      {"GAME.DSK", FALSE, 3, -1}, {"A.B.C", FALSE, 4, 3},       {".BAS", FALSE, 3, 0},
      {"game", FALSE, 3, 0},      {"GAME-1", FALSE, 4, 4},      {"any*", TRUE, -1, -1},
      {"any*", TRUE, 5, -1},      {"", TRUE, -1, -1},
  };
  for (const Case& c : cases) {
    LPCSTR r = FindInvalidFileNameChar(c.text, c.nameOnly, c.kind);
    // A null result means valid and becomes -1. The empty text of kind 0 must therefore give a
    // pointer to its terminator, which is position 0, and not null.
    int pos = r ? (int)(r - c.text) : -1;
    EXPECT_EQ(c.pos, pos) << "'" << c.text << "' name " << c.nameOnly << " kind " << c.kind;
  }
}

// Digit runs compare by value, so "disk9" comes before "disk10" and "disk010" equals "disk10".
// Case decides between "a" and "B": ignoring it, a precedes b; otherwise 'a' (97) lies behind 'B'
// (66).
TEST(CompareNumericText, Table) {
  struct Case {
    const char* a;
    const char* b;
    BOOL noCase;
    int sign;
  } cases[] = {
      {"disk9", "disk10", FALSE, -1},
      {"disk10", "disk9", FALSE, 1},
      {"disk010", "disk10", FALSE, 0},
      {"a", "B", TRUE, -1},
      {"a", "B", FALSE, 1},
      {"Game", "game", TRUE, 0},
      {"x", "x1", FALSE, -1},
      // Runs far longer than any integer type: compared by length, then digit by digit.
      {"n99999999999999999999999999", "n100000000000000000000000000", FALSE, -1},
      {"n123456789012345678901234568", "n123456789012345678901234567", FALSE, 1},
      {"n0000000000000000000000000001", "n2", FALSE, -1},
      {"", "", FALSE, 0},
  };
  for (const Case& c : cases) {
    int r = CompareNumericText(c.a, c.b, c.noCase);
    // Only the sign counts. The expression reduces any positive result to 1 and any negative one
    // to -1, so the function may return whatever magnitude it likes.
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " vs " << c.b;
  }
}

// Separators are never merged here: "||" yields three empty tokens and even the empty text yields
// one. With quotes on, a quoted part keeps its blanks and joins the characters that touch it, so
// "b c"d becomes the token b cd.
TEST(SplitTokens, QuotesEmptyTokensAndLimit) {
  struct Case {
    const char* text;
    int max;
    BOOL quotes;
    std::vector<std::string> want;
  } cases[] = {
      {"a|b|", 10, FALSE, {"a", "b", ""}},
      {"||", 10, FALSE, {"", "", ""}},
      {"", 10, FALSE, {""}},
      {"run \"my game\" now", 10, TRUE, {"run", "my game", "now"}},
      {"a \"b c\"d", 10, TRUE, {"a", "b cd"}},
      {"\"\" x", 10, TRUE, {"", "x"}},
      // At the limit the rest, separators and all, stays in the last token.
      {"a|b|c|d", 2, FALSE, {"a", "b|c|d"}},
      {"a|b", 1, FALSE, {"a|b"}},
  };
  for (const Case& c : cases) {
    // The splitter takes a writable text, so it gets a copy of the literal. The + 1 includes the
    // terminator.
    std::vector<char> buf(c.text, c.text + strlen(c.text) + 1);
    // One slot more than the limit is allocated. It holds the guard pointer, which must still be
    // there after the call.
    std::vector<LPSTR> out((size_t)c.max + 1, nullptr);
    LPSTR guard = (LPSTR)"guard";
    out[(size_t)c.max] = guard;
    int n = SplitTokensEx(buf.data(), out.data(), c.max, c.quotes ? " " : "|", c.quotes);
    // This has to be an ASSERT: the loop below indexes the wanted tokens up to n and would run
    // past them if the counts differed.
    ASSERT_EQ((int)c.want.size(), n) << c.text;
    for (int i = 0; i < n; i++) EXPECT_EQ(c.want[(size_t)i], out[(size_t)i]) << c.text << " token " << i;
    EXPECT_EQ(guard, out[(size_t)c.max]) << "wrote past the array for " << c.text;
  }
  CStringArray arr;
  // The array variant must keep the empty token behind the last separator as well, hence three
  // entries for two letters.
  EXPECT_EQ(3, SplitString("a|b|", &arr, 20, "|"));
  ASSERT_EQ(3, (int)arr.GetSize());
  EXPECT_STREQ("", arr[2]);
}

TEST(FormatDllVersion, StripsOnlyBehindTheFirstDot) {
  struct Case {
    uint32_t major, minor, build;
    BOOL strip;
    const char* want;
  } cases[] = {
      {4, 71, 0, TRUE, "4.71"}, {1, 30, 0, TRUE, "1.3"},   {2, 0, 0, TRUE, "2"},
      {10, 0, 0, TRUE, "10"},   {20, 0, 0, TRUE, "20"},    {1, 3, 0, FALSE, "1.3.0"},
      {5, 0, 100, TRUE, "5.0.1"}, {0, 0, 0, TRUE, "0"},
  };
  for (const Case& c : cases) {
    UiDllVersion v;
    InitDllVersion(&v);
    v.dwMajorVersion = c.major;
    v.dwMinorVersion = c.minor;
    v.dwBuildNumber = c.build;
    EXPECT_STREQ(c.want, FormatDllVersionStr(&v, c.strip)) << c.major << "." << c.minor << "." << c.build;
  }
  UiDllVersion v;
  InitDllVersion(&v);
  v.dwMajorVersion = 20;
  // A caller's own format is stripped in the same way: it produces "20.00" first, and the zeros
  // and the dot then go.
  EXPECT_STREQ("20", FormatDllVersionStr(&v, TRUE, "%u.%02u"));
  // Three bytes hold just two characters and the terminator, so the unstripped "20.0.0" has to be
  // cut to "20".
  char small[3];
  EXPECT_STREQ("20", FormatDllVersion(&v, small, sizeof(small), FALSE));
}

// Pictures larger than the bounds shrink with their proportions kept, smaller ones grow only with
// the last flag. For 384x272 in 100x100 the width becomes 100 and the height 272 * 100 / 384 = 70
// after truncation. Centring then leaves (100 - 70) / 2 = 15 above, so the rectangle runs from 15
// to 85.
TEST(ScaleRectToFit, FitsScalesCentresAndEmpty) {
  struct Case {
    int cx, cy;
    RECT bounds;
    BOOL cxc, cyc, always;
    RECT want;
  } cases[] = {
      {100, 50, {0, 0, 200, 200}, FALSE, FALSE, FALSE, {0, 0, 100, 50}},
      {100, 50, {0, 0, 200, 200}, TRUE, TRUE, FALSE, {50, 75, 150, 125}},
      {400, 200, {0, 0, 200, 200}, FALSE, FALSE, FALSE, {0, 0, 200, 100}},
      {100, 50, {0, 0, 200, 200}, FALSE, FALSE, TRUE, {0, 0, 200, 100}},
      {384, 272, {0, 0, 100, 100}, TRUE, TRUE, FALSE, {0, 15, 100, 85}},
      // Empty pictures or bounds: an empty rectangle, no division by zero.
      {0, 0, {0, 0, 200, 200}, TRUE, TRUE, FALSE, {0, 0, 0, 0}},
      {100, 50, {0, 0, 0, 200}, TRUE, TRUE, TRUE, {0, 0, 0, 0}},
      {100, 50, {0, 0, 0, 0}, FALSE, FALSE, FALSE, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The start value differs from all wanted rectangles, so a call that leaves the result
    // unwritten can't pass for one that returned an empty rectangle.
    RECT r = {-1, -1, -1, -1};
    ScaleRectToFit(c.cx, c.cy, c.bounds, &r, c.cxc, c.cyc, c.always);
    EXPECT_TRUE(EqualRect(&r, &c.want)) << c.cx << "x" << c.cy << " -> " << r.left << "," << r.top << ","
                                        << r.right << "," << r.bottom;
  }
}

// A plain colour is written as RGB(r,g,b), while a value with its high byte set is written as
// eight hex digits so that this byte isn't lost. Parsing accepts both forms, which lets a
// formatted colour be read back.
TEST(Colours, FormatAndParse) {
  char buf[40];
  EXPECT_STREQ("RGB(1,2,3)", FormatColor(buf, sizeof(buf), RGB(1, 2, 3)));
  EXPECT_STREQ("FF000000", FormatColor(buf, sizeof(buf), 0xFF000000));
  // A custom format receives the parts in the order red, green, blue, although a COLORREF stores
  // red in its lowest byte.
  EXPECT_STREQ("#010203", FormatColor(buf, sizeof(buf), RGB(1, 2, 3), "#%02X%02X%02X"));
  struct Case {
    const char* text;
    BOOL ok;
    COLORREF want;
  } cases[] = {
      {"RGB(255,128,0)", TRUE, RGB(255, 128, 0)},
      {"FF000000", TRUE, 0xFF000000},
      {"00C0C0C0", TRUE, 0xC0C0C0},
      {"0", FALSE, 0x123456},
      {"zz", FALSE, 0x123456},
  };
  for (const Case& c : cases) {
    // The rows that fail expect this preset value again: a text that can't be parsed must leave
    // the caller's colour alone.
    COLORREF col = 0x123456;
    EXPECT_EQ(c.ok, ParseColor(c.text, &col)) << c.text;
    EXPECT_EQ(c.want, col) << c.text;
  }
}

TEST(Strings, DisplayTextIntToStrAndFriends) {
  char out[64];
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"x\x01y\tz", "x.y\tz"}, {"\xe9t\xe9", "\xe9t\xe9"}, {"", ""},
  };
  // A lone line feed becomes a CR LF pair while an existing pair isn't doubled. Other control
  // characters turn into dots, except the tab, and characters above 127 pass through.
  for (const Case& c : cases) {
    MakeDisplayText(out, sizeof(out), c.in);
    EXPECT_STREQ(c.want, out) << c.in;
  }
  char tiny[4];
  // "ab", the pair and a terminator would need five bytes, and only four are there. The pair is
  // dropped as a whole, and the return value counts the two characters written.
  EXPECT_EQ(2, MakeDisplayText(tiny, sizeof(tiny), "ab\ncd"));  // no half "\r\n" at the end
  EXPECT_STREQ("ab", tiny);

  EXPECT_STREQ("42", IntToStr(42));
  // The second argument is the base and the third a minimum width filled with blanks on the left.
  // A number wider than that, such as -7 in width 1, is not cut.
  EXPECT_STREQ("   FF", IntToStr(255, 16, 5));
  EXPECT_STREQ("-7", IntToStr(-7, 10, 1));
  EXPECT_STREQ("101", IntToStr(5, 2));

  CString s = "abcdef";
  SetStringLength(s, 3);
  EXPECT_STREQ("abc", s);
  // Growing pads with blanks, shrinking cuts, and a negative length leaves the string as it is.
  SetStringLength(s, 5);
  EXPECT_STREQ("abc  ", s);
  SetStringLength(s, -1);
  EXPECT_STREQ("abc  ", s);
  // The index counts from zero, and a run of separators counts as one. Here "a", "b" and "c" are
  // the parts 0, 1 and 2.
  EXPECT_STREQ("c", GetSubString("a   b  c", 2, ' '));
  EXPECT_FALSE(IsPlainText(""));
  EXPECT_TRUE(IsPlainText("abc\x01", -1, FALSE));
  EXPECT_FALSE(IsPlainText("abc\x01", -1, TRUE));
  // With the last flag set, a zero byte at the end of the given length is accepted. One in the
  // middle, as in the next line, still makes the text not plain.
  EXPECT_TRUE(IsPlainText("ab\0", 3, TRUE, TRUE));
  EXPECT_FALSE(IsPlainText("a\0b", 3, TRUE, TRUE));

  CStringArrayEx arr;
  LPCSTR items[] = {"disk10", "Disk2", "disk1"};
  arr.Assign(3, items);
  // The default order ignores case and compares digit runs by value, which puts Disk2 between
  // disk1 and disk10.
  arr.Sort();
  EXPECT_STREQ("disk1", arr[0]);
  EXPECT_STREQ("Disk2", arr[1]);
  EXPECT_STREQ("disk10", arr[2]);
  EXPECT_EQ(1, arr.Find("DISK2"));
  // The defaults of Find match whole entries without regard to case. The last flag here makes case
  // count, so DISK2 is no longer found; the FALSE in the next call allows a match inside an entry.
  EXPECT_EQ(-1, arr.Find("DISK2", 0, TRUE, TRUE));
  EXPECT_EQ(2, arr.Find("k10", 0, FALSE));
  arr.Sort(TRUE, FALSE);
  EXPECT_STREQ("disk10", arr[0]);

  int values[] = {5, 3, 9, 1, 5, 0, 7};
  // Subtraction works as a comparison here because the values are small; with numbers near the
  // limits of int the difference could overflow.
  QuickSortArray(values, 7, sizeof(int), [](const void* a, const void* b, void*) {
    return *(const int*)a - *(const int*)b;
  }, TRUE, nullptr);
  // The input holds 5 twice, and both must survive the sort.
  EXPECT_EQ(std::vector<int>({0, 1, 3, 5, 5, 7, 9}), std::vector<int>(values, values + 7));
}

// A template in memory: the header, menu and class fields, then the caption.
static std::vector<WORD> MakeTemplate(bool extended, std::vector<WORD> menu, std::vector<WORD> cls, const char* title) {
  std::vector<WORD> t;
  if (extended) {
    // The extended header is 13 words long and is recognised by the leading 1 and 0xFFFF; the
    // plain one has 9 words. The menu field follows directly after either.
    t = {1, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  } else {
    t = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  }
  t.insert(t.end(), menu.begin(), menu.end());
  t.insert(t.end(), cls.begin(), cls.end());
  // The step through unsigned char keeps characters above 127 from being sign-extended into words
  // such as 0xFFE9.
  for (const char* p = title; *p; p++) t.push_back((WORD)(unsigned char)*p);
  t.push_back(0);
  return t;
}

// The menu and class fields have three forms: a single 0 for none, 0xFFFF followed by an ordinal,
// or a zero-terminated name. The caption starts at a different word for each, so the parser must
// step over every form correctly to find it.
TEST(DialogTemplateCaption, BothFormsAndMalformed) {
  std::vector<WORD> name = {'M', 'N', 0};
  struct Case {
    bool extended;
    std::vector<WORD> menu, cls;
    const char* title;
  } cases[] = {
      {false, {0}, {0}, "Drives"},
      {true, {0}, {0}, "Settings"},
      {false, {0xFFFF, 7}, {0}, "With menu"},
      {true, name, {0xFFFF, 0x80}, "Named menu"},
      {false, {0}, {0}, ""},
  };
  for (const Case& c : cases) {
    // The size is passed in bytes, two per word. Taking 2 off removes exactly the caption's
    // terminator, and an unterminated caption must count as none.
    std::vector<WORD> t = MakeTemplate(c.extended, c.menu, c.cls, c.title);
    EXPECT_STREQ(c.title, GetDialogTemplateCaption(t.data(), t.size() * 2)) << c.title;
    // Cut short: nothing is read past the end.
    EXPECT_STREQ("", GetDialogTemplateCaption(t.data(), t.size() * 2 - 2)) << c.title;
  }
  // A null template must give "" even though the size claims that there is data.
  EXPECT_STREQ("", GetDialogTemplateCaption(nullptr, 100));
  // The library's own choose-string dialog has no caption; a missing template gives "".
  EXPECT_STREQ("", LoadDialogTemplateCaption(MAKEINTRESOURCEA(IDD_CHOOSE_STRING)));
  EXPECT_STREQ("About", LoadDialogTemplateCaption(MAKEINTRESOURCEA(IDD_UI_30115), GetModuleHandleA(nullptr)));
  EXPECT_STREQ("", LoadDialogTemplateCaption(MAKEINTRESOURCEA(29999), GetModuleHandleA(nullptr)));
}

// A failing ASSERT returns from the function it stands in, so a helper that uses one has to return
// void. An empty vector still creates the file, with no bytes in it.
static void WriteFile(const char* path, const std::vector<unsigned char>& bytes) {
  FILE* f = fopen(path, "wb");
  ASSERT_NE(nullptr, f);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST(GetExeTimeStamp, OwnProgramAndBadFiles) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof(self));
  int64_t own = GetExeTimeStamp(self);
  // Our own program: the stamp the linker put in its file header.
  HMODULE m = GetModuleHandleA(nullptr);
  // A module handle is the address of the loaded image, which begins with the same headers as the
  // file. The stamp read from memory can therefore check the one read from disk.
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)m;
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)((const BYTE*)m + dos->e_lfanew);
  EXPECT_EQ((int64_t)nt->FileHeader.TimeDateStamp, own);

  // The smallest file that is accepted: 64 bytes of DOS header, 4 of signature, 20 of file header
  // and 224 of optional header, 312 in all. One byte less must already fail.
  std::vector<unsigned char> good(64 + 4 + 20 + 224, 0);
  good[0] = 'M';
  good[1] = 'Z';
  // The DOS header keeps the offset of the PE signature in its bytes 60 to 63.
  good[60] = 64;
  good[64] = 'P';
  good[65] = 'E';
  // The file header starts at 68 and its time stamp lies 4 bytes in. Stored with the low byte
  // first, 78 56 34 12 reads as 0x12345678.
  good[68 + 4] = 0x78;
  good[68 + 5] = 0x56;
  good[68 + 6] = 0x34;
  good[68 + 7] = 0x12;
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
    int64_t want;
  } cases[] = {
      {"crafted", good, 0x12345678},
      {"empty", {}, -1},
      {"no MZ", std::vector<unsigned char>(good.size(), 0), -1},
      {"short optional header", std::vector<unsigned char>(good.begin(), good.end() - 1), -1},
      {"offset past the end", good, -1},
      {"bad signature", good, -1},
  };
  // These lines address the table by index, so its rows must keep their order. Bytes F0 00 00 7F
  // form the offset 0x7F0000F0, far behind the 312 bytes of the file.
  cases[4].bytes[60] = 0xF0;
  cases[4].bytes[63] = 0x7F;
  // The signature is "PE" and two zero bytes; this spoils the first of the zeros.
  cases[5].bytes[66] = 'X';
  for (const Case& c : cases) {
    WriteFile("stamp.bin", c.bytes);
    EXPECT_EQ(c.want, GetExeTimeStamp("stamp.bin")) << c.what;
  }
  EXPECT_EQ(-1, GetExeTimeStamp("no such file.exe"));
  remove("stamp.bin");
}

TEST(CheckComCtlVersion, ReportsInstalledAndRequired) {
  // The object is shared, so boxes left by earlier tests have to go before they are counted.
  theApp.boxes.clear();
  // The version is major times 100 plus minor: 470 appears as 4.70 in the message. It is one below
  // the required 471, so the check fails and shows one box.
  SetComCtlVersionForTest(470);
  EXPECT_FALSE(CheckComCtlVersion(471, TRUE, nullptr));
  ASSERT_EQ(1u, theApp.boxes.size());
  EXPECT_NE(std::string::npos, theApp.boxes[0].find("(Installed version 4.70, required version 4.71)")) << theApp.boxes[0];
  EXPECT_EQ(0u, theApp.boxes[0].find("ERROR:\n")) << theApp.boxes[0];
  SetComCtlVersionForTest(600);
  EXPECT_TRUE(CheckComCtlVersion(471, TRUE, nullptr));
  // Still one box: a sufficient version must not report anything.
  EXPECT_EQ(1u, theApp.boxes.size());
  // The forced 600 has to be withdrawn before the real version is loaded and looked at.
  SetComCtlVersionForTest(-1);
  LoadOptionalApis();
  EXPECT_GT(GetOptionalApis()->comctlVersion, 400);  // Wine's comctl32 has a version resource
  EXPECT_NE(nullptr, GetOptionalApis()->GetDiskFreeSpaceExA);
  EXPECT_TRUE(CheckComCtlVersion(471, FALSE));
}

// One string resource holds all button texts as numbered parts. Part 0 is empty, and counting from
// it makes "&Help" part 9.
TEST(ButtonTextsResource, PartsCountFromZero) {
  EXPECT_STREQ("&OK", LoadStringPart(IDS_UI_BUTTON_TEXTS, UI_BUTTON_TEXT_OK));
  EXPECT_STREQ("Cl&ose", LoadStringPart(IDS_UI_BUTTON_TEXTS, UI_BUTTON_TEXT_CLOSE));
  EXPECT_STREQ("&Help", LoadStringPart(IDS_UI_BUTTON_TEXTS, 9));
  EXPECT_STREQ("", LoadStringPart(IDS_UI_BUTTON_TEXTS, 0));
}

// A modeless dialog with a static "Drive %d", an edit and a drop-down combo box.
class CTestDialog : public CDialog {
 public:
  // The classes 0x82, 0x81 and 0x85 are the predefined ones for static, edit and combo box. The
  // tests address the items by the ids 100 to 103, and two of the captions are format templates
  // themselves. Whoever creates the dialog has to destroy it.
  BOOL Make() {
    DlgTemplate t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 100, "Helpers");
    t.Item(0, 5, 5, 100, 10, 100, 0x82, "Drive %d");
    t.Item(WS_BORDER | WS_TABSTOP, 5, 20, 100, 12, 101, 0x81, "");
    t.Item(CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 5, 40, 150, 80, 102, 0x85, "");
    t.Item(0, 5, 60, 30, 10, 103, 0x82, "100%% %s");
    return CreateIndirect(t.Get(), nullptr);
  }
};

TEST(SetDlgItemTextFormat, TemplateIsKeptAcrossCalls) {
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Make());
  // A null format means that the item's own text is the template.
  EXPECT_TRUE(SetDlgItemTextFormat(&dlg, 100, nullptr, 5));
  EXPECT_STREQ("Drive 5", GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 100)));
  // The second call formats the template again, not the result.
  EXPECT_TRUE(SetDlgItemTextFormat(&dlg, 100, nullptr, 7));
  EXPECT_STREQ("Drive 7", GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 100)));
  // A text put in by someone else becomes the new template.
  ::SetDlgItemTextA(dlg.m_hWnd, 100, "Disk %d of 2");
  EXPECT_TRUE(SetDlgItemTextFormat(&dlg, 100, nullptr, 1));
  EXPECT_STREQ("Disk 1 of 2", GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 100)));
  // A %n from a text is refused; nothing is written through the arguments.
  ::SetDlgItemTextA(dlg.m_hWnd, 101, "abc%n");
  // A %n would make the formatter store the number of characters written so far through this
  // pointer. It must stay 0, and the text in the window must remain unchanged.
  int target = 0;
  EXPECT_FALSE(SetDlgItemTextFormat(&dlg, 101, nullptr, &target));
  EXPECT_EQ(0, target);
  EXPECT_STREQ("abc%n", GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 101)));
  EXPECT_TRUE(SetDlgItemTextFormat(&dlg, 103, nullptr, "done"));
  EXPECT_STREQ("100% done", GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 103)));
  // An explicit format, bounded at 119 characters.
  EXPECT_TRUE(SetDlgItemTextFormat(&dlg, 101, "%0200d", 1));
  EXPECT_EQ(119, GetWindowTextStr(::GetDlgItem(dlg.m_hWnd, 101)).GetLength());
  EXPECT_FALSE(SetDlgItemTextFormat(&dlg, 999, "x"));
  EXPECT_FALSE(SetWindowTextFormat(nullptr, "x"));
  dlg.DestroyWindow();
}

// CB_GETLBTEXT takes no buffer size, so the entries used in these tests have to stay shorter than
// 300 characters.
static std::vector<std::string> ComboItems(HWND combo) {
  std::vector<std::string> items;
  int n = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; i++) {
    char buf[300];
    SendMessageA(combo, CB_GETLBTEXT, i, (LPARAM)buf);
    items.push_back(buf);
  }
  return items;
}

// Loading splits the stored text at the bars and drops empty entries and repeats that differ only
// in case: "A|a|b||B" leaves A and b. Filling the list must not disturb what the user has typed in
// the edit part.
TEST(DDX_ComboHistory, WholeEntriesAndOrder) {
  // From here on the profile functions work on the registry under this name and not on an ini
  // file.
  theApp.SetRegistryKey("TarnboxTest");
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Make());
  HWND combo = ::GetDlgItem(dlg.m_hWnd, 102);
  struct Case {
    const char* stored;
    std::vector<std::string> loaded;
  } cases[] = {
      {"c:\\games|c:\\games\\new", {"c:\\games", "c:\\games\\new"}},
      // The shorter entry after the longer one is its own entry, not a prefix duplicate.
      {"c:\\games\\new|c:\\games", {"c:\\games\\new", "c:\\games"}},
      {"A|a|b||B", {"A", "b"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    theApp.WriteProfileString("History", "Paths", c.stored);
    ::SetWindowTextA(combo, "typed");
    CDataExchange load(&dlg, FALSE);
    DDX_ComboHistory(&load, 102, "History", "Paths");
    EXPECT_EQ(c.loaded, ComboItems(combo)) << c.stored;
    EXPECT_STREQ("typed", GetWindowTextStr(combo));
  }
  // Saving: the current text first, then the others in list order; a new text goes on top.
  theApp.WriteProfileString("History", "Paths", "c:\\games|d:\\cpc|c:\\games\\new");
  CDataExchange load(&dlg, FALSE);
  DDX_ComboHistory(&load, 102, "History", "Paths");
  ::SetWindowTextA(combo, "D:\\CPC");
  CDataExchange save(&dlg, TRUE);
  DDX_ComboHistory(&save, 102, "History", "Paths");
  // The typed spelling replaces the stored one, and the entry moves to the front instead of
  // appearing twice.
  EXPECT_STREQ("D:\\CPC|c:\\games|c:\\games\\new", theApp.GetProfileString("History", "Paths"));
  ::SetWindowTextA(combo, "e:\\new");
  DDX_ComboHistory(&save, 102, "History", "Paths");
  // The previous save reordered only the stored text. The list in the box kept its loaded order
  // and spelling, so d:\cpc is still second among the old entries here.
  EXPECT_STREQ("e:\\new|c:\\games|d:\\cpc|c:\\games\\new", theApp.GetProfileString("History", "Paths"));
  EXPECT_EQ("e:\\new", ComboItems(combo)[0]);

  // At most 20 entries, newest first: a longer stored list loads its first 20, and a new text
  // on a full list pushes the oldest out of both the list and the stored text.
  std::vector<std::string> many;
  std::string stored;
  for (int i = 0; i < 25; i++) {
    many.push_back("p" + std::to_string(i));
    stored += (i ? "|" : "") + many.back();
  }
  theApp.WriteProfileString("History", "Paths", stored.c_str());
  DDX_ComboHistory(&load, 102, "History", "Paths");
  EXPECT_EQ(std::vector<std::string>(many.begin(), many.begin() + 20), ComboItems(combo));
  ::SetWindowTextA(combo, "newest");
  DDX_ComboHistory(&save, 102, "History", "Paths");
  std::vector<std::string> want = {"newest"};
  // The new text takes one of the 20 places, so p0 to p18 remain and p19 falls out.
  want.insert(want.end(), many.begin(), many.begin() + 19);
  EXPECT_EQ(want, ComboItems(combo));
  std::string joined;
  for (const std::string& w : want) joined += (joined.empty() ? "" : "|") + w;
  EXPECT_STREQ(joined.c_str(), theApp.GetProfileString("History", "Paths"));
  dlg.DestroyWindow();
}

TEST(TextToWidth, BoundedAndStopsWhenNothingIsLeft) {
  // A memory DC is enough for measuring text, so no window is needed.
  HDC dc = CreateCompatibleDC(nullptr);
  CDC* cdc = CDC::FromHandle(dc);
  SIZE full;
  GetTextExtentPoint32A(dc, "A long game title", 17, &full);
  char buf[18];
  strcpy(buf, "A long game title");
  // One pixel more than the text needs must leave it unchanged.
  CompactTextToWidth(cdc, buf, sizeof(buf), full.cx + 1);
  EXPECT_STREQ("A long game title", buf);
  CompactTextToWidth(cdc, buf, sizeof(buf), full.cx / 2);
  std::string s = buf;
  // Without this check a shorter result would make size() - 3 wrap round in the next line.
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ("...", s.substr(s.size() - 3));
  SIZE got;
  GetTextExtentPoint32A(dc, buf, (int)strlen(buf), &got);
  EXPECT_LT(got.cx, full.cx / 2);
  // A buffer of 4 for a text of 3: the "..." must not run past it.
  char small[4] = "abc";
  CompactTextToWidth(cdc, small, sizeof(small), 1);
  EXPECT_STREQ("...", small);
  char two[3] = "ab";
  // Three bytes have room for two dots and the terminator only.
  CompactTextToWidth(cdc, two, sizeof(two), 1);
  EXPECT_STREQ("..", two);
  // Not even the dots fit into one pixel. The shortening has to end there and return them anyway
  // instead of looping on.
  EXPECT_STREQ("...", FitTextToWidth(cdc, "abcdef", 1));
  EXPECT_STREQ("abcdef", FitTextToWidth(cdc, "abcdef", 1000));
  CString fit = FitTextToWidth(cdc, "A long game title", full.cx / 2);
  EXPECT_EQ("...", std::string(fit.Right(3)));
  EXPECT_LT(fit.GetLength(), 17);
  DeleteDC(dc);
}

// A read returns TRUE only for a value found with a fitting type and size. The last argument says
// whether a missing value is to be created from the default.
TEST(RegistryValues, TerminateAndWriteDefaultOnlyWhenMissing) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\Values", 0, nullptr, 0,
                                           KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // Values survive in the registry from one run to the next, so a leftover would make the first
  // read succeed.
  RegDeleteValueA(key, "Missing");
  char out[8];
  EXPECT_FALSE(RegGetStringValue(key, "Missing", out, sizeof(out), "dflt", TRUE));
  EXPECT_STREQ("dflt", out);
  // The default differs this time, so "dflt" can only come from the value that the first call
  // stored.
  EXPECT_TRUE(RegGetStringValue(key, "Missing", out, sizeof(out), "other", TRUE));
  EXPECT_STREQ("dflt", out);
  // A stored value of another type is kept, not overwritten by the default.
  DWORD number = 1234;
  RegSetValueExA(key, "Number", 0, REG_DWORD, (const BYTE*)&number, sizeof(number));
  EXPECT_FALSE(RegGetStringValue(key, "Number", out, sizeof(out), "dflt", TRUE));
  DWORD type = 0, size = 0;
  RegQueryValueExA(key, "Number", nullptr, &type, nullptr, &size);
  EXPECT_EQ((DWORD)REG_DWORD, type);
  // A string stored without its terminator, longer than the buffer: cut and terminated.
  RegSetValueExA(key, "Raw", 0, REG_SZ, (const BYTE*)"abcdefghijkl", 12);
  // Filling the buffer first makes a missing terminator visible.
  memset(out, 'x', sizeof(out));
  EXPECT_TRUE(RegGetStringValue(key, "Raw", out, sizeof(out), "", FALSE));
  EXPECT_STREQ("abcdefg", out);
  // Binary: a stored value of another size is kept.
  BYTE big[16] = {1, 2, 3};
  RegSetBinaryValue(key, "Blob", big, sizeof(big));
  BYTE four[4] = {9, 9, 9, 9};
  EXPECT_FALSE(RegGetBinaryValue(key, "Blob", four, sizeof(four), TRUE));
  RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size);
  EXPECT_EQ(16u, size);
  RegDeleteValueA(key, "Blob2");
  EXPECT_FALSE(RegGetBinaryValue(key, "Blob2", four, sizeof(four), TRUE));
  BYTE back[4] = {0};
  EXPECT_TRUE(RegGetBinaryValue(key, "Blob2", back, sizeof(back), FALSE));
  EXPECT_EQ(9, back[3]);

  LOGFONTA lf;
  memset(&lf, 0, sizeof(lf));
  lf.lfHeight = -13;
  lf.lfWeight = 700;
  strcpy(lf.lfFaceName, "Courier New");
  // The background has its high byte set, which must survive saving and loading together with the
  // ordinary colour.
  COLORREF fg = RGB(1, 2, 3), bg = 0xFF000000;
  EXPECT_TRUE(SaveWindowFont(key, "Font", &lf, &fg, &bg));
  LOGFONTA got;
  memset(&got, 0, sizeof(got));
  COLORREF gfg = 0, gbg = 0;
  EXPECT_TRUE(LoadWindowFont(key, "Font", &got, &gfg, &gbg, FALSE));
  EXPECT_STREQ("Courier New", got.lfFaceName);
  EXPECT_EQ(-13, got.lfHeight);
  EXPECT_EQ(700, got.lfWeight);
  EXPECT_EQ(fg, gfg);
  EXPECT_EQ(bg, gbg);
  RegCloseKey(key);
}

TEST(Registry, VersionedKeyAndProfile) {
  VS_FIXEDFILEINFO fi;
  memset(&fi, 0, sizeof(fi));
  fi.dwFileVersionMS = MAKELONG(0, 3);
  fi.dwFileVersionLS = MAKELONG(0, 1);
  SetRegistryKeyVersioned(&theApp, "TarnboxTest", &fi, "root text");
  EXPECT_STREQ("TarnboxTest", theApp.m_pszRegistryKey);
  EXPECT_STREQ("AfxTest\\V03.00.01", theApp.m_pszProfileName);
  char buf[64];
  LONG size = sizeof(buf);
  // RegQueryValueA reads the unnamed default value of a key, which is where the root text is
  // stored.
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\AfxTest\\V03.00.01", buf, &size));
  EXPECT_STREQ("root text", buf);
  EXPECT_STREQ("abc", GetProfileStringWriteDefault(&theApp, "S", "E", "abc"));
  // With "zz" as the default here, "abc" shows that the call before really wrote its own default.
  EXPECT_STREQ("abc", theApp.GetProfileString("S", "E", "zz"));
}

TEST(Misc, HandCursorClipboardAndPaths) {
  EXPECT_NE(nullptr, LoadHandCursor());
  EXPECT_EQ(LoadHandCursor(), LoadHandCursor());
  CTestDialog dlg;
  ASSERT_TRUE(dlg.Make());
  EXPECT_TRUE(CopyTextToClipboard(&dlg, "a,b,c"));
  ASSERT_TRUE(OpenClipboard(dlg.m_hWnd));
  HANDLE h = GetClipboardData(CF_TEXT);
  ASSERT_NE(nullptr, h);
  EXPECT_STREQ("a,b,c", (const char*)GlobalLock(h));
  // The memory belongs to the clipboard, so it is unlocked but not freed.
  GlobalUnlock(h);
  CloseClipboard();
  dlg.DestroyWindow();

  CString p = "c:\\games\\//";
  TrimPathSlashes(p);
  // Of several slashes of either kind at the end a single one remains.
  EXPECT_STREQ("c:\\games\\", p);
  int cause = -1;
  EXPECT_FALSE(FileExists("no such file", &cause));
  EXPECT_EQ(2, cause);
  // An existing folder doesn't count as a file and reports the same cause as a missing one.
  EXPECT_FALSE(FileExists(GetModuleFolderStr(), &cause));
  EXPECT_EQ(2, cause);
  EXPECT_TRUE(FileExists(GetModuleFileNameStr(), &cause));
  EXPECT_TRUE(IsDirectory(GetModuleFolderStr()));
  CString name, ext;
  SplitPathStr("c:\\a\\game.dsk", nullptr, nullptr, &name, &ext);
  EXPECT_STREQ("game", name);
  EXPECT_STREQ(".dsk", ext);
  EXPECT_STREQ("c:\\a\\game.dsk", MakePathStr("c:", "\\a\\", "game", ".dsk"));
}

}  // namespace

namespace {

// A 32-bit DIB section of the given pixels (blue, green, red quads), top-down.
HBITMAP MakeDib(int w, int h, const std::vector<DWORD>& px) {
  BITMAPINFO bi;
  memset(&bi, 0, sizeof(bi));
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the rows run from top to bottom, so pixel i of the vector is pixel i
  // of the bitmap. Rows of 32-bit pixels need no padding, and one memcpy covers them all.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (b && bits) memcpy(bits, px.data(), px.size() * 4);
  return b;
}

// This works on DIB sections only, whose bits can be read directly. GDI may batch its drawing, so
// it is flushed before the read, and the mask removes the unused fourth byte.
DWORD PixelOf(HBITMAP b, int i) {
  DIBSECTION ds;
  GetObjectA(b, sizeof(ds), &ds);
  GdiFlush();
  return ((const DWORD*)ds.dsBm.bmBits)[i] & 0xFFFFFF;
}

// A COLORREF has red in the lowest byte, a pixel has blue there. RGB(1,2,3) is 0x030201 and
// becomes 0x010203.
DWORD Quad(COLORREF c) { return ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c); }

TEST(Bitmaps, SystemColourMappingAndCopies) {
  // The row holds three greys that get mapped, black, white, and one colour outside the mapping.
  // In normal mode the last three stay; in disabled mode black becomes 0x808080 and the odd colour
  // the button shadow.
  std::vector<DWORD> px = {0x808080, 0xC0C0C0, 0xDFDFDF, 0x000000, 0xFFFFFF, 0x123456};
  HBITMAP normal = MakeDib(6, 1, px);
  ASSERT_NE(nullptr, normal);
  ASSERT_TRUE(MapBitmapSysColors(normal, TRUE));
  std::vector<DWORD> wantNormal = {Quad(GetSysColor(COLOR_BTNSHADOW)), Quad(GetSysColor(COLOR_BTNFACE)),
                                   Quad(GetSysColor(COLOR_3DLIGHT)), 0x000000, 0xFFFFFF, 0x123456};
  HBITMAP disabled = MakeDib(6, 1, px);
  ASSERT_TRUE(MapBitmapSysColors(disabled, FALSE));
  std::vector<DWORD> wantDisabled = {Quad(GetSysColor(COLOR_BTNFACE)), Quad(GetSysColor(COLOR_BTNFACE)), 0xFFFFFF,
                                     0x808080, 0xFFFFFF, Quad(GetSysColor(COLOR_BTNSHADOW))};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(wantNormal[(size_t)i], PixelOf(normal, i)) << "normal " << i;
    EXPECT_EQ(wantDisabled[(size_t)i], PixelOf(disabled, i)) << "disabled " << i;
  }
  SIZE s;
  ASSERT_TRUE(GetBitmapSize(normal, &s));
  EXPECT_EQ(6, s.cx);
  EXPECT_EQ(1, s.cy);
  // The right and bottom edges are exclusive, so columns 1 to 3 give a copy three pixels wide.
  RECT r = {1, 0, 4, 1};
  HBITMAP part = CopyBitmapRect(normal, r);
  ASSERT_NE(nullptr, part);
  ASSERT_TRUE(GetBitmapSize(part, &s));
  EXPECT_EQ(3, s.cx);
  EXPECT_EQ(nullptr, CopyBitmapRect(nullptr, r));
  BITMAP bm;
  EXPECT_FALSE(GetBitmapInfo(nullptr, &bm));
  DeleteObject(part);
  DeleteObject(normal);
  DeleteObject(disabled);
}

}  // namespace
