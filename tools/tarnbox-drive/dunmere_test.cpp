// The Dunmere browser of tarnbox.exe driven from outside with messages that carry no pointers
// (tree items selected by handle, keys posted to the list, commands posted to the panes), on
// the collections and pictures of frontend/dunmere_fixtures.py: the tree, the list of each
// node, the title and picture of the selected game, the settings written on closing and read
// on opening, the font and colours, -max, running a game in the stand-in emulator, the start
// from the menu mode and from the main sheet's Explore, and the start's errors.  Screenshots
// are kept beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "tbdrive.h"

using namespace tbdrive;

namespace {

// Registry path below HKEY_CURRENT_USER. The tests write values under it before Start, for the
// program to read, and read values back after WaitExit, once the program has closed.
const char kProfile[] = "Software\\Dadavari\\Tarnwick\\V01.00.00";
std::string DunmereKey() { return std::string(kProfile) + "\\Dunmere"; }

std::string Here() { return WinPath(TBDRIVE_OUT); }
std::string Fixture(const char* name) { return WinPath(std::string(DUNMERE_FIXTURES) + "/" + name); }
std::string Games() { return Fixture("games.zip"); }

// Compares a prefix because the frame's title grows with the selection, from "games.zip" to
// "games.zip - Zorblax". A title shorter than the prefix simply compares unequal.
bool TitleStarts(HWND h, const std::string& prefix) { return Text(h).compare(0, prefix.size(), prefix) == 0; }

// The browser's frame: the window holding a tree view.
struct Browser {
  // Null means not found. The handles belong to one run of the program, so a restart needs a new
  // WaitBrowser call.
  HWND frame = nullptr, tree = nullptr, list = nullptr, picture = nullptr;
};

// EnumChildWindows also visits nested windows, so views inside the splitter are reached. Returning
// TRUE keeps the walk going, so with two windows of one class the later one would win.
BOOL CALLBACK CollectChild(HWND h, LPARAM data) {
  Browser* b = (Browser*)data;
  char cls[64] = "";
  ::GetClassNameA(h, cls, sizeof cls);
  if (!strcmp(cls, "SysTreeView32")) b->tree = h;
  else if (!strcmp(cls, "SysListView32")) b->list = h;
  return TRUE;
}

BOOL CALLBACK FindPicture(HWND h, LPARAM data) {
  Browser* b = (Browser*)data;
  // The picture pane is the splitter's third pane (control id 0xE902).
  if (::GetDlgCtrlID(h) == 0xE902) b->picture = h;
  return TRUE;
}

// Waits up to 45 seconds for the frame, passing over message boxes so that an error box is not
// taken for it. On a timeout every handle stays null. The panes are looked up once, with no wait
// of their own, so callers assert the handles they use.
Browser WaitBrowser(Program& p, const std::string& title = "games.zip") {
  Browser b;
  b.frame = p.WaitWindow([&](HWND h) { return TitleStarts(h, title) && !IsMessageBox(h); }, 45000);
  if (!b.frame) return b;
  ::EnumChildWindows(b.frame, CollectChild, (LPARAM)&b);
  ::EnumChildWindows(b.frame, FindPicture, (LPARAM)&b);
  return b;
}

// Root items of the tree in display order.
std::vector<HTREEITEM> Roots(HWND tree) {
  // TVM_GETNEXTITEM takes and returns plain handle values, which is why it works on a tree in
  // another process. The handles are valid for that tree alone and must be fetched again after a
  // restart.
  std::vector<HTREEITEM> v;
  for (HTREEITEM i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0); i;
       i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)i))
    v.push_back(i);
  return v;
}

// Returns the child at position n, counted from 0, or null when the parent has too few. With n = 1
// the loop steps once from the first child, giving the second.
HTREEITEM Child(HWND tree, HTREEITEM parent, int n) {
  HTREEITEM i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent);
  while (i && n-- > 0) i = (HTREEITEM)::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)i);
  return i;
}

void Select(HWND tree, HTREEITEM item) { ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item); }

