// frames.cpp - the single-document frame that keeps its placement (see frames.h).  Callers:
// the frontend's Dunmere browser frame.
#include "frames.h"

#include "uires.h"

// Restores a frame's placement and control bars from the application profile when it is first
// activated, and writes them back while it is being destroyed. The bits in m_dwFlags switch each
// part on and remember that the restore has run. Keys go to the base frame first, whose table is
// exchanged for the preview keys during print preview, and then to the extra table. The entry
// names are read at each load and save.
IMPLEMENT_DYNCREATE(CxSDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CxSDIFrameWnd, CFrameWnd)
  ON_WM_SYSCOMMAND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CxSDIFrameWnd::CxSDIFrameWnd()
    : m_strSection("WndPos"),
      m_strPlacementEntry("Frame"),
      m_strBarEntry("Toolbar"),
      m_hExtraAccel(nullptr),
      m_dwFlags(FRAME_KEEP_PLACEMENT | FRAME_KEEP_BARSTATE | FRAME_RESTORE_ONCE),
      m_hNormalAccel(nullptr),
      m_bPreviewKeys(FALSE) {}

BOOL CxSDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (CFrameWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Only messages the base class did not consume get here, so the frame's own keys win over the
  // extra ones.
  return TranslateFrameAccelerator(pMsg, this, m_hExtraAccel);
}

BOOL CxSDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, void* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  SetFrameTitleVersion(this);
  return TRUE;
}

void CxSDIFrameWnd::ActivateFrame(int nCmdShow) {
  if (!((m_dwFlags & FRAME_RESTORE_ONCE) && (m_dwFlags & FRAME_RESTORED))) {
    m_dwFlags |= FRAME_RESTORED;
    if (m_dwFlags & FRAME_KEEP_PLACEMENT) {
      CWindowPlacementEx wp;
      // RestorePlacement stands first so that it runs whatever nCmdShow is. Started with
      // SW_SHOWNORMAL, a saved 3 (maximised) replaces it, while a saved 2 (minimised) does not.
      if (RestorePlacement(&wp) && nCmdShow == SW_SHOWNORMAL && wp.showCmd != SW_SHOWMINIMIZED)
        nCmdShow = (int)wp.showCmd;
    }
    if (m_dwFlags & FRAME_KEEP_BARSTATE) LoadBarState();
  }
  CFrameWnd::ActivateFrame(nCmdShow);
}

void CxSDIFrameWnd::OnDestroy() {
  // Saved before the base class handles the message, while the window and its bars still exist.
  if (m_dwFlags & FRAME_KEEP_PLACEMENT) SavePlacement();
  if (m_dwFlags & FRAME_KEEP_BARSTATE) SaveBarState();
  CFrameWnd::OnDestroy();
}

void CxSDIFrameWnd::OnSysCommand(UINT nID, LPARAM lParam) {
  if (!HandleAboutSysCommand(this, nID)) CFrameWnd::OnSysCommand(nID, lParam);
}

void CxSDIFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  if (bPreview) {
    // If the preview keys are already in use, m_hAccelTable holds them, so the frame's own table
    // is taken from where it was kept.
    HACCEL hOwn = m_bPreviewKeys ? m_hNormalAccel : m_hAccelTable;
    CFrameWnd::OnSetPreviewMode(bPreview, pState);
    HACCEL hPreview = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_PREVIEW_ACCEL));
    // Without a preview table the frame keeps its current keys, and m_bPreviewKeys is left as it
    // was.
    if (!hPreview) return;
    m_hNormalAccel = hOwn;
    m_bPreviewKeys = TRUE;
    m_hAccelTable = hPreview;
  } else {
    CFrameWnd::OnSetPreviewMode(bPreview, pState);
    if (m_bPreviewKeys) {
      m_hAccelTable = m_hNormalAccel;
      m_hNormalAccel = nullptr;
      m_bPreviewKeys = FALSE;
    }
  }
}

void CxSDIFrameWnd::LoadBarState() { CWnd_LoadBarStateFormat(this, m_strSection, m_strBarEntry); }
void CxSDIFrameWnd::SaveBarState() { CWnd_SaveBarStateFormat(this, m_strSection, m_strBarEntry); }

BOOL CxSDIFrameWnd::RestorePlacement(CWindowPlacementEx* pwp) {
  CWindowPlacementEx wp;
  if (!RestoreWindowPlacement(&wp, m_strSection, m_strPlacementEntry, this)) return FALSE;
  if (pwp) *pwp = wp;
  return TRUE;
}

BOOL CxSDIFrameWnd::SavePlacement() { return SaveWindowPlacement(m_strSection, m_strPlacementEntry, this); }

void CWnd_LoadBarStateFormat(CFrameWnd* pFrame, LPCSTR lpszSection, LPCSTR lpszEntry) {
  CString profile;
  // "WndPos" and "Toolbar" give "WndPos\Toolbar", to which the class library adds suffixes such as
  // "-Bar0".
  profile.Format("%s\\%s", lpszSection, lpszEntry);
  pFrame->CFrameWnd::LoadBarState(profile);
}

void CWnd_SaveBarStateFormat(CFrameWnd* pFrame, LPCSTR lpszSection, LPCSTR lpszEntry) {
  CString profile;
  profile.Format("%s\\%s", lpszSection, lpszEntry);
  pFrame->CFrameWnd::SaveBarState(profile);
}

void SetFrameTitleVersion(CFrameWnd* pFrame, const UiDllVersion* pVersion, LPCSTR lpszFormat) {
  if (!pFrame) return;
  CString title = pFrame->GetTitle();
  if (title.IsEmpty()) {
    char buf[256];
    if (::LoadStringA(AfxGetResourceHandle(), 57344, buf, (int)sizeof(buf)) > 0) title = buf;
  }
  if (pVersion) {
    CString v;
    // Version 2 and 5 give "2.05" by default. A caller's format must take two ints, major first.
    v.Format(lpszFormat ? lpszFormat : "%d.%02d", (int)pVersion->dwMajorVersion, (int)pVersion->dwMinorVersion);
    title += ' ';
    title += v;
  }
  pFrame->SetTitle(title);
  // SetTitle only stores the string, so an existing window needs its text set as well.
  if (pFrame->m_hWnd) pFrame->SetWindowText(title);
}
