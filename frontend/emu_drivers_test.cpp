// The external drivers end to end: each starts the stand-in emulator (tools/fake-emu, installed
// at the default program paths beside this test) through run_program, the test waits for the
// process and reads the report it wrote: command line, working folder, arguments and their
// files, and for WinAPE the ini lines the frontend wrote.  Also the list's shape, the refusals
// and the bounds of every copy into a caller's buffer.
#include "emu_driver.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Folder of the running test executable with its last backslash kept, so that relative names can
// be appended directly: C:\t\drivers.exe gives C:\t\.
std::string program_folder()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    char *sep = strrchr(path, '\\');
    if (sep)
        sep[1] = 0;
    return path;
}

// Built on the executable's own folder and not on the current one, so the result stays right while
// the Vexmoor test has changed the current folder.
std::string default_program(const char *relative)
{
    return program_folder() + relative;
}

// True for a folder as well as for a file, since both have attributes.
bool exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A file beside the path whose name is the path's name with more after a dot (a rewrite's
// scratch file; the pattern also matches the file itself).
bool scratch_beside(const std::string &path)
{
    // A path without a backslash is taken whole: npos + 1 wraps to 0.
    const std::string own = path.substr(path.find_last_of('\\') + 1);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + ".*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool found = false;
    // The search has already delivered its first entry when it opens, so the test comes before the
    // step to the next one. Case is ignored in the comparison, as Windows does for file names.
    do
        found = found || _stricmp(fd.cFileName, own.c_str()) != 0;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

// Made on the first call and kept in the static string afterwards. The process id keeps parallel
// runs apart, and the spaces in the name mean that each disk image made here reaches an emulator
// in one piece only if it was quoted.
std::string temp_folder()
{
    static std::string folder;
    if (folder.empty()) {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        folder = std::string(base) + "tarnbox drivers " + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder;
}

// Written in binary mode, so the size and checksum in the emulator's report can be compared with
// the string given here. The path is returned even when the file could not be opened; the later
// checks on its content then fail.
std::string make_file(const std::string &name, const std::string &data)
{
    std::string path = temp_folder() + "\\" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }
    return path;
}

std::string read_file(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    fclose(f);
    return s;
}

// The report lies beside the program with the extension replaced: cpcemu\cpcemu.exe writes
// cpcemu\cpcemu.report.
std::string report_path(const std::string &program)
{
    return program.substr(0, program.rfind('.')) + ".report";
}

// The report as key -> values (the ini lines come as many "ini" values).
typedef std::map<std::string, std::vector<std::string>> report;

// Each line is cut at its first equals sign only, so ini=RAM=576 becomes key "ini" with value
// "RAM=576". Repeated keys keep their values in file order, which the WinAPE test relies on. A
// line without an equals sign becomes a key with one empty value.
report parse_report(const std::string &text)
{
    report r;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a line end still counts; pos then moves past the end of the text and
        // stops the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            r[line.substr(0, eq)].push_back(line.substr(eq + 1));
        else
            r[line].push_back("");
        pos = end + 1;
    }
    return r;
}

// The marker tells a missing key from one whose value is empty, and shows up readably in a failed
// comparison.
std::string first(const report &r, const char *key)
{
    auto it = r.find(key);
    return it == r.end() || it->second.empty() ? "<none>" : it->second[0];
}

// The zlib CRC-32 as eight upper-case hex digits with leading zeros, the form used in the report's
// file lines.
std::string crc_of(const std::string &data)
{
    char buf[16];
    snprintf(buf, sizeof buf, "%08lX",
             crc32(crc32(0L, Z_NULL, 0), (const Bytef *)data.data(), (uInt)data.size()));
    return buf;
}

