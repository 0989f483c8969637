// afx_cmn.cpp - out-of-line members of the common-control classes (afxcmn.h): creation,
// item texts as strings, insertion helpers, the image-list handle map.
#include <unordered_map>

#include "afxcmn.h"

// Wraps the Windows common controls. The Create methods hand CWnd a system window class, and the
// item methods pack their arguments into the control's own structure and send one message, with
// the short insertion overloads ending in the general one. Image lists are not windows, so two
// static tables tie their handles to C++ objects: Attach fills the permanent one, and FromHandle
// fills the temporary one when it finds no object in either. Methods that return an image list
// already in use go through FromHandle, so their result may be a temporary object that lasts only
// until DeleteTempMap.
IMPLEMENT_DYNCREATE(CImageList, CObject)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)
IMPLEMENT_DYNAMIC(CRichEditCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

namespace {
// Handles whose objects called Attach. The static sits inside a function so that it is built on
// first use, even when that happens during start-up of another source file.
std::unordered_map<HIMAGELIST, CImageList*>& PermImageLists() {
  static std::unordered_map<HIMAGELIST, CImageList*> m;
  return m;
}
// Handles seen only through FromHandle. This table owns the objects it points to, and
// DeleteTempMap frees them.
std::unordered_map<HIMAGELIST, CImageList*>& TempImageLists() {
  static std::unordered_map<HIMAGELIST, CImageList*> m;
  return m;
}
}  // namespace

// Finds the object for a handle, or makes a temporary one that borrows it. A null handle gives
// null, so SetImageList returns null when the control had no list before. Repeated calls with one
// handle return the same object until the temporary table is emptied.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h) {
  if (!h) return nullptr;
  auto& perm = PermImageLists();
  auto it = perm.find(h);
  // The permanent table is asked first, so a handle that was wrapped temporarily and attached
  // later still resolves to the attached object.
  if (it != perm.end()) return it->second;
  auto& temp = TempImageLists();
  auto jt = temp.find(h);
  if (jt != temp.end()) return jt->second;
  CImageList* p = new CImageList;
  p->m_hImageList = h;
  temp[h] = p;
  return p;
}

void PASCAL CImageList::DeleteTempMap() {
  for (auto& kv : TempImageLists()) {
    // The temporary object only borrowed its handle. Clearing the member first leaves its
    // destruction with no handle to act on, so the image list itself lives on.
    kv.second->m_hImageList = nullptr;
    delete kv.second;
  }
  // The loop leaves freed pointers in the table, so it must be emptied before the next FromHandle
  // looks there.
  TempImageLists().clear();
}

// Refuses a null handle, and refuses when this object already holds one, since overwriting the
// member would lose the old handle. Call Detach or DeleteImageList before attaching another.
BOOL CImageList::Attach(HIMAGELIST h) {
  if (!h || m_hImageList) return FALSE;
  m_hImageList = h;
  // Indexing replaces an existing entry: if two objects attach the same handle, later lookups find
  // the second.
  PermImageLists()[h] = this;
  return TRUE;
}

// Gives the handle back to the caller without destroying it. On an empty object it returns null
// and changes nothing.
HIMAGELIST CImageList::Detach() {
  HIMAGELIST h = m_hImageList;
  if (h) {
    auto& perm = PermImageLists();
    auto it = perm.find(h);
    // The entry is removed only while it still names this object. If A and then B attached one
    // handle, A.Detach() leaves B's entry in place.
    if (it != perm.end() && it->second == this) perm.erase(it);
  }
  m_hImageList = nullptr;
  return h;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // Detach runs first as the argument, so the table entry is gone before the handle dies. Windows
  // may reuse a handle value, and a stale entry would then map a new list to this object.
  return ImageList_Destroy(Detach());
}

// ---------------------------------------------------------------------------------------------

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr, nullptr);
}

