// subclass.h - window-procedure hooks, several per window (our stand-in for the hook kit the
// UI library builds on).  A CSubclassWnd object hooks one window; the hook added last sees a
// message first and passes it on with Default() (or the base WindowProc) to the next one, the
// last to the window's own procedure.  Any hook can be removed at any time.  At WM_NCDESTROY
// the message is passed down the whole chain first, then every hook still on the window is
// unhooked; a hook deleted while the message runs is never touched again.  ANSI window
// procedures only.  Implemented in subclass.cpp.
#ifndef TB_PIXIE_SUBCLASS_H
#define TB_PIXIE_SUBCLASS_H

#include <afxwin.h>

class CSubclassWnd : public CObject {
  DECLARE_DYNAMIC(CSubclassWnd)
 public:
  CSubclassWnd();
  ~CSubclassWnd() override;

  // Hooks the window (null: unhooks).  FALSE when nothing changed: hooking while already
  // hooked, unhooking while not hooked, or a window handle that is not a window.
  BOOL HookWindow(HWND hwnd);
  BOOL HookWindow(CWnd* pWnd) { return HookWindow(pWnd->GetSafeHwnd()); }
  BOOL IsHooked() const { return m_hWnd != nullptr; }
  HWND GetHwnd() const { return m_hWnd; }

  // The hooked window (null when not hooked).
  HWND m_hWnd;

 protected:
  // Sees every message of the hooked window; the default passes it on down the chain.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // Passes the message being handled on down the chain unchanged.
  LRESULT Default();

 private:
  CSubclassWnd* m_pNext;  // the hook below this one (older), null for the last
  friend struct CSubclassChain;
  friend LRESULT CALLBACK SubclassHookProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT SubclassCallNext(CSubclassWnd*, HWND, UINT, WPARAM, LPARAM);
};

#endif
