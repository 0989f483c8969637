// afx_frame.cpp - the frame window of our class-library stand-in (see afxwin.h): creation from
// one resource id with its views (through a creation context), the layout of control bars
// around the view pane, the active view and command routing through it, the title from the
// document, fly-by prompts in the status bar, the bar and next-pane commands, bar state in the
// profile and the switch into and out of print preview.  Used by the UI library's frame
// classes and the document templates.  User-interface thread only.
#include "afxwin.h"
#include "afxext.h"
#include "afxpriv.h"
#include "afxres.h"

#include <stdio.h>
#include <string.h>

// Runs a top-level frame around three pieces of state: the active view, the list of control bars
// and the preview's close procedure. LoadFrame or Create makes the window, and OnCreate, running
// inside that call, makes the client and the first layout; InitialUpdateFrame is called afterwards
// to pick the first view, send the initial updates and show the frame. Commands go to the active
// view, then the frame, then the application. A change in a bar's visibility needs a RecalcLayout,
// which gives the room left over to the child with id AFX_IDW_PANE_FIRST. Frames delete themselves
// once their window is gone, so no member may be used after a call that can destroy it.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// The toggle commands use the EX form because its handler gets the id and may return FALSE to let
// the command travel on. The command id is also the bar's window id.
BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_NCDESTROY()
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_MENUSELECT()
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_COMMAND_RANGE(ID_NEXT_PANE, ID_PREV_PANE, OnNextPaneCmd)
  ON_UPDATE_COMMAND_UI(ID_NEXT_PANE, OnUpdateNextPaneMenu)
  ON_UPDATE_COMMAND_UI(ID_PREV_PANE, OnUpdateNextPaneMenu)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
    : m_hAccelTable(nullptr), m_nIDHelp(0), m_pViewActive(nullptr), m_dwDockStyle(0), m_nIDTracking(0),
      m_nIDLastMessage(0), m_lpfnCloseProc(nullptr), m_hMenuDefault(nullptr) {}

CFrameWnd::~CFrameWnd() {}

// The frame frees itself after its last message, so it must come from new and nobody else may
// delete it.
void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA& cs) {
  // Only a caller that named no class gets this default; LoadFrame passes its own class, which
  // carries the icon.
  if (!cs.lpszClass)
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
  return TRUE;
}

// One id names the title string, icon, menu and accelerators, and a missing one is no error. The
// context travels through CreateEx to OnCreate, which hands it to OnCreateClient.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
  HINSTANCE hInst = AfxGetResourceHandle();
  m_nIDHelp = nIDResource;
  char text[256];
  if (::LoadStringA(hInst, nIDResource, text, (int)sizeof(text)) > 0) {
    // The string holds several parts divided by line breaks, and only the first is the title. A
    // missing string leaves m_strTitle as it was.
    char* nl = strchr(text, '\n');
    if (nl) *nl = 0;
    m_strTitle = text;
  }
  HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1),
                                   hIcon);
  HMENU hMenu = nullptr;
  if (::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_MENU))
    hMenu = ::LoadMenuA(hInst, MAKEINTRESOURCEA(nIDResource));
  // A table set before this call is kept.
  if (!m_hAccelTable && ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_ACCELERATOR))
    m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
  // Stored before CreateEx, because after a failed creation the object may no longer exist.
  m_hMenuDefault = hMenu;
  if (!CreateEx(0, cls, m_strTitle, dwDefaultStyle, rectDefault.left, rectDefault.top, CW_USEDEFAULT, CW_USEDEFAULT,
                pParentWnd->GetSafeHwnd(), hMenu, pContext)) {
    // The object may be gone already (a failed creation deletes it after WM_NCDESTROY); the
    // menu is no window's.
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = lpszMenuName ? ::LoadMenuA(AfxGetResourceHandle(), lpszMenuName) : nullptr;
  // The title is taken whole here, not cut at a line break as in LoadFrame, and OnUpdateFrameTitle
  // later builds on it.
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  m_hMenuDefault = hMenu;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), hMenu, pContext)) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  // This is the last argument of CreateEx and may be null; OnCreateClient must cope with that.
  CCreateContext* pContext = (CCreateContext*)lpcs->lpCreateParams;
  // Derived frames put their splitter or views in here. FALSE becomes -1, which makes Windows
  // abandon the window.
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // CreateView makes a view with an empty rectangle, so it gets its size only from this layout.
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  // The id matters: both the layout and InitialUpdateFrame find the view by AFX_IDW_PANE_FIRST.
  // Without a view class the frame stays empty, which counts as success.
  if (pContext && pContext->m_pNewViewClass) return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CWnd* pView = DYNAMIC_DOWNCAST(CWnd, pContext->m_pNewViewClass->CreateObject());
  if (!pView) return nullptr;
  // A view whose window failed has deleted itself.
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  return pView;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  // -1 means to show the frame only as far as needed: a hidden one is shown, a minimized one
  // restored, and a visible one keeps its state, with no ShowWindow call.
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  // A frame that was told to stay hidden or minimized is not brought to the front.
  if (IsWindowVisible() && !IsIconic()) ::BringWindowToTop(m_hWnd);
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = nullptr;
  // A view that was made active during creation is kept, and pView then stays null, so it gets no
  // second activation below.
  if (!GetActiveView()) {
    CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    // A splitter holds the panes: its first pane is the first view.
    if (pWnd && !pWnd->IsKindOf(RUNTIME_CLASS(CView))) pWnd = pWnd->GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = (CView*)pWnd;
      // Without notice, because the frame is not shown yet; the view hears of it after
      // ActivateFrame below.
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    // The views get their data before the window is shown, so the first painting already has it.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
      // The main window follows the show command the program was started with. Setting it to -1
      // leaves later frames to ActivateFrame's own choice.
      nCmdShow = pApp->m_nCmdShow;
      pApp->m_nCmdShow = -1;  // the first frame only
    }
    ActivateFrame(nCmdShow);
    if (pView) pView->OnActivateView(TRUE, pView, pView);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  // Null while the old view is told, so a handler that asks for the active view gets none rather
  // than the one being left.
  m_pViewActive = nullptr;
  if (pViewOld && bNotify) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  // Set before the new view is told, so that its handler already finds itself active.
  m_pViewActive = pViewNew;
  if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

