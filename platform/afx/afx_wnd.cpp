// afx_wnd.cpp - the heart of the window classes: handle maps (permanent and temporary),
// the window procedure that routes messages into message maps, window creation through a CBT
// hook, command routing and probing, reflection of child notifications, command-state updates
// (CCmdUI, UpdateDialogControls), modal loops and tool tips.  Everything runs on the one
// user-interface thread; the state below is that thread's.
#include <stdio.h>

#include <unordered_map>
#include <vector>

#include "afxwin.h"
#include "afxcmn.h"
#include "afxdlgs.h"
#include "afxpriv.h"

namespace {

// Per-thread state of the window classes (one user-interface thread).
struct ThreadState {
  // Permanent entries point at objects that the program owns. Attach adds them and Detach takes
  // them out, and a lookup here comes before one in the temporary map.
  std::unordered_map<HWND, CWnd*> permWnd;
  // Temporary wrappers are owned by this map: FromHandle makes one for a window without an object,
  // and DeleteTempMap deletes it, so a pointer from here must not be kept past the next cleanup.
  std::unordered_map<HWND, CWnd*> tempWnd;
  std::unordered_map<HMENU, CMenu*> permMenu;
  std::unordered_map<HMENU, CMenu*> tempMenu;
  std::unordered_map<HGDIOBJ, CGdiObject*> permGdi;
  std::unordered_map<HGDIOBJ, CGdiObject*> tempGdi;
  std::unordered_map<HDC, CDC*> permDC;
  std::unordered_map<HDC, CDC*> tempDC;
  // Nesting depth of AfxLockTempMaps. The temporary maps are emptied only when an unlock finds or
  // brings it to zero.
  int tempLock = 0;
  // Installed on first use by AfxHookWindowCreate and then left in place. While pWndInit is null
  // the hook merely passes calls along.
  HHOOK hHookCbt = nullptr;
  // The object waiting for its window. It is set just before the create call and cleared by the
  // hook as soon as it takes a window for it.
  CWnd* pWndInit = nullptr;
  // The message being handled now, kept by AfxCallWndProc. Default and the reflection functions
  // read their parameters from here, not from a handler's arguments.
  MSG lastSent = {};
  // Notifications sent to this window are swallowed in OnCommand and OnNotify while it is set.
  HWND hLockoutNotifyWindow = nullptr;
  // Created by the first EnableToolTips(TRUE) and shared by the windows that turn tips on later.
  CToolTipCtrl* pToolTip = nullptr;
  HWND hToolTipOwner = nullptr;
  CWnd* pLastNcDestroyed = nullptr;  // the last object let go of at WM_NCDESTROY (may be deleted)
};

// The state is built on first use, so static objects in other files can reach it whatever the
// order of initialisation. It is a plain static without locking and relies on there being one
// user-interface thread.
ThreadState& TS() {
  static ThreadState s;
  return s;
}

}  // namespace

// The pointer leads to the live record, not to a copy. A nested message overwrites the contents
// and they are put back when it returns, so a caller that needs the values for longer must copy
// them.
const MSG* PASCAL CWnd::GetCurrentMessage() { return &TS().lastSent; }

// While a window exchanges its data, the notifications its controls send (EN_CHANGE while a
// text is set) are not routed to its handlers.
HWND AfxSetLockoutNotifyWindow_(HWND hWnd) {
  // The earlier window is returned so that nested exchanges can put it back. Passing null ends the
  // lockout.
  HWND old = TS().hLockoutNotifyWindow;
  TS().hLockoutNotifyWindow = hWnd;
  return old;
}

// ---------------------------------------------------------------------------------------------
// Message-map search and command dispatch.

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  // The root of the map chain: a single end mark as its entry list and a null base function, which
  // is what stops the walks in OnCmdMsg and OnWndMsg.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

// Virtual, so a walk starts at the map of the object's real class and moves towards this root.
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// Linear search in which the first match wins, so an earlier entry hides a later one for the same
// message, code and id. The id test is an inclusive range: an entry from 100 to 109 takes both 100
// and 109, and a single-id entry has equal ends.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID) {
  for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
    // Code and message must match exactly, while the id may fall anywhere in the range of the
    // entry.
    if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
      return lpEntry;
  }
  // Null tells the caller to go on with the map of the base class.
  return nullptr;
}

// Calls a command, update or notification handler through a member pointer cast to the type that
// nSig names. The signature must agree with the real handler, because nothing at run time checks
// it. The result tells the router whether the message counts as handled.
BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                       AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (pHandlerInfo) {  // a probe: report the handler, run nothing
    pHandlerInfo->pTarget = pTarget;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  // Handlers that return nothing count as having handled the message. The BOOL forms replace this
  // value with their own answer.
  BOOL bResult = TRUE;
  switch (nSig) {
    case AfxSigCmd_v:
      (pTarget->*pfn)();
      break;
    case AfxSigCmd_b:
      // A FALSE from the handler is passed up as not handled, which lets the caller offer the
      // command to another target.
      bResult = (pTarget->*AfxMsgFn<BOOL (CCmdTarget::*)()>(pfn))();
      break;
    case AfxSigCmd_RANGE:
      (pTarget->*AfxMsgFn<void (CCmdTarget::*)(UINT)>(pfn))(nID);
      // The range forms get the id as well, since one handler serves several commands and must
      // tell them apart.
      break;
    case AfxSigCmd_EX:
      bResult = (pTarget->*AfxMsgFn<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
      break;
    case AfxSigCmdUI: {
      CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
      // Cleared before the call so that a value left by an earlier handler cannot count. If this
      // handler sets the flag, the result becomes FALSE and the caller may look further; the flag
      // is then cleared again for the next user of the object.
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*AfxMsgFn<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
      bResult = !pCmdUI->m_bContinueRouting;
      pCmdUI->m_bContinueRouting = FALSE;
      break;
    }
    case AfxSigCmdUI_RANGE: {
      CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
      pCmdUI->m_bContinueRouting = FALSE;
      (pTarget->*AfxMsgFn<void (CCmdTarget::*)(CCmdUI*, UINT)>(pfn))(pCmdUI, nID);
      bResult = !pCmdUI->m_bContinueRouting;
      pCmdUI->m_bContinueRouting = FALSE;
      break;
    }
    case AfxSigNotify_v: {
      // For the notification signatures pExtra must be an AFX_NOTIFY, as OnNotify and
      // ReflectChildNotify build it. The handler writes its answer through pResult, apart from
      // whether the message was handled.
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*AfxMsgFn<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
      break;
    }
    case AfxSigNotify_b: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      bResult = (pTarget->*AfxMsgFn<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR, pNotify->pResult);
      break;
    }
    case AfxSigNotify_RANGE: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      (pTarget->*AfxMsgFn<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR, pNotify->pResult);
      break;
    }
    case AfxSigNotify_EX: {
      AFX_NOTIFY* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
      bResult = (pTarget->*AfxMsgFn<BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(pfn))(nID, pNotify->pNMHDR,
                                                                                      pNotify->pResult);
      break;
    }
    default:
      // A signature unknown here counts as not handled and no function is called.
      bResult = FALSE;
      break;
  }
  (void)nCode;
  return bResult;
}

// Searches the maps of this one object, from its own class to the root. The first matching entry
// ends the search even when its handler returns FALSE, so a base-class entry for the same command
// is then not tried. Overrides extend the route to further objects.
BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // nCode: CN_COMMAND, CN_UPDATE_COMMAND_UI, a control code (WM_COMMAND) or
  // MAKELONG(code, message) for notifications and reflected messages.
  UINT nMsg = 0;
  UINT code = (UINT)nCode;
  // The update code is kept whole, because splitting it would turn its high word into a message
  // number. Other codes carry the message in the high word: NM_CLICK (-2) packed with WM_NOTIFY
  // (0x004E) arrives as 0x004EFFFE and is looked up as message 0x004E with code 0xFFFE.
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  // Plain control codes have a zero high word. EN_CHANGE (0x0300) is thus looked up as WM_COMMAND
  // with code 0x0300, and update requests use WM_COMMAND too.
  if (nMsg == 0) nMsg = WM_COMMAND;
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(pMap->lpEntries, nMsg, code, nID);
    if (e) return AfxDispatchCmdMsg(this, nID, (int)code, e->pfn, pExtra, e->nSig, pHandlerInfo);
  }
  return FALSE;
}

// With an application object the change is handed to its DoWaitCursor as a step: 1 to begin, -1 to
// end, 0 to restore. Without one the cursor is set directly and nothing is counted.
void CCmdTarget::BeginWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(1); else ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
}
void CCmdTarget::EndWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(-1); else ::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
}
// Without an application object there is no record of a wait in progress, so nothing is done.
void CCmdTarget::RestoreWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->DoWaitCursor(0);
}

// Constructor and destructor send the matching 1 and -1, so the wait cursor lasts as long as the
// object's scope, also when the function returns early.
CWaitCursor::CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : (void)::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT)); }
CWaitCursor::~CWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : (void)::SetCursor(::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW)); }
void CWaitCursor::Restore() { if (AfxGetApp()) AfxGetApp()->DoWaitCursor(0); }

