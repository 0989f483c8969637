// afx_sheet.cpp - property sheets and pages over comctl32.  A modal sheet is created
// modelessly and run in our own modal loop (so WM_KICKIDLE and PreTranslateMessage reach the
// sheet and its pages); it ends when comctl32 has no current page any more, with the button
// that ended it as result (IDOK, IDCANCEL, ID_WIZFINISH).  Pages reach their objects through
// the page callback (PSPCB_CREATE arms the creation hook) and, should that not happen, when
// WM_INITDIALOG arrives with the page record.  PSN_ notifications are answered through the
// page's virtual functions, the result also stored in DWLP_MSGRESULT.
#include "afxdlgs.h"
#include "afxpriv.h"
#include "afxres.h"

// Two classes wrap the comctl32 property sheet: the sheet holds the page list and the header
// record, and each page holds its own record and answers to notifications. Pages are added first;
// DoModal or Create then copies their records into one array, arms the creation hook and calls
// PropertySheetA, subclassing the window if the hook did not attach it. Button commands pass
// through the sheet's OnCommand, which notes the result that DoModal later returns. Many sheet
// methods test m_hWnd to choose between asking the live window and using the stored page list and
// header.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// ---------------------------------------------------------------------------------------------
// Pages.

BEGIN_MESSAGE_MAP(CPropertyPage, CDialog)
END_MESSAGE_MAP()

CPropertyPage::CPropertyPage() { CommonConstruct(nullptr, 0); }

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) {
  CommonConstruct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

CPropertyPage::CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption) { CommonConstruct(lpszTemplateName, nIDCaption); }

CPropertyPage::~CPropertyPage() {}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
  CommonConstruct(MAKEINTRESOURCEA(nIDTemplate), nIDCaption);
}

void CPropertyPage::Construct(LPCSTR lpszTemplateName, UINT nIDCaption) { CommonConstruct(lpszTemplateName, nIDCaption); }