// Searches by id in two passes, direct children first and their descendants after, so a child of
// this window wins over a deeper one with the same id.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const {
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (::GetDlgCtrlID(h) != nID) continue;
    if (CWnd* p = CWnd::FromHandlePermanent(h)) return p;
    // With bOnlyPerm a matching window that has no lasting object is passed over and the search
    // goes on.
    if (!bOnlyPerm) return CWnd::FromHandle(h);
  }
  for (HWND h = ::GetTopWindow(m_hWnd); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (!::GetTopWindow(h)) continue;
    CWnd tmp;  // stands for the child while its descendants are searched; never in a map
    tmp.m_hWnd = h;
    CWnd* p = tmp.GetDescendantWindow(nID, bOnlyPerm);
    // Must be cleared before tmp goes out of scope: the handle belongs to the child, and tmp's
    // destructor must not find it.
    tmp.m_hWnd = nullptr;
    if (p) return p;
  }
  return nullptr;
}

// The first receiver that handles the message ends the search. Update requests take the same path,
// so a view can override the state of a command that the frame also handles.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  CView* pView = GetActiveView();
  if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinApp* pApp = AfxGetApp();
  return pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Only keyboard messages are tried. In print preview the table is null, so the frame's shortcuts
  // are off.
  if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Title.

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!m_hWnd) return;
  DWORD style = GetStyle();
  CDocument* pDoc = GetActiveDocument();
  if (style & FWS_ADDTOTITLE) {
    // Without a document, or with bAddToTitle FALSE, the null name gives the program title alone.
    UpdateFrameTitleForDocument(bAddToTitle && pDoc ? (LPCSTR)pDoc->GetTitle() : nullptr);
  } else if (!(style & FWS_PREFIXTITLE) && pDoc && !pDoc->GetTitle().IsEmpty()) {
    CString text;
    GetWindowText(text);
    // Runs at every idle update, so the text is compared first and the caption is redrawn only
    // when it changes.
    if (text != pDoc->GetTitle()) SetWindowText(pDoc->GetTitle());
  }
}

