// Tests of the game database: record texts, the template, tables written by an independent
// dBase writer read into game records, the converter's write path (checked afterwards by
// gamedb_check.py with dbfread and dbview), the record filter, the record list and sorting.
// Tables live in a vennkit memory file system, as a collection's database does.
#include "gamedb.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "dbkit.h"
#include "dbkit_memstream.h"

namespace {

// Checks that game records survive the trip through dBase tables: bytes go into a memory file
// system, are opened as a CGameTable, pass through its one m_record, and are compared as column
// texts or raw bytes. The helpers carry that path: put stores a table, write_games appends games
// to it, and a test then closes and reopens the table before reading back. One file system
// context, made on the first call and kept for the rest of the process, serves the memory and zip
// file systems here. dbkit is started once for the suite, so tables are used between its start and
// stop.
fs_context* ctx() {
  static fs_context* c = fs_open_context(nullptr);
  return c;
}

// Returns an empty string when the file cannot be opened, so a missing fixture shows up in the
// caller's comparisons and not here.
std::string read_file(const std::string& path) {
  std::string s;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

// ASSERT_NE needs a function returning void, and it ends just this helper: the calling test goes
// on after a failed open.
void write_file(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string fixture(const char* name) {
  return std::string(GAMEDB_FIXTURES) + "/" + name;
}

// The length is passed explicitly because the table holds zero bytes, at which a plain C string
// would end.
std::string template_bytes() {
  uint8_t b[GAMEDB_TEMPLATE_SIZE];
  GameDbTemplate(b);
  return std::string((const char*)b, sizeof b);
}

// A memory file system holding a collection's database files, and a stream table over it.
class MemDb {
 public:
  // The stream table is made over fs, so the file system must be opened first.
  MemDb() {
    fs = fs_mem_ops.open(ctx(), nullptr, "DB", 0, nullptr);
    fs_stream_table(&io, fs);
  }
  ~MemDb() {
    if (fs) fs->ops->release(&fs);
  }
  // Also used to put changed bytes back under a name that already exists. A failed ASSERT leaves
  // this function but not the test that called it.
  void put(const char* name, const std::string& bytes) {
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_MAKE, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(bytes.size(), f->ops->write(f, bytes.data(), bytes.size()));
    f->ops->close(&f);
  }
  // A missing file and an empty one both give an empty string; the bytes are collected in blocks
  // of 4096 until a read returns 0.
  std::string get(const char* name) {
    fs_file* f = fs->ops->open_file(fs, name, FS_MODE_READ, nullptr);
    if (!f) return std::string();
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = f->ops->read(f, buf, sizeof buf)) > 0) s.append(buf, n);
    f->ops->close(&f);
    return s;
  }
  fs_system* fs = nullptr;
  // Tables are opened through this member, so the MemDb must outlive them. The tests declare it
  // before their tables, and C++ destroys locals in reverse order.
  stream_table io;
};

class GameDb : public ::testing::Test {
 protected:
  // gtest runs this once before the first test of the suite and its partner once after the last,
  // so the tests share one dbkit session and must not start their own.
  static void SetUpTestSuite() { dbk_start(10, 10, 12, 3000, 0xFC00); }
  static void TearDownTestSuite() { dbk_stop(); }
};

// Flags, language, comments and the other fields without a parameter keep what the CGameRecord
// constructor gave them; tests set those afterwards.
CGameRecord game(const char* title, const char* company, int year, int size, int disks,
                 const char* type = "", const char* subtype = "") {
  CGameRecord r;
  r.m_strTitle = title;
  r.m_strCompany = company;
  r.m_nYear = year;
  r.m_nSize = size;
  r.m_nDisks = disks;
  r.m_strType = type;
  r.m_strSubtype = subtype;
  return r;
}

// Writes games into a copy of the template the way the converter does; the table is left open.
void write_games(CGameTable& table, MemDb& db, const std::vector<CGameRecord>& games) {
  // Each call begins again from the empty template, so games land at record numbers 0, 1, 2 and so
  // on in the order given. The caller closes the table before it looks at the bytes or opens them
  // another way.
  db.put("tarnbox.dbf", template_bytes());
  // With 0, 0 the table accepts appended and changed records; the tests that open with 1, 1 get a
  // filled record list at once and a table that refuses writes.
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 0, 0));
  for (const CGameRecord& g : games) {
    // Stepping past the last record appends a blank one. The title must then be empty, or values
    // of the game written before would leak into the next record.
    ASSERT_TRUE(table.NextRecord(1));
    EXPECT_EQ("", table.m_record.m_strTitle);
    table.m_record = g;
    ASSERT_TRUE(table.WriteRecord());
  }
}

