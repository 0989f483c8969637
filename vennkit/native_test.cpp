/* native_test.cpp - tests of the native folder backend: name resolution and root
 * normalisation, opening folders, the console names of the all-drives file system, stat on
 * roots and patterns, listings, times and attributes applied at close, read-only files,
 * refused device names, removal (to the recycle bin too), free space against the host, and
 * the file operations.  Under Wine, host checks run Linux programs through CreateProcess. */
#include "vennkit.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Makes a folder in the system's temporary directory. The tag and the process id in its name keep
// two tests, or two runs at the same time, apart. GetTempPathA ends its result with a backslash,
// so none is added here. A folder that exists already is taken as it is.
std::string make_temp(const char* tag)
{
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    std::string dir = std::string(base) + "vk_native_" + tag + "_" +
                      std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Writes through the C library, not through the backend under test, so no change hook fires. Mode
// "wb" keeps line ends as given and replaces old contents. It must return void because ASSERT_NE
// leaves the function with a plain return; a failure ends this helper but not the calling test.
void put(const std::string& path, const std::string& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Reads a whole file in binary. The text "<missing>" stands for a file that can't be opened, so
// that a test can tell it from an empty one, which gives "".
std::string get(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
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

// True for folders as well as files.
bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/* Removes a test folder and everything in it (read-only files included). */
void wipe(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            // Without this, "." would recurse into the same folder without end and ".." would
            // climb out of the test folder.
            if (n == "." || n == "..")
                continue;
            std::string p = dir + "\\" + n;
            // Windows refuses to delete read-only files, and some tests leave them behind. The
            // folder check below uses the attributes from the search, so this reset does not
            // disturb it.
            SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                wipe(p);
            else
                DeleteFileA(p.c_str());
        } while (FindNextFileA(h, &fd));
        // The search handle is closed before the folder is removed, since an open search can hold
        // the folder in place.
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

// Declared early because host_run needs it to tell the host shell where to leave its status.
std::string unix_path(const std::string& path);

/* Runs a shell command of the host (Linux under Wine) and returns its exit status, or -1
 * when no host program can be started here.  Wine gives no waitable handle for a host
 * process, so the command leaves its status in a file that is polled for. */
int host_run(const std::string& command)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // Numbers the commands of this process, so that a status file is never taken for the answer to
    // another command.
    static int serial = 0;
    std::string done = std::string(temp) + "vk_host_" + std::to_string(GetCurrentProcessId()) +
                       "_" + std::to_string(++serial);
    std::string unix_done = unix_path(done);
    // No host path means that this is not Wine. The -1 is distinct from an exit status, and
    // callers can skip on it.
    if (unix_done.empty())
        return -1;
    // The status goes to a .tmp name first and is then renamed, so the polling loop can't read a
    // half-written file. The whole command stands inside double quotes, so a caller must write its
    // own double quotes as \" within the command; single quotes pass through.
    std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + unix_done + ".tmp' && mv '" +
                       unix_done + ".tmp' '" + unix_done + "'\"";
    // CreateProcessA takes a writable command line, so the text is copied into a buffer with its
    // own ending zero.
    std::vector<char> cmd(line.begin(), line.end());
    cmd.push_back(0);
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return -1;
    // The call can succeed and still give null handles for a host process, hence the checks before
    // closing.
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    if (pi.hThread)
        CloseHandle(pi.hThread);
    // Waits at most 400 times 50 ms, about 20 seconds. After that the result is 255, the same as
    // for a status that can't be read.
    for (int i = 0; i < 400; ++i) {
        FILE* f = fopen(done.c_str(), "rb");
        if (f) {
            int status = 255;
            if (fscanf(f, "%d", &status) != 1)
                status = 255;
            fclose(f);
            DeleteFileA(done.c_str());
            return status;
        }
        Sleep(50);
    }
    return 255;
}

/* A Windows path as the host sees it (Wine's Z: drive is /). */
std::string unix_path(const std::string& path)
{
    // Wine's kernel32 exports this function and that of Windows does not, so the lookup doubles as
    // the test for Wine. It has the C calling convention, unlike most functions of kernel32.
    typedef char*(CDECL * to_unix_fn)(LPCWSTR);
    to_unix_fn to_unix = (to_unix_fn)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                          "wine_get_unix_file_name");
    if (!to_unix)
        return "";
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* u = to_unix(wide);
    if (!u)
        return "";
    std::string s = u;
    // Wine allocates the returned name on the process heap, so it goes back there and not to
    // free().
    HeapFree(GetProcessHeap(), 0, u);
    return s;
}

// Collects the names that match a pattern, without "." and "..", and marks folders with a trailing
// backslash. Sorting makes the result independent of the order on disk. It goes by character code,
// so capitals come first: README stands before a.txt.
std::vector<std::string> list(fs_system* fs, const char* pattern, std::string* folder = nullptr)
{
    std::vector<std::string> names;
    fs_info info;
    fs_find* find = fs->ops->find_first(fs, pattern, &info);
    if (!find)
        return names;
    // Copied here because the search object is gone after fs_find_close.
    if (folder)
        *folder = find->folder;
    // find_first has already filled info with the first match, so the body runs once before
    // fs_find_next is asked.
    do {
        std::string n = info.name;
        if (n != "." && n != "..")
            names.push_back(n + ((info.attributes & FS_ATTR_FOLDER) ? "\\" : ""));
    } while (fs_find_next(find, &info) == 0);
    fs_find_close(&find);
    std::sort(names.begin(), names.end());
    return names;
}

// Records the names reported by a file system's change hook, in the order of the calls. The hook
// is a plain function pointer, so the object travels in the user argument.
struct Changes {
    std::vector<std::string> names;
    static void hook(fs_system*, const char* name, void* user)
    {
        ((Changes*)user)->names.push_back(name);
    }
};

// Gives each test a new folder with two views of the disk: fs is rooted in that folder, while root
// has an empty path and covers all drives. Only fs reports its changes.
class Native : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = make_temp(::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs = fs_native_ops.open(nullptr, nullptr, dir.c_str(), 0, nullptr);
        ASSERT_NE(fs, nullptr);
        fs->on_change = Changes::hook;
        fs->change_user = &changes;
        root = fs_native_ops.open(nullptr, nullptr, "", 0, nullptr);
        ASSERT_NE(root, nullptr);
    }
    // The file systems are released before the folder is wiped. The null checks matter when SetUp
    // stopped at one of its assertions, because TearDown still runs then.
    void TearDown() override
    {
        if (fs)
            fs->ops->release(&fs);
        if (root)
            root->ops->release(&root);
        wipe(dir);
    }
    std::string at(const char* name) const { return dir + "\\" + name; }

    std::string dir;
    fs_system* fs = nullptr;
    fs_system* root = nullptr;
    Changes changes;
};

}  // namespace

