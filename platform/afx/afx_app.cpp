// afx_app.cpp - the application and thread objects: the message loop with idle processing,
// PreTranslateMessage routing, start-up (AfxWinMain), message boxes, wait cursors, the
// command-line parser and the profile functions (registry under
// HKEY_CURRENT_USER\Software\<key>\<profile>\<section>, or an ini file).
#include <stdio.h>
#include <stdlib.h>

#include "afxwin.h"
#include "afxpriv.h"
#include "afxdlgs.h"
#include "afxres.h"

namespace {
// Set by the CWinApp constructor and cleared by its destructor. AfxGetApp, AfxGetThread and
// AfxGetMainWnd all read it, so each can return null before the application object exists or after
// it is gone.
CWinApp* g_pApp;
}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp* AfxGetApp() { return g_pApp; }
// The application object stands for the thread whatever thread calls this. AfxPumpMessage relies
// on it to find the m_msgCur that Run examines afterwards.
CWinThread* AfxGetThread() { return g_pApp; }

CWnd* AfxGetMainWnd() {
  CWinThread* t = AfxGetThread();
  return t ? t->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
  if (g_pApp && g_pApp->m_pszAppName) return g_pApp->m_pszAppName;
  return "";
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

// ---------------------------------------------------------------------------------------------
// The thread object and its message loop.

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(FALSE), m_hThread(nullptr),
      m_nThreadID(::GetCurrentThreadId()) {
  // A zeroed message makes ExitInstance return 0 when no message has been fetched yet, for
  // instance when InitInstance fails early.
  memset(&m_msgCur, 0, sizeof(m_msgCur));
}

CWinThread::~CWinThread() {}

// TRUE means the message is used up, and AfxPumpMessage then neither translates nor dispatches it.
// The parent walk runs first; the code after it handles windows the walk can't connect to the main
// window, such as a separate top-level window.
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // The walk from the message's window up its parents (to the main window).
  CWnd* pMainWnd = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg)) return TRUE;
  // A window outside the main window's tree: the main window still gets its accelerators.
  if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
    // Climbs while the window has WS_CHILD and a parent, so hTop ends at the first window that is
    // not a child. A popup stops the climb at itself, even when it has an owner.
    HWND hTop = pMsg->hwnd, p;
    while ((::GetWindowLongPtrA(hTop, GWL_STYLE) & WS_CHILD) && (p = ::GetParent(hTop)) != nullptr) hTop = p;
    if (hTop != pMainWnd->m_hWnd && ::IsChild(pMainWnd->m_hWnd, pMsg->hwnd) == FALSE) {
      // Only when the message's top-level window is not itself a permanent window that
      // already saw the message.
      if (!CWnd::FromHandlePermanent(hTop)) return pMainWnd->PreTranslateMessage(pMsg);
    }
  }
  return FALSE;
}

BOOL AfxPumpMessage() {
  CWinThread* pThread = AfxGetThread();
  MSG local;
  // The message is fetched straight into the thread's m_msgCur, because Run passes that member to
  // IsIdleMessage and ExitInstance takes the exit code from it. The local copy serves when there
  // is no application object.
  MSG* pMsg = pThread ? &pThread->m_msgCur : &local;
  // GetMessage gives 0 for WM_QUIT but still fills in the message, so its wParam, the value passed
  // to PostQuitMessage, is there for ExitInstance to return.
  if (!::GetMessageA(pMsg, nullptr, 0, 0)) return FALSE;
  BOOL handled = FALSE;
  // WM_KICKIDLE is kept away from the PreTranslateMessage handlers and goes straight to dispatch.
  if (pMsg->message != WM_KICKIDLE) {
    if (pThread) {
      handled = pThread->PreTranslateMessage(pMsg);
    } else {
      handled = CWnd::WalkPreTranslateTree(nullptr, pMsg);
    }
  }
  if (!handled) {
    ::TranslateMessage(pMsg);
    ::DispatchMessageA(pMsg);
  }
  return TRUE;
}

