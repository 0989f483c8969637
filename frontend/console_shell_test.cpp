// Tests of the console shell without a console: sessions run on fixture containers made by
// console_fixtures.sh (a native folder, a zip holding a cpmtools image, an image with a user
// area, an ARJ archive) and on the anonymous folder of the test FTP server when
// console_shell_test.sh started one; the session writes to a memory file and its input lines
// come from the test.  Each case is a whole transcript (prompts and output, no typed input).
#include "console_shell.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include "full_drive.h"

#ifndef CONSOLE_FIXTURES
#define CONSOLE_FIXTURES "."
#endif

namespace {

fs_context* ctx() {
  static fs_context* c = fs_open_context(nullptr);
  return c;
}

std::string full(const std::string& name) {
  char buffer[MAX_PATH];
  std::string path = std::string(CONSOLE_FIXTURES) + "/" + name;
  if (!_fullpath(buffer, path.c_str(), sizeof buffer)) return path;
  return buffer;
}

struct Input {
  std::vector<std::string> lines;
  size_t next = 0;
};

char* read_input(void* user, char* buffer, int size) {
  Input* in = (Input*)user;
  if (in->next >= in->lines.size()) return nullptr;
  snprintf(buffer, size, "%s\n", in->lines[in->next++].c_str());
  return buffer;
}

class TestSession : public console_session {
 public:
  TestSession(fs_file* out, Input* in, const char* script) : m_in(in), m_script(script) {
    console_session_init(this, ctx());
    output = out;
  }
  int run(const char* path, fs_system* container) override {
    return console_session_run(this, path, container, container ? nullptr : m_script, read_input, m_in);
  }
  console_session* new_session() override { return new TestSession(output, m_in, nullptr); }

 private:
  Input* m_in;
  const char* m_script;
};

// The transcript of a session on path with these input lines (and start-up script).
std::string transcript(const std::string& path, const std::vector<std::string>& lines,
                       const char* script = nullptr) {
  fs_system* mem = fs_mem_ops.open(ctx(), nullptr, "", 0, nullptr);
  if (!mem) return "<no memory file system>";
  fs_file* out = mem->ops->open_file(mem, "out.txt", FS_MODE_MAKE, nullptr);
  Input in;
  in.lines = lines;
  {
    TestSession s(out, &in, script);
    s.run(path.c_str(), nullptr);
  }
  out->ops->close(&out);
  std::string text;
  if (fs_file* f = mem->ops->open_file(mem, "out.txt", FS_MODE_READ, nullptr)) {
    char buffer[4096];
    size_t n;
    while ((n = f->ops->read(f, buffer, sizeof buffer)) > 0) text.append(buffer, n);
    f->ops->close(&f);
  }
  mem->ops->release(&mem);
  return text;
}

// "~" in an expected text stands for the container's full path.
std::string fill(std::string text, const std::string& at) {
  for (size_t i = text.find('~'); i != std::string::npos; i = text.find('~', i + at.size()))
    text.replace(i, 1, at);
  return text;
}

struct Case {
  const char* name;
  std::vector<std::string> lines;
  const char* expected;
};

// Sessions on a fixture; "~" in the expected texts is the fixtures folder with its separator.
void run_cases(const std::string&, const std::vector<Case>& cases, const char* container) {
  const std::string at = full("");
  for (const Case& c : cases) EXPECT_EQ(fill(c.expected, at), transcript(at + container, c.lines)) << c.name;
}

bool fixtures_present() {
  return GetFileAttributesA(full("user.dsk").c_str()) != INVALID_FILE_ATTRIBUTES;
}

#define REQUIRE_FIXTURES() \
  if (!fixtures_present()) GTEST_SKIP() << "console fixtures missing in " CONSOLE_FIXTURES

// The listing lines of "." and ".." carry the times of folders that the build touches: the
// time column of those lines reads "<when>".
std::string mask_dot_times(std::string text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const bool dots = text.compare(at, 2, ". ") == 0 || text.compare(at, 3, ".. ") == 0;
    if (dots && end - at > 61) text.replace(at + 42, 19, "<when>");
    at = text.find('\n', at);
    at = at == std::string::npos ? text.size() : at + 1;
  }
  return text;
}

