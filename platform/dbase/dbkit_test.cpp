// Tests of the dBase III engine over an in-memory stream table (crafted headers, navigation with
// a filter, field conversions, appending, memo files) and over the C library streams on tables
// made by an independent dBase writer at build time.
#include "dbkit.h"
#include "dbkit_memstream.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build, undefined behaviour ends the test program instead of passing by.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }
#endif

namespace {

// Backing store of the in-memory streams, shared by the tests of this file. SetUp empties its
// files and its stream count but leaves fail_close alone, so a test that sets that flag has to put
// it back itself.
memstream::Store g_store;
// This and the next name are references into the store, so clearing or counting through them acts
// on what the stream callbacks see.
std::map<std::string, memstream::File>& g_files = g_store.files;
int& g_open_streams = g_store.open_streams;

// --- building tables -------------------------------------------------------------------------

struct FieldDef {
  const char* name;
  char type;
  int length;
};

// Builds the bytes of a table: 32 header bytes, 32 per field, one terminator, then the records.
// For the four fields of kGameFields the header is 32 + 128 + 1 = 161 bytes and a record 1 + 10 +
// 4 + 1 + 10 = 26. Field names must stay within 10 characters, so that a zero byte follows them in
// the descriptor.
std::vector<uint8_t> make_dbf(const std::vector<FieldDef>& fields,
                              const std::vector<std::string>& records, uint8_t version = 0x03,
                              bool end_byte = true) {
  int reclen = 1;
  for (auto& f : fields) reclen += f.length;
  int hdrlen = 32 + 32 * (int)fields.size() + 1;
  std::vector<uint8_t> b(hdrlen, 0);
  b[0] = version;
  b[1] = 99; b[2] = 1; b[3] = 2;
  // Only the low byte of the count is filled in. The engine works the count out from the stream
  // length, so opening does not depend on it.
  b[4] = (uint8_t)records.size();
  b[8] = (uint8_t)hdrlen; b[9] = (uint8_t)(hdrlen >> 8);
  b[10] = (uint8_t)reclen; b[11] = (uint8_t)(reclen >> 8);
  for (size_t i = 0; i < fields.size(); i++) {
    uint8_t* d = &b[32 + 32 * i];
    memcpy(d, fields[i].name, strlen(fields[i].name));
    d[11] = (uint8_t)fields[i].type;
    d[16] = (uint8_t)fields[i].length;
  }
  b[hdrlen - 1] = 0x0D;
  for (auto& r : records) {
    std::string rec = r;
    // Forces the record to the exact record length: short text is padded with blanks, longer text
    // is cut. Without this the records after it would start at wrong offsets.
    rec.resize(reclen, ' ');
    b.insert(b.end(), rec.begin(), rec.end());
  }
  if (end_byte) b.push_back(0x1A);
  return b;
}

// Tests address these fields by position (0 title, 1 year, 2 cheat), so the order matters. Inside
// the record they start at offsets 1, 11, 15 and 16.
const std::vector<FieldDef> kGameFields = {
    {"TITLE", 'C', 10}, {"YEAR", 'N', 4}, {"CHEAT", 'L', 1}, {"NOTES", 'M', 10}};

// Record text: deletion mark, then the fields in order.
std::string rec(char mark, const char* title, const char* year, char cheat,
                const char* memo = "") {
  char buf[64];
  // Width and precision together pad and cut each value to its field width, giving 26 characters.
  // The title is left-justified, year and memo number are right-justified as the engine stores
  // numbers: memo "99" becomes eight blanks and 99.
  snprintf(buf, sizeof buf, "%c%-10.10s%4.4s%c%10.10s", mark, title, year, cheat, memo);
  return buf;
}

// Fixture that gives each test an empty store and a freshly started kit. Tests may end with tables
// still open, because TearDown closes them.
class Dbkit : public ::testing::Test {
 protected:
  void SetUp() override {
    g_files.clear();
    g_open_streams = 0;
    io = memstream::table(&g_store);
    ASSERT_EQ(0, dbk_start(10, 10, 12, 3000, 0xFC00));
  }
  void TearDown() override {
    // The kit must stop before the count is checked: stopping closes the tables a test left open,
    // and what remains above zero is a leaked stream.
    dbk_stop();
    EXPECT_EQ(0, g_open_streams);
  }
  // Field text without its trailing blanks; leading blanks stay, which the number tests rely on. A
  // field length is one byte in the descriptor, at most 255, so 300 characters hold it uncut.
  std::string text(int field) {
    char buf[300];
    EXPECT_GE(dbk_get_text(field, buf, sizeof buf), 0);
    std::string s(buf);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  stream_table io;
};

// --- crafted headers -------------------------------------------------------------------------

TEST_F(Dbkit, MalformedTablesFailCleanly) {
  // The well-formed base is 161 + 26 + 1 = 188 bytes. Most cases below copy it and spoil one
  // thing, so that a single check of the header parser is reached.
  std::vector<uint8_t> good = make_dbf(kGameFields, {rec(' ', "A", "1985", 'T')});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t fake_length;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}, -1});
  cases.push_back({"short header", std::vector<uint8_t>(good.begin(), good.begin() + 20), -1});
  {
    auto b = good; b[0] = 0x04;
    cases.push_back({"unknown version", b, -1});
  }
  {
    // 32 leaves no room for the descriptor terminator; 33 is the smallest header length the parser
    // lets through to the descriptors.
    auto b = good; b[8] = 32; b[9] = 0;
    cases.push_back({"header length below 33", b, -1});
  }
  {
    auto b = good; b[8] = 0xFF; b[9] = 0x7F;
    cases.push_back({"header length past the end", b, -1});
  }
  {
    auto b = good; b[10]++;
    cases.push_back({"record length not the field sum", b, -1});
  }
  {
    // Byte 160 is the terminator. With a blank there the parser takes it for another descriptor,
    // finds that 160 + 32 exceeds 161 and stops without having seen the end.
    auto b = good; b[32 + 32 * 4] = 0x20;
    cases.push_back({"no descriptor terminator", b, -1});
  }
  {
    auto b = good; b[32 + 16] = 0;
    cases.push_back({"field of length 0", b, -1});
  }
  {
    // The terminator comes directly at byte 32, and the record length of 1 agrees with the empty
    // field sum, so only the check for an empty field list refuses this table.
    auto b = make_dbf({}, {});
    cases.push_back({"no fields", b, -1});
  }
  {
    // 2-byte records and a stream that claims 2^40 bytes: more records than a count can hold.
    auto b = make_dbf({{"F", 'C', 1}}, {});
    // The header is 65 bytes, so the claimed length gives (2^40 - 65) / 2 records, about 5.5e11,
    // far over the 32-bit limit. Reads still see only the real bytes.
    cases.push_back({"record count overflows", b, (int64_t)1 << 40});
  }
  for (auto& c : cases) {
    g_files["bad.dbf"].data = c.bytes;
    // Set on every round, since all cases reuse one file entry and a claimed length would
    // otherwise carry over.
    g_files["bad.dbf"].fake_length = c.fake_length;
    EXPECT_LT(dbk_open("bad.dbf", &io, DBK_OPEN_READONLY), 0) << c.what;
    // A refused open must close the stream it had already opened.
    EXPECT_EQ(0, g_open_streams) << c.what;
  }
  // The unspoiled bytes open under the same name, which shows that the refusals come from the
  // edits and not from the set-up.
  g_files["bad.dbf"].data = good;
  g_files["bad.dbf"].fake_length = -1;
  EXPECT_GE(dbk_open("bad.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_LT(dbk_open("missing.dbf", &io, DBK_OPEN_READONLY), 0);
}

TEST_F(Dbkit, CountFollowsStreamLengthIgnoringEndByteAndPartialRecord) {
  auto b = make_dbf(kGameFields, {rec(' ', "A", "1", 'T'), rec(' ', "B", "2", 'F')});
  // The file is 161 + 52 + 1 = 214 bytes, and (214 - 161) / 26 rounds down to 2: the end byte is
  // lost in the division.
  b[4] = 77;  // the header's own count is not trusted
  g_files["t.dbf"].data = b;
  int h = dbk_open("t.dbf", &io, DBK_OPEN_READONLY);
  ASSERT_GE(h, 0);
  EXPECT_EQ(2, dbk_reccount());
  dbk_close();
  b.pop_back();                       // drop the end byte
  // Now (220 - 161) / 26 is 59 / 26, again 2. The seven stray bytes are never reachable as a
  // record, and record number 3 means the end.
  b.insert(b.end(), 7, 'x');          // a truncated third record
  g_files["t.dbf"].data = b;
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_EQ(2, dbk_reccount());
  EXPECT_EQ(0, dbk_go(3));
  EXPECT_TRUE(dbk_eof());
  EXPECT_NE(0, dbk_go(4));
}

// --- navigation ------------------------------------------------------------------------------

struct FilterProbe {
  int handle;
  // A negative handle here would keep the filter from switching tables.
  int other;          // another table selected inside the filter
  int calls = 0;
  std::vector<std::string> seen;
};

// Filter that hides deleted records and, on the way, does what a filter is allowed to do: select
// another table, read fields and read a memo of the judged record.
int skip_deleted(void* arg) {
  FilterProbe* p = (FilterProbe*)arg;
  p->calls++;
  if (p->other >= 0) dbk_select(p->other);
  // The judged table has to be selected again before the reads below, since field calls work on
  // the selected table. The engine restores the selection only after the filter has returned.
  dbk_select(p->handle);
  dbk_select(p->handle);
  char buf[64];
  int title = dbk_field_by_name("title");
  dbk_get_text(title, buf, sizeof buf);
  // Kept with its padding, so the expected values must be ten characters wide.
  p->seen.push_back(buf);
  char memo[64];
  // The judged record is the current one, so its memo field comes from the record buffer. It is
  // blank, which means block 0 and an empty memo, and no memo file is needed.
  dbk_memo_read(dbk_field_by_name("NOTES"), dbk_recno(), memo, sizeof memo);
  EXPECT_NE(0, dbk_top());  // moving is refused inside the filter
  return dbk_deleted();
}

TEST_F(Dbkit, FilterHidesRecordsAndMayReadTheJudgedRecord) {
  g_files["t.dbf"].data = make_dbf(
      kGameFields, {rec('*', "Del1", "1", 'T'), rec(' ', "One", "1", 'T'), rec('*', "Del2", "1", 'T'),
                    rec(' ', "Two", "2", 'F'), rec('*', "Del3", "3", 'T')});
  g_files["o.dbf"].data = make_dbf(kGameFields, {rec(' ', "Other", "1", 'T')});
  int other = dbk_open("o.dbf", &io, DBK_OPEN_READONLY);
  int h = dbk_open("t.dbf", &io, DBK_OPEN_READONLY);
  ASSERT_GE(h, 0);
  FilterProbe probe;
  probe.handle = h;
  probe.other = other;
  // Installing a filter neither moves nor judges: the table stays on deleted record 1 until the
  // next move.
  ASSERT_EQ(0, dbk_set_filter(skip_deleted, &probe));

  ASSERT_EQ(0, dbk_top());
  EXPECT_EQ(2, dbk_recno());
  EXPECT_EQ("One", text(0));
  // Exactly two calls: opening did not run the filter, and the search stopped at the first record
  // that passed.
  EXPECT_EQ((std::vector<std::string>{"Del1      ", "One       "}), probe.seen);
  ASSERT_EQ(0, dbk_skip(1));
  EXPECT_EQ(4, dbk_recno());
  ASSERT_EQ(0, dbk_skip(1));
  EXPECT_TRUE(dbk_eof());
  // Record 5 is refused, so the skip runs off the table and the number becomes count + 1.
  EXPECT_EQ(6, dbk_recno());
  EXPECT_EQ("", text(0));             // the end has a blank record
  // Skipping forward at the end is no error; the table simply stays there.
  ASSERT_EQ(0, dbk_skip(1));
  EXPECT_TRUE(dbk_eof());
  // Going back from the end starts at the last record: 5 is refused, 4 passes.
  ASSERT_EQ(0, dbk_skip(-1));
  EXPECT_EQ(4, dbk_recno());
  // The first step reaches record 2. The second finds nothing below it, so the engine searches
  // upwards from record 1, lands on 2 again, sets the beginning flag and drops the remaining three
  // steps.
  ASSERT_EQ(0, dbk_skip(-5));         // before the start: the first passing record
  EXPECT_TRUE(dbk_bof());
  EXPECT_FALSE(dbk_eof());
  EXPECT_EQ(2, dbk_recno());
  ASSERT_EQ(0, dbk_bottom());
  EXPECT_EQ(4, dbk_recno());
  EXPECT_EQ(h, dbk_selected());       // the filter's selection is given back

  // go ignores the filter, and answers for count + 1 but not beyond.
  EXPECT_EQ(0, dbk_go(3));
  EXPECT_TRUE(dbk_deleted());
  EXPECT_EQ("Del2", text(0));
  EXPECT_EQ(0, dbk_go(6));
  EXPECT_TRUE(dbk_eof());
  EXPECT_NE(0, dbk_go(7));
  EXPECT_NE(0, dbk_go(0));
  // The refused moves to 7 and 0 left the position untouched.
  EXPECT_EQ(6, dbk_recno());
  ASSERT_EQ(0, dbk_go(1));
  ASSERT_EQ(0, dbk_skip(1));          // from a refused record to the next passing one
  EXPECT_EQ(2, dbk_recno());
}

int refuse_all(void*) {
  return 1;
}

TEST_F(Dbkit, NoPassingRecordOrEmptyTableIsTheEnd) {
  g_files["e.dbf"].data = make_dbf(kGameFields, {});
  g_files["t.dbf"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T'), rec(' ', "B", "2", 'T')});
  ASSERT_GE(dbk_open("e.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_EQ(0, dbk_reccount());
  EXPECT_TRUE(dbk_eof());
  // With no records the end position, count + 1, is record number 1.
  EXPECT_EQ(1, dbk_recno());
  EXPECT_EQ(0, dbk_top());
  EXPECT_TRUE(dbk_eof());
  EXPECT_EQ(0, dbk_bottom());
  EXPECT_TRUE(dbk_eof());
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_READONLY), 0);
  dbk_set_filter(refuse_all, nullptr);
  for (int (*move)(void) : {dbk_top, dbk_bottom}) {
    // Going by number ignores the filter, so each move starts from a real record and its arrival
    // at the end is a visible change.
    ASSERT_EQ(0, dbk_go(1));
    EXPECT_EQ(0, move());
    EXPECT_TRUE(dbk_eof());
    EXPECT_EQ(3, dbk_recno());
  }
  ASSERT_EQ(0, dbk_go(2));
  // Nothing passes below record 2, and the search upwards from 1 finds nothing either, so the
  // backward skip finishes at the end. That still counts as success; only a read failure is
  // negative.
  EXPECT_EQ(0, dbk_skip(-1));
  EXPECT_TRUE(dbk_eof());
}

TEST_F(Dbkit, FieldsByNameAndTheirValues) {
  std::vector<FieldDef> fields = {{"TITLE", 'C', 10}, {"SIZE", 'N', 7}, {"FLAG", 'L', 1},
                                  {"WHEN", 'D', 8}, {"RATIO", 'F', 6}};
  g_files["t.dbf"].data = make_dbf(fields, {std::string(" ") + "Name      " + "    -42" + "T" + "20240101" + "12.50 "});
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_EQ(5, dbk_field_count());
  EXPECT_EQ(0, dbk_field_by_name("title"));
  EXPECT_EQ(1, dbk_field_by_name("Size"));
  // Whole names are compared: neither a prefix nor a longer name matches.
  EXPECT_EQ(-1, dbk_field_by_name("SIZ"));
  EXPECT_EQ(-1, dbk_field_by_name("SIZES"));
  EXPECT_EQ(-1, dbk_field_by_name(""));
  EXPECT_EQ('C', dbk_field_type(0));
  EXPECT_EQ('N', dbk_field_type(1));
  EXPECT_EQ('L', dbk_field_type(2));
  EXPECT_EQ('D', dbk_field_type(3));
  EXPECT_EQ('F', dbk_field_type(4));
  EXPECT_EQ(0, dbk_field_type(5));
  EXPECT_EQ(0, dbk_field_type(-1));
  EXPECT_EQ(-42, dbk_get_int(1));
  // Reading stops at the decimal point, so 12.50 gives 12, cut and not rounded.
  EXPECT_EQ(12, dbk_get_int(4));
  EXPECT_EQ(DBK_TRUE, dbk_get_logical(2));

  char buf[8];
  EXPECT_EQ(7, dbk_get_text(0, buf, sizeof buf));   // bounded copy, always terminated
  EXPECT_STREQ("Name   ", buf);
  // A buffer of one byte has room for the NUL alone: zero characters copied, yet no error. A size
  // of zero is an error because even the NUL does not fit.
  EXPECT_EQ(0, dbk_get_text(0, buf, 1));
  EXPECT_LT(dbk_get_text(9, buf, sizeof buf), 0);
  EXPECT_LT(dbk_get_text(0, buf, 0), 0);
  // Read-only: nothing can be stored.
  EXPECT_LT(dbk_put_text(0, "x"), 0);
  EXPECT_LT(dbk_put_int(1, 1), 0);
  EXPECT_NE(0, dbk_write(1));
  EXPECT_LT(dbk_append_blank(), 0);
}

TEST_F(Dbkit, NumberAndLogicalConversions) {
  g_files["t.dbf"].data = make_dbf({{"N", 'N', 4}, {"L", 'L', 1}}, {" "});
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_UPDATE), 0);
  // The raw characters are stored as text first, so the integer reader meets blanks, signs and
  // junk as a file might hold them. It stops at the first non-digit after the number; without
  // digits the value is 0.
  struct { const char* stored; int32_t value; } reads[] = {
      {"    ", 0}, {"1985", 1985}, {"  42", 42}, {" -7 ", -7}, {"+12 ", 12}, {"12ab", 12},
      {"****", 0}, {"-   ", 0}};
  for (auto& r : reads) {
    ASSERT_EQ(0, dbk_put_text(0, r.stored));
    EXPECT_EQ(r.value, dbk_get_int(0)) << r.stored;
  }
  // The sign counts towards the width of 4: -999 fits, -1000 needs five characters. A failed store
  // still changes the field, which then holds asterisks.
  struct { int32_t value; const char* stored; int ok; } writes[] = {
      {0, "   0", 1}, {1985, "1985", 1}, {-999, "-999", 1}, {7, "   7", 1},
      {10000, "****", 0}, {-1000, "****", 0}};
  for (auto& w : writes) {
    EXPECT_EQ(w.ok, dbk_put_int(0, w.value) == 0) << w.value;
    EXPECT_EQ(w.stored, text(0)) << w.value;
  }
  struct { char stored; int value; } logicals[] = {
      {'T', DBK_TRUE}, {'t', DBK_TRUE}, {'Y', DBK_TRUE}, {'y', DBK_TRUE}, {'F', DBK_FALSE},
      {'f', DBK_FALSE}, {'N', DBK_FALSE}, {'n', DBK_FALSE}, {' ', DBK_UNDEFINED},
      {'?', DBK_UNDEFINED}, {'x', DBK_UNDEFINED}};
  for (auto& l : logicals) {
    ASSERT_EQ(0, dbk_put_logical(1, l.stored));
    EXPECT_EQ(l.value, dbk_get_logical(1)) << l.stored;
  }
  ASSERT_EQ(0, dbk_put_text(0, "123456"));   // cut to the field
  EXPECT_EQ("1234", text(0));
  // The field held 1234 before, so the padding must also wipe out the old 234.
  ASSERT_EQ(0, dbk_put_text(0, "1"));        // padded with blanks
  char raw[8];
  // Read raw, because the text helper would strip the very blanks being checked.
  dbk_get_text(0, raw, sizeof raw);
  EXPECT_STREQ("1   ", raw);
}

