// sheets.cpp - CxPropertySheet, CxPropertyPage and CDialogPropertySheet (see sheets.h).
// The sheet's idle hook runs the sheet's (virtual) command-state update on WM_KICKIDLE, which
// covers the sheet's buttons and then the active page's controls.
#include "sheets.h"

#include <afxres.h>
#include <stdio.h>

// Implements property sheets and pages in which Apply and Finish start at the active page, pass to
// the sheet and come back to the class library's own page check before the sheet's data is saved.
// Titles are combined before the window is made, and OnInitDialog then sets up buttons, tab texts
// and the idle hook, so flags that steer these must be set earlier. CDialogPropertySheet builds on
// this to make a wizard look and answer like a plain dialog, with its own Apply button if
// PSH_NOAPPLYNOW is cleared before the window is made.
IMPLEMENT_DYNAMIC(CxPropertySheet, CPropertySheet)
IMPLEMENT_DYNAMIC(CxPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CDialogPropertySheet, CxPropertySheet)

namespace {
// The idle-update hook of a sheet: the sheet's own update, which includes its active page.
class CSheetIdleHook : public CIdleUpdateHook {
 public:
  CSheetIdleHook(CxPropertySheet* sheet, BOOL disable) : CIdleUpdateHook(disable), m_pSheet(sheet) {}
  // The sheet is passed as its own target, so its command handlers decide the state of its
  // buttons.
  void OnKickIdle() override { m_pSheet->UpdateDialogControls(m_pSheet, m_bDisableIfNoHandler); }
  void OnIdleUpdateCmdUI() override { OnKickIdle(); }
  CxPropertySheet* m_pSheet;
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// CxPropertySheet

BEGIN_MESSAGE_MAP(CxPropertySheet, CPropertySheet)
END_MESSAGE_MAP()

CxPropertySheet::CxPropertySheet(CWnd* pParentWnd)
    : CPropertySheet("", pParentWnd, 0),
      m_bReadOnlyControl(FALSE),
      m_bReadOnly(FALSE),
      m_bWizardCaptions(FALSE),
      m_pIdleHook(nullptr),
      m_bIdleUpdate(FALSE),
      m_bDisableIfNoHandler(FALSE) {}

CxPropertySheet::CxPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption ? pszCaption : "", pParentWnd, iSelectPage),
      m_bReadOnlyControl(FALSE),
      m_bReadOnly(FALSE),
      m_bWizardCaptions(FALSE),
      m_pIdleHook(nullptr),
      m_bIdleUpdate(FALSE),
      m_bDisableIfNoHandler(FALSE) {}

CxPropertySheet::~CxPropertySheet() {
  delete m_pIdleHook;
}

// "Options" and "Video" give "Options - Video"; if one is empty the other stands alone, without a
// dangling dash.
static CString TitleWithSheet(const CString& sheet, const CString& page) {
  if (page.IsEmpty()) return sheet;
  if (sheet.IsEmpty()) return page;
  return sheet + " - " + page;
}

void CxPropertySheet::PrepareWizardTitles() {
  if (!IsWizard() || !m_bWizardCaptions) return;
  for (int i = 0; i < GetPageCount(); i++) {
    CxPropertyPage* page = DYNAMIC_DOWNCAST(CxPropertyPage, GetPage(i));
    if (!page) continue;
    // Read once, before the caption is overwritten. A second run would otherwise take "Options -
    // Video" as the page's own title and put the sheet's name in front again.
    if (!page->m_bOwnTitleRead) {
      page->m_strOwnTitle = page->GetOwnTitle();
      page->m_bOwnTitleRead = TRUE;
    }
    // The class library takes a page's title from its caption when the sheet is made.
    page->m_strSheetTitle = page->m_strCaption;
    page->m_strCaption = TitleWithSheet(m_strCaption, page->m_strOwnTitle);
    // Points into the CString's buffer, so it must be set after the caption has its final text.
    page->m_psp.pszTitle = page->m_strCaption;
    page->m_psp.dwFlags |= PSP_USETITLE;
  }
}

INT_PTR CxPropertySheet::DoModal() {
  PrepareWizardTitles();
  INT_PTR r = CPropertySheet::DoModal();
  // The sheet is gone: the pages get their own captions back.
  if (IsWizard() && m_bWizardCaptions)
    for (int i = 0; i < GetPageCount(); i++)
      if (CxPropertyPage* page = DYNAMIC_DOWNCAST(CxPropertyPage, GetPage(i))) {
        // The assignment may move the string's buffer, so pszTitle is pointed at it again straight
        // after.
        page->m_strCaption = page->m_strSheetTitle;
        page->m_psp.pszTitle = page->m_strCaption;
      }
  return r;
}

// The window lives on after this returns, so the pages keep the combined captions here, unlike in
// DoModal.
BOOL CxPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  PrepareWizardTitles();
  return CPropertySheet::Create(pParentWnd, dwStyle, dwExStyle);
}

