// afx_object.cpp - run-time class records: creation by class, derivation tests, the list of
// all classes for look-up by name, and the resource and instance handles that CString and
// the window classes load from.  Called by every class made with DECLARE/IMPLEMENT_*.
#include "afx.h"

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
  return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject() {
  return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass)
    if (p == pBaseClass) return TRUE;
  return FALSE;
}

namespace {
// Classes registered by AFX_CLASSINIT; a fixed table avoids order-of-initialisation issues
// (it is zero-initialised before any constructor runs).
CRuntimeClass* g_classes[1024];
int g_classCount;
}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) {
  if (g_classCount < (int)(sizeof(g_classes) / sizeof(g_classes[0]))) g_classes[g_classCount++] = pNewClass;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName) {
  if (!lpszClassName) return nullptr;
  if (strcmp(lpszClassName, "CObject") == 0) return RUNTIME_CLASS(CObject);
  for (int i = 0; i < g_classCount; ++i)
    if (strcmp(g_classes[i]->m_lpszClassName, lpszClassName) == 0) return g_classes[i];
  return nullptr;
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  return (pObject && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}

namespace {
HINSTANCE g_hResource;
HINSTANCE g_hInstance;
}  // namespace

HINSTANCE AfxGetInstanceHandle() {
  if (!g_hInstance) g_hInstance = GetModuleHandleA(nullptr);
  return g_hInstance;
}

HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }

void AfxSetResourceHandle(HINSTANCE hInstResource) { g_hResource = hInstResource; }

void AfxSetInstanceHandle_(HINSTANCE hInstance) { g_hInstance = hInstance; }

BOOL AfxIsValidString(LPCSTR lpsz, int nLength) {
  (void)nLength;
  return lpsz != nullptr;
}

BOOL AfxIsValidAddress(const void* lp, UINT nBytes, BOOL bReadWrite) {
  (void)bReadWrite;
  return lp != nullptr || nBytes == 0;
}