// --- records ---------------------------------------------------------------------------------

TEST_F(GameDb, ColumnTexts) {
  // Zero in a number means unknown and shows as empty text, while a flag that is not set shows as
  // "No".
  CGameRecord r = game("Alpha", "Ocean", 0, 0, 0, "Arcade", "Shoot");
  struct { int column; const char* text; } empty_numbers[] = {
      {GC_YEAR, ""}, {GC_SIZE, ""}, {GC_DISKS, ""}, {GC_TYPE_SUBTYPE, "Arcade/Shoot"},
      {GC_TITLESCREEN, "No"}, {GC_NONE, ""}, {GC_TITLE, "Alpha"}, {GC_COMPANY, "Ocean"}};
  for (auto& c : empty_numbers) EXPECT_EQ(c.text, r.ColumnText(c.column)) << c.column;
  // 1900 is the first year that is shown: 1899 gives empty text just as 0 does.
  r.m_nYear = 1899;
  EXPECT_EQ("", r.ColumnText(GC_YEAR));
  r.m_nYear = 1900;
  r.m_nSize = 4096;
  r.m_nDisks = 2;
  r.m_bCheat = 1;
  EXPECT_EQ("1900", r.ColumnText(GC_YEAR));
  EXPECT_EQ("4096 bytes", r.ColumnText(GC_SIZE));
  EXPECT_EQ("2", r.ColumnText(GC_DISKS));
  EXPECT_EQ("Yes", r.ColumnText(GC_CHEAT));
  // The slash joins type and subtype only when both are present; with either one empty the other
  // stands alone.
  r.m_strType = "";
  EXPECT_EQ("Shoot", r.ColumnText(GC_TYPE_SUBTYPE));
  r.m_strType = "Arcade";
  r.m_strSubtype = "";
  EXPECT_EQ("Arcade", r.ColumnText(GC_TYPE_SUBTYPE));

  EXPECT_EQ("Title", GameColumnLabel(GC_TITLE));
  EXPECT_EQ("Tarnwick Format", GameColumnLabel(GC_TARNWICK));
  EXPECT_EQ("Type", GameColumnLabel(GC_TYPE_SUBTYPE));
  EXPECT_EQ("", GameColumnLabel(GC_NONE));
  r.m_strDeveloper = "Dev";
  // With tab stops of eight, every value starts at column 16. "Title:" needs two tabs to get
  // there, "Company:" one, and "Tarnwick Format:" none, being 16 characters long itself.
  EXPECT_EQ(
      "Title:\t\tAlpha\nCompany:\tOcean\nYear:\t\t1900\nLanguage:\t\nType:\t\tArcade\n"
      "Subtype:\t\nSize:\t\t4096 bytes\nDisks:\t\t2\nTitle screen:\tNo\nCheat mode:\tYes\n"
      "Protected:\tNo\nTarnwick Format:No\nProblems:\t\nUploaded:\t\nComments:\t\n"
      "Developer:\tDev\n",
      r.ToText());
}

