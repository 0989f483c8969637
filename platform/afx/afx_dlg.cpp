// afx_dlg.cpp - CDialog (modal from resources or in-memory templates through our own modal
// loop, modeless) and dialog data exchange (UpdateData, the DDX_ and DDV_ functions).  A
// failed exchange shows its message, puts the focus back on the control and makes UpdateData
// answer FALSE; nothing is thrown.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

#include "afxwin.h"
#include "afxpriv.h"

// Creates and runs dialogs, and moves values between their controls and program variables. The
// modal and modeless entry points differ in how they find a template, but both end in
// CreateDlgIndirect, which ties the C++ object to the new window. During creation WM_INITDIALOG
// leads to OnInitDialog and so to UpdateData(FALSE); OnOK runs UpdateData(TRUE) and closes only if
// that succeeds. One CDataExchange travels through each exchange: its failure flag makes the
// remaining DDX and DDV calls return at once. It also remembers the control prepared last, so a
// DDV call belongs directly after the DDX call whose control it checks.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
  ON_WM_CTLCOLOR()
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CDialog::CDialog()
    : m_lpszTemplateName(nullptr), m_hDialogTemplate(nullptr), m_lpDialogTemplate(nullptr), m_lpDialogInit(nullptr),
      m_pParentWnd(nullptr), m_hWndTop(nullptr), m_nIDHelp(0) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  // Only the pointer is kept, so a string name must stay valid until DoModal and OnInitDialog have
  // used it.
  m_lpszTemplateName = lpszTemplateName;
  // A numeric template name is carried in the pointer value itself and doubles as the help id;
  // with a string name m_nIDHelp stays 0.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog() {
  m_pParentWnd = pParentWnd;
  m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
  m_nIDHelp = nIDTemplate;
}

CDialog::~CDialog() {
  // The derived part of the object is already gone here, so virtual calls made while the window is
  // destroyed reach CDialog's versions and not an override.
  if (m_hWnd) DestroyWindow();
}

// Only records the template for a later DoModal, which looks at it when no template name is set
// and no template handle was given.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpDialogInit = lpDialogInit;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  m_hDialogTemplate = hDialogTemplate;
  m_pParentWnd = pParentWnd;
  return TRUE;
}

// Both the modal and the modeless paths end here. The hook is set around the system call so that
// the object is attached while the window is being made and its own handlers receive the messages
// sent during creation, WM_INITDIALOG among them.
BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst) {
  if (!lpDialogTemplate) return FALSE;
  if (!hInst) hInst = AfxGetResourceHandle();
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(), AfxDlgProc, 0);
  AfxUnhookWindowCreate();
  if (!hWnd) {
    // The hook may have attached the object before creation failed; detaching keeps the destructor
    // from destroying a handle that is no longer ours.
    if (m_hWnd) Detach();
    return FALSE;
  }
  // Fallback for a window the hook did not attach; messages sent during creation have already gone
  // by.
  if (!m_hWnd) SubclassWindow(hWnd);
  return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  // A help id set earlier wins over the template's number.
  if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0) m_nIDHelp = (UINT)(UINT_PTR)lpszTemplateName;
  HINSTANCE hInst = AfxGetResourceHandle();
  HRSRC hRsrc = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
  if (!hRsrc) return FALSE;
  HGLOBAL hTemplate = ::LoadResource(hInst, hRsrc);
  if (!hTemplate) return FALSE;
  // Without a parent the application's main window takes that role.
  if (!pParentWnd) pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  return CreateDlgIndirect((LPCDLGTEMPLATEA)::LockResource(hTemplate), pParentWnd, hInst);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCEA(nIDTemplate), pParentWnd); }

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogInit = lpDialogInit;
  if (!pParentWnd) pParentWnd = AfxGetMainWnd();
  m_pParentWnd = pParentWnd;
  return CreateDlgIndirect(lpDialogTemplate, pParentWnd, nullptr);
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd) {
  // The lock has to last through creation, because the system reads the template during that call.
  // The handle itself still belongs to the caller.
  LPCDLGTEMPLATEA p = (LPCDLGTEMPLATEA)::GlobalLock(hDialogTemplate);
  BOOL ok = CreateIndirect(p, pParentWnd, nullptr);
  ::GlobalUnlock(hDialogTemplate);
  return ok;
}