// Every constructor and Construct ends here, so this is where the record gets its defaults. lParam
// carries the object pointer, which is how the callback finds the page from a bare record.
void CPropertyPage::CommonConstruct(LPCSTR lpszTemplateName, UINT nIDCaption) {
  memset(&m_psp, 0, sizeof(m_psp));
  m_psp.dwSize = sizeof(m_psp);
  m_psp.dwFlags = PSP_USECALLBACK;
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = lpszTemplateName;
  m_psp.pfnDlgProc = AfxDlgProc;
  m_psp.lParam = (LPARAM)this;
  m_psp.pfnCallback = AfxPropPageCallback;
  m_lpszTemplateName = lpszTemplateName;
  // Only a numeric template id can double as the help id; a template given by name leaves
  // m_nIDHelp as it was.
  if (lpszTemplateName && IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
  if (nIDCaption != 0) {
    m_strCaption.LoadString(nIDCaption);
    // pszTitle points into m_strCaption's own buffer, so a later change of the caption can leave
    // it stale. BuildPropPageArray and AddPage therefore set it again just before the record is
    // used.
    m_psp.pszTitle = m_strCaption;
    m_psp.dwFlags |= PSP_USETITLE;
  }
  m_bFirstSetActive = TRUE;
  m_bChanged = FALSE;
}

// comctl32 calls this just before it creates a page's window. The hook ties the next window
// created to pPage, so the object receives messages from the start. Returning nonzero for
// PSPCB_CREATE lets the creation go on; zero would prevent the page from being made.
UINT CALLBACK AfxPropPageCallback(HWND, UINT message, LPPROPSHEETPAGEA pPropPage) {
  if (message == PSPCB_CREATE) {
    CPropertyPage* pPage = (CPropertyPage*)pPropPage->lParam;
    // The same page object may be shown again in a later sheet, so its next activation must count
    // as a first one again.
    pPage->m_bFirstSetActive = TRUE;
    AfxHookWindowCreate(pPage);
  }
  return TRUE;
}

void CPropertyPage::CancelToClose() {
  if (HWND hSheet = ::GetParent(m_hWnd)) ::SendMessageA(hSheet, PSM_CANCELTOCLOSE, 0, 0);
}

// The flag is kept in the page, and the sheet is told as well so that it can enable or disable its
// Apply button. The parent of the page window is the sheet, hence GetParent.
void CPropertyPage::SetModified(BOOL bChanged) {
  m_bChanged = bChanged;
  if (HWND hSheet = ::GetParent(m_hWnd)) ::SendMessageA(hSheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, (WPARAM)m_hWnd, 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  HWND hSheet = ::GetParent(m_hWnd);
  return hSheet ? ::SendMessageA(hSheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

// Apply and OK both arrive as PSN_APPLY, so OnOK runs for either button. An override that returns
// FALSE keeps the sheet open on this page.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// The first activation only clears the flag. Later ones copy the members to the controls again, so
// that changes made to them while another page was showing become visible.
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}

// Leaving a page copies its controls to the members. When validation fails, UpdateData returns
// FALSE, OnNotify turns that into a nonzero answer and the sheet stays on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg) {
  // Keyboard navigation is the sheet's (PSM_ISDIALOGMESSAGE covers page and buttons).
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;  // the message map first
  // Only notifications from the page itself or from its sheet are treated as PSN_ codes; one from
  // a child control is left unhandled here.
  if (pNMHDR->hwndFrom != m_hWnd && pNMHDR->hwndFrom != ::GetParent(m_hWnd)) return FALSE;
  LRESULT r = 0;
  // The virtuals say TRUE for "go ahead", while comctl32 mostly expects 0 for that, hence the
  // negations: OnKillActive returning FALSE gives r = 1, which refuses the change. OnWizardNext
  // and OnWizardBack already return comctl32's own values, 0 to move on and -1 to stay, and pass
  // through unchanged.
  switch (pNMHDR->code) {
    case PSN_SETACTIVE: r = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: r = !OnKillActive(); break;
    case PSN_APPLY: r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: r = !OnQueryCancel(); break;
    case PSN_WIZNEXT: r = OnWizardNext(); break;
    case PSN_WIZBACK: r = OnWizardBack(); break;
    case PSN_WIZFINISH: r = !OnWizardFinish(); break;
    case PSN_HELP: SendMessage(WM_COMMAND, ID_HELP); break;
    default: return FALSE;
  }
  *pResult = r;
  ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
  // A dialog procedure's return value only says that the message was handled, so comctl32 reads
  // the real answer from DWLP_MSGRESULT.
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Sheets.

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_WM_CLOSE()
  ON_WM_SYSCOMMAND()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() { CommonConstruct(nullptr, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  // The caption has to be loaded before CommonConstruct, which stores a pointer to its text in the
  // header.
  m_strCaption.LoadString(nIDCaption);
  CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption;
  CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption.LoadString(nIDCaption);
  CommonConstruct(pParentWnd, iSelectPage);
}

void CPropertySheet::Construct(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption;
  CommonConstruct(pParentWnd, iSelectPage);
}

// PSH_PROPSHEETPAGE tells comctl32 that the header refers to an array of page records and not to
// page handles. m_ppspArray must start out null because BuildPropPageArray deletes the old array
// before making a new one.
void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
  memset(&m_psh, 0, sizeof(m_psh));
  m_psh.dwSize = sizeof(m_psh);
  m_psh.dwFlags = PSH_PROPSHEETPAGE;
  m_psh.pszCaption = m_strCaption;
  m_psh.nStartPage = iSelectPage;
  m_bStacked = TRUE;
  m_bModeless = FALSE;
  m_pParentWnd = pParentWnd;
  m_ppspArray = nullptr;
}

// The window goes first, while the page list and the records still exist. Only the record array is
// freed here; the page objects are not deleted.
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
  delete[] m_ppspArray;
}

// comctl32 wants the records side by side in one block, so each page's m_psp is copied into a new
// array. Changes made to a page's m_psp after this point do not reach the copy. The array stays
// allocated until the next build or the destructor.
void CPropertySheet::BuildPropPageArray() {
  delete[] m_ppspArray;
  INT_PTR n = m_pages.GetSize();
  m_ppspArray = new PROPSHEETPAGEA[n ? n : 1];
  for (INT_PTR i = 0; i < n; i++) {
    CPropertyPage* pPage = GetPage((int)i);
    if (pPage->m_psp.dwFlags & PSP_USETITLE) pPage->m_psp.pszTitle = pPage->m_strCaption;
    pPage->m_psp.lParam = (LPARAM)pPage;
    m_ppspArray[i] = pPage->m_psp;
  }
  m_psh.ppsp = m_ppspArray;
  m_psh.nPages = (UINT)n;
}

int CPropertySheet::GetPageCount() const {
  if (m_hWnd) {
    HWND hTab = (HWND)::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0);
    if (hTab) return (int)::SendMessageA(hTab, TCM_GETITEMCOUNT, 0, 0);
  }
  return (int)m_pages.GetSize();
}

// Before the window exists this is the start page. Afterwards the current page's handle is turned
// into an index, with the tab control's selection as fallback, and -1 when there is no tab control
// either.
int CPropertySheet::GetActiveIndex() const {
  if (!m_hWnd) return (int)m_psh.nStartPage;
  HWND hPage = (HWND)::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
  if (hPage) {
    LRESULT i = ::SendMessageA(m_hWnd, PSM_HWNDTOINDEX, (WPARAM)hPage, 0);
    if (i >= 0) return (int)i;
  }
  HWND hTab = (HWND)::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0);
  return hTab ? (int)::SendMessageA(hTab, TCM_GETCURSEL, 0, 0) : -1;
}