const char kNativeListing[] =
    "Directory of ~native\n"
    ".                      <DIR>              <when>      0000000   0\n"
    "..                     <DIR>              <when>      0000000   1\n"
    "ONE.TXT                       5 (     1K) 2001-02-03 04:05:06 A    0000005   2\n"
    "SUB                    <DIR>              2001-02-03 04:05:06      0000000   3\n"
    "TWO.BIN                    1500 (     2K) 2001-02-03 04:05:06 A    00005DC   4\n"
    "            3 Dirs 2 Files     1505 bytes\n";

TEST(ConsoleShell, NativeFolder) {
  REQUIRE_FIXTURES();
  const std::string at = full("");
  const std::string native = at + "native";
  const Case cases[] = {
      {"DIR and ls both list, in the long form with the totals",
       {"DIR", "ls", "x"},
       "~native>%L~native>%L~native>"},
      {"a folder as pattern lists its contents; a pattern; nothing listed",
       {"dir SUB", "dir *.TXT", "dir *.XYZ", "x"},
       "~native>Directory of ~native\\SUB\n"
       ".                      <DIR>              <when>      0000000   0\n"
       "..                     <DIR>              <when>      0000000   1\n"
       "THREE.TXT                     7 (     1K) 2001-02-03 04:05:06 A    0000007   2\n"
       "            2 Dirs 1 File     7 bytes\n"
       "~native>Directory of ~native\n"
       "ONE.TXT                       5 (     1K) 2001-02-03 04:05:06 A    0000005   0\n"
       "            0 Dirs 1 File     5 bytes\n"
       "~native>File not found\n"
       "~native>"},
      {"cd into a folder and the wide form; cd.. and cd \\ back; bad paths",
       {"cd SUB", "dir -w", "cd..", "cd SUB", "cd \\", "cd NOPE", "cd", "x"},
       "~native>~native/SUB>Directory of ~native\\SUB\n"
       ".            ..           THREE.TXT    \n"
       "            2 Dirs 1 File     7 bytes\n"
       "~native/SUB>~native>~native/SUB>~native>Bad path\n"
       "~native>Bad path\n"
       "~native>"},
      {"type, dump, missing names, info prints nothing here, unknown commands",
       {"t ONE.TXT", "type NOPE", "d NOPE", "d ONE.TXT", "info", "bogus", "exit"},
       "~native>one\r\n\r\n"
       "~native>~native>File NOPE not found\n"
       "~native>00000000  6F 6E 65 0D 0A                                      one..\n"
       "~native>~native>Unknown command\n"
       "~native>"},
      {"help lists the nine commands, dir first and cd second",
       {"help", "?", "x"},
       "~native>Commands:\ndir (ls)\ncd\nexit (x)\ntype (t)\ndump (d)\nopen (o)\nhelp (?)\ndelete (del)\ninfo (i)\n"
       "~native>Commands:\ndir (ls)\ncd\nexit (x)\ntype (t)\ndump (d)\nopen (o)\nhelp (?)\ndelete (del)\ninfo (i)\n"
       "~native>"},
      {"the end of the input ends the session", {"cd SUB"}, "~native>~native/SUB>"},
  };
  for (const Case& c : cases) {
    std::string expected = c.expected;
    for (size_t i = expected.find("%L"); i != std::string::npos; i = expected.find("%L"))
      expected.replace(i, 2, kNativeListing);
    EXPECT_EQ(fill(expected, at), mask_dot_times(transcript(native, c.lines))) << c.name;
  }
}

TEST(ConsoleShell, DeleteReportsSuccessAndFailure) {
  REQUIRE_FIXTURES();
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string folder = std::string(base) + "tbconsole_del" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  CopyFileA(full("native/ONE.TXT").c_str(), (folder + "\\ONE.TXT").c_str(), FALSE);
  char at[MAX_PATH];
  _fullpath(at, folder.c_str(), sizeof at);
  // Removed once; then gone; no name at all.
  EXPECT_EQ(fill("~>Success\n~>Failed\n~>Failed\n~>", at), transcript(at, {"del ONE.TXT", "delete ONE.TXT", "del", "x"}));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\ONE.TXT").c_str()));
  RemoveDirectoryA(folder.c_str());
}

