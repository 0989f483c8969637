// Tests of the browser's document without windows: the grouping of a game table by TYPE and
// SUBTYPE (tables written into memory by the engine), opening the collections and folders that
// dunmere_fixtures.py made (zip, folder, a path ending in tarnbox.dbf, an empty and a broken
// database, a plain folder, a missing path), the picture name with its one hint and the title
// suffix.
#include "dunmere_doc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app.h"
#include "app_test_util.h"
#include "dbkit.h"

// Runs the grouping function and CDunmereDoc against real tables and paths and compares the
// outcome mostly as text. The global environment starts the engine and stores a work context in
// this application object, where dunmere_work_context() finds it for both MemTable and
// OnOpenDocument, so no table or collection can be opened before that. Tables come from rows
// written into memory or from fixture paths; the resulting groups are rendered into one string,
// and a view without a window records the hints it is sent. Tests share only the engine and this
// object.
static CRecordingApp theApp;

namespace {

struct DocEnvironment : ::testing::Environment {
  void SetUp() override {
    // The test runner brings its own entry point, so the class library has to be initialised by
    // hand.
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    dbk_start(10, 10, 12, 3000, 0xFC00);
    // Without a context OnOpenDocument skips the collection's Open, and a path could then open as
    // a plain folder at best.
    theApp.m_pWorkFolder = fs_open_context(nullptr);
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: the context goes while the engine still runs.
    if (theApp.m_pWorkFolder) fs_close_context(&theApp.m_pWorkFolder);
    dbk_stop();
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new DocEnvironment);

std::string Fixture(const char* name) {
  std::string s = std::string(DUNMERE_FIXTURES) + "/" + name;
  for (char& c : s)
    if (c == '/') c = '\\';
  return s;
}

// A table in a memory file system, written by the engine from (type, subtype) pairs.
class MemTable {
 public:
  // The file first holds the bare template and is closed before the engine opens it; the rows are
  // then appended one by one. An empty list of rows therefore leaves a table without records.
  explicit MemTable(const std::vector<std::pair<const char*, const char*>>& rows) {
    fs = fs_mem_ops.open(dunmere_work_context(), nullptr, "DB", 0, nullptr);
    fs_stream_table(&io, fs);
    uint8_t bytes[GAMEDB_TEMPLATE_SIZE];
    GameDbTemplate(bytes);
    fs_file* f = fs->ops->open_file(fs, "tarnbox.dbf", FS_MODE_MAKE, nullptr);
    f->ops->write(f, bytes, sizeof bytes);
    f->ops->close(&f);
    opened = table.OpenListed("tarnbox.dbf", &io, 0, 0);
    // After a failed open nothing is written; the test sees it through opened.
    for (size_t i = 0; opened && i < rows.size(); i++) {
      table.NextRecord(1);
      table.m_record.m_strTitle.Format("Game %d", (int)i);
      table.m_record.m_strType = rows[i].first;
      table.m_record.m_strSubtype = rows[i].second;
      table.WriteRecord();
    }
  }
  // The table is closed before the file system that holds its file is released.
  ~MemTable() {
    table.Close();
    if (fs) fs->ops->release(&fs);
  }
  fs_system* fs = nullptr;
  stream_table io;
  CGameTable table;
  int opened = 0;
};

std::string Indices(const CUIntArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); i++) s += (i ? "," : "") + std::to_string(a[i]);
  return s;
}

