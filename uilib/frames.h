// frames.h - CxSDIFrameWnd: a single-document frame window that keeps its placement and its
// control-bar state in the application profile (section "WndPos", entries "Frame" and
// "Toolbar"), translates an extra accelerator table, shows the About command from the system
// menu and switches to the preview keys in print preview; SetFrameTitleVersion.  Used by the
// frontend's Dunmere browser.  User-interface thread only.  Implemented in frames.cpp.
#ifndef TB_UILIB_FRAMES_H
#define TB_UILIB_FRAMES_H

#include <afxwin.h>
#include <afxext.h>
#include <afxpriv.h>

#include "hooks.h"
#include "uihelpers.h"

enum {
  FRAME_KEEP_PLACEMENT = 1,
  FRAME_KEEP_BARSTATE = 2,
  FRAME_RESTORE_ONCE = 4,
  FRAME_RESTORED = 8,
};

class CxSDIFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CxSDIFrameWnd)
 public:
  CxSDIFrameWnd();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW, CWnd* pParentWnd = nullptr,
                 void* pContext = nullptr) override;
  // Restores placement and bar state (once, unless asked otherwise), then shows the frame.
  // A saved show command replaces SW_SHOWNORMAL unless it is SW_SHOWMINIMIZED.
  void ActivateFrame(int nCmdShow = -1) override;
  void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) override;
  virtual void LoadBarState();
  virtual void SaveBarState();
  BOOL RestorePlacement(CWindowPlacementEx* pwp = nullptr);
  BOOL SavePlacement();

  CString m_strSection;         // "WndPos"
  CString m_strPlacementEntry;  // "Frame"
  CString m_strBarEntry;        // "Toolbar"
  HACCEL m_hExtraAccel;
  DWORD m_dwFlags;

 protected:
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnDestroy();
  HACCEL m_hNormalAccel;  // the frame's own table while the preview keys are in use
  BOOL m_bPreviewKeys;
  DECLARE_MESSAGE_MAP()
};

// The class library's bar-state load and save under the section "<section>\<entry>".
void CWnd_LoadBarStateFormat(CFrameWnd* pFrame, LPCSTR lpszSection, LPCSTR lpszEntry);
void CWnd_SaveBarStateFormat(CFrameWnd* pFrame, LPCSTR lpszSection, LPCSTR lpszEntry);

// Sets the frame's title (its own, or string 57344 when empty) with " <major>.<minor>" in the
// format (default "%d.%02d") appended when a version is given; also its window text.
void SetFrameTitleVersion(CFrameWnd* pFrame, const UiDllVersion* pVersion = nullptr, LPCSTR lpszFormat = nullptr);

#endif
