// hooks.cpp - the library's window hooks and the placement restore (see hooks.h).  Callers:
// the library's dialogs and sheets (idle updates), the frontend's dialogs (tool tips) and
// frames (placements).
#include "hooks.h"

#include "uihelpers.h"

#include <string.h>

IMPLEMENT_DYNAMIC(CxSubclassWnd, CSubclassWnd)
IMPLEMENT_DYNAMIC(CSubclassWnd2, CxSubclassWnd)

// ---------------------------------------------------------------------------------------------
// CxSubclassWnd

BOOL CxSubclassWnd::HookWindow(HWND hwnd) {
  // Only a change of state: hook while unhooked, unhook while hooked.
  if ((hwnd != nullptr) == (m_hWnd != nullptr)) return FALSE;
  // The base class does the hooking first, so OnHookWindow already finds m_hWnd set. It isn't
  // called for unhooking or after a failure.
  BOOL ok = CSubclassWnd::HookWindow(hwnd);
  if (ok && hwnd) OnHookWindow();
  return ok;
}

// FALSE tells MFC's command routing that nothing was handled here.
BOOL CxSubclassWnd::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }

// ---------------------------------------------------------------------------------------------
// CSubclassWnd2

LRESULT CParentSubclassHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return m_pOuter->ParentWindowProc(msg, wp, lp);
}

CSubclassWnd2::CSubclassWnd2() : m_pInner(nullptr), m_pOuter(this) { m_pInner = new CParentSubclassHook(this); }

CSubclassWnd2::~CSubclassWnd2() {
  // Both hooks leave their windows before the inner object is deleted, as a message to the parent
  // would otherwise reach freed memory.
  m_pInner->HookWindow((HWND) nullptr);
  CSubclassWnd::HookWindow((HWND) nullptr);
  delete m_pInner;
}

void CSubclassWnd2::OnHookWindow() {
  HWND hParent = ::GetParent(m_hWnd);
  // A window without a parent gets its own hook only.
  if (hParent) m_pInner->HookWindow(hParent);
}

LRESULT CSubclassWnd2::ParentWindowProc(UINT msg, WPARAM wp, LPARAM lp) { return m_pInner->PassOn(msg, wp, lp); }

// ---------------------------------------------------------------------------------------------
// CIdleUpdateHook

CIdleUpdateHook::~CIdleUpdateHook() {
  // The flag is a local variable of a WindowProc call that is still running. Clearing it tells
  // that call not to touch the hook any more.
  if (m_pAlive) *m_pAlive = false;
}

LRESULT CIdleUpdateHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The message runs through the chain first.  On the way its handlers may destroy the
  // window, and the owner of this hook may delete it (a modeless dialog deletes itself after
  // WM_NCDESTROY): whether to update is decided before, and the hook is touched afterwards
  // only when it still lives.
  const UINT trigger = m_nMode == IDLE_UPDATE_ON_KICKIDLE ? WM_KICKIDLE : WM_IDLEUPDATECMDUI;
  if (msg != trigger) return CxSubclassWnd::WindowProc(msg, wp, lp);
  bool alive = true;
  // Trigger messages can nest. Each call keeps the flag of the call around it, so a deletion in
  // the innermost one is passed outwards through these local copies.
  bool* pOuter = m_pAlive;
  m_pAlive = &alive;
  LRESULT r = CxSubclassWnd::WindowProc(msg, wp, lp);
  if (!alive) {
    if (pOuter) *pOuter = false;
    return r;
  }
  m_pAlive = pOuter;
  // The hook may have survived while its window did not.
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    if (m_nMode == IDLE_UPDATE_ON_KICKIDLE)
      OnKickIdle();
    else
      OnIdleUpdateCmdUI();
  }
  return r;
}

void CIdleUpdateHook::UpdateHookedWindow() {
  CWnd* pWnd = CWnd::FromHandle(m_hWnd);
  if (pWnd) pWnd->UpdateDialogControls(pWnd, m_bDisableIfNoHandler);
}

void CIdleUpdateHook::OnKickIdle() { UpdateHookedWindow(); }
void CIdleUpdateHook::OnIdleUpdateCmdUI() { UpdateHookedWindow(); }

// ---------------------------------------------------------------------------------------------
// Tool tips