// Moves the list's selection to an item with Home and Down keys.
bool SelectItem(HWND list, int item) {
  // Home gives a known starting row whatever was selected before, so item 3 is reached with
  // exactly three Downs.
  PostKey(list, VK_HOME);
  for (int i = 0; i < item; i++) PostKey(list, VK_DOWN);
  // Posted keys are handled later by the program, so the result is waited for; false means the row
  // was not reached in 5 seconds.
  return WaitFor([&] { return ListSelected(list) == item; }, 5000);
}

// Reads the pixel from the screen and not from the window, so the pane must be visible and
// uncovered. The pause gives the picture time to be painted.
COLORREF CentreOf(HWND pane) {
  ::Sleep(300);
  RECT r;
  ::GetWindowRect(pane, &r);
  HDC screen = ::GetDC(nullptr);
  COLORREF c = ::GetPixel(screen, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  ::ReleaseDC(nullptr, screen);
  return c;
}

void Shot(HWND window, const char* name) {
  ::Sleep(300);
  std::string path = Here() + "\\" + name + ".bmp";
  EXPECT_GT(SaveWindowBitmap(window, path.c_str()), 2) << name;
}

// The settings are cleared in the constructor's body, before any Start. Values a test wants in the
// registry must therefore be set after its Fresh is made, or they would be cleared with the rest.
struct Fresh {
  explicit Fresh(const char* name) : program(Here() + "\\run\\" + name, TARNBOX_EXE, FAKE_EMU_EXE) { ClearSettings(); }
  Program program;
};

// RegCreateKeyExA also makes missing parent keys, so a value can be set right after the settings
// were cleared. A failed ASSERT leaves this helper but not the calling test, which runs on and is
// still reported as failed.
void SetDword(const std::string& key, const char* name, DWORD value) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  ::RegSetValueExA(k, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
  ::RegCloseKey(k);
}

// The size passed for REG_SZ counts the closing zero: "RGB(0,128,0)" has 12 characters and is
// stored as 13 bytes.
void SetString(const std::string& key, const char* name, const std::string& value) {
  HKEY k;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr));
  ::RegSetValueExA(k, name, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  ::RegCloseKey(k);
}

}  // namespace