TEST_F(GameDb, FromDizFillsTheTwelveValues) {
  // The values go by position: places 6, 7 and 8 are the title screen, cheat and protected flags.
  // The trailing blanks, the tab, the mixed "Yes" and "y", the null pointer and the empty text are
  // there to be trimmed or accepted.
  const char* values[12] = {"Alpha  ", "Ocean", "1986", "English", "Arcade ", "Shoot\t",
                            "Yes", "no", "y", "None", nullptr, ""};
  // The record starts with old values so that any field FromDiz fails to replace is noticed. Size
  // and developer have no place among the twelve and must still be cleared.
  CGameRecord r = game("old", "old", 1, 2, 3);
  r.m_strDeveloper = "old";
  r.FromDiz(values);
  EXPECT_EQ("Alpha", r.m_strTitle);
  EXPECT_EQ("Arcade", r.m_strType);
  EXPECT_EQ("Shoot", r.m_strSubtype);
  EXPECT_EQ(1986, r.m_nYear);
  EXPECT_EQ(0, r.m_nSize);
  EXPECT_EQ("", r.m_strDeveloper);
  EXPECT_EQ(1, r.m_bTitleScreen);
  EXPECT_EQ(0, r.m_bCheat);
  EXPECT_EQ(1, r.m_bProtected);
  EXPECT_EQ("None", r.m_strProblems);
  EXPECT_EQ("", r.m_strUploaded);
  // A null year must give 0 and not keep the 1986 of the call before.
  values[2] = nullptr;
  r.FromDiz(values);
  EXPECT_EQ(0, r.m_nYear);
}

TEST_F(GameDb, NaturalComparison) {
  // Runs of digits compare by value, so 9 comes before 10 and 007 equals 7. The 20 and 23 digit
  // numbers exceed a signed 64-bit integer, so a comparison that converted them to one would get
  // them wrong.
  struct { const char* a; const char* b; int sign; } cases[] = {
      {"game9", "game10", -1}, {"Game10", "game9", 1}, {"abc", "ABD", -1}, {"a", "a", 0},
      {"disk007", "disk7", 0}, {"x12345678901234567890", "x12345678901234567891", -1},
      {"99999999999999999999999", "100000000000000000000000", -1}, {"", "a", -1},
      {"512 bytes", "4096 bytes", -1}, {"1985", "", 1}};
  for (auto& c : cases) {
    int r = CompareGameText(c.a, c.b, 1);
    // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before comparing.
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " / " << c.b;
  }
  EXPECT_GT(CompareGameText("a", "B", 0), 0);   // with case: 'a' > 'B'
}

TEST_F(GameDb, TemplateIsTheEmptySixteenFieldTable) {
  std::string t = template_bytes();
  ASSERT_EQ(546u, t.size());
  // Bytes 4 to 7 are the record count, 0. Bytes 8 and 9 are the header length, 0x0221 = 545, and
  // bytes 10 and 11 the record length, 0x0184 = 388, both low byte first.
  EXPECT_EQ(std::string("\x03\x67\x0c\x0f\0\0\0\0\x21\x02\x84\x01", 12), t.substr(0, 12));
  EXPECT_EQ(0x58, (uint8_t)t[29]);
  // The header is 32 bytes plus 16 field descriptors of 32, which makes 544, so the byte ending
  // the descriptors is at 544 and the end-of-file mark follows it.
  EXPECT_EQ(0x0D, t[544]);
  EXPECT_EQ(0x1A, t[545]);
  // Descriptor 10, counted from 0, comes after the 32-byte file header. Its name is padded with
  // zeros to 11 bytes and the type letter follows, L for logical.
  EXPECT_EQ(std::string("PROTECTED\0\0L", 12), t.substr(32 + 10 * 32, 12));
  ASSERT_TRUE(WriteGameDbTemplate(GAMEDB_OUT "/template.dbf", nullptr));
  EXPECT_EQ(t, read_file(GAMEDB_OUT "/template.dbf"));

  // Opening the empty table read-only (as a collection) fails; for update it succeeds.
  MemDb db;
  db.put("tarnbox.dbf", t);
  CGameTable table;
  EXPECT_FALSE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  EXPECT_FALSE(table.IsOpen());
  // The first flag is still 1 here, so it is the last argument that decides whether a table
  // without records may open.
  EXPECT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 0));
  EXPECT_EQ(0, table.BuildRecordList());
  EXPECT_TRUE(table.IsAtEnd());
}