BOOL CWinThread::PumpMessage() { return AfxPumpMessage(); }

// Run calls this after each pumped message; TRUE restarts idle processing at count 0. The two
// statics remember the last mouse move that counted.
BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  // Mouse moves to the same place and the caret's timer do not restart idle processing.
  static POINT ptLast = {-1, -1};
  static UINT msgLast = 0;
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    // Windows can post a mouse move without any movement, for instance after a window changes
    // under the pointer. A first WM_MOUSEMOVE at (10,10) gives TRUE and a second one there gives
    // FALSE, while a WM_NCMOUSEMOVE at the same point counts as new because the message differs.
    if (pMsg->pt.x == ptLast.x && pMsg->pt.y == ptLast.y && pMsg->message == msgLast) return FALSE;
    ptLast = pMsg->pt;
    msgLast = pMsg->message;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

// Count 0 does both steps: command states are refreshed, then temporary objects are dropped. A
// higher count does just the second. The result is FALSE for 0 and above, so Run makes one idle
// pass for each burst of messages unless an override asks for more.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
      // The main window is called directly because SendMessageToDescendants covers just the
      // windows below it. The TRUE in wParam reaches CControlBar::OnIdleUpdateCmdUI as the flag
      // for disabling items without a handler. A hidden or missing main window skips the refresh.
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0, TRUE, TRUE);
    }
  }
  if (lCount >= 0) {
    // Temporary handle objects are dropped once the loop is idle.
    AfxLockTempMaps();
    // The lock just before keeps the count balanced; the TRUE asks for the temporary objects to be
    // deleted. A pointer from a temporary handle lookup must therefore not be kept across a return
    // to the message loop.
    AfxUnlockTempMaps(TRUE);
  }
  return lCount < 0;
}

// Alternates between idle work while the queue is empty and pumping while it holds messages. It
// returns when PumpMessage meets WM_QUIT, with the value of ExitInstance.
int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // PM_NOREMOVE leaves the message in the queue for PumpMessage to fetch. Once OnIdle returns
    // FALSE, bIdle ends this loop and the thread sleeps in GetMessage instead of spinning.
    while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // This test must come before the PeekMessage below, which overwrites m_msgCur with the next
      // waiting message. A paint message leaves bIdle as it was, so painting alone doesn't set off
      // another idle pass.
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }

BOOL CWinThread::ProcessMessageFilter(int, LPMSG) { return FALSE; }

// ---------------------------------------------------------------------------------------------
// The application object.

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pszAppName(lpszAppName ? _strdup(lpszAppName) : nullptr), m_pszRegistryKey(nullptr),
      m_pszProfileName(nullptr), m_pszExeName(nullptr), m_pszHelpFilePath(nullptr), m_hInstance(nullptr),
      m_hPrevInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL), m_nNumPreviewPages(0),
      m_nWaitCursorCount(0), m_hcurWaitCursorRestore(nullptr), m_dwPromptContext(0), m_nMaxMRU(0) {
  // Registering here, in the constructor, lets AfxWinMain find an application object that is
  // defined as a global, since globals are built before the program's entry function runs. A
  // second CWinApp would replace the first.
  g_pApp = this;
}

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::~CWinApp() {
  while (!m_templateList.IsEmpty()) delete (CDocTemplate*)m_templateList.RemoveHead();
  // These five strings are owned by the object and come from _strdup, so they must be freed with
  // free and not delete. Code that replaces one has to free the old value and store a new _strdup
  // copy, as SetRegistryKey does.
  free((void*)m_pszAppName);
  free((void*)m_pszRegistryKey);
  free((void*)m_pszProfileName);
  free((void*)m_pszExeName);
  free((void*)m_pszHelpFilePath);
  // The check keeps the destruction of one application object from clearing the pointer to another
  // that registered later.
  if (g_pApp == this) g_pApp = nullptr;
}

