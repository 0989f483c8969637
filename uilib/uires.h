// uires.h - resource numbers of the UI class library's own resources (uilib.rc): its dialogs,
// toolbars and bitmaps, the list-control context menu with its commands, the button-text
// string and the print-preview accelerators.  Included by the library and by programs that
// link its resources.
#ifndef TB_UILIB_UIRES_H
#define TB_UILIB_UIRES_H

// Dialogs.
#define IDD_UI_30100 30100
#define IDD_UI_30105 30105
#define IDD_CHOOSE_STRING 30106
#define IDD_PREVIEW_BAR 30110
#define IDD_UI_30114 30114
#define IDD_UI_30115 30115

// Toolbars and bitmaps.
#define IDR_UI_TOOLBAR1 25301
#define IDR_UI_TOOLBAR2 25302

// The library's popup menus: 0 font sizes, 1 text editing, 2 list-control copying.
#define IDR_UI_POPUPS 25331
#define ID_FONT_LARGEST 25343
#define ID_FONT_LARGER 25344
#define ID_FONT_MEDIUM 25345
#define ID_FONT_SMALLER 25346
#define ID_FONT_SMALLEST 25347
#define ID_EDIT_COPY_CELL 25425

// "\n&OK\n&Cancel\n&Abort\n&Retry\n&Ignore\n&Yes\n&No\nCl&ose\n&Help", parts counted from 0.
#define IDS_UI_BUTTON_TEXTS 25358
#define UI_BUTTON_TEXT_OK 1
#define UI_BUTTON_TEXT_CLOSE 8

// Print-preview accelerators.
#define IDR_PREVIEW_ACCEL 30110

// Controls used by the library's windows.
#define IDC_UI_LIST 1000
#define ID_UI_APPLY_NOW 12321

#endif
