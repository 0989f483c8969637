// The main window's menu end to end with the real ROMs: discs through the real "Open Disk
// Image" dialog (a cpmtools disc whose program then runs, a zip archive unpacked into the
// temporary folder with hostile member names kept out), the save prompt of a modified disc
// (No keeps the file, Yes saves it, a disc from the zip is saved where the user says, and asked
// about again when that dialog is cancelled at the end; a disc whose file is read-only or was
// changed by another program, even within one step of the time of writing, is saved elsewhere,
// over the file or not at all, as the user says; one whose file the other drive saved says
// so), snapshots, recordings and screen snapshots through their save dialogs and the boxes of
// those that fail (a read-only file, a file held open, a full drive, no sound device), dropped
// files, check marks and the "Expansion Roms" dialog; the dialogs that name a file to write
// start outside the temporary folder and refuse a name in it, and orvane.exe beside the test's
// own Orvane keeps a temporary folder of its own.  Files that outside tools check afterwards are
// left in the test's output folder.
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk_image.h"
#include "full_drive.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "machine.h"
#include "memory.h"
#include "orvane_win.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneMenu";

std::string Out(void) { return FullPath(TestBinDir() + "/menu_out"); }
std::string Fixture(const char* name) {
  return FullPath(std::string(ORVANE_MENU_FIXTURES "/") + name);
}

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
bool SameFolder(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

std::string Copy(const char* fixture, const char* as) {
  const std::string to = Out() + "\\" + as;
  SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(CopyFileA(Fixture(fixture).c_str(), to.c_str(), FALSE)) << fixture;
  return to;
}

std::string SystemTemp(void) {
  char t[MAX_PATH];
  GetTempPathA(sizeof t, t);
  std::string s = t;
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// The command's file dialog answered with the name.
void CommandWithFile(int id, const char* title, const std::string& name) {
  Command(id);
  AnswerFileDialog(title, name);
}

// Disk Drive A > Insert Disk... with the fixture discs.zip chosen: the dialog that opens again
// on the unpacked files, or null.
HWND OpenZipInDiskDialog(void) {
  Command(40041);
  HWND first = WaitForDialog("Open Disk Image");
  ChooseFile(first, Fixture("discs.zip"));
  if (!WaitGone(first)) return nullptr;
  return WaitForDialog("Open Disk Image");
}

void TypeLine(const std::string& text) {
  const size_t from = CapturedText().size();
  TypeText(text, 3, 3);
  EXPECT_TRUE(WaitForText("Ready", 20000, from)) << text << "\n" << CapturedText().substr(from);
}

class Menu : public HostWindowTest {
 protected:
  Menu() : HostWindowTest(kRoot, Out()) {}
  // A save prompt at the run's end is answered No.
  void Sweep(void) override {
    if (HWND box = WaitForDialog("Orvane", 50)) PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
};

TEST_F(Menu, DiscsThroughTheDialogZipArchivesAndSavePrompts) {
  const std::string disc = Copy("basic_dsk.dsk", "menu_a.dsk");
  std::string temp;
  const std::string evil = SystemTemp() + "\\evil.txt";
  DeleteFileA(evil.c_str());
  DeleteFileA((SystemTemp() + "\\evil2.txt").c_str());
  DeleteFileA("C:\\abs.txt");
  // The temporary folder is the process's own, in the folder "Orvane" that holds every process's.
  const std::string above = SystemTemp() + "\\Orvane";
  DeleteFileA((above + "\\evil.txt").c_str());
  DeleteFileA((above + "\\evil2.txt").c_str());
  Run([&] {
    temp = TempFolder();
    EXPECT_TRUE(SameFolder(FolderPart(temp.c_str()), above + "\\")) << temp;
    CommandWithFile(40041, "Open Disk Image", disc);
    ASSERT_TRUE(WaitUntil([] { return DiscInserted(0) != 0; }, 5000));
    const size_t from = CapturedText().size();
    TypeText("RUN\"HELLO\r", 3, 3);
    EXPECT_TRUE(WaitForText("ASCII LISTING OK", 30000, from)) << CapturedText().substr(from);

    // A zip archive: unpacked into the temporary folder, the dialog opens again there.
    HWND again = OpenZipInDiskDialog();
    ASSERT_NE(again, nullptr);
    char folder[MAX_PATH] = "";
    SendMessageA(again, CDM_GETFOLDERPATH, sizeof folder, (LPARAM)folder);
    EXPECT_EQ(_stricmp(folder, temp.c_str()), 0) << folder;
    EXPECT_TRUE(Exists(temp + "\\GAME.DSK"));
    EXPECT_TRUE(Exists(temp + "\\DISK1\\B.DSK"));
    EXPECT_FALSE(Exists(evil));
    EXPECT_FALSE(Exists(SystemTemp() + "\\evil2.txt"));
    EXPECT_FALSE(Exists(above + "\\evil.txt"));
    EXPECT_FALSE(Exists(above + "\\evil2.txt"));
    EXPECT_FALSE(Exists(temp + "\\evil2.txt"));
    EXPECT_FALSE(Exists("C:\\abs.txt"));
    EXPECT_FALSE(Exists(temp + "\\abs.txt"));
    EXPECT_FALSE(Exists(temp + "\\BADCRC.DSK"));  // its CRC failed: removed again
    ChooseFile(again, "GAME.DSK");
    ASSERT_TRUE(WaitGone(again));
    ASSERT_TRUE(WaitUntil([] {
      const char* p = GetDriveSlot(0)->path;
      return p && strstr(p, "GAME.DSK");
    }, 5000));

    // Yes on a disc from the zip: the temporary folder is emptied at the end, so a save
    // dialog asks where to put it.
    TypeLine("SAVE\"ZIPPED\r");
    ASSERT_TRUE(DriveImageModified(0));
    const std::string rescued = Out() + "\\rescued.dsk";
    DeleteFileA(rescued.c_str());
    Command(40042);
    HWND box = WaitForDialog("Orvane");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Text(box, 0xFFFF),
              "Disk Image in drive 0 has been modified. Do you want to save changes?");
    PostMessageA(box, WM_COMMAND, IDYES, 0);
    HWND save = WaitForDialog("Save Disk Image As");
    ChooseFile(save, rescued);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_TRUE(Exists(rescued));

    // No: the file stays as it was.
    const std::string kept = Copy("basic_dsk.dsk", "menu_no.dsk");
    CommandWithFile(40041, "Open Disk Image", kept);
    ASSERT_TRUE(WaitUntil([] { return DiscInserted(0) != 0; }, 5000));
    TypeLine("SAVE\"DROPPED\r");
    Command(40042);
    box = WaitForDialog("Orvane");
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDNO, 0);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_EQ(Slurp(kept), Slurp(Fixture("basic_dsk.dsk")));

    // Yes: saved in place (checked by dskid and cpmls afterwards).
    const std::string yes = Copy("basic_dsk.dsk", "menu_yes.dsk");
    CommandWithFile(40041, "Open Disk Image", yes);
    ASSERT_TRUE(WaitUntil([] { return DiscInserted(0) != 0; }, 5000));
    TypeLine("SAVE\"SAVED\r");
    Command(40042);
    box = WaitForDialog("Orvane");
    PostMessageA(box, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_NE(Slurp(yes), Slurp(Fixture("basic_dsk.dsk")));
  });
  // The run's end emptied the temporary folder.
  EXPECT_FALSE(Exists(temp + "\\GAME.DSK"));
}

TEST_F(Menu, SnapshotsRecordingsScreenshotsDropsChecksAndRoms) {
  // A ROM with a name for slot 1 of the settings.
  std::vector<unsigned char> rom(0x4000, 0);
  rom[0] = 1;  // a background ROM, version 1.23, its name table at &C010
  rom[1] = 1;
  rom[2] = 2;
  rom[3] = 3;
  rom[4] = 0x10;
  rom[5] = 0xC0;
  rom[6] = 0x37;  // the initialisation entry: SCF, RET (nothing claimed)
  rom[7] = 0xC9;
  memcpy(&rom[0x10], "TESTRO", 6);
  rom[0x16] = 'M' | 0x80;
  const std::string rom_path = Out() + "\\named.rom";
  {
    std::ofstream f(rom_path, std::ios::binary);
    f.write((const char*)rom.data(), (std::streamsize)rom.size());
  }
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, "sRom 1", 0, REG_SZ, (const BYTE*)rom_path.c_str(), (DWORD)rom_path.size() + 1);
  RegCloseKey(key);

  const std::string sna = Out() + "\\test.sna";
  const char* outputs[] = {"test.sna", "song.YM5", "song.ym3", "out.wav", "screen.png"};
  for (const char* o : outputs) DeleteFileA((Out() + "\\" + o).c_str());
  Run([&] {
    CommandWithFile(40015, "Save Snapshot As", Out() + "\\test");
    EXPECT_TRUE(WaitUntil([&] { return Exists(sna); }, 5000));

    CommandWithFile(40058, "Start Recording YM", Out() + "\\song.YM5");
    WaitHostFrames(10);
    Command(40059);
    CommandWithFile(40058, "Start Recording YM", Out() + "\\song.ym3");
    WaitHostFrames(10);
    Command(40059);
    EXPECT_TRUE(WaitUntil([&] { return Slurp(Out() + "\\song.YM5").substr(0, 4) == "YM5!"; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return Slurp(Out() + "\\song.ym3").substr(0, 4) == "YM3!"; }, 5000));

    CommandWithFile(40066, "Start Recording Wave audio", Out() + "\\out.wav");
    WaitHostFrames(25);
    Command(40067);
    CommandWithFile(40057, "Save Screen Snapshot As", Out() + "\\screen.png");
    EXPECT_TRUE(WaitUntil([&] { return Exists(Out() + "\\screen.png"); }, 5000));

    // Dropped files: a snapshot loads, a disc image shows nothing and loads nothing.
    SetMediaFile(MEDIA_SNAPSHOT, nullptr);
    PostMessageA(FindEmulatorWindow(), WM_DROPFILES, (WPARAM)DropBlock(sna), 0);
    EXPECT_TRUE(WaitUntil([] { return strcmp(MediaFile(MEDIA_SNAPSHOT), "test.sna") == 0; }, 5000));
    const std::string disc = Copy("basic_dsk.dsk", "dropped.dsk");
    SetMediaFile(MEDIA_SNAPSHOT, nullptr);
    PostMessageA(FindEmulatorWindow(), WM_DROPFILES, (WPARAM)DropBlock(disc), 0);
    EXPECT_EQ(WaitForDialog("Emulator Error", 1000), nullptr);
    EXPECT_FALSE(DiscInserted(0));

    // Check marks follow the machine.
    HMENU menu = GetMenu(FindEmulatorWindow());
    ASSERT_NE(menu, nullptr);
    auto checked = [&](UINT id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0; };
    EXPECT_TRUE(checked(40022));
    Command(40020);
    EXPECT_TRUE(WaitUntil([&] { return checked(40020) && !checked(40022); }, 5000));
    Command(40026);
    EXPECT_TRUE(WaitUntil([&] { return checked(40026) && !checked(40025); }, 5000));
    Command(40131);
    EXPECT_TRUE(WaitUntil([&] { return checked(40131); }, 5000));
    EXPECT_EQ(GetRamExpansion() & 4, 4);
    Command(40143);
    EXPECT_TRUE(WaitUntil([&] { return checked(40143) && OrvaneGetLockSpeed(); }, 5000));
    Command(40143);
    EXPECT_TRUE(WaitUntil([&] { return !checked(40143) && !OrvaneGetLockSpeed(); }, 5000));

    // "Expansion Roms": slot 1 names its ROM, slot 2 is empty.
    Command(40019);
    HWND roms = WaitForDialog("Expansion Roms");
    ASSERT_NE(roms, nullptr);
    char text[64] = "";
    GetDlgItemTextA(roms, 1090, text, sizeof text);
    EXPECT_STREQ(text, "TESTROM [v1.23]");
    GetDlgItemTextA(roms, 1092, text, sizeof text);
    EXPECT_STREQ(text, "EMPTY SLOT");
    EXPECT_EQ(IsDlgButtonChecked(roms, 1125), BST_CHECKED);
  });
  // The modeless dialog went with the run.
  EXPECT_EQ(WaitForDialog("Expansion Roms", 200), nullptr);
}

std::string RegistryText(const char* key, const char* name) {
  char value[MAX_PATH] = "";
  DWORD size = sizeof value;
  RegGetValueA(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size);
  return value;
}

// A file of that many bytes (its end set, nothing written).
void MakeFileOfSize(const std::string& path, LONGLONG bytes) {
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  LARGE_INTEGER at;
  at.QuadPart = bytes;
  SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
  SetEndOfFile(f);
  CloseHandle(f);
}

// A box captured into the build folder, for a look at what the user sees.
void KeepShot(HWND box, const char* name) {
  Capture shot;
  if (CaptureClientArea(box, &shot)) SaveBmp(shot, TestBinDir() + "/" + name);
}

// The system's temporary folder as TMP and TEMP name it, changed for the scope.
class TempFolderAs {
 public:
  explicit TempFolderAs(const std::string& folder) {
    GetEnvironmentVariableA("TMP", tmp_, sizeof tmp_);
    GetEnvironmentVariableA("TEMP", temp_, sizeof temp_);
    SetEnvironmentVariableA("TMP", folder.c_str());
    SetEnvironmentVariableA("TEMP", folder.c_str());
  }
  ~TempFolderAs() {
    SetEnvironmentVariableA("TMP", tmp_[0] ? tmp_ : nullptr);
    SetEnvironmentVariableA("TEMP", temp_[0] ? temp_ : nullptr);
  }

 private:
  char tmp_[MAX_PATH] = "", temp_[MAX_PATH] = "";
};

// A file larger than any medium is not read, and the box says why; without a temporary folder
// a zip archive is not unpacked (into the drive's root, as an empty folder name would).
TEST_F(Menu, RefusedFilesSayWhy) {
  const std::string huge = Out() + "\\huge.dsk";
  MakeFileOfSize(huge, 16 * 1024 * 1024 + 1);
  char root[MAX_PATH];
  GetFullPathNameA("\\GAME.DSK", sizeof root, root, nullptr);
  DeleteFileA(root);
  // A temporary folder whose name leaves no room for "\Orvane" (the run makes none).
  TempFolderAs long_temp("C:\\" + std::string(250, 't'));
  Run([&] {
    Command(40041);
    AnswerFileDialog("Open Disk Image", huge);
    HWND box = WaitForDialog("Emulator Error");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(Text(box, 0xFFFF).find("larger than 16 MB"), std::string::npos) << Text(box, 0xFFFF);
    EXPECT_NE(Text(box, 0xFFFF).find("huge.dsk"), std::string::npos) << Text(box, 0xFFFF);
    KeepShot(box, "menu_too_large.bmp");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(box));
    EXPECT_FALSE(DiscInserted(0));

    Command(40041);
    AnswerFileDialog("Open Disk Image", Fixture("discs.zip"));
    box = WaitForDialog("Emulator Error");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(Text(box, 0xFFFF).find("temporary folder"), std::string::npos) << Text(box, 0xFFFF);
    KeepShot(box, "menu_no_temp_folder.bmp");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(box));
    EXPECT_EQ(WaitForDialog("Open Disk Image", 500), nullptr);  // not opened again
  });
  EXPECT_FALSE(Exists(root)) << root;
  DeleteFileA(huge.c_str());
}