/* ---- names --------------------------------------------------------------------------------- */

TEST(NativeNames, FixRoot)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "C:\\", "C:\\" },                      // a drive root keeps its separator
        { "C:\\GAMES\\", "C:\\GAMES" },
        { "C:\\GAMES / ", "C:\\GAMES" },          // trailing separators and blanks
        { "C:\\\\", "C:\\" },
        { "\\\\server\\share", "\\\\server\\share\\" },   // a UNC root gets one
        { "\\\\server\\share\\\\", "\\\\server\\share\\" },
        { "\\\\server\\share\\dir\\", "\\\\server\\share\\dir" },
        { "\\\\server", "\\\\server" },
        { "\\", "\\" },
        { "", "" },
    };
    // fs_native_fix_root edits its argument in place, so each input is copied from its literal
    // into a buffer of full path size.
    for (const Case& c : cases) {
        char buf[FS_PATH_MAX];
        strcpy(buf, c.in);
        fs_native_fix_root(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(NativeNames, Resolve)
{
    // These two are filled in by hand and not opened, because resolving is pure text work:
    // C:\GAMES need not exist. That is also why they end with free() and not with release.
    fs_system* games = fs_system_new();
    games->ops = &fs_native_ops;
    games->separator = '\\';
    strcpy(games->path, "C:\\GAMES");
    fs_system* all = fs_system_new();
    all->ops = &fs_native_ops;
    struct Case {
        fs_system* fs;
        const char* in;
        const char* out;
    } cases[] = {
        { games, "X.DSK", "C:\\GAMES\\X.DSK" },
        { games, "sub/x.dsk", "C:\\GAMES\\sub\\x.dsk" },
        { games, "sub\\", "C:\\GAMES\\sub" },
        { games, "", "C:\\GAMES" },
        { games, "D:\\a/b", "D:\\a\\b" },            // absolute: copied
        { games, "D:", "D:" },
        { games, "\\top\\x", "\\top\\x" },           // one separator: the current drive
        { games, "\\\\srv\\sh", "\\\\srv\\sh\\" },    // UNC names start with "\\" ...
        { games, "//srv/sh/", "\\\\srv\\sh\\" },     // ... or "//"
        { games, "D:x", "C:\\GAMES\\D:x" },           // drive-relative is not absolute
        { all, "rel.txt", "rel.txt" },
        { all, "$CONOUT", "$CONOUT" },
    };
    for (const Case& c : cases) {
        char out[FS_PATH_MAX];
        ASSERT_EQ(fs_native_resolve(c.fs, c.in, out, sizeof out), 0) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
    }
    // The result C:\GAMES\X.DSK needs 14 characters and a zero. A buffer of 4 gives -1 instead of
    // a shortened path.
    char tiny[4];
    EXPECT_EQ(fs_native_resolve(games, "X.DSK", tiny, sizeof tiny), -1);
    free(games);
    free(all);
}

/* ---- open, release, fixed entries ---------------------------------------------------------- */

TEST_F(Native, OpenNormalisesAndChecksTheFolder)
{
    EXPECT_EQ(fs->separator, '\\');
    EXPECT_EQ(fs->container, nullptr);
    EXPECT_EQ(fs->refs, 1);
    fs_system* again = fs_native_ops.open(nullptr, nullptr, (dir + "\\").c_str(), 0, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->path, fs->path);             // the trailing separator is dropped
    EXPECT_EQ(dir.back() == '\\', false);
    again->ops->release(&again);
    EXPECT_EQ(again, nullptr);

    fs_system* c = fs_native_ops.open(nullptr, nullptr, "c:\\", 0, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->path, "C:\\");                   // drive root kept, letter upper-cased
    c->ops->release(&c);

    // A root has to be an existing folder: a plain file and a missing name both give null.
    put(at("file.txt"), "x");
    EXPECT_EQ(fs_native_ops.open(nullptr, nullptr, at("file.txt").c_str(), 0, nullptr), nullptr);
    EXPECT_EQ(fs_native_ops.open(nullptr, nullptr, at("missing").c_str(), 0, nullptr), nullptr);
    // A null path opens the all-drives file system, just as an empty one does.
    fs_system* all = fs_native_ops.open(nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all->path, "");
    all->ops->release(&all);
}

TEST_F(Native, FixedEntries)
{
    EXPECT_EQ(fs->ops->check(fs), 1);
    EXPECT_EQ(fs->ops->open_buffer(nullptr, nullptr, 0), nullptr);
    // detach takes the address of the pointer and could clear it, so a copy is kept to show that
    // it was left alone.
    fs_system* keep = fs;
    EXPECT_EQ(fs->ops->detach(&fs), nullptr);        // not offered: nothing ends
    EXPECT_EQ(fs, keep);
    EXPECT_EQ(fs->ops->print_info(fs, "", nullptr), 0);
    // These table entries are null and not stubs, so code that uses them must test them before the
    // call.
    EXPECT_EQ(fs->ops->extract_all, nullptr);
    EXPECT_EQ(fs_native_file_ops.copy_from, nullptr);
    EXPECT_EQ(fs->ops->is_readonly(fs), 0);
    char label[64] = "junk";
    EXPECT_EQ(fs->ops->volume_name(fs, label, sizeof label), 0);
    EXPECT_LT(strlen(label), sizeof label);
}

/* ---- console names ------------------------------------------------------------------------- */

TEST_F(Native, ConsoleNamesOnlyInTheAllDrivesFileSystem)
{
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(sizeof cwd, cwd);
    // With the test folder as current directory, a file made by mistake for the relative name
    // "$conout" would land where the exists() check below looks.
    SetCurrentDirectoryA(dir.c_str());
    fs_file* out = root->ops->open_file(root, "$conout", 2, nullptr);
    ASSERT_NE(out, nullptr);
    // An empty string exercises the write path without adding text to the test output.
    EXPECT_EQ(fs_printf(out, "%s", ""), 0);
    out->ops->close(&out);
    fs_file* in = root->ops->open_file(root, "$CONIN", 1, nullptr);
    ASSERT_NE(in, nullptr);
    in->ops->close(&in);
    EXPECT_FALSE(exists(at("$conout")));              // no file was made for it
    // stdout is never closed by the file: it still works.
    EXPECT_GE(fprintf(stdout, "%s", ""), 0);
    // Must be restored before TearDown, since Windows won't remove a folder that is the current
    // directory of a process.
    SetCurrentDirectoryA(cwd);

    fs_file* f = fs->ops->open_file(fs, "$CONOUT", 10, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ops->write(f, "plain", 5), 5u);
    f->ops->close(&f);
    EXPECT_EQ(get(at("$CONOUT")), "plain");
}

/* ---- stat ---------------------------------------------------------------------------------- */

TEST_F(Native, StatRootsPatternsAndFiles)
{
    fs_info info;
    // A drive root gets fixed values: the folder attribute alone, with size and write time 0.
    ASSERT_EQ(root->ops->stat(root, "C:\\", &info), 0);
    EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.written, 0);
    EXPECT_STREQ(info.name, "C:\\");
    // The slash is turned but the letter keeps its case, whereas opening "c:\" as a root makes the
    // letter upper case.
    ASSERT_EQ(root->ops->stat(root, "c:/", &info), 0);
    EXPECT_STREQ(info.name, "c:\\");

    put(at("a.txt"), "12345");
    // Names with wildcards fail even though a.txt would match. A null info is allowed and turns
    // stat into a test for existence.
    EXPECT_EQ(fs->ops->stat(fs, "*.txt", &info), -1);
    EXPECT_EQ(fs->ops->stat(fs, "a.tx?", nullptr), -1);
    EXPECT_EQ(fs->ops->stat(fs, "missing.txt", &info), -1);
    EXPECT_EQ(fs->ops->stat(fs, "missing.txt", nullptr), -1);
    ASSERT_EQ(fs->ops->stat(fs, "A.TXT", &info), 0);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.attributes & FS_ATTR_FOLDER, 0u);
    EXPECT_GT(info.written, 0);
    EXPECT_STRCASEEQ(info.name, "a.txt");
    EXPECT_EQ(fs->ops->stat(fs, "a.txt", nullptr), 0);
    EXPECT_EQ(root->ops->stat(root, at("a.txt").c_str(), &info), 0);
    ASSERT_EQ(root->ops->stat(root, dir.c_str(), &info), 0);
    EXPECT_NE(info.attributes & FS_ATTR_FOLDER, 0u);
}

