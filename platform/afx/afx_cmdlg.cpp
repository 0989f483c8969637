// afx_cmdlg.cpp - common dialogs (file, colour, font, print), the bitmap button and the
// print-information record.  Every common dialog runs with AfxCommDlgProc as hook: when its
// hook dialog starts (WM_INITDIALOG) the dialog object is attached to that window, so the
// rest of its messages, CDN_ notifications included, go through the object's message map.
// For explorer-style file dialogs the hook dialog is the child template and GetParent() is
// the common dialog itself, as in the original class library.
#include <stdio.h>

#include "afxdlgs.h"
#include "afxext.h"

// Wraps the Windows file, colour, font and print dialogs in C++ objects, and adds a button painted
// from bitmaps and a print-job record that owns its print dialog. A constructor fills the Windows
// structure for its dialog; DoModal() then finds an owner window and hands the structure, with a
// small function calling the matching API, to RunCommonDialog(). The user's choices come back in
// that structure and its buffers, where the accessors read them; some file and font accessors ask
// the live window instead while it is open. Two process-wide variables are shared: the dialog
// waiting for its window, and a preset printer DC that replaces the print dialog altogether.
IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)
IMPLEMENT_DYNAMIC(CFileDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CFontDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CPrintDialog, CCommonDialog)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

namespace {
// Set by RunCommonDialog() and cleared by the first WM_INITDIALOG that claims it. It is a plain
// global without locking, so two threads must not open common dialogs at the same time.
CCommonDialog* g_pPendingDialog;  // the dialog whose hook window is being created
// While this is non-null, CPrintDialog hands it out instead of asking the system. The class does
// not delete it; whoever set it keeps ownership.
HDC g_hPresetPrinterDC;
}  // namespace

UINT_PTR CALLBACK AfxCommDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) {
    CCommonDialog* pDlg = g_pPendingDialog;
    // A window that already has a permanent object is left alone, because a handle can belong to
    // only one CWnd.
    if (pDlg && !CWnd::FromHandlePermanent(hWnd)) {
      // Cleared before OnInitDialog() runs, so that a common dialog opened from inside that
      // handler can register itself, and a later hook window cannot attach the same object twice.
      g_pPendingDialog = nullptr;
      pDlg->SubclassWindow(hWnd);
      // The result goes back to the system: nonzero lets it set the default focus, zero means the
      // handler has set the focus itself.
      return (UINT_PTR)pDlg->OnInitDialog();
    }
    return TRUE;
  }
  // Everything else reached the object already through its window procedure.
  return 0;
}

BEGIN_MESSAGE_MAP(CCommonDialog, CDialog)
END_MESSAGE_MAP()

// The common dialog does its own ending.
void CCommonDialog::OnOK() { Default(); }
void CCommonDialog::OnCancel() { Default(); }

// Blocks until the dialog closes. A zero result from the API becomes IDCANCEL whether the user
// cancelled or the call failed; CommDlgExtendedError() tells the two apart.
INT_PTR CCommonDialog::RunCommonDialog(BOOL (*pfn)(void*), void* pStruct) {
  g_pPendingDialog = this;
  BOOL ok = pfn(pStruct);
  // The hook may never have run, for instance when the API rejects the structure, and a stale
  // pointer would then be attached to the next common dialog's window.
  g_pPendingDialog = nullptr;
  if (m_hWnd) Detach();  // normally done at WM_NCDESTROY
  return ok ? IDOK : IDCANCEL;
}

// ---------------------------------------------------------------------------------------------
// File dialog.