// The save dialog of that title answered with the file, and its question whether to replace a
// file that exists answered Yes.
void AnswerSaveDialog(const char* title, const std::string& path) {
  HWND d = WaitForDialog(title);
  ASSERT_NE(d, nullptr) << title;
  ChooseFile(d, path);
  EXPECT_TRUE(WaitUntil([&] {
    for (HWND w : OwnDialogs(nullptr))
      if (w != d && IsWindowVisible(w) && (GetParent(w) == d || Title(w) == title))
        PostMessageA(w, WM_COMMAND, IDYES, 0);
    return !IsWindow(d);
  }, 10000)) << title;
}

// The dialog of that title answered Cancel.
void CancelDialog(const char* title) {
  HWND d = WaitForDialog(title);
  ASSERT_NE(d, nullptr) << title;
  PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitGone(d)) << title;
}

void SaveOver(int id, const char* title, const std::string& path) {
  Command(id);
  AnswerSaveDialog(title, path);
}

// The box of that caption: its text, after a look kept in the build folder; answered so.
std::string AnswerBox(const char* caption, int answer, const char* shot) {
  HWND box = WaitForDialog(caption);
  if (!box) return "<no box>";
  const std::string text = Text(box, 0xFFFF);
  if (shot) KeepShot(box, shot);
  PostMessageA(box, WM_COMMAND, answer, 0);
  EXPECT_TRUE(WaitGone(box));
  return text;
}