// A file deleted from a disk image is gone from the image on the disc: a later session no
// longer lists it.
TEST(ConsoleShell, DeleteFromAnImageWritesTheImage) {
  REQUIRE_FIXTURES();
  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  char image[MAX_PATH];
  _fullpath(image, (std::string(base) + "tbconsole_del" + std::to_string(GetCurrentProcessId()) + ".dsk").c_str(),
            sizeof image);
  ASSERT_TRUE(CopyFileA(full("user.dsk").c_str(), image, FALSE));
  EXPECT_EQ(fill("~>Success\n~>Failed\n~>", image), transcript(image, {"del GAME.BAS", "del GAME.BAS", "x"}));
  EXPECT_EQ(fill("~>File not found\n~>", image), transcript(image, {"dir GAME.BAS", "x"}));
  DeleteFileA(image);
}

TEST(ConsoleShell, DiskImageWithUserArea) {
  REQUIRE_FIXTURES();
  run_cases("", {
    {"long and wide listings; the user area lists as a folder and cd enters it",
     {"dir", "dir -w", "cd 3", "dir", "x"},
     "~user.dsk>Directory of ~user.dsk\n"
     "GAME.BAS                    256 (     1K) 2003-04-05 06:07:08      0000100   0\n"
     "DATA.BIN                    512 (     1K) 2003-04-05 06:07:08      0000200   1\n"
     "README.TXT                  128 (     1K) 2003-04-05 06:07:08      0000080   2\n"
     "3                      <DIR>              2003-04-05 06:07:08      0000000   3\n"
     "            1 Dir 3 Files     896 bytes\n"
     "~user.dsk>Directory of ~user.dsk\n"
     "GAME.BAS     DATA.BIN     README.TXT   3            \n"
     "            1 Dir 3 Files     896 bytes\n"
     "~user.dsk>~user.dsk/3>Directory of ~user.dsk\\3\n"
     "SECRET.TXT                  128 (     1K) 2003-04-05 06:07:08      0000080   0\n"
     "            0 Dirs 1 File     128 bytes\n"
     "~user.dsk/3>"},
    {"info prints the CP/M report; d NAME 100 40 dumps 0x40 bytes from 0x100",
     {"info", "d DATA.BIN 100 40", "x"},
     "~user.dsk>CP/M disk info:\n"
     "Tracks      : 40\n"
     "Systemtracks: 0\n"
     "Integrity   : \n"
     "Capacity    : 182272 bytes (178K)\n"
     "Bytes free  : 178176 bytes (174K)\n"
     "Files       : 4\n"
     "Track 0..39 : 0x1300 bytes\n"
     "~user.dsk>00000100  05 06 07 08 09 0A 0B 0C   0D 0E 0F 10 11 12 13 14   ................\n"
     "00000110  15 16 17 18 19 1A 1B 1C   1D 1E 1F 20 21 22 23 24   ........... !\"#$\n"
     "00000120  25 26 27 28 29 2A 2B 2C   2D 2E 2F 30 31 32 33 34   %&'()*+,-./01234\n"
     "00000130  35 36 37 38 39 3A 3B 3C   3D 3E 3F 40 41 42 43 44   56789:;<=>?@ABCD\n"
     "~user.dsk>"},
  }, "user.dsk");
}

TEST(ConsoleShell, ImageInsideZipOpensNested) {
  REQUIRE_FIXTURES();
  run_cases("", {
    {"o into the image shows its prompt inside the archive; x goes back to the archive's",
     {"dir", "o disks/user.dsk", "dir *.TXT", "x", "cd disks", "o user.dsk", "x", "x"},
     "~holder.zip>Directory of ~holder.zip\n"
     "NOTE.TXT                     10 (     1K) 2002-03-04 05:06:08      000000A   0\n"
     "disks                  <DIR>              2002-03-04 05:06:08      0000000   1\n"
     "            1 Dir 1 File     10 bytes\n"
     "~holder.zip>~holder.zip\\disks\\user.dsk>Directory of ~holder.zip\\disks\\user.dsk\n"
     "README.TXT                  128 (     1K) 2002-03-04 05:06:08      0000080   0\n"
     "            0 Dirs 1 File     128 bytes\n"
     "~holder.zip\\disks\\user.dsk>~holder.zip>~holder.zip/disks>~holder.zip\\disks\\user.dsk>~holder.zip/disks>"},
    {"names that open as nothing", {"o NOTE.TXT", "o NOPE", "x"},
     "~holder.zip>Failed to open NOTE.TXT\n"
     "~holder.zip>Failed to open NOPE\n"
     "~holder.zip>"},
  }, "holder.zip");
}