// Names the application from the title string (AFX_IDS_APP_TITLE) or the program file, and
// sets the program name, help file and default profile (the ini file beside the program).
void CWinApp::SetAppName_() {
  char path[MAX_PATH];
  DWORD n = ::GetModuleFileNameA(m_hInstance, path, MAX_PATH);
  // A result of MAX_PATH or more means the path was cut off. A failed or cut path counts as empty:
  // the program name becomes "" and no help file name is made.
  if (n == 0 || n >= MAX_PATH) path[0] = 0;
  // Each name is filled in only while it is null, so a value set earlier by the application
  // survives and repeated calls change nothing. The program name comes first because the other
  // names fall back on it. For C:\Tools\Demo.exe it is "Demo".
  if (!m_pszExeName) {
    const char* base = strrchr(path, '\\');
    base = base ? base + 1 : path;
    char exe[MAX_PATH];
    lstrcpynA(exe, base, MAX_PATH);
    if (char* dot = strrchr(exe, '.')) *dot = 0;
    m_pszExeName = _strdup(exe);
  }
  if (!m_pszAppName) {
    char title[256];
    if (::LoadStringA(AfxGetResourceHandle(), 0xE000 /* AFX_IDS_APP_TITLE */, title, (int)sizeof(title)) > 0)
      m_pszAppName = _strdup(title);
    else
      m_pszAppName = _strdup(m_pszExeName);
  }
  if (!m_pszHelpFilePath && path[0]) {
    // The 8 spare characters leave room for ".HLP" when it is longer than the extension it
    // replaces. C:\Tools\Demo.exe gives C:\Tools\Demo.HLP; a path without a dot is kept as it is.
    char help[MAX_PATH + 8];
    lstrcpynA(help, path, MAX_PATH);
    if (char* dot = strrchr(help, '.')) strcpy(dot, ".HLP");
    m_pszHelpFilePath = _strdup(help);
  }
  if (!m_pszProfileName) {
    char ini[MAX_PATH + 8];
    snprintf(ini, sizeof(ini), "%s.INI", m_pszExeName);
    m_pszProfileName = _strdup(ini);
  }
}

int CWinApp::ExitInstance() { return (int)m_msgCur.wParam; }

int CWinApp::Run() {
  // An application that started without a main window ends at once.
  if (!m_pMainWnd) AfxPostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  (void)nIDPrompt;
  HWND hWndTop = nullptr;
  // GetSafeOwner picks the owner for the box and may disable the top-level window, whose handle it
  // leaves in hWndTop. That window has to be enabled again once the box closes, or the application
  // would stay locked.
  CWnd* pOwner = CWnd::GetSafeOwner(nullptr, &hWndTop);
  // An icon is chosen from the buttons just when the caller named none. MB_YESNO (4) becomes 0x24
  // with MB_ICONQUESTION, and plain MB_OK gets the exclamation mark; the retry boxes stay without
  // an icon.
  if ((nType & MB_ICONMASK) == 0) {
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
      case MB_YESNO:
      case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
      case MB_ABORTRETRYIGNORE:
      case MB_RETRYCANCEL: break;
    }
  }
  int r = ::MessageBoxA(pOwner->GetSafeHwnd(), lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
  if (hWndTop) ::EnableWindow(hWndTop, TRUE);
  return r;
}

// Wait cursors nest through a counter: 1 begins one, -1 ends one and 0 sets the right cursor again
// without changing the count. Begin, begin, end leaves the count at 1, so the wait cursor stays
// until the second end.
void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount += nCode;
  if (m_nWaitCursorCount > 0) {
    HCURSOR hWait = ::LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);
    HCURSOR hPrev = ::SetCursor(hWait);
    // The earlier cursor is saved on the step from 0 to 1 alone. At a deeper level hPrev may be
    // the wait cursor itself, and saving it would make the final restore show the wrong shape.
    if (nCode > 0 && m_nWaitCursorCount == 1) m_hcurWaitCursorRestore = hPrev;
  } else {
    // Surplus end calls can't push the count below 0; otherwise the next begin would fail to show
    // the wait cursor.
    m_nWaitCursorCount = 0;
    ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
  }
}