// With program title "DocView Test" and document "one.zip", the prefix style gives "one.zip -
// DocView Test" and its absence "DocView Test - one.zip". If either part is empty the dash is left
// out.
void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) {
  CString title = m_strTitle;
  if (lpszDocName && *lpszDocName) {
    if (GetStyle() & FWS_PREFIXTITLE) {
      title = lpszDocName;
      if (!m_strTitle.IsEmpty()) title += " - " + m_strTitle;
    } else {
      if (!title.IsEmpty()) title += " - ";
      title += lpszDocName;
    }
  }
  CString text;
  GetWindowText(text);
  if (text != title) SetWindowText(title);
}

// ---------------------------------------------------------------------------------------------
// Closing.

void CFrameWnd::OnClose() {
  if (m_lpfnCloseProc) {  // print preview: closing ends the preview
    (*m_lpfnCloseProc)(this);
    return;
  }
  CDocument* pDocument = GetActiveDocument();
  // The document can refuse, for example over unsaved changes, and then nothing has been touched
  // yet.
  if (pDocument && !pDocument->CanCloseFrame(this)) return;
  if (pDocument && pDocument->m_bAutoDelete) {
    // The document destroys its frames (this one with them) and itself.
    pDocument->PreCloseFrame(this);
    pDocument->OnCloseDocument();
    // The frame may be deleted by now, so nothing may follow the call above.
    return;
  }
  DestroyWindow();
}

void CFrameWnd::OnDestroy() {
  // A parent gets WM_DESTROY before its children are destroyed, so the pointer is dropped while
  // the view still exists and no later message is routed to a deleted one.
  m_pViewActive = nullptr;
  Default();
}

void CFrameWnd::OnNcDestroy() {
  CWinThread* pThread = AfxGetThread();
  // Worked out before the base call and kept in a local, because afterwards neither this object
  // nor the thread's pointer to it can be relied on.
  BOOL bMain = pThread && pThread->m_pMainWnd == this;
  CWnd::OnNcDestroy();  // may delete this
  // The program's loop ends when its main window goes.
  if (bMain) AfxPostQuitMessage(0);
}

// ---------------------------------------------------------------------------------------------
// Layout and control bars.

void CFrameWnd::OnSize(UINT nType, int, int) {
  Default();
  // A minimized frame has no useful client area; restoring it sends another WM_SIZE that does the
  // layout.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*) {
  // The frame passes the keyboard on to its view, so activating the window puts the user back
  // where typing has an effect.
  if (m_pViewActive && m_pViewActive->m_hWnd)
    m_pViewActive->SetFocus();
  else
    Default();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  if (m_pViewActive) return TRUE;  // the view covers the client area
  return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::RecalcLayout(BOOL) { RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST); }

// Each visible bar cuts a strip of full width from what is left, in list order. In a client area
// 400 high, a top bar of 28 and a bottom bar of 20 leave 28 to 380 for the pane. Ids outside the
// given range are skipped.
void CFrameWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, LPRECT lpRectClient) {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
    if (!pBar->m_hWnd || !pBar->IsVisible()) continue;
    UINT nID = (UINT)pBar->GetDlgCtrlID();
    if (nID < nIDFirst || nID > nIDLast) continue;
    CSize size = pBar->CalcFixedLayout(TRUE, TRUE);
    // A bar never gets more than is left: if it wants 28 and 10 remain, it gets 10 and the pane
    // has height 0.
    int cy = size.cy < rc.Height() ? size.cy : rc.Height();
    if (cy < 0) cy = 0;
    if (pBar->m_dwStyle & CBRS_ALIGN_BOTTOM) {
      pBar->SetWindowPos(nullptr, rc.left, rc.bottom - cy, rc.Width(), cy, SWP_NOZORDER | SWP_NOACTIVATE);
      rc.bottom -= cy;
    } else {
      pBar->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), cy, SWP_NOZORDER | SWP_NOACTIVATE);
      rc.top += cy;
    }
  }
  // With a rectangle the caller gets the room left over in client coordinates. The bars have been
  // moved by then, but the pane has not.
  if (lpRectClient) {
    *lpRectClient = rc;
    return;
  }
  if (HWND hLeft = ::GetDlgItem(m_hWnd, (int)nIDLeftOver))
    ::SetWindowPos(hLeft, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Adding a bar twice has no effect. The order of adding is the order of layout, and the list does
// not own the bars.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (pBar && !m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
    if (pBar->m_hWnd && (UINT)pBar->GetDlgCtrlID() == nID) return pBar;
  }
  return nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT, LPCRECT) {
  if (!pBar) return;
  // Every docked bar sits at the top of the frame.
  pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;
  AddControlBar(pBar);
  RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
  if (!pBar || !pBar->m_hWnd) return;
  // SW_SHOWNA shows the bar without activating it, so the focus stays in the view.
  pBar->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  // FALSE lets a command without a bar of that id travel on to other handlers.
  if (!pBar) return FALSE;
  ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
  return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (pBar) {
    pCmdUI->SetCheck(pBar->IsVisible() ? 1 : 0);
    return;
  }
  // The id names no bar of this frame, so another handler gets the chance to set the item's state.
  pCmdUI->ContinueRouting();
}