// The error box that the last command brought up, answered OK.
std::string ErrorBox(const char* shot) { return AnswerBox("Emulator Error", IDOK, shot); }

std::string CurrentFolder(void) {
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  return folder;
}

// Saves that fail say so, name the file and keep the older one: a snapshot onto a read-only
// file, screen snapshots (PNG and BMP) onto a file another program holds open, and a YM
// recording whose scratch file cannot be made (the temporary folder is missing).
TEST_F(Menu, FailedSavesSaySoAndKeepTheOlderFile) {
  const std::string ro = Out() + "\\ro.sna", png = Out() + "\\held.png",
                    bmp = Out() + "\\held.bmp", ym = Out() + "\\never.ym5";
  for (const std::string& f : {ro, png, bmp}) {
    SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
    std::ofstream(f, std::ios::binary) << "older file";
  }
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
  DeleteFileA(ym.c_str());
  const std::string missing = Out() + "\\no_temp_folder";
  RemoveDirectoryA(missing.c_str());
  Run([&] {
    SaveOver(40015, "Save Snapshot As", ro);
    std::string text = ErrorBox("menu_snapshot_not_saved.bmp");
    EXPECT_EQ(text.find("Snapshot not saved."), 0u) << text;
    EXPECT_NE(text.find(ro), std::string::npos) << text;
    EXPECT_NE(text.find("left as it was"), std::string::npos) << text;

    for (const std::string& shot : {png, bmp}) {
      HANDLE held = CreateFileA(shot.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
      SaveOver(40057, "Save Screen Snapshot As", shot);
      text = ErrorBox("menu_screen_not_saved.bmp");
      CloseHandle(held);
      EXPECT_EQ(text.find("Screen snapshot not saved."), 0u) << shot << ": " << text;
      EXPECT_NE(text.find(shot), std::string::npos) << text;
      EXPECT_EQ(Slurp(shot), "older file") << shot;
    }

    {
      TempFolderAs gone(missing);
      CommandWithFile(40058, "Start Recording YM", ym);
      text = ErrorBox("menu_recording_not_started.bmp");
    }
    EXPECT_EQ(text.find("Recording not started."), 0u) << text;
    EXPECT_NE(text.find(ym), std::string::npos) << text;
    EXPECT_NE(text.find(missing), std::string::npos) << text;
    Command(40059);  // nothing to stop: no box
    EXPECT_EQ(WaitForDialog("Emulator Error", 500), nullptr);
    EXPECT_FALSE(Exists(ym));
  });
  SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(Slurp(ro), "older file");
}

// The boxes that the run's end brings up: their texts kept, answered OK (No where they ask).
class MenuEndBoxes : public Menu {
 protected:
  std::vector<std::string> end_boxes;
  void Sweep(void) override {
    Menu::Sweep();
    if (HWND box = WaitForDialog("Emulator Error", 50)) {
      end_boxes.push_back(Text(box, 0xFFFF));
      PostMessageA(box, WM_COMMAND, GetDlgItem(box, IDNO) ? IDNO : IDOK, 0);
      WaitGone(box, 2000);
    }
  }
};

const char kWavNotSaved[] = "Wave audio recording not saved: it could not be written to";

// The scratch file that a box about a recording not saved names: its last line.
std::string KeptIn(const std::string& text) {
  const std::string mark = "the recording is kept in\r\n";
  const size_t at = text.find(mark);
  return at == std::string::npos ? "" : text.substr(at + mark.size());
}

// The file a recording's scratch bytes make: a WAV file of 8-bit stereo at 22050 samples per
// second (the host's format), or a YM3 file.
std::string RecordingFile(const std::string& scratch, bool wav) {
  std::string f;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) f.push_back((char)(v >> (8 * i)));
  };
  if (!wav) {
    const size_t frames = scratch.size() / 14;
    f = "YM3!";
    for (size_t r = 0; r < 14; r++)
      for (size_t k = 0; k < frames; k++) f.push_back(scratch[k * 14 + r]);
    return f;
  }
  const uint32_t pad = (4 - scratch.size() % 4) % 4, data = (uint32_t)scratch.size() + pad;
  f = "RIFF";
  put32(data + 38);
  f += "WAVEfmt ";
  put32(18);
  put32(1 | 2 << 16);   // PCM, 2 channels
  put32(22050);
  put32(44100);
  put32(2 | 8 << 16);   // block align 2, 8 bits
  f += std::string("\0\0data", 6);
  put32(data);
  return f + scratch + std::string(pad, '\x80');
}

// The box about a recording not saved: it names the file and why, and where the recording
// waits; answered as given.  Its scratch file's bytes.
std::string AnswerNotSaved(const char* heading, const std::string& file, const char* why,
                           int answer, const char* shot) {
  HWND box = WaitForDialog("Emulator Error");
  if (!box) {
    ADD_FAILURE() << "no box about " << file;
    return "";
  }
  const std::string text = Text(box, 0xFFFF);
  EXPECT_EQ(text.find(std::string(heading) + "\r\n" + file + "\r\n" + why + "\r\n"), 0u) << text;
  EXPECT_NE(text.find("Do you want to save it under another name? Otherwise it is discarded."),
            std::string::npos) << text;
  const std::string kept = KeptIn(text);
  EXPECT_EQ(_strnicmp(kept.c_str(), (SystemTemp() + "\\").c_str(), SystemTemp().size() + 1), 0)
      << kept;
  const std::string bytes = Slurp(kept);
  EXPECT_FALSE(bytes.empty()) << kept;
  if (shot) KeepShot(box, shot);
  PostMessageA(box, WM_COMMAND, answer, 0);
  EXPECT_TRUE(WaitGone(box));
  if (answer == IDNO) {
    EXPECT_TRUE(WaitUntil([&] { return !Exists(kept); }, 5000)) << kept;
  }
  return bytes;
}