BOOL CxPropertySheet::OnInitDialog() {
  UpdateData(FALSE);
  BOOL result = CPropertySheet::OnInitDialog();
  if (m_bReadOnlyControl) {
    int okId = IsWizard() ? ID_WIZFINISH : IDOK;
    // In a read-only sheet the confirming button is disabled and Cancel remains the way out.
    if (CWnd* ok = GetDlgItem(okId)) ok->EnableWindow(!m_bReadOnly);
  }
  if (IsWizard() && m_bWizardCaptions) {
    CTabCtrl* tab = GetTabControl();
    int active = GetActiveIndex();
    for (int i = 0; i < GetPageCount(); i++) {
      CString text = GetTabItemText(tab, i);
      // With the sheet "Options", a tab "Video" becomes "Options - Video", while "Options - Video"
      // or "Options" stays as it is. An empty tab text becomes the sheet's caption.
      CString prefix = m_strCaption + " - ";
      // The pages already carry "sheet - page" (given before the window was made).
      if (text.IsEmpty())
        text = m_strCaption;
      else if (!m_strCaption.IsEmpty() && text.Left(prefix.GetLength()) != prefix && text != m_strCaption)
        text = prefix + text;
      SetTabItemText(tab, i, text);
      if (i == active) SetWindowText(text);
    }
  }
  // The idle hook needs the window handle, so it is made here; setting m_bIdleUpdate after this
  // point has no effect on the open window.
  if (m_bIdleUpdate && !m_pIdleHook) {
    m_pIdleHook = new CSheetIdleHook(this, m_bDisableIfNoHandler);
    m_pIdleHook->HookWindow(m_hWnd);
  }
  CenterWindow(m_pParentWnd);
  return result;
}

// Falls back to Cancel when the confirming button does not exist, and returns FALSE when neither
// is there. A null text empties the label.
BOOL CxPropertySheet::SetFinishText(LPCSTR text) {
  CWnd* button = GetDlgItem(IsWizard() ? ID_WIZFINISH : IDOK);
  if (!button) button = GetDlgItem(IDCANCEL);
  if (!button) return FALSE;
  button->SetWindowText(text ? text : "");
  return TRUE;
}

BOOL CxPropertySheet::SetCancelToClose(LPCSTR text, BOOL hideOk) {
  CWnd* cancel = GetDlgItem(IDCANCEL);
  if (!cancel) return FALSE;
  CString close = text ? CString(text) : LoadStringPart(IDS_UI_BUTTON_TEXTS, UI_BUTTON_TEXT_CLOSE);
  if (close.IsEmpty()) close = "Cl&ose";
  cancel->SetWindowText(close);
  if (hideOk) {
    if (CWnd* ok = GetDlgItem(IDOK)) {
      // The default frame and the Enter key are separate: the styles move the frame and
      // DM_SETDEFID moves the key. Both must change, or Enter would still aim at the hidden
      // button.
      ok->ModifyStyle(BS_DEFPUSHBUTTON, BS_PUSHBUTTON);
      cancel->ModifyStyle(BS_PUSHBUTTON, BS_DEFPUSHBUTTON);
      SendMessage(DM_SETDEFID, IDCANCEL);
      ok->ShowWindow(SW_HIDE);
      // Hiding alone is not enough, since the keyboard mnemonic of a hidden button that is still
      // enabled can press it.
      ok->EnableWindow(FALSE);
    }
    cancel->SetFocus();
  }
  return TRUE;
}

void CxPropertySheet::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
  CWnd::UpdateDialogControls(pTarget, bDisableIfNoHandler);
  CxPropertyPage* page = DYNAMIC_DOWNCAST(CxPropertyPage, GetActivePage());
  // The page is its own target, so its handlers are asked for its controls. The handle check skips
  // a page whose window does not exist yet.
  if (page && page->m_hWnd) page->UpdateDialogControls(page, bDisableIfNoHandler);
}