// --- writing ---------------------------------------------------------------------------------

TEST_F(Dbkit, AppendWriteAndFlushLeaveAWellFormedTable) {
  g_files["t.dbf"].data = make_dbf(kGameFields, {});
  g_files["t.dbt"].data.clear();
  int h = dbk_open("t.dbf", &io, DBK_OPEN_UPDATE);
  ASSERT_GE(h, 0);
  EXPECT_EQ(0, dbk_reccount());
  for (int i = 0; i < 3; i++) {
    ASSERT_EQ(0, dbk_append_blank());
    EXPECT_EQ(i + 1, dbk_recno());
    EXPECT_EQ("", text(0));
    EXPECT_EQ(DBK_UNDEFINED, dbk_get_logical(2));
    char title[8];
    snprintf(title, sizeof title, "G%d", i);
    ASSERT_EQ(0, dbk_put_text(0, title));
    ASSERT_EQ(0, dbk_put_int(1, 1984 + i));
    ASSERT_EQ(0, dbk_put_logical(2, i & 1 ? 'Y' : 'N'));
    // Writing the record under its own number also clears the pending mark. The flush then still
    // has the header and the end byte to write.
    ASSERT_EQ(0, dbk_write(dbk_recno()));
    ASSERT_EQ(0, dbk_flush(1));
  }
  // The copy goes to the file at once and becomes current, so the change of title below touches
  // record 4 and leaves record 3 as it was.
  ASSERT_EQ(0, dbk_append());                // a copy of the current record
  EXPECT_EQ("G2", text(0));
  ASSERT_EQ(0, dbk_put_text(0, "G3"));       // written by the close
  EXPECT_EQ(4, dbk_reccount());
  ASSERT_EQ(0, dbk_close());

  const std::vector<uint8_t>& b = g_files["t.dbf"].data;
  const int hdr = 32 + 4 * 32 + 1, reclen = 26;
  // 161 + 4 * 26 + 1 = 266 bytes: each append overwrote the previous end byte, so a single one
  // remains, after the last record.
  ASSERT_EQ((size_t)(hdr + 4 * reclen + 1), b.size());
  EXPECT_EQ(0x1A, b.back());
  EXPECT_EQ(4, b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24);
  time_t now = time(nullptr);
  struct tm* lt = localtime(&now);
  EXPECT_EQ(lt->tm_year, b[1]);
  EXPECT_EQ(lt->tm_mon + 1, b[2]);
  EXPECT_EQ(lt->tm_mday, b[3]);
  std::string r3((const char*)&b[hdr + 3 * reclen], reclen);
  // Only the title differs from record 3; year 1986 and flag N came along with the copy.
  EXPECT_EQ(" G3        1986N          ", r3);

  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_EQ(4, dbk_reccount());
  ASSERT_EQ(0, dbk_go(2));
  EXPECT_EQ("G1", text(0));
  EXPECT_EQ(1985, dbk_get_int(1));
  EXPECT_EQ(DBK_TRUE, dbk_get_logical(2));
}

