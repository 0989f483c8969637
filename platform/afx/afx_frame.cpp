// afx_frame.cpp - the minimal frame window of our class-library stand-in (see afxwin.h):
// creation from one resource id, activation, accelerators.  Used by the UI library's frame
// classes.  User-interface thread only.
#include "afxwin.h"

#include <string.h>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_hAccelTable(nullptr), m_nIDHelp(0) {}

CFrameWnd::~CFrameWnd() {}

void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void*) {
  HINSTANCE hInst = AfxGetResourceHandle();
  m_nIDHelp = nIDResource;
  char text[256];
  if (::LoadStringA(hInst, nIDResource, text, (int)sizeof(text)) > 0) {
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
  if (!m_hAccelTable && ::FindResourceA(hInst, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_ACCELERATOR))
    m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
  if (!CreateEx(0, cls, m_strTitle, dwDefaultStyle, rectDefault.left, rectDefault.top, CW_USEDEFAULT, CW_USEDEFAULT,
                pParentWnd->GetSafeHwnd(), hMenu, nullptr)) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  if (nCmdShow != -1) ShowWindow(nCmdShow);
  if (IsWindowVisible() && !IsIconic()) ::BringWindowToTop(m_hWnd);
}

void CFrameWnd::OnSetPreviewMode(BOOL, void*) {}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (m_hAccelTable && pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST)
    return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
  return FALSE;
}

void CFrameWnd::LoadBarState(LPCSTR) {}
void CFrameWnd::SaveBarState(LPCSTR) const {}