// May return null even for an open sheet, when there is no current page or its window is not
// attached to an object, so callers have to check.
CPropertyPage* CPropertySheet::GetActivePage() const {
  if (m_hWnd) {
    HWND hPage = (HWND)::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0);
    return (CPropertyPage*)CWnd::FromHandlePermanent(hPage);
  }
  int n = GetActiveIndex();
  return (n >= 0 && n < m_pages.GetSize()) ? GetPage(n) : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (int i = 0; i < (int)m_pages.GetSize(); i++)
    if (GetPage(i) == pPage) return i;
  return -1;
}

// Without a window the index is just remembered as the start page and is not checked against the
// page count.
BOOL CPropertySheet::SetActivePage(int nPage) {
  if (!m_hWnd) {
    m_psh.nStartPage = (UINT)nPage;
    return TRUE;
  }
  return (BOOL)::SendMessageA(m_hWnd, PSM_SETCURSEL, (WPARAM)nPage, 0);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) {
  int n = GetPageIndex(pPage);
  return n >= 0 ? SetActivePage(n) : FALSE;
}

void CPropertySheet::SetTitle(LPCSTR lpszText, UINT nStyle) {
  if (m_hWnd) {
    ::SendMessageA(m_hWnd, PSM_SETTITLEA, nStyle, (LPARAM)lpszText);
    return;
  }
  // Only the PSH_PROPTITLE bit is taken from nStyle, and it replaces the earlier setting; the
  // other header flags stay as they are.
  m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (nStyle & PSH_PROPTITLE);
  m_strCaption = lpszText;
  m_psh.pszCaption = m_strCaption;
}

CTabCtrl* CPropertySheet::GetTabControl() const {
  return (CTabCtrl*)CWnd::FromHandle((HWND)::SendMessageA(m_hWnd, PSM_GETTABCONTROL, 0, 0));
}

// Before the sheet opens, listing the page is enough, since BuildPropPageArray picks it up. An
// open sheet needs a page handle of its own, made from the page's record.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
  m_pages.Add(pPage);
  if (m_hWnd) {
    if (pPage->m_psp.dwFlags & PSP_USETITLE) pPage->m_psp.pszTitle = pPage->m_strCaption;
    HPROPSHEETPAGE hPage = ::CreatePropertySheetPageA(&pPage->m_psp);
    if (hPage) ::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, (LPARAM)hPage);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) {
  int n = GetPageIndex(pPage);
  if (n >= 0) RemovePage(n);
}