/* ---- listings ------------------------------------------------------------------------------ */

TEST_F(Native, Listings)
{
    for (const char* n : { "a.txt", "b.dat", "README", "c.TXT" })
        put(at(n), n);
    CreateDirectoryA(at("sub").c_str(), nullptr);
    put(at("sub\\inner.bas"), "10 PRINT");

    typedef std::vector<std::string> V;
    struct Case {
        const char* pattern;
        V names;
    } cases[] = {
        { "*.txt", { "a.txt", "c.TXT" } },                          // without case
        { "*.*", { "README", "a.txt", "b.dat", "c.TXT", "sub\\" } },
        { "*", { "README", "a.txt", "b.dat", "c.TXT", "sub\\" } },
        { "*.", { "README", "sub\\" } },
        { "[!a-b]*", { "README", "c.TXT", "sub\\" } },
        { "sub\\*", { "inner.bas" } },
        { "\\sub/*.BAS", { "inner.bas" } },                         // one leading separator
        { "b.dat", { "b.dat" } },
        { "*.zip", {} },
    };
    // "*." selects names without an extension, which includes the folder sub. "[!a-b]*" drops
    // a.txt and b.dat by their first letter and keeps the other three.
    for (const Case& c : cases)
        EXPECT_EQ(list(fs, c.pattern), c.names) << c.pattern;
    // A null pattern lists the same as "*".
    EXPECT_EQ(list(fs, nullptr), list(fs, "*"));

    // A pattern that already begins with the folder path is used as it is.
    std::string folder;
    std::string full = dir + "\\sub\\*";
    EXPECT_EQ(list(fs, full.c_str(), &folder), V{ "inner.bas" });
    EXPECT_STREQ(folder.c_str(), (dir + "\\sub").c_str());
    EXPECT_EQ(list(root, (dir + "/*.txt").c_str()), (V{ "a.txt", "c.TXT" }));

    // ... but only as a whole folder: the sibling folder <dir>X is not inside this one.
    std::string sibling = dir + "X";
    // The sibling's path starts with the same text as dir, so a bare prefix comparison would
    // wrongly accept it. Through fs the list must be empty, while root finds x.txt.
    CreateDirectoryA(sibling.c_str(), nullptr);
    put(sibling + "\\x.txt", "x");
    EXPECT_EQ(list(fs, (sibling + "\\*").c_str()), V{});
    EXPECT_EQ(list(root, (sibling + "\\*").c_str()), V{ "x.txt" });
    // The sibling lies beside the test folder, so TearDown would not reach it.
    wipe(sibling);
}

