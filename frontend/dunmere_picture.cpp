// dunmere_picture.cpp - the browser's picture panes (see dunmere_views.h): CBitmapView draws
// one bitmap centred, zoomed, and fitted to the page when printing; CPngView loads the title
// picture "<name>.png" from the screenshot folder or from snap.zip there, and offers its
// properties, copying, a tool tip and the frame's background.
#include "dunmere_views.h"

#include <afxres.h>
#include <math.h>

#include "png_picture.h"
#include "resource.h"
#include "uihelpers.h"

namespace {

// Shows the selected game's picture and keeps it in one record, m_picture, which both views share.
// The base view owns the bitmap in it and derives scroll size, centring and print size from the
// bitmap and the zoom. The derived view refills the record when the document sends a picture hint:
// it releases the old bitmap, tries the loose file, then the archive, which stays open between
// loads. Properties, tool tip, copying and the title suffix all read what the last load left
// there.
const char* const kTextKeys[4] = {"Title", "Author", "Description", "Software"};
const char kSnapName[] = "snap.zip";

// The folder joined with the name ('\' between them unless the folder ends in a separator);
// the bare name with an empty folder.
CString JoinPath(const CString& folder, LPCSTR name) {
  if (folder.IsEmpty()) return name;
  const char last = folder[folder.GetLength() - 1];
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The bitmap view.

IMPLEMENT_DYNCREATE(CBitmapView, CScrollView)

BEGIN_MESSAGE_MAP(CBitmapView, CScrollView)
  ON_COMMAND(ID_DUNMERE_ZOOM_IN, OnZoomIn)
  ON_COMMAND(ID_DUNMERE_ZOOM_OUT, OnZoomOut)
  ON_UPDATE_COMMAND_UI(ID_DUNMERE_ZOOM_IN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(ID_DUNMERE_ZOOM_OUT, OnUpdateZoomOut)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_PREVIEW, OnFilePrintPreviewEx)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateHasBitmap)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_DIRECT, OnUpdateHasBitmap)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT_PREVIEW, OnUpdateHasBitmap)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateHasBitmap)
  ON_UPDATE_COMMAND_UI(ID_GAME_PROPERTIES, OnUpdateHasBitmap)
END_MESSAGE_MAP()

CBitmapView::CBitmapView() : m_pPrintInfo(nullptr) {
  m_picture.hBitmap = nullptr;
  m_picture.dZoom = 1.0;
}

CBitmapView::~CBitmapView() { ReleaseBitmap(); }

// Safe to repeat, since the handle is cleared after deletion. Path, texts and zoom are left as
// they are.
void CBitmapView::ReleaseBitmap() {
  if (m_picture.hBitmap) ::DeleteObject(m_picture.hBitmap);
  m_picture.hBitmap = nullptr;
}

// A CScrollView needs a mapping mode before its first paint, so a size is set although no bitmap
// is loaded yet.
void CBitmapView::OnInitialUpdate() { SetScrollSizes(MM_TEXT, CSize(320, 200)); }

// Rounds half up: a side of 25 pixels at zoom 0.5 gives 12.5 and becomes 13. Without a bitmap the
// size is 0 by 0.
CSize CBitmapView::GetShownSize() const {
  SIZE size = {0, 0};
  if (!m_picture.hBitmap || !GetBitmapSize(m_picture.hBitmap, &size)) return CSize(0, 0);
  return CSize((int)floor(size.cx * m_picture.dZoom + 0.5), (int)floor(size.cy * m_picture.dZoom + 0.5));
}

// Fits the picture into the page at the top left, keeping its aspect. A 64x40 picture on a 640x800
// page has ratios 10 and 20, so it takes the full width and becomes 640x400. On a 1000x400 page
// the ratios are 15.6 and 10, so the height is filled and the width becomes 640. Empty sizes give
// an empty rectangle, which also avoids dividing by zero.
CRect CBitmapView::GetPrintRect(int cx, int cy) const {
  SIZE size = {0, 0};
  if (!m_picture.hBitmap || !GetBitmapSize(m_picture.hBitmap, &size) || size.cx <= 0 || size.cy <= 0 || cx <= 0 ||
      cy <= 0)
    return CRect(0, 0, 0, 0);
  // The wider of the two ratios decides: the picture fills the page's width or its height.
  if ((double)cx / size.cx <= (double)cy / size.cy)
    return CRect(0, 0, cx, (int)floor((double)size.cy * cx / size.cx + 0.5));
  return CRect(0, 0, (int)floor((double)size.cx * cy / size.cy + 0.5), cy);
}

