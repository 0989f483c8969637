// The Orvane host's cartridge, Multiface and cheat commands (host_extras.h).  Owns the modeless
// dialogs 121 "Cheat Database" and 130 "Multiface Settings", the list view of dialog 121 and
// the loaded cheat database, whose records the list's rows point at.  Called by the menu's
// command table and message pump (host_menu.cpp) and by dropped files; the file dialogs and
// boxes are the menu's.
#include "host_extras.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>

#include "cartridge.h"
#include "cheat.h"
#include "host_internal.h"
#include "multiface.h"

namespace {

enum { DIALOG_CHEATS = 121, DIALOG_MULTIFACE = 130 };
enum { CHEAT_LIST = 1122, CHEAT_POKE = 1138, CHEAT_OPEN = 1139 };
enum {
  MF_LOAD_CPC = 1091, MF_LOAD_PLUS = 1093, MF_TEXT_CPC = 1136, MF_TEXT_PLUS = 1137,
  MF_ACTIVE = 1135
};
// A column's title is drawn inside the header's margins: the width that leaves it whole.
enum { COLUMN_MARGIN = 16 };

const char kCartridgeError[] = "Failed to load cartridge, or error in cartridge data file.";
const char kSystemCartridgeMissing[] =
    "The CPC+ system cartridge is missing: there is no valid system.cpr in the current folder, "
    "and the program carries none.";
const char kRomLoaded[] = "ROM LOADED";
const char kRomNotLoaded[] = "ROM NOT LOADED";

const char kCartridgeFilter[] = "Cartridge (*.cpr)\0*.cpr\0" FILTER_ALL_FILES;
const char kCheatFilter[] = "Cheat Database (*.dbf)\0*.dbf\0" FILTER_ALL_FILES;

// The Multiface ROM dialogs: title, the media kind they open in and preset, the version.
struct MultifaceRom {
  const char* title;
  int kind;
  int version;
  int text;    // the dialog 130 text that tells whether it is loaded
  int button;  // and its button that loads it
};
const MultifaceRom kMultifaceRoms[2] = {
    {"Open Rom Data for CPC version of Multiface", MEDIA_MULTIFACE_CPC, 0, MF_TEXT_CPC,
     MF_LOAD_CPC},
    {"Open Rom Data for CPC+ version of Multiface", MEDIA_MULTIFACE_PLUS, 1, MF_TEXT_PLUS,
     MF_LOAD_PLUS},
};

const char* const kCheatColumns[3] = {"Name", "Description", "Type"};
struct CheatType {
  char letter;
  const char* text;
};
const CheatType kCheatTypes[] = {{'C', "Disk Image"}, {'D', "Disk"}, {'T', "Tape"}};
const char kAnyType[] = "All";

struct ExtrasState {
  HWND cheats, multiface;  // dialogs 121 and 130, null when closed
  HWND cheat_list;         // the list view of dialog 121
  CheatList* database;     // the loaded cheat database, null when none
};
ExtrasState g_extras = {};

const char* TypeText(char letter) {
  for (const CheatType& t : kCheatTypes)
    if (t.letter == letter) return t.text;
  return kAnyType;
}

// The list view's text calls take writable buffers.
void SetItemText(HWND list, int row, int column, const char* text) {
  char buffer[CHEAT_FIELD_MAX + 1];
  snprintf(buffer, sizeof buffer, "%s", text ? text : "");
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  SendMessageA(list, LVM_SETITEMTEXTA, (WPARAM)row, (LPARAM)&item);
}

void AddCheatColumns(HWND list) {
  for (int i = 0; i < 3; i++) {
    char title[32];
    snprintf(title, sizeof title, "%s", kCheatColumns[i]);
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = title;
    column.cx = (int)SendMessageA(list, LVM_GETSTRINGWIDTHA, 0, (LPARAM)title) + COLUMN_MARGIN;
    column.iSubItem = i;
    SendMessageA(list, LVM_INSERTCOLUMNA, (WPARAM)i, (LPARAM)&column);
  }
}

// One row per loaded cheat; each row's item data is its record.
void FillCheatList(void) {
  HWND list = g_extras.cheat_list;
  if (!list) return;
  SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (CheatRecord* c = g_extras.database ? g_extras.database->first : nullptr; c; c = c->next) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    item.lParam = (LPARAM)c;
    row = (int)SendMessageA(list, LVM_INSERTITEMA, 0, (LPARAM)&item);
    if (row < 0) return;
    SetItemText(list, row, 0, c->name);
    SetItemText(list, row, 1, c->description);
    SetItemText(list, row, 2, TypeText(c->type));
    row++;
  }
}