// ---------------------------------------------------------------------------------------------
// CCmdUI.

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_pParentMenu(nullptr),
      m_bEnableChanged(FALSE), m_bContinueRouting(FALSE), m_nIndexMax(0) {}

// Acts on a menu item by position or on a control, depending on which pointer is set. An item that
// stands for a popup is left alone, yet the change is still recorded.
void CCmdUI::Enable(BOOL bOn) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther) {
    HWND h = m_pOther->m_hWnd;
    // Disabling the control with the focus first moves the focus on, as a dialog would.
    if (!bOn && ::GetFocus() == h) {
      // Moving the focus must come before the disabling, or the keyboard focus would stay on a
      // control that no longer takes input.
      HWND hParent = ::GetParent(h);
      if (hParent) ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
    }
    ::EnableWindow(h, bOn);
  }
  // Set for enabling as well as disabling. DoUpdate reads it as a sign that a handler has decided
  // the state, and then leaves out its own automatic disabling.
  m_bEnableChanged = TRUE;
}

// Any nonzero value ticks a menu item, while a button receives the number itself, so 2 can give a
// three-state box its undetermined state.
void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu) {
    if (!m_pSubMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther) {
    // The control is asked first whether it is a button, since BM_SETCHECK has no meaning for
    // other window classes.
    if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON) m_pOther->SendMessage(BM_SETCHECK, nCheck);
  }
}

void CCmdUI::SetRadio(BOOL bOn) {
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // A round mark instead of the tick.
    MENUITEMINFOA mii = {};
    mii.cbSize = sizeof(mii);
    mii.fMask = MIIM_FTYPE | MIIM_STATE;
    // The current type and state are read first and written back with one bit changed in each, so
    // that the item's other flags survive.
    if (!::GetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii)) return;
    mii.fType = bOn ? (mii.fType | MFT_RADIOCHECK) : (mii.fType & ~MFT_RADIOCHECK);
    mii.fState = bOn ? (mii.fState | MFS_CHECKED) : (mii.fState & ~MFS_CHECKED);
    ::SetMenuItemInfoA(m_pMenu->m_hMenu, m_nIndex, TRUE, &mii);
  } else {
    SetCheck(bOn ? 1 : 0);
  }
}

// A null text is treated as an empty one. A menu item is rewritten with its old state, and a
// control is written to only when its text differs.
void CCmdUI::SetText(LPCSTR lpszText) {
  if (!lpszText) lpszText = "";
  if (m_pMenu) {
    if (m_pSubMenu) return;
    // ModifyMenu sets the state anew, so the present flags are fetched and passed back; otherwise
    // a greyed or ticked item would lose its mark. The content-type bits are removed because the
    // item becomes a string.
    UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION);
    state &= ~(MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR);
    m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, lpszText);
  } else if (m_pOther) {
    char buf[512];
    int n = ::GetWindowTextA(m_pOther->m_hWnd, buf, (int)sizeof(buf));
    // Equal text is not set again, which spares a repaint on repeated updates. A length of 511
    // fills the 512-byte buffer and may be a cut text, so the comparison cannot be relied on and
    // the text is set anyway.
    if (n >= (int)sizeof(buf) - 1 || strcmp(buf, lpszText) != 0) ::SetWindowTextA(m_pOther->m_hWnd, lpszText);
  }
}

// Runs the update handler for m_nID and, on request, disables the item when no handler exists for
// its command. The fields naming the item must be filled in beforehand. The return value reports
// the update handler alone, not the automatic disabling.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  // Zero marks separators and controls without an id, and 0xFFFF is the usual id of static
  // controls. Neither can be routed, so they are reported as done.
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;  // no command id
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    // The non-null info turns this into a probe: the search reports a handler but does not run the
    // command. An item with a command handler and no update handler therefore keeps its present
    // state.
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    if (!bHandler) Enable(FALSE);
  }
  return bResult;
}

// ---------------------------------------------------------------------------------------------
// Handle maps.

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
// These wrappers hold special insert-after values, not real windows. They are put in no map, and
// the destructor tests for them by value.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// m_pfnSuper stays null until the window is subclassed. Until then DefWindowProc goes to the
// system's default procedure.
CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0), m_hWndOwner(nullptr) {}

// Stores the handle without registering it, so messages do not reach this object and its
// destructor does not destroy the window. Attach is needed for both.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd), m_pfnSuper(nullptr), m_nFlags(0), m_nModalResult(0), m_hWndOwner(nullptr) {}

// Destroys the window only if the permanent map names this very object. Temporary wrappers and
// plain handle holders just go away and leave their window alive.
CWnd::~CWnd() {
  // The z-order constants are not in any map.
  if (m_hWnd && m_hWnd != HWND_TOP && m_hWnd != HWND_BOTTOM && m_hWnd != HWND_TOPMOST && m_hWnd != HWND_NOTOPMOST) {
    ThreadState& ts = TS();
    auto it = ts.permWnd.find(m_hWnd);
    if (it != ts.permWnd.end() && it->second == this) {
      // A window object that dies before its window: destroy the window (its procedure will
      // no longer find the object).
      HWND h = m_hWnd;
      // Erased before DestroyWindow, because the derived parts of the object are already gone. The
      // messages sent during destruction must not find it and call into its message map.
      ts.permWnd.erase(it);
      // The former procedure is put back so that the control's own class can free its data during
      // destruction. If another party has replaced the procedure since, it is left in place.
      if (m_pfnSuper && (WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) == AfxWndProc)
        ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
      m_hWnd = nullptr;
      ::DestroyWindow(h);
    }
  }
}

// Uses find instead of the index operator, which would add a null entry for each unknown window.
// Null means that no program object is attached.
CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  ThreadState& ts = TS();
  auto it = ts.permWnd.find(hWnd);
  return it == ts.permWnd.end() ? nullptr : it->second;
}

// Gives the attached object if there is one, otherwise a temporary wrapper that is made once and
// reused. The result is null only for a null handle. The handle is not checked, so a wrapper does
// not prove that the window exists.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* p = FromHandlePermanent(hWnd)) return p;
  ThreadState& ts = TS();
  auto it = ts.tempWnd.find(hWnd);
  if (it != ts.tempWnd.end()) return it->second;
  CWnd* p = new CWnd;
  p->m_hWnd = hWnd;
  ts.tempWnd[hWnd] = p;
  return p;
}

// Ends the life of the temporary window wrappers, so pointers obtained from FromHandle for windows
// without an object are dangling afterwards.
void PASCAL CWnd::DeleteTempMap() {
  ThreadState& ts = TS();
  for (auto& kv : ts.tempWnd) {
    // With the handle cleared first, the destructor takes the wrapper for an empty object and does
    // not look at the window.
    kv.second->m_hWnd = nullptr;
    delete kv.second;
  }
  ts.tempWnd.clear();
}

// Ties an existing window to this object, which must not hold one yet. It changes the map alone:
// messages arrive here only after the window procedure is replaced too, as SubclassWindow does.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew || m_hWnd) return FALSE;
  ThreadState& ts = TS();
  m_hWnd = hWndNew;
  ts.permWnd[hWndNew] = this;
  // A temporary object for the same window is dropped now that a permanent one exists.
  auto it = ts.tempWnd.find(hWndNew);
  if (it != ts.tempWnd.end()) {
    // The handle is cleared before the delete for the same reason as in DeleteTempMap. Pointers to
    // the old wrapper are no longer valid from here on.
    it->second->m_hWnd = nullptr;
    delete it->second;
    ts.tempWnd.erase(it);
  }
  return TRUE;
}

// Breaks the tie without destroying the window and hands the handle back to the caller. The map
// entry is removed only when it is this object's own. Calling it on an empty object returns null.
HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (h) {
    ThreadState& ts = TS();
    auto it = ts.permWnd.find(h);
    if (it != ts.permWnd.end() && it->second == this) ts.permWnd.erase(it);
  }
  m_hWnd = nullptr;
  return h;
}

// Takes over an existing window in a fixed order: attach, tell the object, then replace the
// procedure. AfxWndProc looks the window up in the permanent map, so it must not be installed
// before the object is there.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  // Called while the old procedure is still in place, with m_hWnd already valid.
  PreSubclassWindow();
  WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
  // The old procedure is where DefWindowProc sends unhandled messages. Had the window used
  // AfxWndProc already, storing it would make that call return here without end, so m_pfnSuper
  // then stays as it was.
  if (old != AfxWndProc) *GetSuperWndProcAddr() = old;
  return TRUE;
}

// A missing control gives FALSE and leaves the object unattached.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND h = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
  return h ? SubclassWindow(h) : FALSE;
}

// The procedure must be put back while m_hWnd is still known, hence before Detach. The window
// lives on and its handle is returned.
HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  return Detach();
}

// Holds off the deletion of temporary wrappers. Locks nest, and each needs its own
// AfxUnlockTempMaps.
void AfxLockTempMaps() { ++TS().tempLock; }