// A WAV recording stopped on a full drive (its own entry, through tools/full-drive.sh), and one
// still running when the window is closed: a box names the file each time, and an older
// recording of that name stays whole.
TEST_F(MenuEndBoxes, WavRecordingOnAFullDriveSaysSo) {
  const std::string drive = full_drive_folder();
  if (drive.empty()) GTEST_SKIP() << "no full drive (run through tools/full-drive.sh)";
  const std::string older = drive + "\\older.wav", filler = drive + "\\fill";
  const std::string bytes(40000, 'w');
  std::ofstream(older, std::ios::binary) << bytes;
  fill_drive(drive);
  const std::string rescued = Out() + "\\full_rescued.wav";
  DeleteFileA(rescued.c_str());
  Run([&] {
    SaveOver(40066, "Start Recording Wave audio", older);
    WaitHostFrames(25);
    Command(40067);
    const std::string scratch = AnswerNotSaved(kWavNotSaved, older, "Disk full.", IDYES,
                                               "menu_wav_not_saved.bmp");
    AnswerFileDialog("Save Wave Audio As", rescued);
    EXPECT_EQ(WaitForDialog("Emulator Error", 500), nullptr);
    EXPECT_EQ(Slurp(rescued), RecordingFile(scratch, true));
    SaveOver(40066, "Start Recording Wave audio", older);
    WaitHostFrames(25);  // still recording when the window closes: discarded there
  });
  ASSERT_EQ(end_boxes.size(), 1u);
  EXPECT_EQ(end_boxes[0].find(kWavNotSaved), 0u) << end_boxes[0];
  EXPECT_NE(end_boxes[0].find(older), std::string::npos) << end_boxes[0];
  EXPECT_FALSE(Exists(KeptIn(end_boxes[0]))) << end_boxes[0];
  EXPECT_EQ(Slurp(older), bytes);
  DeleteFileA(filler.c_str());
  DeleteFileA(older.c_str());
}