void CBitmapView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  // Lent to OnDraw for this one call, so that a failed StretchBlt can stop the printing. It is
  // null during screen painting.
  m_pPrintInfo = pInfo;
  OnDraw(pDC);
  m_pPrintInfo = nullptr;
}

void CBitmapView::OnDraw(CDC* pDC) {
  SIZE size = {0, 0};
  if (!m_picture.hBitmap || !GetBitmapSize(m_picture.hBitmap, &size)) return;
  HDC memory = ::CreateCompatibleDC(pDC->m_hDC);
  if (!memory) return;
  // The previous object is kept to be selected back at the end: GDI cannot delete a bitmap that is
  // still selected into a device context, and ReleaseBitmap will want to.
  HGDIOBJ old = ::SelectObject(memory, m_picture.hBitmap);
  const int oldMode = ::SetStretchBltMode(pDC->m_hDC, COLORONCOLOR);
  if (pDC->IsPrinting()) {
    const CRect page = GetPrintRect(::GetDeviceCaps(pDC->m_hDC, HORZRES), ::GetDeviceCaps(pDC->m_hDC, VERTRES));
    if (!::StretchBlt(pDC->m_hDC, page.left, page.top, page.Width(), page.Height(), memory, 0, 0, size.cx, size.cy,
                      SRCCOPY) &&
        m_pPrintInfo)
      m_pPrintInfo->m_bContinuePrinting = FALSE;
  } else {
    const CSize shown = GetShownSize();
    CRect client;
    GetClientRect(&client);
    // Centres only along a side where the picture is smaller than the pane: 512 pixels in a client
    // width of 600 start at 44. A larger picture starts at 0 and is reached by scrolling.
    const int x = shown.cx < client.Width() ? (client.Width() - shown.cx) / 2 : 0;
    const int y = shown.cy < client.Height() ? (client.Height() - shown.cy) / 2 : 0;
    ::StretchBlt(pDC->m_hDC, x, y, shown.cx, shown.cy, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    // The focus frame lies two pixels outside the picture, so it covers none of it.
    if (::GetFocus() == m_hWnd) {
      RECT around = {x - 2, y - 2, x + shown.cx + 2, y + shown.cy + 2};
      ::DrawFocusRect(pDC->m_hDC, &around);
    }
  }
  ::SetStretchBltMode(pDC->m_hDC, oldMode);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

BOOL CBitmapView::OnPreparePrinting(CPrintInfo* pInfo) {
  // The one picture makes one page; the limit has to be set before the print dialog is prepared.
  pInfo->SetMaxPage(1);
  return DoPreparePrinting(pInfo);
}

// Doubling and halving from 1.0 stays exact, so stepping in and back out returns to the same zoom.
// The scroll sizes depend on the zoom and must be set again with each step.
void CBitmapView::OnZoomIn() {
  if (!m_picture.hBitmap || m_picture.dZoom >= DUNMERE_ZOOM_MAX) return;
  m_picture.dZoom *= 2;
  SetScrollSizes(MM_TEXT, GetShownSize());
  Invalidate();
}

void CBitmapView::OnZoomOut() {
  if (!m_picture.hBitmap || m_picture.dZoom <= DUNMERE_ZOOM_MIN) return;
  m_picture.dZoom /= 2;
  SetScrollSizes(MM_TEXT, GetShownSize());
  Invalidate();
}

// Tests the same limits as the command handler, which checks them again itself because a command
// can arrive without a preceding update.
void CBitmapView::OnUpdateZoomIn(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_picture.hBitmap && m_picture.dZoom < DUNMERE_ZOOM_MAX);
}

void CBitmapView::OnUpdateZoomOut(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_picture.hBitmap && m_picture.dZoom > DUNMERE_ZOOM_MIN);
}

void CBitmapView::OnUpdateHasBitmap(CCmdUI* pCmdUI) { pCmdUI->Enable(m_picture.hBitmap != nullptr); }

void CBitmapView::OnFilePrintPreviewEx() {
  // The standard MFC preview is the fallback when the extended one reports failure.
  if (!DoPrintPreviewEx(this)) CView::OnFilePrintPreview();
}

// ---------------------------------------------------------------------------------------------
// The picture view.

IMPLEMENT_DYNCREATE(CPngView, CBitmapView)