// Returns TRUE only when the maps were emptied. After two locks, the first unlock brings the count
// from 2 to 1 and returns FALSE; the second reaches 0 and cleans up if asked to.
BOOL AfxUnlockTempMaps(BOOL bDeleteTemps) {
  ThreadState& ts = TS();
  // An unlock without a lock leaves the count at zero instead of making it negative, which would
  // upset later nesting.
  if (ts.tempLock > 0) --ts.tempLock;
  if (ts.tempLock == 0 && bDeleteTemps) {
    CWnd::DeleteTempMap();
    CMenu::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    CImageList::DeleteTempMap();
    return TRUE;
  }
  return FALSE;
}

// The menu, GDI and DC maps follow the window map's pattern.
CMenu* PASCAL CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  ThreadState& ts = TS();
  auto it = ts.permMenu.find(hMenu);
  if (it != ts.permMenu.end()) return it->second;
  auto jt = ts.tempMenu.find(hMenu);
  if (jt != ts.tempMenu.end()) return jt->second;
  CMenu* p = new CMenu;
  p->m_hMenu = hMenu;
  ts.tempMenu[hMenu] = p;
  return p;
}

// The handle is cleared before the delete, so the destructor of the wrapper finds no menu to act
// on and the real menu stays alive.
void PASCAL CMenu::DeleteTempMap() {
  ThreadState& ts = TS();
  for (auto& kv : ts.tempMenu) {
    kv.second->m_hMenu = nullptr;
    delete kv.second;
  }
  ts.tempMenu.clear();
}

// Unlike the window version this leaves an existing temporary wrapper in its map. Lookups prefer
// the permanent entry, so the wrapper is merely hidden until the next cleanup.
BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  TS().permMenu[hMenu] = this;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h) {
    auto& m = TS().permMenu;
    auto it = m.find(h);
    if (it != m.end() && it->second == this) m.erase(it);
  }
  m_hMenu = nullptr;
  return h;
}

// Detaching first removes the map entry before the handle dies. A stale entry would otherwise
// answer for a new menu that happens to get the same handle value.
BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  return ::DestroyMenu(Detach());
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject) {
  if (!hObject) return nullptr;
  ThreadState& ts = TS();
  auto it = ts.permGdi.find(hObject);
  if (it != ts.permGdi.end()) return it->second;
  auto jt = ts.tempGdi.find(hObject);
  if (jt != ts.tempGdi.end()) return jt->second;
  CGdiObject* p = new CGdiObject;
  p->m_hObject = hObject;
  ts.tempGdi[hObject] = p;
  return p;
}

// Leaves the real fonts, pens and bitmaps alone. Wrapper pointers must not be used afterwards.
void PASCAL CGdiObject::DeleteTempMap() {
  ThreadState& ts = TS();
  for (auto& kv : ts.tempGdi) {
    kv.second->m_hObject = nullptr;  // temporaries never delete the object they wrap
    delete kv.second;
  }
  ts.tempGdi.clear();
}

// Refused if the object already holds a handle, because overwriting it would lose the old one and
// leave its map entry behind.
BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  TS().permGdi[hObject] = this;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) {
    auto& m = TS().permGdi;
    auto it = m.find(h);
    if (it != m.end() && it->second == this) m.erase(it);
  }
  m_hObject = nullptr;
  return h;
}

// Takes the entry out of the map before deleting, since the system may give the same handle value
// to a later object.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  return ::DeleteObject(Detach());
}

CDC* PASCAL CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  ThreadState& ts = TS();
  auto it = ts.permDC.find(hDC);
  if (it != ts.permDC.end()) return it->second;
  auto jt = ts.tempDC.find(hDC);
  if (jt != ts.tempDC.end()) return jt->second;
  CDC* p = new CDC;
  // Output and attribute queries go to the same device context in a wrapper, so both handles are
  // set alike, and both are cleared together later.
  p->m_hDC = p->m_hAttribDC = hDC;
  ts.tempDC[hDC] = p;
  return p;
}

void PASCAL CDC::DeleteTempMap() {
  ThreadState& ts = TS();
  for (auto& kv : ts.tempDC) {
    kv.second->m_hDC = kv.second->m_hAttribDC = nullptr;
    delete kv.second;
  }
  ts.tempDC.clear();
}

BOOL CDC::Attach(HDC hDC) {
  if (!hDC || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = hDC;
  TS().permDC[hDC] = this;
  return TRUE;
}

// Clears the attribute handle along with the output handle, so queries cannot go to a context this
// object has let go of.
HDC CDC::Detach() {
  HDC h = m_hDC;
  if (h) {
    auto& m = TS().permDC;
    auto it = m.find(h);
    if (it != m.end() && it->second == this) m.erase(it);
  }
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

// Gives the device context back to the system, and deletes pDC if it is a temporary wrapper. The
// caller must not use the pointer after this.
int CWnd::ReleaseDC(CDC* pDC) {
  if (!pDC) return 0;
  // Copied first, because pDC may be deleted before the system call needs the handle.
  HDC h = pDC->m_hDC;
  // A temporary wrapper is dropped at once, so a later DC with the same handle gets a fresh one.
  ThreadState& ts = TS();
  auto it = ts.tempDC.find(h);
  if (it != ts.tempDC.end() && it->second == pDC) {
    ts.tempDC.erase(it);
    pDC->m_hDC = pDC->m_hAttribDC = nullptr;
    delete pDC;
  }
  return ::ReleaseDC(m_hWnd, h);
}

// ---------------------------------------------------------------------------------------------
// Window creation: the CBT hook attaches the window that is being created to pWndInit and
// routes its messages through AfxWndProc from the first one on.

static LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  // The hook runs inside CreateWindowEx before the window receives its first message. Attaching
  // and replacing the procedure here is what lets an object see WM_NCCREATE and WM_CREATE.
  ThreadState& ts = TS();
  if (code == HCBT_CREATEWND && ts.pWndInit) {
    HWND hWnd = (HWND)wParam;
    CWnd* pWnd = ts.pWndInit;
    // A property page waits for its dialog window: comctl32 arms the hook in the page
    // callback, and nothing else may be taken for the page meanwhile.
    if (pWnd->IsKindOf(RUNTIME_CLASS(CPropertyPage))) {
      char cls[16];
      // A class name too long for the 16-byte buffer is cut and cannot equal the short dialog
      // class name. Any other window is passed on, and the page goes on waiting.
      if (!::GetClassNameA(hWnd, cls, (int)sizeof(cls)) || strcmp(cls, "#32770") != 0)
        return ::CallNextHookEx(ts.hHookCbt, code, wParam, lParam);
    }
    // Cleared before anything else runs. The object's own code may create further windows, such as
    // child controls, and these must not be attached to the same object.
    ts.pWndInit = nullptr;
    // A window that already has an object keeps it. Otherwise the steps and their order are those
    // of SubclassWindow.
    if (!CWnd::FromHandlePermanent(hWnd) && pWnd->Attach(hWnd)) {
      pWnd->PreSubclassWindow();
      WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
      if (old != AfxWndProc) *pWnd->GetSuperWndProcAddr() = old;
    }
  }
  return ::CallNextHookEx(ts.hHookCbt, code, wParam, lParam);
}

// Arms the hook for the next window created on this thread. The create call should follow at once,
// and AfxUnhookWindowCreate after it, or an unrelated window would be attached to pWnd.
void AfxHookWindowCreate(CWnd* pWnd) {
  ThreadState& ts = TS();
  if (!ts.hHookCbt) ts.hHookCbt = ::SetWindowsHookExA(WH_CBT, AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
  ts.pWndInit = pWnd;
}

// Returns FALSE when the object was still waiting, which means that the hook took no window for
// it.
BOOL AfxUnhookWindowCreate() {
  ThreadState& ts = TS();
  BOOL wasPending = ts.pWndInit != nullptr;
  ts.pWndInit = nullptr;
  // The hook stays installed for the thread; it acts only while a window is pending.
  return !wasPending;
}

// An already registered class counts as success, so callers may register the same class again. Its
// attributes are not compared with the ones asked for.
BOOL AfxRegisterClass(WNDCLASSA* lpWndClass) {
  WNDCLASSA wc;
  if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &wc)) return TRUE;
  return ::RegisterClassA(lpWndClass) != 0;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // One class per distinct set of attributes; the names live as long as the process.
  static std::vector<char*> names;
  // The attributes form the name, so equal requests give equal names. With 16-digit pointers the
  // longest is 4 + 16 + 1 + 8 + 1 + 16 + 1 + 16 + 1 + 16 = 80 characters, which fits in 96.
  char name[96];
  HINSTANCE hInst = AfxGetInstanceHandle();
  snprintf(name, sizeof(name), "Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor, (void*)hbrBackground,
           (void*)hIcon);
  for (char* n : names)
    if (strcmp(n, name) == 0) return n;
  WNDCLASSA wc = {};
  wc.style = nClassStyle;
  // This becomes the former procedure when the creation hook puts AfxWndProc in its place, so
  // unhandled messages end at the system default.
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = hInst;
  wc.hIcon = hIcon;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.lpszClassName = name;
  if (!AfxRegisterClass(&wc)) return nullptr;
  // The name buffer is on the stack, so a heap copy is returned. It is not freed, as callers and
  // later requests go on using the pointer.
  char* keep = _strdup(name);
  names.push_back(keep);
  return keep;
}