// The close writes the last changes out: a stream whose close fails makes the close fail.
TEST_F(Dbkit, CloseReportsAStreamThatCannotBeClosed) {
  g_files["t.dbf"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T')});
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_UPDATE), 0);
  ASSERT_EQ(0, dbk_put_text(0, "Changed"));
  // The record itself still reaches the store; only the closing of the stream reports failure, and
  // the engine has to pass that on.
  g_store.fail_close = true;
  EXPECT_LT(dbk_close(), 0);
  g_store.fail_close = false;
  // The failed close has freed the table's slot and stream all the same, so the table can be
  // opened again.
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_READONLY), 0);
  EXPECT_EQ(0, dbk_close());
}

// A null text blanks the field (without handing memcpy a null source).
TEST_F(Dbkit, NullTextBlanksTheField) {
  g_files["t.dbf"].data = make_dbf(kGameFields, {rec(' ', "Title", "1", 'T')});
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_UPDATE), 0);
  ASSERT_EQ(0, dbk_put_text(0, nullptr));
  EXPECT_EQ("", text(0));
  ASSERT_EQ(0, dbk_close());
  // Header of 161 bytes, then the deletion mark: the first character of the title is byte 162.
  EXPECT_EQ(' ', g_files["t.dbf"].data[32 + 4 * 32 + 1 + 1]);
}