BEGIN_MESSAGE_MAP(CFileDialog, CCommonDialog)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_bOpenFileDialog(bOpenFileDialog), m_pofnTemp(nullptr) {
  // Unset fields must be zero, since the API reads null pointers and zero sizes as "not supplied".
  memset(&m_ofn, 0, sizeof(m_ofn));
  m_szFileName[0] = 0;
  m_szFileTitle[0] = 0;
  m_ofn.lStructSize = sizeof(m_ofn);
  // The structure points into this object's own arrays, so the object must stay in place while the
  // dialog runs.
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = _MAX_PATH;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = (DWORD)sizeof(m_szFileTitle);
  // The hook flag is forced on whatever the caller passes; without it the API ignores lpfnHook and
  // the object would never get a window.
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK | OFN_EXPLORER;
  m_ofn.hInstance = AfxGetResourceHandle();
  m_ofn.lpfnHook = (LPOFNHOOKPROC)AfxCommDlgProc;
  if (lpszDefExt) {
    m_strDefExt = lpszDefExt;
    m_ofn.lpstrDefExt = m_strDefExt;
  }
  // Copies at most _MAX_PATH - 1 characters and a NUL, so a longer initial name is cut short.
  if (lpszFileName) lstrcpynA(m_szFileName, lpszFileName, _MAX_PATH);
  if (lpszFilter) {
    // '|' separators become the NULs the system wants; the buffer stays in m_strFilter.
    m_strFilter = lpszFilter;
    int n = m_strFilter.GetLength();
    // ReleaseBuffer() is deliberately absent here: it would measure the string again and cut it at
    // the first embedded NUL.
    LPSTR p = m_strFilter.GetBuffer(n + 1);
    for (int i = 0; i < n; i++)
      if (p[i] == '|') p[i] = '\0';
    // Together with a final '|' this makes the double NUL that ends the list. "Text|*.txt|" has 11
    // characters: the bars at 4 and 10 become NULs, and p[11] is the second closing NUL.
    p[n] = '\0';
    m_ofn.lpstrFilter = p;
  }
}

static BOOL CallGetOpen(void* p) { return ::GetOpenFileNameA((OPENFILENAMEA*)p); }
static BOOL CallGetSave(void* p) { return ::GetSaveFileNameA((OPENFILENAMEA*)p); }

INT_PTR CFileDialog::DoModal() {
  // Buffers may have moved since construction (a copied object, a changed filter).
  if (m_ofn.lpstrFile == nullptr) m_ofn.lpstrFile = m_szFileName;
  if (!m_strDefExt.IsEmpty()) m_ofn.lpstrDefExt = m_strDefExt;
  HWND hWndTop = nullptr;
  // GetSafeOwner() may disable a top-level window so that the dialog is modal to it. It reports
  // that window in hWndTop, which has to be enabled again after the dialog ends.
  m_ofn.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  if (m_ofn.lpstrTitle == nullptr && !m_strTitle.IsEmpty()) m_ofn.lpstrTitle = m_strTitle;
  INT_PTR r = RunCommonDialog(m_bOpenFileDialog ? CallGetOpen : CallGetSave, &m_ofn);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

// Asks twice: with no buffer the dialog returns the size it needs, terminator included, and the
// second call fetches the text. For "C:\a.txt" the first call gives 9 and ReleaseBuffer() then
// settles the length at 8. An error or an empty answer gives an empty string.
static CString SendPathMessage(HWND hDlg, UINT msg) {
  CString s;
  int n = (int)::SendMessageA(hDlg, msg, 0, 0);
  if (n <= 0) return s;
  LPSTR p = s.GetBuffer(n);
  ::SendMessageA(hDlg, msg, (WPARAM)(n + 1), (LPARAM)p);
  s.ReleaseBuffer();
  return s;
}

// While the dialog is open lpstrFile does not yet hold the user's choice, so the window is asked
// first. After closing, or if the window has no answer, the buffer is used.
CString CFileDialog::GetPathName() const {
  if ((m_ofn.Flags & OFN_EXPLORER) && m_hWnd) {
    CString s = SendPathMessage(::GetParent(m_hWnd), CDM_GETFILEPATH);
    if (!s.IsEmpty()) return s;
  }
  return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
  if ((m_ofn.Flags & OFN_EXPLORER) && m_hWnd) {
    CString s = SendPathMessage(::GetParent(m_hWnd), CDM_GETSPEC);
    if (!s.IsEmpty()) return s;
  }
  if (m_ofn.lpstrFileTitle && m_ofn.lpstrFileTitle[0]) return CString(m_ofn.lpstrFileTitle);
  CString path = GetPathName();
  int i = path.ReverseFind('\\');
  return i >= 0 ? path.Mid(i + 1) : path;
}

// Splits at the last dot and leaves the dot out: "a.tar.gz" gives "gz", and a name without a dot
// gives an empty string.
CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int i = name.ReverseFind('.');
  return i >= 0 ? name.Mid(i + 1) : CString();
}

// The other half of the GetFileExt() split: "a.tar.gz" gives "a.tar", and a name without a dot
// comes back whole.
CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int i = name.ReverseFind('.');
  return i >= 0 ? name.Left(i) : name;
}

// Works only while the dialog is open; unlike GetPathName() it has no buffer to fall back on.
CString CFileDialog::GetFolderPath() const {
  if (!m_hWnd) return CString();
  return SendPathMessage(::GetParent(m_hWnd), CDM_GETFOLDERPATH);
}

