// Tests of the FTP file system (fs_ftp_ops) against the test-only servers that
// testdata/ftp_test.sh starts on 127.0.0.1 (TARNBOX_FTP_DIR names its folder: the served
// folders, the servers' ports and the run's password, the servers' command logs).  Started
// without it, the cases skip.  A probe through WinINet itself runs first, so that a broken
// environment is never taken for a fault of the backend.
#include "vennkit.h"
#include "fs_test_util.h"
#include "test_text_util.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vktest::slurp;
using vktest::ctx;
using vktest::get;
using vktest::TempDir;

std::string dir() {
    const char* d = getenv("TARNBOX_FTP_DIR");
    return d ? std::string("Z:") + d : std::string();
}

struct Server {
    std::string port, password;
};

Server server(const char* name) {
    Server s;
    std::ifstream f(dir() + "/" + name + ".info");
    std::getline(f, s.port);
    std::getline(f, s.password);
    return s;
}

std::string address(const char* name, const std::string& folder = "") {
    return "ftp://127.0.0.1:" + server(name).port + "/" + folder;
}

std::string credentials(const char* name, bool passive) {
    return "vkuser\n" + server(name).password + (passive ? "\npassive" : "\nactive");
}

fs_system* open_ftp(const char* name = "main", bool passive = true, const std::string& folder = "") {
    return fs_ftp_ops.open(ctx(), NULL, address(name, folder).c_str(), 0,
                           credentials(name, passive).c_str());
}

std::vector<std::string> names(fs_system* fs, const char* pattern) {
    std::vector<std::string> v;
    fs_info info;
    fs_find* f = fs->ops->find_first(fs, pattern, &info);
    if (!f) return v;
    do v.push_back(info.name + std::string((info.attributes & FS_ATTR_FOLDER) ? "/" : ""));
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    std::sort(v.begin(), v.end());
    return v;
}

bool exists(const std::string& p) { return GetFileAttributesA(p.c_str()) != INVALID_FILE_ATTRIBUTES; }

void put_native(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

#define NEED_SERVERS()                                                                 \
    do {                                                                               \
        if (dir().empty()) GTEST_SKIP() << "no FTP test servers (run by ftp_test.sh)"; \
    } while (0)

}  // namespace