// Recordings whose file cannot be written (a read-only file) are offered under another
// name: the box names the file, the reason and the scratch file in the temporary folder that
// holds the recording; a cancelled Save dialog and a failed save ask again, and the file saved
// at last holds every byte recorded.  A second failed recording has a scratch file of its own
// (No discards it) and a third is saved where asked; the rescued file stays as it was.  Files
// of the names the recordings once used ("wavout.tmp", "ymout.tmp") in the current folder and
// in the dialogs' folder are left alone.
TEST_F(Menu, UnsavedRecordingsAreOfferedElsewhere) {
  const std::string own = "a file of the user's own";
  // The current folder is wherever an earlier dialog left it: Out(), a folder gone since, or
  // the emulator's own temporary folder, which each run empties (no place for a user's file).
  std::vector<std::string> users;
  std::vector<std::string> folders = {Out()};
  const std::string current = CurrentFolder();
  if (_stricmp(current.c_str(), Out().c_str()) != 0 &&
      _strnicmp(current.c_str(), SystemTemp().c_str(), SystemTemp().size()) != 0)
    folders.push_back(current);
  for (const std::string& folder : folders)
    for (const char* name : {"\\wavout.tmp", "\\ymout.tmp"}) {
      std::ofstream(folder + name, std::ios::binary) << own;
      if (Slurp(folder + name) == own) users.push_back(folder + name);
    }
  EXPECT_GE(users.size(), 2u);
  struct Kind {
    bool wav;
    int start, stop;
    const char *start_title, *save_title, *extension, *heading;
  } kinds[] = {
      {true, 40066, 40067, "Start Recording Wave audio", "Save Wave Audio As", ".wav",
       kWavNotSaved},
      {false, 40058, 40059, "Start Recording YM", "Save YM Recording As", ".ym3",
       "YM recording not saved: it could not be written to"},
  };
  for (const Kind& k : kinds) {
    for (const char* name : {"locked", "locked2"}) {
      const std::string f = Out() + "\\" + name + k.extension;
      SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
      std::ofstream(f, std::ios::binary) << "older file";
      SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    for (const char* name : {"rescued", "after"}) DeleteFileA((Out() + "\\" + name + k.extension).c_str());
  }
  Run([&] {
    for (const Kind& k : kinds) {
      SCOPED_TRACE(k.extension);
      const std::string locked = Out() + "\\locked" + k.extension;
      const std::string locked2 = Out() + "\\locked2" + k.extension;
      const std::string rescued = Out() + "\\rescued" + k.extension;
      SaveOver(k.start, k.start_title, locked);
      WaitHostFrames(20);
      Command(k.stop);
      const std::string shot = std::string("menu_recording_kept") + k.extension + ".bmp";
      const std::string scratch =
          AnswerNotSaved(k.heading, locked, "Access denied.", IDYES, shot.c_str());
      HWND save = WaitForDialog(k.save_title);
      ASSERT_NE(save, nullptr);
      PostMessageA(save, WM_COMMAND, IDCANCEL, 0);  // asked again
      ASSERT_TRUE(WaitGone(save));
      EXPECT_EQ(AnswerNotSaved(k.heading, locked, "Access denied.", IDYES, nullptr), scratch);
      AnswerSaveDialog(k.save_title, locked2);  // fails: asked again
      EXPECT_EQ(AnswerNotSaved(k.heading, locked2, "Access denied.", IDYES, nullptr), scratch);
      AnswerFileDialog(k.save_title, rescued);
      EXPECT_EQ(WaitForDialog("Emulator Error", 500), nullptr);
      const std::string whole = RecordingFile(scratch, k.wav);
      EXPECT_EQ(Slurp(rescued), whole);

      // Two more recordings: one not saved and discarded, one saved.
      SaveOver(k.start, k.start_title, locked);
      WaitHostFrames(5);
      Command(k.stop);
      AnswerNotSaved(k.heading, locked, "Access denied.", IDNO, nullptr);
      EXPECT_EQ(WaitForDialog("Emulator Error", 500), nullptr);
      CommandWithFile(k.start, k.start_title, Out() + "\\after" + k.extension);
      WaitHostFrames(5);
      Command(k.stop);
      EXPECT_TRUE(WaitUntil([&] { return Exists(Out() + "\\after" + k.extension); }, 5000));
      EXPECT_EQ(WaitForDialog("Emulator Error", 500), nullptr);
      EXPECT_EQ(Slurp(rescued), whole);
      EXPECT_EQ(Slurp(locked), "older file");
      EXPECT_EQ(Slurp(locked2), "older file");
    }
  });
  for (const std::string& f : users) {
    EXPECT_EQ(Slurp(f), own) << f;
    DeleteFileA(f.c_str());
  }
  for (const Kind& k : kinds)
    for (const char* name : {"locked", "locked2"})
      SetFileAttributesA((Out() + "\\" + name + k.extension).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// With sound output off (this case runs in an entry of its own, where a sound device exists,
// ALSA's null one, but DirectSound is turned off) a WAV recording cannot record: a box says
// that sound output is off and why, and no file is asked for.
TEST_F(Menu, WithoutSoundNoWavRecording) {
  if (HMODULE dsound = LoadLibraryA("dsound.dll")) {
    FreeLibrary(dsound);
    GTEST_SKIP() << "runs with DirectSound turned off (WINEDLLOVERRIDES dsound=d), as its "
                    "ctest entry orvane_host_menu_nosound_test does";
  }
  Run([&] {
    Command(40066);
    const std::string text = ErrorBox("menu_no_sound_to_record.bmp");
    EXPECT_EQ(text.find("Recording not started."), 0u) << text;
    EXPECT_NE(text.find("sound output is off (DirectSound (dsound.dll) could not be loaded)"),
              std::string::npos) << text;
    EXPECT_EQ(text.find("no sound device"), std::string::npos) << text;
    EXPECT_EQ(WaitForDialog("Start Recording Wave audio", 500), nullptr);
  });
}

// Tapes through "Open Tape Image" on the first run's machine (a 464 with the disc ROM): a
// program in direct-recording blocks and one whose leaders are loops load with |TAPE and RUN"
// and run.
TEST_F(Menu, TapesOfDirectRecordingsAndLoopsLoad) {
  const char* const tapes[] = {"hello15.cdt", "helloloop.cdt"};
  Run([&] {
    for (const char* tape : tapes) {
      SCOPED_TRACE(tape);
      size_t from = CapturedText().size();
      Command(40006);  // Reset
      ASSERT_TRUE(WaitForText("Ready", 20000, from)) << CapturedText().substr(from);
      Command(40120);
      AnswerFileDialog("Open Tape Image", FullPath(std::string(ORVANE_TAPE_FIXTURES "/") + tape));
      TypeLine("|TAPE\r");
      from = CapturedText().size();
      TypeText("RUN\"\r", 3, 3);
      WaitHostFrames(25);  // the cassette's "Press PLAY then any key:" (not through the text hook)
      TypeText(" ", 3, 3);
      EXPECT_TRUE(WaitForText("TAPE OK", 60000, from)) << CapturedText().substr(from);
      WaitHostFrames(5);
      Capture shot;
      if (CaptureClientArea(FindEmulatorWindow(), &shot))
        SaveBmp(shot, TestBinDir() + "/menu_tape_" + tape + ".bmp");
    }
  });
}

// The extended DSK file of the disc in the drive, as a save writes it.
std::string CoreImage(int drive) {
  uint32_t length = 0;
  uint8_t* file = BuildExtendedImage(GetDriveSlot(drive)->image, &length);
  std::string bytes(file ? (const char*)file : "", file ? length : 0);
  free(file);
  return bytes;
}

// Two files' bytes alike; otherwise their sizes and the first offset where they differ.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
  return ::testing::AssertionFailure() << a.size() << " and " << b.size()
                                       << " bytes, first difference at " << at;
}

// The zip archive's GAME.DSK in drive A through the "Open Disk Image" dialog.
void InsertZipDisc(void) {
  HWND again = OpenZipInDiskDialog();
  ASSERT_NE(again, nullptr);
  ChooseFile(again, "GAME.DSK");
  ASSERT_TRUE(WaitGone(again));
  ASSERT_TRUE(WaitUntil([] { return DiscInserted(0) != 0; }, 5000));
}

// The settings are written after the end's save prompts: a zip's disc saved there under a new
// name is what drive A records; a zip's disc left as it was is recorded as no disc (the run's
// end empties the temporary folder it lies in).  At the end the save question is answered Yes,
// the first `cancels` Save dialogs are cancelled, and any other box of "Orvane" is kept (its
// text) and answered with again_answer.
class MenuAtEnd : public Menu {
 protected:
  std::string save_as, zip_disc, image;
  int cancels = 0, again_answer = IDYES;
  std::vector<std::string> boxes;
  void Sweep(void) override {
    if (HWND box = WaitForDialog("Orvane", 50)) {
      const std::string text = Text(box, 0xFFFF);
      const bool question = text.find("has been modified") != std::string::npos;
      if (!question) boxes.push_back(text);
      PostMessageA(box, WM_COMMAND, question ? IDYES : again_answer, 0);
      WaitGone(box, 2000);
    }
    if (HWND save = WaitForDialog("Save Disk Image As", 50)) {
      if (cancels > 0) {
        cancels--;
        PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
        WaitGone(save, 2000);
      } else {
        ChooseFile(save, save_as);
      }
    }
  }
  // The disc's path and its bytes as a save writes them are kept.
  void RunWithZipDisc(bool modify) {
    StartTextCapture();  // the wait for "Ready" is this run's, not an earlier one's
    Run([&] {
      InsertZipDisc();
      if (HasFatalFailure()) return;
      zip_disc = GetDriveSlot(0)->path;
      if (modify) TypeLine("SAVE\"ATEND\r");
      image = CoreImage(0);
    });
  }
};

TEST_F(MenuAtEnd, SettingsRecordTheDiscSavedAtTheEnd) {
  save_as = Out() + "\\at_end.dsk";
  DeleteFileA(save_as.c_str());
  RunWithZipDisc(true);
  EXPECT_TRUE(Exists(save_as));
  EXPECT_EQ(_stricmp(RegistryText(SettingsKey(), "sDriveADiskImage").c_str(), save_as.c_str()), 0)
      << RegistryText(SettingsKey(), "sDriveADiskImage");
  RunWithZipDisc(false);
  EXPECT_EQ(RegistryText(SettingsKey(), "sDriveADiskImage"), "");
  EXPECT_EQ(RegistryText(SettingsKey(), "sDiskImagePath").find("\\Orvane\\"), std::string::npos)
      << RegistryText(SettingsKey(), "sDiskImagePath");
}

// A zip's disc whose Save dialog is cancelled at the run's end is not dropped unasked: the box
// says where it lies; Yes opens the dialog again and the disc is saved there byte for byte, No
// discards its changes.
TEST_F(MenuAtEnd, ACancelledSaveOfAZipDiscAsksAgain) {
  save_as = Out() + "\\at_end_again.dsk";
  for (const int answer : {IDYES, IDNO}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    DeleteFileA(save_as.c_str());
    boxes.clear();
    cancels = 1;
    again_answer = answer;
    RunWithZipDisc(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Disk Image in drive 0 has not been saved. It was unpacked from a zip "
                        "archive to\r\n" + zip_disc + "\r\nin the temporary folder, which is "
                        "emptied as Orvane ends.\r\n\r\nDo you want to save it under another "
                        "name? Otherwise its changes are lost.");
    if (answer == IDYES)
      EXPECT_TRUE(SameBytes(Slurp(save_as), image));
    else
      EXPECT_FALSE(Exists(save_as));
  }
}

// ---- Save dialogs and the temporary folder ------------------------------------------------------

// The folder a file dialog shows, once it has one.
std::string DialogFolder(HWND d) {
  char folder[MAX_PATH] = "";
  WaitUntil([&] { return SendMessageA(d, CDM_GETFOLDERPATH, sizeof folder, (LPARAM)folder) > 0; },
            5000);
  std::string s = folder;
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// After a zip's disc was inserted (the Open dialog went into the temporary folder), every dialog
// that names a file to write starts in a folder the user keeps: the zip's own for the disc's
// Save dialog and the disc dialogs, else the folder Orvane started in; none changes the current
// folder, so the printer's file is made there too; the screen snapshot's preset name saved with
// one press lands there.  The next run, without a zip, starts its dialogs there as well.
TEST_F(Menu, SaveDialogsStartOutsideTheTemporaryFolder) {
  const std::string started = CurrentFolder();
  const std::string zip_folder = FullPath(ORVANE_MENU_FIXTURES);
  const std::string printer = started + "\\printer.txt", shot = started + "\\GAME.png";
  DeleteFileA(printer.c_str());
  DeleteFileA(shot.c_str());
  const struct {
    int command;
    const char* title;
    std::string folder;
  } cases[] = {
      {40015, "Save Snapshot As", started},        {40057, "Save Screen Snapshot As", started},
      {40058, "Start Recording YM", started},      {40066, "Start Recording Wave audio", started},
      {40123, "Open Unformatted Disk Image", zip_folder}, {40041, "Open Disk Image", zip_folder},
  };
  std::string temp;
  StartTextCapture();
  Run([&] {
    temp = TempFolder();
    InsertZipDisc();
    TypeLine("SAVE\"CHANGED\r");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.title);
      Command(c.command);
      HWND d = WaitForDialog(c.title);
      ASSERT_NE(d, nullptr);
      EXPECT_TRUE(SameFolder(DialogFolder(d), c.folder)) << DialogFolder(d);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      ASSERT_TRUE(WaitGone(d));
    }
    // Remove Disk, Yes: the disc from the zip is offered under its own name in the zip's folder.
    Command(40042);
    EXPECT_EQ(AnswerBox("Orvane", IDYES, nullptr),
              "Disk Image in drive 0 has been modified. Do you want to save changes?");
    HWND save = WaitForDialog("Save Disk Image As");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(SameFolder(DialogFolder(save), zip_folder)) << DialogFolder(save);
    EXPECT_EQ(Text(save, kFileNameBox), "GAME.DSK");
    PostMessageA(save, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitGone(save));
    EXPECT_TRUE(DiscInserted(0));  // kept in its drive

    Command(40057);
    save = WaitForDialog("Save Screen Snapshot As");
    ASSERT_NE(save, nullptr);
    PostMessageA(save, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(save));
    EXPECT_TRUE(WaitUntil([&] { return Exists(shot); }, 5000)) << shot;

    Command(40061);  // Printer Output > File
    EXPECT_TRUE(WaitUntil([&] { return Exists(printer); }, 5000)) << printer;
    Command(40062);
    EXPECT_TRUE(SameFolder(CurrentFolder(), started)) << CurrentFolder();
  });
  EXPECT_FALSE(Exists(temp + "\\GAME.png"));
  EXPECT_FALSE(Exists(temp + "\\printer.txt"));
  StartTextCapture();
  Run([&] {
    Command(40015);
    HWND d = WaitForDialog("Save Snapshot As");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(SameFolder(DialogFolder(d), started)) << DialogFolder(d);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitGone(d));
  });
  DeleteFileA(printer.c_str());
  DeleteFileA(shot.c_str());
}

