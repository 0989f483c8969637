// quickfind.cpp - the quick-find hook, field and edit (see quickfind.h).  The field lives as
// a self-deleting modeless dialog; the hook and the edit know each other while it is open, and
// whichever goes first cuts the other's link, so neither writes to freed memory.
#include "quickfind.h"

#include <mbctype.h>
#include <mbstring.h>

#include "lists.h"
#include "uihelpers.h"
#include "uires.h"

namespace {
// The position in this table is what m_nKind holds, so the order matters: the code tests for kind
// 0 when it means a list view.
const char* const kTargetClasses[] = {"SysListView32", "ListBox"};

bool KeyHeld(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }
}  // namespace

// Returns the index of an item whose text begins with lpszText, or -1 for a missing list, window,
// text or match. The search starts after nStart and wraps, so -1 means from the top.
int ListCtrlFindText(CListCtrl* pList, LPCSTR lpszText, int nStart) {
  if (!pList || !pList->m_hWnd || !lpszText) return -1;
  LVFINDINFOA find;
  memset(&find, 0, sizeof(find));
  find.flags = LVFI_STRING | LVFI_PARTIAL | LVFI_WRAP;
  find.psz = lpszText;
  // An owner-data list hands the start index on unchanged in its find request (seen under
  // Wine), and the request's answer takes it as the first candidate; begin after it, as the
  // plain list does.
  if (pList->GetStyle() & LVS_OWNERDATA) {
    int count = pList->GetItemCount();
    // With 10 items, a start of 4 becomes 5, and 9 becomes 0 because nothing follows the last
    // item.
    nStart = nStart + 1 >= count ? 0 : nStart + 1;
    if (nStart < 0) nStart = 0;
  }
  return (int)::SendMessageA(pList->m_hWnd, LVM_FINDITEMA, (WPARAM)nStart, (LPARAM)&find);
}

BOOL ListCtrlSelectAndShow(CListCtrl* pList, int nItem) { return ListCtrlSelectItem(pList, nItem, TRUE, TRUE); }

// ---------------------------------------------------------------------------------------------
// CQuickFindHook

CQuickFindHook::CQuickFindHook(UINT nCommand, BOOL bKeyDownMode)
    : m_pDialog(nullptr), m_nCommand(nCommand), m_bKeyDownMode(bKeyDownMode) {}

CQuickFindHook::~CQuickFindHook() {
  // The open field must neither clear our pointer nor call us once we are gone.
  if (CQuickFindDialog* dlg = m_pDialog) {
    // Both links are cut before the window goes, because the dialog's destructor follows m_pHook
    // back to this object.
    m_pDialog = nullptr;
    dlg->m_edit.m_pHook = nullptr;
    if (dlg->m_hWnd)
      dlg->DestroyWindow();  // deletes the dialog
    else
      delete dlg;
  }
}

// Posts the command to the target's parent, so its handler runs only after the current key has
// been dealt with.
void CQuickFindHook::OnEnter() {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  if (parent) ::PostMessageA(parent, WM_COMMAND, m_nCommand, 0);
}

void CQuickFindHook::Open(UINT nChar) {
  if (!m_hWnd) return;
  if (!m_pDialog) m_pDialog = new CQuickFindDialog(this);
  if (!m_pDialog->m_hWnd) {
    CQuickFindDialog* dlg = m_pDialog;
    if (!dlg->Show(CWnd::FromHandle(m_hWnd), nChar) && !dlg->m_hWnd && m_pDialog == dlg) {
      m_pDialog = nullptr;
      delete dlg;
    }
  }
}

// Opens the field on a letter or digit: a typed character in normal mode, Ctrl+Alt plus the key in
// key-down mode. Returning 0 keeps the key from the target's own handling; everything else goes to
// the base class.
LRESULT CQuickFindHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR && !m_bKeyDownMode && wp < 0x100 && _ismbcalnum((unsigned int)wp)) {
    Open((UINT)wp);
    return 0;
  }
  if (msg == WM_KEYDOWN && m_bKeyDownMode && wp < 0x80 && isalnum((int)wp) && KeyHeld(VK_MENU) &&
      KeyHeld(VK_CONTROL) && !(lp & (1 << 24)) && wp != VK_CONTROL && wp != VK_MENU) {
    Open((UINT)wp);
    return 0;
  }
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// CQuickFindDialog