// The template archive carried as a resource holds the same table; opened from the zip through
// a memory copy, as a collection's database is.
TEST_F(GameDb, TemplateArchiveOpensThroughZipAndMemory) {
  fs_system* zip = fs_zip_ops.open(ctx(), nullptr, GAMEDB_TEMPLATE_ZIP, 0, nullptr);
  ASSERT_NE(zip, nullptr);
  MemDb db;
  // The name in the archive is in capitals and the copy is in small letters, the name under which
  // the table is opened below.
  ASSERT_TRUE(fs_copy_file(db.fs, zip, "tarnbox.dbf", "TARNBOX.DBF", nullptr));
  // The archive can go now, because the table reads and writes the memory copy alone.
  zip->ops->release(&zip);
  EXPECT_EQ(template_bytes(), db.get("tarnbox.dbf"));
  CGameTable table;
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 0, 0));
  ASSERT_TRUE(table.NextRecord(1));
  table.m_record = game("Zipped", "Co", 1999, 1, 1);
  ASSERT_TRUE(table.WriteRecord());
  table.Close();
  // The same flags that refuse the empty template are accepted now that the table holds one
  // record.
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_EQ(1, table.m_nRecordCount);
  ASSERT_TRUE(table.GoToIndex(0));
  EXPECT_EQ("Zipped", table.m_record.m_strTitle);
}

// --- reading tables of another writer --------------------------------------------------------

TEST_F(GameDb, ForeignTableReadsIntoGameRecords) {
  MemDb db;
  db.put("tarnbox.dbf", read_file(fixture("foreign.dbf")));
  // The memo file takes the table's base name with its own extension; the comments checked below
  // come out of it.
  db.put("tarnbox.dbt", read_file(fixture("foreign.dbt")));
  CGameTable table;
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 0, 1));
  // Five records written, the deleted one left out, the cut-short last one not counted.
  ASSERT_EQ(3, table.BuildRecordList());
  std::vector<int> list(table.m_pRecordList, table.m_pRecordList + table.m_nRecordCount);
  // The list holds record numbers in the file, counted from 0, so the deleted record 1 leaves a
  // gap: list index 1 leads to record 2.
  EXPECT_EQ((std::vector<int>{0, 2, 3}), list);

  ASSERT_TRUE(table.GoToIndex(0));
  // A reference to the table's one record buffer, so after each GoToIndex below r shows the newly
  // read game.
  const CGameRecord& r = table.m_record;
  EXPECT_EQ("Alpha Attack", r.m_strTitle);
  EXPECT_EQ("Ocean", r.m_strCompany);
  EXPECT_EQ(1986, r.m_nYear);
  EXPECT_EQ(1, r.m_nDisks);
  EXPECT_EQ("Arcade/Shoot", r.ColumnText(GC_TYPE_SUBTYPE));
  EXPECT_EQ(1, r.m_bTitleScreen);
  EXPECT_EQ(1, r.m_bCheat);
  EXPECT_EQ(1, r.m_bProtected);
  EXPECT_EQ(1, r.m_bTarnwick);
  EXPECT_EQ("Tom", r.m_strUploaded);
  EXPECT_EQ("Great game", r.m_strComments);   // from the memo file

  // Undefined logicals ('?') read as false, not as the previous game's flags; OEM text
  // arrives in the ANSI code page.
  ASSERT_TRUE(table.GoToIndex(1));
  EXPECT_EQ("Beta", r.m_strTitle);
  // The literal is split because 'd' is a hexadecimal digit and would otherwise be read as part of
  // the \xc9 escape.
  EXPECT_EQ("\xc9" "ditions Caf\xe9", r.m_strCompany);
  EXPECT_EQ("Fran\xe7" "ais", r.m_strLanguage);
  EXPECT_EQ(0, r.m_nYear);
  EXPECT_EQ("", r.ColumnText(GC_YEAR));
  EXPECT_EQ(0, r.m_bTitleScreen);
  EXPECT_EQ(0, r.m_bCheat);
  EXPECT_EQ(0, r.m_bProtected);
  EXPECT_EQ(0, r.m_bTarnwick);
  EXPECT_EQ("Needs 128K", r.m_strProblems);
  EXPECT_EQ("", r.m_strComments);

  // A 100-character title and a 300-character memo are cut to the record's buffers.
  ASSERT_TRUE(table.GoToIndex(2));
  EXPECT_EQ(std::string(80, 'L'), std::string(r.m_strTitle));
  EXPECT_EQ(std::string(255, 'x'), std::string(r.m_strComments));
  EXPECT_EQ("Puzzle", r.ColumnText(GC_TYPE_SUBTYPE));
  EXPECT_EQ(0, r.m_nSize);                     // no SIZE field: left as it was
  EXPECT_EQ("", r.m_strDeveloper);

  // Past the end: the record after the last listed one.
  ASSERT_TRUE(table.GoToIndex(3));
  EXPECT_TRUE(table.IsAtEnd());
  EXPECT_EQ(3, table.GetIndex());
}