// A name chosen inside the temporary folder for a file to write is refused with a box that
// says why; the dialog comes again with the name, and a folder of the user's takes the file.
TEST_F(Menu, ANameInTheTemporaryFolderIsRefused) {
  const struct {
    int command;
    const char* title;
    const char* name;
    int stop;  // the command that ends what the name began (0: none)
  } cases[] = {{40015, "Save Snapshot As", "refused.sna", 0},
               {40058, "Start Recording YM", "refused.ym5", 40059},
               {40123, "Open Unformatted Disk Image", "refused.dsk", 0}};
  for (const auto& c : cases) DeleteFileA((Out() + "\\" + c.name).c_str());
  std::string temp;
  Run([&] {
    temp = TempFolder();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.title);
      const std::string inside = temp + "\\" + c.name, outside = Out() + "\\" + c.name;
      CommandWithFile(c.command, c.title, inside);
      EXPECT_EQ(AnswerBox("Orvane", IDOK, "menu_in_temp_folder.bmp"),
                inside + "\r\nis in Orvane's temporary folder, which is emptied as Orvane ends: a "
                         "file saved there is lost.\r\n\r\nPlease choose a name in another folder.");
      HWND again = WaitForDialog(c.title);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(Text(again, kFileNameBox), c.name);
      ChooseFile(again, outside);
      ASSERT_TRUE(WaitGone(again));
      if (c.stop) Command(c.stop);
      EXPECT_FALSE(Exists(inside));
      if (c.command == 40123)
        EXPECT_TRUE(WaitUntil([&] { return GetDriveSlot(0)->path && outside == GetDriveSlot(0)->path; }, 5000));
      else
        EXPECT_TRUE(WaitUntil([&] { return Exists(outside); }, 5000)) << outside;
    }
  });
}

// What ProcessWindow looks for, and what it found.
struct WindowSearch {
  DWORD pid;
  const char* cls;
  const char* title;
  HWND found;
};

BOOL CALLBACK MatchProcessWindow(HWND w, LPARAM p) {
  WindowSearch* s = (WindowSearch*)p;
  DWORD owner = 0;
  char name[64] = "";
  GetWindowThreadProcessId(w, &owner);
  GetClassNameA(w, name, sizeof name);
  if (owner != s->pid || strcmp(name, s->cls) != 0 || !IsWindowVisible(w)) return TRUE;
  if (s->title && Title(w) != s->title) return TRUE;
  s->found = w;
  return FALSE;
}

// A shown top-level window of that process and class (and title, when one is named), or null.
HWND ProcessWindow(DWORD pid, const char* cls, const char* title = nullptr) {
  WindowSearch s = {pid, cls, title, nullptr};
  EnumWindows(MatchProcessWindow, (LPARAM)&s);
  return s.found;
}

// The dialog of that process and title once it shows (null at the deadline).
HWND WaitForProcessDialog(DWORD pid, const char* title) {
  HWND d = nullptr;
  WaitUntil([&] { return (d = ProcessWindow(pid, "#32770", title)) != nullptr; });
  return d;
}

// A program started here, ended when the test leaves it running.
struct Started {
  PROCESS_INFORMATION pi = {};
  ~Started() {
    if (!pi.hProcess) return;
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
  }
};

// The id of a process that has ended.
DWORD EndedProcessId(void) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  char line[] = "cmd.exe /c exit 0";
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &si, &pi))
    return 0;
  WaitForSingleObject(pi.hProcess, 20000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return pi.dwProcessId;
}

// Two Orvanes at once, this one with a zip's disc and orvane.exe beside it: orvane.exe removes
// at its start the folder an ended process left (never this one's), unpacks a zip of its own
// into a folder of its own (this one's files untouched), saves its screen snapshot with the
// preset name in the folder it started in and at its end removes only its own folder.
TEST_F(Menu, TwoOrvanesKeepTheirOwnTemporaryFolders) {
  const DWORD ended = EndedProcessId();
  ASSERT_NE(ended, 0u);
  const std::string parent = SystemTemp() + "\\Orvane", left = parent + "\\" + std::to_string(ended);
  HKEY key = nullptr;
  const bool had_settings = RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane", 0, KEY_READ, &key) == ERROR_SUCCESS;
  if (key) RegCloseKey(key);
  Run([&] {
    InsertZipDisc();
    const std::string ours = GetDriveSlot(0)->path;
    ASSERT_TRUE(Exists(ours));
    CreateDirectoryA(left.c_str(), nullptr);
    std::ofstream(left + "\\left.dsk", std::ios::binary) << "an ended process's disc";
    ASSERT_TRUE(Exists(left + "\\left.dsk"));
    const std::string mine = TempFolder() + std::string("\\mine.dsk");
    std::ofstream(mine, std::ios::binary) << "this process's";
    const std::string folder = Out(), shot = folder + "\\GAME.png";
    DeleteFileA(shot.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    Started child;
    PROCESS_INFORMATION& pi = child.pi;
    std::string line = "\"" + FullPath(ORVANE_PROGRAM) + "\"";
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               folder.c_str(), &si, &pi)) << line;
    CloseHandle(pi.hThread);
    const std::string theirs = parent + "\\" + std::to_string(pi.dwProcessId);
    HWND window = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return (window = ProcessWindow(pi.dwProcessId, "OrvaneEmu")) != nullptr; }, 20000));
    EXPECT_TRUE(WaitUntil([&] { return Exists(theirs); }, 10000)) << theirs;
    EXPECT_TRUE(WaitUntil([&] { return !Exists(left + "\\left.dsk"); }, 5000)) << left;
    EXPECT_TRUE(Exists(ours)) << ours;
    ASSERT_NE(window, nullptr);

    PostMessageA(window, WM_COMMAND, 40041, 0);
    HWND open = WaitForProcessDialog(pi.dwProcessId, "Open Disk Image");
    ChooseFile(open, Fixture("discs.zip"));
    ASSERT_TRUE(WaitGone(open));
    HWND again = WaitForProcessDialog(pi.dwProcessId, "Open Disk Image");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Exists(theirs + "\\GAME.DSK"));
    EXPECT_TRUE(Exists(mine)) << mine;
    ChooseFile(again, "GAME.DSK");
    ASSERT_TRUE(WaitGone(again));
    PostMessageA(window, WM_COMMAND, 40057, 0);
    HWND save = WaitForProcessDialog(pi.dwProcessId, "Save Screen Snapshot As");
    ASSERT_NE(save, nullptr);
    PostMessageA(save, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitGone(save));
    EXPECT_TRUE(WaitUntil([&] { return Exists(shot); }, 5000)) << shot;
    EXPECT_FALSE(Exists(theirs + "\\GAME.png"));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    EXPECT_TRUE(Exists(ours)) << ours;
    EXPECT_TRUE(Exists(mine)) << mine;
    EXPECT_FALSE(Exists(theirs)) << theirs;
  });
  EXPECT_FALSE(Exists(left)) << left;
  if (!had_settings) RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Orvane");
}