void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= (int)m_pages.GetSize()) return;
  // The index has to be used on the window before the entry leaves m_pages, while both still
  // number the pages alike. The page object itself is not deleted.
  if (m_hWnd) ::SendMessageA(m_hWnd, PSM_REMOVEPAGE, (WPARAM)nPage, 0);
  m_pages.RemoveAt(nPage);
}

// A modal sheet is only told to leave its loop, and DoModal destroys the window afterwards. A
// modeless one has no such caller, so it is destroyed here.
void CPropertySheet::EndDialog(int nEndID) {
  CWnd::EndModalLoop(nEndID);
  if (m_bModeless) DestroyWindow();
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  (void)dwStyle;
  (void)dwExStyle;
  if (m_hWnd) return FALSE;
  m_bModeless = TRUE;
  if (!pParentWnd) pParentWnd = m_pParentWnd;
  m_psh.hwndParent = pParentWnd->GetSafeHwnd();
  // With PSH_MODELESS, PropertySheetA returns the window handle at once instead of running until
  // the sheet closes. The flag is set just for the call and removed again below.
  m_psh.dwFlags |= PSH_MODELESS;
  m_psh.pszCaption = m_strCaption;
  m_psh.hInstance = AfxGetResourceHandle();
  BuildPropPageArray();
  AfxHookWindowCreate(this);
  HWND hWnd = (HWND)::PropertySheetA(&m_psh);
  // Disarms the hook in case no window used it; otherwise it could attach this object to some
  // unrelated window created later.
  AfxUnhookWindowCreate();
  m_psh.dwFlags &= ~PSH_MODELESS;
  if (!hWnd || hWnd == (HWND)-1) {
    // The hook may have attached a window before the call failed. Without the detach, m_hWnd would
    // stay set and every later Create or DoModal would refuse to run.
    if (m_hWnd) Detach();
    return FALSE;
  }
  if (!m_hWnd) SubclassWindow(hWnd);
  return TRUE;
}