void CWinApp::WinHelp(DWORD_PTR, UINT) {}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
  return ::MessageBoxA(nullptr, lpszText, "", nType);
}

// A string that can't be loaded leaves the text empty and the box is still shown. A help id of -1
// stands for "same as the prompt".
int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString s;
  s.LoadString(nIDPrompt);
  if (nIDHelp == (UINT)-1) nIDHelp = nIDPrompt;
  return AfxMessageBox(s, nType, nIDHelp);
}

// ---------------------------------------------------------------------------------------------
// Start-up.

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  AfxSetInstanceHandle_(hInstance);
  if (CWinApp* app = AfxGetApp()) {
    // m_hInstance has to be set before SetRegistryKey below, since SetAppName_ uses it to find the
    // program's path. The null key fills in the names and leaves the profile in ini-file mode.
    app->m_hInstance = hInstance;
    app->m_hPrevInstance = hPrevInstance;
    app->m_lpCmdLine = lpCmdLine;
    app->m_nCmdShow = nCmdShow;
    app->SetRegistryKey((LPCSTR) nullptr);
  }
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  return TRUE;
}

void AfxWinTerm() {
  AfxLockTempMaps();
  AfxUnlockTempMaps(TRUE);
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  // The result stays -1 when there is no application object or when AfxWinInit or InitApplication
  // fails. In those cases ExitInstance is not called, but AfxWinTerm still runs.
  int nReturnCode = -1;
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) goto Done;
  if (!pApp->InitApplication()) goto Done;
  if (!pApp->InitInstance()) {
    // Start-up failed: the main window (if any) goes, and ExitInstance still runs.
    if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd) pApp->m_pMainWnd->DestroyWindow();
    nReturnCode = pApp->ExitInstance();
    goto Done;
  }
  nReturnCode = pApp->Run();
Done:
  AfxWinTerm();
  return nReturnCode;
}

// ---------------------------------------------------------------------------------------------
// Command line.

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew) {}

// Called once for each argument by ParseCommandLine. The argument is stored before ParseLast runs,
// because the final decision has to see the last argument too.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  if (bFlag) ParseParamFlag(pszParam); else ParseParamNotFlag(pszParam);
  ParseLast(bLast);
}

// Flags arrive without their leading dash or slash and are compared without regard to case. An
// unknown flag is ignored. When several commands are given, the later one wins.
void CCommandLineInfo::ParseParamFlag(const char* pszParam) {
  if (_stricmp(pszParam, "pt") == 0) m_nShellCommand = FilePrintTo;
  else if (_stricmp(pszParam, "p") == 0) m_nShellCommand = FilePrint;
  else if (_stricmp(pszParam, "Unregister") == 0 || _stricmp(pszParam, "Unregserver") == 0) m_nShellCommand = AppUnregister;
  else if (_stricmp(pszParam, "dde") == 0) m_nShellCommand = FileDDE;
  else if (_stricmp(pszParam, "Embedding") == 0) { m_bRunEmbedded = TRUE; m_bShowSplash = FALSE; }
  else if (_stricmp(pszParam, "Automation") == 0) { m_bRunAutomated = TRUE; m_bShowSplash = FALSE; }
}