// Multiple selection (explorer style): the folder, a NUL, then each name and a NUL.
CString CFileDialog::GetNextPathName(POSITION& pos) const {
  // The position is simply a pointer into the lpstrFile buffer, so it goes stale if that buffer is
  // refilled or freed. Null means the end.
  LPCSTR p = (LPCSTR)pos;
  if (!p) return CString();
  LPCSTR base = m_ofn.lpstrFile;
  if (p == base) {
    // First call: a single selection is the whole path.
    size_t n = strlen(base);
    // A second NUL straight after the first string means that nothing follows it, so the string is
    // a full path and not a folder.
    if (base[n + 1] == '\0') {
      pos = nullptr;
      return CString(base);
    }
    p = base + n + 1;
  }
  CString path = base;
  // A root folder such as "C:\" already ends in a backslash; "C:\dir" needs one added before the
  // name.
  if (path.Right(1) != "\\") path += '\\';
  path += p;
  // With "C:\dir", "a.txt", "b.txt" in the buffer, the first call returns "C:\dir\a.txt" and moves
  // pos to "b.txt". The second returns "C:\dir\b.txt", finds the closing NUL and sets pos to null.
  LPCSTR next = p + strlen(p) + 1;
  pos = *next ? (POSITION)next : nullptr;
  return path;
}

void CFileDialog::SetControlText(int nID, LPCSTR lpsz) {
  ::SendMessageA(::GetParent(m_hWnd), CDM_SETCONTROLTEXT, (WPARAM)nID, (LPARAM)lpsz);
}
// Like its two neighbours, this sends to the parent of the hook window, so it has an effect only
// while the dialog is open.
void CFileDialog::HideControl(int nID) { ::SendMessageA(::GetParent(m_hWnd), CDM_HIDECONTROL, (WPARAM)nID, 0); }
void CFileDialog::SetDefExt(LPCSTR lpsz) { ::SendMessageA(::GetParent(m_hWnd), CDM_SETDEFEXT, 0, (LPARAM)lpsz); }

// OFN_SHAREWARN makes the system show its usual sharing warning. An override can return another
// OFN_SHARE code to accept or refuse the file silently.
UINT CFileDialog::OnShareViolation(LPCSTR) { return OFN_SHAREWARN; }
// FALSE accepts the name and lets the dialog close; an override returning nonzero keeps it open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnLBSelChangedNotify(UINT, UINT, UINT) {}
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}
void CFileDialog::OnOK() { Default(); }
void CFileDialog::OnCancel() { Default(); }

// Offers the notification to the message map and, if nothing there takes it, to the virtual
// functions; a mapped handler therefore replaces the virtual one. The answer is also stored in
// DWLP_MSGRESULT, because a dialog procedure's own return value only says whether the message was
// handled.
BOOL CFileDialog::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  NMHDR* pNMHDR = (NMHDR*)lParam;
  // The message map first (ON_NOTIFY entries for CDN_ codes).
  AFX_NOTIFY notify = {pResult, pNMHDR};
  // The code and WM_NOTIFY share one int, so only the low 16 bits of the code survive.
  // CDN_INITDONE is -601, or 0xFFFFFDA7, and is looked up as 0x004EFDA7.
  if (OnCmdMsg((UINT)pNMHDR->idFrom, (int)MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr)) {
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *pResult);
    return TRUE;
  }
  LRESULT r = 0;
  switch (pNMHDR->code) {
    case CDN_INITDONE: OnInitDone(); break;
    case CDN_SELCHANGE: OnFileNameChange(); break;
    case CDN_FOLDERCHANGE: OnFolderChange(); break;
    case CDN_TYPECHANGE: OnTypeChange(); break;
    case CDN_SHAREVIOLATION: r = OnShareViolation(((OFNOTIFYA*)pNMHDR)->pszFile); break;
    case CDN_FILEOK: r = OnFileNameOK(); break;
    default: return FALSE;
  }
  *pResult = r;
  ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Colour and font dialogs.

BEGIN_MESSAGE_MAP(CColorDialog, CCommonDialog)
END_MESSAGE_MAP()