TEST(DunmereDrive, BrowsesACollectionAndKeepsItsSettings) {
  Fresh f("dunmere-browse");
  ASSERT_TRUE(WriteFile(f.program.IniPath(), "[Dunmere]\r\nSnapPath=" + Fixture("snaps") + "\r\n"));
  ASSERT_TRUE(f.program.Start("-dunmere \"" + Games() + "\""));
  Browser b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame && b.tree && b.list && b.picture);
  ::MoveWindow(b.frame, 0, 0, 1000, 600, TRUE);
  // Adventure, All, Arcade, Puzzle at the root; six named subgroups below.
  std::vector<HTREEITEM> roots = Roots(b.tree);
  ASSERT_EQ(4u, roots.size());
  // TVM_GETCOUNT counts collapsed items too: 4 roots and 6 subgroups make 10.
  EXPECT_EQ(10, (int)::SendMessageA(b.tree, TVM_GETCOUNT, 0, 0));

  // Neighbouring rows need different counts (12, 5, 2, 3, 12). The loop waits for the count, and
  // with two equal counts in a row it could pass on the previous node's list. "All" comes again at
  // the end to show that the full list returns after a smaller one.
  struct Node {
    HTREEITEM item;
    int count;
    const char* first;
  } nodes[] = {
      {roots[1], 12, "Rick Dangerous"},          // All, in table order
      {roots[2], 5, "Rick Dangerous"},           // Arcade
      {Child(b.tree, roots[2], 1), 2, "Zorblax"},  // Arcade/Shoot
      {roots[0], 3, "Beta Quest"},               // Adventure
      {roots[1], 12, "Rick Dangerous"},
  };
  for (const Node& n : nodes) {
    Select(b.tree, n.item);
    EXPECT_TRUE(WaitFor([&] { return ListCount(b.list) == n.count; }, 5000)) << n.first << " " << ListCount(b.list);
    EXPECT_EQ(n.first, ListItemText(b.list, 0, 0));
  }
  EXPECT_EQ("", ListItemText(b.list, 11, 0)) << "the game without a title is the last record";

  struct Game {
    int item;
    const char* title;
    COLORREF colour;
  } games[] = {
      {1, "Zorblax", RGB(30, 200, 30)},
      {3, "Rick: Part 2", RGB(200, 200, 30)},  // Rick_ Part 2.png
      {9, "Golf Pro", RGB(250, 128, 0)},       // only in snap.zip
  };
  for (const Game& g : games) {
    ASSERT_TRUE(SelectItem(b.list, g.item)) << g.title;
    // The title is waited for first, so the colour is read after the frame has followed the new
    // selection.
    EXPECT_TRUE(WaitFor([&] { return Text(b.frame) == std::string("games.zip - ") + g.title; }, 5000)) << Text(b.frame);
    EXPECT_EQ(g.colour, CentreOf(b.picture)) << g.title;
  }
  Shot(b.frame, "dunmere-game");
  // The picture kept only in snap.zip: its Properties dialog is titled with the archive's path.
  ::PostMessageA(b.picture, WM_COMMAND, 25361, 0);
  // The command was posted, not sent: a sent message whose handler runs a modal dialog would hold
  // this test until the dialog closed.
  HWND props = f.program.WaitDialog(Fixture("snaps") + "\\snap.zip\\Golf Pro.png");
  ASSERT_TRUE(props);
  Shot(props, "dunmere-picture-properties");
  Post(props, IDCANCEL);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(props); }, 5000));

  // Closing writes the settings.
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  // The exit is waited for before the registry is read, since the settings are written during
  // closing.
  EXPECT_EQ(0, f.program.WaitExit());
  DWORD value = 0;
  EXPECT_TRUE(RegDword(DunmereKey(), "CurSel", &value));
  // Golf Pro, row 9 of "All", was the last game selected.
  EXPECT_EQ(9u, value);
  EXPECT_TRUE(RegDword(DunmereKey(), "Width_Tree", &value));
  EXPECT_EQ(200u, value);
  EXPECT_TRUE(RegDword(DunmereKey(), "Width_List", &value));
  EXPECT_EQ(520u, value);
  std::string columns;
  EXPECT_TRUE(RegString(DunmereKey(), "Column", &columns));
  EXPECT_EQ(4, std::count(columns.begin(), columns.end(), ',')) << columns;
  std::string colour;
  EXPECT_TRUE(RegString(DunmereKey() + "\\Font", "ColorBk", &colour));
  // No test step has set a colour here, so this is the default background; the next test expects
  // the same blue after its reset command.
  EXPECT_EQ("RGB(0,0,255)", colour);
  EXPECT_TRUE(RegHasValue(DunmereKey() + "\\Font", "FaceName"));

  // Reopening selects the saved game in "All", nothing in a group without it; closing with
  // nothing selected leaves "CurSel".
  ASSERT_TRUE(f.program.Start("-dunmere \"" + Games() + "\""));
  // A second process with new windows: the old frame, pane and item handles are of no use from
  // here on.
  b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame && b.tree && b.list);
  roots = Roots(b.tree);
  ASSERT_EQ(4u, roots.size());
  Select(b.tree, roots[1]);
  // No key was posted to the list in this run, so row 9 can only have come from the saved
  // "CurSel".
  EXPECT_TRUE(WaitFor([&] { return ListSelected(b.list) == 9; }, 5000)) << ListSelected(b.list);
  Select(b.tree, roots[3]);  // Puzzle
  // Adventure 3, Arcade 5 and Puzzle 4 make up the 12 of "All". The change from 12 to 4 shows that
  // the list was refilled.
  EXPECT_TRUE(WaitFor([&] { return ListCount(b.list) == 4; }, 5000));
  ::Sleep(200);
  // That nothing gets selected cannot be waited for, so the pause above gives a late selection
  // time to show.
  EXPECT_EQ(-1, ListSelected(b.list));
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, f.program.WaitExit());
  EXPECT_TRUE(RegDword(DunmereKey(), "CurSel", &value));
  // The variable held 520 from the list's width before this read, so 9 is the value stored now and
  // not a leftover.
  EXPECT_EQ(9u, value);
}