// The place where a derived class changes style, class or size before creation. FALSE stops the
// creation. The default fills in a window class only when none is named.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  if (!cs.lpszClass) {
    // CS_DBLCLKS is needed for the window to get double-click messages. The brush is given as a
    // system colour number plus one, the form that window classes expect.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                       (HBRUSH)(COLOR_WINDOW + 1));
  }
  return TRUE;
}

// Creates the window for this object with the hook armed, so that the object is attached during
// the call and not after it. On FALSE a class that deletes itself in PostNcDestroy may already be
// gone, and the caller must not touch it.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // One object holds one window at a time.
  if (m_hWnd) return FALSE;
  CREATESTRUCTA cs = {};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    // No window exists, so no WM_NCDESTROY will come. The cleanup is called by hand to let objects
    // that delete themselves do so, and nothing of the object is used after it.
    PostNcDestroy();
    return FALSE;
  }
  ThreadState& ts = TS();
  // Reset so that a match after the call can only stem from this creation and not from an earlier
  // object at the same address.
  ts.pLastNcDestroyed = nullptr;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Disarms the hook in case creation failed before it ran. Otherwise the next window on the
  // thread would be given to this object.
  AfxUnhookWindowCreate();
  if (!hWnd) {
    // The window may have been attached and destroyed again (OnCreate answered -1): then the
    // object was let go of at WM_NCDESTROY and may be deleted already (frames and views
    // delete themselves), so it is not touched.
    if (ts.pLastNcDestroyed == this) return FALSE;
    if (m_hWnd) Detach();
    return FALSE;
  }
  if (!m_hWnd) {  // not caught by the hook (should not happen): attach late
    SubclassWindow(hWnd);
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  // Turns the corners into a size: left 10, top 20, right 110, bottom 70 gives a window of 100 by
  // 50 at (10, 20). For a child window the menu argument carries the control id.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext) {
  // WS_CHILD is forced here, so this form does not make top-level windows; CreateEx does.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

// For an attached object WM_NCDESTROY arrives within the system call, and PostNcDestroy may delete
// the object there.
BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Looked up before the call, since the map entry is gone afterwards. When an object was
  // attached, no member is touched after DestroyWindow because this may have been deleted.
  CWnd* pPerm = FromHandlePermanent(m_hWnd);
  HWND h = m_hWnd;
  BOOL ok = ::DestroyWindow(h);
  // A window that is not ours (temporary object) keeps nothing; ours was detached at
  // WM_NCDESTROY.
  if (!pPerm) m_hWnd = nullptr;
  return ok;
}

// ---------------------------------------------------------------------------------------------
// The window procedure.

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam) {
  ThreadState& ts = TS();
  // Sending a message from within a handler comes back through here. The outer message is saved
  // and restored, so that Default called after such a nested send still passes on the right one.
  MSG old = ts.lastSent;
  ts.lastSent.hwnd = hWnd;
  ts.lastSent.message = nMsg;
  ts.lastSent.wParam = wParam;
  ts.lastSent.lParam = lParam;
  LRESULT r = pWnd->WindowProc(nMsg, wParam, lParam);
  // A class that handled WM_NCDESTROY without the base handler still lets go of the window.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
    ts.pLastNcDestroyed = pWnd;
    pWnd->Detach();
    pWnd->PostNcDestroy();
  }
  ts.lastSent = old;
  return r;
}

// The one window procedure of attached windows. A window without a permanent object, for instance
// after WM_NCDESTROY, gets the default treatment; no temporary wrapper is made for it.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  return AfxCallWndProc(pWnd, hWnd, message, wParam, lParam);
}

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  (void)wParam;
  (void)lParam;
  if (message == WM_INITDIALOG) {
    // A property page whose creation was not caught by the hook attaches now: its page
    // record (lParam) names the object.
    if (!CWnd::FromHandlePermanent(hWnd) && lParam) {
      const PROPSHEETPAGEA* psp = (const PROPSHEETPAGEA*)lParam;
      // lParam is whatever the creator of the dialog passed. The procedure, the flag and the
      // callback must match before it is taken for a page record whose own lParam is a
      // CPropertyPage.
      if (psp->pfnDlgProc == AfxDlgProc && (psp->dwFlags & PSP_USECALLBACK) && psp->pfnCallback == AfxPropPageCallback) {
        CPropertyPage* pPage = (CPropertyPage*)psp->lParam;
        // Set before subclassing, so it already holds when the page's first messages arrive.
        pPage->m_bFirstSetActive = TRUE;
        pPage->SubclassWindow(hWnd);
      }
    }
    // Reached through CDialog::HandleInitDialog's Default: the object's OnInitDialog decides.
    CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hWnd));
    return pDlg ? pDlg->OnInitDialog() : TRUE;
  }
  // FALSE leaves the message to the dialog manager. The real handling takes place in the message
  // map, which AfxWndProc consults before this procedure is reached.
  return FALSE;
}

// Offers the message to the maps first and falls back to the former procedure. An override sees
// the message before any map entry does.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