// Returns -1 when the sheet already has a window or could not be created, otherwise the id of the
// button that ended it.
INT_PTR CPropertySheet::DoModal() {
  if (m_hWnd) return -1;
  m_bModeless = FALSE;
  HWND hWndTop = nullptr;
  HWND hWndParent = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  m_psh.hwndParent = hWndParent;
  m_psh.dwFlags |= PSH_MODELESS;
  m_psh.pszCaption = m_strCaption;
  m_psh.hInstance = AfxGetResourceHandle();
  BuildPropPageArray();
  BOOL bEnableParent = FALSE;
  // The parent is enabled again at the end only if it was enabled here, so a parent that was
  // already disabled by someone else stays that way.
  if (hWndParent && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    bEnableParent = TRUE;
  }
  // Cancel is the preset result, so a sheet that closes without a recorded button press counts as
  // cancelled.
  m_nModalResult = IDCANCEL;
  m_nFlags |= WF_CONTINUEMODAL;
  AfxHookWindowCreate(this);
  HWND hWnd = (HWND)::PropertySheetA(&m_psh);
  AfxUnhookWindowCreate();
  m_psh.dwFlags &= ~PSH_MODELESS;
  INT_PTR nResult = -1;
  if (hWnd && hWnd != (HWND)-1) {
    if (!m_hWnd) SubclassWindow(hWnd);
    // The sheet may already have ended while it was being created, in which case the loop must not
    // start at all.
    if (ContinueModal()) RunModalLoop(0);
    nResult = m_nModalResult;
  } else if (m_hWnd) {
    Detach();
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The owner has to be enabled and activated before the sheet is destroyed. If it were still
  // disabled at that moment, Windows would activate some other window, possibly one of another
  // program.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  if (hWndParent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  if (m_hWnd) DestroyWindow();
  return nResult;
}

BOOL CPropertySheet::ContinueModal() {
  if (!CWnd::ContinueModal()) return FALSE;
  // comctl32 ends a modeless sheet by dropping its current page.
  if (m_hWnd && !::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0)) return FALSE;
  return TRUE;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// The tab control's style is changed only after the default processing. A wizard is skipped
// because it shows no tabs, and stacked rows are the default, so only m_bStacked set to FALSE has
// an effect.
BOOL CPropertySheet::OnInitDialog() {
  // comctl32's own start (it creates the first page) is the default processing.
  BOOL bResult = (BOOL)Default();
  if (!(m_psh.dwFlags & PSH_WIZARD) && !m_bStacked) {
    CTabCtrl* pTab = GetTabControl();
    if (pTab && pTab->m_hWnd) pTab->ModifyStyle(TCS_MULTILINE, TCS_SINGLELINE);
  }
  return bResult;
}

LRESULT CPropertySheet::OnKickIdle(WPARAM wParam, LPARAM lParam) {
  // The active page takes part in idle processing too.
  CPropertyPage* pPage = GetActivePage();
  if (pPage && pPage->m_hWnd) return pPage->SendMessage(WM_KICKIDLE, wParam, lParam);
  return 0;
}

void CPropertySheet::OnClose() {
  if (m_bModeless) DestroyWindow();
  else Default();
}

void CPropertySheet::OnSysCommand(UINT nID, LPARAM) {
  // Windows uses the low four bits of the command id internally, so they are masked off before
  // comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
  if ((nID & 0xFFF0) == SC_CLOSE && m_bModeless) {
    SendMessage(WM_CLOSE);
    return;
  }
  Default();
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // Remember the button that may end the sheet; comctl32 does the work.
  UINT nID = LOWORD(wParam);
  // A nonzero lParam means that the command came from a control and not from a menu or an
  // accelerator. FALSE is returned even after recording, because comctl32 still has to act on the
  // click.
  if (lParam && HIWORD(wParam) == BN_CLICKED && (nID == IDOK || nID == IDCANCEL || nID == ID_WIZFINISH))
    m_nModalResult = (int)nID;
  return FALSE;
}

// Pressing a button by program goes through WM_COMMAND like a click, so the sheet learns
// which button ended it; a missing or disabled button falls back to comctl32's own press.
BOOL CPropertySheet::PressButton(int nButton) {
  // Indexed by the PSBTN_ constants, so the order matters: PSBTN_BACK is 0, and PSBTN_OK is 3 and
  // picks IDOK.
  static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL, IDHELP};
  if (nButton >= 0 && nButton < (int)(sizeof(ids) / sizeof(ids[0])) && m_hWnd) {
    HWND hBtn = ::GetDlgItem(m_hWnd, (int)ids[nButton]);
    if (hBtn && ::IsWindowVisible(hBtn) && ::IsWindowEnabled(hBtn)) {
      SendMessage(WM_COMMAND, MAKEWPARAM(ids[nButton], BN_CLICKED), (LPARAM)hBtn);
      return TRUE;
    }
  }
  // This path sends no WM_COMMAND from here, so the result is stored before the press, which may
  // end the sheet.
  if (nButton == PSBTN_OK || nButton == PSBTN_FINISH) m_nModalResult = nButton == PSBTN_OK ? IDOK : ID_WIZFINISH;
  if (nButton == PSBTN_CANCEL) m_nModalResult = IDCANCEL;
  return (BOOL)SendMessage(PSM_PRESSBUTTON, (WPARAM)nButton);
}

static bool IsSheetButton(UINT nID) {
  return nID == IDOK || nID == IDCANCEL || nID == ID_APPLY_NOW || nID == IDHELP || nID == ID_HELP ||
         nID == ID_WIZBACK || nID == ID_WIZNEXT || nID == ID_WIZFINISH;
}

BOOL CPropertySheet::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // The sheet's own buttons are handled by comctl32: a probe finds them handled (so idle
  // updates never disable them), but no command is eaten.
  if (pHandlerInfo && nCode == (int)CN_COMMAND && IsSheetButton(nID) && ::GetDlgItem(m_hWnd, (int)nID)) {
    pHandlerInfo->pTarget = this;
    pHandlerInfo->pmf = nullptr;
    return TRUE;
  }
  return FALSE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Only keyboard messages for the sheet or a window inside it are offered to comctl32. TRUE means
  // it has used the key, for instance Tab or Enter, and the message must not be dispatched again.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
    return (BOOL)::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, (LPARAM)pMsg);
  return FALSE;
}