// Builds the key by which the tooltip control knows a tool: the pair hwnd and uId. Adding,
// deleting and updating share this function so that the same window and id give the same pair. A
// tool with a rectangle needs a nonzero id, because DelTool and UpdateTipText pass no rectangle
// and id 0 would then select the whole-window form.
static void FillTool(TOOLINFOA& ti, CWnd* pWnd, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  memset(&ti, 0, sizeof(ti));
  ti.cbSize = sizeof(ti);
  ti.hwnd = pWnd->GetSafeHwnd();
  // With this flag the tooltip control subclasses the tool's window and sees its mouse messages
  // itself, so nobody has to relay them.
  ti.uFlags = TTF_SUBCLASS;
  if (!lpRectTool && nIDTool == 0) {
    // The whole window is the tool, named by its handle.
    ti.uFlags |= TTF_IDISHWND;
    ti.uId = (UINT_PTR)pWnd->GetSafeHwnd();
    // The parent is named as the owner of a whole-window tool. A window with no parent stands in
    // for itself.
    ti.hwnd = ::GetParent(pWnd->GetSafeHwnd()) ? ::GetParent(pWnd->GetSafeHwnd()) : pWnd->GetSafeHwnd();
  } else {
    ti.uId = nIDTool;
    if (lpRectTool) ti.rect = *lpRectTool;
  }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillTool(ti, pWnd, lpRectTool, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillTool(ti, pWnd, lpRectTool, nIDTool);
  // The text is given as a string id plus the module to load it from, so the control fetches the
  // string and no buffer has to be kept here.
  ti.hinst = AfxGetResourceHandle();
  ti.lpszText = MAKEINTRESOURCEA(nIDText);
  return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  // No rectangle is needed to delete, as the control finds the tool by hwnd and uId alone.
  FillTool(ti, pWnd, nullptr, nIDTool);
  SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOA ti;
  FillTool(ti, pWnd, nullptr, nIDTool);
  ti.lpszText = (LPSTR)lpszText;
  SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

BOOL CHeaderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_HEADERA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CHeaderCtrl::SetImageList(CImageList* pImageList) {
  return CImageList::FromHandle((HIMAGELIST)SendMessage(HDM_SETIMAGELIST, 0, (LPARAM)pImageList->GetSafeHandle()));
}

// Handles only WM_DRAWITEM itself. The base class is tried first, so DrawItem runs just when no
// reflected message handler took the message.
BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
  return CImageList::FromHandle(
      (HIMAGELIST)SendMessage(LVM_SETIMAGELIST, nImageListType, (LPARAM)pImageList->GetSafeHandle()));
}

// nMask decides which of the fields the control reads. With LVIF_TEXT alone, for example, the
// image, state and lParam arguments are ignored and may be zero.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  LVITEMA lvi = {};
  lvi.mask = nMask;
  lvi.iItem = nItem;
  lvi.iSubItem = nSubItem;
  lvi.stateMask = nStateMask;
  lvi.state = nState;
  lvi.pszText = (LPSTR)lpszItem;
  lvi.iImage = nImage;
  lvi.lParam = lParam;
  return (BOOL)SendMessage(LVM_SETITEMA, 0, (LPARAM)&lvi);
}

// Only the state bits named in nMask change. Passing nState 0 with nMask LVIS_SELECTED clears the
// selection and leaves the focus bit alone. The item index travels in wParam, so iItem stays
// unset.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
  LVITEMA lvi = {};
  lvi.stateMask = nMask;
  lvi.state = nState;
  return (BOOL)SendMessage(LVM_SETITEMSTATE, nItem, (LPARAM)&lvi);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // Grow the buffer until the text fits.
  CString str;
  LVITEMA lvi = {};
  lvi.iSubItem = nSubItem;
  // The control cuts a text that does not fit, so a nearly full buffer means another try. For 300
  // characters the first pass returns 255, which is not below 255, and the size doubles to 512;
  // then 300 is below 511 and the loop ends. A text of exactly 255 characters costs one extra
  // pass. Beyond 65535 characters the text stays cut.
  for (int nLen = 256; nLen <= 65536; nLen *= 2) {
    lvi.cchTextMax = nLen;
    lvi.pszText = str.GetBuffer(nLen);
    int nRes = (int)SendMessage(LVM_GETITEMTEXTA, nItem, (LPARAM)&lvi);
    // The reported count is clamped to the buffer before it becomes the string length, and a
    // negative result gives an empty string.
    str.ReleaseBuffer(nRes < 0 ? 0 : (nRes > nLen ? nLen : nRes));
    if (nRes < nLen - 1) break;
  }
  return str;
}

// nLen counts the terminating NUL, so at most nLen - 1 characters arrive and a longer text is cut.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
  LVITEMA lvi = {};
  lvi.iSubItem = nSubItem;
  lvi.cchTextMax = nLen;
  lvi.pszText = lpszText;
  return (int)SendMessage(LVM_GETITEMTEXTA, nItem, (LPARAM)&lvi);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
  LVITEMA lvi = {};
  lvi.iSubItem = nSubItem;
  lvi.pszText = (LPSTR)lpszText;
  return (BOOL)SendMessage(LVM_SETITEMTEXTA, nItem, (LPARAM)&lvi);
}

// Zero means either that the query failed or that the item's data is zero; the caller cannot tell
// these apart.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
  LVITEMA lvi = {};
  lvi.iItem = nItem;
  lvi.mask = LVIF_PARAM;
  if (!SendMessage(LVM_GETITEMA, 0, (LPARAM)&lvi)) return 0;
  return (DWORD_PTR)lvi.lParam;
}

