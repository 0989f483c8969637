// afx_bars.cpp - control bars of our class-library stand-in (see afxext.h): the bar base that
// registers with its frame, forwards its controls' commands to it and updates their states at
// idle; the tool bar over the common tool-bar control (type-241 resources, flat look, gripper,
// tool tips, fly-by prompts); the status bar over the common status control (indicator panes,
// pane texts through command-state updates); and the dialog bar.  User-interface thread only.
#include "afxwin.h"
#include "afxext.h"
#include "afxpriv.h"
#include "afxres.h"

#include <vector>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {
// OnNcCalcSize reserves this many pixels left of the buttons, and OnNcPaintMsg_ draws two lines
// that need 6 of them.
const int kGripperWidth = 8;

// The parent may be the frame itself or a window inside one. Null means the bar has no dock site,
// and it then works without layout or idle updates.
CFrameWnd* FrameOf(CWnd* pParent) {
  if (!pParent) return nullptr;
  if (CFrameWnd* p = DYNAMIC_DOWNCAST(CFrameWnd, pParent)) return p;
  return pParent->GetParentFrame();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Base.

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_DESTROY()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_bAutoDelete(FALSE), m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr), m_nCount(0), m_cxLeftBorder(6),
      m_cxRightBorder(0), m_cyTopBorder(2), m_cyBottomBorder(2) {}

CControlBar::~CControlBar() {
  // This covers a bar that goes away while still registered. OnDestroy clears m_pDockSite after
  // removing the bar, so the frame is not told twice.
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  // Just the CBRS bits are kept; window styles are not changed here. The frame lays out its bars
  // again because those bits can affect the bar's place.
  m_dwStyle = dwStyle & CBRS_ALL;
  if (m_pDockSite) m_pDockSite->RecalcLayout();
}