BEGIN_MESSAGE_MAP(CPngView, CBitmapView)
  ON_COMMAND(ID_GAME_PROPERTIES, OnProperties)
  ON_COMMAND(ID_EDIT_COPY, OnCopy)
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_ERASEBKGND()
  ON_WM_CONTEXTMENU()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

BOOL CPngView::CPictureTips::GetToolTipText(UINT, CString& strText) {
  strText = m_pView ? m_pView->GetToolTipText() : CString();
  return !strText.IsEmpty();
}

// A background of -1 means that no frame colour has been taken yet; OnEraseBkgnd then uses the
// system's window colour.
CPngView::CPngView()
    : m_tips(this), m_pMenu(new CTitleMenu(IDR_GAME_LIST_MENU, 1)), m_pSnap(nullptr), m_crBack((COLORREF)-1) {}

CPngView::~CPngView() {
  CloseSnap();
  delete m_pMenu;
}

// The archive and the folder it came from are cleared together, because LoadPicture compares that
// folder to decide whether the open archive still fits.
void CPngView::CloseSnap() {
  if (m_pSnap) m_pSnap->ops->release(&m_pSnap);
  m_pSnap = nullptr;
  m_strSnapFolder.Empty();
}

void CPngView::OnInitialUpdate() {
  CBitmapView::OnInitialUpdate();
  if (CFrame* frame = DYNAMIC_DOWNCAST(CFrame, GetParentFrame())) m_crBack = frame->m_crBack;
  m_tips.Enable(this);
}

void CPngView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  CDunmereDoc* doc = GetDocument();
  // A new tree node by itself leaves the picture alone; it changes when a picture hint arrives,
  // and the name is then read from the document.
  if (lHint == DUNMERE_HINT_SHOW) return;
  if (lHint == DUNMERE_HINT_PICTURE) {
    LoadPicture(doc ? (LPCSTR)doc->m_picture.m_strName : "");
  } else if (lHint == DUNMERE_HINT_STYLE) {
    if (CFrame* frame = DYNAMIC_DOWNCAST(CFrame, GetParentFrame())) m_crBack = frame->m_crBack;
    Invalidate();
  } else {
    Invalidate();
  }
}