// For a subclassed control the former procedure does the control's real work. CallWindowProc is
// used because the stored value may be a handle and not a plain function address.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived. Changing a handler's by-value arguments has no effect on
// it, whereas changes made to a structure behind lParam are seen.
LRESULT CWnd::Default() {
  const MSG& m = TS().lastSent;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Calls one window-message handler with the parameters cracked for its signature.
static BOOL DispatchWndMsg(CWnd* self, const AFX_MSGMAP_ENTRY* e, UINT message, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult) {
  AFX_PMSG pfn = e->pfn;
  LRESULT r = 0;
  // The halves are taken as signed, because points left of or above the origin are negative. For
  // lParam 0x0010FFF6 the low half gives x = -10 and the high half y = 16.
  CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
  switch (e->nSig) {
    case AfxSig_lwl:
      r = (self->*AfxMsgFn<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(pfn))(wParam, lParam);
      break;
    case AfxSig_vv:
      (self->*AfxMsgFn<void (CWnd::*)()>(pfn))();
      break;
    case AfxSig_bv:
      r = (self->*AfxMsgFn<BOOL (CWnd::*)()>(pfn))();
      break;
    case AfxSig_is:
      r = (self->*AfxMsgFn<int (CWnd::*)(LPCREATESTRUCT)>(pfn))((LPCREATESTRUCT)lParam);
      break;
    case AfxSig_bD:
      r = (self->*AfxMsgFn<BOOL (CWnd::*)(CDC*)>(pfn))(CDC::FromHandle((HDC)wParam));
      break;
    case AfxSig_vwww:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT, UINT)>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwp:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, CPoint)>(pfn))((UINT)wParam, pt);
      break;
    case AfxSig_vwii:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, int, int)>(pfn))((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam));
      break;
    case AfxSig_vii:
      (self->*AfxMsgFn<void (CWnd::*)(int, int)>(pfn))((short)LOWORD(lParam), (short)HIWORD(lParam));
      break;
    case AfxSig_vWp:
      (self->*AfxMsgFn<void (CWnd::*)(CWnd*, CPoint)>(pfn))(CWnd::FromHandle((HWND)wParam), pt);
      break;
    case AfxSig_vwWb:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, CWnd*, BOOL)>(pfn))(LOWORD(wParam), CWnd::FromHandle((HWND)lParam),
                                                               (BOOL)HIWORD(wParam));
      break;
    case AfxSig_vwl:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, LPARAM)>(pfn))((UINT)wParam, lParam);
      break;
    case AfxSig_vW:
      (self->*AfxMsgFn<void (CWnd::*)(CWnd*)>(pfn))(CWnd::FromHandle((HWND)wParam));
      break;
    case AfxSig_vb:
      (self->*AfxMsgFn<void (CWnd::*)(BOOL)>(pfn))((BOOL)wParam);
      break;
    case AfxSig_vh:
      (self->*AfxMsgFn<void (CWnd::*)(HDROP)>(pfn))((HDROP)wParam);
      break;
    case AfxSig_hDWw: {
      // The seven colour messages are consecutive, so the distance from the first is the control
      // type: the message box gives 0 and WM_CTLCOLORSTATIC gives 6.
      UINT nCtlType = message - WM_CTLCOLORMSGBOX;
      r = (LRESULT)(self->*AfxMsgFn<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(pfn))(CDC::FromHandle((HDC)wParam),
                                                                             CWnd::FromHandle((HWND)lParam), nCtlType);
      break;
    }
    case AfxSig_hv:
      r = (LRESULT)(self->*AfxMsgFn<HCURSOR (CWnd::*)()>(pfn))();
      break;
    case AfxSig_vwwW:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT, CScrollBar*)>(pfn))(
          LOWORD(wParam), HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam));
      break;
    case AfxSig_vww:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT)>(pfn))(LOWORD(wParam), HIWORD(wParam));
      break;
    case AfxSig_iwWw:
      r = (self->*AfxMsgFn<int (CWnd::*)(UINT, CListBox*, UINT)>(pfn))(
          LOWORD(wParam), (CListBox*)CWnd::FromHandle((HWND)lParam), HIWORD(wParam));
      break;
    case AfxSig_iww:
      r = (self->*AfxMsgFn<int (CWnd::*)(UINT, UINT)>(pfn))(LOWORD(wParam), HIWORD(wParam));
      break;
    case AfxSig_vwR:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, LPRECT)>(pfn))((UINT)wParam, (LPRECT)lParam);
      // The handler returns nothing, but the sender expects TRUE as a sign that the rectangle was
      // processed. The owner-draw cases below answer likewise.
      r = TRUE;
      break;
    case AfxSig_vMMI:
      (self->*AfxMsgFn<void (CWnd::*)(MINMAXINFO*)>(pfn))((MINMAXINFO*)lParam);
      break;
    case AfxSig_vbdw:
      (self->*AfxMsgFn<void (CWnd::*)(BOOL, DWORD)>(pfn))((BOOL)wParam, (DWORD)lParam);
      break;
    case AfxSig_vp:
      (self->*AfxMsgFn<void (CWnd::*)(UINT_PTR)>(pfn))((UINT_PTR)wParam);
      break;
    case AfxSig_vbw:
      (self->*AfxMsgFn<void (CWnd::*)(BOOL, UINT)>(pfn))((BOOL)wParam, (UINT)lParam);
      break;
    case AfxSig_vDI:
      (self->*AfxMsgFn<void (CWnd::*)(int, LPDRAWITEMSTRUCT)>(pfn))((int)wParam, (LPDRAWITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_vMI:
      (self->*AfxMsgFn<void (CWnd::*)(int, LPMEASUREITEMSTRUCT)>(pfn))((int)wParam, (LPMEASUREITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_iCI:
      r = (self->*AfxMsgFn<int (CWnd::*)(int, LPCOMPAREITEMSTRUCT)>(pfn))((int)wParam, (LPCOMPAREITEMSTRUCT)lParam);
      break;
    case AfxSig_vDEL:
      (self->*AfxMsgFn<void (CWnd::*)(int, LPDELETEITEMSTRUCT)>(pfn))((int)wParam, (LPDELETEITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_vDIr:
      (self->*AfxMsgFn<void (CWnd::*)(LPDRAWITEMSTRUCT)>(pfn))((LPDRAWITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_vMIr:
      (self->*AfxMsgFn<void (CWnd::*)(LPMEASUREITEMSTRUCT)>(pfn))((LPMEASUREITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_iCIr:
      r = (self->*AfxMsgFn<int (CWnd::*)(LPCOMPAREITEMSTRUCT)>(pfn))((LPCOMPAREITEMSTRUCT)lParam);
      break;
    case AfxSig_vDELr:
      (self->*AfxMsgFn<void (CWnd::*)(LPDELETEITEMSTRUCT)>(pfn))((LPDELETEITEMSTRUCT)lParam);
      r = TRUE;
      break;
    case AfxSig_bWww:
      r = (self->*AfxMsgFn<BOOL (CWnd::*)(CWnd*, UINT, UINT)>(pfn))(CWnd::FromHandle((HWND)wParam), LOWORD(lParam),
                                                                   HIWORD(lParam));
      break;
    case AfxSig_vMwb:
      (self->*AfxMsgFn<void (CWnd::*)(CMenu*, UINT, BOOL)>(pfn))(CMenu::FromHandle((HMENU)wParam), LOWORD(lParam),
                                                                 (BOOL)HIWORD(lParam));
      break;
    case AfxSig_vwwh:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, UINT, HMENU)>(pfn))(LOWORD(wParam), HIWORD(wParam), (HMENU)lParam);
      break;
    case AfxSig_lwwM:
      r = (self->*AfxMsgFn<LRESULT (CWnd::*)(UINT, UINT, CMenu*)>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                                                       CMenu::FromHandle((HMENU)lParam));
      break;
    case AfxSig_wv:
      r = (self->*AfxMsgFn<UINT (CWnd::*)()>(pfn))();
      break;
    case AfxSig_bwsp: {
      r = (self->*AfxMsgFn<BOOL (CWnd::*)(UINT, short, CPoint)>(pfn))(LOWORD(wParam), (short)HIWORD(wParam), pt);
      break;
    }
    case AfxSig_vws:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, LPCSTR)>(pfn))((UINT)wParam, (LPCSTR)lParam);
      break;
    case AfxSig_vPOS:
      (self->*AfxMsgFn<void (CWnd::*)(WINDOWPOS*)>(pfn))((WINDOWPOS*)lParam);
      break;
    case AfxSig_wp:
      r = (self->*AfxMsgFn<LRESULT (CWnd::*)(CPoint)>(pfn))(pt);
      break;
    case AfxSig_vwwx:
      (self->*AfxMsgFn<void (CWnd::*)(UINT, LPARAM)>(pfn))(LOWORD(wParam), lParam);
      break;
    // An unknown signature calls nothing. OnWndMsg then goes on searching instead of treating the
    // message as handled.
    default:
      return FALSE;
  }
  *pResult = r;
  return TRUE;
}

// Finds the handler for a window message. Commands and notifications branch off to their own
// routing; the rest are looked up from the most derived map to the root. FALSE means that
// WindowProc has to call the default procedure. pResult may be null.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* pNMHDR = (NMHDR*)lParam;
    // Checked here because OnNotify uses the header and the sender's handle without a test of its
    // own.
    if (pNMHDR && pNMHDR->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
      if (pResult) *pResult = lResult;
      return TRUE;
    }
    return FALSE;
  }
  // All colour messages go to the one WM_CTLCOLOR entry.
  UINT nLookup = message;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) nLookup = 0x0019;
  for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
      // The number of a registered message is known only at run time, so the entry stores the
      // address of the variable that holds it. The message must lie in the registered range first,
      // so a variable that is still zero matches nothing.
      if (e->nMessage == 0xC000) {  // registered message: nSig holds the variable
        if (message >= 0xC000 && *(UINT*)e->nSig == message) {
          lResult = (this->*AfxMsgFn<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
          if (pResult) *pResult = lResult;
          return TRUE;
        }
        continue;
      }
      // An id or code marks an entry for commands or notifications. Plain window-message entries
      // have zero in both.
      if (e->nMessage != nLookup || e->nID != 0 || e->nCode != 0) continue;
      // Handled apart from the dispatcher because the brush handle itself is the message result.
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC && e->nSig == AfxSig_hDWw) {
        HBRUSH hbr = (this->*AfxMsgFn<HBRUSH (CWnd::*)(CDC*, CWnd*, UINT)>(e->pfn))(
            CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), message - WM_CTLCOLORMSGBOX);
        if (pResult) *pResult = (LRESULT)hbr;
        return TRUE;
      }
      if (DispatchWndMsg(this, e, message, wParam, lParam, &lResult)) {
        if (pResult) *pResult = lResult;
        return TRUE;
      }
    }
  }
  return FALSE;
}

// Routes menu, accelerator and control commands. TRUE ends the matter, also when the command was
// swallowed on purpose; FALSE lets WindowProc pass the message to the default procedure.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    // Menu or accelerator: make sure the command is not disabled before routing it.
    if (nCode == 0 || nCode == 1) {
      CCmdUI state;
      state.m_nID = nID;
      state.m_pOther = nullptr;
      struct CTestCmdUI : CCmdUI {
        // Starts as enabled, so a command without an update handler goes through. The overrides
        // only record the answer, as there is no item on the screen to change.
        BOOL m_bEnabled = TRUE;
        void Enable(BOOL bOn) override {
          m_bEnabled = bOn;
          m_bEnableChanged = TRUE;
        }
        void SetCheck(int) override {}
        void SetRadio(BOOL) override {}
        void SetText(LPCSTR) override {}
      } test;
      test.m_nID = nID;
      OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &test, nullptr);
      if (!test.m_bEnabled) return TRUE;  // disabled: eaten
    }
    // An accelerator's code 1 is replaced, so it finds the same map entry as the menu command
    // does.
    nCode = CN_COMMAND;
  } else {
    if (TS().hLockoutNotifyWindow == m_hWnd) return TRUE;
    // Reflect the notification to the control first.
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
    // Without an id there is nothing to match in a message map.
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The counterpart of OnCommand for WM_NOTIFY, with the same order: lockout, then the sending
// control itself, then this window's command route. The handler's answer comes back through
// pResult.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  HWND hWndCtrl = pNMHDR->hwndFrom;
  // The id is the sending window's own control id (a tool tip's idFrom may be a handle).
  UINT nID = (UINT)::GetDlgCtrlID(hWndCtrl);
  if (TS().hLockoutNotifyWindow == m_hWnd) return TRUE;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify;
  notify.pResult = pResult;
  notify.pNMHDR = pNMHDR;
  // The code is cut to 16 bits and the message goes above it; OnCmdMsg takes the two apart again.
  return OnCmdMsg(nID, (int)MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

// Offers the parent's current message to the child that caused it. Only a permanent object can
// have handlers of its own, so other children give FALSE and the parent carries on.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (!pWnd) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  // The record still holds the message that the parent received. For that reason the function
  // works only while the parent is handling it.
  const MSG& m = TS().lastSent;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::SendChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return OnChildNotify(message, wParam, lParam, pResult);
}

// Virtual, so a control class can deal with its own notifications here before the reflected map
// entries are searched.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Repeats a parent's message in the control's own maps under a number raised by WM_REFLECT_BASE,
// which keeps it apart from the same message sent to the control itself. TRUE means that the
// control has dealt with it.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      // The qualified call avoids overrides of OnCmdMsg, which might pass the message on to other
      // objects. The id is 0 because the control is looking in its own map.
      if (CCmdTarget::OnCmdMsg(0, (int)MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      NMHDR* pNMHDR = (NMHDR*)lParam;
      AFX_NOTIFY notify;
      // Gives the handler a place to write its result even when the caller did not ask for one.
      LRESULT dummy = 0;
      notify.pResult = pResult ? pResult : &dummy;
      notify.pNMHDR = pNMHDR;
      return CCmdTarget::OnCmdMsg(0, (int)MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The reflected colour entry receives the control type in lParam.
        for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap;
             pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
          for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            // Reflected colour handlers have a signature without the control pointer, since the
            // control is the object itself. That is why they are found by this loop and not by
            // OnWndMsg.
            if (e->nMessage == 0x0019 + WM_REFLECT_BASE && e->nSig == AfxSig_hDw) {
              HBRUSH hbr = (this->*AfxMsgFn<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(CDC::FromHandle((HDC)wParam),
                                                                                 message - WM_CTLCOLORMSGBOX);
              if (!hbr) return FALSE;  // no brush: the parent's handling goes on
              if (pResult) *pResult = (LRESULT)hbr;
              return TRUE;
            }
          }
        }
      }
      return FALSE;
  }
}