// Shared creation for the tool bar and the status bar. dwStyle carries window styles and CBRS bits
// together, and they are separated here: the CBRS part goes to m_dwStyle and is masked out before
// the window is made.
BOOL CControlBar::CreateBar_(DWORD dwExStyle, LPCSTR lpszClass, DWORD dwStyle, CWnd* pParentWnd, UINT nID) {
  m_dwStyle = dwStyle & CBRS_ALL;
  dwStyle &= ~CBRS_ALL;
  // The CCS flags stop a common control from moving and sizing itself against its parent's edge.
  // The window starts with no size and depends on the frame's layout for its place.
  dwStyle |= WS_CHILD | CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  // Set before the window exists, because WindowProc already uses it for messages that arrive
  // during creation. On failure it goes back to null, or the destructor would ask the frame to
  // remove a bar that was never added.
  m_pDockSite = FrameOf(pParentWnd);
  if (!CreateEx(dwExStyle, lpszClass, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) {
    m_pDockSite = nullptr;
    return FALSE;
  }
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

// Gives the window's present size, with the frame's client width when stretched. The derived bars
// call this for the width and then put in their own height.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  CRect rc;
  GetWindowRect(&rc);
  CSize size(rc.Width(), rc.Height());
  if (bStretch && m_pDockSite && m_pDockSite->m_hWnd) {
    CRect client;
    m_pDockSite->GetClientRect(&client);
    size.cx = client.Width();
  }
  return size;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: {
      // The bar's own handlers (and reflection to its controls) first, then the frame.
      LRESULT lResult = 0;
      if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
      // The frame is preferred over the direct parent, so commands reach it even when the bar sits
      // inside another window. Its result goes back to the control, which matters for
      // notifications that expect an answer.
      CWnd* pOwner = m_pDockSite ? (CWnd*)m_pDockSite : GetParent();
      if (pOwner && pOwner->m_hWnd) return pOwner->SendMessage(message, wParam, lParam);
      return DefWindowProc(message, wParam, lParam);
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  // This tests the bar's own visible bit and not whether its parents are shown. A bar without a
  // frame is skipped, since there would be no target for the command handlers. wParam carries the
  // flag for disabling items without a handler.
  if ((GetStyle() & WS_VISIBLE) && m_pDockSite) OnUpdateCmdUI(m_pDockSite, (BOOL)wParam);
  return 0;
}

void CControlBar::OnDestroy() {
  if (m_pDockSite) {
    // Removal happens while the window handle is still valid, and the pointer is cleared before
    // the default handling so later messages no longer go to the frame.
    m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
  }
  Default();
}

void CControlBar::PostNcDestroy() {
  // Nothing may touch the object after this point. A bar with m_bAutoDelete set must have been
  // created with new.
  if (m_bAutoDelete) delete this;
}

// ---------------------------------------------------------------------------------------------
// Tool bar.

namespace {
// Command states of tool-bar buttons.
class CToolCmdUI : public CCmdUI {
 public:
  // The buttons are addressed by command id, so each override sends m_nID to this bar and the
  // index is not used. OnUpdateCmdUI sets both before each update.
  CToolBar* m_pBar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    m_pBar->SendMessage(TB_ENABLEBUTTON, m_nID, MAKELONG(bOn ? TRUE : FALSE, 0));
  }
  void SetCheck(int nCheck) override {
    // A check value of 2 is the undetermined state: both messages then carry TRUE. With 1 just the
    // check is on, and 0 clears both.
    m_pBar->SendMessage(TB_CHECKBUTTON, m_nID, MAKELONG(nCheck ? TRUE : FALSE, 0));
    m_pBar->SendMessage(TB_INDETERMINATE, m_nID, MAKELONG(nCheck == 2, 0));
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR) override {}
};
}  // namespace

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
  ON_MESSAGE(WM_NCPAINT, OnNcPaintMsg_)
  ON_MESSAGE(WM_NCCALCSIZE, OnNcCalcSize)
  ON_NOTIFY_REFLECT(TBN_HOTITEMCHANGE, OnHotItemChange)
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_sizeButton(23, 22), m_sizeImage(16, 15), m_hbmImageWell(nullptr) {}

CToolBar::~CToolBar() {
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  // The empty border rectangle makes CreateEx use 0 on the left and right and 2 at the top and
  // bottom, replacing the constructor's left border of 6.
  return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID) {
  m_cxLeftBorder = rcBorders.left;
  m_cxRightBorder = rcBorders.right;
  m_cyTopBorder = rcBorders.top ? rcBorders.top : 2;
  m_cyBottomBorder = rcBorders.bottom ? rcBorders.bottom : 2;
  DWORD ctrl = dwCtrlStyle | ((dwStyle & CBRS_TOOLTIPS) ? TBSTYLE_TOOLTIPS : 0);
  if (!CreateBar_(0, TOOLBARCLASSNAMEA, dwStyle | ctrl, pParentWnd, nID)) return FALSE;
  // The control must know the size of TBBUTTON before any bitmap or button is added, so this
  // message comes first after creation.
  SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
  SetSizes(m_sizeButton, m_sizeImage);
  return TRUE;
}

// Before the window exists the sizes are merely stored, and CreateEx sends them later. The bitmap
// size has to reach the control before images are added, because it determines how the strip is
// cut up.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
  m_sizeButton = sizeButton;
  m_sizeImage = sizeImage;
  if (!m_hWnd) return;
  SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
}

