// abouthooks.h - hooks for the frontend's top-level windows: CAboutCommandHook turns the About
// command (menu command 57664 and the system-menu item 0xE140) into a modal about box of a
// class the caller names, or the library's generic one; CAppDialog makes a dialog or property
// sheet act as the application's main window (icons, the minimised icon, the drag icon, the
// system-menu About, forgetting the main window when it goes).  RunModalObject runs a dialog
// or sheet object modally and deletes it.  Used by the main sheet and the browser frame.
// User-interface thread only.  Implemented in abouthooks.cpp.
#ifndef TB_UILIB_ABOUTHOOKS_H
#define TB_UILIB_ABOUTHOOKS_H

#include <afxwin.h>

#include "hooks.h"

#define ID_UI_APP_ABOUT 57664
#define ID_UI_SC_ABOUT 0xE140

class CAboutCommandHook : public CxSubclassWnd {
 public:
  CAboutCommandHook(LPCSTR lpszText, HMODULE hModule, CRuntimeClass* pAboutClass)
      : m_pAboutClass(pAboutClass), m_hModule(hModule), m_strText(lpszText ? lpszText : "") {}
  // The About command's state update: always enabled.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // An object of the named class, or a generic about box with the text and the module.
  virtual CObject* CreateAboutBox();
  virtual void ShowAbout();

  CRuntimeClass* m_pAboutClass;  // may be null
  HMODULE m_hModule;
  CString m_strText;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Hooks the window; null when hooking fails.  The hook is the caller's.
CAboutCommandHook* HookAboutCommand(CWnd* pWnd, LPCSTR lpszText, HMODULE hModule, CRuntimeClass* pAboutClass);

// Runs a dialog or property sheet modally with the parent (when given) and deletes it; any
// other object is deleted without running and gives IDCANCEL.
INT_PTR RunModalObject(CObject* pObject, CWnd* pParent);

class CAppDialog : public CxSubclassWnd {
  DECLARE_DYNAMIC(CAppDialog)
 public:
  explicit CAppDialog(HICON hIcon = nullptr) : m_hIcon(hIcon) {}
  HICON m_hIcon;  // not owned

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Hooks the window; null when hooking fails.  The hook is the caller's.
CAppDialog* HookAppDialog(CWnd* pWnd, HICON hIcon);

#endif