// Every selected row's cheat poked into memory, in the list's order.
void PokeSelectedCheats(void) {
  HWND list = g_extras.cheat_list;
  if (!list) return;
  for (int row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED); row >= 0;
       row = (int)SendMessageA(list, LVM_GETNEXTITEM, (WPARAM)row, LVNI_SELECTED)) {
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (SendMessageA(list, LVM_GETITEMA, 0, (LPARAM)&item) && item.lParam)
      ApplyPokes((const CheatRecord*)item.lParam);
  }
}

// What dialogs 121 and 130 do alike: Cancel and the close box destroy them, and a destroyed
// one is forgotten; the rest is each dialog's own.
struct ModelessDialog {
  HWND* handle;                    // the open dialog in g_extras
  void (*init)(HWND d);            // WM_INITDIALOG
  int (*command)(HWND d, int id);  // one of its controls: 0 when the id is none of them
  void (*forget)(void);            // null, or what goes with the dialog
};

INT_PTR ModelessDialogMessage(const ModelessDialog& m, HWND d, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_INITDIALOG:
      m.init(d);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) != IDCANCEL) return m.command(d, LOWORD(wparam)) ? TRUE : FALSE;
      DestroyWindow(d);
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(d);
      return TRUE;
    case WM_DESTROY:
      if (*m.handle == d) {
        *m.handle = nullptr;
        if (m.forget) m.forget();
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void InitCheatDialog(HWND d) {
  g_extras.cheat_list = GetDlgItem(d, CHEAT_LIST);
  AddCheatColumns(g_extras.cheat_list);
  FillCheatList();
}

int CheatCommand(HWND, int id) {
  if (id == CHEAT_POKE)
    PokeSelectedCheats();
  else if (id == CHEAT_OPEN)
    OpenCheatDatabaseDialog();
  else
    return 0;
  return 1;
}

void ForgetCheatList(void) { g_extras.cheat_list = nullptr; }

const ModelessDialog kCheatDialog = {&g_extras.cheats, InitCheatDialog, CheatCommand,
                                     ForgetCheatList};

INT_PTR CALLBACK CheatDialogProc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  return ModelessDialogMessage(kCheatDialog, d, message, wparam);
}

void FillMultifaceDialog(HWND d) {
  for (const MultifaceRom& r : kMultifaceRoms)
    SetDlgItemTextA(d, r.text, IsMultifaceRomLoaded(r.version) ? kRomLoaded : kRomNotLoaded);
  CheckDlgButton(d, MF_ACTIVE, IsMultifaceEnabled() ? BST_CHECKED : BST_UNCHECKED);
}

int LoadMultifaceRomOf(const MultifaceRom& r) {
  const char* name =
      RunOpenFileDialog(r.title, FILTER_ROM_DATA, 0, MediaFolder(r.kind), MediaFile(r.kind));
  if (!name) return 0;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", name);
  return MultifaceLoadRom(r.version, path);
}

int MultifaceCommand(HWND d, int id) {
  if (id == MF_ACTIVE) {
    SetMultifaceEnabled(IsDlgButtonChecked(d, MF_ACTIVE) == BST_CHECKED);
    return 1;
  }
  for (const MultifaceRom& r : kMultifaceRoms)
    if (r.button == id) {
      LoadMultifaceRomOf(r);
      FillMultifaceDialog(d);
      return 1;
    }
  return 0;
}