// WinINet itself, step by step, against the main server: a failing step names itself.
TEST(FtpProbe, WinInetReachesTheServer) {
    NEED_SERVERS();
    HMODULE dll = LoadLibraryA("wininet.dll");
    ASSERT_NE(dll, nullptr) << "step: load wininet.dll";
    auto open = (decltype(&InternetOpenA))(void*)GetProcAddress(dll, "InternetOpenA");
    auto connect = (decltype(&InternetConnectA))(void*)GetProcAddress(dll, "InternetConnectA");
    auto find = (decltype(&FtpFindFirstFileA))(void*)GetProcAddress(dll, "FtpFindFirstFileA");
    auto next = (decltype(&InternetFindNextFileA))(void*)GetProcAddress(dll, "InternetFindNextFileA");
    auto close = (decltype(&InternetCloseHandle))(void*)GetProcAddress(dll, "InternetCloseHandle");
    ASSERT_TRUE(open && connect && find && next && close) << "step: entry points";
    HINTERNET session = open("probe", INTERNET_OPEN_TYPE_PRECONFIG, NULL, NULL, 0);
    ASSERT_NE(session, nullptr) << "step: InternetOpenA " << GetLastError();
    Server s = server("main");
    HINTERNET c = connect(session, "127.0.0.1", (INTERNET_PORT)atoi(s.port.c_str()), "vkuser",
                          s.password.c_str(), INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    ASSERT_NE(c, nullptr) << "step: InternetConnectA " << GetLastError();
    WIN32_FIND_DATAA fd;
    HINTERNET h = find(c, NULL, &fd, INTERNET_FLAG_RELOAD, 1);
    ASSERT_NE(h, nullptr) << "step: FtpFindFirstFileA " << GetLastError();
    bool known = false;
    do known |= strcmp(fd.cFileName, "KNOWN.TXT") == 0;
    while (next(h, &fd));
    close(h);
    close(c);
    close(session);
    EXPECT_TRUE(known) << "step: the root lists KNOWN.TXT";
    std::string log = slurp(dir() + "/main.log");
    EXPECT_NE(log.find("USER vkuser"), std::string::npos) << "step: log shows USER";
    EXPECT_NE(log.find("PASS ******"), std::string::npos) << "step: log shows PASS masked";
    EXPECT_NE(log.find("LIST"), std::string::npos) << "step: log shows LIST";
}

TEST(Ftp, ListsStatsAndReadsInBothModes) {
    NEED_SERVERS();
    for (bool passive : {true, false}) {
        SCOPED_TRACE(passive ? "passive" : "active");
        size_t log_before = slurp(dir() + "/main.log").size();
        fs_system* fs = open_ftp("main", passive);
        ASSERT_NE(fs, nullptr);
        EXPECT_EQ(names(fs, "*"), (std::vector<std::string>{"BIG.BIN", "CRAFTED/", "KNOWN.TXT",
                                                            "LINES.TXT", "SUB/"}));
        EXPECT_EQ(names(fs, "*.TXT"), (std::vector<std::string>{"KNOWN.TXT", "LINES.TXT"}));
        EXPECT_EQ(names(fs, "known.txt"), (std::vector<std::string>{"KNOWN.TXT"}));
        EXPECT_EQ(names(fs, "SUB/DEEP/*"), (std::vector<std::string>{"D.TXT"}));
        EXPECT_EQ(names(fs, "/SUB/*"), (std::vector<std::string>{"DEEP/"}));
        fs_info info;
        ASSERT_EQ(fs->ops->stat(fs, "BIG.BIN", &info), 0);
        EXPECT_EQ(info.size, 3 * 1024 * 1024 + 77);
        EXPECT_EQ(info.attributes & FS_ATTR_FOLDER, 0u);
        EXPECT_NE(info.written, 0);
        for (const char* top : {"", "/"}) {
            ASSERT_EQ(fs->ops->stat(fs, top, &info), 0) << top;
            EXPECT_EQ(info.attributes, (uint32_t)FS_ATTR_FOLDER);
        }
        ASSERT_EQ(fs->ops->stat(fs, "SUB", &info), 0);
        EXPECT_EQ(info.attributes & FS_ATTR_FOLDER, (uint32_t)FS_ATTR_FOLDER);
        EXPECT_EQ(fs->ops->stat(fs, "NOPE.TXT", &info), -1);
        char cur[FS_PATH_MAX] = "SUB";
        EXPECT_EQ(fs_change_dir(fs, cur, "/"), 1);   // back to the top

        TempDir out;
        ASSERT_NE(fs_copy_file(out.fs, fs, "BIG.BIN", "BIG.BIN", NULL), 0);
        EXPECT_TRUE(slurp(out.at("BIG.BIN")) == slurp(dir() + "/root/BIG.BIN"));
        fs_file* f = fs->ops->open_file(fs, "LINES.TXT", FS_MODE_READ, NULL);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(fs->ops->open_file(fs, "KNOWN.TXT", FS_MODE_READ, NULL), nullptr);
        EXPECT_EQ(f->ops->seek(f, 0, FS_SEEK_SET), -1);
        char line[64];
        ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
        EXPECT_STREQ(line, "line one\n");
        ASSERT_NE(f->ops->read_line(f, line, sizeof line), nullptr);
        EXPECT_STREQ(line, "line two\n");
        EXPECT_TRUE(f->ops->eof(f));
        f->ops->close(&f);
        EXPECT_EQ(get(fs, "KNOWN.TXT"), "known file\n");   // free again after the close
        fs->ops->release(&fs);
        std::string log = slurp(dir() + "/main.log").substr(log_before);
        EXPECT_NE(log.find(passive ? "PASV" : "PORT"), std::string::npos);
    }
}

TEST(Ftp, WritesMakesRenamesAndRemoves) {
    NEED_SERVERS();
    fs_system* fs = open_ftp();
    ASSERT_NE(fs, nullptr);
    TempDir local;
    std::string bytes(200000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 13 + i / 251);
    put_native(local.at("UP.BIN"), bytes);
    ASSERT_NE(fs_copy_file(fs, local.fs, "UP.BIN", "UP.BIN", NULL), 0);
    EXPECT_TRUE(slurp(dir() + "/root/UP.BIN") == bytes);
    // Over an existing file.
    put_native(local.at("UP.BIN"), "short now");
    ASSERT_NE(fs_copy_file(fs, local.fs, "UP.BIN", "UP.BIN", NULL), 0);
    EXPECT_EQ(slurp(dir() + "/root/UP.BIN"), "short now");
    EXPECT_EQ(names(fs, "VKCOPY*"), (std::vector<std::string>{}));
    EXPECT_EQ(names(fs, "*.tmp"), (std::vector<std::string>{}));   // no scratch file left

    EXPECT_EQ(fs->ops->make_dir(fs, "NEWDIR", (time_t)-1), 0);
    EXPECT_TRUE(exists(dir() + "/root/NEWDIR"));
    EXPECT_EQ(fs->ops->rename(fs, "UP.BIN", "NEWDIR/MOVED.BIN"), 0);
    EXPECT_EQ(slurp(dir() + "/root/NEWDIR/MOVED.BIN"), "short now");
    EXPECT_EQ(fs->ops->remove(fs, "NEWDIR/MOVED.BIN", 0), 0);
    EXPECT_EQ(fs->ops->remove(fs, "NEWDIR", 0), 0);
    EXPECT_FALSE(exists(dir() + "/root/NEWDIR"));
    EXPECT_EQ(fs->ops->remove(fs, "NOPE", 0), -1);
    EXPECT_EQ(fs->ops->rename(fs, "NOPE", "NOPE2"), -1);
    EXPECT_EQ(fs->ops->is_readonly(fs), 0);
    EXPECT_EQ(fs->ops->check(fs), 1);
    EXPECT_EQ(fs->ops->detach(&fs), nullptr);
    ASSERT_NE(fs, nullptr);   // detach ends nothing
    fs->ops->release(&fs);
    EXPECT_EQ(fs, nullptr);
}

// Addresses and credentials: the prefix in any case, another scheme, ports, a user part in
// the address, a one-line credential, anonymous access and a wrong password.
TEST(Ftp, AddressesAndCredentials) {
    NEED_SERVERS();
    Server s = server("main");
    std::string good = credentials("main", true);
    struct Case {
        std::string address, credentials;
        bool opens;
    } cases[] = {
        { "FTP://127.0.0.1:" + s.port + "/", good, true },
        { "ftp:\\\\127.0.0.1:" + s.port + "\\SUB", good, true },
        { "http://127.0.0.1:" + s.port + "/", good, false },
        { "ftp://127.0.0.1:0/", good, false },
        { "ftp://127.0.0.1:70000/", good, false },
        { "ftp://127.0.0.1:/", good, false },
        { "ftp://vkuser:" + s.password + "@127.0.0.1:" + s.port + "/", "", false },
        { "ftp://127.0.0.1:" + s.port + "/", "nopass", true },
        { "ftp://127.0.0.1:" + s.port + "/", "vkuser\nwrong" + s.password, false },
        { "ftp://127.0.0.1:" + s.port + "/", good, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 30));
        DWORD start = GetTickCount();
        fs_system* fs = fs_ftp_ops.open(ctx(), NULL, c.address.c_str(), 0, c.credentials.c_str());
        EXPECT_EQ(fs != nullptr, c.opens);
        EXPECT_LT(GetTickCount() - start, 5000u);
        if (fs) {
            EXPECT_EQ(std::string(fs->path), c.address);
            fs->ops->release(&fs);
        }
    }
    fs_system* anon = fs_ftp_ops.open(ctx(), NULL, address("main").c_str(), 0, NULL);
    ASSERT_NE(anon, nullptr);
    EXPECT_EQ(names(anon, "*"), (std::vector<std::string>{"ANON.TXT"}));
    anon->ops->release(&anon);
}