// ---------------------------------------------------------------------------------------------
// Default handlers.

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_CTLCOLOR()
  ON_WM_COMPAREITEM()
  ON_WM_DELETEITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_VKEYTOITEM()
  ON_WM_CHARTOITEM()
  ON_WM_NCDESTROY()
  ON_WM_PARENTNOTIFY()
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// These plain handlers give derived classes a base version to call. Default sends the original
// message on, so an override that leaves the call out suppresses the standard behaviour. Most are
// absent from CWnd's own map and run when a derived class lists them.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }
void CWnd::OnEnterMenuLoop(BOOL) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return (HCURSOR)Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
LRESULT CWnd::OnMenuChar(UINT, UINT, CMenu*) { return Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSettingChange(UINT, LPCSTR) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSysColorChange() { Default(); }
BOOL CWnd::OnQueryNewPalette() { return (BOOL)Default(); }
void CWnd::OnPaletteChanged(CWnd*) { Default(); }

void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
  // Only creation and destruction carry a child handle in lParam. For mouse messages it holds a
  // position, which must not be taken for a window.
  if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) && ReflectLastMsg((HWND)lParam)) return;
  Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT lResult;
  // The control is asked first. lResult is read only when reflection reports success; a control
  // that gives no brush leaves the choice to the default procedure.
  if (pWnd && pWnd->m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult)) return (HBRUSH)lResult;
  return (HBRUSH)Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // A window's own scroll bar sends no handle, so the pointer is null and the default applies. A
  // scroll bar control gets its message back through reflection.
  if (pScrollBar && ReflectLastMsg(pScrollBar->GetSafeHwnd())) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  if (pScrollBar && ReflectLastMsg(pScrollBar->GetSafeHwnd())) return;
  Default();
}

int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT lResult;
  // The list box may answer for itself, and its result goes back to the system unchanged.
  if (pListBox && ReflectLastMsg(pListBox->GetSafeHwnd(), &lResult)) return (int)lResult;
  return (int)Default();
}

int CWnd::OnCharToItem(UINT, CListBox* pListBox, UINT) {
  LRESULT lResult;
  if (pListBox && ReflectLastMsg(pListBox->GetSafeHwnd(), &lResult)) return (int)lResult;
  return (int)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // For a menu item the structure's window field holds the menu handle, so it is looked up in the
  // menu maps and drawn by the menu object instead of being reflected.
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    CMenu* pMenu = CMenu::FromHandle((HMENU)lpDrawItemStruct->hwndItem);
    if (pMenu) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
  if (lpMeasureItemStruct->CtlType != ODT_MENU) {
    // This structure has no window handle, unlike the one for drawing, so the control is found
    // through its id.
    HWND hChild = ::GetDlgItem(m_hWnd, nIDCtl);
    if (hChild && ReflectLastMsg(hChild)) return;
  }
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct) {
  LRESULT lResult;
  if (ReflectLastMsg(lpCompareItemStruct->hwndItem, &lResult)) return (int)lResult;
  return (int)Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct) {
  if (ReflectLastMsg(lpDeleteItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnNcDestroy() {
  // Pass the message on, put back the procedure we replaced, detach, and let the object
  // clean up after itself (PostNcDestroy may delete it).
  ThreadState& ts = TS();
  // The tip owner must not outlive its window, as the handle value may be reused.
  if (ts.hToolTipOwner == m_hWnd) ts.hToolTipOwner = nullptr;
  // Done first, while the former procedure and the handle are still in place, so that the
  // control's own class receives its last message.
  Default();
  // Needs m_hWnd, hence before Detach. A procedure installed over ours by someone else is not
  // disturbed.
  if (m_pfnSuper && (WNDPROC)::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == AfxWndProc)
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
  m_pfnSuper = nullptr;
  if (CWinThread* pThread = AfxGetThread()) {
    // The thread's pointers to this object are cleared so they do not dangle once PostNcDestroy
    // has deleted it.
    if (pThread->m_pMainWnd == this) pThread->m_pMainWnd = nullptr;
    if (pThread->m_pActiveWnd == this) pThread->m_pActiveWnd = nullptr;
  }
  Detach();
  // Recorded before PostNcDestroy, because this may be deleted in there. CreateEx compares the
  // address to learn that its object is gone.
  ts.pLastNcDestroyed = this;
  PostNcDestroy();
}

// Updates the items just before the popup is shown. The system menu is left to the system. CWnd's
// own map has no entry for this, so it runs for classes that route the message here.
void CWnd::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL bSysMenu) {
  Default();
  if (bSysMenu || !pMenu) return;
  // Update every item of the popup through the command routing (the class library's way).
  CCmdUI state;
  state.m_pMenu = pMenu;
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID((int)state.m_nIndex);
    if (state.m_nID == 0) continue;  // separator
    if (state.m_nID == (UINT)-1) {   // a popup: its first item stands for it
      CMenu* pSub = pMenu->GetSubMenu((int)state.m_nIndex);
      if (!pSub || (state.m_nID = pSub->GetMenuItemID(0)) == 0 || state.m_nID == (UINT)-1) continue;
      state.m_pSubMenu = pSub;
      // FALSE keeps a popup from being greyed for want of a handler. While m_pSubMenu is set, the
      // update functions do not touch the item itself.
      state.DoUpdate(this, FALSE);
      state.m_pSubMenu = nullptr;
    } else {
      state.m_pSubMenu = nullptr;
      // Ids from 0xF000 up belong to system commands, which the system handles without a map
      // entry, so they are not disabled automatically.
      state.DoUpdate(this, state.m_nID < 0xF000);
    }
    UINT nCount = pMenu->GetMenuItemCount();  // a handler may have changed the menu
    if (nCount < state.m_nIndexMax) {
      // Moves the index back by the number of items removed. With five items and one removed at
      // index 2, the index becomes 1 and the loop step returns it to 2, where the former fourth
      // item now stands. Items still bearing the id just handled are skipped.
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID((int)state.m_nIndex) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = nCount;
  }
}

// ---------------------------------------------------------------------------------------------
// Various window members.

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLongPtrA(hWnd, GWL_STYLE);
  // Bits are removed before others are added, so a bit named in both ends up set. Style 0x5 with
  // 0x4 removed and 0x2 added gives 0x3.
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongPtrA(hWnd, GWL_STYLE, (LONG_PTR)dwNewStyle);
  // The window keeps its size, place and order. A caller who changes border styles passes
  // SWP_FRAMECHANGED here, because the system does not recompute the frame by itself. With zero
  // flags the call is left out.
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD dwStyle = (DWORD)::GetWindowLongPtrA(hWnd, GWL_EXSTYLE);
  DWORD dwNewStyle = (dwStyle & ~dwRemove) | dwAdd;
  // FALSE says that nothing changed, not that the call failed. The window is not redrawn then.
  if (dwStyle == dwNewStyle) return FALSE;
  ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, (LONG_PTR)dwNewStyle);
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

void CWnd::GetWindowText(CString& rString) const {
  // The length may come out larger than the real text, so the string is closed at the count
  // actually copied. The size passed includes one more place for the terminator.
  int n = ::GetWindowTextLengthA(m_hWnd);
  LPSTR p = rString.GetBuffer(n);
  int got = ::GetWindowTextA(m_hWnd, p, n + 1);
  rString.ReleaseBuffer(got < 0 ? 0 : got);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
  // Emptied first, so a missing control gives an empty string and 0 instead of the caller's old
  // text.
  rString.Empty();
  HWND h = ::GetDlgItem(m_hWnd, nID);
  if (!h) return 0;
  CWnd::FromHandle(h)->GetWindowText(rString);
  return rString.GetLength();
}

// Tests the ids from first to last, both included, and returns the first checked one. Zero means
// that none is checked, so the group must use consecutive nonzero ids.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id)) return id;
  return 0;
}