TEST_F(Dbkit, ChangesAreWrittenBeforeMoving) {
  g_files["t.dbf"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T'), rec(' ', "B", "2", 'T')});
  ASSERT_GE(dbk_open("t.dbf", &io, DBK_OPEN_UPDATE), 0);
  ASSERT_EQ(0, dbk_put_text(0, "Changed"));
  // Both records share one buffer, so the pending change has to be written before record 2 is
  // loaded over it. Going back to record 1 then reads it from the stream.
  ASSERT_EQ(0, dbk_skip(1));
  ASSERT_EQ(0, dbk_go(1));
  EXPECT_EQ("Changed", text(0));
  ASSERT_EQ(0, dbk_go(3));
  EXPECT_LT(dbk_put_text(0, "x"), 0);        // nothing to change at the end
}

// --- memo files ------------------------------------------------------------------------------

TEST_F(Dbkit, MemoWriteAndRead) {
  // Capitals in the extension make the engine look for the memo file as .DBT, and names in the
  // store are case-sensitive. Version 0x83 is what makes it open a memo file at all.
  g_files["T.DBF"].data = make_dbf(kGameFields, {}, 0x83);
  // The entry has to exist, even if empty, because opening does not create files.
  g_files["T.DBT"].data.clear();             // a fresh memo file gets its block 0
  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_UPDATE), 0);
  const int notes = dbk_field_by_name("NOTES");
  std::string long_text(700, 'm');
  ASSERT_EQ(0, dbk_append_blank());
  EXPECT_EQ(1, dbk_memo_write(notes, "first", 5));
  ASSERT_EQ(0, dbk_write(1));
  ASSERT_EQ(0, dbk_append_blank());
  EXPECT_EQ(2, dbk_memo_write(notes, long_text.data(), long_text.size()));
  ASSERT_EQ(0, dbk_write(2));
  ASSERT_EQ(0, dbk_append_blank());           // record 3 keeps a blank memo field
  ASSERT_EQ(0, dbk_append_blank());
  // An empty memo still takes a block for its two end marks. This record is not written
  // explicitly: storing the block number marks it as changed, and the close writes it.
  EXPECT_EQ(4, dbk_memo_write(notes, "", 0));  // 700 + 2 bytes took two blocks
  ASSERT_EQ(0, dbk_close());

  const std::vector<uint8_t>& m = g_files["T.DBT"].data;
  // Block 0, one block for the first memo, two for the long one and one for the empty one.
  ASSERT_EQ(5u * 512, m.size());
  EXPECT_EQ(5, m[0] | m[1] << 8);
  EXPECT_EQ(0, memcmp(&m[512], "first\x1a\x1a", 7));

  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_READONLY), 0);
  ASSERT_EQ(0, dbk_go(3));
  char buf[1024];
  EXPECT_EQ(5, dbk_memo_read(notes, 1, buf, sizeof buf));   // another record: no move
  EXPECT_STREQ("first", buf);
  EXPECT_EQ(3, dbk_recno());
  // The long memo spans two 512-byte reads: 512 characters, then 188 before the end mark.
  EXPECT_EQ(700, dbk_memo_read(notes, 2, buf, sizeof buf));
  EXPECT_EQ(long_text, buf);
  EXPECT_EQ(99, dbk_memo_read(notes, 2, buf, 100));          // cut to the buffer
  EXPECT_EQ(0, dbk_memo_read(notes, 3, buf, sizeof buf));
  EXPECT_STREQ("", buf);
  // Record 4 does point to a block, whose first byte is the end mark. Record 3 has no block
  // number; both give length 0.
  EXPECT_EQ(0, dbk_memo_read(notes, 4, buf, sizeof buf));
  EXPECT_LT(dbk_memo_read(notes, 5, buf, sizeof buf), 0);
  dbk_close();

  // A block number past the memo file's end, and a table whose memo file is missing.
  g_files["T.DBF"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T', "99")}, 0x83);
  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_READONLY), 0);
  // Block 99 would start at byte 50688, while the memo file has 2560.
  EXPECT_LT(dbk_memo_read(notes, 1, buf, sizeof buf), 0);
  dbk_close();
  g_files.erase("T.DBT");
  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_UPDATE), 0);
  EXPECT_LT(dbk_memo_read(notes, 1, buf, sizeof buf), 0);
  EXPECT_LT(dbk_memo_write(notes, "x", 1), 0);
}