const ModelessDialog kMultifaceDialog = {&g_extras.multiface, FillMultifaceDialog,
                                         MultifaceCommand, nullptr};

INT_PTR CALLBACK MultifaceDialogProc(HWND d, UINT message, WPARAM wparam, LPARAM) {
  return ModelessDialogMessage(kMultifaceDialog, d, message, wparam);
}

// A modeless dialog of the program's instance without owner, shown at once; an open one is
// refreshed and brought to the front.
void ShowModeless(HWND* dialog, int resource, DLGPROC proc, void (*refresh)(HWND)) {
  if (*dialog) {
    refresh(*dialog);
    SetForegroundWindow(*dialog);
    return;
  }
  *dialog = CreateDialogParamA(HostProgramModule(), MAKEINTRESOURCEA(resource), nullptr, proc, 0);
  if (*dialog) ShowWindow(*dialog, SW_SHOW);
}

}  // namespace

// ---- Cartridges --------------------------------------------------------------------------------

int InsertCartridge(const char* path) {
  if (!path || !*path) return 0;
  RememberFolderOf(MEDIA_CARTRIDGE, path);
  if (!CartridgeLoad(path)) return 0;
  RememberFileOf(MEDIA_CARTRIDGE, path);
  return 1;
}

void InsertCartridgeDialog(void) {
  const char* name = RunOpenFileDialog("Open Cartridge", kCartridgeFilter, 1,
                                       MediaFolder(MEDIA_CARTRIDGE), MediaFile(MEDIA_CARTRIDGE));
  if (!name) return;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", name);
  if (!InsertCartridge(path)) MenuLoadError(path, kCartridgeError);
  UpdateMachineChecks();
}

void InsertSystemCartridgeCommand(void) {
  SetMediaFile(MEDIA_CARTRIDGE, nullptr);
  if (!InsertSystemCartridge()) MenuError(kSystemCartridgeMissing);
  UpdateMachineChecks();
}

// ---- Multiface ---------------------------------------------------------------------------------

int LoadMultifaceRomDialog(void) { return LoadMultifaceRomOf(kMultifaceRoms[0]); }
int LoadMultifacePlusRomDialog(void) { return LoadMultifaceRomOf(kMultifaceRoms[1]); }

void ShowMultifaceDialog(void) {
  ShowModeless(&g_extras.multiface, DIALOG_MULTIFACE, MultifaceDialogProc, FillMultifaceDialog);
}

// ---- Cheat database ----------------------------------------------------------------------------

void FreeCheatDatabase(void) {
  if (g_extras.cheat_list) SendMessageA(g_extras.cheat_list, LVM_DELETEALLITEMS, 0, 0);
  if (!g_extras.database) return;
  FreeCheatList(g_extras.database);
  free(g_extras.database);
  g_extras.database = nullptr;
}

void OpenCheatDatabaseDialog(void) {
  const char* name = RunOpenFileDialog("Open Cheat Database", kCheatFilter, 0, nullptr, nullptr);
  if (!name) return;
  char path[MAX_PATH];
  snprintf(path, sizeof path, "%s", name);
  FreeCheatDatabase();
  g_extras.database = LoadCheatDatabase(path);
  FillCheatList();
}

void ShowCheatDatabaseDialog(void) {
  ShowModeless(&g_extras.cheats, DIALOG_CHEATS, CheatDialogProc, [](HWND) { FillCheatList(); });
}

// ---- The run -----------------------------------------------------------------------------------

int ExtrasDialogMessage(MSG* msg) {
  if (g_extras.cheats && IsDialogMessageA(g_extras.cheats, msg)) return 1;
  if (g_extras.multiface && IsDialogMessageA(g_extras.multiface, msg)) return 1;
  return 0;
}

void CloseExtrasDialogs(void) {
  if (g_extras.cheats) DestroyWindow(g_extras.cheats);
  if (g_extras.multiface) DestroyWindow(g_extras.multiface);
  g_extras.cheats = g_extras.multiface = g_extras.cheat_list = nullptr;
}