TEST_F(GameDb, DeletedRecordsAreNeverReachedThroughTheList) {
  MemDb db;
  CGameTable table;
  write_games(table, db, {game("One", "A", 1985, 1, 1), game("Two", "B", 1986, 1, 1),
                          game("Three", "C", 1987, 1, 1), game("Four", "D", 1988, 1, 1)});
  table.Close();
  // Mark records 1 and 3 deleted (0-based 0 and 2).
  std::string bytes = db.get("tarnbox.dbf");
  // The first byte of a record is its deletion mark, '*' for deleted. Records start at 545 and are
  // 388 bytes long, so the third begins at 545 + 776 = 1321.
  bytes[545] = '*';
  bytes[545 + 2 * 388] = '*';
  db.put("tarnbox.dbf", bytes);

  // Without a built list, moving skips through the filter.
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 0, 1));
  std::vector<std::string> seen;
  // INT_MIN goes to the first record that passes the filter, INT_MAX to the last; other values
  // move relative to the current one.
  for (table.Go(INT_MIN); !table.IsAtEnd(); table.Go(1)) seen.push_back((LPCSTR)table.m_record.m_strTitle);
  EXPECT_EQ((std::vector<std::string>{"Two", "Four"}), seen);
  // With the list, in list order.
  EXPECT_EQ(2, table.BuildRecordList());
  seen.clear();
  for (table.Go(INT_MIN); !table.IsAtEnd(); table.Go(1)) {
    seen.push_back((LPCSTR)table.m_record.m_strTitle);
    EXPECT_EQ((int)seen.size() - 1, table.GetIndex());
  }
  EXPECT_EQ((std::vector<std::string>{"Two", "Four"}), seen);
  ASSERT_TRUE(table.Go(INT_MAX));
  EXPECT_EQ("Four", table.m_record.m_strTitle);
  // From index 1, five steps back would lead before the start, so the move stops at the first
  // listed record.
  ASSERT_TRUE(table.Go(-5));
  EXPECT_EQ("Two", table.m_record.m_strTitle);
  EXPECT_EQ(0, table.GetIndex());
}