// The next free block of a memo file comes from its header: one far past the file's end puts
// the memo right after the end, without filling the file up to the number it claims.
TEST_F(Dbkit, MemoFreeBlockPastTheEndIsNotFilledUpTo) {
  g_files["T.DBF"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T', "1")}, 0x83);
  std::vector<uint8_t> memo(2 * 512, 0);
  memcpy(&memo[512], "old\x1a\x1a", 5);
  memo[0] = 0xFF; memo[1] = 0xFF; memo[2] = 0xFF; memo[3] = 0x00;  // block 16777215: 8 GB on
  g_files["T.DBT"].data = memo;
  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_UPDATE), 0);
  const int notes = dbk_field_by_name("NOTES");
  ASSERT_EQ(0, dbk_append_blank());
  // The file has 1024 bytes, so the block after its end is 2, and the claimed number is lowered to
  // that.
  EXPECT_EQ(2, dbk_memo_write(notes, "new", 3));
  ASSERT_EQ(0, dbk_write(2));
  ASSERT_EQ(0, dbk_close());
  const std::vector<uint8_t>& m = g_files["T.DBT"].data;
  ASSERT_EQ(3u * 512, m.size());
  // The write also replaces the bad free-block number with 3, the block after the new memo.
  EXPECT_EQ(3, m[0] | m[1] << 8 | m[2] << 16 | m[3] << 24);
  ASSERT_GE(dbk_open("T.DBF", &io, DBK_OPEN_READONLY), 0);
  char buf[64];
  EXPECT_EQ(3, dbk_memo_read(notes, 1, buf, sizeof buf));
  EXPECT_STREQ("old", buf);
  EXPECT_EQ(3, dbk_memo_read(notes, 2, buf, sizeof buf));
  EXPECT_STREQ("new", buf);
}