TEST(ConsoleShell, ArjArchive) {
  REQUIRE_FIXTURES();
  run_cases("", {
    {"listing, folder and type", {"dir", "cd SUB", "t B.TXT", "x"},
     "~pack.arj>Directory of ~pack.arj\n"
     "A.TXT                         7 (     1K) 1995-06-17 12:34:56 A    0000007   0\n"
     "SUB                    <DIR>              1995-06-17 12:34:56      0000000   1\n"
     "            1 Dir 1 File     7 bytes\n"
     "~pack.arj>~pack.arj/SUB>arj b\r\n"
     "~pack.arj/SUB>"},
    {"del is refused (an archive opened for reading changes nothing) and says so",
     {"del A.TXT", "dir A.TXT", "x"},
     "~pack.arj>Failed\n"
     "~pack.arj>Directory of ~pack.arj\n"
     "A.TXT                         7 (     1K) 1995-06-17 12:34:56 A    0000007   0\n"
     "            0 Dirs 1 File     7 bytes\n"
     "~pack.arj>"},
  }, "pack.arj");
}

TEST(ConsoleShell, StartupScriptRunsBeforeTheInput) {
  REQUIRE_FIXTURES();
  const std::string at = full("user.dsk");
  std::string text = transcript(at, {"x"}, "dir|info // start");
  EXPECT_EQ(0u, text.find(fill("~>dir\nDirectory of ~\n", at))) << text;
  // The command is shown as the script has it, up to the comment.
  EXPECT_NE(std::string::npos, text.find(fill("~>info \nCP/M disk info:\n", at))) << text;
  EXPECT_LT(text.find("Directory of"), text.find("CP/M disk info:"));
  // An empty command ends the script; the input then runs.
  text = transcript(at, {"x"}, "help||dir");
  EXPECT_EQ(std::string::npos, text.find("Directory of")) << text;
  EXPECT_NE(std::string::npos, text.find("Commands:")) << text;
}

TEST(ConsoleShell, PathThatOpensAsNothing) {
  REQUIRE_FIXTURES();
  const std::string at = full("lines.txt");
  EXPECT_EQ("Failed to open " + at + "\n", transcript(at, {"dir", "x"}));
  EXPECT_EQ("Failed to open " + full("missing") + "\n", transcript(full("missing"), {"x"}));
}

TEST(ConsoleShell, FtpFolder) {
  const char* port = getenv("CONSOLE_FTP_PORT");
  if (!port || !*port) GTEST_SKIP() << "no test FTP server (run through console_shell_test.sh)";
  // Opened without a credential text (anonymous): the prompt is the address alone, its '/'
  // shown as the context's separator.
  const std::string address = std::string("ftp://127.0.0.1:") + port + "/";
  const std::string at = std::string("ftp:\\\\127.0.0.1:") + port;
  std::string text = transcript(address, {"dir", "cd PUB", "t P.TXT", "x"});
  const std::string head = at + "\\>Directory of " + at + "\nFTP.TXT                      10 (     1K) ";
  EXPECT_EQ(0u, text.find(head)) << text;
  EXPECT_NE(std::string::npos, text.find("\nPUB                    <DIR>")) << text;
  EXPECT_NE(std::string::npos, text.find("            1 Dir 1 File     10 bytes\n" + at + "\\>" + at + "\\/PUB>pub\r\n" +
                                         at + "\\/PUB>"))
      << text;
}

}  // namespace

// A delete from a disk image on a full drive (tools/full-drive.sh mounts one): the image
// cannot be written, so the delete failed, and the file is still there for a later session.
namespace {

std::string read_file(const std::string& path) {
  std::string bytes;
  FILE* in = fopen(path.c_str(), "rb");
  if (!in) return "<missing>";
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  fclose(in);
  return bytes;
}

}  // namespace