void CCommandLineInfo::ParseParamNotFlag(const char* pszParam) {
  // Plain arguments fill the fields in order: the file first, then printer, driver and port, which
  // are taken just when the pt flag has already been seen. "/pt a.txt P D L" gives file a.txt,
  // printer P, driver D and port L. Further arguments are dropped.
  if (m_strFileName.IsEmpty()) m_strFileName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
  else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty()) m_strPortName = pszParam;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
  if (bLast) {
    // A file name without a command means open, so "a.txt" turns FileNew into FileOpen while "/p
    // a.txt" stays FilePrint. With no arguments at all this is not reached and the constructor's
    // values stand: FileNew with the splash screen.
    if (m_nShellCommand == FileNew && !m_strFileName.IsEmpty()) m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  // Starts at 1 because argument 0 is the program. For "app /p a.txt" __argc is 3, and ParseParam
  // gets ("p", TRUE, FALSE) and then ("a.txt", FALSE, TRUE). One leading character is removed, so
  // "--x" arrives as "-x".
  for (int i = 1; i < __argc; i++) {
    const char* pszParam = __argv[i];
    BOOL bFlag = FALSE;
    BOOL bLast = (i + 1 == __argc);
    if (pszParam[0] == '-' || pszParam[0] == '/') {
      bFlag = TRUE;
      ++pszParam;
    }
    rCmdInfo.ParseParam(pszParam, bFlag, bLast);
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // Without a template there is nothing to make, which is no failure.
      if (m_templateList.IsEmpty()) return TRUE;
      return OpenDocumentFile(nullptr) != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::AppUnregister:
      // FALSE tells the caller not to go on into the main loop. The default case below answers
      // TRUE without doing any work for the print and DDE commands.
      return FALSE;
    default:
      return TRUE;
  }
}

// ---------------------------------------------------------------------------------------------
// Printer set-up.

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg) {
  // A preset printer DC takes priority and is handed over in hDC; the mode and name handles are
  // then left untouched.
  if (HDC hPreset = CPrintDialog::GetPresetPrinterDC()) {
    pPrintDlg->hDC = hPreset;
    return TRUE;
  }
  PRINTDLGA pd = {};
  pd.lStructSize = sizeof(pd);
  // PD_RETURNDEFAULT makes PrintDlg fill in the default printer without showing a dialog. It
  // requires both handles to be null on entry, so a fresh zeroed structure is used instead of the
  // caller's.
  pd.Flags = PD_RETURNDEFAULT;
  if (!::PrintDlgA(&pd)) return FALSE;
  // The old handles are freed only after the query succeeded, so a failure leaves the caller's
  // structure intact. The new global handles then belong to pPrintDlg.
  if (pPrintDlg->hDevMode) ::GlobalFree(pPrintDlg->hDevMode);
  if (pPrintDlg->hDevNames) ::GlobalFree(pPrintDlg->hDevNames);
  pPrintDlg->hDevMode = pd.hDevMode;
  pPrintDlg->hDevNames = pd.hDevNames;
  return TRUE;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog* pPD) { return pPD->DoModal(); }

void CWinApp::OnFilePrintSetup() {
  CPrintDialog pd(TRUE);
  DoPrintDialog(&pd);
}

// ---------------------------------------------------------------------------------------------
// Profile.

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  if (!lpszRegistryKey) {  // start-up: only the names
    SetAppName_();
    return;
  }
  // The names must exist first, since the profile name is taken from the application name below.
  // Setting a key switches the profile functions from the ini file to the registry, and the
  // profile name changes from a form like "Demo.INI" to the bare application name.
  SetAppName_();
  free((void*)m_pszRegistryKey);
  m_pszRegistryKey = _strdup(lpszRegistryKey);
  free((void*)m_pszProfileName);
  m_pszProfileName = _strdup(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString s;
  s.LoadString(nIDRegistryKey);
  SetRegistryKey((LPCSTR)s);
}

// The caller owns the returned key and must close it. Null means that no registry key is set or
// that one of the steps failed. The two outer keys are closed here, as an open subkey doesn't
// depend on its parent's handle.
HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  HKEY hSoftKey = nullptr, hCompanyKey = nullptr, hAppKey = nullptr;
  DWORD dw;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE | KEY_READ, &hSoftKey) == ERROR_SUCCESS) {
    if (::RegCreateKeyExA(hSoftKey, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                          nullptr, &hCompanyKey, &dw) == ERROR_SUCCESS) {
      ::RegCreateKeyExA(hCompanyKey, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                        nullptr, &hAppKey, &dw);
    }
  }
  if (hSoftKey) ::RegCloseKey(hSoftKey);
  if (hCompanyKey) ::RegCloseKey(hCompanyKey);
  return hAppKey;
}