// Drive A's and drive B's lists (and Dunmere) keep tables open side by side; every call selects
// its own table, so interleaved moves never read the other table's records.
TEST_F(GameDb, TablesOpenSideBySideStayApart) {
  MemDb a_db, b_db;
  CGameTable a, b;
  write_games(a, a_db, {game("A1", "", 1985, 1, 1), game("A2", "", 1986, 1, 1)});
  write_games(b, b_db, {game("B1", "", 1985, 1, 1), game("B2", "", 1986, 1, 1),
                        game("B3", "", 1987, 1, 1)});
  a.Close();
  b.Close();
  ASSERT_TRUE(a.OpenListed("tarnbox.dbf", &a_db.io, 1, 1));
  ASSERT_TRUE(b.OpenListed("tarnbox.dbf", &b_db.io, 1, 1));
  ASSERT_TRUE(a.Go(INT_MIN));
  ASSERT_TRUE(b.Go(INT_MAX));
  // Table b was used last, so this step shows that a keeps its own position: it goes from index 0
  // to 1 and not on from b's last record.
  ASSERT_TRUE(a.Go(1));
  EXPECT_EQ("A2", a.m_record.m_strTitle);
  EXPECT_EQ("B3", b.m_record.m_strTitle);
  ASSERT_TRUE(b.Go(-1));
  EXPECT_EQ("B2", b.m_record.m_strTitle);
  EXPECT_EQ(1, a.GetIndex());
  EXPECT_EQ(1, b.GetIndex());
  ASSERT_TRUE(a.Go(1));
  EXPECT_TRUE(a.IsAtEnd());
  EXPECT_FALSE(b.IsAtEnd());
  a.Close();
  // A closed table refuses the move, while b, still open, goes on working.
  EXPECT_FALSE(a.GoToIndex(0));
  ASSERT_TRUE(b.GoToIndex(0));
  EXPECT_EQ("B1", b.m_record.m_strTitle);
}

// --- the converter's path --------------------------------------------------------------------

std::vector<CGameRecord> converter_games() {
  CGameRecord a = game("Alpha Attack", "Ocean", 1986, 178000, 1, "Arcade", "Shoot");
  a.m_strLanguage = "English";
  a.m_bTitleScreen = 1;
  a.m_bProtected = 1;
  a.m_bTarnwick = 1;
  a.m_strUploaded = "Tom";
  a.m_strComments = "Great fun";
  a.m_strDeveloper = "J. Smith";
  // ANSI text with characters above 0x7F; the file holds it in the OEM code page.
  CGameRecord b = game("Caf\xe9 \xdc" "ber", "\xc9" "ditions", 0, 0, 2, "Adventure");
  b.m_strLanguage = "Fran\xe7" "ais";
  b.m_bCheat = 1;
  b.m_strProblems = "Needs 128K";
  // 9999999 is the largest size that fits the seven characters of its field; the empty company,
  // type and zero disks check the blank cases.
  CGameRecord c = game("Gamma", "", 1990, 9999999, 0, "", "Puzzle");
  return {a, b, c};
}

// Records are compared by the text of each column, so numbers that show alike, such as years 0 and
// 1899, count as the same.
void expect_same(const CGameRecord& want, const CGameRecord& got) {
  for (int column = 0; column < GC_FIELD_COUNT; column++)
    EXPECT_EQ(want.ColumnText(column), got.ColumnText(column)) << (LPCSTR)GameColumnLabel(column);
}

TEST_F(GameDb, ConverterWritesWhatReadsBack) {
  MemDb db;
  CGameTable table;
  std::vector<CGameRecord> games = converter_games();
  write_games(table, db, games);
  table.Close();
  std::string bytes = db.get("tarnbox.dbf");
  // The 545-byte header, three records of 388 and one end mark make 1710 bytes; a different total
  // means a record was lost or padded wrongly.
  ASSERT_EQ(545u + 3 * 388 + 1, bytes.size());
  write_file(GAMEDB_OUT "/converted.dbf", bytes);

  // OEM in the file: 0xE9 (e acute in ANSI) is 0x82 in code page 437; YEAR 0 left blank.
  EXPECT_EQ(std::string("Caf\x82 \x9a" "ber"), bytes.substr(545 + 388 + 1, 9));
  // In a record the year follows the deletion mark, 50 characters of title and 40 of company,
  // hence offset 91. The four flags begin at 184, after the seven-character size and two-character
  // disks.
  EXPECT_EQ("    ", bytes.substr(545 + 388 + 91, 4));
  EXPECT_EQ("YNYY", bytes.substr(545 + 184, 4));
  EXPECT_EQ(0x58, (uint8_t)bytes[29]);

  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_EQ(3, table.m_nRecordCount);
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(table.GoToIndex(i));
    expect_same(games[i], table.m_record);
  }
}