// Returns 1 when a picture was loaded and 0 otherwise. The old picture is dropped first, so an
// empty name or a failed load leaves the pane blank. The zoom is not touched and carries over to
// the next picture.
int CPngView::LoadPicture(LPCSTR name) {
  ReleaseBitmap();
  m_picture.strPath.Empty();
  for (CString& text : m_picture.strTexts) text.Empty();
  HBITMAP bitmap = nullptr;
  CString source;
  const CString file = CString(name ? name : "") + ".png";
  if (name && *name) {
    const CString folder = dunmere_screenshot_folder();
    char buffers[4][PNG_TEXT_MAX + 1] = {};
    char* texts[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    bitmap = png_load_bitmap(JoinPath(folder, file), nullptr, texts);
    if (bitmap) {
      source = folder;
    } else {
      const CString snap = JoinPath(folder, kSnapName);
      // The archive belongs to the folder it was opened from: another folder opens its own.
      if (m_pSnap && m_strSnapFolder.CompareNoCase(folder) != 0) CloseSnap();
      if (!m_pSnap) {
        fs_context* context = dunmere_work_context();
        // A missing archive is no error. The handle then stays null, so the next picture not found
        // as a loose file looks for the archive again.
        if (context && ::GetFileAttributesA(snap) != INVALID_FILE_ATTRIBUTES) {
          m_pSnap = fs_zip_ops.open(context, nullptr, snap, 0, nullptr);
          // Noted only after a successful open, so the folder always describes the archive held.
          if (m_pSnap) m_strSnapFolder = folder;
        }
      }
      if (m_pSnap) {
        stream_table io;
        fs_stream_table(&io, m_pSnap);
        // The failed attempt on the loose file may have left text in the buffers, which must not
        // be shown with the archive's picture.
        for (char* t : texts) t[0] = 0;
        bitmap = png_load_bitmap(file, &io, texts);
        // The archive's path stands in for the folder, so the picture's path reads like
        // "snaps\snap.zip\Golf Pro.png".
        if (bitmap) source = snap;
      }
    }
    for (int i = 0; i < 4; i++) m_picture.strTexts[i] = buffers[i];
  }
  m_picture.hBitmap = bitmap;
  if (bitmap) {
    SetScrollSizes(MM_TEXT, GetShownSize());
    m_picture.strPath = JoinPath(source, file);
  }
  if (m_hWnd) Invalidate();
  return bitmap != nullptr;
}

// Gives one line per value with a tab between label and value, for the two columns of the dialog
// in OnProperties. Empty texts are left out, while width and height are always written, as 0
// without a bitmap.
CString CPngView::GetPropertiesText() const {
  CString text, line;
  for (int i = 0; i < 4; i++) {
    if (m_picture.strTexts[i].IsEmpty()) continue;
    line.Format("%s:\t%s\n", kTextKeys[i], (LPCSTR)m_picture.strTexts[i]);
    text += line;
  }
  SIZE size = {0, 0};
  if (m_picture.hBitmap) GetBitmapSize(m_picture.hBitmap, &size);
  line.Format("%s:\t%d pixels\n", "Width", (int)size.cx);
  text += line;
  line.Format("%s:\t%d pixels\n", "Height", (int)size.cy);
  text += line;
  return text;
}

CString CPngView::GetToolTipText() const {
  if (!m_picture.hBitmap) return CString();
  CString text = m_picture.strPath;
  // Index 1 is the text that GetPropertiesText labels "Author".
  if (!m_picture.strTexts[1].IsEmpty()) text += " - Created by " + m_picture.strTexts[1];
  return text;
}

void CPngView::OnProperties() {
  if (!m_picture.hBitmap) return;
  static const int kWidths[2] = {80, 330};
  ShowTextListDialog(this, m_picture.strPath, GetPropertiesText(), kWidths, 2, 150);
}

void CPngView::OnCopy() {
  if (!m_picture.hBitmap) return;
  if (!copy_bitmap_to_clipboard(m_hWnd, m_picture.hBitmap)) MessageBoxFormat(this, MB_ICONERROR, "Failed to copy to clipboard");
}

// The whole client area counts as one tool with id 1, and -1 reports no tool while there is no
// picture. With the callback value the text is asked for when the tip appears, so it matches the
// picture shown then.
INT_PTR CPngView::OnToolHitTest(CPoint, TOOLINFOA* pTI) const {
  if (!m_picture.hBitmap) return -1;
  if (pTI) {
    pTI->hwnd = m_hWnd;
    pTI->uId = 1;
    ::GetClientRect(m_hWnd, &pTI->rect);
    pTI->lpszText = LPSTR_TEXTCALLBACKA;
  }
  return 1;
}

void CPngView::OnSetFocus(CWnd* pOldWnd) {
  CBitmapView::OnSetFocus(pOldWnd);
  // DrawFocusRect works by exclusive or, so drawing it twice would remove it. Repainting the whole
  // pane on gaining and losing the focus lets OnDraw start from a clean background.
  Invalidate();
  if (CDunmereDoc* doc = GetDocument()) {
    CString name = m_picture.strPath;
    // Only the part after the last backslash goes into the title: "snaps\Zorblax.png" gives
    // "Zorblax.png". Without a picture the suffix is empty.
    const int cut = name.ReverseFind('\\');
    doc->SetTitleSuffix(cut >= 0 ? name.Mid(cut + 1) : name);
  }
}

void CPngView::OnKillFocus(CWnd* pNewWnd) {
  CBitmapView::OnKillFocus(pNewWnd);
  Invalidate();
}

BOOL CPngView::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  // The two brushes differ in ownership: the system's must not be deleted, while the created one
  // must be, or each erase would leak a GDI object.
  HBRUSH brush = m_crBack == (COLORREF)-1 ? ::GetSysColorBrush(COLOR_WINDOW) : ::CreateSolidBrush(m_crBack);
  ::FillRect(pDC->m_hDC, &client, brush);
  if (m_crBack != (COLORREF)-1) ::DeleteObject(brush);
  // Tells Windows that the background is done, so it is not erased a second time.
  return TRUE;
}

void CPngView::OnContextMenu(CWnd*, CPoint point) {
  // The point -1,-1 means the menu was opened from the keyboard; it then appears at the pane's top
  // left corner.
  if (point.x == -1 && point.y == -1) {
    point = CPoint(0, 0);
    ClientToScreen(&point);
  }
  m_pMenu->TrackPopupMenu(point.x, point.y, this);
}

void CPngView::OnInitMenuPopup(CMenu* pPopup, UINT, BOOL bSysMenu) {
  // As in the list pane, the view owns the popup and so has to enable or disable its items itself.
  if (!bSysMenu && pPopup) UpdatePopupMenuCmdUI(pPopup, this);
}
