// The cartridge, Multiface and cheat commands end to end with the real ROMs: the emulator runs
// in a real window while a watcher thread drives the menu, the file dialogs and the dialogs
// "Cheat Database" and "Multiface Settings" by messages, and reads the machine, the dialogs'
// texts and the window's pixels back.  The files it needs (a cheat database, cartridges, a
// Multiface ROM) are written by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <dsound.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cartridge.h"
#include "cheat.h"
#include "debugger.h"
#include "host_internal.h"
#include "host_test_util.h"
#include "machine.h"
#include "memory.h"
#include "multiface.h"
#include "orvane_win.h"
#include "z80.h"

namespace {

const char kRoot[] = "TarnboxTest\\OrvaneExtras";
const int kFileTypeBox = 0x470;  // the file dialogs' file-type box (cmb1)
const char kCartridgeError[] = "Failed to load cartridge, or error in cartridge data file.";
const char* const kDialogTitles[] = {"Expansion Roms", "Cheat Database", "Multiface Settings",
                                     "Inicron RAM-ROM Settings"};

std::string Out(void) { return FullPath(TestBinDir() + "/extras_out"); }

std::string Write(const char* name, const std::string& bytes) {
  const std::string path = Out() + "\\" + name;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), (std::streamsize)bytes.size());
  EXPECT_TRUE(f.good()) << path;
  return path;
}

// The message box with that caption: its text, and it answered OK.
std::string AnswerBox(const char* caption) {
  HWND box = WaitForDialog(caption);
  if (!box) return "(no box \"" + std::string(caption) + "\")";
  const std::string text = Text(box, 0xFFFF);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  WaitUntil([&] { return !IsWindow(box); });
  return text;
}