// The password is nowhere in what the file system shows.
TEST(Ftp, PasswordNeverShows) {
    NEED_SERVERS();
    std::string password = server("main").password;
    ASSERT_FALSE(password.empty());
    fs_system* fs = open_ftp();
    ASSERT_NE(fs, nullptr);
    char full[FS_PATH_MAX];
    fs_full_path(fs, full, sizeof full, '/', "KNOWN.TXT");
    EXPECT_EQ(std::string(full).find(password), std::string::npos);
    EXPECT_EQ(std::string(fs->path).find(password), std::string::npos);
    for (const std::string& n : names(fs, "*")) EXPECT_EQ(n.find(password), std::string::npos);
    fs->ops->release(&fs);
}

// A listing carrying "..", "a/b" and "..\EVIL": a tree copy writes nothing outside its target.
TEST(Ftp, CraftedListingStaysInsideTheTarget) {
    NEED_SERVERS();
    fs_system* fs = open_ftp();
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(names(fs, "CRAFTED/*"), (std::vector<std::string>{"OK.TXT"}));
    TempDir parent;
    fs_make_dirs(parent.fs, "OUT");
    fs_system* out = fs_native_ops.open(ctx(), NULL, parent.at("OUT").c_str(), 0, NULL);
    ASSERT_NE(out, nullptr);
    fs_copy_files(out, "", fs, "CRAFTED/*", NULL);
    EXPECT_EQ(slurp(parent.at("OUT\\OK.TXT")), "ok!\n");
    std::vector<std::string> top;
    fs_info info;
    fs_find* f = parent.fs->ops->find_first(parent.fs, "*", &info);
    ASSERT_NE(f, nullptr);
    do if (!fs_is_dot(info.name)) top.push_back(info.name);
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    EXPECT_EQ(top, (std::vector<std::string>{"OUT"}));
    out->ops->release(&out);
    fs->ops->release(&fs);
}