TEST_F(Dbkit, ManyTablesOpenAtOnce) {
  g_files["t.dbf"].data = make_dbf(kGameFields, {rec(' ', "A", "1", 'T')});
  std::vector<int> handles;
  for (int i = 0; i < 12; i++) {
    // Opening one file repeatedly gives each table its own slot, stream and position.
    int h = dbk_open("t.dbf", &io, DBK_OPEN_READONLY);
    ASSERT_GE(h, 0);
    handles.push_back(h);
  }
  for (int h : handles) {
    // Closing leaves no table selected, so each one has to be selected before its own close. For
    // the same reason the extra close after the loop fails.
    ASSERT_EQ(0, dbk_select(h));
    EXPECT_EQ(0, dbk_close());
  }
  EXPECT_LT(dbk_select(handles[0]), 0);
  EXPECT_LT(dbk_close(), 0);
}

// --- tables made by an independent writer, through the C library streams --------------------

#ifdef DBKIT_FIXTURES
TEST_F(Dbkit, ReadsForeignTableWithMemoThroughStdio) {
  std::string path = std::string(DBKIT_FIXTURES) + "/foreign.dbf";
  int h = dbk_open(path.c_str(), nullptr, DBK_OPEN_READONLY);
  ASSERT_GE(h, 0) << path;
  ASSERT_EQ(3, dbk_reccount());
  const int title = dbk_field_by_name("TITLE"), notes = dbk_field_by_name("NOTES"),
            flag = dbk_field_by_name("FLAG");
  EXPECT_EQ(100, dbk_field_length(title));
  EXPECT_EQ('M', dbk_field_type(notes));
  char buf[300];
  ASSERT_EQ(0, dbk_go(1));
  EXPECT_EQ("Alpha", text(title));
  EXPECT_EQ(DBK_TRUE, dbk_get_logical(flag));
  EXPECT_EQ(10, dbk_memo_read(notes, 1, buf, sizeof buf));
  EXPECT_STREQ("first memo", buf);
  ASSERT_EQ(0, dbk_go(2));
  EXPECT_TRUE(dbk_deleted());
  // Accepts both false and undefined, whichever the writer stored for this record.
  EXPECT_NE(DBK_TRUE, dbk_get_logical(flag));
  ASSERT_EQ(0, dbk_go(3));
  EXPECT_EQ(DBK_FALSE, dbk_get_logical(flag));
  EXPECT_EQ(0, dbk_memo_read(notes, 3, buf, sizeof buf));
}