// "Type[records]{Subtype[records] ...} ..." for the groups.
std::string Render(const CPtrArray& groups) {
  std::string s;
  for (INT_PTR g = 0; g < groups.GetSize(); g++) {
    // A subgroup with an empty name shows only its brackets: subtypes "", "Text", "" under
    // Adventure give "Adventure[0,1,2]{[0,2] Text[1]}".
    const CDunmereGroup* group = (const CDunmereGroup*)groups[g];
    s += (g ? " " : "") + std::string((LPCSTR)group->m_strName) + "[" + Indices(group->m_records) + "]{";
    for (INT_PTR i = 0; i < group->m_subgroups.GetSize(); i++) {
      const CDunmereSubgroup* sub = group->GetSubgroup((int)i);
      s += (i ? " " : "") + std::string((LPCSTR)sub->m_strName) + "[" + Indices(sub->m_records) + "]";
      // Rendering also checks the links, so every test that compares this text covers the parent
      // pointers too.
      EXPECT_EQ(group, sub->m_pParent);
    }
    s += "}";
    EXPECT_EQ(0u, group->m_dwReserved);
  }
  return s;
}

TEST(DunmereGrouping, GroupsBySubtypeWithoutRegardToCase) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> rows;
    const char* groups;
    const char* all;
  } cases[] = {
      {"one group and one subgroup for Arcade/Shoot and arcade/shoot, named as first written",
       {{"Arcade", "Shoot"}, {"arcade", "shoot"}, {"ARCADE", "Shoot"}},
       "Arcade[0,1,2]{Shoot[0,1,2]}", "0,1,2"},
      {"the first record of every type is in its subgroup too",
       {{"Puzzle", "Logic"}, {"Arcade", "Shoot"}, {"Puzzle", "Maze"}, {"Arcade", "Platform"}, {"puzzle", "logic"}},
       "Puzzle[0,2,4]{Logic[0,4] Maze[2]} Arcade[1,3]{Shoot[1] Platform[3]}", "0,1,2,3,4"},
      {"an empty subtype makes a subgroup with an empty name",
       {{"Adventure", ""}, {"Adventure", "Text"}, {"Adventure", ""}},
       "Adventure[0,1,2]{[0,2] Text[1]}", "0,1,2"},
      {"an empty type is a group of its own", {{"", "x"}, {"A", ""}}, "[0]{x[0]} A[1]{[1]}", "0,1"},
      {"an empty database gives no groups", {}, "", ""},
  };
  // The second case shows the order: Puzzle comes first because record 0 has it, and record 4,
  // "puzzle", joins that group although Arcade was the last group used.
  for (const Case& c : cases) {
    MemTable t(c.rows);
    ASSERT_TRUE(t.opened) << c.what;
    CPtrArray groups;
    CDunmereSubgroup all;
    all.m_records.Add(99);  // replaced, not appended to
    EXPECT_EQ((int)c.rows.size(), dunmere_group_records(&t.table, groups, all)) << c.what;
    EXPECT_EQ(c.groups, Render(groups)) << c.what;
    EXPECT_EQ(c.all, Indices(all.m_records)) << c.what;
    EXPECT_TRUE(all.m_strName.IsEmpty());
    EXPECT_EQ(nullptr, all.m_pParent);
    // The walk leaves every column of the table's buffer to be read again.
    for (int col = 0; col < GC_FIELD_COUNT; col++) EXPECT_EQ(1, t.table.m_bColumns[col]) << col;
    // The array holds plain pointers and would not delete the groups itself.
    dunmere_free_groups(groups);
  }
  CGameTable closed;
  CPtrArray groups;
  CDunmereSubgroup all;
  EXPECT_EQ(0, dunmere_group_records(&closed, groups, all));
  EXPECT_EQ(0, groups.GetSize());
}