TEST(DunmereDrive, FontColoursMaxAndTheEmptyTitle) {
  Fresh f("dunmere-style");
  // The collection comes from the ini's Path here, as the command line below names none.
  ASSERT_TRUE(WriteFile(f.program.IniPath(), "[Dunmere]\r\nPath=" + Games() + "\r\n"));
  SetString(DunmereKey() + "\\Font", "Color", "RGB(255,255,255)");
  SetString(DunmereKey() + "\\Font", "ColorBk", "RGB(0,128,0)");
  ASSERT_TRUE(f.program.Start("-dunmere -max"));
  Browser b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame && b.tree && b.list);
  EXPECT_TRUE(WaitFor([&] { return ::IsZoomed(b.frame) != FALSE; }, 5000)) << "-max opens the frame maximised";
  // The colour is the message's return value, so it can be read across processes without a buffer.
  EXPECT_EQ(RGB(0, 128, 0), (COLORREF)::SendMessageA(b.tree, TVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(RGB(0, 128, 0), (COLORREF)::SendMessageA(b.list, LVM_GETBKCOLOR, 0, 0));
  Post(b.frame, 32778);  // Default Font and Colors
  // Blue replaces the green set in the registry above. The text colours checked below must
  // likewise change from the white set there to yellow.
  EXPECT_TRUE(WaitFor([&] { return (COLORREF)::SendMessageA(b.tree, TVM_GETBKCOLOR, 0, 0) == RGB(0, 0, 255); }, 5000));
  EXPECT_EQ(RGB(255, 255, 0), (COLORREF)::SendMessageA(b.tree, TVM_GETTEXTCOLOR, 0, 0));
  EXPECT_EQ(RGB(0, 0, 255), (COLORREF)::SendMessageA(b.list, LVM_GETBKCOLOR, 0, 0));
  EXPECT_EQ(RGB(255, 255, 0), (COLORREF)::SendMessageA(b.list, LVM_GETTEXTCOLOR, 0, 0));
  // The game without a title: Enter runs nothing.
  std::vector<HTREEITEM> roots = Roots(b.tree);
  ASSERT_EQ(4u, roots.size());
  Select(b.tree, roots[1]);
  ASSERT_TRUE(WaitFor([&] { return ListCount(b.list) == 12; }, 5000));
  ASSERT_TRUE(SelectItem(b.list, 11));
  PostKey(b.list, VK_RETURN);
  ::Sleep(800);
  // Checked after a fixed pause, because a sheet or message that should not come gives nothing to
  // wait for.
  EXPECT_TRUE(f.program.Dialogs().empty()) << "no run sheet and no message";
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, f.program.WaitExit());
}

TEST(DunmereDrive, RunsAGameInTheChosenEmulator) {
  Fresh f("dunmere-run");
  ASSERT_TRUE(WriteFile(f.program.IniPath(), "[Dunmere]\r\nPath=" + Games() + "\r\n"));
  // Must stand between Fresh, which clears the settings, and Start. The value is the emulator's
  // slot number.
  SetDword(std::string(kProfile) + "\\Settings\\Run", "Emulator", 2);  // CPCEMU
  ASSERT_TRUE(f.program.Start("-dunmere"));
  Browser b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame && b.tree && b.list);
  std::vector<HTREEITEM> roots = Roots(b.tree);
  ASSERT_EQ(4u, roots.size());
  Select(b.tree, roots[1]);
  ASSERT_TRUE(WaitFor([&] { return ListCount(b.list) == 12; }, 5000));
  ASSERT_TRUE(SelectItem(b.list, 1));
  PostKey(b.list, VK_RETURN);
  HWND sheet = f.program.WaitDialog("Zorblax");
  ASSERT_TRUE(sheet) << "the run sheet";
  Shot(sheet, "dunmere-run-sheet");
  Post(sheet, IDOK);
  const std::string report = f.program.Folder() + "\\cpcemu\\cpcemu.report";
  ASSERT_TRUE(WaitFor([&] {
    std::vector<std::string> lines = ReadLines(report);
    return !lines.empty() && lines.back() == "end";
  }, 15000));
  const std::string image = f.program.WorkFolder() + "\\Zorblax 1.dsk";
  std::vector<std::string> lines = ReadLines(report);
  // Stays false when the report has no "cmdline=" line, so a missing line fails the test too. The
  // 8 below is the length of that key.
  bool quoted = false;
  for (const std::string& l : lines)
    if (l.compare(0, 8, "cmdline=") == 0) quoted = l.find("\"" + image + "\"") != std::string::npos;
  EXPECT_TRUE(quoted) << "drive A's image taken out into the work folder, quoted";
  // The frame is closed only once it is visible again after the run.
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(b.frame) != FALSE; }, 10000));
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(0, f.program.WaitExit());
}

