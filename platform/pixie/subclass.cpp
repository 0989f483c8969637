// subclass.cpp - the hook chains of CSubclassWnd: one record per hooked window (its original
// procedure and the newest hook), one shared window procedure, and a stack of the messages
// being handled so Default() knows what to pass on.  User-interface thread only.
#include "subclass.h"

#include <unordered_map>

IMPLEMENT_DYNAMIC(CSubclassWnd, CObject)

LRESULT CALLBACK SubclassHookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

struct CSubclassChain {
  WNDPROC origProc;
  CSubclassWnd* head;  // newest hook
  int depth;           // messages of this window being handled
  bool dead;           // the window got WM_NCDESTROY; freed when depth drops to 0
};

namespace {
std::unordered_map<HWND, CSubclassChain*>& Chains() {
  static std::unordered_map<HWND, CSubclassChain*> m;
  return m;
}

struct Frame {
  MSG msg;
  Frame* prev;
};
Frame* g_top;

CSubclassChain* FindChain(HWND h) {
  auto& m = Chains();
  auto it = m.find(h);
  return it == m.end() ? nullptr : it->second;
}

// Puts the window's own procedure back when no hook is left and nothing runs inside our
// procedure for it; a procedure installed over ours keeps the chain record (it passes on).
void ReleaseChainIfEmpty(HWND h, CSubclassChain* c) {
  if (c->head || c->depth > 0) return;
  if ((WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) != SubclassHookProc && ::IsWindow(h)) return;
  if (::IsWindow(h)) ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)c->origProc);
  Chains().erase(h);
  delete c;
}
}  // namespace

LRESULT SubclassCallNext(CSubclassWnd* pHook, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Frame f = {{h, msg, wp, lp, 0, {0, 0}}, g_top};
  g_top = &f;
  LRESULT r;
  CSubclassWnd* pNext = pHook ? pHook->m_pNext : nullptr;
  if (pNext) {
    r = pNext->WindowProc(msg, wp, lp);
  } else {
    CSubclassChain* c = FindChain(h);
    r = c ? ::CallWindowProcA(c->origProc, h, msg, wp, lp) : ::DefWindowProcA(h, msg, wp, lp);
  }
  g_top = f.prev;
  return r;
}

LRESULT CALLBACK SubclassHookProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  CSubclassChain* c = FindChain(h);
  if (!c) return ::DefWindowProcA(h, msg, wp, lp);
  Frame f = {{h, msg, wp, lp, 0, {0, 0}}, g_top};
  g_top = &f;
  c->depth++;
  LRESULT r = c->head ? c->head->WindowProc(msg, wp, lp) : ::CallWindowProcA(c->origProc, h, msg, wp, lp);
  c->depth--;
  g_top = f.prev;
  if (msg == WM_NCDESTROY && !c->dead) {
    // The window is gone: unhook whatever is still on it (hooks deleted meanwhile have
    // already left the chain) and forget the chain.  No hook is touched after this.
    for (CSubclassWnd* p = c->head; p;) {
      CSubclassWnd* next = p->m_pNext;
      p->m_hWnd = nullptr;
      p->m_pNext = nullptr;
      p = next;
    }
    c->head = nullptr;
    if ((WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) == SubclassHookProc)
      ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)c->origProc);
    Chains().erase(h);
    c->dead = true;
  }
  if (c->dead) {
    if (c->depth == 0) delete c;  // outer messages of the window still use the record
  } else if (!c->head) {
    ReleaseChainIfEmpty(h, c);
  }
  return r;
}

CSubclassWnd::CSubclassWnd() : m_hWnd(nullptr), m_pNext(nullptr) {}

CSubclassWnd::~CSubclassWnd() {
  if (m_hWnd) HookWindow((HWND) nullptr);
}

BOOL CSubclassWnd::HookWindow(HWND hwnd) {
  if (hwnd) {
    if (m_hWnd || !::IsWindow(hwnd)) return FALSE;
    CSubclassChain* c = FindChain(hwnd);
    if (!c) {
      c = new CSubclassChain{nullptr, nullptr, 0, false};
      c->origProc = (WNDPROC)::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)SubclassHookProc);
      Chains()[hwnd] = c;
    }
    m_pNext = c->head;
    c->head = this;
    m_hWnd = hwnd;
    return TRUE;
  }
  if (!m_hWnd) return FALSE;
  HWND h = m_hWnd;
  if (CSubclassChain* c = FindChain(h)) {
    for (CSubclassWnd** pp = &c->head; *pp; pp = &(*pp)->m_pNext) {
      if (*pp == this) {
        *pp = m_pNext;
        break;
      }
    }
    m_hWnd = nullptr;
    m_pNext = nullptr;
    ReleaseChainIfEmpty(h, c);
  } else {
    m_hWnd = nullptr;
    m_pNext = nullptr;
  }
  return TRUE;
}

LRESULT CSubclassWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  HWND h = m_hWnd ? m_hWnd : (g_top ? g_top->msg.hwnd : nullptr);
  return SubclassCallNext(this, h, msg, wp, lp);
}

LRESULT CSubclassWnd::Default() {
  if (!g_top) return 0;
  const MSG& m = g_top->msg;
  return SubclassCallNext(this, m.hwnd, m.message, m.wParam, m.lParam);
}
