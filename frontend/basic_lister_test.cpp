// Lists small tokenised programs written by hand from the token table and checks the text, and
// feeds truncated and crafted records to the lister (each in a buffer of exactly its size, so
// a read past it is caught by the heap checks of the native build and by the bounds here).
#include "basic_lister.h"

#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Serves as the lister's basic_print_fn, with target being the std::string that collects the
// listing. A single call can add at most 511 characters, which is enough because the lister prints
// in small pieces and its longest, a variable name, is cut to 255. The return value is the full
// formatted length, so it would exceed what was appended if a piece were ever cut.
int append_print(void *target, const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    static_cast<std::string *>(target)->append(buf);
    return n;
}

typedef std::vector<uint8_t> bytes;

// One line record: length, line number, the tokens and the terminating zero.
bytes line(unsigned number, const bytes &tokens)
{
    // The length counts the 4-byte header and the terminator as well as the tokens, so a line
    // holding just CLS is 4 + 1 + 1 = 6, stored low byte first as 06 00.
    size_t len = 4 + tokens.size() + 1;
    bytes r = {(uint8_t)len, (uint8_t)(len >> 8), (uint8_t)number, (uint8_t)(number >> 8)};
    r.insert(r.end(), tokens.begin(), tokens.end());
    r.push_back(0);
    return r;
}

// Joins the records back to back and closes them with a zero length word, the value at which
// basic_list_program stops.
bytes program(const std::vector<bytes> &lines)
{
    bytes p;
    for (const bytes &l : lines)
        p.insert(p.end(), l.begin(), l.end());
    p.push_back(0);
    p.push_back(0);
    return p;
}

// The count of listed lines goes to *lines only when the caller asks for it.
std::string list(const bytes &p, int *lines = nullptr)
{
    std::string out;
    // An exact-size heap copy, so any read past the end is a read past the allocation.
    uint8_t *copy = new uint8_t[p.size() ? p.size() : 1];
    std::copy(p.begin(), p.end(), copy);
    int n = basic_list_program(copy, p.size(), basic_keywords, append_print, &out);
    // Freeing the copy here is fine because the listing was appended to out as characters, not as
    // pointers into the program.
    delete[] copy;
    if (lines)
        *lines = n;
    return out;
}

// The record is numbered 10, so each expected text has to start with "10 " and end with a newline.
std::string list_line(const bytes &tokens)
{
    std::string out = list(program({line(10, tokens)}));
    return out;
}

// Sets bit 7 on the last character, which is how basic_copy_name finds the end: "DISC" becomes 44
// 49 53 C3. The string must not be empty, since back() needs an element.
bytes name(const char *s)
{
    bytes b(s, s + strlen(s));
    b.back() |= 0x80;
    return b;
}

// Lets a case put the fixed bytes of a variable or RSX token in front of an encoded name, and
// further tokens behind it.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes r;
    for (const bytes &b : parts)
        r.insert(r.end(), b.begin(), b.end());
    return r;
}

}  // namespace

// The samples sit mostly at the edges of runs of keywords, so an entry dropped or added in the
// table shifts a later one and shows up here.
TEST(BasicKeywords, TableShape)
{
    EXPECT_STREQ(basic_keywords[0x00], "");
    EXPECT_STREQ(basic_keywords[0x01], ":");
    EXPECT_STREQ(basic_keywords[0x0E], "0");
    EXPECT_STREQ(basic_keywords[0x18], "10");
    EXPECT_STREQ(basic_keywords[0x20], " ");
    EXPECT_STREQ(basic_keywords[0x7F], "\x7f");
    EXPECT_STREQ(basic_keywords[0x80], "AFTER");
    EXPECT_STREQ(basic_keywords[0xB4], "ON ERROR GOTO 0");
    EXPECT_STREQ(basic_keywords[0xC0], "'");
    EXPECT_STREQ(basic_keywords[0xCA], "RUN");
    EXPECT_STREQ(basic_keywords[0xE2], "");
    EXPECT_STREQ(basic_keywords[0xF9], "\\");
    EXPECT_STREQ(basic_keywords[0xFE], "NOT");
    EXPECT_STREQ(basic_keywords[0xFF], "");
    EXPECT_STREQ(basic_keywords[256 + 0x00], "ABS");
    EXPECT_STREQ(basic_keywords[256 + 0x1D], "VAL");
    EXPECT_STREQ(basic_keywords[256 + 0x1E], "");
    EXPECT_STREQ(basic_keywords[256 + 0x49], "DERR");
    EXPECT_STREQ(basic_keywords[256 + 0x71], "BIN$");
    EXPECT_STREQ(basic_keywords[256 + 0x7F], "VPOS");
    // The array has a fixed size, so entries left out at its end would be null pointers and not
    // empty strings.
    for (int i = 0; i < BASIC_KEYWORD_COUNT; i++)
        ASSERT_NE(basic_keywords[i], nullptr) << i;
}