// Sections may hold backslashes ("Settings\Run"): the registry makes the whole path.
HKEY CWinApp::GetSectionKey(LPCSTR lpszSection) {
  // Missing keys are created along the way, even when the caller just wants to read a value. The
  // section key is the caller's to close.
  HKEY hAppKey = GetAppRegistryKey();
  if (!hAppKey) return nullptr;
  HKEY hSectionKey = nullptr;
  DWORD dw;
  ::RegCreateKeyExA(hAppKey, lpszSection ? lpszSection : "", 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_WRITE | KEY_READ, nullptr, &hSectionKey, &dw);
  ::RegCloseKey(hAppKey);
  return hSectionKey;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey) {
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey) return (UINT)nDefault;
    DWORD dwValue = 0, dwType = 0, dwCount = sizeof(DWORD);
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &dwType, (LPBYTE)&dwValue, &dwCount);
    ::RegCloseKey(hKey);
    // A value of another type or size counts as missing and gives the default, so a number stored
    // as text is not converted in registry mode.
    if (r == ERROR_SUCCESS && dwType == REG_DWORD && dwCount == sizeof(DWORD)) return (UINT)dwValue;
    return (UINT)nDefault;
  }
  return ::GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey) {
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey) return FALSE;
    DWORD v = (DWORD)nValue;
    LONG r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_DWORD, (const BYTE*)&v, sizeof(v));
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
  }
  // 16 characters hold the longest 32-bit value, -2147483648, which takes 11 characters and the
  // terminator.
  char buf[16];
  snprintf(buf, sizeof(buf), "%d", nValue);
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, buf, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  if (m_pszRegistryKey) {
    HKEY hKey = GetSectionKey(lpszSection);
    CString value = lpszDefault;
    if (!hKey) return value;
    DWORD dwType = 0, dwCount = 0;
    // The first query fetches just the type and the size in bytes. Any type other than the two
    // string types leaves the default in place; a REG_EXPAND_SZ value is returned with its
    // variables unexpanded.
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &dwType, nullptr, &dwCount);
    if (r == ERROR_SUCCESS && (dwType == REG_SZ || dwType == REG_EXPAND_SZ)) {
      CString s;
      DWORD cap = dwCount + 1;
      LPSTR p = s.GetBuffer((int)cap);
      DWORD got = cap;
      r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &dwType, (LPBYTE)p, &got);
      // GetBuffer(cap) provides cap characters plus a terminator, so p[cap] is still inside the
      // buffer, and the zero there stops ReleaseBuffer's search for the end. "blue" with its
      // terminator counts 5 bytes, so cap is 6 and the zero goes to p[6].
      p[cap] = 0;
      s.ReleaseBuffer();
      if (r == ERROR_SUCCESS) value = s;
    }
    ::RegCloseKey(hKey);
    return value;
  }
  if (!lpszDefault) lpszDefault = "";
  // The ini function reports a cut-off value only by nearly filling the buffer: size - 1
  // characters, or size - 2 for a list of names. With 512, up to 509 characters are accepted and
  // 510 or more retry with 1024. The doubling stops at 1 << 20, where the result is returned as it
  // is.
  for (int size = 512;; size *= 2) {
    CString s;
    DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, lpszDefault, s.GetBuffer(size), (DWORD)size,
                                         m_pszProfileName);
    // The explicit length keeps the embedded zeros of a name list, which a search for the
    // terminator would cut at the first name.
    s.ReleaseBuffer((int)n);
    if ((int)n < size - 2 || size >= (1 << 20)) return s;
  }
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  if (m_pszRegistryKey) {
    // A null entry removes the section and a null value removes the entry, matching what
    // WritePrivateProfileString does with nulls in ini mode. RegDeleteKey refuses a key that still
    // has subkeys, and the result is then FALSE.
    if (!lpszEntry) {  // delete the whole section
      HKEY hAppKey = GetAppRegistryKey();
      if (!hAppKey) return FALSE;
      LONG r = ::RegDeleteKeyA(hAppKey, lpszSection);
      ::RegCloseKey(hAppKey);
      return r == ERROR_SUCCESS;
    }
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey) return FALSE;
    LONG r;
    if (!lpszValue) r = ::RegDeleteValueA(hKey, lpszEntry);
    else r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)strlen(lpszValue) + 1);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
  }
  return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