// The addresses are compared, so the hint must yield the object's own array and not a copy. A
// picture name is a CObject as well, but has no records and gives null.
TEST(DunmereGrouping, HintRecordsOfGroupsAndSubgroupsOnly) {
  CDunmereGroup group;
  group.m_records.Add(3);
  CDunmereSubgroup sub;
  sub.m_records.Add(4);
  sub.m_records.Add(5);
  CDunmerePictureName other;
  EXPECT_EQ(&group.m_records, dunmere_hint_records(&group));
  EXPECT_EQ(&sub.m_records, dunmere_hint_records(&sub));
  EXPECT_EQ(nullptr, dunmere_hint_records(&other));
  EXPECT_EQ(nullptr, dunmere_hint_records(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Opening.

TEST(DunmereDocument, OpensCollectionsAndFolders) {
  struct Case {
    const char* path;
    BOOL result;
    // A path that fails still ends in DUNMERE_FOLDER, since the mode is set before the directory
    // check decides the result.
    int mode;
    int groups;
    int all;
    // The base title is set through SetPathName, which is called only on success; hence the empty
    // titles of the failing paths.
    const char* title;
  } cases[] = {
      {"games.zip", TRUE, DUNMERE_COLLECTION, 3, 12, "games.zip"},
      {"coll", TRUE, DUNMERE_COLLECTION, 3, 12, "coll"},
      {"coll/tarnbox.dbf", TRUE, DUNMERE_COLLECTION, 3, 12, "coll"},
      {"empty.zip", TRUE, DUNMERE_COLLECTION, 0, 0, "empty.zip"},
      {"plain", TRUE, DUNMERE_FOLDER, 0, 0, "plain"},
      // A database that is no table: no collection; as a folder it still opens, as a zip not.
      {"brokendir", TRUE, DUNMERE_FOLDER, 0, 0, "brokendir"},
      {"broken.zip", FALSE, DUNMERE_FOLDER, 0, 0, ""},
      {"plain/notes.txt", FALSE, DUNMERE_FOLDER, 0, 0, ""},
      {"missing", FALSE, DUNMERE_FOLDER, 0, 0, ""},
  };
  for (const Case& c : cases) {
    CDunmereDoc doc;
    EXPECT_EQ(DUNMERE_NOTHING, doc.m_nMode);
    const std::string path = Fixture(c.path);
    EXPECT_EQ(c.result, doc.OnOpenDocument(path.c_str())) << c.path;
    EXPECT_EQ(c.mode, doc.m_nMode) << c.path;
    EXPECT_EQ(c.groups, doc.m_groups.GetSize()) << c.path;
    EXPECT_EQ(c.all, doc.m_all.m_records.GetSize()) << c.path;
    // For "coll/tarnbox.dbf" the file name and its separator are cut off, so the title is that of
    // the folder, "coll".
    EXPECT_STREQ(c.title, doc.m_strBaseTitle) << c.path;
    if (c.mode == DUNMERE_COLLECTION) {
      EXPECT_TRUE(doc.m_collection.m_table.IsOpen()) << c.path;
    }
  }
}

// Reading the records back proves what the indices mean: index 1 has to reach "Third", so it is a
// place in the list of shown records.
TEST(DunmereDocument, DeletedRecordsAreSkippedAndAllNamesTheShownOnes) {
  CDunmereDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Fixture("deleted.zip").c_str()));
  EXPECT_EQ("Arcade[0,1]{Shoot[0,1]}", Render(doc.m_groups));
  ASSERT_EQ("0,1", Indices(doc.m_all.m_records));
  std::vector<std::string> titles;
  for (INT_PTR i = 0; i < doc.m_all.m_records.GetSize(); i++) {
    ASSERT_TRUE(doc.m_collection.m_table.GoToIndex((int)doc.m_all.m_records[i]));
    // The title is copied, because the next GoToIndex fills the same record buffer again.
    titles.push_back((LPCSTR)doc.m_collection.m_table.m_record.m_strTitle);
  }
  EXPECT_EQ((std::vector<std::string>{"First", "Third"}), titles);
}

TEST(DunmereDocument, FixtureGroupsInTableOrder) {
  CDunmereDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(Fixture("games.zip").c_str()));
  // Groups stand in order of first appearance: Arcade at record 0, Puzzle at 2, Adventure at 4.
  // Record 7 has no subtype and sits in the nameless subgroup.
  EXPECT_EQ("Arcade[0,1,3,6,9]{Platform[0,3] Shoot[1,6] Sport[9]} Puzzle[2,5,8,11]{Logic[2,8] Maze[5,11]} "
            "Adventure[4,7,10]{Text[4,10] [7]}",
            Render(doc.m_groups));
  EXPECT_EQ("0,1,2,3,4,5,6,7,8,9,10,11", Indices(doc.m_all.m_records));
  // Opening again replaces the contents.
  ASSERT_TRUE(doc.OnOpenDocument(Fixture("empty.zip").c_str()));
  EXPECT_EQ(0, doc.m_groups.GetSize());
  // Clearing a document that is already empty is allowed; the destructor does it once more.
  doc.DeleteContents();
  EXPECT_EQ(0, doc.m_all.m_records.GetSize());
}