// A rectangle is laid out as two points, so each corner is converted by itself; the second lies
// one POINT further on.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, (LPPOINT)lpRect);
  ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, (LPPOINT)lpRect);
  ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
}

// Grows a client rectangle to the outer one for the window's present styles. No room is added for
// a menu.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, GetExStyle());
}

// Climbs as long as the window is a child. The style test is needed because GetParent gives the
// owner of a popup, and the walk would otherwise go past a dialog to the window behind it.
CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd;
  HWND p;
  while ((::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(h)) != nullptr) h = p;
  return CWnd::FromHandle(h);
}

// Follows owner links instead of parents, so a dialog opened from another dialog leads back to the
// window at the start of the chain.
CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd, o;
  while ((o = ::GetWindow(h, GW_OWNER)) != nullptr) h = o;
  return CWnd::FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const {
  if (!m_hWnd) return nullptr;
  HWND h = m_hWnd, p;
  while ((::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(h)) != nullptr) h = p;
  return CWnd::FromHandle(h);
}

CFrameWnd* CWnd::GetParentFrame() const {
  if (!m_hWnd) return nullptr;
  // The nearest ancestor that is a frame window object.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    // Only permanent objects can be frames of the program. The search starts above this window, so
    // a frame does not find itself, and it crosses from a popup to its owner.
    if (CFrameWnd* p = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(h))) return p;
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  if (!m_hWnd) return nullptr;
  // Here the window itself may be the starting frame. The loop then climbs from a frame inside
  // another to the outermost one.
  CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(m_hWnd));
  if (!pFrame) pFrame = GetParentFrame();
  while (pFrame) {
    CFrameWnd* pUp = pFrame->GetParentFrame();
    if (!pUp) break;
    pFrame = pUp;
  }
  return pFrame;
}

// Finds a proper owner for a dialog or message box, using the main window when no parent is given.
// It may also disable the top window, and the caller must enable the one returned in pWndTop when
// the dialog ends.
CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  HWND hWnd = pParent->GetSafeHwnd();
  if (!hWnd) {
    CWnd* pMain = AfxGetMainWnd();
    hWnd = pMain->GetSafeHwnd();
  }
  // The owner is a top-level window; the top window disabled by a modal state is returned too.
  while (hWnd && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD)) hWnd = ::GetParent(hWnd);
  HWND hTop = hWnd;
  if (hTop) {
    HWND t;
    while ((t = ::GetParent(hTop)) != nullptr) hTop = t;
  }
  if (pWndTop) *pWndTop = nullptr;
  // Without a named parent the most recently active popup becomes the owner, so the new window
  // appears above a dialog that is already open.
  if (!pParent && hWnd) hWnd = ::GetLastActivePopup(hWnd);
  // Disables only a window that is enabled now and is not the owner itself. Otherwise pWndTop
  // stays null, and the caller does not enable something that had been disabled for another
  // reason.
  if (pWndTop && hTop && ::IsWindowEnabled(hTop) && hTop != hWnd) {
    *pWndTop = hTop;
    ::EnableWindow(hTop, FALSE);
  }
  return CWnd::FromHandle(hWnd);
}