BOOL CxPropertySheet::Finish() {
  CPropertyPage* page = GetActivePage();
  // The class library's own Finish check, called directly (the page's override routes here).
  if (page && !page->CPropertyPage::OnWizardFinish()) return FALSE;
  // The sheet's own fields are saved after the page has agreed, so a refusal leaves them
  // untouched.
  return UpdateData(TRUE);
}

BOOL CxPropertySheet::Apply() {
  CPropertyPage* page = GetActivePage();
  // The class library's OnApply, called directly: through the virtual it would come back
  // here from CxPropertyPage::OnApply without end.
  if (page && !page->CPropertyPage::OnApply()) return FALSE;
  return UpdateData(TRUE);
}

// ---------------------------------------------------------------------------------------------
// CxPropertyPage

BEGIN_MESSAGE_MAP(CxPropertyPage, CPropertyPage)
END_MESSAGE_MAP()

CxPropertyPage::CxPropertyPage() : m_pFocusWnd(nullptr), m_bExchangeOnActivation(TRUE), m_bReadOnly(FALSE), m_nEnabledCtrl(0), m_bOwnTitleRead(FALSE) {}

CxPropertyPage::CxPropertyPage(UINT nIDTemplate, UINT nIDCaption)
    : CPropertyPage(nIDTemplate, nIDCaption),
      m_pFocusWnd(nullptr),
      m_bExchangeOnActivation(TRUE),
      m_bReadOnly(FALSE),
      m_nEnabledCtrl(0), m_bOwnTitleRead(FALSE) {}

BOOL CxPropertyPage::OnInitDialog() {
  // Set again for each new window of the same page object. The class library fills the controls in
  // OnInitDialog and uses this flag to skip a second fill on the first activation.
  m_bFirstSetActive = TRUE;
  return CPropertyPage::OnInitDialog();
}

// Returns null before the page has a window, and when the parent is not a property sheet object.
CPropertySheet* CxPropertyPage::GetSheet() const {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  return parent ? DYNAMIC_DOWNCAST(CPropertySheet, CWnd::FromHandle(parent)) : nullptr;
}

CxPropertySheet* CxPropertyPage::GetXSheet() const { return DYNAMIC_DOWNCAST(CxPropertySheet, GetSheet()); }

// Tries the caption, then an explicit title, then the template's caption. pszTitle can hold a
// resource id in place of a pointer, which must not be read as text.
CString CxPropertyPage::GetOwnTitle() const {
  if (!m_strCaption.IsEmpty()) return m_strCaption;
  if ((m_psp.dwFlags & PSP_USETITLE) && m_psp.pszTitle && !IS_INTRESOURCE(m_psp.pszTitle)) return m_psp.pszTitle;
  // This flag says which union member is valid: pResource for a template in memory, pszTemplate
  // for one in the resources.
  if (m_psp.dwFlags & PSP_DLGINDIRECT)  // a template built in memory by our own code
    return m_psp.pResource ? GetDialogTemplateCaption(m_psp.pResource, 0x10000) : CString();
  return LoadDialogTemplateCaption(m_psp.pszTemplate, m_psp.hInstance);
}

// A null format takes the template's caption as the format: "Slot %d" with 3 gives "Slot 3". The
// result is cut to fit 256 bytes with its end mark. It is also stored as the page's own title, so
// PrepareWizardTitles builds on it and does not read the template again.
void CxPropertyPage::SetTitleFormat(LPCSTR format, ...) {
  CString tmpl = format ? CString(format) : LoadDialogTemplateCaption(m_psp.pszTemplate, m_psp.hInstance);
  char buf[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof(buf), tmpl, args);
  va_end(args);
  m_strCaption = buf;
  m_strOwnTitle = m_strCaption;
  m_bOwnTitleRead = TRUE;
  m_psp.pszTitle = m_strCaption;
  m_psp.dwFlags |= PSP_USETITLE;
  if (m_hWnd) SetWindowText(m_strCaption);
}