// On TRUE the caller owns *ppData and must release it with delete[]. On FALSE the pointer is null
// and the count is 0, as both are cleared before anything can fail.
BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  *ppData = nullptr;
  *pBytes = 0;
  if (m_pszRegistryKey) {
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey) return FALSE;
    DWORD dwType = 0, dwCount = 0;
    LONG r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &dwType, nullptr, &dwCount);
    if (r == ERROR_SUCCESS && dwType == REG_BINARY) {
      *ppData = new BYTE[dwCount ? dwCount : 1];
      // dwCount still holds the size from the first query, so a value that has grown in between
      // makes this call fail instead of overrunning the block. A stored value of zero bytes
      // succeeds with a one-byte block and a count of 0.
      r = ::RegQueryValueExA(hKey, lpszEntry, nullptr, &dwType, *ppData, &dwCount);
      if (r == ERROR_SUCCESS) {
        *pBytes = dwCount;
      } else {
        delete[] *ppData;
        *ppData = nullptr;
      }
    }
    ::RegCloseKey(hKey);
    return *ppData != nullptr;
  }
  // Ini files keep binary values as letters: two per byte, 'A' + nibble, low nibble first.
  CString str = GetProfileString(lpszSection, lpszEntry, nullptr);
  // Two letters make a byte, so an odd length can't be valid. An empty string, which is also what
  // a missing entry gives, returns FALSE.
  if (str.IsEmpty() || (str.GetLength() & 1)) return FALSE;
  int n = str.GetLength() / 2;
  *ppData = new BYTE[n ? n : 1];
  for (int i = 0; i < n; i++)
    (*ppData)[i] = (BYTE)((((str[2 * i + 1] - 'A') & 15) << 4) | ((str[2 * i] - 'A') & 15));
  *pBytes = (UINT)n;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey) {
    HKEY hKey = GetSectionKey(lpszSection);
    if (!hKey) return FALSE;
    LONG r = ::RegSetValueExA(hKey, lpszEntry, 0, REG_BINARY, pData, nBytes);
    ::RegCloseKey(hKey);
    return r == ERROR_SUCCESS;
  }
  CString s;
  LPSTR p = s.GetBuffer((int)nBytes * 2);
  for (UINT i = 0; i < nBytes; i++) {
    // The low nibble goes first, in the order GetProfileBinary expects. Byte 0x2F becomes 'P' (15)
    // and 'C' (2), and reading "PC" back gives (2 << 4) | 15 = 0x2F.
    p[2 * i] = (char)('A' + (pData[i] & 15));
    p[2 * i + 1] = (char)('A' + ((pData[i] >> 4) & 15));
  }
  s.ReleaseBuffer((int)nBytes * 2);
  return WriteProfileString(lpszSection, lpszEntry, s);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  m_nMaxMRU = nMaxMRU;
  // This reads through the profile functions, so SetRegistryKey must come earlier if the value is
  // to be taken from the registry and not from the ini file.
  m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) { return AfxGetResourceHandle(); }

BOOL AfxInitRichEdit() {
  // The library handle is kept for the life of the process, so later calls return at once. If
  // neither library loads, the next call tries both again.
  static HMODULE hRich = nullptr;
  if (!hRich) hRich = ::LoadLibraryA("riched32.dll");
  if (!hRich) hRich = ::LoadLibraryA("riched20.dll");
  return hRich != nullptr;
}