HWND CDialog::PreModal() {
  // GetSafeOwner also receives m_hWndTop, the window PostModal enables again, so a PreModal needs
  // its PostModal.
  HWND hWnd = CWnd::GetSafeOwner(m_pParentWnd, &m_hWndTop)->GetSafeHwnd();
  return hWnd;
}

void CDialog::PostModal() {
  // The window may be null or may have been destroyed while the dialog ran.
  if (::IsWindow(m_hWndTop)) ::EnableWindow(m_hWndTop, TRUE);
  m_hWndTop = nullptr;
}

// Answers -1 when the template can't be found or the window can't be created, otherwise the value
// given to EndDialog.
INT_PTR CDialog::DoModal() {
  LPCDLGTEMPLATEA lpDialogTemplate = m_lpDialogTemplate;
  HGLOBAL hDialogTemplate = m_hDialogTemplate;
  HINSTANCE hInst = AfxGetResourceHandle();
  // A template name takes precedence over a handle, and a handle over a plain pointer.
  if (m_lpszTemplateName) {
    HRSRC hResource = ::FindResourceA(hInst, m_lpszTemplateName, (LPCSTR)RT_DIALOG);
    // The early returns come before PreModal, so no window has been disabled yet and there is
    // nothing to undo.
    if (!hResource) return -1;
    hDialogTemplate = ::LoadResource(hInst, hResource);
  }
  if (hDialogTemplate) lpDialogTemplate = (LPCDLGTEMPLATEA)::LockResource(hDialogTemplate);
  if (!lpDialogTemplate) return -1;

  HWND hWndParent = PreModal();
  BOOL bEnableParent = FALSE;
  if (hWndParent && ::IsWindowEnabled(hWndParent)) {
    ::EnableWindow(hWndParent, FALSE);
    // Remembered so that a parent which was already disabled by someone else is left disabled at
    // the end.
    bEnableParent = TRUE;
  }
  m_nModalResult = -1;
  // Set before creation so that an EndDialog called from OnInitDialog already takes the modal
  // path. If the flag is gone once the window exists, the dialog has ended and the loop is
  // skipped.
  m_nFlags |= WF_CONTINUEMODAL;
  if (CreateDlgIndirect(lpDialogTemplate, CWnd::FromHandle(hWndParent), hInst)) {
    if (m_nFlags & WF_CONTINUEMODAL) {
      DWORD dwFlags = MLF_SHOWONIDLE;
      if (GetStyle() & DS_NOIDLEMSG) dwFlags |= MLF_NOIDLEMSG;
      RunModalLoop(dwFlags);
    }
  }
  m_nFlags &= ~WF_CONTINUEMODAL;
  // The parent must be enabled before the dialog is destroyed: the system can't activate a
  // disabled window and would bring some other window to the front.
  if (bEnableParent) ::EnableWindow(hWndParent, TRUE);
  if (hWndParent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndParent);
  // The result is held in m_nModalResult, so it outlives the window.
  DestroyWindow();
  PostModal();
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  // A dialog in our modal loop ends with the loop (DoModal then destroys it); a modeless one
  // is ended the system's way.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
    EndModalLoop(nResult);
    return;
  }
  m_nModalResult = nResult;
  ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // Default runs the dialog procedure (AfxDlgProc), which calls OnInitDialog.
  return Default();
}

// The system sends WM_SETFONT before it creates the controls, so OnSetFont can run when the dialog
// has no children yet.
LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle((HFONT)wParam));
  return Default();
}

