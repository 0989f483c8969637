// buttons.cpp - the bitmap button and the off-screen device context (see buttons.h).
// Callers: the print preview (printing.cpp), the browse buttons, the frontend's pages.
#include "buttons.h"

#include "uihelpers.h"
#include "uires.h"

// ---------------------------------------------------------------------------------------------
// CMemDC.

CMemDC::CMemDC(CDC* pDC) : m_pDC(pDC), m_hOldBitmap(nullptr), m_rect(0, 0, 0, 0), m_bMemDC(!pDC->IsPrinting()) {
  // m_bMemDC records which form the object has, buffered or borrowing the target's handles. The
  // destructor relies on it, so it must be cleared on each failure here.
  if (m_bMemDC) {
    pDC->GetClipBox(&m_rect);
    if (m_rect.IsRectEmpty() || !CreateCompatibleDC(pDC) ||
        !m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height())) {
      // The context may exist although the bitmap failed; it is deleted before m_hDC is
      // overwritten with the target's handle, or it would leak.
      if (m_hDC) DeleteDC();
      m_bMemDC = FALSE;
    }
  }
  if (m_bMemDC) {
    // The old bitmap is kept so that the destructor can select it back before m_bitmap is deleted.
    m_hOldBitmap = (HBITMAP)::SelectObject(m_hDC, m_bitmap.m_hObject);
    // The buffer takes over the target's mapping mode and callers draw with the target's own
    // coordinates. With a clip box starting at (10, 20) in MM_TEXT, a point drawn at (10, 20)
    // lands on bitmap pixel (0, 0).
    SetMapMode(pDC->GetMapMode());
    // The clip box's corner is the bitmap's origin.
    SetWindowOrg(m_rect.left, m_rect.top);
    // The whole box is copied back later, so places nobody draws on must already hold the
    // background colour.
    FillSolidRect(&m_rect, pDC->GetBkColor());
  } else {
    // Printing (or nothing to buffer): draw on the target itself.
    m_bPrinting = pDC->m_bPrinting;
    // Borrowed, not attached: the destructor must clear both handles before the CDC base class
    // would delete the target's context.
    m_hDC = pDC->m_hDC;
    m_hAttribDC = pDC->m_hAttribDC;
  }
}

CMemDC::~CMemDC() {
  if (m_bMemDC) {
    // The target must outlive this object. Source and destination use the same coordinates because
    // the window origin was set to the clip box's corner.
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    ::SelectObject(m_hDC, m_hOldBitmap);
  } else {
    m_hDC = m_hAttribDC = nullptr;  // the target's, not ours to delete
  }
}

// ---------------------------------------------------------------------------------------------
// CxBitmapButton.

CxBitmapButton::CxBitmapButton() : m_bStretch(FALSE) {}

BOOL CxBitmapButton::Create(UINT nID, CWnd* pParent, UINT nImageCommand, BOOL bSizeToBitmap) {
  // Loading comes first, so a missing image leaves the control unsubclassed. A zero command skips
  // loading and leaves the images to the owner.
  if (nImageCommand && !LoadPreviewButtonBitmap(&m_bitmap, &m_bitmapDisabled, nImageCommand)) return FALSE;
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  if (bSizeToBitmap) SizeToBitmap();
  return TRUE;
}