LRESULT CToolTipHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp && FilterNotify(wp, reinterpret_cast<NMHDR*>(lp))) return 0;
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}

BOOL CToolTipHook::FilterNotify(WPARAM, NMHDR* pNMHDR) {
  // The control asks with the ANSI or the Unicode code, and the structures differ. The chosen code
  // decides the casts in OnNeedText.
  if (pNMHDR->code != TTN_NEEDTEXTA && pNMHDR->code != TTN_NEEDTEXTW) return FALSE;
  OnNeedText(pNMHDR);
  return TRUE;
}

void CToolTipHook::OnNeedText(NMHDR* pNMHDR) {
  UINT uFlags = pNMHDR->code == TTN_NEEDTEXTA ? reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->uFlags
                                              : reinterpret_cast<NMTTDISPINFOW*>(pNMHDR)->uFlags;
  UINT nID = (UINT)pNMHDR->idFrom;
  // With this flag idFrom carries the window handle of the control and not its id.
  if (uFlags & TTF_IDISHWND) nID = (UINT)::GetDlgCtrlID((HWND)pNMHDR->idFrom);
  CString text;
  if (!m_pOwner || !m_pOwner->GetToolTipText(nID, text)) return;
  // The local string is gone once this returns, so the tip is pointed at the buffer inside the
  // notification structure.
  if (pNMHDR->code == TTN_NEEDTEXTA)
    reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->lpszText = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR)->szText;
  else
    reinterpret_cast<NMTTDISPINFOW*>(pNMHDR)->lpszText = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR)->szText;
  SetToolTipText(pNMHDR, text);
  ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SendMessageA(pNMHDR->hwndFrom, TTM_ACTIVATE, TRUE, 0);
}

CDlgToolTips::~CDlgToolTips() { delete m_pHook; }

BOOL CDlgToolTips::Enable(CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  if (!m_pHook) m_pHook = new CToolTipHook(this);
  if (m_pHook->m_hWnd != pWnd->m_hWnd) {
    // HookWindow refuses to go from one window straight to another, so the old one is released
    // first. Calling Enable again for the same window keeps its hook.
    m_pHook->HookWindow((HWND) nullptr);
    if (!m_pHook->HookWindow(pWnd)) return FALSE;
  }
  return pWnd->EnableToolTips(TRUE);
}

BOOL CDlgToolTips::GetToolTipText(UINT nID, CString& strText) {
  if (nID == 0) return FALSE;
  // The tip is part 1 of the string resource that has the control's id. An empty part counts as no
  // tip.
  strText = LoadStringPart(nID, 1);
  return !strText.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Placements

BOOL RestoreWindowPlacement(CWindowPlacementEx* pwp, LPCSTR lpszSection, LPCSTR lpszEntry, CWnd* pWnd) {
  if (!pwp || !pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  CWindowPlacementEx wp;
  if (!wp.GetProfileWP(lpszSection, lpszEntry)) return FALSE;
  RECT screen = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  RECT clipped;
  // On a 1024x768 screen, (700,500)-(1100,800) is clipped to (700,500)-(1024,768). A rectangle
  // entirely off the screen is replaced by a 200x200 one in the corner.
  if (!::IntersectRect(&clipped, &wp.rcNormalPosition, &screen)) ::SetRect(&clipped, 0, 0, 200, 200);
  wp.rcNormalPosition = clipped;
  UINT saved = wp.showCmd;
  // The window is positioned while hidden. The caller gets the saved show command back in pwp and
  // can show the window itself; on an early return pwp stays untouched.
  wp.showCmd = SW_HIDE;
  wp.length = sizeof(WINDOWPLACEMENT);
  BOOL ok = wp.SetWindowPlacement(pWnd->m_hWnd);
  wp.showCmd = saved;
  *static_cast<WINDOWPLACEMENT*>(pwp) = wp;
  return ok;
}

BOOL SaveWindowPlacement(LPCSTR lpszSection, LPCSTR lpszEntry, CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  CWindowPlacementEx wp;
  // Nothing is written unless the placement could be read, so a failure keeps the stored one.
  if (!wp.GetWindowPlacement(pWnd->m_hWnd)) return FALSE;
  return wp.WriteProfileWP(lpszSection, lpszEntry);
}