// Reads what SaveBarState wrote. With the name "Main" and a count of 2 the sections are
// "Main-Summary", "Main-Bar0" and "Main-Bar1". Bars are matched by id, so they must exist before
// this call.
void CFrameWnd::LoadBarState(LPCSTR lpszProfileName) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !lpszProfileName) return;
  char section[256];
  snprintf(section, sizeof(section), "%s-Summary", lpszProfileName);
  int nBars = (int)pApp->GetProfileInt(section, "Bars", 0);
  if (nBars < 0 || nBars > 256) return;  // not a count this program wrote
  BOOL bChanged = FALSE;
  for (int i = 0; i < nBars; i++) {
    snprintf(section, sizeof(section), "%s-Bar%d", lpszProfileName, i);
    UINT nID = pApp->GetProfileInt(section, "BarID", 0);
    // -1 marks a missing value, which leaves the bar as it is rather than hiding it.
    int nVisible = (int)pApp->GetProfileInt(section, "Visible", -1);
    CControlBar* pBar = nID ? GetControlBar(nID) : nullptr;
    if (!pBar || nVisible < 0) continue;
    if (!!pBar->IsVisible() != !!nVisible) {
      // Calls ShowWindow directly instead of ShowControlBar, so that several changes cost only one
      // layout at the end.
      pBar->ShowWindow(nVisible ? SW_SHOWNA : SW_HIDE);
      bChanged = TRUE;
    }
  }
  if (bChanged) RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !lpszProfileName) return;
  char section[256];
  int i = 0;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
    if (!pBar->m_hWnd) continue;
    UINT nID = (UINT)pBar->GetDlgCtrlID();
    if (nID == 0 || nID == AFX_IDW_PREVIEW_BAR) continue;  // the preview bar comes and goes
    // The number rises only for bars that are written, so skipped ones leave no gap: of three bars
    // with the middle one skipped, Bar0 and Bar1 are written and the count is 2.
    snprintf(section, sizeof(section), "%s-Bar%d", lpszProfileName, i++);
    pApp->WriteProfileInt(section, "BarID", (int)nID);
    pApp->WriteProfileInt(section, "Visible", pBar->IsVisible() ? 1 : 0);
  }
  snprintf(section, sizeof(section), "%s-Summary", lpszProfileName);
  pApp->WriteProfileInt(section, "Bars", i);
}

// ---------------------------------------------------------------------------------------------
// Status-bar messages.

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

// The prompt is the part before the line break: "Red command\nRed" would give "Red command". An
// unknown id gives an empty text.
void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  rMessage.Empty();
  CString s;
  if (!AfxLoadString(nID, s)) return;
  int nl = s.Find('\n');
  rMessage = nl >= 0 ? s.Left(nl) : s;
}

// Sent, not posted, so the text needs to live only until this call returns.
void CFrameWnd::SetMessageText(LPCSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)lpszText); }

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, (WPARAM)nID); }