bool Checked(UINT id) {
  HMENU menu = GetMenu(FindEmulatorWindow());
  return menu && (GetMenuState(menu, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

// The CPC type whose menu item is checked, or -1 unless exactly one is.
int CheckedCpcType(void) {
  const UINT items[6] = {40020, 40021, 40022, 40028, 40029, 40127};
  int type = -1;
  for (int i = 0; i < 6; i++) {
    if (!Checked(items[i])) continue;
    if (type >= 0) return -1;
    type = i;
  }
  return type;
}

void SaveShot(HWND w, const char* name) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(300);
  Capture c;
  ASSERT_TRUE(CaptureClientArea(w, &c)) << name;
  EXPECT_TRUE(SaveBmp(c, TestBinDir() + "/" + name)) << name;
}

class Extras : public HostWindowTest {
 protected:
  Extras() : HostWindowTest(kRoot, Out()) {}
  // Any box left over at the run's end is answered.
  void Sweep(void) override {
    for (HWND box : OwnDialogs("Emulator Error")) PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (HWND box : OwnDialogs("Orvane")) PostMessageA(box, WM_COMMAND, IDNO, 0);
  }
};

// ---- Cheats ------------------------------------------------------------------------------------

// Five cheats, one of two pokes, with every type letter and one that is none.
const char kCheatFile[] =
    "; cheats of the test\r\n"
    "\"0\",\"Infinite lives\",\"Lives never drop\",\"a\",\"9000\",\"00\",\"03\"\r\n"
    "\"1\",\"\",\"\",\"a\",\"9001\",\"C9\",\"3A\"\n"
    "\r\n"
    "\"0\",\"Disk cheat\",\"On the disc\",\"C\",\"9010\",\"11\",\"00\"\r"
    "\"0\",\"Drive\",\"\",\"d\",\"9020\",\"22\",\"00\"\r\n"
    "\"0\",\"Tape cheat\",\"From tape\",\"t\",\"9030\",\"33\",\"00\"\r\n"
    "\"0\",\"Odd type\",\"\",\"x\",\"9040\",\"44\",\"00\"\r\n";

struct Row {
  std::string name, description, type;
  bool operator==(const Row& o) const {
    return name == o.name && description == o.description && type == o.type;
  }
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
  return o << "{" << r.name << " | " << r.description << " | " << r.type << "}";
}

std::string ItemText(HWND list, int row, int column) {
  char text[256] = "";
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
  return text;
}

std::vector<Row> Rows(HWND list) {
  std::vector<Row> rows;
  const int n = (int)SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (int i = 0; i < n; i++)
    rows.push_back({ItemText(list, i, 0), ItemText(list, i, 1), ItemText(list, i, 2)});
  return rows;
}

void Select(HWND list, int row) {
  LVITEMA item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  SendMessageA(list, LVM_SETITEMSTATE, (WPARAM)row, (LPARAM)&item);
}

bool IsCandidate(int address) {
  for (int n = 0; n < 0x10000; n++)
    if (CheatFinderSlot(n) == address) return true;
  return false;
}

TEST_F(Extras, CheatDatabaseListsPokesAndTheLivesFinderNarrows) {
  const std::string database = Write("cheats.dbf", kCheatFile);
  const std::string empty = Write("empty.dbf", "");
  Run([&] {
    Command(40155);
    HWND d = WaitForDialog("Cheat Database");
    ASSERT_NE(d, nullptr);
    HWND list = GetDlgItem(d, 1122);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0);
    // Three columns, each wide enough for its whole title and no more than a margin wider.
    const char* titles[] = {"Name", "Description", "Type"};
    for (int i = 0; i < 3; i++) {
      char text[64] = "";
      LVCOLUMNA column = {};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.pszText = text;
      column.cchTextMax = sizeof text;
      ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, (WPARAM)i, (LPARAM)&column)) << i;
      EXPECT_STREQ(text, titles[i]);
      const int title = (int)SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, (LPARAM)titles[i]);
      EXPECT_GE(column.cx, title) << titles[i];
      EXPECT_LE(column.cx, title + 24) << titles[i];
    }

    Click(d, 1139);
    AnswerFileDialog("Open Cheat Database", database);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 5; }));
    const std::vector<Row> expected = {{"Infinite lives", "Lives never drop", "All"},
                                       {"Disk cheat", "On the disc", "Disk Image"},
                                       {"Drive", "", "Disk"},
                                       {"Tape cheat", "From tape", "Tape"},
                                       {"Odd type", "", "All"}};
    EXPECT_EQ(Rows(list), expected);
    // Each row's item data is its cheat's record.
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = 3;
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item));
    ASSERT_NE(item.lParam, 0);
    EXPECT_STREQ(((const CheatRecord*)item.lParam)->name, "Tape cheat");
    SaveShot(d, "extras_cheat_database.bmp");

    // Poke: the two selected cheats (three bytes) are written, the others not.
    for (int a : {0x9000, 0x9001, 0x9010, 0x9020, 0x9030, 0x9040}) WriteMemory((uint16_t)a, 0x55);
    Select(list, 0);
    Select(list, 3);
    Click(d, 1138);
    EXPECT_TRUE(WaitUntil([] {
      return ReadMemory(0x9000) == 0x00 && ReadMemory(0x9001) == 0xC9 && ReadMemory(0x9030) == 0x33;
    })) << std::hex << (int)ReadMemory(0x9000) << " " << (int)ReadMemory(0x9001) << " "
        << (int)ReadMemory(0x9030);
    for (int a : {0x9010, 0x9020, 0x9040})
      EXPECT_EQ(ReadMemory((uint16_t)a), 0x55) << std::hex << a;

    // A closed and reopened dialog lists the loaded database again.
    PostMessageA(d, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(d); }));
    Command(40155);
    d = WaitForDialog("Cheat Database");
    ASSERT_NE(d, nullptr);
    list = GetDlgItem(d, 1122);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 5; }));

    // An empty file replaces the database with none: the list empties.
    Click(d, 1139);
    AnswerFileDialog("Open Cheat Database", empty);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageA(list, LVM_GETITEMCOUNT, 0, 0) == 0; }));

    // "Cheat System": every address holding 5, then those that went down by one.
    WriteMemory(0x9100, 5);
    WriteMemory(0x9101, 5);
    ASSERT_EQ(CheatFinderCount(), 0);
    Command(40156);
    ASSERT_TRUE(WaitUntil([] { return CheatFinderCount() >= 2; }));
    Sleep(100);
    const int first = CheatFinderCount();
    EXPECT_TRUE(IsCandidate(0x9100));
    EXPECT_TRUE(IsCandidate(0x9101));
    WriteMemory(0x9100, 4);
    WriteMemory(0x9101, 7);
    Command(40156);
    EXPECT_TRUE(WaitUntil([&] { return CheatFinderCount() < first; }));
    Sleep(100);
    EXPECT_TRUE(IsCandidate(0x9100));
    EXPECT_FALSE(IsCandidate(0x9101));
  });
}

// ---- Cartridges --------------------------------------------------------------------------------

std::string Le32(uint32_t v) {
  return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)};
}

// A RIFF form "AMS!" of the chunks (id, data).
std::string Cartridge(const std::vector<std::pair<std::string, std::string>>& chunks) {
  std::string body = "AMS!";
  for (const auto& c : chunks) body += c.first + Le32((uint32_t)c.second.size()) + c.second;
  return "RIFF" + Le32((uint32_t)body.size()) + body;
}