COLORREF* CColorDialog::GetSavedCustomColors() {
  // One static array serves every colour dialog, so custom colours defined in one appear in the
  // next until the process ends. The API requires exactly 16 entries.
  static COLORREF colors[16] = {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  memset(&m_cc, 0, sizeof(m_cc));
  m_cc.lStructSize = sizeof(m_cc);
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags | CC_ENABLEHOOK;
  m_cc.lpfnHook = (LPCCHOOKPROC)AfxCommDlgProc;
  // Black is zero and leaves CC_RGBINIT off, which changes nothing visible: the dialog starts on
  // black without that flag.
  if ((m_cc.rgbResult = clrInit) != 0) m_cc.Flags |= CC_RGBINIT;
}

static BOOL CallChooseColor(void* p) { return ::ChooseColorA((CHOOSECOLORA*)p); }

INT_PTR CColorDialog::DoModal() {
  HWND hWndTop = nullptr;
  m_cc.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  INT_PTR r = RunCommonDialog(CallChooseColor, &m_cc);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

void CColorDialog::SetCurrentColor(COLORREF clr) {
  // The colour dialog's red, green and blue edits (ids 706-708).
  SendDlgItemMessage(706, WM_SETTEXT, 0, (LPARAM)(LPCSTR)CString());
  // A component is at most 255, so three digits and a NUL fit.
  char buf[8];
  snprintf(buf, sizeof(buf), "%d", GetRValue(clr));
  SetDlgItemText(706, buf);
  snprintf(buf, sizeof(buf), "%d", GetGValue(clr));
  SetDlgItemText(707, buf);
  snprintf(buf, sizeof(buf), "%d", GetBValue(clr));
  SetDlgItemText(708, buf);
}

BEGIN_MESSAGE_MAP(CFontDialog, CCommonDialog)
END_MESSAGE_MAP()

CFontDialog::CFontDialog(LPLOGFONTA lplfInitial, DWORD dwFlags, CDC* pdcPrinter, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd) {
  memset(&m_cf, 0, sizeof(m_cf));
  memset(&m_lf, 0, sizeof(m_lf));
  m_szStyleName[0] = 0;
  m_cf.lStructSize = sizeof(m_cf);
  m_cf.lpszStyle = m_szStyleName;
  m_cf.Flags = dwFlags | CF_ENABLEHOOK;
  m_cf.lpfnHook = (LPCFHOOKPROC)AfxCommDlgProc;
  if (lplfInitial) {
    // The caller's LOGFONT is copied, so it need not outlive the constructor, and the user's
    // choice is written to m_lf instead of to it.
    m_lf = *lplfInitial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
  m_cf.lpLogFont = &m_lf;
  if (pdcPrinter) {
    // Only the handle is borrowed; the caller's printer DC must exist until DoModal() returns.
    m_cf.hDC = pdcPrinter->GetSafeHdc();
    m_cf.Flags |= CF_PRINTERFONTS;
  }
}

static BOOL CallChooseFont(void* p) { return ::ChooseFontA((CHOOSEFONTA*)p); }

INT_PTR CFontDialog::DoModal() {
  HWND hWndTop = nullptr;
  m_cf.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  m_cf.lpLogFont = &m_lf;
  INT_PTR r = RunCommonDialog(CallChooseFont, &m_cf);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

// While the dialog is open m_lf does not yet hold the current selection, so the window is asked to
// fill lplf; otherwise m_lf is copied.
void CFontDialog::GetCurrentFont(LPLOGFONTA lplf) {
  if (m_hWnd) SendMessage(WM_CHOOSEFONT_GETLOGFONT, 0, (LPARAM)lplf);
  else *lplf = m_lf;
}

// ---------------------------------------------------------------------------------------------
// Print dialog.

BEGIN_MESSAGE_MAP(CPrintDialog, CCommonDialog)
END_MESSAGE_MAP()

void CPrintDialog::SetPresetPrinterDC(HDC hDC) { g_hPresetPrinterDC = hDC; }
HDC CPrintDialog::GetPresetPrinterDC() { return g_hPresetPrinterDC; }

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CCommonDialog(pParentWnd), m_pd(m_pdActual) {
  // m_pd is bound to m_pdActual, so clearing the one clears the other, and this has to come before
  // the fields are set through m_pd.
  memset(&m_pdActual, 0, sizeof(m_pdActual));
  m_pd.lStructSize = sizeof(m_pdActual);
  m_pd.Flags = dwFlags | PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK;
  m_pd.lpfnPrintHook = (LPPRINTHOOKPROC)AfxCommDlgProc;
  m_pd.lpfnSetupHook = (LPSETUPHOOKPROC)AfxCommDlgProc;
  m_pd.hInstance = AfxGetResourceHandle();
  // A setup-only dialog does not ask for a DC; its callers can get one afterwards from
  // CreatePrinterDC().
  if (bPrintSetupOnly) m_pd.Flags |= PD_PRINTSETUP;
  else m_pd.Flags |= PD_RETURNDC;
  // An information context cannot be printed on, so a caller's request for one is dropped.
  m_pd.Flags &= ~PD_RETURNIC;
}

CPrintDialog::~CPrintDialog() {
  // Deletes the DC this object obtained but spares the preset one. The test uses the current
  // preset, so that must not change while a dialog still holds it.
  if (m_pd.hDC && m_pd.hDC != g_hPresetPrinterDC) ::DeleteDC(m_pd.hDC);
}

static BOOL CallPrintDlg(void* p) { return ::PrintDlgA((PRINTDLGA*)p); }

INT_PTR CPrintDialog::DoModal() {
  if (g_hPresetPrinterDC) {
    m_pd.hDC = g_hPresetPrinterDC;
    return IDOK;
  }
  HWND hWndTop = nullptr;
  m_pd.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd, &hWndTop)->GetSafeHwnd();
  INT_PTR r = RunCommonDialog(CallPrintDlg, &m_pd);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

// Fetches the default printer's settings without showing anything. PrintDlg accepts
// PD_RETURNDEFAULT only while hDevMode and hDevNames are both null, so this belongs before any
// call that fills them.
BOOL CPrintDialog::GetDefaults() {
  if (g_hPresetPrinterDC) {
    m_pd.hDC = g_hPresetPrinterDC;
    return TRUE;
  }
  // The flags are put back afterwards so that a later DoModal() shows its dialog with the hooks on
  // again.
  DWORD saved = m_pd.Flags;
  m_pd.Flags |= PD_RETURNDEFAULT;
  m_pd.Flags &= ~(PD_ENABLEPRINTHOOK | PD_ENABLESETUPHOOK | PD_ENABLEPRINTTEMPLATE | PD_ENABLESETUPTEMPLATE);
  BOOL ok = ::PrintDlgA(&m_pd);
  m_pd.Flags = saved;
  return ok;
}

// Builds a DC from the names and settings left by DoModal() or GetDefaults(), and returns null if
// there are none yet. The object keeps the DC and deletes it later, so the caller must not.
HDC CPrintDialog::CreatePrinterDC() {
  if (g_hPresetPrinterDC) return m_pd.hDC = g_hPresetPrinterDC;
  if (!m_pd.hDevNames) return nullptr;
  LPDEVNAMES pNames = (LPDEVNAMES)::GlobalLock(m_pd.hDevNames);
  LPDEVMODEA pMode = m_pd.hDevMode ? (LPDEVMODEA)::GlobalLock(m_pd.hDevMode) : nullptr;
  // The previous DC is released first, as its handle is about to be overwritten.
  if (m_pd.hDC && m_pd.hDC != g_hPresetPrinterDC) ::DeleteDC(m_pd.hDC);
  m_pd.hDC = ::CreateDCA((LPCSTR)pNames + pNames->wDriverOffset, (LPCSTR)pNames + pNames->wDeviceOffset,
                         (LPCSTR)pNames + pNames->wOutputOffset, pMode);
  if (pMode) ::GlobalUnlock(m_pd.hDevMode);
  ::GlobalUnlock(m_pd.hDevNames);
  return m_pd.hDC;
}

// With PD_USEDEVMODECOPIES the count is taken from the device settings; nCopies serves when the
// flag is off or there are no settings.
int CPrintDialog::GetCopies() const {
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    if (LPDEVMODEA p = GetDevMode()) {
      int n = p->dmCopies;
      ::GlobalUnlock(m_pd.hDevMode);
      return n;
    }
  }
  return m_pd.nCopies;
}

// Returns the block locked: each non-null result needs a GlobalUnlock() on m_pd.hDevMode, as
// GetCopies() does.
LPDEVMODEA CPrintDialog::GetDevMode() const {
  return m_pd.hDevMode ? (LPDEVMODEA)::GlobalLock(m_pd.hDevMode) : nullptr;
}

static CString DevNamesPart(HGLOBAL h, int which) {
  if (!h) return CString();
  LPDEVNAMES p = (LPDEVNAMES)::GlobalLock(h);
  // The offsets count characters from the start of the structure, which are bytes for this ANSI
  // version. The text is copied into a CString before the unlock, after which p must not be used.
  WORD off = which == 0 ? p->wDriverOffset : which == 1 ? p->wDeviceOffset : p->wOutputOffset;
  CString s((LPCSTR)p + off);
  ::GlobalUnlock(h);
  return s;
}

CString CPrintDialog::GetDriverName() const { return DevNamesPart(m_pd.hDevNames, 0); }
CString CPrintDialog::GetDeviceName() const { return DevNamesPart(m_pd.hDevNames, 1); }
CString CPrintDialog::GetPortName() const { return DevNamesPart(m_pd.hDevNames, 2); }

// ---------------------------------------------------------------------------------------------
// Print information.

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDocObject(FALSE),
      m_dwFlags(0), m_bPreview(FALSE), m_bDirect(FALSE), m_bContinuePrinting(TRUE), m_nCurPage(1),
      m_nNumPreviewPages(0), m_lpUserData(nullptr), m_nOffsetPage(0), m_nJobNumber(0) {
  // The page range starts open-ended: 0xFFFF is the largest number the 16-bit page fields can
  // hold.
  SetMinPage(1);
  SetMaxPage(0xFFFF);
  m_pPD->m_pd.nFromPage = 1;
  m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo() { delete m_pPD; }

// ---------------------------------------------------------------------------------------------
// Bitmap button.

BOOL CBitmapButton::LoadBitmaps(LPCSTR lpszBitmapResource, LPCSTR lpszBitmapResourceSel,
                                LPCSTR lpszBitmapResourceFocus, LPCSTR lpszBitmapResourceDisabled) {
  // The old bitmaps go first, so buttons can be reloaded and no image from an earlier set remains.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  // Only the main bitmap is indispensable. A failed selected bitmap makes the result FALSE but
  // leaves the others loaded; failed focus or disabled bitmaps go unreported, since DrawItem() can
  // do without them.
  if (!m_bitmap.LoadBitmap(lpszBitmapResource)) return FALSE;
  BOOL ok = TRUE;
  if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel)) ok = FALSE;
  if (lpszBitmapResourceFocus) m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus);
  if (lpszBitmapResourceDisabled) m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled);
  return ok;
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  // A zero id means "no such bitmap" and has to become a null pointer, which the string version
  // tests for.
  return LoadBitmaps(MAKEINTRESOURCEA(nIDBitmapResource),
                     nIDBitmapResourceSel ? MAKEINTRESOURCEA(nIDBitmapResourceSel) : nullptr,
                     nIDBitmapResourceFocus ? MAKEINTRESOURCEA(nIDBitmapResourceFocus) : nullptr,
                     nIDBitmapResourceDisabled ? MAKEINTRESOURCEA(nIDBitmapResourceDisabled) : nullptr);
}