// A text in lParam wins over an id in wParam, and with both 0 the bar is cleared. The id is
// recorded even without a status bar, and the previous one is returned so that a sender can
// restore it.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT nIDLast = m_nIDLastMessage;
  if (CWnd* pBar = GetMessageBar()) {
    CString message;
    LPCSTR lpsz = "";
    if (lParam) {
      lpsz = (LPCSTR)lParam;
    } else if (wParam) {
      GetMessageString((UINT)wParam, message);
      lpsz = message;
    }
    pBar->SetWindowText(lpsz);
  }
  m_nIDLastMessage = (UINT)wParam;
  m_nIDTracking = (UINT)wParam;
  return nIDLast;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  // Windows reports a closing menu with all flags set and no menu handle.
  if (nFlags == 0xFFFF && !hSysMenu) {
    // The menu closed.
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  } else if (!(nFlags & (MF_SEPARATOR | MF_POPUP | MF_MENUBREAK | MF_MENUBARBREAK)) && nItemID && nItemID < 0xF000) {
    // Ids from 0xF000 up are the system menu's commands and have no prompt here; they, separators
    // and popups clear the bar instead.
    SendMessage(WM_SETMESSAGESTRING, nItemID);
  } else {
    SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM) "");
  }
  Default();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu) { CWnd::OnInitMenuPopup(pMenu, nIndex, bSysMenu); }

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
  // The first idle shows the idle prompt in a new status bar.
  if (m_nIDLastMessage == 0 && GetMessageBar()) SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  // Keeps the caption in step with the document's title without the document having to tell the
  // frame.
  OnUpdateFrameTitle(TRUE);
  return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  int nVK = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK : VK_SCROLL;
  // The low bit is the lock's on or off state, while the high bit says whether the key is down
  // now. Enabling the pane makes its text show.
  pCmdUI->Enable(::GetKeyState(nVK) & 1);
}

// ---------------------------------------------------------------------------------------------
// Next and previous pane.

static CSplitterWnd* ParentSplitter(CView* pView) {
  if (!pView || !pView->m_hWnd) return nullptr;
  // Only the direct parent is tried, so a view placed straight in the frame gives null and the
  // pane commands are disabled for it.
  return DYNAMIC_DOWNCAST(CSplitterWnd, CWnd::FromHandlePermanent(::GetParent(pView->m_hWnd)));
}

void CFrameWnd::OnNextPaneCmd(UINT nID) {
  // One handler serves both directions: the argument is TRUE for the previous pane and FALSE for
  // the next.
  if (CSplitterWnd* pSplitter = ParentSplitter(GetActiveView())) pSplitter->ActivateNext(nID == ID_PREV_PANE);
}

void CFrameWnd::OnUpdateNextPaneMenu(CCmdUI* pCmdUI) {
  CSplitterWnd* pSplitter = ParentSplitter(GetActiveView());
  pCmdUI->Enable(pSplitter && pSplitter->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
}

// ---------------------------------------------------------------------------------------------
// Print preview.

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  if (!pState) return;
  if (bPreview) {
    // SetMenu does not destroy the menu it replaces, so the handle stays valid for the way back.
    pState->hMenu = ::GetMenu(m_hWnd);
    ::SetMenu(m_hWnd, nullptr);
    pState->hAccelTable = m_hAccelTable;
    m_hAccelTable = nullptr;
    pState->dwStates = 0;
    int i = 0;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos; i++) {
      CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
      if (i < 32 && pBar->IsVisible()) {
        // The bar's place in the list is its bit: bars 0 and 2 visible give 5. The list must
        // therefore keep its order during the preview; a bar added at the end does no harm. Bars
        // past the 32nd are left as they are.
        pState->dwStates |= 1u << i;
        pBar->ShowWindow(SW_HIDE);
      }
    }
    if (CWnd* pPane = GetDlgItem((int)pState->nIDMainPane)) {
      pPane->ShowWindow(SW_HIDE);
      // Layout finds the pane by id, so the hidden one gives up its id and no longer receives the
      // room left over.
      pPane->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
    }
    // From here on OnClose ends the preview instead of closing the document.
    m_lpfnCloseProc = pState->lpfnCloseProc;
  } else {
    m_lpfnCloseProc = nullptr;
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_SAVE)) {
      // The id must be back before the RecalcLayout below, or the pane would keep its old size and
      // place.
      pPane->SetDlgCtrlID((int)pState->nIDMainPane);
      pPane->ShowWindow(SW_SHOW);
    }
    int i = 0;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos; i++) {
      CControlBar* pBar = (CControlBar*)m_listControlBars.GetNext(pos);
      // Only bars that were hidden on entry return; one that was already hidden before the preview
      // stays hidden.
      if (i < 32 && (pState->dwStates & (1u << i))) pBar->ShowWindow(SW_SHOWNA);
    }
    ::SetMenu(m_hWnd, pState->hMenu);
    m_hAccelTable = pState->hAccelTable;
  }
  // Both directions change several windows first and need just this one layout, after the bars,
  // the pane id and the menu are settled.
  RecalcLayout();
}