TEST_F(GameDb, MemoCommentsAreWrittenAndReadThroughTheMemoFile) {
  MemDb db;
  db.put("tarnbox.dbf", read_file(fixture("memo.dbf")));
  db.put("tarnbox.dbt", read_file(fixture("memo.dbt")));
  CGameTable table;
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 0, 0));
  std::vector<CGameRecord> games = converter_games();
  games[0].m_strComments = "A memo comment \xe9t\xe9";
  for (const CGameRecord& g : games) {
    ASSERT_TRUE(table.NextRecord(1));
    table.m_record = g;
    ASSERT_TRUE(table.WriteRecord());
  }
  table.Close();
  // The text lies in the memo file in the OEM code page, where e acute is 0x82, and two 0x1A bytes
  // close it.
  EXPECT_NE(std::string::npos, db.get("tarnbox.dbt").find("A memo comment \x82t\x82\x1a\x1a"));
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(table.GoToIndex(i));
    expect_same(games[i], table.m_record);
  }
}

TEST_F(GameDb, BlankAppendedRecordsReadAsFalseNotAsThePreviousGame) {
  MemDb db;
  CGameTable table;
  CGameRecord flagged = game("Flagged", "X", 1990, 1, 1);
  // The neighbour has every flag set, so a blank logical that merely left the buffer alone would
  // show up as 1 in the next record.
  flagged.m_bProtected = flagged.m_bCheat = flagged.m_bTitleScreen = flagged.m_bTarnwick = 1;
  write_games(table, db, {flagged});
  ASSERT_TRUE(table.NextRecord(1));   // appended but never written: its logicals are blank
  ASSERT_EQ(0, dbk_flush(1));
  table.Close();
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_TRUE(table.GoToIndex(0));
  EXPECT_EQ(1, table.m_record.m_bProtected);
  ASSERT_TRUE(table.GoToIndex(1));
  EXPECT_EQ("", table.m_record.m_strTitle);
  EXPECT_EQ(0, table.m_record.m_bProtected);
  EXPECT_EQ(0, table.m_record.m_bCheat);
  EXPECT_EQ(0, table.m_record.m_bTitleScreen);
  EXPECT_EQ(0, table.m_record.m_bTarnwick);
}

TEST_F(GameDb, WriteFailsOnReadOnlyTable) {
  MemDb db;
  CGameTable table;
  write_games(table, db, {game("One", "A", 1985, 1, 1)});
  table.Close();
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_TRUE(table.GoToIndex(0));
  table.m_record.m_strTitle = "Changed";
  EXPECT_FALSE(table.WriteRecord());
  EXPECT_FALSE(table.NextRecord(1));
}

// --- sorting ---------------------------------------------------------------------------------