// ---- Discs whose file cannot take the write-back ----------------------------------------------

void Rewrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

FILETIME WrittenAt(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA d = {};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &d);
  return d.ftLastWriteTime;
}

// Bytes of the same size written within one step of the drive's clock: the time of writing is
// put back to what it was.
void RewriteWithinTimeStep(const std::string& path, const std::string& bytes) {
  const FILETIME before = WrittenAt(path);
  ASSERT_EQ(Slurp(path).size(), bytes.size());
  Rewrite(path, bytes);
  HANDLE f = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(f, nullptr, nullptr, &before));
  CloseHandle(f);
  const FILETIME after = WrittenAt(path);
  ASSERT_EQ(CompareFileTime(&before, &after), 0);
  ASSERT_EQ(Slurp(path), bytes);
}

// The run's end: the save question answered Yes, the box about the disc's file (its text and a
// look kept) with end_answer.
class MenuDiscFiles : public Menu {
 protected:
  std::vector<std::string> end_boxes;
  int end_answer = IDNO;
  const char* end_shot = "menu_disc_box_at_end.bmp";
  void Sweep(void) override {
    for (const char* caption : {"Orvane", "Emulator Error"}) {
      HWND box = WaitForDialog(caption, 50);
      if (!box) continue;
      const std::string text = Text(box, 0xFFFF);
      const bool question = text.find("has been modified") != std::string::npos;
      if (!question) {
        end_boxes.push_back(text);
        KeepShot(box, end_shot);
      }
      PostMessageA(box, WM_COMMAND, question ? IDYES : end_answer, 0);
      WaitGone(box, 2000);
    }
  }
  // The disc inserted into the drive through the dialog and written to by the CPC.
  void InsertAndSave(const std::string& disc, const char* name, int drive = 0) {
    CommandWithFile(drive ? 40044 : 40041, "Open Disk Image", disc);
    ASSERT_TRUE(WaitUntil([&] { return DiscInserted(drive) != 0; }, 5000));
    if (drive) TypeLine("|B\r");
    TypeLine(std::string("SAVE\"") + name + "\r");
    if (drive) TypeLine("|A\r");
    ASSERT_TRUE(DriveImageModified(drive));
  }
  // Eject with the save question answered Yes.
  void EjectAndSave(int drive = 0) {
    Command(drive ? 40045 : 40042);
    HWND box = WaitForDialog("Orvane");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(Text(box, 0xFFFF).find("has been modified"), std::string::npos) << Text(box, 0xFFFF);
    PostMessageA(box, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitGone(box));
  }
};

std::string NotSaved(const std::string& file, const char* reason, const char* otherwise) {
  return "Disk Image in drive 0 could not be saved to\r\n" + file + "\r\n" + reason +
         "\r\n\r\nDo you want to save it under another name? " + otherwise;
}

// A read-only disc file: the box names it and the system's reason and offers another file; No
// keeps the disc in the drive, a cancelled dialog and a failed save (another read-only file)
// ask again, and the disc lands byte for byte in the file the user names.  At the run's end No
// discards the changes.  The read-only files stay as they were.
TEST_F(MenuDiscFiles, AReadOnlyDiscIsSavedElsewhere) {
  const std::string locked = Copy("basic_dsk.dsk", "menu_ro.dsk");
  const std::string other = Copy("basic_dsk.dsk", "menu_ro2.dsk");
  const std::string elsewhere = Out() + "\\menu_elsewhere.dsk";
  DeleteFileA(elsewhere.c_str());
  const std::string original = Slurp(locked);
  std::string saved;
  Run([&] {
    InsertAndSave(locked, "LOCKED");
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY);
    const std::string stays = NotSaved(locked, "Access denied.", "Otherwise the disc stays in the drive.");
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Emulator Error", IDNO, "menu_disc_read_only.bmp"), stays);
    EXPECT_TRUE(WaitUntil([] { return DiscInserted(0) && DriveImageModified(0); }, 2000));

    saved = CoreImage(0);
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Emulator Error", IDYES, nullptr), stays);
    ASSERT_NO_FATAL_FAILURE(CancelDialog("Save Disk Image As"));
    EXPECT_EQ(AnswerBox("Emulator Error", IDYES, nullptr), stays);  // asked again
    AnswerSaveDialog("Save Disk Image As", other);
    EXPECT_EQ(AnswerBox("Emulator Error", IDYES, "menu_disc_read_only_again.bmp"),
              NotSaved(other, "Access denied.", "Otherwise the disc stays in the drive."));
    AnswerSaveDialog("Save Disk Image As", elsewhere);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));

    InsertAndSave(Copy("basic_dsk.dsk", "menu_ro3.dsk"), "ATEND");
    SetFileAttributesA((Out() + "\\menu_ro3.dsk").c_str(), FILE_ATTRIBUTE_READONLY);
  });
  EXPECT_TRUE(SameBytes(Slurp(elsewhere), saved));
  ASSERT_EQ(end_boxes.size(), 1u);
  EXPECT_EQ(end_boxes[0], NotSaved(Out() + "\\menu_ro3.dsk", "Access denied.",
                                   "Otherwise its changes are lost."));
  for (const char* name : {"menu_ro.dsk", "menu_ro2.dsk", "menu_ro3.dsk"}) {
    const std::string path = Out() + "\\" + name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(SameBytes(Slurp(path), original)) << name;
  }
}

// The box of a disc whose file was written since it was loaded: by another program, or (by >= 0)
// by that drive's save.
std::string Changed(const std::string& file, const char* cancel, int drive = 0, int by = -1) {
  const std::string who = by < 0 ? "another program has changed since then"
                                 : "the disc in drive " + std::to_string(by) +
                                       " has been saved to since then";
  return "Disk Image in drive " + std::to_string(drive) + " was loaded from\r\n" + file +
         "\r\nwhich " + who + ".\r\n\r\nDo you want to overwrite it "
         "with the disc in the drive?\r\nNo saves the disc under another name; Cancel " + cancel + ".";
}