CQuickFindDialog::CQuickFindDialog(CQuickFindHook* pHook) { m_edit.m_pHook = pHook; }

// The hook's pointer is cleared only if it still names this dialog, so a later field is not
// forgotten by mistake.
CQuickFindDialog::~CQuickFindDialog() {
  if (m_edit.m_pHook && m_edit.m_pHook->m_pDialog == this) m_edit.m_pHook->m_pDialog = nullptr;
}

void CQuickFindDialog::DoDataExchange(CDataExchange* pDX) {
  CModelessDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1001, m_edit);
}

BOOL CQuickFindDialog::Show(CWnd* pTarget, UINT nChar) {
  if (!pTarget || !pTarget->m_hWnd) return FALSE;
  if (!Create(IDD_UI_30100, pTarget)) return FALSE;
  // Attach needs the edit's window, so it follows Create. If it refuses the target, DestroyWindow
  // frees this object and no member may be touched afterwards.
  if (!m_edit.Attach(pTarget->m_hWnd, nChar)) {
    DestroyWindow();  // deletes this object
    return FALSE;
  }
  CRect target, own;
  pTarget->GetWindowRect(&target);
  GetWindowRect(&own);
  int x = target.left, y = target.bottom;
  int screen = ::GetSystemMetrics(SM_CYSCREEN);
  // Placed below the target unless that runs off the screen: bottom 1060, height 40 and screen
  // 1080 give y = 1040.
  if (y + own.Height() > screen) y = screen - own.Height();
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_SHOW);
  m_edit.SetFocus();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CQuickFindEdit