TEST_F(GameDb, SortingByEachColumnKeepsRecordsTogether) {
  std::vector<CGameRecord> games;
  const char* titles[] = {"Game10", "Game9", "alpha", "Zeta", "Beta", "Game1"};
  // The columns are made to disagree: years fall while sizes rise, and "512 bytes" against "1024
  // bytes" needs comparison by number. The titles all differ, so with the title as either key no
  // two games tie.
  for (int i = 0; i < 6; i++) {
    CGameRecord g = game(titles[i], i % 2 ? "Ocean" : "Amsoft", 1984 + (5 - i), 512 * (i + 1),
                         1 + i % 3, i % 3 ? "Arcade" : "Puzzle", i < 3 ? "Shoot" : "");
    g.m_strLanguage = i % 2 ? "English" : "French";
    g.m_bCheat = i & 1;
    g.m_strComments.Format("comment %d", i);
    games.push_back(g);
  }
  MemDb db;
  CGameTable table;
  write_games(table, db, games);
  table.Close();
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_EQ(6, table.m_nRecordCount);

  for (int key1 : {GC_TITLE, GC_COMPANY, GC_YEAR, GC_LANGUAGE, GC_SIZE, GC_DISKS, GC_CHEAT,
                   GC_TYPE_SUBTYPE, GC_COMMENTS}) {
    const int key2 = key1 == GC_TITLE ? GC_COMPANY : GC_TITLE;
    for (int ascending : {1, 0}) {
      std::vector<int> idx = {0, 1, 2, 3, 4, 5};
      // Sorts the caller's array of list indices and leaves the file as it is. By title upwards
      // the result is 2, 4, 5, 1, 0, 3: alpha, Beta, Game1, Game9, Game10, Zeta.
      table.SortIndices(idx.data(), 6, key1, key2, ascending);
      // The expected order from the records themselves.
      std::vector<int> want = {0, 1, 2, 3, 4, 5};
      std::stable_sort(want.begin(), want.end(), [&](int a, int b) {
        int r = CompareGameText(games[a].ColumnText(key1), games[b].ColumnText(key1), 1);
        if (!r) r = CompareGameText(games[a].ColumnText(key2), games[b].ColumnText(key2), 1);
        return ascending ? r < 0 : r > 0;
      });
      EXPECT_EQ(want, idx) << "column " << key1 << (ascending ? " up" : " down");
      // Each index still leads to the whole of its own record, not to stale sort keys.
      for (int i : idx) {
        ASSERT_TRUE(table.GoToIndex(i));
        expect_same(games[i], table.m_record);
      }
    }
  }
  // After a sort the current record is fetched again in full.
  std::vector<int> idx = {0, 1, 2, 3, 4, 5};
  ASSERT_TRUE(table.GoToIndex(3));
  table.SortIndices(idx.data(), 6, GC_YEAR, GC_TITLE, 1);
  ASSERT_TRUE(table.GoToIndex(table.GetIndex()));
  const int current = table.GetIndex();
  expect_same(games[current], table.m_record);
  // Every column must be switched on again once the sort returns, whichever keys it used.
  for (int i = 0; i < GC_FIELD_COUNT; i++) EXPECT_EQ(1, table.m_bColumns[i]);
}

// A sort fetches each listed record once for its keys, however many comparisons it makes.
TEST_F(GameDb, SortingFetchesEachRecordOnce) {
  struct CountingTable : CGameTable {
    int fetches = 0;
    // Counts and then passes on to the base class, so the table still handles each record as
    // usual.
    void OnRecord() override {
      fetches++;
      CGameTable::OnRecord();
    }
  };
  const int kGames = 300;
  std::vector<CGameRecord> games;
  for (int i = 0; i < kGames; i++) {
    CString title;
    // 7 and 300 have no common factor, so the titles are the numbers 0 to 299 once each, in mixed
    // order.
    title.Format("Game %d", (i * 7) % kGames);
    games.push_back(game(title, "Amsoft", 1985, 100, 1));
  }
  MemDb db;
  {
    CGameTable writer;
    write_games(writer, db, games);
    writer.Close();
  }
  CountingTable table;
  ASSERT_TRUE(table.OpenListed("tarnbox.dbf", &db.io, 1, 1));
  ASSERT_EQ(kGames, table.m_nRecordCount);
  std::vector<int> idx(kGames);
  for (int i = 0; i < kGames; i++) idx[i] = i;
  // Opening the table with its list may already have called OnRecord, so the count restarts just
  // before the sort.
  table.fetches = 0;
  table.SortIndices(idx.data(), kGames, GC_TITLE, GC_COMPANY, 0);
  EXPECT_LE(table.fetches, kGames);
  for (int i = 0; i < kGames; i++) {
    ASSERT_TRUE(table.GoToIndex(idx[i]));
    CString want;
    // Sorted downwards, place 0 holds Game 299 and place 299 holds Game 0.
    want.Format("Game %d", kGames - 1 - i);
    EXPECT_EQ(want, table.m_record.m_strTitle) << "place " << i;
  }
}

}  // namespace