BOOL CListCtrl::GetColumnOrderArray(LPINT piArray, int iCount) {
  // A negative count asks for all columns, counted through the header control. piArray must have
  // room for that many ints.
  if (iCount < 0) {
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    iCount = pHeader ? pHeader->GetItemCount() : 0;
  }
  return (BOOL)SendMessage(LVM_GETCOLUMNORDERARRAY, iCount, (LPARAM)piArray);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
  LVITEMA item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.state = nState;
  item.stateMask = nStateMask;
  item.pszText = (LPSTR)lpszItem;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

// The control writes its findings back into the structure. pFlags may be null when only the index
// matters; the index is -1 when no item is hit.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  LVHITTESTINFO hti = {};
  hti.pt = pt;
  int n = (int)SendMessage(LVM_HITTEST, 0, (LPARAM)&hti);
  if (pFlags) *pFlags = hti.flags;
  return n;
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT | LVCF_FMT;
  column.pszText = (LPSTR)lpszColumnHeading;
  column.fmt = nFormat;
  // Here -1 means "not given": the mask bit stays off and the control picks its own value. Zero is
  // a real width or subitem and is passed on.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &column);
}

// Returns a new object that nothing here keeps, so the caller must delete it. lpPoint receives the
// image's upper-left corner from the control.
CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint) {
  HIMAGELIST h = (HIMAGELIST)SendMessage(LVM_CREATEDRAGIMAGE, nItem, (LPARAM)lpPoint);
  if (!h) return nullptr;
  CImageList* p = new CImageList;
  // Attach, unlike FromHandle, records the object as permanent, so DeleteTempMap will not free it
  // under the caller.
  p->Attach(h);
  return p;
}

BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  if (CWnd::OnChildNotify(message, wParam, lParam, pResult)) return TRUE;
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  if (pResult) *pResult = TRUE;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TABCONTROLA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = (LPSTR)lpszItem;
  return InsertItem(nItem, &item);
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_TREEVIEWA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
  CString str;
  TVITEMA item = {};
  item.hItem = hItem;
  item.mask = TVIF_TEXT;
  // TVM_GETITEM reports only success, not a length, so the length is measured from the NUL after
  // each pass. The buffer pointer is set anew each time because GetBuffer may move the storage.
  for (int nLen = 256; nLen <= 65536; nLen *= 2) {
    item.pszText = str.GetBuffer(nLen);
    item.cchTextMax = nLen;
    SendMessage(TVM_GETITEMA, 0, (LPARAM)&item);
    str.ReleaseBuffer();
    if (str.GetLength() < nLen - 1) break;
  }
  return str;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
  TVITEMA item = {};
  item.hItem = hItem;
  item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  BOOL ok = (BOOL)SendMessage(TVM_GETITEMA, 0, (LPARAM)&item);
  // On failure both references keep the values the caller put there.
  if (ok) {
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
  }
  return ok;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
  TVITEMA item = {};
  item.hItem = hItem;
  item.mask = TVIF_PARAM;
  if (!SendMessage(TVM_GETITEMA, 0, (LPARAM)&item)) return 0;
  return (DWORD_PTR)item.lParam;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                        UINT nStateMask, LPARAM lParam) {
  TVITEMA item = {};
  item.hItem = hItem;
  item.mask = nMask;
  item.pszText = (LPSTR)lpszItem;
  item.iImage = nImage;
  item.iSelectedImage = nSelectedImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)&item);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
  // The zeroed structure makes a failed query read as "no children".
  TVITEMA item = {};
  item.hItem = hItem;
  item.mask = TVIF_CHILDREN;
  SendMessage(TVM_GETITEMA, 0, (LPARAM)&item);
  return item.cChildren;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  TVINSERTSTRUCTA tvis = {};
  tvis.hParent = hParent;
  tvis.hInsertAfter = hInsertAfter;
  tvis.item.mask = nMask;
  tvis.item.pszText = (LPSTR)lpszItem;
  tvis.item.iImage = nImage;
  tvis.item.iSelectedImage = nSelectedImage;
  tvis.item.state = nState;
  tvis.item.stateMask = nStateMask;
  tvis.item.lParam = lParam;
  return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
  return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                    hInsertAfter);
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
  TVHITTESTINFO hti = {};
  hti.pt = pt;
  HTREEITEM h = (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)&hti);
  if (pFlags) *pFlags = hti.flags;
  return h;
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // This has to come before the class lookup, which finds a class only once its library has
  // registered it.
  AfxInitRichEdit();
  // riched32 registers "RichEdit"; riched20 "RichEdit20A".
  WNDCLASSA wc;
  // The lookup serves purely as a test for existence; wc is not read afterwards. The newer class
  // wins when both are registered.
  LPCSTR cls = ::GetClassInfoA(nullptr, "RichEdit20A", &wc) ? "RichEdit20A" : "RichEdit";
  return CWnd::Create(cls, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
