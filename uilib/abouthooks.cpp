// abouthooks.cpp - the About-command hook, the modal runner and the application-dialog hook
// (see abouthooks.h).
#include "abouthooks.h"

#include <afxdlgs.h>

#include "dialogs.h"

// Two window hooks and a modal runner for about boxes. The About hook catches the menu command or
// the system-menu item in its WindowProc, gets an object from CreateAboutBox and passes it to
// RunModalObject, which runs and deletes it. The application hook only posts the system-menu item
// on as the menu command, so a window with both hooks opens one box, whichever hook sees the
// message first.
IMPLEMENT_DYNAMIC(CAppDialog, CxSubclassWnd)

CAboutCommandHook* HookAboutCommand(CWnd* pWnd, LPCSTR lpszText, HMODULE hModule, CRuntimeClass* pAboutClass) {
  CAboutCommandHook* hook = new CAboutCommandHook(lpszText, hModule, pAboutClass);
  if (!pWnd || !hook->HookWindow(pWnd)) {
    delete hook;
    return nullptr;
  }
  return hook;
}

LRESULT CAboutCommandHook::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Windows uses the low four bits of a WM_SYSCOMMAND parameter itself, so they are masked off:
  // 0xE142 & 0xFFF0 gives 0xE140 and still matches.
  if ((msg == WM_COMMAND && LOWORD(wp) == ID_UI_APP_ABOUT) ||
      (msg == WM_SYSCOMMAND && (wp & 0xFFF0) == ID_UI_SC_ABOUT)) {
    ShowAbout();
    return 0;
  }
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}

BOOL CAboutCommandHook::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nID == ID_UI_APP_ABOUT && nCode == (int)CN_UPDATE_COMMAND_UI && pExtra) {
    // With handler information the caller only asks whether a handler exists, so the state is left
    // alone.
    if (!pHandlerInfo) ((CCmdUI*)pExtra)->Enable(TRUE);
    return TRUE;
  }
  return FALSE;
}

CObject* CAboutCommandHook::CreateAboutBox() {
  if (m_pAboutClass) return m_pAboutClass->CreateObject();
  return new CGenericAboutDialog(m_strText, m_hModule, nullptr, IDD_UI_ABOUT);
}

void CAboutCommandHook::ShowAbout() { RunModalObject(CreateAboutBox(), m_hWnd ? CWnd::FromHandle(m_hWnd) : nullptr); }

INT_PTR RunModalObject(CObject* pObject, CWnd* pParent) {
  if (!pObject) return IDCANCEL;
  INT_PTR result = IDCANCEL;
  if (pObject->IsKindOf(RUNTIME_CLASS(CDialog))) {
    CDialog* dlg = (CDialog*)pObject;
    // A null parent keeps the one the object was constructed with.
    if (pParent) dlg->m_pParentWnd = pParent;
    result = dlg->DoModal();
  } else if (pObject->IsKindOf(RUNTIME_CLASS(CPropertySheet))) {
    CPropertySheet* sheet = (CPropertySheet*)pObject;
    if (pParent) sheet->m_pParentWnd = pParent;
    result = sheet->DoModal();
  }
  delete pObject;
  return result;
}

CAppDialog* HookAppDialog(CWnd* pWnd, HICON hIcon) {
  CAppDialog* hook = new CAppDialog(hIcon);
  if (!pWnd || !hook->HookWindow(pWnd)) {
    delete hook;
    return nullptr;
  }
  return hook;
}

LRESULT CAppDialog::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The icons are set only when this message arrives; breaking out of the switch lets the
    // dialog's own initialisation follow.
    case WM_INITDIALOG:
      ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, (LPARAM)m_hIcon);
      ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, (LPARAM)m_hIcon);
      break;
    case WM_PAINT:
      if (::IsIconic(m_hWnd)) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, (WPARAM)dc, 0);
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        // Adding 1 rounds an odd margin up: a client width of 37 and an icon of 32 give (37 - 32 +
        // 1) / 2 = 3.
        int x = (r.right - r.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
        int y = (r.bottom - r.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
        ::DrawIcon(dc, x, y, m_hIcon);
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      break;
    case WM_QUERYDRAGICON:
      return (LRESULT)m_hIcon;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == ID_UI_SC_ABOUT) {
        ::PostMessageA(m_hWnd, WM_COMMAND, ID_UI_APP_ABOUT, 0);
        return 0;
      }
      break;
    case WM_DESTROY: {
      CWinThread* thread = AfxGetThread();
      // Handles are compared, so destroying another hooked window leaves the main window set.
      if (thread && thread->m_pMainWnd && thread->m_pMainWnd->m_hWnd == m_hWnd) thread->m_pMainWnd = nullptr;
      break;
    }
    default:
      break;
  }
  return CxSubclassWnd::WindowProc(msg, wp, lp);
}