// ---------------------------------------------------------------------------------------------
// Picture name and title.

class CHintView : public CView {
 public:
  void OnDraw(CDC*) override {}
  // Keeps the object's address, so the test can tell that the document's own m_picture was passed.
  void OnUpdate(CView*, LPARAM hint, CObject* object) override {
    hints.push_back(hint);
    objects.push_back(object);
  }
  std::vector<LPARAM> hints;
  std::vector<CObject*> objects;
};

TEST(DunmereDocument, PictureNameSendsOneHintToTheOtherViews) {
  CDunmereDoc doc;
  // The document is on the stack; with auto-delete on, removing its last view would make the class
  // library delete it.
  doc.m_bAutoDelete = FALSE;
  CHintView sender, other;
  doc.AddView(&sender);
  doc.AddView(&other);
  struct Step {
    const char* text;
    const char* stored;
    size_t hints;  // at the other view, in all
  } steps[] = {
      {"Rick: Part 2", "Rick_ Part 2", 1},
      {"rick: PART 2", "Rick_ Part 2", 1},       // the same name in other case: none
      {"a*b?c\"d<e>f|g/h\\i", "a_b_c_d_e_f_g_h_i", 2},
      {" lead", "_lead", 3},
      {"", "", 4},
      {"", "", 4},
  };
  // The steps build on each other. Blanks inside a name stay, a leading one becomes '_'. The first
  // empty text differs from "_lead" and sends a hint, the second one does not.
  for (const Step& s : steps) {
    doc.SetPictureName(&sender, s.text);
    EXPECT_STREQ(s.stored, doc.m_picture.m_strName) << s.text;
    EXPECT_EQ(s.hints, other.hints.size()) << s.text;
  }
  EXPECT_TRUE(sender.hints.empty());
  for (size_t i = 0; i < other.hints.size(); i++) {
    EXPECT_EQ((LPARAM)'|', other.hints[i]);
    EXPECT_EQ(&doc.m_picture, other.objects[i]);
  }
  // The document holds plain pointers to these two local views, so they are taken out before they
  // are destroyed.
  doc.RemoveView(&sender);
  doc.RemoveView(&other);
}

TEST(DunmereDocument, TitleSuffix) {
  CDunmereDoc doc;
  doc.SetTitleSuffix("Rick Dangerous");  // no base title yet: the title stays
  EXPECT_STREQ("", doc.GetTitle());
  ASSERT_TRUE(doc.OnOpenDocument(Fixture("games.zip").c_str()));
  EXPECT_STREQ("games.zip", doc.GetTitle());
  doc.SetTitleSuffix("Rick Dangerous");
  EXPECT_STREQ("games.zip - Rick Dangerous", doc.GetTitle());
  EXPECT_STREQ("Rick Dangerous", doc.m_strTitleSuffix);
  // The title is built from the base title each time, so a new suffix replaces the old one instead
  // of following it.
  doc.SetTitleSuffix("Zorblax");
  EXPECT_STREQ("games.zip - Zorblax", doc.GetTitle());
  doc.SetTitleSuffix("");  // an empty suffix keeps the title
  EXPECT_STREQ("games.zip - Zorblax", doc.GetTitle());
}

}  // namespace