// Whole file as bytes; an empty string when it cannot be opened.
std::string slurp(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// Returns nothing because the ASSERT macros leave the function with a plain return.
void spill(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

TEST_F(Dbkit, UpdatesForeignTableThroughStdio) {
  const std::string dir = DBKIT_FIXTURES;
  // The test works on copies of table and memo file, so the originals stay unchanged for the
  // reading test.
  spill(dir + "/update.dbf", slurp(dir + "/foreign.dbf"));
  spill(dir + "/update.dbt", slurp(dir + "/foreign.dbt"));
  const std::string path = dir + "/update.dbf";
  ASSERT_GE(dbk_open(path.c_str(), nullptr, DBK_OPEN_UPDATE), 0);
  const int title = dbk_field_by_name("TITLE"), notes = dbk_field_by_name("NOTES"),
            flag = dbk_field_by_name("FLAG");
  ASSERT_EQ(0, dbk_append_blank());
  ASSERT_EQ(0, dbk_put_text(title, "Delta"));
  ASSERT_EQ(0, dbk_put_logical(flag, 'Y'));
  ASSERT_GT(dbk_memo_write(notes, "fourth memo", 11), 0);
  ASSERT_EQ(0, dbk_write(4));
  ASSERT_EQ(0, dbk_flush(1));
  // The close writes out what the C library streams still buffer; the new open and the raw read of
  // the file below depend on it.
  ASSERT_EQ(0, dbk_close());

  ASSERT_GE(dbk_open(path.c_str(), nullptr, DBK_OPEN_READONLY), 0);
  ASSERT_EQ(4, dbk_reccount());
  ASSERT_EQ(0, dbk_go(4));
  EXPECT_EQ("Delta", text(title));
  EXPECT_EQ(DBK_TRUE, dbk_get_logical(flag));
  char buf[64];
  EXPECT_EQ(11, dbk_memo_read(notes, 4, buf, sizeof buf));
  EXPECT_STREQ("fourth memo", buf);
  EXPECT_EQ(10, dbk_memo_read(notes, 1, buf, sizeof buf));   // the old memos are kept
  EXPECT_STREQ("first memo", buf);
  std::string bytes = slurp(path);
  EXPECT_EQ(0x1A, (uint8_t)bytes.back());
  EXPECT_EQ(4, (uint8_t)bytes[4]);
}
#endif

}  // namespace
