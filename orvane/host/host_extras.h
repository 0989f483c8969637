// The Orvane host's cartridge, Multiface and cheat commands: "Insert Cartridge..." and "Insert
// System Cartridge", the modeless dialogs 130 "Multiface Settings" and 121 "Cheat Database"
// with their file dialogs, and the loaded cheat database.  The menu's command table
// (host_menu.cpp) runs the commands, passes the dialogs' messages and ends them with the run;
// a dropped file that is no snapshot comes here as a cartridge.  Everything runs on the
// emulator's thread.
#pragma once

#include <windows.h>

// The cartridge's folder remembered, the file loaded (CartridgeLoad), its name remembered on
// success; 1 on success.
int InsertCartridge(const char* path);
// "Open Cartridge": a chosen file inserted, its failure shown, the CPC-type checks refreshed.
void InsertCartridgeDialog(void);
// The cartridge file name forgotten and the system cartridge inserted; a box says so when the
// program has none.
void InsertSystemCartridgeCommand(void);

// The Multiface ROM of the CPC (version 0) and of the CPC+ (version 1) chosen in a file
// dialog and loaded; 1 when one was loaded.
int LoadMultifaceRomDialog(void);
int LoadMultifacePlusRomDialog(void);
void ShowMultifaceDialog(void);

// "Open Cheat Database": the loaded database freed and the list emptied, the chosen file
// loaded and listed.
void OpenCheatDatabaseDialog(void);
void ShowCheatDatabaseDialog(void);
// Frees the loaded cheat database (the list of dialog 121 is emptied first).
void FreeCheatDatabase(void);

// 1 when the message belonged to dialog 121 or 130 (and was handled).
int ExtrasDialogMessage(MSG* msg);
// Destroys dialogs 121 and 130 (the main window's end and the run's end).
void CloseExtrasDialogs(void);