// ExecuteDlgInit comes first because it fills lists from the dialog's initial data, and
// UpdateData(FALSE) may then select one of those entries. An override that uses controls attached
// by DDX_Control has to call this version first.
BOOL CDialog::OnInitDialog() {
  if (!ExecuteDlgInit(m_lpszTemplateName)) return FALSE;
  if (!UpdateData(FALSE)) return FALSE;
  CheckAutoCenter();
  return TRUE;  // focus to the first control
}

BOOL CDialog::CheckAutoCenter() {
  // Centre unless the template asked for a position of its own.
  DWORD style = GetStyle();
  if (style & WS_CHILD) return FALSE;
  if (style & DS_CENTER) return FALSE;  // the system did it
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;  // the failed control keeps the focus
  EndDialog(IDOK);
}

// Closes without an exchange, so the variables keep the values they had.
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

HBRUSH CDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CWnd::OnCtlColor(pDC, pWnd, nCtlColor); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // Keyboard navigation for the dialog and its controls.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
      (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
    // IsDialogMessage dispatches the messages it handles, so TRUE must reach the caller or the key
    // would be processed twice.
    return ::IsDialogMessageA(m_hWnd, pMsg);
  }
  return FALSE;
}

// The dialog's own handlers are tried first. Control ids stop here: IDOK is 1 and is not offered
// to the application, while a command such as 0x8001 is.
BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Menu-type commands (ids from 0x8000 below the system commands) may be handled by the
  // application.
  if ((nCode != (int)CN_COMMAND && nCode != (int)CN_UPDATE_COMMAND_UI) || nID < 0x8000 || nID >= 0xF000) return FALSE;
  if (CWinApp* pApp = AfxGetApp()) {
    if (pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Data exchange.

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // Notifications the controls send while being filled are not ours to handle.
  HWND hOldLockout = AfxSetLockoutNotifyWindow_(m_hWnd);
  // DoDataExchange returns nothing, so the outcome comes back through m_bFailed. Message boxes and
  // focus changes from a failed check also happen inside this call, while the lockout is on.
  DoDataExchange(&dx);
  // The earlier value is restored, not cleared, so an exchange nested in another one leaves the
  // outer lockout in place.
  AfxSetLockoutNotifyWindow_(hOldLockout);
  return !dx.m_bFailed;
}

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE), m_bFailed(FALSE) {}

// Records the control for Fail and DDV_MaxChars. A missing control gives null, which DDX_Control
// treats as a failure and the other DDX functions skip quietly.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = nullptr;
  m_pDlgWnd->GetDlgItem(nIDC, &h);
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND h = PrepareCtrl(nIDC);
  // Must follow PrepareCtrl, which resets the flag.
  m_bEditLastControl = TRUE;
  return h;
}