// Page 0 of a cartridge whose program (run from 0 after the reset) sets up the CRTC, mode 1,
// pen 3 bright yellow and the border to the hardware ink, fills screen memory with pen 3 and
// waits there.
std::string PictureProgramPage(uint8_t border_ink) {
  const uint8_t code[] = {
      0xF3,                    // 00 DI
      0x21, 0x50, 0x00,        // 01 LD HL,&0050 (the CRTC registers)
      0x16, 0x00,              // 04 LD D,0
      0x01, 0x00, 0xBC,        // 06 LD BC,&BC00
      0xED, 0x51,              // 09 OUT (C),D
      0x06, 0xBD,              // 0B LD B,&BD
      0x7E,                    // 0D LD A,(HL)
      0xED, 0x79,              // 0E OUT (C),A
      0x23,                    // 10 INC HL
      0x14,                    // 11 INC D
      0x7A,                    // 12 LD A,D
      0xFE, 0x0E,              // 13 CP 14
      0x20, 0xEF,              // 15 JR NZ,&06
      0x01, 0x89, 0x7F,        // 17 LD BC,&7F89 (mode 1, lower ROM on, upper ROM off)
      0xED, 0x49,              // 1A OUT (C),C
      0x21, 0x60, 0x00,        // 1C LD HL,&0060 (pens and inks)
      0x1E, 0x0A,              // 1F LD E,10
      0x7E,                    // 21 LD A,(HL)
      0xED, 0x79,              // 22 OUT (C),A
      0x23,                    // 24 INC HL
      0x1D,                    // 25 DEC E
      0x20, 0xF9,              // 26 JR NZ,&21
      0x21, 0x00, 0xC0,        // 28 LD HL,&C000
      0x11, 0x01, 0xC0,        // 2B LD DE,&C001
      0x01, 0xFF, 0x3F,        // 2E LD BC,&3FFF
      0x36, 0xFF,              // 31 LD (HL),&FF
      0xED, 0xB0,              // 33 LDIR
      0x18, 0xFE,              // 35 JR &35
  };
  const uint8_t crtc[14] = {63, 40, 46, 0x8E, 38, 0, 25, 30, 0, 7, 0, 0, 0x30, 0};
  const uint8_t inks[10] = {0x00, 0x44, 0x01, 0x4B, 0x02, 0x55, 0x03, 0x4A, 0x10, border_ink};
  std::string page(CARTRIDGE_PAGE_SIZE, '\0');
  memcpy(&page[0], code, sizeof code);
  memcpy(&page[0x50], crtc, sizeof crtc);
  memcpy(&page[0x60], inks, sizeof inks);
  return page;
}

const uint8_t kRedInk = 0x4C, kGreenInk = 0x52;

bool Bright(int v) { return v > 0xC0; }
bool Dark(int v) { return v < 0x40; }
int R(uint32_t p) { return (p >> 16) & 255; }
int G(uint32_t p) { return (p >> 8) & 255; }
int B(uint32_t p) { return p & 255; }
bool IsYellow(uint32_t p) { return Bright(R(p)) && Bright(G(p)) && Dark(B(p)); }
bool IsRed(uint32_t p) { return Bright(R(p)) && Dark(G(p)) && Dark(B(p)); }
bool IsGreen(uint32_t p) { return Dark(R(p)) && Bright(G(p)) && Dark(B(p)); }

// The colour at (x, y) or on the line below (the window leaves every other line dark).
bool Shows(const Capture& c, int x, int y, bool (*colour)(uint32_t)) {
  return colour(c.at(x, y)) || colour(c.at(x, y + 1));
}

bool IsDark(uint32_t p) { return Dark(R(p)) && Dark(G(p)) && Dark(B(p)); }

// The window shows the program's picture: yellow in the middle, the border in two corners,
// and nothing anywhere but the border, yellow and the dark lines between (no line left from an
// earlier picture).
bool ShowsPicture(bool (*border)(uint32_t), Capture* c) {
  if (!CaptureClientArea(FindEmulatorWindow(), c) || c->width < 64 || c->height < 64) return false;
  if (!Shows(*c, c->width / 2, c->height / 2, IsYellow) || !Shows(*c, 4, 4, border) ||
      !Shows(*c, c->width - 5, c->height - 6, border))
    return false;
  for (uint32_t p : c->pixels)
    if (!border(p) && !IsYellow(p) && !IsDark(p)) return false;
  return true;
}