// Runs the instance, waits for the stand-in and answers its report and exit code.
bool run_and_wait(emu_instance *inst, const std::string &program, report *r, DWORD *code)
{
    // Several tests start the same program, so a report left by an earlier run must go first;
    // otherwise it could be read as the result of this one.
    DeleteFileA(report_path(program).c_str());
    char empty[1] = "";
    char *argv[] = {empty, nullptr};
    HANDLE h = inst->driver->run(inst, nullptr, 1, argv);
    if (!h)
        return false;
    // A timeout is recorded as a failure without leaving the function, so the handle is still
    // closed below. The ASSERT forms could not be used here, as they need a function returning
    // void.
    EXPECT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    // Read before CloseHandle, since the handle is no longer valid afterwards.
    GetExitCodeProcess(h, code);
    CloseHandle(h);
    *r = parse_report(read_file(report_path(program)));
    return true;
}

// Fixture for the tests that start processes. CPCEMU's program stands for the whole installation:
// when it is absent the test is skipped and its body does not run.
struct Drivers : ::testing::Test {
    void SetUp() override
    {
        init_emulator_drivers();
        if (!exists(default_program("cpcemu\\cpcemu.exe")))
            GTEST_SKIP() << "the stand-in emulator (tools/fake-emu) is not built beside the test";
        // Child processes inherit this process's environment, and the CPCEMU test sets the
        // variable to 7. Clearing it before each test lets the others expect exit code 0.
        SetEnvironmentVariableA("FAKE_EMU_EXIT", nullptr);
    }
};

}  // namespace

TEST(DriverList, SlotsAndEmptyEntries)
{
    init_emulator_drivers();
    const char *names[EMU_SLOT_COUNT] = {nullptr, nullptr, "CPCEMU", "Vexmoor",
                                         "WinAPE", "Explore", nullptr, nullptr};
    for (int slot = 0; slot < EMU_SLOT_COUNT; slot++) {
        const emu_driver *d = emu_drivers[slot];
        if (!names[slot])
            continue;  // a built-in emulator's row: filled by its module when it is built
        ASSERT_NE(d, nullptr) << slot;
        ASSERT_NE(d->create, nullptr);
        // A null program is accepted by each of the four kinds. WinAPE then has no ini store, yet
        // its get_rom below still answers non-zero, because a null buffer is answered before the
        // store is looked at.
        emu_instance *inst = d->create(nullptr);
        ASSERT_NE(inst, nullptr);
        EXPECT_EQ(inst->driver, d);
        char name[32];
        EXPECT_EQ(d->get_name(inst, name, sizeof name), (int)strlen(names[slot]));
        EXPECT_STREQ(name, names[slot]);
        // These entries stay null in the external rows, which is why callers have to test an entry
        // before calling it.
        EXPECT_EQ(d->set_folder, nullptr);
        EXPECT_EQ(d->get_video_mode, nullptr);
        EXPECT_EQ(d->set_video_mode, nullptr);
        EXPECT_EQ(d->get_fullscreen, nullptr);
        EXPECT_EQ(d->set_fullscreen, nullptr);
        // Only WinAPE has ROM slots (the emulator page enables "Setup..." by this).
        EXPECT_EQ(d->get_rom(inst, 0, nullptr, 0) != 0, slot == EMU_SLOT_WINAPE);
        d->destroy(&inst);
        EXPECT_EQ(inst, nullptr);
    }
}

TEST_F(Drivers, CpcemuGetsDriveAQuoted)
{
    std::string program = default_program("cpcemu\\cpcemu.exe");
    std::string data(1000, 'x');
    data += "game";
    std::string disk = make_file("My Disk.dsk", data);
    emu_instance *inst = emu_drivers[EMU_SLOT_CPCEMU]->create(program.c_str());
    ASSERT_NE(inst, nullptr);
    const emu_driver *d = inst->driver;
    EXPECT_NE(d->set_drive(inst, 0, disk.c_str()), 0);
    EXPECT_EQ(d->set_drive(inst, 1, disk.c_str()), 0);
    // With a null buffer get_drive copies nothing and only tells whether the kind has that drive.
    EXPECT_EQ(d->get_drive(inst, 1, nullptr, 0), 0);
    EXPECT_NE(d->get_drive(inst, 0, nullptr, 0), 0);
    char buf[MAX_PATH];
    EXPECT_EQ(d->get_drive(inst, 1, buf, sizeof buf), 0);
    EXPECT_NE(d->get_drive(inst, 0, buf, sizeof buf), 0);
    EXPECT_EQ(buf, disk);
    EXPECT_EQ(d->get_config_file(inst, buf, sizeof buf), 0);
    // A value other than 0 shows that the code really comes from the started process and passes
    // through the returned handle.
    SetEnvironmentVariableA("FAKE_EMU_EXIT", "7");
    report r;
    DWORD code = 0;
    ASSERT_TRUE(run_and_wait(inst, program, &r, &code));
    EXPECT_EQ(code, 7u);
    // The program and one argument. The image path holds spaces in both folder and file name, so
    // without quotes it would be split and the count would be higher.
    EXPECT_EQ(first(r, "argc"), "2");
    EXPECT_EQ(first(r, "arg1"), disk);
    EXPECT_EQ(first(r, "file1"), "exists size=1004 crc=" + crc_of(data));
    std::string cmdline = first(r, "cmdline");
    EXPECT_NE(cmdline.find("\"" + disk + "\""), std::string::npos) << cmdline;
    d->destroy(&inst);
}