TEST(DunmereDrive, FromTheMenuAndFromExplore) {
  Fresh f("dunmere-menu");
  // Entry 0 pairs the label "Browse" with the mode "dunmere", and Caption is the title by which
  // the menu dialog is found below.
  ASSERT_TRUE(WriteFile(f.program.IniPath(),
                        "[Menu]\r\n0=Browse,dunmere\r\nCaption=Test menu\r\n[Dunmere]\r\nPath=" + Games() + "\r\n"));
  ASSERT_TRUE(f.program.Start("-menu"));
  HWND menu = f.program.WaitDialog("Test menu");
  ASSERT_TRUE(menu);
  Post(menu, IDOK);
  Browser b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame) << "the menu entry opens the browser";
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  // The menu is looked up again by its title, so the test does not depend on the first dialog's
  // handle still being valid.
  menu = f.program.WaitDialog("Test menu");
  ASSERT_TRUE(menu) << "closing the browser brings the menu back";
  Post(menu, IDCANCEL);
  EXPECT_EQ(0, f.program.WaitExit());

  // The main sheet: Explore with drive A on the collection, Go.
  ASSERT_TRUE(f.program.Start("\"" + Games() + "\""));
  // The title alone could match another window, so the sheet must also hold the control 0x3020.
  // The 45 seconds allow for a slow start.
  HWND sheet = f.program.WaitWindow([](HWND h) { return ::GetDlgItem(h, 0x3020) && TitleStarts(h, "Tarnwick"); }, 45000);
  ASSERT_TRUE(sheet);
  HWND setup = CurrentPage(sheet);
  Click(setup, 1175);  // Explore
  Post(sheet, 12325);
  b = WaitBrowser(f.program);
  ASSERT_TRUE(b.frame) << "Go opens the browser on drive A";
  EXPECT_FALSE(::IsWindowVisible(sheet)) << "the sheet hides while the browser runs";
  ::PostMessageA(b.frame, WM_CLOSE, 0, 0);
  // The same handle is used again: the sheet was hidden, not destroyed, while the browser ran.
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(sheet) != FALSE; }, 10000)) << "and comes back";
  Post(sheet, IDCANCEL);
  EXPECT_EQ(0, f.program.WaitExit());
}

TEST(DunmereDrive, StartErrors) {
  struct Case {
    const char* name;
    const char* ini;
    std::string args;
    std::string box;  // "" : the ini path is filled in
  } cases[] = {
      {"dunmere-nopath", "", "-dunmere", ""},
      {"dunmere-text", "", "-dunmere \"" + Fixture("plain\\notes.txt") + "\"", "Failed to run Dunmere"},
      {"dunmere-broken", "", "-dunmere \"" + Fixture("broken.zip") + "\"", "Failed to run Dunmere"},
  };
  for (const Case& c : cases) {
    Fresh f(c.name);
    ASSERT_TRUE(WriteFile(f.program.IniPath(), c.ini));
    ASSERT_TRUE(f.program.Start(c.args));
    HWND box = f.program.WaitBox(45000);
    ASSERT_TRUE(box) << c.name;
    // The ini's path depends on the case's own run folder and is known only after Fresh, so the
    // table leaves that text empty and it is put together here.
    EXPECT_EQ(c.box.empty() ? "Error in " + f.program.IniPath() : c.box, BoxText(box)) << c.name;
    Post(box, IDOK);
    // A failed start still ends with exit code 0 once the message is answered.
    EXPECT_EQ(0, f.program.WaitExit()) << c.name;
    if (c.box.empty()) {
      const std::string ini = ReadFile(f.program.IniPath());
      // The ini was written empty, so the program itself added this section. The line break
      // straight after "Path=" shows that the value is empty.
      EXPECT_NE(std::string::npos, ini.find("[Dunmere]\r\nPath=\r\n")) << ini;
    }
  }
}