// Loads the button ids and the bitmap of the same name. The order matters: SetSizes gives the
// image width that LoadBitmap divides by, and SetButtons then refers to the images by number.
BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRes = ::FindResourceA(hInst, lpszResourceName, RT_TOOLBAR);
  if (!hRes) return FALSE;
  HGLOBAL hData = ::LoadResource(hInst, hRes);
  DWORD size = ::SizeofResource(hInst, hRes);
  const WORD* p = hData ? (const WORD*)::LockResource(hData) : nullptr;
  // version, width, height, count, then count ids: every length checked against the resource.
  if (!p || size < 8 || p[0] != 1) return FALSE;
  WORD cx = p[1], cy = p[2], count = p[3];
  // The header takes 4 words and each id one, so 5 buttons need (4 + 5) * 2 = 18 bytes. The count
  // is a WORD, so the sum can't overflow. The ids are read after this test has passed.
  if ((DWORD)(4 + count) * sizeof(WORD) > size || cx == 0 || cy == 0 || cx > 256 || cy > 256) return FALSE;
  std::vector<UINT> ids(p + 4, p + 4 + count);
  // The 7 extra pixels are the room around the image; a 16 by 15 image gives the default button of
  // 23 by 22.
  SetSizes(CSize(cx + 7, cy + 7), CSize(cx, cy));
  if (!LoadBitmap(lpszResourceName)) return FALSE;
  return SetButtons(ids.data(), (int)ids.size());
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName) {
  HBITMAP hbm = (HBITMAP)::LoadImageA(AfxGetResourceHandle(), lpszResourceName, IMAGE_BITMAP, 0, 0,
                                      LR_CREATEDIBSECTION | LR_LOADMAP3DCOLORS);
  if (!hbm) return FALSE;
  BITMAP bm = {};
  ::GetObjectA(hbm, sizeof(bm), &bm);
  // A null instance tells the control that the second member is a bitmap handle and not a resource
  // id. The number of images is the strip's width divided by the image width, so 80 pixels at 16
  // each give 5.
  TBADDBITMAP ab = {nullptr, (UINT_PTR)hbm};
  int nImages = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
  if (SendMessage(TB_ADDBITMAP, (WPARAM)nImages, (LPARAM)&ab) == -1) {
    ::DeleteObject(hbm);
    return FALSE;
  }
  if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
  // The bar keeps the bitmap because the control goes on using the handle it was given; the
  // destructor deletes it.
  m_hbmImageWell = hbm;
  return TRUE;
}

// Replaces all buttons. An id of 0 makes a separator, and a null array makes separators
// throughout.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
  while (SendMessage(TB_BUTTONCOUNT) > 0) SendMessage(TB_DELETEBUTTON, 0);
  std::vector<TBBUTTON> buttons((size_t)(nIDCount > 0 ? nIDCount : 0));
  int iImage = 0;
  for (int i = 0; i < nIDCount; i++) {
    TBBUTTON& b = buttons[(size_t)i];
    memset(&b, 0, sizeof(b));
    b.idCommand = lpIDArray ? (int)lpIDArray[i] : 0;
    if (b.idCommand == 0) {
      b.fsStyle = TBSTYLE_SEP;
      // For a separator this field is its width in pixels, not an image number.
      b.iBitmap = 6;
    } else {
      b.fsStyle = TBSTYLE_BUTTON;
      b.fsState = TBSTATE_ENABLED;
      // The image number advances on real buttons alone, so separators use up no picture. Ids 101,
      // 0, 102 get image 0, a gap and image 1.
      b.iBitmap = iImage++;
    }
  }
  m_nCount = nIDCount;
  if (nIDCount > 0 && !SendMessage(TB_ADDBUTTONSA, (WPARAM)nIDCount, (LPARAM)buttons.data())) return FALSE;
  SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(m_sizeButton.cx, m_sizeButton.cy));
  if (m_pDockSite) m_pDockSite->RecalcLayout();
  return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const { return (int)SendMessage(TB_COMMANDTOINDEX, nIDFind); }