// A server that ends part-way: the download fails, leaves no partial file and keeps the file
// that was there; the upload fails, the source is untouched and the server's file keeps its
// content.  Release returns and a new open works.
TEST(Ftp, ServerGoingAwayLosesNothing) {
    NEED_SERVERS();
    TempDir local;
    put_native(local.at("BIG.BIN"), "local copy stays");
    fs_system* down = open_ftp("down");
    ASSERT_NE(down, nullptr);
    std::string said;
    EXPECT_EQ(fs_copy_file(local.fs, down, "BIG.BIN", "BIG.BIN", NULL), 0);
    EXPECT_TRUE(slurp(local.at("BIG.BIN")) == "local copy stays");
    std::vector<std::string> left;
    fs_info info;
    fs_find* f = local.fs->ops->find_first(local.fs, "*", &info);
    ASSERT_NE(f, nullptr);
    do if (!fs_is_dot(info.name)) left.push_back(info.name);
    while (fs_find_next(f, &info) == 0);
    fs_find_close(&f);
    EXPECT_EQ(left, (std::vector<std::string>{"BIG.BIN"}));
    down->ops->release(&down);
    EXPECT_EQ(down, nullptr);

    std::string source = slurp(dir() + "/root/BIG.BIN");
    put_native(local.at("SRC.BIN"), source);
    fs_system* up = open_ftp("up");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(fs_copy_file(up, local.fs, "EXIST.BIN", "SRC.BIN", NULL), 0);
    EXPECT_TRUE(slurp(local.at("SRC.BIN")) == source);
    EXPECT_TRUE(slurp(dir() + "/dying_root/EXIST.BIN") == "server copy stays");
    up->ops->release(&up);

    fs_system* again = open_ftp();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(get(again, "KNOWN.TXT"), "known file\n");
    again->ops->release(&again);
}