void CDataExchange::Fail() {
  // Only the first failure moves the focus.
  if (m_bFailed) return;
  m_bFailed = TRUE;
  // While loading, or with no control recorded, the failure is noted without touching the focus.
  if (!m_bSaveAndValidate || !m_hWndLastControl) return;
  // Back to the offending control: focus and, for an edit, its whole text selected.
  HWND hDlg = m_pDlgWnd->m_hWnd;
  // WM_NEXTDLGCTL lets the dialog manager keep the default button in step with the focus, which a
  // bare SetFocus does not. TRUE says that the first parameter is a window handle.
  if (hDlg && ::IsChild(hDlg, m_hWndLastControl))
    ::SendMessageA(hDlg, WM_NEXTDLGCTL, (WPARAM)m_hWndLastControl, TRUE);
  else
    ::SetFocus(m_hWndLastControl);
  if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

// Messages of the checks (the class library's texts).
static void DDXMessage(CDataExchange* pDX, const char* text) {
  // The box comes before Fail: it takes the focus while it is open, and Fail then puts it on the
  // offending control.
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  pDX->Fail();
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // An attached object keeps its window, so later exchanges pass over it; in that case the
  // recorded control is still the previous one.
  if (pDX->m_bFailed || rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h || !rControl.SubclassWindow(h)) pDX->Fail();
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int n = ::GetWindowTextLengthA(h);
    // The reported length may exceed the real one, so ReleaseBuffer gets the count actually
    // copied. For "abc" n is 3 and the copy limit is 4, terminator included.
    LPSTR p = value.GetBuffer(n);
    int got = ::GetWindowTextA(h, p, n + 1);
    value.ReleaseBuffer(got < 0 ? 0 : got);
  } else {
    // Set only when different, so the caret and undo state survive a reload.
    CString cur;
    CWnd::FromHandle(h)->GetWindowText(cur);
    if (cur != value) ::SetWindowTextA(h, value);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPSTR value, int nMaxLen) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  // nMaxLen counts the terminator: with 8, at most 7 characters are stored and longer text is cut
  // without an error.
  if (!h || nMaxLen <= 0) return;
  if (pDX->m_bSaveAndValidate) {
    ::GetWindowTextA(h, value, nMaxLen);
  } else {
    ::SetWindowTextA(h, value);
  }
}

// Reads the control text as a number; an error message and a failure when it is not one.
static bool GetNumber(CDataExchange* pDX, HWND h, bool bSigned, long long& out, const char* msg) {
  char buf[64];
  ::GetWindowTextA(h, buf, (int)sizeof(buf));
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  // strtoll and strtoull set errno on overflow but don't clear it on success, so an old ERANGE
  // would reject a good number.
  errno = 0;
  // An unsigned value above the signed 64-bit range turns negative here, and DDXInteger then
  // refuses it as below 0. For example, 18446744073709551615 becomes -1.
  long long v = bSigned ? strtoll(p, &end, 10) : (long long)strtoull(p, &end, 10);
  // When end has not moved there were no digits. The minus sign is tested separately because
  // strtoull accepts "-5" and wraps it instead of failing.
  if (end == p || errno == ERANGE || (!bSigned && *p == '-')) {
    DDXMessage(pDX, msg);
    return false;
  }
  while (*end == ' ' || *end == '\t') ++end;
  // Blanks may follow the number but nothing else: "12 " passes and "12abc" fails.
  if (*end) {
    DDXMessage(pDX, msg);
    return false;
  }
  // Written only on success, so a rejected entry leaves the caller's variable as it was.
  out = v;
  return true;
}

// DDXInteger uses the same text for input it can't parse and for a number outside the type's
// range.
static const char kParseInt[] = "Please enter an integer.";
static const char kParseUInt[] = "Please enter a positive integer.";
static const char kParseByte[] = "Please enter an integer between 0 and 255.";
static const char kParseReal[] = "Please enter a number.";