void SetWizardPageButtons(CPropertySheet* sheet, int index) {
  if (!sheet || !sheet->m_hWnd) return;
  int n = sheet->GetPageCount();
  // With three pages, index 0 gets Next, 1 gets Back and Next, and 2 gets Back and Finish. A
  // single page is first and last at once and gets Finish alone.
  bool last = index >= n - 1;
  DWORD flags = 0;
  if (index > 0) flags |= PSWIZB_BACK;
  if (!last) flags |= PSWIZB_NEXT;
  if (last) flags |= PSWIZB_FINISH;
  sheet->SetWizardButtons(flags);
  // Enter means Next; on the last page it means Back.
  ::PostMessageA(sheet->m_hWnd, DM_SETDEFID, last ? ID_WIZBACK : ID_WIZNEXT, 0);
}

BOOL CxPropertyPage::OnSetActive() {
  // The base call loads the controls from the data and clears m_bFirstSetActive. With exchange
  // turned off it therefore runs on the first activation and is skipped later, which keeps what
  // the user typed.
  if (m_bExchangeOnActivation || m_bFirstSetActive) {
    if (!CPropertyPage::OnSetActive()) return FALSE;
  }
  CPropertySheet* sheet = GetSheet();
  if (sheet && (sheet->m_psh.dwFlags & (PSH_WIZARD | 0x2000))) SetWizardPageButtons(sheet, sheet->GetPageIndex(this));
  UpdateControlState();
  // Told last, when the data is loaded and the controls are enabled or disabled; the return value
  // is not used.
  if (CxPropertySheet* xs = GetXSheet()) xs->OnPageActivated(this);
  return TRUE;
}

BOOL CxPropertyPage::OnKillActive() {
  CxPropertySheet* xs = GetXSheet();
  // The base call saves and validates the controls. A read-only page or sheet skips it, so leaving
  // the page changes no data and cannot be refused by validation.
  if (!m_bReadOnly && !(xs && xs->m_bReadOnly) && m_bExchangeOnActivation) {
    if (!CPropertyPage::OnKillActive()) return FALSE;
  }
  if (xs) xs->OnPageDeactivated(this);
  return TRUE;
}

BOOL CxPropertyPage::OnWizardFinish() {
  // A failed exchange returns FALSE, which keeps the wizard open, and the sheet's Finish is not
  // reached. Under a sheet of another class there is nothing more to ask, so the answer is TRUE.
  if (m_bExchangeOnActivation && !UpdateData(TRUE)) {
    if (m_pFocusWnd && m_pFocusWnd->m_hWnd) m_pFocusWnd->PostMessage(WM_ACTIVATE, WA_ACTIVE);
    return FALSE;
  }
  CxPropertySheet* xs = GetXSheet();
  return xs ? xs->Finish() : TRUE;
}

BOOL CxPropertyPage::OnApply() {
  CxPropertySheet* xs = GetXSheet();
  // On OK the class library asks each created page in turn. Routing just the active one to the
  // sheet makes the sheet's Apply run once rather than once per page.
  if (xs && xs->GetActivePage() == this) return xs->Apply();
  return CPropertyPage::OnApply();
}

void CxPropertyPage::UpdateControlState() {
  CxPropertySheet* xs = GetXSheet();
  if (!xs || !xs->m_bReadOnlyControl || !m_hWnd) return;
  BOOL sheetReadOnly = xs->m_bReadOnly;
  BOOL readOnly = m_bReadOnly || sheetReadOnly;
  // The exception in m_nEnabledCtrl counts when the page alone is read-only. A read-only sheet
  // overrides it and passes 0.
  int keep = (readOnly && !sheetReadOnly) ? (int)m_nEnabledCtrl : 0;
  EnableDlgGroup(this, 0, keep, EDG_SKIP_STATIC | EDG_SKIP_GROUPBOX, !readOnly);
}

