// resource.h - numbers of tarnbox.exe's own resources (tarnbox.rc): the icon, the strings, the
// dialogs of the start-up and emulator settings pages with their controls, and the zip and ROM
// resources.  Included by the resource script and by the frontend's windows.
#ifndef TARNBOX_RESOURCE_H
#define TARNBOX_RESOURCE_H

// Icon and strings.
#define IDI_TARNWICK 1110
#define IDS_APP_TITLE 57344        // "Tarnwick", the class library's application title
#define IDS_TOOL_OPTIONS 1194      // the Tools page's option texts, one per line
#define IDS_DIZ_LABELS 1191        // the labels of "file_id.diz", one per line
#define IDS_SHEET_CAPTION 1110     // "%s %d.%d": the main sheet's caption
#define IDS_DUNMERE 1111           // the Dunmere browser's name (field 0)
#define IDS_ABOUT_ITEM 1180        // "&About..." of the system menu
#define IDS_GAME_COLUMNS 1193      // the game database's column labels, one per line

// Menus.
#define IDR_GAME_LIST_MENU 1000    // popup 0: the game list's context menu
#define ID_GAME_RUN 1220
#define ID_GAME_PROPERTIES 25361
#define ID_GAME_COPY_CELL 25425

// The Dunmere browser: template string, menu, accelerators and tool bar 1111; the picture
// pane's context menu is popup 1 of menu 1000.
#define IDR_DUNMERE 1111
#define IDS_DUNMERE_POSITION 25410 // "%4d / %4d": the list position in the status bar
#define ID_DUNMERE_POSITION 25410  // its status-bar pane
#define ID_DUNMERE_OPTIONS 1221
#define ID_DUNMERE_FULLSCREEN 25426
#define ID_DUNMERE_BACKGROUND 32777
#define ID_DUNMERE_DEFAULT_FONT 32778
#define ID_DUNMERE_ZOOM_IN 58117
#define ID_DUNMERE_ZOOM_OUT 58118

// Zip resources (type "zip").
#define IDR_ZIP_HELP 1050          // the help pages, first page index.htm
#define IDR_ZIP_TEMPLATE 1051      // the empty game database TARNBOX.DBF
// The built-in disk's files are the "zip" resource named "TARNBOX"; the ROM images are
// resources of type "ROM" named AMSDOS, CPC464, CPC664, CPC6128, PROTEXT and UTOPIA.

// Dialogs.
#define IDD_SETUP_PAGE 1200        // the main sheet's Setup page
#define IDD_TOOLS_PAGE 1201        // the main sheet's Tools page
#define IDD_SETTINGS_PAGE 1203     // the main sheet's Settings page
#define IDD_RUN_FILE_PAGE 30117    // the run-file page: runnable files and the startup command
#define IDD_OPTIONS_PAGE 1204      // the emulator Options page
#define IDD_ORVANE_SETTINGS 1212   // the in-process Windows emulator's settings page
#define IDD_ROM_SETTINGS 30116     // ROM slots of one emulator
#define IDD_SOLVIND_SETTINGS 30118 // the in-process SDL emulator's settings page

// Controls shared by several pages.
#define IDC_ROM_LIST 1000
#define IDC_FOLDER 1001
#define IDC_FLAG 1011
#define IDC_BROWSE_FOLDER 1025
#define IDC_AUTHOR 1028
#define IDC_LABEL_OUTPUT 1040
#define IDC_LABEL_TEMP 1041
#define IDC_INSTALL_PROTEXT 3
#define IDC_RADIO_FIRST 2010
#define IDC_RADIO_SECOND 2011
#define IDC_VIDEO_FIRST 40136      // radio group: Low, High, Higher, Console

// The Setup page's own controls.
#define IDC_MODE_EMULATOR 2010     // radio group: run emulator, run tool, settings
#define IDC_MODE_TOOL 2012
#define IDC_MODE_SETTINGS 2013
#define IDC_SETUP_LABEL 1010
#define IDC_DRIVE_CHECK0 1020      // "Drive &A:", "Drive &B:"
#define IDC_DRIVE_CHECK1 1021
#define IDC_DRIVE_FIELD0 1100      // drive combos
#define IDC_DRIVE_FIELD1 1101
#define IDC_DRIVE_BROWSE0 1070     // their "..." buttons
#define IDC_DRIVE_BROWSE1 1071

// The Tools page's controls.
#define IDC_TOOL_OPTIONS 1000
#define IDC_TOOL_INPUT0 1080       // combos 1080 to 1083, outputs 1090 to 1092
#define IDC_TOOL_OUTPUT0 1090
#define IDC_TOOL_BROWSE_IN0 1150   // buttons 1150 to 1153, outputs 1160 to 1162
#define IDC_TOOL_BROWSE_OUT0 1160

// The run-file page's controls.
#define IDC_RUN_FILES 1000
#define IDC_RUN_COMMAND 1001
#define IDC_RUN_FILES_LABEL 1020

// The emulator page's per-slot controls (slot order 0 to 7).
#define IDC_EMU_RADIO0 1170        // radios 1170 to 1177
#define IDC_EMU_PROGRAM0 1130      // combos 1130 to 1133 (slots 0 to 3)
#define IDC_EMU_PROGRAM4 1136      // combo of slot 4
#define IDC_EMU_TEXT5 1135         // texts of slots 5, 6 and 7
#define IDC_EMU_TEXT6 1134
#define IDC_EMU_TEXT7 1137
#define IDC_EMU_BROWSE0 1140       // browse buttons 1140 to 1146 (slots 0 to 6)
#define IDC_EMU_BROWSE7 1154
#define IDC_EMU_SETUP0 1147        // Setup... buttons 1147 to 1153 (slots 0 to 6)
#define IDC_EMU_SETUP7 1155

#endif