// A disc file that another program rewrote (same size, new bytes) after the disc was loaded is
// not written over without a question: Cancel keeps the disc in the drive, No saves it under
// another name (a cancelled dialog asks again, a read-only one is offered another), Yes writes
// over the file; at the run's end Cancel discards the changes.  The other program's bytes stay unless the user says Yes.
TEST_F(MenuDiscFiles, AFileChangedSinceLoadingIsNotOverwrittenUnasked) {
  const std::string disc = Copy("basic_dsk.dsk", "menu_changed.dsk");
  const std::string elsewhere = Out() + "\\menu_changed_elsewhere.dsk";
  DeleteFileA(elsewhere.c_str());
  const std::string locked = Copy("basic_dsk.dsk", "menu_changed_ro.dsk");
  const std::string original = Slurp(locked);
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
  std::string theirs = Slurp(disc);
  theirs[theirs.size() - 1] ^= 0x5A;  // the other program's bytes
  std::string saved, overwritten;
  end_answer = IDCANCEL;
  end_shot = "menu_disc_changed_at_end.bmp";
  const std::string step = Copy("basic_dsk.dsk", "menu_changed_same_time.dsk");
  std::string same_time = Slurp(step);
  same_time[same_time.size() - 1] ^= 0x33;
  Run([&] {
    // Same size, same time of writing: only the bytes tell.
    InsertAndSave(step, "STEP");
    ASSERT_NO_FATAL_FAILURE(RewriteWithinTimeStep(step, same_time));
    const std::string step_keeps = Changed(step, "keeps the disc in the drive");
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Orvane", IDCANCEL, "menu_disc_changed_same_time.bmp"), step_keeps);
    EXPECT_TRUE(WaitUntil([] { return DiscInserted(0) && DriveImageModified(0); }, 2000));
    EXPECT_TRUE(SameBytes(Slurp(step), same_time));
    const std::string mine = CoreImage(0);
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Orvane", IDYES, nullptr), step_keeps);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_TRUE(SameBytes(Slurp(step), mine));

    const std::string keeps = Changed(disc, "keeps the disc in the drive");
    InsertAndSave(disc, "MINE");
    Rewrite(disc, theirs);
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Orvane", IDCANCEL, "menu_disc_changed.bmp"), keeps);
    EXPECT_TRUE(WaitUntil([] { return DiscInserted(0) && DriveImageModified(0); }, 2000));
    EXPECT_TRUE(SameBytes(Slurp(disc), theirs));

    saved = CoreImage(0);
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Orvane", IDNO, nullptr), keeps);
    ASSERT_NO_FATAL_FAILURE(CancelDialog("Save Disk Image As"));
    EXPECT_EQ(AnswerBox("Orvane", IDNO, nullptr), keeps);  // asked again
    AnswerSaveDialog("Save Disk Image As", locked);
    EXPECT_EQ(AnswerBox("Emulator Error", IDYES, nullptr),
              NotSaved(locked, "Access denied.", "Otherwise the disc stays in the drive."));
    AnswerSaveDialog("Save Disk Image As", elsewhere);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_TRUE(SameBytes(Slurp(disc), theirs));

    InsertAndSave(disc, "OVER");
    theirs[theirs.size() - 2] ^= 0x5A;
    Rewrite(disc, theirs);
    overwritten = CoreImage(0);
    EjectAndSave();
    EXPECT_EQ(AnswerBox("Orvane", IDYES, nullptr), keeps);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_TRUE(SameBytes(Slurp(disc), overwritten));

    InsertAndSave(disc, "ATEND");
    theirs = overwritten;
    theirs[theirs.size() - 1] ^= 0x5A;
    Rewrite(disc, theirs);
  });
  EXPECT_TRUE(SameBytes(Slurp(elsewhere), saved));
  ASSERT_EQ(end_boxes.size(), 1u);
  EXPECT_EQ(end_boxes[0], Changed(disc, "discards its changes"));
  EXPECT_TRUE(SameBytes(Slurp(disc), theirs));
  SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(SameBytes(Slurp(locked), original));
}

// One file in both drives: drive 0's save is not taken for another program's change when drive
// 1's disc is saved.  The box names drive 0 and keeps its choices: Cancel keeps the disc and
// drive 0's bytes, Yes writes drive 1's disc over them; at the run's end (drive 0 still in) Cancel
// discards drive 1's changes.
TEST_F(MenuDiscFiles, OneFileInBothDrivesNamesTheDriveThatSavedIt) {
  const std::string disc = Copy("basic_dsk.dsk", "menu_both_drives.dsk");
  std::string first, second;
  end_answer = IDCANCEL;
  end_shot = "menu_disc_both_drives_at_end.bmp";
  Run([&] {
    InsertAndSave(disc, "DRIVEA");
    InsertAndSave(disc, "DRIVEB", 1);
    first = CoreImage(0);
    second = CoreImage(1);
    EjectAndSave(0);  // nothing else wrote the file: no box
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(0); }, 5000));
    EXPECT_TRUE(SameBytes(Slurp(disc), first));

    const std::string keeps = Changed(disc, "keeps the disc in the drive", 1, 0);
    EjectAndSave(1);
    EXPECT_EQ(AnswerBox("Orvane", IDCANCEL, "menu_disc_both_drives.bmp"), keeps);
    EXPECT_TRUE(WaitUntil([] { return DiscInserted(1) && DriveImageModified(1); }, 2000));
    EXPECT_TRUE(SameBytes(Slurp(disc), first));
    EjectAndSave(1);
    EXPECT_EQ(AnswerBox("Orvane", IDYES, nullptr), keeps);
    EXPECT_TRUE(WaitUntil([] { return !DiscInserted(1); }, 5000));
    EXPECT_TRUE(SameBytes(Slurp(disc), second));

    InsertAndSave(disc, "ENDA");
    InsertAndSave(disc, "ENDB", 1);
    first = CoreImage(0);
  });
  ASSERT_EQ(end_boxes.size(), 1u);
  EXPECT_EQ(end_boxes[0], Changed(disc, "discards its changes", 1, 0));
  EXPECT_TRUE(SameBytes(Slurp(disc), first));
}

TEST(MenuNames, YmVersionFollowsTheExtension) {
  const struct {
    const char* path;
    int version;
  } cases[] = {{"song.YM5", 5}, {"song.ym5", 5}, {"song.ym3", 3}, {"song", 3},
               {"c:\\a.ym5\\song", 3}, {"song.Ym5x", 5}, {"song.wav", 3}};
  for (const auto& c : cases) EXPECT_EQ(YmVersionOf(c.path), c.version) << c.path;
}

TEST(MenuNames, PathPartsAreBounded) {
  EXPECT_STREQ(FilePart("c:\\games\\a.dsk"), "a.dsk");
  EXPECT_STREQ(FolderPart("c:\\games\\a.dsk"), "c:\\games\\");
  EXPECT_STREQ(FolderPart("a.dsk"), "");
  const std::string deep = "c:\\" + std::string(300, 'd') + "\\a.dsk";
  EXPECT_STREQ(FolderPart(deep.c_str()), "");  // too long: missing
  EXPECT_STREQ(FilePart(deep.c_str()), "a.dsk");
  char* joined = JoinPath("c:\\games\\", "a.dsk");
  ASSERT_NE(joined, nullptr);
  EXPECT_STREQ(joined, "c:\\games\\a.dsk");
  free(joined);
  joined = JoinPath("c:\\games", "a.dsk");
  EXPECT_STREQ(joined, "c:\\games\\a.dsk");
  free(joined);
  EXPECT_EQ(JoinPath(std::string(250, 'f').c_str(), "0123456789"), nullptr);
  EXPECT_EQ(FileExtension("c:\\a.b\\file"), nullptr);
  EXPECT_STREQ(FileExtension("x.ZIP"), "ZIP");
}

}  // namespace