// Attaches to an existing dialog button and uses its caption as the base of the resource names:
// "OK" loads "OKU", "OKD", "OKF" and "OKX". If loading fails the button stays attached but keeps
// its size.
BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString name;
  GetWindowText(name);
  if (name.IsEmpty()) return FALSE;
  if (!LoadBitmaps(name + "U", name + "D", name + "F", name + "X")) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm;
  if (!m_bitmap.m_hObject || !m_bitmap.GetBitmap(&bm)) return;
  // SWP_NOMOVE makes the system ignore the -1 coordinates, so only the size changes.
  SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CBitmap* pBitmap = &m_bitmap;
  UINT state = lpDIS->itemState;
  // The first state with a loaded bitmap wins, so a pressed button that also has the focus shows
  // the selected image. If that image is absent the focus one is tried, and the main bitmap covers
  // whatever is left.
  if ((state & ODS_SELECTED) && m_bitmapSel.m_hObject) pBitmap = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.m_hObject) pBitmap = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.m_hObject) pBitmap = &m_bitmapDisabled;
  if (!pBitmap->m_hObject) return;
  HDC hMem = ::CreateCompatibleDC(lpDIS->hDC);
  // The old object is kept because the button's bitmap must be selected out again before the
  // memory DC is deleted; a bitmap can be in only one DC at a time.
  HGDIOBJ hOld = ::SelectObject(hMem, pBitmap->m_hObject);
  // The copy is one to one from the bitmap's top left corner, without scaling, which is why
  // SizeToContent() matches the button to the bitmap.
  const RECT& r = lpDIS->rcItem;
  ::BitBlt(lpDIS->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, hMem, 0, 0, SRCCOPY);
  ::SelectObject(hMem, hOld);
  ::DeleteDC(hMem);
}