TEST(BasicLister, ExampleLineAndCounts)
{
    // Starts at a value the lister cannot return, so a count that was never stored would fail the
    // check.
    int n = -1;
    // 10 CLS:GOTO 10
    EXPECT_EQ(list(program({line(10, {0x8A, 0x01, 0xA0, 0x20, 0x1E, 10, 0})}), &n),
              "10 CLS:GOTO 10\n");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(list(program({line(10, {0x8A}), line(65535, {0xCA})}), &n), "10 CLS\n65535 RUN\n");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(list({0, 0}, &n), "");
    EXPECT_EQ(n, 0);
    std::string out;
    // The length of 10 is deliberate: the null check has to come before any use of the length.
    EXPECT_EQ(basic_list_program(nullptr, 10, basic_keywords, append_print, &out), 0);
    EXPECT_EQ(out, "");
}

TEST(BasicLister, TokenForms)
{
    // Tokens are listed through list_line. For "real 1.25" the mantissa 20000000h gets bit 31 set,
    // giving A0000000h, and exponent 81h (129) divides it by 2^31, which is 1.25. "binary zero"
    // prints no digit because no set bit is found, and "empty function" prints nothing for FF 20
    // yet still consumes both bytes, so the + after it is read as a token.
    struct Case {
        const char *what;
        bytes tokens;
        const char *text;
    } cases[] = {
        {"small integers", {0x0E, 0x2C, 0x18}, "0,10"},
        {"byte", {0x19, 200}, "200"},
        {"word", {0x1A, 0x39, 0x30}, "12345"},
        {"word with zero bytes", {0x1A, 0x00, 0x01}, "256"},
        {"line number", {0xA0, 0x20, 0x1E, 0xE8, 0x03}, "GOTO 1000"},
        {"binary", {0x1B, 5, 0}, "&X101"},
        {"binary top bit", {0x1B, 0, 0x80}, "&X1000000000000000"},
        {"binary zero", {0x1B, 0, 0}, "&X"},
        {"hex", {0x1C, 255, 0}, "&FF"},
        {"hex word", {0x1C, 0x0F, 0xBC}, "&BC0F"},
        {"real 1.25", {0x1F, 0x00, 0x00, 0x00, 0x20, 0x81}, "1.25"},
        {"real zero", {0x1F, 0x12, 0x34, 0x56, 0x78, 0x00}, "0"},
        {"real negative", {0x1F, 0x00, 0x00, 0x00, 0xC0, 0x82}, "-3"},
        {"real pi", {0x1F, 0xA2, 0xDA, 0x0F, 0x49, 0x82}, "3.14159265"},
        {"real tenth", {0x1F, 0xCD, 0xCC, 0xCC, 0x4C, 0x7D}, "0.1"},
        {"string", {0xBF, 0x20, 0x22, 'H', 'i', ':', 0x22, 0x3B}, "PRINT \"Hi:\";"},
        {"string unclosed", {0xBF, 0x20, 0x22, 'a', 'b'}, "PRINT \"ab"},
        {"rem", {0xC5, ' ', 'x', '"', 0xA0, '%', 's'}, "REM x\"\xA0%s"},
        {"apostrophe after separator", {0xBF, 0x20, 0x0F, 0x20, 0x01, 0xC0, 'h', 'i'},
         "PRINT 1 'hi"},
        {"apostrophe at line start", {0x01, 0xC0, 'c'}, "'c"},
        {"else", {0xA1, 0x20, 0x0D, 0, 0, 'A' | 0x80, 0x20, 0xEB, 0x20, 0xCE, 0x20, 0x01, 0x97,
                  0x20, 0x98},
         "IF A THEN STOP ELSE END"},
        {"colon not before else", {0x8A, 0x01, 0x87}, "CLS:CLG"},
        {"function", {0xFF, 0x44}, "PI"},
        {"empty function", {0xFF, 0x20, 0x2B, 0x0F}, "+1"},
        {"int var", cat({{0x02, 0, 0}, name("count")}), "count%"},
        {"string var", cat({{0x03, 0x12, 0x00}, name("A"), {0xEF, 0x22, 'x', 0x22}}), "A$=\"x\""},
        {"real var", cat({{0x04, 0, 0}, name("x1")}), "x1!"},
        {"plain vars", cat({{0x0B, 0, 0}, name("ab"), {0x2C, 0x0C, 0, 0}, name("cd")}), "ab,cd"},
        {"rsx", cat({{0x7C, 0x00}, name("DISC")}), "|DISC"},
        {"mid$", {0xAC, 0x28}, "MID$("},
        {"operators", {0x0F, 0xF4, 0x10, 0xF2, 0x11, 0xFA, 0xFE, 0x12}, "1+2<>3ANDNOT4"},
        {"percent in keyword text", {0x25, 0x73}, "%s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list_line(c.tokens), std::string("10 ") + c.text + "\n") << c.what;
}

TEST(BasicLister, RealConversion)
{
    const uint8_t one[5] = {0, 0, 0, 0, 0x81};
    EXPECT_DOUBLE_EQ(real5_to_double(one), 1.0);
    // Exponent FFh gives a shift of 255 - 160 = 95, which takes the multiplying loop through
    // several steps; the other reals here and above scale downwards.
    const uint8_t big[5] = {0, 0, 0, 0x7F, 0xFF};
    EXPECT_GT(real5_to_double(big), 1e38);
    char buf[120];
    basic_format_real(1e10, buf, sizeof buf);
    EXPECT_STREQ(buf, "1e+10");
    basic_format_real(-0.5, buf, sizeof buf);
    EXPECT_STREQ(buf, "-0.5");
    char small[4];
    // The result is the length of the text stored, 3, and not the 6 characters the whole number
    // would need.
    EXPECT_EQ(basic_format_real(123456.0, small, sizeof small), 3);
    EXPECT_STREQ(small, "123");
}

// Each crafted program lives in a buffer of exactly its size; the listing must stop inside it.
TEST(BasicLister, TruncatedAndCraftedInput)
{
    // These bytes bypass line() and program() so that the length words can lie. In "word cut by
    // record end" the token needs 3 bytes but the record leaves 2, so it prints nothing and uses
    // up the rest; the line still counts, hence "10 " and a newline. In "name runs into next
    // record" the name stops at its own record's end, and the next line lists normally.
    struct Case {
        const char *what;
        bytes data;
        const char *text;
    } cases[] = {
        {"empty data", {}, ""},
        {"one byte", {5}, ""},
        {"record under 5", {4, 0, 10, 0, 0, 0}, ""},
        {"record length 1", {1, 0, 10, 0, 0x8A, 0, 0, 0}, ""},
        {"record past the end", {9, 0, 10, 0, 0x8A, 0}, ""},
        {"no end record", {6, 0, 10, 0, 0x8A, 0}, "10 CLS\n"},
        {"good then bad", {6, 0, 10, 0, 0x8A, 0, 40, 0, 20, 0, 0x8A, 0}, "10 CLS\n"},
        {"no terminator in record", {7, 0, 10, 0, 0x8A, 0x01, 0x87, 6, 0, 20, 0, 0xCA, 0, 0, 0},
         "10 CLS:CLG\n20 RUN\n"},
        {"word cut by record end", {6, 0, 10, 0, 0x1A, 0x05, 0, 0}, "10 \n"},
        {"real cut", {8, 0, 10, 0, 0x1F, 1, 2, 3}, "10 \n"},
        {"function cut", {5, 0, 10, 0, 0xFF}, "10 \n"},
        {"name without bit 7", {9, 0, 10, 0, 0x0D, 0, 0, 'a', 'b'}, "10 ab\n"},
        {"name runs into next record",
         {8, 0, 10, 0, 0x0D, 0, 0, 'a', 6, 0, 20, 0, 0x8A, 0}, "10 a\n20 CLS\n"},
        {"rsx name cut", {7, 0, 10, 0, 0x7C, 0, 'Z'}, "10 |Z\n"},
        {"string to record end", {7, 0, 10, 0, 0x22, 'q', 'r'}, "10 \"qr\n"},
        {"rem to record end", {7, 0, 10, 0, 0xC5, '!', '!'}, "10 REM!!\n"},
        {"separator at record end", {5, 0, 10, 0, 0x01}, "10 \n"},
        {"else pair at record end", {7, 0, 10, 0, 0x8A, 0x01, 0x97}, "10 CLSELSE\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(list(c.data), c.text) << c.what;
}

TEST(BasicLister, LongNameIsCut)
{
    // The name is cut to the 255 characters that fit list_name's buffer, but all 300 source bytes
    // are still skipped, so "=1" follows directly. The record is 310 bytes long, which also needs
    // the high byte of the length.
    bytes tokens = {0x0D, 0, 0};
    bytes longname(300, 'v');
    longname.back() |= 0x80;
    tokens.insert(tokens.end(), longname.begin(), longname.end());
    tokens.push_back(0xEF);
    tokens.push_back(0x0F);
    std::string out = list_line(tokens);
    EXPECT_EQ(out, "10 " + std::string(255, 'v') + "=1\n");
}

TEST(BasicLister, CopyName)
{
    const uint8_t n[] = {'a', 'b' | 0x80, 'c'};
    char buf[8];
    EXPECT_EQ(basic_copy_name(n, sizeof n, buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "ab");
    // With one readable byte the end mark on 'b' is out of reach, so the name ends at the limit.
    EXPECT_EQ(basic_copy_name(n, 1, buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "a");
    char tiny[2];
    // The return value counts source bytes, so it stays 2 although the buffer has room for just
    // one character and its terminator.
    EXPECT_EQ(basic_copy_name(n, sizeof n, tiny, sizeof tiny), 2u);
    EXPECT_STREQ(tiny, "a");
}