/* ---- writing, times and attributes --------------------------------------------------------- */

TEST_F(Native, InfoIsAppliedAtCloseOfAWrittenFile)
{
    const time_t when = 946684800;   // 2000-01-01 00:00 UTC
    fs_info info;
    memset(&info, 0, sizeof info);
    info.attributes = FS_ATTR_ARCHIVE | FS_ATTR_READONLY | FS_ATTR_HIDDEN;
    info.written = when;
    // The three times differ by a minute, so a mix-up of access or creation time with write time
    // would show in st_mtime.
    info.accessed = when + 60;
    info.created = when - 60;
    fs_file* f = fs->ops->open_file(fs, "dated.bin", 10, &info);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ops->write(f, "data", 4), 4u);
    f->ops->close(&f);
    struct _stat64 st;
    // Read through the C library, so that a mistake in the backend's own stat can't hide one in
    // the time it set.
    ASSERT_EQ(_stat64(at("dated.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, when);
    DWORD attr = GetFileAttributesA(at("dated.bin").c_str());
    EXPECT_NE(attr & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_NE(attr & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Write time 0: the file keeps the times of its writing but gets the attributes.
    info.written = 0;
    info.attributes = FS_ATTR_HIDDEN;
    time_t before = time(nullptr);
    f = fs->ops->open_file(fs, "now.bin", 10, &info);
    ASSERT_NE(f, nullptr);
    f->ops->write(f, "x", 1);
    f->ops->close(&f);
    ASSERT_EQ(_stat64(at("now.bin").c_str(), &st), 0);
    // Five seconds of slack allow for coarse file times. The fixed date in 2000 would fail by far.
    EXPECT_GE(st.st_mtime, before - 5);
    attr = GetFileAttributesA(at("now.bin").c_str());
    EXPECT_NE(attr & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(attr & FILE_ATTRIBUTE_READONLY, 0u);

    // A file opened with an info but never written is left as it is.
    put(at("untouched.bin"), "u");
    info.attributes = FS_ATTR_READONLY;
    info.written = when;
    f = fs->ops->open_file(fs, "untouched.bin", 5, &info);
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
    EXPECT_EQ(GetFileAttributesA(at("untouched.bin").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Applying an info to a missing path reports -1 and does not pass in silence.
    EXPECT_EQ(fs_native_apply_info(at("missing").c_str(), &info), -1);
}

TEST_F(Native, ReadOnlyByAttributes)
{
    put(at("locked.txt"), "keep me");
    ASSERT_EQ(fs->ops->set_attributes(fs, "locked.txt", FS_ATTR_READONLY), 0);
    EXPECT_NE(GetFileAttributesA(at("locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // Mode 10 over a read-only file removes nothing and fails.
    EXPECT_EQ(fs->ops->open_file(fs, "locked.txt", 10, nullptr), nullptr);
    EXPECT_EQ(get(at("locked.txt")), "keep me");
    fs_info info;
    ASSERT_EQ(fs->ops->stat(fs, "locked.txt", &info), 0);
    EXPECT_NE(info.attributes & FS_ATTR_READONLY, 0u);

    // Setting FS_ATTR_NORMAL clears the read-only bit, after which the same open succeeds and
    // empties the file.
    ASSERT_EQ(fs->ops->set_attributes(fs, "locked.txt", FS_ATTR_NORMAL), 0);
    fs_file* f = fs->ops->open_file(fs, "locked.txt", 10, nullptr);
    ASSERT_NE(f, nullptr);
    f->ops->close(&f);
    EXPECT_EQ(get(at("locked.txt")), "");
    EXPECT_NE(fs->ops->set_attributes(fs, "missing.txt", FS_ATTR_READONLY), 0);
}

TEST_F(Native, DeviceNamesAndStreamsAreRefusedForWriting)
{
    // Device names count in any case, with an extension, below a folder, and with a blank before
    // the dot as in "con .txt". A colon in a name would address a stream of a.txt.
    const char* refused[] = { "CON", "nul.txt", "Aux", "prn.dat", "LPT1", "com9.bin",
                              "sub\\NUL", "a.txt:stream", "con .txt" };
    for (const char* n : refused)
        EXPECT_EQ(fs->ops->open_file(fs, n, 10, nullptr), nullptr) << n;
    // Near misses that stay ordinary files: a port name takes one digit from 1 to 9, so COM10 and
    // lpt0 are free, and the other two merely begin with CON.
    const char* allowed[] = { "COM10", "CONX.TXT", "lpt0", "console.log" };
    for (const char* n : allowed) {
        fs_file* f = fs->ops->open_file(fs, n, 10, nullptr);
        EXPECT_NE(f, nullptr) << n;
        if (f)
            f->ops->close(&f);
    }
    EXPECT_EQ(fs->ops->open_file(fs, "only-write", 2, nullptr), nullptr);   // mode 2 alone
}

/* ---- folders, rename, remove, times -------------------------------------------------------- */

TEST_F(Native, FolderRenameRemoveAndHooks)
{
    const time_t when = 1262304000;   // 2010-01-01 UTC
    ASSERT_EQ(fs->ops->make_dir(fs, "NEW", when), 0);
    fs_info info;
    ASSERT_EQ(fs->ops->stat(fs, "NEW", &info), 0);
    EXPECT_NE(info.attributes & FS_ATTR_FOLDER, 0u);
    EXPECT_EQ(info.written, when);
    EXPECT_NE(fs->ops->make_dir(fs, "NEW", -1), 0);      // the C library's failure passes on
    ASSERT_EQ(fs->ops->make_dir(fs, "NEW\\DEEPER", -1), 0);

    put(at("old.txt"), "o");
    ASSERT_EQ(fs->ops->rename(fs, "old.txt", "new.txt"), 0);
    EXPECT_EQ(get(at("new.txt")), "o");
    EXPECT_NE(fs->ops->rename(fs, "old.txt", "again.txt"), 0);

    EXPECT_EQ(fs->ops->remove(fs, "missing", 0), -1);
    // new.txt would match this pattern, so its survival below proves that nothing was expanded.
    EXPECT_EQ(fs->ops->remove(fs, "*.txt", 0), -1);      // one name only, never a pattern
    EXPECT_TRUE(exists(at("new.txt")));
    EXPECT_NE(fs->ops->remove(fs, "NEW", 0), 0);         // not empty
    // remove takes folders too, but only empty ones, so the inner folder has to go first.
    ASSERT_EQ(fs->ops->remove(fs, "NEW\\DEEPER", 0), 0);
    ASSERT_EQ(fs->ops->remove(fs, "NEW", 0), 0);
    ASSERT_EQ(fs->ops->remove(fs, "new.txt", 0), 0);
    EXPECT_FALSE(exists(at("new.txt")));

    put(at("t.txt"), "t");
    ASSERT_EQ(fs->ops->set_time(fs, "t.txt", when), 0);
    // Setting a time marks the file system as modified.
    EXPECT_EQ(fs->modified, 1);
    ASSERT_EQ(fs->ops->stat(fs, "t.txt", &info), 0);
    EXPECT_EQ(info.written, when);
    EXPECT_NE(fs->ops->set_time(fs, "missing", when), 0);

    // The calls above were reported as well, so the record starts afresh here.
    changes.names.clear();
    fs->ops->make_dir(fs, "H", -1);
    put(at("h1"), "1");
    fs->ops->rename(fs, "h1", "h2");
    fs->ops->set_attributes(fs, "h2", FS_ATTR_NORMAL);
    fs_file* f = fs->ops->open_file(fs, "h3", 10, nullptr);
    f->ops->write(f, "x", 1);
    f->ops->close(&f);
    fs->ops->remove(fs, "h2", 0);
    // make_dir reports H; rename reports the old and the new name, h1 and h2; set_attributes gives
    // h2. Opening, writing and closing h3 give two reports together, and remove gives the last h2.
    // put() bypasses the backend and adds none.
    EXPECT_EQ(changes.names,
              (std::vector<std::string>{ "H", "h1", "h2", "h2", "h3", "h3", "h2" }));
}

TEST_F(Native, RemoveToTheRecycleBin)
{
    // The process id makes the name differ between runs. The bin lies outside the test folder and
    // is not emptied by wipe, so a fixed name could match a file from an earlier run.
    std::string name = "recycled_" + std::to_string(GetCurrentProcessId()) + ".txt";
    put(at(name.c_str()), "bin me");
    ASSERT_EQ(fs->ops->remove(fs, name.c_str(), 1), 0);
    EXPECT_FALSE(exists(at(name.c_str())));
    // Wine keeps its recycle bin in the XDG trash under HOME.
    int r = host_run("test -e \\\"$HOME/.local/share/Trash/files/" + name + "\\\"");
    if (r < 0)
        GTEST_SKIP() << "no host shell to look into the trash (not running under Wine)";
    EXPECT_EQ(r, 0) << "the file is not in $HOME/.local/share/Trash/files";
}

TEST_F(Native, FreeSpaceAgainstTheHost)
{
    int64_t total = 0, avail = 0;
    ASSERT_EQ(fs->ops->free_space(fs, &total, &avail), 0);
    EXPECT_GT(total, 0);
    EXPECT_GE(total, avail);
    EXPECT_EQ(root->ops->free_space(root, &total, &avail), 0);

    std::string unix_dir = unix_path(dir);
    if (unix_dir.empty())
        GTEST_SKIP() << "not running under Wine: no host figures to compare with";
    // df writes into the test folder by its host path, and get() reads the same file back by its
    // Windows path.
    std::string out = unix_path(at("df.txt"));
    // Asked again right before df runs, which keeps the two free figures close in time. The call
    // on root has also overwritten both variables.
    ASSERT_EQ(fs->ops->free_space(fs, &total, &avail), 0);
    // -B1 makes df print bytes, the unit compared below, and tail drops its heading line.
    ASSERT_EQ(host_run("df -B1 --output=size,avail '" + unix_dir + "' | tail -1 > '" + out + "'"),
              0);
    long long host_total = 0, host_avail = 0;
    ASSERT_EQ(sscanf(get(at("df.txt")).c_str(), "%lld %lld", &host_total, &host_avail), 2);
    // The size of the volume must agree exactly; only the free figure gets a tolerance, of 512
    // MiB.
    EXPECT_EQ(total, host_total);
    // Other programs write meanwhile: allow some drift in the free figure.
    EXPECT_NEAR((double)avail, (double)host_avail, 512.0 * 1024 * 1024);
}

/* ---- file operations ----------------------------------------------------------------------- */

TEST_F(Native, FileOperations)
{
    fs_file* f = fs->ops->open_file(fs, "ops.txt", 10, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fs_printf(f, "%s %d\r\n", "line", 1), 8);
    EXPECT_EQ(f->ops->write(f, "second\n", 7), 7u);
    EXPECT_EQ(f->ops->length(f), 15);
    int64_t pos = -1;
    EXPECT_EQ(f->ops->tell(f, &pos), 0);
    EXPECT_EQ(pos, 15);
    f->ops->close(&f);

    f = fs->ops->open_file(fs, "ops.txt", 1, nullptr);
    ASSERT_NE(f, nullptr);
    // Just large enough: 7 characters and the ending zero.
    char name[8];
    EXPECT_EQ(f->ops->name(f, name, sizeof name), 7);
    EXPECT_STREQ(name, "ops.txt");
    char line[32];
    // read_line returns the \r\n stored on disk as a single \n.
    ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "line 1\n");
    ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "second\n");
    EXPECT_EQ(f->ops->read_line(f, line, sizeof line), nullptr);
    EXPECT_NE(f->ops->eof(f), 0);
    // Seven before the end of 15 is position 8, where "second" begins. Seeking also works after
    // the end of the file was reached.
    EXPECT_EQ(f->ops->seek(f, -7, 2), 0);
    EXPECT_EQ(f->ops->read(f, line, 6), 6u);
    EXPECT_EQ(std::string(line, 6), "second");
    // Reading 6 bytes from 8 left the position at 14, so going back 100 would end before the start
    // and is refused. The next call fails because 5 is not a seek origin.
    EXPECT_EQ(f->ops->seek(f, -100, 1), -1);
    EXPECT_EQ(f->ops->seek(f, 0, 5), -1);
    EXPECT_EQ(f->ops->write(f, "x", 1), 0u);            // opened for reading
    fs_info info;
    ASSERT_EQ(f->ops->stat(f, &info), 0);
    // Still 15: the refused write has added nothing.
    EXPECT_EQ(info.size, 15);
    f->ops->close(&f);
    const time_t when = 1100000000;

    f = fs->ops->open_file(fs, "ops.txt", 6, nullptr);  // write + existing: update
    ASSERT_NE(f, nullptr);
    // The time is set while the file is open and checked after closing, so it must outlast the
    // close.
    EXPECT_EQ(f->ops->set_time(f, when), 0);
    f->ops->close(&f);
    ASSERT_EQ(fs->ops->stat(fs, "ops.txt", &info), 0);
    EXPECT_EQ(info.written, when);
    EXPECT_EQ(fs->ops->open_file(fs, "missing.txt", 1, nullptr), nullptr);
}