void CxBitmapButton::SizeToBitmap() {
  BITMAP bm = {};
  if (!m_hWnd || !m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm)) return;
  // With a border width of 1 this adds 2 * (4 * 1 + 1) = 10, so a bitmap 16 wide gives a button 26
  // wide.
  int cx = bm.bmWidth + 2 * (4 * ::GetSystemMetrics(SM_CXBORDER) + 1);
  int cy = bm.bmHeight + 2 * (4 * ::GetSystemMetrics(SM_CYBORDER) + 1);
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CxBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* pTarget = CDC::FromHandle(lpDIS->hDC);
  // Drawing goes to this context and reaches the target when it is destroyed at the end of the
  // method.
  CMemDC dc(pTarget);
  CRect rc = lpDIS->rcItem;
  UINT state = lpDIS->itemState;
  BOOL bPressed = (state & ODS_SELECTED) != 0;
  BOOL bDisabled = (state & (ODS_DISABLED | ODS_GRAYED)) != 0;
  int cxB = ::GetSystemMetrics(SM_CXBORDER), cyB = ::GetSystemMetrics(SM_CYBORDER);
  // Without BF_ADJUST the rectangle keeps its full size; the area inside the edge is worked out
  // separately below.
  dc.DrawEdge(&rc, bPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_SOFT | BF_MIDDLE | BF_RECT);
  int dx = bPressed ? cxB : 0, dy = bPressed ? cyB : 0;  // the pressed content moves
  CRect inner = rc;
  inner.DeflateRect(2 * cxB, 2 * cyB);
  // A disabled button without a disabled image falls back to the normal one.
  CBitmap* pBitmap = bDisabled && m_bitmapDisabled.m_hObject ? &m_bitmapDisabled : &m_bitmap;
  BITMAP bm = {};
  BOOL bHasBitmap = pBitmap->m_hObject && pBitmap->GetBitmap(&bm);
  CString text;
  GetWindowText(text);
  CDC dcImage;
  if (bHasBitmap && m_bStretch) {
    // The bitmap over the whole inner area, no text.
    if (dcImage.CreateCompatibleDC(&dc)) {
      HGDIOBJ old = ::SelectObject(dcImage.m_hDC, pBitmap->m_hObject);
      dc.SetStretchBltMode(COLORONCOLOR);
      dc.StretchBlt(inner.left + dx, inner.top + dy, inner.Width(), inner.Height(), &dcImage, 0, 0, bm.bmWidth,
                    bm.bmHeight, SRCCOPY);
      ::SelectObject(dcImage.m_hDC, old);
    }
  } else {
    CFont* pFont = GetFont();
    // Stays null when the control has no font, and then nothing is restored at the end.
    CFont* pOldFont = pFont && pFont->m_hObject ? dc.SelectObject(pFont) : nullptr;
    CSize textSize = text.IsEmpty() ? CSize(0, 0) : dc.GetTextExtent(text);
    DWORD style = GetStyle();
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so horz has four possible values; zero and
    // BS_CENTER both take the centred branches. BS_VCENTER works the same way with BS_TOP and
    // BS_BOTTOM.
    DWORD horz = style & BS_CENTER, vert = style & BS_VCENTER;
    int gap = text.IsEmpty() || !bHasBitmap ? 0 : 2 * cxB;
    int bx = 0, by = 0, tx = 0;
    if (bHasBitmap) {
      if (horz == BS_LEFT) {
        bx = rc.left + 3 * cxB;
      } else if (horz == BS_RIGHT) {
        bx = rc.right - 3 * cxB - bm.bmWidth;
      } else {
        // Centred: the text and the bitmap side by side, the text first.
        int pair = textSize.cx + gap + bm.bmWidth;
        // For a button 100 wide from 0, text 40, bitmap 16 and border 1: the gap is 2, the pair
        // 58, the text starts at 21 and the bitmap at 63.
        tx = rc.left + (rc.Width() - pair) / 2;
        bx = tx + textSize.cx + gap;
      }
      if (vert == BS_TOP)
        by = rc.top + 3 * cyB;
      else if (vert == BS_BOTTOM)
        by = rc.bottom - 3 * cyB - bm.bmHeight;
      else
        by = rc.top + (rc.Height() - bm.bmHeight) / 2;
      // The corner is clamped before the size is cut. A bitmap 120 wide, right-aligned in a button
      // 100 wide with border 1, starts at -23, is moved to 2 and is cut to 96.
      if (bx < inner.left) bx = inner.left;
      if (by < inner.top) by = inner.top;
      // A bitmap larger than the area is cut.
      int w = bm.bmWidth < inner.right - bx ? bm.bmWidth : inner.right - bx;
      int h = bm.bmHeight < inner.bottom - by ? bm.bmHeight : inner.bottom - by;
      // Nothing is drawn when the start lies at or beyond the inner area's far edge.
      if (w > 0 && h > 0 && dcImage.CreateCompatibleDC(&dc)) {
        HGDIOBJ old = ::SelectObject(dcImage.m_hDC, pBitmap->m_hObject);
        dc.BitBlt(bx + dx, by + dy, w, h, &dcImage, 0, 0, SRCCOPY);
        ::SelectObject(dcImage.m_hDC, old);
      }
    }
    if (!text.IsEmpty()) {
      CRect tr = inner;
      // The vertical style moves only the bitmap; text stays vertically centred, which DT_VCENTER
      // does only with DT_SINGLELINE. DT_NOPREFIX draws an ampersand as it is.
      UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
      if (bHasBitmap && horz != BS_LEFT && horz != BS_RIGHT) {
        // The centred pair was laid out from the measured text width, so the text gets exactly
        // that span.
        tr.left = tx;
        tr.right = tx + textSize.cx;
        fmt |= DT_LEFT;
      } else {
        fmt |= horz == BS_LEFT ? DT_LEFT : horz == BS_RIGHT ? DT_RIGHT : DT_CENTER;
        // Away from a bitmap at the side.
        if (bHasBitmap && horz == BS_LEFT && tr.left < bx + bm.bmWidth + cxB) tr.left = bx + bm.bmWidth + cxB;
        if (bHasBitmap && horz == BS_RIGHT && tr.right > bx - cxB) tr.right = bx - cxB;
      }
      tr.OffsetRect(dx, dy);
      dc.SetBkMode(TRANSPARENT);
      dc.SetTextColor(::GetSysColor(bDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
      dc.DrawText(text, &tr, fmt);
    }
    if (pOldFont) dc.SelectObject(pOldFont);
  }
  if ((state & ODS_FOCUS) && !bDisabled) {
    CRect focus = inner;
    focus.DeflateRect(1, 1);
    dc.DrawFocusRect(&focus);
  }
}

// ---------------------------------------------------------------------------------------------
// Images of the preview arrows.

BOOL LoadPreviewButtonBitmap(CBitmap* pNormal, CBitmap* pDisabled, UINT nKeyOrCommand) {
  // Virtual-key codes lie below 256, so keys and commands share one parameter without clashing.
  // 25308 and 25309 are reached only through VK_UP and VK_DOWN; passed as commands they match no
  // row and give FALSE.
  static const struct {
    UINT key;
    UINT command;
  } kMap[] = {
      {VK_PRIOR, 59651}, {VK_LEFT, 59651}, {VK_NEXT, 59650}, {VK_RIGHT, 59650}, {VK_END, 59649},
      {VK_HOME, 59648},  {VK_UP, 25308},   {VK_DOWN, 25309}, {59648, 59648},    {59649, 59649},
      {59650, 59650},    {59651, 59651},
  };
  for (const auto& m : kMap)
    if (m.key == nKeyOrCommand) return LoadToolbarButtonBitmap(pNormal, pDisabled, IDR_UI_TOOLBAR2, m.command);
  return FALSE;
}
