// hooks.h - window hooks of the UI class library over the hook kit's CSubclassWnd: a hook with
// a hooked notification and a command-routing entry (CxSubclassWnd), one that also hooks its
// window's parent (CSubclassWnd2), the idle-update hook that keeps a dialog's or a sheet's
// control states current (CIdleUpdateHook), tool-tip texts from string resources
// (CToolTipHook, CDlgToolTips), and the restore of a window placement kept in the profile.
// Used by the library's sheets and dialogs and by the frontend.  User-interface thread only.
// Implemented in hooks.cpp.
#ifndef TB_UILIB_HOOKS_H
#define TB_UILIB_HOOKS_H

#include <afxwin.h>
#include <commctrl.h>

#include "subclass.h"
#include "profile.h"

class CxSubclassWnd : public CSubclassWnd {
  DECLARE_DYNAMIC(CxSubclassWnd)
 public:
  // Acts only when the request changes the state: hooking an unhooked object or unhooking a
  // hooked one (anything else is FALSE).  After a successful hook, OnHookWindow runs.
  BOOL HookWindow(HWND hwnd);
  BOOL HookWindow(CWnd* pWnd) { return HookWindow(pWnd->GetSafeHwnd()); }
  // Called after a successful hook; does nothing here.
  virtual void OnHookWindow() {}
  // Command routing through the hook; not handled here.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // Passes a message on down the chain as the kit's default would (for owners of inner hooks).
  LRESULT PassOn(UINT msg, WPARAM wp, LPARAM lp) { return CSubclassWnd::WindowProc(msg, wp, lp); }
};

class CSubclassWnd2;

// The hook on the parent window of a CSubclassWnd2: forwards to the outer object.
class CParentSubclassHook : public CxSubclassWnd {
 public:
  explicit CParentSubclassHook(CSubclassWnd2* pOuter) : m_pOuter(pOuter) {}
  CSubclassWnd2* m_pOuter;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// A hook that also hooks the parent of its window; the parent's messages reach
// ParentWindowProc.
class CSubclassWnd2 : public CxSubclassWnd {
  DECLARE_DYNAMIC(CSubclassWnd2)
 public:
  CSubclassWnd2();
  ~CSubclassWnd2() override;
  void OnHookWindow() override;
  // Messages of the parent window; the default passes them on to the parent's chain.
  virtual LRESULT ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp);
  CParentSubclassHook* GetParentHook() { return m_pInner; }

 protected:
  CParentSubclassHook* m_pInner;  // owned
  CSubclassWnd2* m_pOuter;        // this object (the inner hook's way back)
};

// Runs the command-state update of a window's controls when the window is idle.
enum { IDLE_UPDATE_ON_KICKIDLE = 0, IDLE_UPDATE_ON_IDLEUPDATECMDUI = 1 };

class CIdleUpdateHook : public CxSubclassWnd {
 public:
  explicit CIdleUpdateHook(BOOL bDisableIfNoHandler = FALSE, int nMode = IDLE_UPDATE_ON_KICKIDLE)
      : m_bDisableIfNoHandler(bDisableIfNoHandler), m_nMode(nMode), m_pAlive(nullptr) {}
  ~CIdleUpdateHook() override;
  // The update for each mode; both run the class library's UpdateDialogControls of the
  // hooked window with the window as command target.
  virtual void OnKickIdle();
  virtual void OnIdleUpdateCmdUI();

  BOOL m_bDisableIfNoHandler;
  int m_nMode;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void UpdateHookedWindow();

 private:
  bool* m_pAlive;  // set while a message runs through the hook; cleared by the destructor
};

class CDlgToolTips;

// Answers the tool tips' text requests of the hooked window from its owner.
class CToolTipHook : public CxSubclassWnd {
 public:
  explicit CToolTipHook(CDlgToolTips* pOwner) : m_pOwner(pOwner) {}
  // TRUE when the notification is a request this hook answers (then it answers it).
  virtual BOOL FilterNotify(WPARAM wp, NMHDR* pNMHDR);
  virtual void OnNeedText(NMHDR* pNMHDR);
  CDlgToolTips* m_pOwner;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
};

// Tool tips for a dialog's controls, their texts the second parts of the string resources
// with the controls' ids ("prompt\ntip").
class CDlgToolTips {
 public:
  CDlgToolTips() : m_pHook(nullptr) {}
  virtual ~CDlgToolTips();
  // Hooks the window (creating the hook on first use) and turns its tool tips on.
  BOOL Enable(CWnd* pWnd);
  // The tip of a tool; FALSE when there is none.
  virtual BOOL GetToolTipText(UINT nID, CString& strText);
  CToolTipHook* m_pHook;  // owned
};

// A window placement as kept in the profile (all zero but the length after construction).
class CWindowPlacementEx : public CWindowPlacement {
 public:
  CWindowPlacementEx() {}
};

// Reads the placement from the profile and applies it to the window hidden (SW_HIDE), with
// the normal rectangle clipped to the screen (200 x 200 at the top-left corner when it lies
// wholly outside).  The saved show command is left in the record.  FALSE when the entry is
// missing or malformed (the window is left as it is).
BOOL RestoreWindowPlacement(CWindowPlacementEx* pwp, LPCSTR lpszSection, LPCSTR lpszEntry, CWnd* pWnd);
// Writes the window's current placement to the profile.
BOOL SaveWindowPlacement(LPCSTR lpszSection, LPCSTR lpszEntry, CWnd* pWnd);

#endif