BEGIN_MESSAGE_MAP(CQuickFindEdit, CEdit)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CQuickFindEdit::Attach(HWND hTarget, UINT nChar) {
  char name[81] = "";
  ::GetClassNameA(hTarget, name, sizeof(name));
  m_nKind = -1;
  for (int i = 0; i < (int)(sizeof(kTargetClasses) / sizeof(kTargetClasses[0])); i++)
    if (_stricmp(name, kTargetClasses[i]) == 0) m_nKind = i;
  if (m_nKind < 0) return FALSE;
  m_hTarget = hTarget;
  m_nLastMatch = -1;
  // The edit is still empty, so this searches for nChar alone. Without a match the field stays
  // empty but still opens.
  if (Search(nChar)) {
    char text[2] = {(char)nChar, 0};
    SetWindowText(text);
    SetSel(1, 1);
  }
  if (m_nKind == 0) {
    DWORD style = (DWORD)::GetWindowLongA(hTarget, GWL_STYLE);
    if (!(style & LVS_SHOWSELALWAYS)) {
      // The list loses the focus to the field and would hide its selection without this style.
      // Remembering the bit lets OnDestroy take away only what was added here.
      m_dwAddedStyle = LVS_SHOWSELALWAYS;
      ::SetWindowLongA(hTarget, GWL_STYLE, (LONG)(style | LVS_SHOWSELALWAYS));
    }
    int sel = (int)::SendMessageA(hTarget, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    if (sel >= 0) ::SendMessageA(hTarget, LVM_REDRAWITEMS, sel, sel);
  }
  return TRUE;
}

BOOL CQuickFindEdit::SearchText(const CString& text, int nStart) {
  if (m_nKind != 0 || !m_hTarget) {
    ::MessageBeep(MB_OK);
    return FALSE;
  }
  CListCtrl* list = (CListCtrl*)CWnd::FromHandle(m_hTarget);
  int found = ListCtrlFindText(list, text, nStart);
  if (found < 0) {
    ::MessageBeep(MB_OK);
    return FALSE;
  }
  ListCtrlSelectAndShow(list, found);
  // Set only on success, so after a failed search Ctrl+Enter still continues from the last item
  // found.
  m_nLastMatch = found;
  return TRUE;
}

BOOL CQuickFindEdit::Search(UINT nChar) {
  CString text;
  if (m_hWnd) GetWindowText(text);
  int start = 0, end = 0;
  if (m_hWnd) GetSel(start, end);
  if (start > text.GetLength()) start = text.GetLength();
  if (end < start) end = start;
  // The text as it would be once nChar is accepted, built before the edit changes: "abc" with "bc"
  // selected and 'x' typed gives "ax".
  CString probe = text.Left(start) + (char)nChar + text.Mid(end);
  int from = -1;
  if (m_nKind == 0) {
    // The selected item is a candidate: the find request begins after the index it is given.
    int sel = (int)::SendMessageA(m_hTarget, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
    // Selected item 5 gives 4, so item 5 is tested first and stays selected while it still matches
    // the longer text. Item 0 or no selection leaves -1, the top.
    if (sel > 0) from = sel - 1;
  }
  return SearchText(probe, from);
}

void CQuickFindEdit::CloseSearch() {
  // Posted, not sent: the edit is a member of the dialog and must outlive the handler that is
  // calling this.
  if (HWND dlg = ::GetParent(m_hWnd)) ::PostMessageA(dlg, WM_CLOSE, 0, 0);
}

BOOL CQuickFindEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    BOOL ctrl = KeyHeld(VK_CONTROL), alt = KeyHeld(VK_MENU);
    switch (pMsg->wParam) {
      case VK_RETURN:
        // Enter closes the field and notifies the hook; Ctrl+Enter looks for the next match after
        // the last one, wrapping at the end.
        if (!ctrl) {
          CloseSearch();
          if (m_pHook) m_pHook->OnEnter();
        } else if (!alt && m_nLastMatch >= 0) {
          CString text;
          GetWindowText(text);
          SearchText(text, m_nLastMatch);
        }
        return TRUE;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN:
        // Moves the list while the focus stays in the field; the next typed character then
        // searches from the newly selected item.
        if (m_hTarget) ::PostMessageA(m_hTarget, WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
        return TRUE;
      default:
        break;
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CQuickFindEdit::OnChar(UINT nChar, UINT, UINT) {
  // A character without a match is dropped, so typing cannot extend the text beyond what some item
  // begins with. Backspace skips the search and leaves the selection alone.
  if (nChar == VK_BACK || Search(nChar)) Default();
}

void CQuickFindEdit::OnKeyDown(UINT nChar, UINT, UINT) {
  if (m_pHook && m_pHook->m_bKeyDownMode && KeyHeld(VK_MENU) && nChar < 0x80 && isalnum((int)nChar) &&
      Search(nChar)) {
    char text[2] = {(char)nChar, 0};
    // Inserts the key's code itself, which for a letter is its capital, over the same selection
    // that Search replaced in its trial text.
    ReplaceSel(text);
    return;
  }
  Default();
}

void CQuickFindEdit::OnKillFocus(CWnd* pNewWnd) {
  Default();
  HWND dlg = ::GetParent(m_hWnd);
  // Focus moving to the dialog itself keeps the field open; any other window, or none, closes it.
  if (!pNewWnd || pNewWnd->m_hWnd != dlg) CloseSearch();
}

void CQuickFindEdit::OnDestroy() {
  // The target may already be destroyed, hence the IsWindow test before its style is restored.
  if (m_dwAddedStyle && m_hTarget && ::IsWindow(m_hTarget)) {
    DWORD style = (DWORD)::GetWindowLongA(m_hTarget, GWL_STYLE);
    ::SetWindowLongA(m_hTarget, GWL_STYLE, (LONG)(style & ~m_dwAddedStyle));
    ::InvalidateRect(m_hTarget, nullptr, TRUE);
  }
  m_dwAddedStyle = 0;
  Default();
}