TEST(ConsoleFullDrive, DeleteFromAnImageThatCannotBeWrittenFails) {
  REQUIRE_FIXTURES();
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  const std::string image = drive + "\\user.dsk";
  ASSERT_TRUE(CopyFileA(full("user.dsk").c_str(), image.c_str(), FALSE));
  // The rest of the drive filled: no room for the image written anew.
  fill_drive(drive);
  EXPECT_EQ(fill("~>Failed\n~>", image), transcript(image, {"del GAME.BAS", "x"}));
  const std::string listing = transcript(image, {"dir GAME.BAS", "x"});
  EXPECT_NE(std::string::npos, listing.find("GAME.BAS                    256")) << listing;
  EXPECT_EQ(read_file(full("user.dsk")), read_file(image)) << "the image on the disc changed";
}

// A delete inside a disk image in an FTP folder writes the image back onto its own name.  Two
// servers (console_shell_test.sh) break off the first upload, one dropping the connection and
// one whose disc fills; a third lets nobody rename (deleting is allowed), so the new image
// cannot take the name: the delete says Failed and the image on the server keeps every byte it
// had (without renames the new image stays beside it under the scratch name it was sent to).
// A dropped connection also loses the image for the session, which ends.  With the fault
// spent, the next session's delete goes through and the image on the server is written whole;
// without renames the next session opens the old image whole, GAME.BAS still in it.
TEST(ConsoleShell, DeleteInAnFtpImageTheServerBreaksOffFails) {
  REQUIRE_FIXTURES();
  const char* faults = getenv("CONSOLE_FTP_FAULTS");
  if (!faults || !*faults) GTEST_SKIP() << "no test FTP servers with faults (run through console_shell_test.sh)";
  const std::string fixture = read_file(full("user.dsk"));
  ASSERT_EQ(194816u, fixture.size());
  struct FaultCase {
    const char* server;
    const char* expected;  // "@" stands for the server's prompt text
    bool spent;            // the fault meets only the first upload
  };
  const FaultCase cases[] = {
      {"drop", "@\\>@\\DISC.DSK>Failed to open DISC.DSK\nFailed\n@\\>", true},
      {"full", "@\\>@\\DISC.DSK>Failed\n@\\DISC.DSK>@\\>", true},
      {"norename", "@\\>@\\DISC.DSK>Failed\n@\\DISC.DSK>@\\>", false},
  };
  const std::vector<std::string> lines = {"o DISC.DSK", "del GAME.BAS", "x", "x"};
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.server);
    const std::string folder = std::string("Z:") + faults + "/";
    const std::string info = read_file(folder + c.server + ".info");
    const std::string port = info.substr(0, info.find('\n'));
    const std::string address = "ftp://127.0.0.1:" + port + "/";
    std::string at = "ftp:\\\\127.0.0.1:" + port;
    std::string expected = c.expected;
    for (size_t i = expected.find('@'); i != std::string::npos; i = expected.find('@', i + at.size()))
      expected.replace(i, 1, at);
    const std::string image = folder + c.server + "/DISC.DSK";
    EXPECT_EQ(expected, transcript(address, lines));
    EXPECT_EQ(fixture.size(), read_file(image).size());
    EXPECT_TRUE(fixture == read_file(image)) << "the image on the server changed";
    if (!c.spent) {
      // The new image, whole, is the one other file in the folder.
      WIN32_FIND_DATAA fd;
      HANDLE h = FindFirstFileA((folder + c.server + "/*.tmp").c_str(), &fd);
      ASSERT_NE(INVALID_HANDLE_VALUE, h) << "the new image is not kept";
      EXPECT_FALSE(FindNextFileA(h, &fd)) << "more than one scratch file";
      FindClose(h);
      EXPECT_EQ(fixture.size(), read_file(folder + c.server + "/" + fd.cFileName).size());
      const std::string listing = transcript(address, {"o DISC.DSK", "dir GAME.BAS", "x", "x"});
      EXPECT_NE(std::string::npos, listing.find("GAME.BAS                    256")) << listing;
      EXPECT_TRUE(fixture == read_file(image)) << "the image on the server changed";
      continue;
    }
    // The fault is spent: the delete is written.
    EXPECT_EQ(at + "\\>" + at + "\\DISC.DSK>Success\n" + at + "\\DISC.DSK>" + at + "\\>", transcript(address, lines));
    EXPECT_EQ(fixture.size(), read_file(image).size());
    const std::string listing = transcript(address, {"o DISC.DSK", "dir GAME.BAS", "x", "x"});
    EXPECT_NE(std::string::npos, listing.find(">File not found\n")) << listing;
  }
}