// The class library's method is not virtual. This one is, so the sheet's idle update reaches a
// derived page's version.
void CxPropertyPage::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler) {
  CWnd::UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

// ---------------------------------------------------------------------------------------------
// CDialogPropertySheet

BEGIN_MESSAGE_MAP(CDialogPropertySheet, CxPropertySheet)
  ON_COMMAND(ID_UI_APPLY_NOW, OnApplyNow)
  ON_MESSAGE(PSM_CHANGED, OnPageChanged)
  ON_MESSAGE(PSM_UNCHANGED, OnPageUnchanged)
END_MESSAGE_MAP()

CDialogPropertySheet::CDialogPropertySheet(CWnd* pParentWnd) : CxPropertySheet(pParentWnd) { DialogConstruct(); }

CDialogPropertySheet::CDialogPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CxPropertySheet(pszCaption, pParentWnd, iSelectPage) {
  DialogConstruct();
}

void CDialogPropertySheet::DialogConstruct() {
  m_strFinishText = LoadStringPart(IDS_UI_BUTTON_TEXTS, UI_BUTTON_TEXT_OK);
  // An empty string here means the resource gave none. A caller who empties m_strFinishText later,
  // before the window is made, gets a sheet with Close and no Finish button.
  if (m_strFinishText.IsEmpty()) m_strFinishText = "&OK";
  m_bKeepBackNext = FALSE;
  m_psh.dwFlags |= PSH_WIZARD | PSH_WIZARDHASFINISH | PSH_NOAPPLYNOW;
  m_psh.dwFlags &= ~(DWORD)PSH_HASHELP;
  m_bWizardCaptions = TRUE;
}

INT_PTR CDialogPropertySheet::DoModal() {
  INT_PTR r = CxPropertySheet::DoModal();
  // Callers can test for IDOK as with a plain dialog; other results pass through unchanged.
  return r == ID_WIZFINISH ? IDOK : r;
}

BOOL CDialogPropertySheet::OnInitDialog() {
  BOOL result = CxPropertySheet::OnInitDialog();
  if (IsWizard()) {
    if (!m_strFinishText.IsEmpty()) {
      SetFinishText(m_strFinishText);
    } else {
      SetCancelToClose(nullptr, FALSE);
      if (CWnd* finish = GetDlgItem(ID_WIZFINISH)) finish->DestroyWindow();
    }
    if (!m_bKeepBackNext) {
      // Destroyed rather than hidden, because the wizard's button update on a page change could
      // show a hidden button again.
      if (CWnd* back = GetDlgItem(ID_WIZBACK)) back->DestroyWindow();
      if (CWnd* next = GetDlgItem(ID_WIZNEXT)) next->DestroyWindow();
    }
  }
  if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
    static const int ids[] = {ID_WIZFINISH, IDCANCEL};
    RECT* rects = nullptr;
    if (GetDlgItemRects(this, ids, 2, &rects)) {
      // Shifts both buttons left by their spacing and gives Apply the place Cancel had. With
      // Finish at 100 and Cancel at 180, dx is 80: Finish goes to 20, Cancel to 100 and Apply to
      // 180.
      int dx = rects[1].left - rects[0].left;
      for (int i = 0; i < 2; i++)
        GetDlgItem(ids[i])->SetWindowPos(nullptr, rects[i].left - dx, rects[i].top, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      m_btnApply.Create("&Apply", 0x58010000, rects[1],
                        this, ID_UI_APPLY_NOW);
      // A new button starts with the system font, so it is given the sheet's. The rectangles were
      // allocated for this caller, which frees them.
      m_btnApply.SetFont(GetFont());
      free(rects);
    }
  }
  return result;
}

// Reached when a page calls SetModified(TRUE). The default handling runs first; the handle check
// covers sheets without an Apply button.
LRESULT CDialogPropertySheet::OnPageChanged(WPARAM, LPARAM) {
  LRESULT r = Default();
  if (m_btnApply.m_hWnd) m_btnApply.EnableWindow(TRUE);
  return r;
}

LRESULT CDialogPropertySheet::OnPageUnchanged(WPARAM, LPARAM) {
  LRESULT r = Default();
  if (m_btnApply.m_hWnd) m_btnApply.EnableWindow(FALSE);
  return r;
}

void CDialogPropertySheet::OnApplyNow() {
  // Goes through the page's virtual OnApply, which leads back to this sheet's Apply, so a derived
  // page can step in first.
  if (CPropertyPage* page = GetActivePage()) page->OnApply();
}

// Saves the page, then runs the base Apply for the page's own check and the sheet's data.
// SetModified(FALSE) comes last and disables Apply through OnPageUnchanged; after a failure the
// page stays marked as changed.
BOOL CDialogPropertySheet::Apply() {
  CPropertyPage* page = GetActivePage();
  if (!page) return FALSE;
  if (!page->UpdateData(TRUE)) return FALSE;
  if (!CxPropertySheet::Apply()) return FALSE;
  page->SetModified(FALSE);
  return TRUE;
}