TEST_F(Extras, CartridgesFromTheDialogDroppedRefusedAndTheMissingSystemCartridge) {
  ASSERT_EQ(GetFileAttributesA("system.cpr"), INVALID_FILE_ATTRIBUTES)
      << "a system.cpr in the test's folder would be the system cartridge";
  const std::string good = Write("picture.cpr", Cartridge({{"cb00", PictureProgramPage(kRedInk)}}));
  const std::string dropped =
      Write("dropped.cpr", Cartridge({{"cb00", PictureProgramPage(kGreenInk)}}));
  const std::string bad =
      Write("short.cpr", Cartridge({{"cb00", PictureProgramPage(kRedInk).substr(0, 100)}}));
  Run([&] {
    ASSERT_TRUE(WaitUntil([] { return CheckedCpcType() == GetCpcType(); }));
    ASSERT_NE(GetCpcType(), CPC_TYPE_6128PLUS);
    EXPECT_FALSE(IsCartridgeLoaded());

    // "Open Cartridge" with its filter; the cartridge makes the machine a 6128+.
    Command(40047);
    HWND d = WaitForDialog("Open Cartridge");
    ASSERT_NE(d, nullptr);
    char type[64] = "";
    SendDlgItemMessageA(d, kFileTypeBox, CB_GETLBTEXT, 0, (LPARAM)type);
    EXPECT_STREQ(type, "Cartridge (*.cpr)");
    AnswerFileDialog("Open Cartridge", good);
    ASSERT_TRUE(WaitUntil([] { return IsCartridgeLoaded() && GetCpcType() == CPC_TYPE_6128PLUS; }));
    EXPECT_TRUE(WaitUntil([] { return CheckedCpcType() == CPC_TYPE_6128PLUS; }));
    EXPECT_STREQ(MediaFile(MEDIA_CARTRIDGE), "picture.cpr");

    // Chosen as the 6128+ the machine starts again from the cartridge: its picture.
    Command(40029);
    Capture c;
    EXPECT_TRUE(WaitUntil([&] { return ShowsPicture(IsRed, &c); }, 15000))
        << std::hex << c.at(c.width / 2, c.height / 2) << " " << c.at(4, 4);
    EXPECT_TRUE(SaveBmp(c, TestBinDir() + "/extras_cartridge.bmp"));
    EXPECT_EQ(CheckedCpcType(), CPC_TYPE_6128PLUS);

    // A page chunk of 100 bytes: the failure box; the name offered is the last cartridge's.
    Command(40047);
    d = WaitForDialog("Open Cartridge");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d, kFileNameBox), "picture.cpr");
    AnswerFileDialog("Open Cartridge", bad);
    EXPECT_EQ(AnswerBox("Emulator Error"), kCartridgeError);
    EXPECT_STREQ(MediaFile(MEDIA_CARTRIDGE), "picture.cpr");
    EXPECT_EQ(GetCpcType(), CPC_TYPE_6128PLUS);

    // No system cartridge anywhere: the command says so, and the file name is forgotten.
    Command(40065);
    const std::string missing = AnswerBox("Emulator Error");
    EXPECT_NE(missing.find("system cartridge is missing"), std::string::npos) << missing;
    EXPECT_STREQ(MediaFile(MEDIA_CARTRIDGE), "");

    // Back to the 6128, then a dropped cartridge: inserted, the 6128+ again, its picture.
    Command(40022);
    ASSERT_TRUE(WaitUntil([] {
      return GetCpcType() == CPC_TYPE_6128 && CheckedCpcType() == CPC_TYPE_6128;
    }));
    PostMessageA(FindEmulatorWindow(), WM_DROPFILES, (WPARAM)DropBlock(dropped), 0);
    EXPECT_TRUE(WaitUntil([] {
      return strcmp(MediaFile(MEDIA_CARTRIDGE), "dropped.cpr") == 0 &&
             GetCpcType() == CPC_TYPE_6128PLUS && CheckedCpcType() == CPC_TYPE_6128PLUS;
    }));
    EXPECT_TRUE(WaitUntil([&] { return ShowsPicture(IsGreen, &c); }, 15000))
        << std::hex << c.at(c.width / 2, c.height / 2) << " " << c.at(4, 4);
  });
}

// ---- Multiface ---------------------------------------------------------------------------------

// An 8 KB Multiface ROM whose NMI entry at &0066 sets the border red and waits.
std::string MultifaceRom(void) {
  std::string rom(MULTIFACE_ROM_SIZE, '\0');
  const uint8_t nmi[] = {0x01, 0x10, 0x7F,  // LD BC,&7F10
                         0xED, 0x49,        // OUT (C),C
                         0x0E, 0x4C,        // LD C,&4C
                         0xED, 0x49,        // OUT (C),C
                         0x18, 0xFE};       // JR $
  memcpy(&rom[0x66], nmi, sizeof nmi);
  return rom;
}