UINT CToolBar::GetItemID(int nIndex) const {
  TBBUTTON b = {};
  // 0 comes back for a bad index and also for a separator, whose command id is 0.
  if (!SendMessage(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return 0;
  return (UINT)b.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!SendMessage(TB_GETITEMRECT, (WPARAM)nIndex, (LPARAM)lpRect)) ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
  TBBUTTON b = {};
  if (!SendMessage(TB_GETBUTTON, (WPARAM)nIndex, (LPARAM)&b)) return 0;
  // The style sits in the low 16 bits and the state in the high 16. A plain button that is enabled
  // (4) and checked (1) gives 0x00050000.
  return (UINT)b.fsStyle | ((UINT)b.fsState << 16);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  DWORD bs = (DWORD)SendMessage(TB_GETBUTTONSIZE);
  int cyButton = HIWORD(bs) ? HIWORD(bs) : m_sizeButton.cy;
  // The borders are added because OnNcCalcSize takes them off again, leaving the button height for
  // the client area: 22 + 2 + 2 = 26. The stored height is used when the control reports 0.
  size.cy = cyButton + m_cyTopBorder + m_cyBottomBorder;
  return size;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CToolCmdUI state;
  state.m_pBar = this;
  int n = (int)SendMessage(TB_BUTTONCOUNT);
  state.m_nIndexMax = (UINT)n;
  for (int i = 0; i < n; i++) {
    TBBUTTON b = {};
    // Separators have no command to ask about and are passed over. For the rest, index and id are
    // set first, then DoUpdate lets the target's handler call back into CToolCmdUI.
    if (!SendMessage(TB_GETBUTTON, (WPARAM)i, (LPARAM)&b) || (b.fsStyle & TBSTYLE_SEP)) continue;
    state.m_nIndex = (UINT)i;
    state.m_nID = (UINT)b.idCommand;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

// wParam decides which structure lParam points to: NCCALCSIZE_PARAMS when it is set, a plain
// rectangle otherwise. The control's own calculation runs first and the margins are taken from its
// result.
LRESULT CToolBar::OnNcCalcSize(WPARAM wParam, LPARAM lParam) {
  LRESULT r = Default();
  // The gripper and the borders sit outside the buttons.
  RECT* rc = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
  // With a left border of 0 and a gripper the buttons start 8 pixels in; with a border of 6 they
  // start at 14. OnNcPaintMsg_ paints the strip freed here.
  rc->left += m_cxLeftBorder + ((m_dwStyle & CBRS_GRIPPER) ? kGripperWidth : 0);
  rc->right -= m_cxRightBorder;
  rc->top += m_cyTopBorder;
  rc->bottom -= m_cyBottomBorder;
  // A bar smaller than its margins, such as one just created with no size, would otherwise get a
  // rectangle turned inside out.
  if (rc->right < rc->left) rc->right = rc->left;
  if (rc->bottom < rc->top) rc->bottom = rc->top;
  return r;
}

LRESULT CToolBar::OnNcPaintMsg_(WPARAM, LPARAM) {
  Default();
  CRect rcWindow, rcClient;
  GetWindowRect(&rcWindow);
  GetClientRect(&rcClient);
  ClientToScreen(&rcClient);
  // Both rectangles move to window coordinates, which GetWindowDC uses. The client one must go
  // first, since the next line sets rcWindow's corner to 0 and the offset would be lost. Clipping
  // it out then keeps the fill off the buttons.
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
  HDC hdc = ::GetWindowDC(m_hWnd);
  if (!hdc) return 0;
  ::ExcludeClipRect(hdc, rcClient.left, rcClient.top, rcClient.right, rcClient.bottom);
  ::FillRect(hdc, &rcWindow, ::GetSysColorBrush(COLOR_BTNFACE));
  if (m_dwStyle & CBRS_GRIPPER) {
    // Two raised lines down the left edge.
    CDC dc;
    dc.Attach(hdc);
    // The lines are 3 pixels wide and 3 apart. Without a left border they cover 2 to 7, inside the
    // 8 reserved pixels; with a border of 6 they cover 3 to 8 of 14.
    int x = m_cxLeftBorder ? m_cxLeftBorder / 2 : 2;
    for (int i = 0; i < 2; i++)
      dc.Draw3dRect(x + i * 3, 2, 3, rcWindow.Height() - 4, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
    // The CDC must let go of the handle before it is destroyed, because its destructor would
    // delete a DC that has to be given back with ReleaseDC.
    dc.Detach();
  }
  ::ReleaseDC(m_hWnd, hdc);
  return 0;
}

void CToolBar::OnHotItemChange(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  // Prompts need both the fly-by style and a frame to show them. The button's command id is sent
  // as the id of the message string.
  if (!(m_dwStyle & CBRS_FLYBY) || !m_pDockSite) return;
  NMTBHOTITEM* p = (NMTBHOTITEM*)pNMHDR;
  // The button under the mouse shows its prompt; leaving the bar brings back the idle text.
  if (p->dwFlags & HICF_LEAVING)
    m_pDockSite->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  else if (p->idNew)
    m_pDockSite->SendMessage(WM_SETMESSAGESTRING, (WPARAM)p->idNew);
}

// ---------------------------------------------------------------------------------------------
// Status bar.

namespace {
class CStatusCmdUI : public CCmdUI {
 public:
  // Panes are addressed by index, unlike tool-bar buttons. Each override reads the pane's style,
  // changes its own bit and writes it back, so the other bits survive.
  CStatusBar* m_pBar = nullptr;
  void Enable(BOOL bOn) override {
    m_bEnableChanged = TRUE;
    UINT style = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
    m_pBar->SetPaneStyle((int)m_nIndex, bOn ? style : style | SBPS_DISABLED);
  }
  void SetCheck(int nCheck) override {
    UINT style = m_pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
    m_pBar->SetPaneStyle((int)m_nIndex, nCheck ? style | SBPS_POPOUT : style);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR lpszText) override { m_pBar->SetPaneText((int)m_nIndex, lpszText); }
};
}  // namespace

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_pPanes(nullptr) {}

// The pane array belongs to the bar. SetIndicators is the one place that allocates it, and it
// deletes the earlier array first.
CStatusBar::~CStatusBar() { delete[] m_pPanes; }

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  return CreateBar_(0, STATUSCLASSNAMEA, dwStyle | dwCtrlStyle, pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  // The limit keeps a pane index within the low byte, because ShowPaneText_ puts the drawing flags
  // into the same parameter above it.
  if (nIDCount < 0 || nIDCount > 255) return FALSE;
  delete[] m_pPanes;
  m_pPanes = nullptr;
  m_nCount = 0;
  if (nIDCount == 0) return TRUE;
  m_pPanes = new Pane[(size_t)nIDCount];
  m_nCount = nIDCount;
  HDC hdc = ::GetDC(m_hWnd);
  // The text is measured in the bar's own font; a fresh DC has the system font selected, which
  // would give other widths. The old font goes back before the DC is released.
  HGDIOBJ old = ::SelectObject(hdc, (HGDIOBJ)SendMessage(WM_GETFONT));
  BOOL ok = TRUE;
  for (int i = 0; i < nIDCount; i++) {
    Pane& p = m_pPanes[i];
    p.nID = lpIDArray ? lpIDArray[i] : 0;
    p.nStyle = SBPS_NORMAL;
    p.cxText = 0;
    if (p.nID == ID_SEPARATOR) {
      // A separator in first place becomes the message pane that takes the spare width. A
      // separator elsewhere keeps text width 0.
      if (i == 0) p.nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
      continue;
    }
    // An indicator is as wide as its string.
    if (!AfxLoadString(p.nID, p.strText)) {
      // A missing string makes the result FALSE, but the remaining panes are still set up and the
      // bar stays usable.
      ok = FALSE;
      continue;
    }
    SIZE sz = {0, 0};
    ::GetTextExtentPoint32A(hdc, p.strText, p.strText.GetLength(), &sz);
    p.cxText = sz.cx;
  }
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  UpdateParts_();
  for (int i = 0; i < m_nCount; i++) ShowPaneText_(i);
  return ok;
}

// Turns pane widths into the right edges that SB_SETPARTS expects. Fixed panes take their text
// width plus 8 and a stretching pane gets the rest. With a width of 400, no size grip and text
// widths of 30 and 30 after a stretching pane, fixed is 76 and the edges are 324, 362 and -1.
void CStatusBar::UpdateParts_() {
  if (!m_hWnd || m_nCount == 0) return;
  CRect rc;
  GetClientRect(&rc);
  int right = rc.Width();
  if (GetStyle() & SBARS_SIZEGRIP) right -= ::GetSystemMetrics(SM_CXVSCROLL);
  std::vector<int> edges((size_t)m_nCount);
  int fixed = 0;
  for (int i = 0; i < m_nCount; i++)
    if (!(m_pPanes[i].nStyle & SBPS_STRETCH)) fixed += m_pPanes[i].cxText + 8;
  int x = 0;
  for (int i = 0; i < m_nCount; i++) {
    int w = (m_pPanes[i].nStyle & SBPS_STRETCH) ? right - fixed : m_pPanes[i].cxText + 8;
    // In a narrow window the fixed panes can exceed the width, and the stretching pane then
    // shrinks to nothing instead of moving the edges backwards.
    if (w < 0) w = 0;
    x += w;
    edges[(size_t)i] = x;
  }
  edges[(size_t)m_nCount - 1] = -1;  // the last pane runs to the edge
  SendMessage(SB_SETPARTS, (WPARAM)m_nCount, (LPARAM)edges.data());
}

void CStatusBar::ShowPaneText_(int nIndex) {
  const Pane& p = m_pPanes[nIndex];
  // This works because the SBPS pane flags share their bit values with the control's SBT flags.
  UINT type = p.nStyle & (SBT_NOBORDERS | SBT_POPOUT);
  // A disabled pane shows no text.
  LPCSTR text = (p.nStyle & SBPS_DISABLED) ? "" : (LPCSTR)p.strText;
  // Sent straight to the default procedure, past this class's message map. The control gets the
  // text while strText keeps the full string, so enabling the pane again brings it back.
  CWnd::DefWindowProc(SB_SETTEXTA, (WPARAM)(nIndex | type), (LPARAM)text);
}

int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; i++)
    if (m_pPanes[i].nID == nIDFind) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount ? m_pPanes[nIndex].nID : 0; }

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  if (!SendMessage(SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect)) ::SetRectEmpty(lpRect);
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
  rString = nIndex >= 0 && nIndex < m_nCount ? m_pPanes[nIndex].strText : CString();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  CString s;
  GetPaneText(nIndex, s);
  return s;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= m_nCount) return FALSE;
  CString text = lpszNewText ? lpszNewText : "";
  // Command updates may set the same text at every idle pass, and leaving early avoids needless
  // redrawing.
  if (m_pPanes[nIndex].strText == text) return TRUE;
  m_pPanes[nIndex].strText = text;
  ShowPaneText_(nIndex);
  // Paints at once instead of waiting for the next paint message, so progress text shows even
  // while the program is busy.
  if (bUpdate) UpdateWindow();
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  if (nIndex < 0 || nIndex >= m_nCount) {
    nID = 0, nStyle = 0, cxWidth = 0;
    return;
  }
  nID = m_pPanes[nIndex].nID;
  nStyle = m_pPanes[nIndex].nStyle;
  // The width is that of the text alone, without the 8 pixels UpdateParts_ adds, so it can be
  // handed back to SetPaneInfo unchanged.
  cxWidth = m_pPanes[nIndex].cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  m_pPanes[nIndex].nID = nID;
  m_pPanes[nIndex].nStyle = nStyle;
  m_pPanes[nIndex].cxText = cxWidth;
  // Width and stretching may both have changed, so the edges are worked out again before the text
  // is drawn.
  UpdateParts_();
  ShowPaneText_(nIndex);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount ? m_pPanes[nIndex].nStyle : 0; }

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  // An unchanged style returns early for the same reason as in SetPaneText. The edges are not
  // recomputed here; SetPaneInfo does that.
  if (nIndex < 0 || nIndex >= m_nCount || m_pPanes[nIndex].nStyle == nStyle) return;
  m_pPanes[nIndex].nStyle = nStyle;
  ShowPaneText_(nIndex);
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  TEXTMETRICA tm = {};
  HDC hdc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(hdc, (HGDIOBJ)SendMessage(WM_GETFONT));
  ::GetTextMetricsA(hdc, &tm);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  // The height follows the font, not the present window: a text height of 13 gives 21.
  size.cy = tm.tmHeight + 8;
  return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusCmdUI state;
  state.m_pBar = this;
  state.m_nIndexMax = (UINT)m_nCount;
  // Every pane is offered, including those without a command, unlike the tool bar, which leaves
  // out separators.
  for (int i = 0; i < m_nCount; i++) {
    state.m_nIndex = (UINT)i;
    state.m_nID = m_pPanes[i].nID;
    state.DoUpdate(pTarget, bDisableIfNoHndler);
  }
}