// Shared by the integer overloads of DDX_Text. Values pass through 64 bits in both directions, so
// fmt must be %lld when bSigned is true and %llu when it is false.
template <class T>
static void DDXInteger(CDataExchange* pDX, int nIDC, T& value, bool bSigned, long long lo, long long hi,
                       const char* msg, const char* fmt) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    long long v;
    if (!GetNumber(pDX, h, bSigned, v, msg)) return;
    // Checked before narrowing: 300 typed for a BYTE would otherwise be stored as 44.
    if (v < lo || v > hi) {
      DDXMessage(pDX, msg);
      return;
    }
    value = (T)v;
  } else {
    char buf[32];
    if (bSigned) snprintf(buf, sizeof(buf), fmt, (long long)value);
    else snprintf(buf, sizeof(buf), fmt, (unsigned long long)value);
    ::SetWindowTextA(h, buf);
  }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  DDXInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX, kParseInt, "%lld");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  DDXInteger(pDX, nIDC, value, false, 0, UINT_MAX, kParseUInt, "%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  DDXInteger(pDX, nIDC, value, true, LONG_MIN, LONG_MAX, kParseInt, "%lld");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) {
  DDXInteger(pDX, nIDC, value, false, 0, 0xFFFFFFFFLL, kParseUInt, "%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  DDXInteger(pDX, nIDC, value, false, 0, 255, kParseByte, "%llu");
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
  DDXInteger(pDX, nIDC, value, true, SHRT_MIN, SHRT_MAX, kParseInt, "%lld");
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    char buf[64];
    ::GetWindowTextA(h, buf, (int)sizeof(buf));
    char* end = nullptr;
    double d = strtod(buf, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Fails when no number was found or when something other than blanks follows it, as in "1.5x".
    if (end == buf || (end && *end)) {
      DDXMessage(pDX, kParseReal);
      return;
    }
    value = d;
  } else {
    char buf[64];
    // Fifteen significant digits show 0.1 as 0.1 and not as 0.10000000000000001; the last bits of
    // a value may be lost when it is read back.
    snprintf(buf, sizeof(buf), "%.15g", value);
    ::SetWindowTextA(h, buf);
  }
}

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    value = (int)::SendMessageA(h, BM_GETCHECK, 0, 0);
  } else {
    // The states are 0 unchecked, 1 checked and 2 indeterminate. Anything else becomes 0 in the
    // caller's variable too, since value is a reference.
    if (value < 0 || value > 2) value = 0;
    ::SendMessageA(h, BM_SETCHECK, (WPARAM)value, 0);
  }
}

// A group of radio buttons: the first has WS_GROUP; the value is the index of the checked one
// (-1 when none).
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (!hWndCtrl) return;
  // Stays -1 if the walk below finds no checked button.
  if (pDX->m_bSaveAndValidate) value = -1;
  int iButton = 0;
  // Walks the siblings until the next one with WS_GROUP. The test sits at the end because the
  // first button has that style itself and would stop the loop at once.
  do {
    if (::SendMessageA(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      if (pDX->m_bSaveAndValidate) {
        if (::SendMessageA(hWndCtrl, BM_GETCHECK, 0, 0) != 0) value = iButton;
      } else {
        ::SendMessageA(hWndCtrl, BM_SETCHECK, (iButton == value), 0);
      }
      // Only radio buttons are counted: with a button, a label and a button, the two buttons have
      // indexes 0 and 1.
      iButton++;
    }
    hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
  } while (hWndCtrl && !(::GetWindowLongPtrA(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

// Serves list boxes and combo boxes, which differ only in the messages passed in. A negative
// length or count is the control's error answer and gives an empty string.
static void GetListText(HWND h, UINT msgLen, UINT msgText, int i, CString& out) {
  int n = (int)::SendMessageA(h, msgLen, (WPARAM)i, 0);
  if (n < 0) {
    out.Empty();
    return;
  }
  LPSTR p = out.GetBuffer(n);
  int got = (int)::SendMessageA(h, msgText, (WPARAM)i, (LPARAM)p);
  out.ReleaseBuffer(got < 0 ? 0 : got);
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    int i = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
    // No selection gives an empty string, not a failed exchange.
    if (i != LB_ERR) GetListText(h, LB_GETTEXTLEN, LB_GETTEXT, i, value); else value.Empty();
  } else {
    // LB_SELECTSTRING matches by prefix, so "Red" can select "Redwood" if that comes first; -1
    // starts the search at the top. Without a match the old selection is cleared.
    if (::SendMessageA(h, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == LB_ERR)
      ::SendMessageA(h, LB_SETCURSEL, (WPARAM)-1, 0);
  }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    DDX_LBString(pDX, nIDC, value);
  } else {
    // LB_ERR is -1, and LB_SETCURSEL with -1 clears the selection, so a miss needs no branch of
    // its own.
    int i = (int)::SendMessageA(h, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)value);
    ::SendMessageA(h, LB_SETCURSEL, (WPARAM)i, 0);
  }
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // No selection is stored as -1, and loading -1 clears the selection again.
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessageA(h, LB_GETCURSEL, 0, 0);
  else ::SendMessageA(h, LB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    // A combo with an edit gives its edit text, a drop list its selected item.
    if ((::GetWindowLongPtrA(h, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
      // The style's two low bits are compared as a whole because CBS_DROPDOWNLIST (3) shares its
      // bits with CBS_SIMPLE (1) and CBS_DROPDOWN (2).
      int i = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
      if (i != CB_ERR) GetListText(h, CB_GETLBTEXTLEN, CB_GETLBTEXT, i, value); else value.Empty();
    } else {
      CWnd::FromHandle(h)->GetWindowText(value);
    }
  } else {
    // Also a prefix search. On a miss the value is set as window text, so a combo with an edit can
    // show a string its list lacks.
    if (::SendMessageA(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCSTR)value) == CB_ERR)
      ::SetWindowTextA(h, value);
  }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) {
    DDX_CBString(pDX, nIDC, value);
  } else {
    int i = (int)::SendMessageA(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)value);
    // Unlike the list box version, a miss needs its own branch, because the text still has to
    // reach the edit.
    if (i == CB_ERR) ::SetWindowTextA(h, value); else ::SendMessageA(h, CB_SETCURSEL, (WPARAM)i, 0);
  }
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  if (pDX->m_bSaveAndValidate) index = (int)::SendMessageA(h, CB_GETCURSEL, 0, 0);
  else ::SendMessageA(h, CB_SETCURSEL, (WPARAM)index, 0);
}

void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h) return;
  // SB_CTL means that h is itself a scroll bar control. The system keeps the position within the
  // bar's range, so the range must be set before a value is loaded.
  if (pDX->m_bSaveAndValidate) value = ::GetScrollPos(h, SB_CTL);
  else ::SetScrollPos(h, SB_CTL, value, TRUE);
}