// Centres on the given window, else on the owner or, for a child, on the parent. A top-level
// window stays within the monitor's work area in screen coordinates, and a child within its
// parent's client area.
void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  DWORD style = GetStyle();
  HWND hCenter = pAlternateOwner->GetSafeHwnd();
  if (!hCenter) hCenter = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  RECT rcDlg, rcArea, rcCenter;
  ::GetWindowRect(m_hWnd, &rcDlg);
  if (!(style & WS_CHILD)) {
    // A hidden or minimised owner has no useful position, so the work area takes its place as the
    // centre.
    if (hCenter && (!::IsWindowVisible(hCenter) || ::IsIconic(hCenter))) hCenter = nullptr;
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    // The monitor of the owner is chosen, which brings the window up on the screen where the user
    // is working.
    HMONITOR hMon = ::MonitorFromWindow(hCenter ? hCenter : m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (::GetMonitorInfoA(hMon, &mi)) rcArea = mi.rcWork; else ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
    if (hCenter) ::GetWindowRect(hCenter, &rcCenter); else rcCenter = rcArea;
  } else {
    HWND hParent = ::GetParent(m_hWnd);
    ::GetClientRect(hParent, &rcArea);
    if (hCenter) ::GetClientRect(hCenter, &rcCenter); else rcCenter = rcArea;
    // The centre window may be another one than the parent, so its rectangle is moved into the
    // parent's coordinates before the two are compared.
    if (hCenter) ::MapWindowPoints(hCenter, hParent, (LPPOINT)&rcCenter, 2);
    ::MapWindowPoints(hParent, nullptr, (LPPOINT)&rcDlg, 2);
    ::MapWindowPoints(nullptr, hParent, (LPPOINT)&rcDlg, 2);
  }
  int w = rcDlg.right - rcDlg.left, h = rcDlg.bottom - rcDlg.top;
  // The middle of the target less half the size: a target from 0 to 1000 and a width of 300 give
  // 500 - 150 = 350.
  int x = (rcCenter.left + rcCenter.right) / 2 - w / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - h / 2;
  // The right edge is corrected before the left. A window wider than the area therefore starts at
  // the left edge, where its caption begins.
  if (x + w > rcArea.right) x = rcArea.right - w;
  if (x < rcArea.left) x = rcArea.left;
  if (y + h > rcArea.bottom) y = rcArea.bottom - h;
  if (y < rcArea.top) y = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

void PASCAL CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                           BOOL bOnlyPerm) {
  // Sends to the direct children in z-order and, with bDeep, goes down into each child's own
  // children after the child itself.
  for (HWND hChild = ::GetTopWindow(hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if (bOnlyPerm) {
      // The permanent form calls the object directly instead of sending, so windows without an
      // object are passed over. AfxCallWndProc still sets the current message, which Default
      // depends on.
      if (CWnd* p = FromHandlePermanent(hChild)) AfxCallWndProc(p, hChild, message, wParam, lParam);
    } else {
      ::SendMessageA(hChild, message, wParam, lParam);
    }
    if (bDeep && ::GetTopWindow(hChild)) SendMessageToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  // The size and mask are filled in here, so the caller may pass an uninitialised structure. On
  // return only the fields chosen by nMask are meaningful.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  if (!lpszCaption) lpszCaption = AfxGetAppName();
  return ::MessageBoxA(GetSafeHwnd(), lpszText, lpszCaption, nType);
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg) {
  // The mouse is watched for tips before the message is dispatched. FALSE means that the message
  // has not been consumed and goes on.
  if (m_nFlags & WF_TOOLTIPS) FilterToolTipMessage(pMsg);
  return FALSE;
}

// Gives the target window and then its parents the chance to consume a message before dispatch.
// The innermost window comes first, and windows without a permanent object are skipped.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    // Tested after the call, so the stop window itself takes part.
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Command states of dialog controls.

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  CCmdUI state;
  CWnd wndTemp;  // stands for each control in turn; never in a map
  for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    // One wrapper serves the children in turn, which avoids a map entry for each. A handler must
    // not keep m_pOther, as it names the next control a moment later.
    wndTemp.m_hWnd = hChild;
    state.m_nID = (UINT)::GetDlgCtrlID(hChild);
    state.m_pOther = &wndTemp;
    // A reflected update handler in the control itself comes first.
    if (CWnd* pWnd = FromHandlePermanent(hChild)) {
      if (pWnd->CCmdTarget::OnCmdMsg(0, (int)MAKELONG(0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state, nullptr))
        continue;
    }
    // Then a handler in this window.
    if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    // Only push-button-type controls are disabled for want of a handler.
    BOOL bDisable = bDisableIfNoHndler;
    if (bDisable) {
      if (!(::SendMessageA(hChild, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        bDisable = FALSE;
      } else {
        // The low four bits hold the button type. Check boxes, radio buttons and group boxes often
        // have no command handler and are left enabled, while a plain push button (0) or default
        // button (1) can be disabled.
        UINT nStyle = (UINT)(::GetWindowLongPtrA(hChild, GWL_STYLE) & 0x0F);
        if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_RADIOBUTTON || nStyle == BS_3STATE ||
            nStyle == BS_AUTO3STATE || nStyle == BS_GROUPBOX || nStyle == BS_AUTORADIOBUTTON)
          bDisable = FALSE;
      }
    }
    state.DoUpdate(pTarget, bDisable);
  }
  // Leaves the wrapper empty before its destructor runs, since it does not own the last child.
  wndTemp.m_hWnd = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Modal loops: our own loop so that WM_KICKIDLE reaches the window while the queue is empty
// and every message passes PreTranslateMessage.

int CWnd::RunModalLoop(DWORD dwFlags) {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  // Showing is put off until the queue is empty, so the window appears once its start-up messages
  // are done. A window that is already visible is left as it is.
  BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
  HWND hWndParent = ::GetParent(m_hWnd);
  m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
  MSG msg;
  for (;;) {
    // The idle phase lasts while the queue stays empty and the window still wants idle time.
    // PM_NOREMOVE only looks, so a waiting message is left for the pump.
    while (bIdle && !::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (bShowIdle) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // The count is zero just once in each idle period, so the parent hears of it once and not at
      // each round.
      if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
        ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
      // The window gets a rising count and answers nonzero to be called again. A zero answer, or
      // idle messages being turned off, ends the phase, and the loop then waits in the pump.
      if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
      if (!ContinueModal()) goto ExitModal;
    }
    do {
      if (!AfxPumpMessage()) {
        // The quit message has been taken from the queue, so it is posted again for the outer
        // loops, which must end too. The -1 sets this apart from a result given to EndModalLoop.
        AfxPostQuitMessage(0);
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
        return -1;
      }
      if (bShowIdle && (TS().lastSent.message == 0x118 || TS().lastSent.message == WM_SYSKEYDOWN)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
        bShowIdle = FALSE;
      }
      // Tested after each message and not just once per batch, so nothing more is dispatched after
      // the handler that ended the loop.
      if (!ContinueModal()) goto ExitModal;
      CWinThread* pThread = AfxGetThread();
      MSG* pCur = pThread ? &pThread->m_msgCur : nullptr;
      // Messages that the thread does not count as idle messages leave the idle state alone, which
      // avoids endless idle rounds. Without a thread object each message starts a new idle period.
      if (!pCur || pThread->IsIdleMessage(pCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
ExitModal:
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

// The result is stored before the flag is cleared. The loop notices the change after the current
// message or idle step, so the code following this call still runs.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    // The empty message posted next wakes a pump that is waiting on an empty queue; without it the
    // loop could sit there until some other message came. A second call changes the result alone.
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Tool tips: one tool-tip control per thread, owned by the window that enabled tips; the
// control asks for texts with TTN_NEEDTEXT, which the owner's message map answers.

BOOL CWnd::EnableToolTips(BOOL bEnable) {
  if (bEnable) m_nFlags |= WF_TOOLTIPS; else m_nFlags &= ~WF_TOOLTIPS;
  ThreadState& ts = TS();
  if (!bEnable) {
    // Turning tips off for this window leaves the shared control alive, as other windows may use
    // it.
    if (ts.hToolTipOwner == m_hWnd) ts.hToolTipOwner = nullptr;
    return TRUE;
  }
  if (!ts.pToolTip) ts.pToolTip = new CToolTipCtrl;
  // True on the first call and again after the control's window has gone. The control object is
  // reused and only its window is created anew.
  if (!ts.pToolTip->m_hWnd) {
    if (!ts.pToolTip->Create(this, TTS_ALWAYSTIP)) return FALSE;
    // Giving a maximum width is what lets a tip break its text at line ends. The large value
    // avoids wrapping elsewhere.
    ts.pToolTip->SendMessage(TTM_SETMAXTIPWIDTH, 0, SHRT_MAX);
  }
  return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const {
  // The child control under the point is the tool; its id asks for the text.
  HWND hChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
  // A point on the window's own background is no tool. The result -1 means none, and a child whose
  // id is -1 is therefore read the same way.
  if (!hChild || hChild == m_hWnd) return -1;
  int nID = ::GetDlgCtrlID(hChild);
  if (pTI) {
    pTI->hwnd = m_hWnd;
    // The window handle serves as the tool's identity, so controls sharing an id remain separate
    // tools. OnToolTipText turns the handle back into the id.
    pTI->uId = (UINT_PTR)hChild;
    pTI->uFlags |= TTF_IDISHWND | TTF_CENTERTIP;
    // No text is stored. The control asks for it with a notification each time, so the text can
    // change while the tool stays registered.
    pTI->lpszText = LPSTR_TEXTCALLBACKA;
  }
  return nID;
}

void CWnd::FilterToolTipMessage(MSG* pMsg) {
  ThreadState& ts = TS();
  // Tips may be enabled for this window while the shared control's window is already destroyed.
  if (!ts.pToolTip || !ts.pToolTip->m_hWnd) return;
  UINT m = pMsg->message;
  if (m != WM_MOUSEMOVE && m != WM_LBUTTONDOWN && m != WM_LBUTTONUP && m != WM_RBUTTONDOWN && m != WM_RBUTTONUP &&
      m != WM_MBUTTONDOWN && m != WM_MBUTTONUP)
    return;
  // Tools are the children of this window: make sure the one under the mouse is registered.
  CPoint pt = pMsg->pt;
  ::ScreenToClient(m_hWnd, &pt);
  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  if (OnToolHitTest(pt, &ti) != -1) {
    TOOLINFOA probe = {};
    probe.cbSize = sizeof(probe);
    probe.hwnd = ti.hwnd;
    probe.uId = ti.uId;
    // Asked before adding, because this runs at each mouse move and a tool should be registered
    // once. Tools are added as the mouse reaches them, so controls created later are covered too.
    if (!ts.pToolTip->SendMessage(TTM_GETTOOLINFOA, 0, (LPARAM)&probe))
      ts.pToolTip->SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
    ts.hToolTipOwner = m_hWnd;
  }
  MSG relay = *pMsg;
  // The control has no other view of the mouse messages and uses these to time the showing and
  // hiding of a tip. Messages over the bare window are relayed as well, so a tip can close.
  ts.pToolTip->SendMessage(TTM_RELAYEVENT, 0, (LPARAM)&relay);
}

void PASCAL CWnd::CancelToolTips(BOOL) {
  ThreadState& ts = TS();
  // Hides the tip on show but leaves tools and timing in place, so it can appear again.
  if (ts.pToolTip && ts.pToolTip->m_hWnd) ts.pToolTip->SendMessage(TTM_POP);
}

BOOL CWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  // Default text: the second part of the control's string resource ("prompt\ntip").
  UINT_PTR nID = pNMHDR->idFrom;
  TOOLTIPTEXTA* pA = (TOOLTIPTEXTA*)pNMHDR;
  // With this flag idFrom is a window handle and not an id, so the id is asked of the window.
  if (pA->uFlags & TTF_IDISHWND) nID = (UINT_PTR)::GetDlgCtrlID((HWND)nID);
  if (nID == 0) return FALSE;
  CString fullText;
  // The string with the same number as the control is used. If there is none, FALSE lets the
  // search for a text go on elsewhere.
  if (!AfxLoadString((UINT)nID, fullText)) return FALSE;
  const char* full = fullText;
  const char* tip = strchr(full, '\n');
  // From "Open a file\nOpen" the part "Open" is shown. A string without a line break is used
  // whole.
  tip = tip ? tip + 1 : full;
  if (pNMHDR->code == TTN_NEEDTEXTA) {
    // Cuts the text to the fixed buffer and always ends it with a null.
    lstrcpynA(pA->szText, tip, (int)sizeof(pA->szText));
  } else {
    TOOLTIPTEXTW* pW = (TOOLTIPTEXTW*)pNMHDR;
    ::MultiByteToWideChar(CP_ACP, 0, tip, -1, pW->szText, (int)(sizeof(pW->szText) / sizeof(WCHAR)));
    // The conversion writes no terminator when the text fills the buffer, so the last place is set
    // to null in any case.
    pW->szText[sizeof(pW->szText) / sizeof(WCHAR) - 1] = 0;
  }
  if (pResult) *pResult = 0;
  ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Dialog initialisation data (RT_DLGINIT: list and combo strings of a dialog template).

BOOL CWnd::ExecuteDlgInit(LPCSTR lpszResourceName) {
  if (!lpszResourceName) return TRUE;
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRsrc = ::FindResourceA(hInst, lpszResourceName, MAKEINTRESOURCEA(240));
  if (!hRsrc) return TRUE;
  HGLOBAL hRes = ::LoadResource(hInst, hRsrc);
  if (!hRes) return FALSE;
  DWORD size = ::SizeofResource(hInst, hRsrc);
  const BYTE* p = (const BYTE*)::LockResource(hRes);
  const BYTE* end = p + size;
  // Records: WORD control id, WORD message, DWORD length, data; a zero id ends the list.
  while (p && p + 8 <= end) {
    // The records follow each other without padding. A length of 5 for "Item" and its null puts
    // the next record 8 + 5 = 13 bytes further on.
    WORD id = *(const WORD*)p;
    WORD msg = *(const WORD*)(p + 2);
    DWORD len = *(const DWORD*)(p + 4);
    if (id == 0) break;
    p += 8;
    // Compared with the bytes left instead of adding to the pointer, so a huge length cannot wrap
    // around and pass the test.
    if (len > (DWORD)(end - p)) return FALSE;
    // The text is handed over as a C string, so it must end in a null within its own record.
    // Records with other messages are stepped over without being sent.
    if ((msg == LB_ADDSTRING || msg == CB_ADDSTRING) && len > 0 && p[len - 1] == 0)
      ::SendDlgItemMessageA(m_hWnd, id, msg, 0, (LPARAM)p);
    p += len;
  }
  return TRUE;
}

BOOL CWnd::ExecuteDlgInit(LPVOID lpResource) {
  (void)lpResource;
  return TRUE;
}