void CStatusBar::OnSize(UINT, int, int) {
  Default();
  // The stretching pane depends on the client width, so the edges must be worked out after each
  // change of size.
  UpdateParts_();
}

// The window text of a status bar is its first pane (the message pane).
LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // Before SetIndicators has made panes, the control's own text handling applies in this and the
  // two handlers below.
  if (m_nCount == 0) return Default();
  SetPaneText(0, (LPCSTR)lParam, FALSE);
  return TRUE;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  if (m_nCount == 0) return Default();
  if (wParam == 0 || !lParam) return 0;
  // wParam counts the terminator as well, so "Ready" with a size of 4 gives "Rea". The result is
  // the number of characters copied, here 3.
  lstrcpynA((LPSTR)lParam, m_pPanes[0].strText, (int)wParam);
  return (LRESULT)strlen((LPSTR)lParam);
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  if (m_nCount == 0) return Default();
  return m_pPanes[0].strText.GetLength();
}

// ---------------------------------------------------------------------------------------------
// Dialog bar.

CDialogBar::CDialogBar() : m_sizeDefault(0, 0) { m_cyTopBorder = m_cyBottomBorder = 0; }

CDialogBar::~CDialogBar() {}

BOOL CDialogBar::Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID) {
  m_dwStyle = nStyle & CBRS_ALL;
  m_pDockSite = FrameOf(pParentWnd);
  HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, (LPCSTR)RT_DIALOG);
  HRSRC hRes = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
  HGLOBAL hTemplate = hRes ? ::LoadResource(hInst, hRes) : nullptr;
  LPCDLGTEMPLATEA lpTemplate = hTemplate ? (LPCDLGTEMPLATEA)::LockResource(hTemplate) : nullptr;
  // One test covers a template that can't be found, loaded or locked. The dock site is cleared on
  // each failure, because the bar has not been added to the frame yet.
  if (!lpTemplate) {
    m_pDockSite = nullptr;
    return FALSE;
  }
  // The hook ties the new window to this object during creation, so early messages already reach
  // it. It is removed straight after the call, whether or not that worked, so that it can't catch
  // an unrelated window. SubclassWindow below handles the case where the hook attached nothing.
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpTemplate, pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  if (!hWnd) {
    m_pDockSite = nullptr;
    return FALSE;
  }
  if (!m_hWnd) SubclassWindow(hWnd);
  CRect rc;
  GetWindowRect(&rc);
  // The size the template produced is kept because the frame may resize the window later. It must
  // be known before AddControlBar, as CalcFixedLayout answers from it.
  m_sizeDefault = rc.Size();
  SetDlgCtrlID((int)nID);
  ModifyStyle(0, WS_CLIPSIBLINGS);
  // Shows the bar without activating it, so the focus stays where the user was working.
  ShowWindow(SW_SHOWNA);
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
  // The height stays that of the template even after the window has been resized; the width
  // follows the frame just when the bar is stretched.
  size.cy = m_sizeDefault.cy;
  if (!bStretch) size.cx = m_sizeDefault.cx;
  return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  // The controls here are ordinary child windows, so the dialog update routine does the work
  // instead of a CCmdUI class of the bar's own.
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}