// Checks the length when saving and limits typing when loading. The limit goes to the control
// prepared last and only if it was prepared as an edit, so after DDX_CBString just the check on
// saving applies.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  if (pDX->m_bFailed) return;
  if (pDX->m_bSaveAndValidate) {
    if (value.GetLength() > nChars) {
      char msg[128];
      snprintf(msg, sizeof(msg), "Enter no more than %d characters.", nChars);
      DDXMessage(pDX, msg);
    }
  } else if (pDX->m_hWndLastControl && pDX->m_bEditLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, (WPARAM)nChars, 0);
  }
}

// Both bounds are allowed: with 1 and 10, 10 passes and 11 fails. The DDX call before it has
// already stored the value, so after a failure the variable holds the rejected number. fmt must
// suit T, since it goes straight to snprintf.
template <class T>
static void DDVRange(CDataExchange* pDX, T value, T minVal, T maxVal, const char* fmt) {
  if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
  if (value < minVal || value > maxVal) {
    char msg[160];
    snprintf(msg, sizeof(msg), fmt, minVal, maxVal);
    DDXMessage(pDX, msg);
  }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  DDVRange(pDX, value, minVal, maxVal, "Please enter an integer between %d and %d.");
}
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  DDVRange(pDX, value, minVal, maxVal, "Please enter an integer between %u and %u.");
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  DDVRange(pDX, value, minVal, maxVal, "Please enter an integer between %ld and %ld.");
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
  // The casts make the arguments match %lu whatever type DWORD is defined as.
  DDVRange(pDX, (unsigned long)value, (unsigned long)minVal, (unsigned long)maxVal,
           "Please enter an integer between %lu and %lu.");
}
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
  DDVRange(pDX, (int)value, (int)minVal, (int)maxVal, "Please enter an integer between %d and %d.");
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  DDVRange(pDX, value, minVal, maxVal, "Please enter a number between %g and %g.");
}