TEST_F(Extras, MultifaceSettingsLoadTheRomAndTheStopButtonRunsIt) {
  const std::string rom = Write("multiface.rom", MultifaceRom());
  Run([&] {
    Command(40142);
    HWND d = WaitForDialog("Multiface Settings");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d, 1136), "ROM NOT LOADED");
    EXPECT_EQ(Text(d, 1137), "ROM NOT LOADED");
    EXPECT_EQ(IsDlgButtonChecked(d, 1135), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, 1134)));

    Click(d, 1091);
    AnswerFileDialog("Open Rom Data for CPC version of Multiface", rom);
    EXPECT_TRUE(WaitUntil([&] { return Text(d, 1136) == "ROM LOADED"; })) << Text(d, 1136);
    EXPECT_EQ(Text(d, 1137), "ROM NOT LOADED");
    EXPECT_TRUE(IsMultifaceRomLoaded(0));
    SaveShot(d, "extras_multiface.bmp");

    // Loaded but not enabled: the stop button does nothing.
    Command(40005);
    WaitHostFrames(5);
    EXPECT_EQ(GetMultifaceFlags() & MULTIFACE_RUNNING, 0);

    // Enabled from the check box: the stop button runs the ROM's NMI entry.
    PostMessageA(GetDlgItem(d, 1135), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitUntil([] { return IsMultifaceEnabled() != 0; }));
    Command(40005);
    EXPECT_TRUE(WaitUntil([] { return (GetMultifaceFlags() & MULTIFACE_RUNNING) != 0; }));
    EXPECT_TRUE(WaitUntil([] {
      const int pc = Z80GetRegister(Z80_REG_PC);
      return pc >= 0x66 && pc < 0x66 + 11;
    })) << std::hex << Z80GetRegister(Z80_REG_PC);

    // A reopened dialog shows the state it left.
    PostMessageA(d, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(d); }));
    Command(40142);
    d = WaitForDialog("Multiface Settings");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Text(d, 1136), "ROM LOADED");
    EXPECT_EQ(IsDlgButtonChecked(d, 1135), BST_CHECKED);
  });
}

// ---- Endings -----------------------------------------------------------------------------------

TEST_F(Extras, NoModelessDialogOutlivesTheRun) {
  Run([&] {
    for (int id : {40019, 40155, 40142, 40160}) Command(id);
    for (const char* title : kDialogTitles) EXPECT_NE(WaitForDialog(title), nullptr) << title;
  });
  for (const char* title : kDialogTitles)
    EXPECT_TRUE(OwnDialogs(title).empty()) << title << " survived the run";
}

// While the debugger holds the machine the sound stays paused: through the menu loop and a
// file dialog, until Go.
TEST_F(Extras, SoundStaysPausedWhileTheDebuggerHoldsTheMachine) {
  if (!getenv("ALSA_CONFIG_PATH")) GTEST_SKIP() << "run by the harness with ALSA's null device";
  bool device = true;
  Run([&] {
    device = WaitUntil([] { return IsSoundActive() != 0; }, 2000);
    if (!device) return;
    auto playing = [] { return (SoundBufferStatus() & DSBSTATUS_PLAYING) != 0; };
    ASSERT_TRUE(WaitUntil(playing));
    Command(40010);
    HWND d = WaitForDialog("Debugger");
    ASSERT_NE(d, nullptr);
    Click(d, 1087);
    ASSERT_TRUE(WaitUntil([] { return GetDebugRunState() == DEBUG_STOPPED; }));
    ASSERT_TRUE(WaitUntil([&] { return !playing(); }));

    HWND w = FindEmulatorWindow();
    DWORD_PTR result = 0;
    SendMessageTimeoutA(w, WM_ENTERMENULOOP, 0, 0, SMTO_NORMAL, 5000, &result);
    SendMessageTimeoutA(w, WM_EXITMENULOOP, 0, 0, SMTO_NORMAL, 5000, &result);
    Sleep(200);
    EXPECT_FALSE(playing()) << "after the menu loop";

    Command(40014);
    HWND open = WaitForDialog("Open Snapshot");
    ASSERT_NE(open, nullptr);
    PostMessageA(open, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(open); }));
    Sleep(200);
    EXPECT_FALSE(playing()) << "after a file dialog";

    Click(d, 1086);
    EXPECT_TRUE(WaitUntil(playing)) << "Go";
  });
  if (!device) GTEST_SKIP() << "DirectSound found no device under ALSA's null configuration";
}

}  // namespace
