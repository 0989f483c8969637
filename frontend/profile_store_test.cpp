// The settings store against a table of ini files (line ends, blank lines, sections at the
// end, keys that differ in case or are prefixes of others, read-only files, unsafe keys and
// values, a caller's stream table) and against the registry, read back in-process and with
// the reg command.
#include "profile_store.h"
#include "fs_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// The name is built on the first call and kept in the static, so later calls answer the same
// folder. The process id in it keeps two test runs at the same time out of each other's files.
std::string temp_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        folder = std::string(base) + "tarnbox_profile_test_" +
                 std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}

// Returns void because ASSERT_NE leaves the function with a plain return. A failed open therefore
// ends just this helper, and the caller carries on.
void put_file(const std::string &path, const std::string &data)
{
    // Opening a read-only file with "wb" fails, so the attribute is cleared first in case an
    // earlier run left one behind.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Binary mode keeps CR and LF as given; text mode would turn each "\n" into "\r\n" and spoil
    // the line-end cases.
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

bool file_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Files beside the ini file whose names are its name with more after a dot: scratch files of a
// rewrite (the pattern also matches the file itself).
std::vector<std::string> scratch_files(const std::string &path)
{
    std::vector<std::string> names = vktest::names_in(path + ".*");
    // names_in is compared by bare name, so the folder is cut off: for "...\case.ini" this gives
    // "case.ini", which the erase then drops from the list.
    const std::string own = path.substr(path.find_last_of('\\') + 1);
    names.erase(std::remove(names.begin(), names.end(), own), names.end());
    return names;
}

// Reads in binary, so line ends compare byte for byte. A file that cannot be opened gives
// "<missing>", which a comparison can tell from an empty file.
std::string get_file(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string s;
    char buf[1024];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

std::string ini_path(const char *name)
{
    return temp_folder() + "\\" + name;
}

// Makes an ini file, opens a store on it at the section.
struct IniFixture {
    std::string path;
    profile_store *store;
    // Removes what an earlier run may have left before making the file. With null content no file
    // is made, so the store starts on a missing one.
    IniFixture(const char *name, const char *content, const char *section)
    {
        path = ini_path(name);
        DeleteFileA(path.c_str());
        DeleteFileA((path + ".tmp").c_str());
        if (content)
            put_file(path, content);
        store = profile_open_ini(path.c_str(), section, nullptr);
    }
    // The store is closed before its file goes. DeleteFileA refuses a read-only file, so the
    // attribute set by the read-only test has to be cleared first.
    ~IniFixture()
    {
        if (store)
            store->close(&store);
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
    std::string read(const char *key, const char *def)
    {
        // The preset text shows up in the result if read_string leaves the buffer alone, so a read
        // that fills nothing cannot pass for a value.
        char buf[256] = "untouched";
        store->read_string(store, key, buf, sizeof buf, def);
        return buf;
    }
};

}  // namespace

// Each case: a file, one read or write, the value it gives and the file afterwards.
TEST(IniStore, RewritesLikeAPersonWould)
{
    // One row drives either a read or a write: a non-null def makes it a read that should answer
    // value, a null def writes value. In both kinds after is the whole file, so a read row also
    // checks whether the default was written back.
    struct Case {
        const char *what;
        const char *content;  // null: no file
        const char *section;
        const char *key;
        const char *def;      // read with this default (null: write `value`)
        const char *value;    // expected read result, or the text written
        const char *after;    // the file afterwards
    } cases[] = {
        {"missing key goes before the first empty line",
         "[Default]\r\nA=1\r\n\r\n[Menu]\r\nB=2\r\n", "Default", "Emulator0", "x", "x",
         "[Default]\r\nA=1\r\nEmulator0=x\r\n\r\n[Menu]\r\nB=2\r\n"},
        {"missing key goes before the next section",
         "[Default]\r\nA=1\r\n[Menu]\r\nB=2\r\n", "Default", "Emulator0", "x", "x",
         "[Default]\r\nA=1\r\nEmulator0=x\r\n[Menu]\r\nB=2\r\n"},
        {"existing value is read, file unchanged", "[Default]\r\nA=1\r\n", "Default", "A", "9", "1",
         "[Default]\r\nA=1\r\n"},
        {"empty value is replaced by the default", "[S]\r\nKey=\r\nZ=1\r\n", "S", "Key", "d", "d",
         "[S]\r\nKey=d\r\nZ=1\r\n"},
        {"blanks around = and the value's own blank", "[S]\r\nDrive0 = A.dsk\r\n", "S", "Drive0",
         "x", " A.dsk", "[S]\r\nDrive0 = A.dsk\r\n"},
        {"write replaces the spaced line", "[S]\r\nDrive0 = A.dsk\r\n", "S", "Drive0", nullptr,
         "B.dsk", "[S]\r\nDrive0=B.dsk\r\n"},
        {"header in other case", "[menu]\r\nItem=1\r\n", "Menu", "item", "0", "1",
         "[menu]\r\nItem=1\r\n"},
        {"LF-only file is read by lines", "[Default]\nA=1\n[Menu]\nB=2\n", "Menu", "B", "x", "2",
         "[Default]\nA=1\n[Menu]\nB=2\n"},
        {"LF-only file keeps its line ends", "[Default]\nA=1\n[Menu]\nB=2\n", "Default", "A",
         nullptr, "5", "[Default]\nA=5\n[Menu]\nB=2\n"},
        {"LF-only file gets LF lines", "[Default]\nA=1\n", "Default", "C", nullptr, "3",
         "[Default]\nA=1\nC=3\n"},
        {"CR-only file", "[S]\rA=1\rB=2\r", "S", "B", nullptr, "7", "[S]\rA=1\rB=7\r"},
        {"last line without a line end is found", "[Default]\r\nA=1\r\nB=2", "Default", "B", "x",
         "2", "[Default]\r\nA=1\r\nB=2"},
        {"last line without a line end survives a write", "[Default]\r\nA=1\r\nB=2", "Default",
         "C", nullptr, "3", "[Default]\r\nA=1\r\nB=2\r\nC=3\r\n"},
        {"last line without a line end is replaced", "[Default]\r\nA=1\r\nB=2", "Default", "B",
         nullptr, "3", "[Default]\r\nA=1\r\nB=3"},
        {"key after a blank line is replaced in place", "[S]\r\nA=1\r\n\r\nB=2\r\n", "S", "B",
         nullptr, "5", "[S]\r\nA=1\r\n\r\nB=5\r\n"},
        {"section at the end gets the key at the end", "[X]\r\nQ=1\r\n[S]\r\nA=1", "S", "B",
         nullptr, "2", "[X]\r\nQ=1\r\n[S]\r\nA=1\r\nB=2\r\n"},
        {"missing section is appended after a blank line", "[X]\r\nQ=1\r\n", "S", "A", nullptr, "1",
         "[X]\r\nQ=1\r\n\r\n[S]\r\nA=1\r\n"},
        {"missing section after a file ending in a blank line", "[X]\r\nQ=1\r\n\r\n", "S", "A",
         nullptr, "1", "[X]\r\nQ=1\r\n\r\n[S]\r\nA=1\r\n"},
        {"missing file is created", nullptr, "S", "K", "v", "v", "[S]\r\nK=v\r\n"},
        {"keys differing in case are one key", "[S]\r\nkey=1\r\n", "S", "KEY", nullptr, "2",
         "[S]\r\nKEY=2\r\n"},
        {"key 1 is not 10", "[S]\r\n10=a\r\n1=b\r\n", "S", "1", "x", "b", "[S]\r\n10=a\r\n1=b\r\n"},
        {"write of key 1 leaves 10 alone", "[S]\r\n10=a\r\n1=b\r\n", "S", "1", nullptr, "c",
         "[S]\r\n10=a\r\n1=c\r\n"},
        {"Path is not PathOld", "[S]\r\nPathOld=old\r\n", "S", "Path", "new", "new",
         "[S]\r\nPathOld=old\r\nPath=new\r\n"},
        {"same key in another section is not taken", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\n", "B", "K", "z",
         "z", "[A]\r\nK=1\r\n[B]\r\nJ=2\r\nK=z\r\n"},
        {"header with more text is no header", "[S] x\r\nK=1\r\n", "S", "K", "z", "z",
         "[S] x\r\nK=1\r\n\r\n[S]\r\nK=z\r\n"},
        {"byte FF does not end the file", "[S]\r\nA=\xff\xfe\r\nB=2\r\n", "S", "B", nullptr, "3",
         "[S]\r\nA=\xff\xfe\r\nB=3\r\n"},
        {"value holding line ends becomes one line", "[ROMS]\r\n", "ROMS", "Upper(1)", nullptr,
         "a.rom\r\n[Drives]\nDrive(0)=x", "[ROMS]\r\nUpper(1)=a.rom  [Drives] Drive(0)=x\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row uses the same file name. The fixture ends with the loop body, so its destructor
        // deletes the file before the next row makes its own.
        IniFixture f("case.ini", c.content, c.section);
        ASSERT_NE(f.store, nullptr);
        if (c.def) {
            // The value starts right after the '=': "Drive0 = A.dsk" is found as key Drive0 and
            // gives " A.dsk" with its blank. An empty value counts as missing, so "Key=" with
            // default "d" answers "d" and the file then holds "Key=d".
            EXPECT_EQ(f.read(c.key, c.def), c.value);
        } else {
            // A replaced line keeps the line end it had, even none: "B=2" at the end of the file
            // becomes "B=3" without one. An added line needs its own, so adding C after the same
            // "B=2" gives "B=2\r\nC=3\r\n".
            EXPECT_NE(f.store->write_string(f.store, c.key, c.value), 0);
        }
        EXPECT_EQ(get_file(f.path), c.after);
        EXPECT_TRUE(scratch_files(f.path).empty());
    }
}

TEST(IniStore, LongLinesPassThrough)
{
    std::string big(1000, 'q');
    // Two lines are longer than 1000 characters, one with a key and one without '='. Both have to
    // come through the rewrite of B whole, neither split nor cut.
    std::string content = "[S]\r\nLong=" + big + "\r\n" + big + "\r\nB=1\r\n";
    IniFixture f("long.ini", content.c_str(), "S");
    EXPECT_NE(f.store->write_string(f.store, "B", "2"), 0);
    EXPECT_EQ(get_file(f.path), "[S]\r\nLong=" + big + "\r\n" + big + "\r\nB=2\r\n");
    char small[8];
    // The ini store answers the full length of the value, 1000, not the number of characters
    // copied. The 8-byte buffer gets 7 of them and the terminator, so a caller can see the cut by
    // comparing the result with its size.
    EXPECT_EQ(f.store->read_string(f.store, "Long", small, sizeof small, nullptr), 1000);
    EXPECT_STREQ(small, "qqqqqqq");
}

TEST(IniStore, UnsafeKeysAreRefused)
{
    const char *content = "[S]\r\nA=1\r\n";
    IniFixture f("keys.ini", content, "S");
    // Keys that would change the shape of the file: "a=b" would read back as key a, "[T]" would
    // look like a section header, and a line end would split the entry in two. The write answers 0
    // and the file keeps its bytes.
    for (const char *key : {"a=b", "[T]", "a\r\nb", "x\ny", ""}) {
        EXPECT_EQ(f.store->write_string(f.store, key, "v"), 0) << key;
        EXPECT_EQ(get_file(f.path), content) << key;
    }
    EXPECT_EQ(f.store->write_string(f.store, nullptr, "v"), 0);
}

TEST(IniStore, NullDefaultAndMissingFile)
{
    IniFixture f("none.ini", nullptr, "S");
    char buf[16] = "keep";
    // With a null default there is nothing to answer or write back: the result is 0, the buffer
    // keeps its text and the missing file is not created.
    EXPECT_EQ(f.store->read_string(f.store, "K", buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_FALSE(file_exists(f.path));
    // An integer read has a default in every case, so this one creates the file with its section
    // and the line N=42.
    EXPECT_EQ(f.store->read_int(f.store, "N", 42), 42);
    EXPECT_EQ(get_file(f.path), "[S]\r\nN=42\r\n");
}

TEST(IniStore, Integers)
{
    IniFixture f("int.ini", "[S]\r\nA=12abc\r\nB=abc\r\nC=-7\r\n", "S");
    // Leading digits count and the rest is dropped, so "12abc" gives 12.
    EXPECT_EQ(f.store->read_int(f.store, "A", 5), 12);
    // The key exists, so its text is converted as it stands: "abc" gives 0, not the default 5. A
    // registry string without a number gives the default instead.
    EXPECT_EQ(f.store->read_int(f.store, "B", 5), 0);
    EXPECT_EQ(f.store->read_int(f.store, "C", 5), -7);
    EXPECT_NE(f.store->write_int(f.store, "D", -123), 0);
    // The odd values of A and B are still there, so reading them wrote nothing back; the one
    // change is the added line D=-123.
    EXPECT_EQ(get_file(f.path), "[S]\r\nA=12abc\r\nB=abc\r\nC=-7\r\nD=-123\r\n");
    // Both entries are null in an ini store, so code that takes either kind of store must test
    // them before calling.
    EXPECT_EQ(f.store->read_binary, nullptr);
    EXPECT_EQ(f.store->write_binary, nullptr);
    EXPECT_EQ(f.store->stream, nullptr);
}

TEST(IniStore, ReadOnlyFileIsLeftAloneAndReported)
{
    const char *content = "[Drives]\r\nDrive(0)=a.dsk\r\n";
    IniFixture f("readonly.ini", content, "Drives");
    ASSERT_TRUE(SetFileAttributesA(f.path.c_str(), FILE_ATTRIBUTE_READONLY));
    // The write has to report 0 and must not clear the attribute to get its way; the two checks
    // below look for changed text and leftover scratch files.
    EXPECT_EQ(f.store->write_string(f.store, "Drive(0)", "b.dsk"), 0);
    EXPECT_EQ(get_file(f.path), content);
    EXPECT_TRUE(scratch_files(f.path).empty());
    // A read that would write its default back still answers the default.
    EXPECT_EQ(f.read("Drive(1)", "c.dsk"), "c.dsk");
    EXPECT_EQ(get_file(f.path), content);
    EXPECT_TRUE(scratch_files(f.path).empty());
}

namespace {

// At most `limit` bytes of a file (a link to a device would never end).
std::string get_prefix(const std::string &path, size_t limit)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    std::string s(limit, '\0');
    // fread fills the string in place and its count becomes the length, so a file shorter than
    // limit leaves no padding of zero bytes.
    s.resize(fread(&s[0], 1, limit, f));
    fclose(f);
    return s;
}

}  // namespace

// The rewrite goes to a scratch file of its own beside the file, which replaces the file only
// once it was written and closed without error.  A user's "<file>.tmp" (here a link to the
// full device) is no scratch file: it stays and the rewrite succeeds.  A scratch file whose
// bytes fail when the close writes them out (a full disk), or a file that another program holds
// open, leaves the file with its text: the store answers 0 and no scratch file is left.
TEST(IniStore, RewriteGoesThroughAScratchFileOfItsOwn)
{
    // The values index what[] below, so both lists must keep the same order.
    enum Kind { user_tmp, full_disk, held };
    const char *what[] = {"a user's <file>.tmp beside it", "the scratch file on a full disk",
                          "the file held open by another program"};
    const std::string content = "[Drives]\r\nDrive(0)=a.dsk\r\n";
    for (Kind k : {user_tmp, full_disk, held}) {
        SCOPED_TRACE(what[k]);
        IniFixture f("scratch.ini", content.c_str(), "Drives");
        // For full_disk the link stands where the coming write will put its scratch file, so the
        // name is asked for right before that write. For held the name is not used.
        const std::string link = k == user_tmp ? f.path + ".tmp" : vktest::next_scratch_name(f.path);
        if (k != held) {
            ASSERT_TRUE(vktest::link_to_full_device(link)) << "no link to the full device";
        }
        {
            // The holder lives in this inner block so that the file is released before it is read
            // back and deleted. In the other two cases it gets an empty path and is expected to
            // hold nothing.
            vktest::Holder holder(k == held ? f.path : std::string(),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
            // Checks the setup both ways: if the file were not held, the write below would succeed
            // and the case would test nothing.
            ASSERT_EQ(k == held, holder.held());
            // One check for the three cases: the write succeeds beside a user's .tmp file and
            // answers 0 in the other two.
            EXPECT_EQ(f.store->write_string(f.store, "Drive(0)", "b.dsk") != 0, k == user_tmp);
        }
        // The expected text is 26 bytes long, so 100 is ample. If the rewrite had put the link in
        // the file's place, the limit would stop the read of an endless device.
        EXPECT_EQ(get_prefix(f.path, 100), k == user_tmp ? "[Drives]\r\nDrive(0)=b.dsk\r\n" : content);
        if (k == full_disk) {
            // The link was made by the test, so it goes before the folder is listed; the list
            // below then shows what the store itself left.
            EXPECT_TRUE(vktest::remove_host_file(link));
        }
        EXPECT_EQ(scratch_files(f.path),
                  k == user_tmp ? std::vector<std::string>{"scratch.ini.tmp"} : std::vector<std::string>{});
        if (k == user_tmp) {
            // The fixture's destructor deletes just the ini file, so the user's link is removed
            // here.
            EXPECT_TRUE(vktest::remove_host_file(link));
        }
    }
}

TEST(IniStore, SectionLines)
{
    IniFixture f("lines.ini", "[A]\r\nx\r\n[Type map]\r\nGames=1\r\n\r\nTools=2\r\n[B]\r\ny\r\n",
                 "Type map");
    char buf[32];
    // Lines count from the one after the header, and the blank line counts too: 0 is "Games=1", 1
    // is "", 2 is "Tools=2".
    EXPECT_NE(ini_read_section_line(f.store, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Games=1");
    EXPECT_NE(ini_read_section_line(f.store, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_NE(ini_read_section_line(f.store, 2, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Tools=2");
    EXPECT_EQ(ini_read_section_line(f.store, 3, buf, sizeof buf), 0);
    f.store->set_section(f.store, "Missing");
    EXPECT_EQ(ini_read_section_line(f.store, 0, buf, sizeof buf), 0);
    char tiny[4];
    f.store->set_section(f.store, "Type map");
    // A cut line still counts as success: four bytes hold "Gam" and the terminator, and the result
    // does not tell that the rest is gone.
    EXPECT_NE(ini_read_section_line(f.store, 0, tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "Gam");
}

// A stream table over named in-memory files: the store must do every access through it.
namespace {

// The whole medium behind the fake table. Each handle points back here, so a test can change the
// failure settings between calls of the store and see the bytes that ended up in files.
struct mem_files {
    std::map<std::string, std::string> files;
    int opens = 0;
    bool fail_writes = false;
    // A count and not a flag: with 1 the write of the new text fails, while the later write that
    // puts the old text back goes through.
    int writes_to_fail = 0;   // the next n write calls fail (a full medium)
    bool read_error = false;  // streams report an error (a failing medium)
    int closes_to_fail = 0;   // the next n closes of written files fail and lose the bytes,
                              // as a small file's buffered bytes are lost on a full disk
};

// One per successful mem_open, freed by mem_close. It holds the file's name and looks the text up
// on each call; pos moves with reads, whereas writes append at the end.
struct mem_handle {
    mem_files *fs;
    std::string name;
    size_t pos;
    bool writing;
};

// Looks at the low two bits of mode first: the value 1 needs an existing file and gives null
// without one. Otherwise bit 8 creates the file or empties it, and any other mode is refused. The
// open is counted even when it fails.
void *mem_open(void *opaque, const void *name, int mode)
{
    mem_files *fs = static_cast<mem_files *>(opaque);
    fs->opens++;
    std::string n = static_cast<const char *>(name);
    if ((mode & 3) == 1) {
        if (!fs->files.count(n))
            return nullptr;
    } else if (mode & 8) {
        fs->files[n] = "";
    } else {
        return nullptr;
    }
    return new mem_handle{fs, n, 0, (mode & 8) != 0};
}

// Gives the smaller of what is left and count: with 10 bytes stored and pos 8, a request for 4
// returns 2 and the next returns 0. pos must not pass the size, because the subtraction is
// unsigned. read_error does not shorten the data; the caller learns of it through mem_error.
unsigned long mem_read(void *, void *h, void *buf, unsigned long count)
{
    mem_handle *m = static_cast<mem_handle *>(h);
    const std::string &d = m->fs->files[m->name];
    size_t n = d.size() - m->pos < count ? d.size() - m->pos : count;
    memcpy(buf, d.data() + m->pos, n);
    m->pos += n;
    return (unsigned long)n;
}

// A failing call stores nothing and returns 0, so there are no partial writes. fail_writes is
// tested first and does not use up writes_to_fail. Appending is enough to replace a file because
// mem_open emptied it.
unsigned long mem_write(void *, void *h, const void *buf, unsigned long count)
{
    mem_handle *m = static_cast<mem_handle *>(h);
    if (m->fs->fail_writes)
        return 0;
    if (m->fs->writes_to_fail > 0) {
        m->fs->writes_to_fail--;
        return 0;
    }
    m->fs->files[m->name].append(static_cast<const char *>(buf), count);
    return count;
}

// Closing a handle opened for reading does not use up closes_to_fail. On a failure the file is
// left empty, as if its bytes had never reached the medium. The handle is freed either way, so it
// must not be used after a failed close.
int mem_close(void *, void *h)
{
    mem_handle *m = static_cast<mem_handle *>(h);
    int result = 0;
    if (m->writing && m->fs->closes_to_fail > 0) {
        m->fs->closes_to_fail--;
        m->fs->files[m->name].clear();
        result = -1;
    }
    delete m;
    return result;
}

// Answers from the shared setting, not from the handle, so a change reaches streams that are
// already open.
int mem_error(void *, void *h)
{
    return static_cast<mem_handle *>(h)->fs->read_error ? 1 : 0;
}

stream_table mem_table(mem_files *fs)
{
    // Entries not set below stay null. Without a rename entry the store cannot swap in a scratch
    // file and rewrites the file in place. The table holds a bare pointer to fs, which must
    // outlive the store.
    stream_table t = {};
    t.open = mem_open;
    t.read = mem_read;
    t.write = mem_write;
    t.close = mem_close;
    t.error = mem_error;
    t.opaque = fs;
    return t;
}

}  // namespace

TEST(IniStore, CallersStreamTable)
{
    mem_files fs;
    fs.files["cfg"] = "[file]\ndrvA_path=C:\\\n";
    stream_table t = {};
    t.open = mem_open;
    t.read = mem_read;
    t.write = mem_write;
    t.close = mem_close;
    t.error = mem_error;
    t.opaque = &fs;
    profile_store *s = profile_open_ini("cfg", "file", &t);
    ASSERT_NE(s, nullptr);
    // Had the store kept a pointer to t, mem_open would now get a null opaque and crash on the
    // first access below.
    t.opaque = nullptr;  // the store keeps its own copy of the table
    ASSERT_NE(s->stream, nullptr);
    EXPECT_EQ(s->stream->opaque, &fs);
    char buf[64];
    EXPECT_GT(s->read_string(s, "drvA_path", buf, sizeof buf, "x"), 0);
    EXPECT_STREQ(buf, "C:\\");
    EXPECT_NE(s->write_string(s, "drvA_file", "game.dsk"), 0);
    // The added line ends in "\n" like the rest of the file, so the line-end rule holds through a
    // caller's table too.
    EXPECT_EQ(fs.files["cfg"], "[file]\ndrvA_path=C:\\\ndrvA_file=game.dsk\n");
    EXPECT_EQ(fs.files.size(), 1u);  // no temporary file through a table without rename
    // From here on each write fails, including one that would put the old text back, so the test
    // looks at the answer and not at the file.
    fs.fail_writes = true;
    EXPECT_EQ(s->write_string(s, "drvB_file", "b.dsk"), 0);
    EXPECT_GT(fs.opens, 0);
    s->close(&s);
    EXPECT_EQ(s, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

namespace {

const char *k_test_key = "Software\\TarnboxTest\\ProfileStore";

// Runs the reg command and answers what it printed.
std::string run_reg(const std::string &args)
{
    // TRUE makes both pipe ends inheritable, which the child needs for its output handle. The read
    // end is taken out again below, as it belongs to this process alone.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE rd, wr;
    if (!CreatePipe(&rd, &wr, &sa, 0))
        return "<no pipe>";
    SetHandleInformation(rd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = wr;
    si.hStdError = wr;
    // STARTF_USESTDHANDLES applies to all three handles at once, so input must be filled in as
    // well.
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string cmd = "reg.exe " + args;
    // CreateProcessA takes its command line through a non-const pointer, hence a writable copy
    // with its own terminator.
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back(0);
    BOOL ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &si, &pi);
    // The parent's copy of the write end must go before the loop. While it is open the pipe has a
    // writer, and ReadFile would wait forever instead of ending when the child exits.
    CloseHandle(wr);
    std::string out;
    if (ok) {
        char buf[512];
        DWORD n;
        // The output is drained before the wait. Waiting first could hang, since a child that
        // fills the pipe blocks until someone reads.
        while (ReadFile(rd, buf, sizeof buf, &n, nullptr) && n > 0)
            out.append(buf, n);
        WaitForSingleObject(pi.hProcess, 30000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    } else {
        out = "<reg did not start>";
    }
    CloseHandle(rd);
    return out;
}

struct RegistryStore : ::testing::Test {
    profile_store *store = nullptr;
    void SetUp() override
    {
        // Values left by a broken run would answer in place of the defaults, so the tree is
        // removed before the store creates the key anew.
        RegDeleteTreeA(HKEY_CURRENT_USER, k_test_key);
        store = profile_open_registry(nullptr, k_test_key);
        ASSERT_NE(store, nullptr);
        // The store was opened on the key itself; this moves it to the subkey Settings, which is
        // where the tests' values go.
        ASSERT_NE(store->set_section(store, "Settings"), 0);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, so the store may be null. It is closed first so
        // that its key handle is gone before the tree is deleted.
        if (store)
            store->close(&store);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\ProfileStore");
    }
    // Writes past the store, with any type and exact byte count, to set up values that the store's
    // own entries would not make. It goes to the store's current key, so it follows set_section.
    void put(const char *name, DWORD type, const void *data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExA(profile_get_key(store), name, 0, type, (const BYTE *)data, size),
                  ERROR_SUCCESS);
    }
    // Asks for type and length without the data. A missing value gives REG_NONE and leaves size as
    // it was, so callers set size beforehand.
    DWORD type_of(const char *name, DWORD *size = nullptr)
    {
        DWORD type = 0, len = 0;
        if (RegQueryValueExA(profile_get_key(store), name, nullptr, &type, nullptr, &len) !=
            ERROR_SUCCESS)
            return REG_NONE;
        if (size)
            *size = len;
        return type;
    }
};

}  // namespace

TEST_F(RegistryStore, MissingValuesAreWrittenBack)
{
    char buf[64];
    EXPECT_GT(store->read_string(store, "Folder", buf, sizeof buf, "C:\\Games"), 0);
    EXPECT_STREQ(buf, "C:\\Games");
    EXPECT_EQ(type_of("Folder"), (DWORD)REG_SZ);
    EXPECT_EQ(store->read_int(store, "Count", 17), 17);
    EXPECT_EQ(type_of("Count"), (DWORD)REG_DWORD);
    unsigned char blob[6] = {1, 2, 3, 4, 5, 6};
    // There is no default parameter here: the buffer's own contents serve as the default. A
    // missing value therefore leaves the six bytes in place, stores them and succeeds.
    EXPECT_NE(store->read_binary(store, "Blob", blob, sizeof blob), 0);
    DWORD size = 0;
    EXPECT_EQ(type_of("Blob", &size), (DWORD)REG_BINARY);
    EXPECT_EQ(size, 6u);
    // Read back through the store and with the reg command.
    strcpy(buf, "x");
    // The registry store counts the terminator: "C:\Games" has 8 characters and gives 9. An ini
    // store answers the length without it.
    EXPECT_EQ(store->read_string(store, "Folder", buf, sizeof buf, "other"), 9);
    EXPECT_STREQ(buf, "C:\\Games");
    // The default differs from the stored 17, so the answer can come from nowhere but the
    // registry.
    EXPECT_EQ(store->read_int(store, "Count", 3), 17);
    unsigned char back[6] = {};
    EXPECT_NE(store->read_binary(store, "Blob", back, sizeof back), 0);
    EXPECT_EQ(memcmp(back, blob, 6), 0);
    std::string out = run_reg(std::string("query HKCU\\") + k_test_key + "\\Settings");
    EXPECT_NE(out.find("Folder"), std::string::npos) << out;
    EXPECT_NE(out.find("REG_SZ"), std::string::npos) << out;
    EXPECT_NE(out.find("C:\\Games"), std::string::npos) << out;
    EXPECT_NE(out.find("Count"), std::string::npos) << out;
    EXPECT_NE(out.find("REG_DWORD"), std::string::npos) << out;
    // reg prints a REG_DWORD in hexadecimal, and 17 is 0x11.
    EXPECT_NE(out.find("0x11"), std::string::npos) << out;
    EXPECT_NE(out.find("010203040506"), std::string::npos) << out;
    // A null default neither writes nor fills.
    strcpy(buf, "keep");
    EXPECT_EQ(store->read_string(store, "Nothing", buf, sizeof buf, nullptr), 0);
    EXPECT_EQ(type_of("Nothing"), (DWORD)REG_NONE);
}

TEST_F(RegistryStore, IntegersHonourTheStoredType)
{
    put("Sz", REG_SZ, "42", 3);
    put("SzBad", REG_SZ, "x", 2);
    put("Bin", REG_BINARY, "\x05\0\0\0", 4);
    DWORD v = 9;
    put("Dw", REG_DWORD, &v, 4);
    EXPECT_EQ(store->read_int(store, "Sz", 1), 42);
    // The text holds no number, so the default 1 is the answer, where an ini store would give 0.
    EXPECT_EQ(store->read_int(store, "SzBad", 1), 1);
    // As a little-endian integer these four bytes would be 5. The type is not one read as a
    // number, so the default answers.
    EXPECT_EQ(store->read_int(store, "Bin", 1), 1);
    EXPECT_EQ(store->read_int(store, "Dw", 1), 9);
    // Nothing that exists was replaced.
    EXPECT_EQ(type_of("Sz"), (DWORD)REG_SZ);
    EXPECT_EQ(type_of("SzBad"), (DWORD)REG_SZ);
    EXPECT_EQ(type_of("Bin"), (DWORD)REG_BINARY);
    EXPECT_NE(store->write_int(store, "Dw", -2), 0);
    // The value is stored as an unsigned 32-bit DWORD, 0xFFFFFFFE for -2, and the sign has to come
    // back on reading.
    EXPECT_EQ(store->read_int(store, "Dw", 1), -2);
}

TEST_F(RegistryStore, StringsHonourTypeLengthAndTerminator)
{
    DWORD v = 1;
    put("Dw", REG_DWORD, &v, 4);
    put("Long", REG_SZ, "a long stored text", 19);
    put("NoNul", REG_SZ, "abc", 3);  // stored without its terminator
    put("Exp", REG_EXPAND_SZ, "%TEMP%\\x", 9);
    char buf[8];
    // The fill leaves no zero byte in the buffer, so a result that was not terminated would show
    // in the comparison.
    memset(buf, 'z', sizeof buf);
    EXPECT_GT(store->read_string(store, "Dw", buf, sizeof buf, "def"), 0);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(type_of("Dw"), (DWORD)REG_DWORD);
    memset(buf, 'z', sizeof buf);
    // The stored text takes 19 bytes and the buffer has 8. Unlike the ini store, which cuts a long
    // value, this one answers the default, and the full text stays stored.
    EXPECT_GT(store->read_string(store, "Long", buf, sizeof buf, "def"), 0);
    EXPECT_STREQ(buf, "def");
    DWORD size = 0;
    EXPECT_EQ(type_of("Long", &size), (DWORD)REG_SZ);
    EXPECT_EQ(size, 19u);
    memset(buf, 'z', sizeof buf);
    // Three bytes are stored without a terminator; the store adds one and counts it, hence 4. The
    // null default rules out that the answer came from there.
    EXPECT_EQ(store->read_string(store, "NoNul", buf, sizeof buf, nullptr), 4);
    EXPECT_STREQ(buf, "abc");
    char wide[32];
    EXPECT_GT(store->read_string(store, "Exp", wide, sizeof wide, nullptr), 0);
    // The variable comes back as written, not expanded, so a caller that wants the real folder has
    // to expand it.
    EXPECT_STREQ(wide, "%TEMP%\\x");
    // A default longer than the buffer is cut and terminated.
    EXPECT_GT(store->read_string(store, "New", buf, sizeof buf, "0123456789"), 0);
    // Ten characters into 8 bytes leave "0123456", seven and the terminator.
    EXPECT_STREQ(buf, "0123456");
}

TEST_F(RegistryStore, BinaryOfAnotherShapeIsNotTaken)
{
    put("Str", REG_SZ, "text", 5);
    unsigned char big[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    put("Big", REG_BINARY, big, 8);
    unsigned char buf[4] = {9, 9, 9, 9};
    // A value that exists but is no binary, or is too big for the buffer, counts as a failure and
    // not as missing: the answer is 0, the buffer keeps its bytes and nothing is written back.
    EXPECT_EQ(store->read_binary(store, "Str", buf, sizeof buf), 0);
    EXPECT_EQ(store->read_binary(store, "Big", buf, sizeof buf), 0);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(type_of("Str"), (DWORD)REG_SZ);
    DWORD size = 0;
    EXPECT_EQ(type_of("Big", &size), (DWORD)REG_BINARY);
    EXPECT_EQ(size, 8u);
    // An explicit write does replace the value: the same name now holds 4 bytes instead of 8.
    EXPECT_NE(store->write_binary(store, "Big", buf, sizeof buf), 0);
    EXPECT_EQ(type_of("Big", &size), (DWORD)REG_BINARY);
    EXPECT_EQ(size, 4u);
}

TEST_F(RegistryStore, SectionsAndKeys)
{
    HKEY first = profile_get_key(store);
    EXPECT_NE(store->write_string(store, "A", "1"), 0);
    // Sections are subkeys of the key the store was opened on, not of the current section. Going
    // from Settings to Run leads to ProfileStore\Run, which the reg query below confirms.
    ASSERT_NE(store->set_section(store, "Run"), 0);
    EXPECT_NE(profile_get_key(store), first);
    EXPECT_NE(store->write_string(store, "A", "2"), 0);
    ASSERT_NE(store->set_section(store, "Settings"), 0);
    char buf[8];
    store->read_string(store, "A", buf, sizeof buf, nullptr);
    EXPECT_STREQ(buf, "1");
    std::string out = run_reg(std::string("query HKCU\\") + k_test_key + "\\Run /v A");
    EXPECT_NE(out.find("REG_SZ"), std::string::npos) << out;
    EXPECT_EQ(store->stream, nullptr);
    // A store over a key that the caller opened.
    HKEY key = nullptr;
    // The store takes this handle over, so the test does not close it. It needs write access as
    // well as read, since a read of a missing value writes the default.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, k_test_key, 0, KEY_READ | KEY_WRITE, &key),
              ERROR_SUCCESS);
    profile_store *other = profile_open_key(key);
    ASSERT_NE(other, nullptr);
    // Until a section is set, the current key is the very handle that was passed in.
    EXPECT_EQ(profile_get_key(other), key);
    ASSERT_NE(other->set_section(other, "Run"), 0);
    other->read_string(other, "A", buf, sizeof buf, nullptr);
    EXPECT_STREQ(buf, "2");
    other->close(&other);
    EXPECT_EQ(other, nullptr);
}

TEST(Registry, OpenCreatesUnderCurrentUser)
{
    const char *key = "Software\\TarnboxTest\\Fresh\\Deeper";
    // With Fresh gone, both it and Deeper are missing, so the open has to create more than one
    // level.
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\Fresh");
    profile_store *s = profile_open_registry(nullptr, key);
    ASSERT_NE(s, nullptr);
    HKEY check = nullptr;
    // Opened past the store, so the check does not depend on what the store says about itself.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &check), ERROR_SUCCESS);
    if (check)
        RegCloseKey(check);
    s->close(&s);
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\TarnboxTest\\Fresh");
}

// A failed write or read through a caller's table loses nothing: the in-place rewrite puts the
// old text back, and a file that cannot be read is not replaced by one holding only the key.
TEST(IniStore, FailuresThroughCallersTableKeepTheFile)
{
    const std::string text = "[file]\r\ndrvA_path=C:\\\r\n\r\n[other]\r\nx=1\r\n";
    mem_files fs;
    fs.files["cfg"] = text;
    stream_table t = mem_table(&fs);
    profile_store *s = profile_open_ini("cfg", "file", &t);
    ASSERT_NE(s, nullptr);

    // The rewrite empties the file before it writes, so after this one failure the text can be
    // whole again only if the store writes the old text back.
    fs.writes_to_fail = 1;
    EXPECT_EQ(s->write_string(s, "drvA_file", "game.dsk"), 0);
    EXPECT_EQ(fs.files["cfg"], text);

    fs.read_error = true;
    // The bytes still arrive, but the stream reports an error, so the store must not build a new
    // file from them.
    EXPECT_EQ(s->write_string(s, "drvA_file", "game.dsk"), 0);
    char buf[64];
    // 3 is the length of "D:\". The key exists in the file, yet the failed read makes the default
    // the answer, and that default is not written back.
    EXPECT_EQ(s->read_string(s, "drvA_path", buf, sizeof buf, "D:\\"), 3);
    EXPECT_STREQ(buf, "D:\\");  // the default answers; the file is left alone
    EXPECT_EQ(fs.files["cfg"], text);

    // Every byte taken, but the close fails: not written, and the old text goes back.
    fs.read_error = false;
    fs.closes_to_fail = 1;
    EXPECT_EQ(s->write_string(s, "drvA_file", "game.dsk"), 0);
    EXPECT_EQ(fs.files["cfg"], text);

    // Both failure counts are used up, so the same call now succeeds: the earlier failures left
    // nothing behind in the store that blocks it.
    EXPECT_NE(s->write_string(s, "drvA_file", "game.dsk"), 0);
    // The new key goes before the blank line that closes its section, and [other] follows
    // unchanged.
    EXPECT_EQ(fs.files["cfg"],
              "[file]\r\ndrvA_path=C:\\\r\ndrvA_file=game.dsk\r\n\r\n[other]\r\nx=1\r\n");
    s->close(&s);
}