// A disc image in an FTP folder is written back at its release.  The server drops the
// connection 65536 bytes into the upload (once): the write-back is a counted failure and the
// image on the server keeps every byte it had (its cut scratch copy stays beside it: the
// server no longer answered); the next write-back goes through whole, also where the server
// renames only onto a free name.
TEST(Ftp, ImageWriteBackCutByTheServerFailsAndKeepsTheImage) {
    NEED_SERVERS();
    TempDir local;
    fs_system* made = fs_dsk_ops.open(ctx(), local.fs, "DISC.DSK", 1, NULL);
    ASSERT_NE(made, nullptr);
    fs_file* first = made->ops->open_file(made, "B.TXT", FS_MODE_MAKE, NULL);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ops->write(first, "kept", 4), 4u);
    first->ops->close(&first);
    made->ops->release(&made);
    const std::string image = slurp(local.at("DISC.DSK"));
    ASSERT_EQ(image.size(), 194816u);
    const std::string on_server = dir() + "/cut_root/DISC.DSK";
    put_native(on_server, image);

    std::string text(5120, 'x');   // whole 128-byte records, as CP/M keeps them
    for (const char* pass : {"dropped", "whole"}) {
        SCOPED_TRACE(pass);
        fs_system* ftp = open_ftp("cut");
        ASSERT_NE(ftp, nullptr);
        fs_system* disc = fs_dsk_ops.open(ctx(), ftp, "DISC.DSK", 0, NULL);
        ASSERT_NE(disc, nullptr);
        fs_file* f = disc->ops->open_file(disc, "A.TXT", FS_MODE_MAKE, NULL);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ops->write(f, text.data(), text.size()), text.size());
        f->ops->close(&f);
        unsigned failures = fs_write_failures();
        disc->ops->release(&disc);
        ftp->ops->release(&ftp);
        if (std::string(pass) == "dropped") {
            EXPECT_GT(fs_write_failures(), failures);
            EXPECT_EQ(slurp(on_server).size(), image.size());
            EXPECT_TRUE(slurp(on_server) == image) << "the image on the server changed";
        } else {
            EXPECT_EQ(fs_write_failures(), failures);
            put_native(local.at("BACK.DSK"), slurp(on_server));
            fs_system* back = fs_dsk_ops.open(ctx(), local.fs, "BACK.DSK", 0, NULL);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(get(back, "A.TXT") == text);
            EXPECT_EQ(get(back, "B.TXT").substr(0, 4), "kept");
            EXPECT_NE(slurp(dir() + "/cut.log").find("550 File exists."), std::string::npos);
            back->ops->release(&back);
        }
    }
}

// A copy over an existing file when the server's disc fills part-way (426, once): the copy
// fails, the file on the server keeps its bytes and nothing is left beside it; the next copy,
// with room again, replaces it whole.
TEST(Ftp, CopyOverAFileWhenTheServerDiscFillsFailsAndKeepsTheFile) {
    NEED_SERVERS();
    const std::string old_bytes = slurp(dir() + "/full_root/EXIST.BIN");
    ASSERT_EQ(old_bytes.size(), 50000u);
    TempDir local;
    std::string bytes(400000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7 + i / 509);
    put_native(local.at("SRC.BIN"), bytes);
    fs_system* fs = open_ftp("full");
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs_copy_file(fs, local.fs, "EXIST.BIN", "SRC.BIN", NULL), 0);
    EXPECT_EQ(slurp(dir() + "/full_root/EXIST.BIN").size(), old_bytes.size());
    EXPECT_TRUE(slurp(dir() + "/full_root/EXIST.BIN") == old_bytes) << "the server's file changed";
    EXPECT_EQ(names(fs, "*"), (std::vector<std::string>{"EXIST.BIN"}));
    // A file written directly fails the same way once the server refuses its bytes; here the
    // fault is spent, so it is written whole.
    EXPECT_NE(fs_copy_file(fs, local.fs, "EXIST.BIN", "SRC.BIN", NULL), 0);
    EXPECT_TRUE(slurp(dir() + "/full_root/EXIST.BIN") == bytes);
    EXPECT_EQ(names(fs, "*"), (std::vector<std::string>{"EXIST.BIN"}));
    fs->ops->release(&fs);
}

