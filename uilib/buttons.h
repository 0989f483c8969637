// buttons.h - owner-drawn bitmap buttons of the UI library: CxBitmapButton (a normal and a
// disabled bitmap, optional text, placed by the button's alignment style or stretched), the
// off-screen device context CMemDC it paints through, and LoadPreviewButtonBitmap (the
// arrow images of tool bar 25302 by key or command).  Used by the print-preview bar, the
// browse buttons and the frontend's pages.  User-interface thread only.  Implemented in
// buttons.cpp.
#ifndef TB_UILIB_BUTTONS_H
#define TB_UILIB_BUTTONS_H

#include <afxwin.h>
#include <afxext.h>

// Paints into an off-screen bitmap of the target's clip box and copies it to the target when
// it goes; on a printing target it paints there directly.
class CMemDC : public CDC {
 public:
  explicit CMemDC(CDC* pDC);
  ~CMemDC() override;
  CMemDC* operator->() { return this; }

  CDC* m_pDC;
  CBitmap m_bitmap;
  HBITMAP m_hOldBitmap;
  CRect m_rect;
  BOOL m_bMemDC;
};

class CxBitmapButton : public CBitmapButton {
 public:
  CxBitmapButton();
  // Takes the images of an image command (LoadPreviewButtonBitmap) when one is given,
  // subclasses the dialog's control and, when asked, sizes it to the bitmap.
  BOOL Create(UINT nID, CWnd* pParent, UINT nImageCommand = 0, BOOL bSizeToBitmap = FALSE);
  // The bitmap plus four border widths and one pixel on each side.
  void SizeToBitmap();
  // 0: the normal bitmap, 1: the disabled one (filled by the owner).
  CBitmap* GetBitmap(int nWhich) { return nWhich ? &m_bitmapDisabled : &m_bitmap; }
  void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
  void PreSubclassWindow() override {}  // the button keeps its style

  BOOL m_bStretch;
};

// Maps VK_PRIOR and VK_LEFT to 59651, VK_NEXT and VK_RIGHT to 59650, VK_END to 59649, VK_HOME
// to 59648, VK_UP to 25308, VK_DOWN to 25309 (59648 to 59651 stand for themselves) and loads
// that command's normal and disabled images from tool bar 25302; FALSE for anything else.
BOOL LoadPreviewButtonBitmap(CBitmap* pNormal, CBitmap* pDisabled, UINT nKeyOrCommand);

#endif