TEST_F(Drivers, PathsEndingInBackslashArriveWhole)
{
    std::string program = default_program("cpcemu\\cpcemu.exe");
    // The case that needs doubling: a single backslash before the closing quote would make that
    // quote part of the argument. The command line therefore ends in two backslashes and a quote,
    // and the program reads back one backslash.
    std::string folder = temp_folder() + "\\disk folder\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    emu_instance *inst = emu_drivers[EMU_SLOT_CPCEMU]->create(program.c_str());
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst->driver->set_drive(inst, 0, folder.c_str()), 0);
    report r;
    DWORD code = 1;
    ASSERT_TRUE(run_and_wait(inst, program, &r, &code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(first(r, "argc"), "2");
    EXPECT_EQ(first(r, "arg1"), folder);
    // A path holding a double quote cannot be passed as one argument: the start is refused.
    EXPECT_NE(inst->driver->set_drive(inst, 0, "C:\\a\" b"), 0);
    char empty[1] = "";
    char *argv[] = {empty, nullptr};
    // set_drive took the path because it checks only the length; quote_argument refuses it here,
    // before a process is started.
    EXPECT_EQ(inst->driver->run(inst, nullptr, 1, argv), nullptr);
    // A path that does not fit is refused, not cut.
    std::string huge = "C:\\" + std::string(300, 'd') + ".dsk";
    // 3 + 300 + 4 = 307 characters, while the field holds 259 and a terminator.
    EXPECT_EQ(inst->driver->set_drive(inst, 0, huge.c_str()), 0);
    inst->driver->destroy(&inst);
}

TEST_F(Drivers, VexmoorStartsFromItsOwnFolder)
{
    std::string program = default_program("vexmoor\\vexmoor95.exe");
    std::string decoy = default_program("vexmoor95.exe");
    // The check below takes a missing report as proof that this copy did not run, so one from an
    // earlier run has to be removed first.
    DeleteFileA(report_path(decoy).c_str());
    std::string disk = make_file("vex.dsk", "disk");
    emu_instance *inst = emu_drivers[EMU_SLOT_VEXMOOR]->create(program.c_str());
    ASSERT_NE(inst, nullptr);
    EXPECT_NE(inst->driver->set_drive(inst, 0, disk.c_str()), 0);
    EXPECT_EQ(inst->driver->set_drive(inst, 1, disk.c_str()), 0);
    // Started from another current folder, so only the working folder can put it there.
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(temp_folder().c_str());
    report r;
    DWORD code = 1;
    bool started = run_and_wait(inst, program, &r, &code);
    // Put back before the assertion, which leaves the test at once on failure and would keep later
    // tests in the temporary folder.
    SetCurrentDirectoryA(before);
    ASSERT_TRUE(started);
    EXPECT_EQ(first(r, "program"), program);
    std::string folder = program.substr(0, program.rfind('\\'));
    EXPECT_EQ(first(r, "cwd"), folder);
    EXPECT_EQ(first(r, "argc"), "2");
    EXPECT_EQ(first(r, "arg1"), disk);
    EXPECT_EQ(first(r, "file1"), "exists size=4 crc=" + crc_of("disk"));
    EXPECT_FALSE(exists(report_path(decoy))) << "the copy beside the frontend was started";
    char buf[MAX_PATH];
    // Kind 0 keeps the trailing backslash of the program's folder; kind 1 appends ROM to it and
    // ends without one. Other kinds are refused.
    EXPECT_NE(inst->driver->get_folder(inst, 0, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), folder + "\\");
    EXPECT_NE(inst->driver->get_folder(inst, 1, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), folder + "\\ROM");
    EXPECT_EQ(inst->driver->get_folder(inst, 2, buf, sizeof buf), 0);
    inst->driver->destroy(&inst);
}

TEST_F(Drivers, WinapeReadsWhatTheFrontendWroteIntoItsIni)
{
    std::string program = default_program("winape\\winape32.exe");
    std::string ini = default_program("winape\\winape32.ini");
    // WinAPE's own ini, LF-only and without a final line end, keeps its other settings.
    FILE *f = fopen(ini.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Because the last line is unterminated, the first key added to the section must begin a line
    // of its own and not run on behind AMSDOS.ROM.
    fputs("[Configuration]\nRAM=576\n[ROMS]\nUpper(7)=AMSDOS.ROM", f);
    fclose(f);
    std::string a = make_file("a.dsk", "AAAA"), b = make_file("b.dsk", "BB");
    emu_instance *inst = emu_drivers[EMU_SLOT_WINAPE]->create(program.c_str());
    ASSERT_NE(inst, nullptr);
    const emu_driver *d = inst->driver;
    char buf[MAX_PATH];
    EXPECT_NE(d->get_config_file(inst, buf, sizeof buf), 0);
    EXPECT_EQ(buf, ini);
    EXPECT_NE(d->get_drive(inst, 1, nullptr, 0), 0);
    EXPECT_EQ(d->get_drive(inst, 2, nullptr, 0), 0);
    EXPECT_EQ(d->get_drive(inst, 0, buf, sizeof buf), 0);  // not set yet
    EXPECT_NE(d->set_drive(inst, 0, a.c_str()), 0);
    EXPECT_NE(d->set_drive(inst, 1, b.c_str()), 0);
    EXPECT_NE(d->get_drive(inst, 1, buf, sizeof buf), 0);
    EXPECT_EQ(buf, b);
    // Slots count from 0 and ini keys from 1, so slot 0 becomes Upper(1) and the last valid slot,
    // 14, becomes Upper(15). Slot 15 is refused.
    EXPECT_NE(d->set_rom(inst, 0, "basic11.rom"), 0);
    EXPECT_NE(d->set_rom(inst, 1, "C:\\roms\\x.rom"), 0);
    EXPECT_EQ(d->set_rom(inst, 15, "y.rom"), 0);
    EXPECT_NE(d->get_rom(inst, 0, nullptr, 0), 0);
    EXPECT_NE(d->get_rom(inst, 0, buf, sizeof buf), 0);
    std::string folder = program.substr(0, program.rfind('\\') + 1);
    EXPECT_EQ(std::string(buf), folder + "ROM\\basic11.rom");
    EXPECT_NE(d->get_rom(inst, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "C:\\roms\\x.rom");
    // Slot 6 reads Upper(7), which was in the file from the start. Its value has no backslash, so
    // it is completed with the ROM folder; the value in slot 1 has one and comes back unchanged.
    EXPECT_NE(d->get_rom(inst, 6, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), folder + "ROM\\AMSDOS.ROM");
    EXPECT_EQ(d->get_rom(inst, 2, buf, sizeof buf), 0);
    EXPECT_EQ(d->get_rom(inst, 0, buf, 100), 0);  // ROM paths need 260 characters
    report r;
    DWORD code = 1;
    ASSERT_TRUE(run_and_wait(inst, program, &r, &code));
    // Only the program itself: WinAPE gets its disks through the ini file, not on the command
    // line.
    EXPECT_EQ(first(r, "argc"), "1");
    // New keys go to the end of their existing section, and the new section follows at the end of
    // the file after an empty line. The lines already there keep their text and order.
    std::vector<std::string> expect = {
        "[Configuration]", "RAM=576", "[ROMS]", "Upper(7)=AMSDOS.ROM",
        "Upper(1)=basic11.rom", "Upper(2)=C:\\roms\\x.rom", "", "[Drives]",
        "Drive(0)=" + a, "Drive(1)=" + b};
    EXPECT_EQ(r["ini"], expect);
    EXPECT_FALSE(scratch_beside(ini));
    // A read-only ini is reported as a failed write and left as it is.
    std::string before = read_file(ini);
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_READONLY);
    // Image b differs from the stored a, so a write that got through would change the file and
    // fail the comparison below.
    EXPECT_EQ(d->set_drive(inst, 0, b.c_str()), 0);
    SetFileAttributesA(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(read_file(ini), before);
    d->destroy(&inst);
    EXPECT_EQ(inst, nullptr);
    DeleteFileA(ini.c_str());
}

TEST_F(Drivers, ExploreStartsItsProgramWithDriveA)
{
    std::string program = default_program("cpcemu\\cpcemu.exe");
    std::string disk = make_file("collection.zip", "PK");
    emu_instance *inst = emu_drivers[EMU_SLOT_EXPLORE]->create(nullptr);
    ASSERT_NE(inst, nullptr);
    const emu_driver *d = inst->driver;
    EXPECT_NE(d->set_drive(inst, 0, disk.c_str()), 0);
    EXPECT_EQ(d->set_drive(inst, 1, disk.c_str()), 0);
    char buf[8] = "keep";
    EXPECT_NE(d->get_drive(inst, 0, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "keep");  // Explore answers for drive A without copying
    EXPECT_EQ(d->get_drive(inst, 1, nullptr, 0), 0);
    char empty[1] = "";
    char *argv[] = {empty, nullptr};
    EXPECT_EQ(d->run(inst, nullptr, 1, argv), nullptr);  // no program yet
    // Changes only the program field; the image set earlier is still there for the run below.
    EXPECT_NE(d->set_program(inst, program.c_str()), 0);
    report r;
    DWORD code = 1;
    ASSERT_TRUE(run_and_wait(inst, program, &r, &code));
    EXPECT_EQ(first(r, "arg1"), disk);
    d->destroy(&inst);
}

// create does not look for the file, so a wrong path gives a working instance and the failure
// appears only in run, as a null handle.
TEST_F(Drivers, MissingProgramFails)
{
    std::string missing = temp_folder() + "\\nowhere\\cpcemu.exe";
    for (int slot : {EMU_SLOT_CPCEMU, EMU_SLOT_VEXMOOR, EMU_SLOT_WINAPE, EMU_SLOT_EXPLORE}) {
        emu_instance *inst = emu_drivers[slot]->create(missing.c_str());
        ASSERT_NE(inst, nullptr);
        // The result is left unchecked: for WinAPE this goes to an ini file in a folder that does
        // not exist.
        inst->driver->set_drive(inst, 0, "C:\\x.dsk");
        char empty[1] = "";
        char *argv[] = {empty, nullptr};
        EXPECT_EQ(inst->driver->run(inst, nullptr, 1, argv), nullptr) << slot;
        inst->driver->destroy(&inst);
    }
    EXPECT_EQ(run_program(nullptr, missing.c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(run_program(nullptr, "", nullptr, nullptr), nullptr);
    EXPECT_EQ(run_program(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(DriverCopies, BoundedByTheCallersSize)
{
    init_emulator_drivers();
    emu_instance *inst = emu_drivers[EMU_SLOT_CPCEMU]->create("C:\\emu\\cpcemu.exe");
    ASSERT_NE(inst, nullptr);
    const emu_driver *d = inst->driver;
    d->set_drive(inst, 0, "C:\\Games\\Long name.dsk");
    char buf[16];
    memset(buf, '#', sizeof buf);
    // Size 4 leaves room for three characters and the terminator in buf[3]; the filler in buf[4]
    // shows that nothing was written beyond.
    EXPECT_NE(d->get_drive(inst, 0, buf, 4), 0);
    EXPECT_STREQ(buf, "C:\\");
    EXPECT_EQ(buf[4], '#');
    memset(buf, '#', sizeof buf);
    // The answer is the length copied, 2, and not the 6 of the full name.
    EXPECT_EQ(d->get_name(inst, buf, 3), 2);
    EXPECT_STREQ(buf, "CP");
    EXPECT_EQ(buf[3], '#');
    EXPECT_EQ(d->get_folder(inst, 0, buf, sizeof buf), 0);  // needs 260 characters
    EXPECT_EQ(d->get_drive(inst, 0, buf, 0), 0);
    d->destroy(&inst);

    inst = emu_drivers[EMU_SLOT_WINAPE]->create("C:\\winape\\winape32.exe");
    ASSERT_NE(inst, nullptr);
    memset(buf, '#', sizeof buf);
    // The path is kept in the instance whether or not the ini file could be opened, so this folder
    // need not exist. Size 8 gives seven characters.
    EXPECT_NE(inst->driver->get_config_file(inst, buf, 8), 0);
    EXPECT_STREQ(buf, "C:\\wina");
    EXPECT_EQ(buf[8], '#');
    inst->driver->destroy(&inst);
}

TEST(DriverCopies, WinapeWithoutProgramWritesNothing)
{
    init_emulator_drivers();
    emu_instance *inst = emu_drivers[EMU_SLOT_WINAPE]->create(nullptr);
    ASSERT_NE(inst, nullptr);
    const emu_driver *d = inst->driver;
    // Without a program there is no store, so settings are refused and not remembered for later.
    EXPECT_EQ(d->set_drive(inst, 0, "C:\\a.dsk"), 0);
    EXPECT_EQ(d->set_program(inst, ""), 0);
    EXPECT_EQ(d->set_rom(inst, 0, "x.rom"), 0);
    char buf[MAX_PATH] = "x";
    // Still answers non-zero with an empty path; the initial "x" shows that the buffer was really
    // written.
    EXPECT_NE(d->get_config_file(inst, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // The name that would result from adding the extension to an empty program name.
    EXPECT_EQ(GetFileAttributesA(".ini"), INVALID_FILE_ATTRIBUTES);
    d->destroy(&inst);
}

TEST(DriverCopies, QuoteArgument)
{
    // The sizes test both sides of the limit. "abc" needs 1 + 3 + 1 + 1 = 6 bytes with quotes and
    // terminator, so 5 is refused; "ab\" needs one more for the doubled backslash, 7, so 6 is
    // refused. Backslashes inside the path stay single.
    struct Case {
        const char *path;
        int size;
        const char *quoted;  // null: refused
    } cases[] = {
        {"C:\\Games\\My Disk.dsk", 64, "\"C:\\Games\\My Disk.dsk\""},
        {"C:\\folder\\", 64, "\"C:\\folder\\\\\""},
        {"C:\\a\\\\", 64, "\"C:\\a\\\\\\\\\""},
        {"", 64, "\"\""},
        {"a\"b", 64, nullptr},
        {"abc", 6, "\"abc\""},
        {"abc", 5, nullptr},
        {"ab\\", 6, nullptr},
        {"ab\\", 7, "\"ab\\\\\""},
    };
    for (const Case &c : cases) {
        // Filled beforehand, so the refused cases prove that the buffer is emptied.
        char buf[64] = "x";
        int ok = quote_argument(c.path, buf, c.size);
        if (c.quoted) {
            EXPECT_NE(ok, 0) << c.path;
            EXPECT_STREQ(buf, c.quoted) << c.path;
        } else {
            EXPECT_EQ(ok, 0) << c.path;
            EXPECT_STREQ(buf, "") << c.path;
        }
    }
}

TEST(DriverCopies, InstanceFreeClearsThePointer)
{
    emu_instance *inst = (emu_instance *)calloc(1, sizeof *inst);
    // Must come from malloc, as the data is released with free. The driver pointer stays null
    // here, since emu_instance_free does not use it.
    inst->data = malloc(16);
    emu_instance_free(&inst);
    EXPECT_EQ(inst, nullptr);
    // The pointer is already null now, so a repeated call does nothing; a null argument is
    // accepted too.
    emu_instance_free(&inst);
    emu_instance_free(nullptr);
}