namespace {

// How often text occurs in a log.
size_t count_of(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) n++;
    return n;
}

// Replacing EXIST.BIN in a server folder (ROOT, served by SERVER) with new bytes, either by
// writing the file itself (its close renames the upload onto the name) or by a copy over it
// (a fresh copy beside it, renamed onto the name).  The folder holds only the old file first.
struct Replacement {
    bool ok;              // the write or copy answered success
    bool counted;         // a write failure was counted
    std::string note;     // fs_replace_note() afterwards
};

const std::string kOldBytes(3000, 'o');

std::string new_bytes() {
    std::string bytes(70000, 0);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 11 + i / 307);
    return bytes;
}

Replacement replace_exist(const char* server_name, const std::string& root, bool copy) {
    for (const std::string& n : vktest::names_in(root + "/*")) DeleteFileA((root + "/" + n).c_str());
    put_native(root + "/EXIST.BIN", kOldBytes);
    Replacement r = { false, false, "" };
    TempDir local;
    put_native(local.at("NEW.BIN"), new_bytes());
    fs_system* fs = open_ftp(server_name);
    EXPECT_NE(fs, nullptr);
    if (!fs) return r;
    unsigned failures = fs_write_failures();
    if (copy) {
        r.ok = fs_copy_file(fs, local.fs, "EXIST.BIN", "NEW.BIN", NULL) != 0;
    } else if (fs_file* f = fs->ops->open_file(fs, "EXIST.BIN", FS_MODE_MAKE, NULL)) {
        const std::string bytes = new_bytes();
        r.ok = f->ops->write(f, bytes.data(), bytes.size()) == bytes.size();
        f->ops->close(&f);
        r.ok = r.ok && fs_write_failures() == failures;
    }
    r.counted = fs_write_failures() != failures;
    r.note = fs_replace_note();
    fs->ops->release(&fs);
    return r;
}

// What the folder holds: EXIST.BIN's bytes ("old", "new", "" when absent) and, sorted, those
// of every other file; each other file is named in the note.
void expect_left(const std::string& root, const char* exist, std::vector<std::string> others,
                 const std::string& note) {
    auto kind = [](const std::string& bytes) {
        return bytes == kOldBytes ? "old" : bytes == new_bytes() ? "new" : "other";
    };
    const std::string at_name = vktest::file_bytes(root + "/EXIST.BIN");
    EXPECT_EQ(at_name == "<missing>" ? "" : kind(at_name), std::string(exist));
    std::vector<std::string> found;
    for (const std::string& n : vktest::names_in(root + "/*")) {
        if (n == "EXIST.BIN") continue;
        found.push_back(kind(vktest::file_bytes(root + "/" + n)));
        EXPECT_NE(note.find(n), std::string::npos) << n << " is not in the note: " << note;
    }
    std::sort(found.begin(), found.end());
    std::sort(others.begin(), others.end());
    EXPECT_EQ(found, others);
}

}  // namespace

// A user who may delete but not rename: neither a file written over an existing one nor a
// copy over it removes anything.  The old file stays whole under its name, the new bytes stay
// in the scratch file the note names, and the failure is counted.
TEST(Ftp, ReplacingWithoutTheRightToRenameRemovesNothing) {
    NEED_SERVERS();
    const std::string root = dir() + "/norename_root";
    for (bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "write");
        Replacement r = replace_exist("norename", root, copy);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.counted);
        EXPECT_EQ(r.note.rfind(address("norename") + "EXIST.BIN is not replaced", 0), 0u) << r.note;
        EXPECT_NE(r.note.find("; the new file is kept as "), std::string::npos) << r.note;
        expect_left(root, "old", {"new"}, r.note);
    }
    EXPECT_NE(slurp(dir() + "/norename.log").find("550 Not enough privileges."), std::string::npos);
}

// A server that renames only onto free names and drops the connection at one step of a
// replacement, before carrying the step out or after it without answering.  The file written
// (its close) and the copy over it move the old file aside, rename the new one into place and
// only then remove the old one.  Whatever the step, no bytes are lost: each copy is under its
// name or under one the note gives; a failure is counted; the note never says the file is not
// replaced once the old file may have moved (here the server never answers to say it has not).
TEST(Ftp, ReplacingAFileSurvivesTheServerGoingAwayAtEachStep) {
    NEED_SERVERS();
    const std::string root = dir() + "/steps_root";
    const std::string fault = dir() + "/steps.fault";
    const struct {
        bool copy;
        const char* when;
        const char* command;
        int count;
        bool ok;
        const char* exist;
        std::vector<std::string> others;
    } cases[] = {
        // The file written: RNTO 1 onto the name (refused), RNTO 2 aside, RNTO 3 into place,
        // DELE 1 of the old file.
        {false, "before", "RNTO", 1, false, "old", {"new"}},
        {false, "before", "RNTO", 2, false, "old", {"new"}},
        {false, "after", "RNTO", 2, false, "", {"new", "old"}},
        {false, "before", "RNTO", 3, false, "", {"new", "old"}},
        {false, "after", "RNTO", 3, false, "new", {"old"}},
        {false, "before", "DELE", 1, true, "new", {"old"}},
        {false, "after", "DELE", 1, true, "new", {}},
        // The copy: RNTO 1 of its upload onto the fresh name, then the same steps one later.
        {true, "before", "RNTO", 2, false, "old", {"new"}},
        {true, "before", "RNTO", 4, false, "", {"new", "old"}},
        {true, "after", "DELE", 1, true, "new", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.copy ? "copy, " : "write, ") + c.when + " " + c.command + " " +
                     std::to_string(c.count));
        const size_t drops = count_of(slurp(dir() + "/steps.log"), "fault: connection dropped");
        put_native(fault, std::string(c.when) + " " + c.command + " " + std::to_string(c.count) + "\n");
        Replacement r = replace_exist("steps", root, c.copy);
        EXPECT_FALSE(exists(fault));
        EXPECT_EQ(count_of(slurp(dir() + "/steps.log"), "fault: connection dropped"), drops + 1)
            << "the connection was not dropped there";
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.counted, !c.ok);
        EXPECT_EQ(r.note.find("not replaced"), std::string::npos) << r.note;
        expect_left(root, c.exist, c.others, r.note);
    }
    // The same server replaces a file whole when nothing goes wrong.
    for (bool copy : {false, true}) {
        Replacement r = replace_exist("steps", root, copy);
        EXPECT_TRUE(r.ok && !r.counted && r.note.empty()) << r.note;
        expect_left(root, "new", {}, r.note);
    }
}

// With WinINet disabled every FTP open fails and the rest of the library works.
TEST(FtpDisabled, OpensFailTheRestWorks) {
    if (!getenv("TARNBOX_FTP_DISABLED")) GTEST_SKIP() << "run with wininet disabled by ftp_test.sh";
    EXPECT_EQ(fs_ftp_ops.open(ctx(), NULL, "ftp://127.0.0.1:21/", 0, NULL), nullptr);
    EXPECT_EQ(fs_ftp_ops.open(ctx(), NULL, "ftp://127.0.0.1:21/", 0, "user\npw"), nullptr);
    EXPECT_EQ(fs_ftp_load(), -1);
    TempDir t;
    put_native(t.at("A.TXT"), "still works");
    EXPECT_EQ(get(t.fs, "A.TXT"), "still works");
}
