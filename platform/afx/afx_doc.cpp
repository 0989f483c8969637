// afx_doc.cpp - documents and document templates of our class-library stand-in (see
// afxwin.h): the document's title, path and views, the single-document template that makes a
// document, its frame and its views, and the application's template list with the
// new/open shell commands.  User-interface thread only.
#include "afxwin.h"
#include "afxres.h"

#include <string.h>

// Ties documents, views, frames and templates together and controls how long a document lives. The
// application passes a new or open command to its first template; CSingleDocTemplate reuses its
// one document or creates one, makes a frame if needed, loads the content and then shows it.
// Documents and views point at each other, as do a document and its template, and whichever side
// goes first clears the other's pointer. With m_bAutoDelete set, a document deletes itself when
// its last view leaves, so it must be on the heap and must not be used after a call that can
// remove that view.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

// ---------------------------------------------------------------------------------------------
// Strings of the class library's own script.

BOOL AfxLoadString(UINT nID, CString& rString) {
  char buf[512];
  HINSTANCE hInst = AfxGetResourceHandle();
  if (::LoadStringA(hInst, nID, buf, (int)sizeof(buf)) > 0) {
    rString = buf;
    return TRUE;
  }
  // The program's own block of these numbers hides ours: read our block (invariant language) directly.
  HRSRC hRes = ::FindResourceExA(hInst, (LPCSTR)RT_STRING, MAKEINTRESOURCEA((nID >> 4) + 1),
                                 MAKELANGID(LANG_INVARIANT, SUBLANG_NEUTRAL));
  if (!hRes) return FALSE;
  HGLOBAL hData = ::LoadResource(hInst, hRes);
  DWORD size = ::SizeofResource(hInst, hRes);
  const WCHAR* p = hData ? (const WCHAR*)::LockResource(hData) : nullptr;
  if (!p) return FALSE;
  const WCHAR* end = p + size / sizeof(WCHAR);
  // A string resource block holds 16 entries, each a length word followed by that many characters
  // without a terminator. Id 0xE001 is in block 3585 at slot 1, so one entry is stepped over.
  for (UINT i = 0; i < (nID & 15); i++) {
    if (p >= end) return FALSE;
    p += 1 + *p;
  }
  // A zero length means that the id has no string; the last test keeps the text within the
  // resource.
  if (p >= end || *p == 0 || p + 1 + *p > end) return FALSE;
  // With an explicit length no terminator is written, so one byte is held back for it. Text that
  // doesn't fit gives 0, and so an empty string and FALSE.
  int n = ::WideCharToMultiByte(CP_ACP, 0, p + 1, *p, buf, (int)sizeof(buf) - 1, nullptr, nullptr);
  buf[n > 0 ? n : 0] = 0;
  rString = buf;
  return n > 0;
}

// ---------------------------------------------------------------------------------------------
// Documents.

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() : m_pDocTemplate(nullptr), m_bModified(FALSE), m_bAutoDelete(TRUE), m_bEmbedded(FALSE) {}

CDocument::~CDocument() {
  // Views outliving their document must not call back into it.
  for (POSITION pos = m_viewList.GetHeadPosition(); pos;) ((CView*)m_viewList.GetNext(pos))->m_pDocument = nullptr;
  m_viewList.RemoveAll();
  // Without this a single-document template would keep pointing at the dead document and reuse it
  // on the next open.
  if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle ? lpszTitle : "";
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL) {
  m_strPathName = lpszPathName ? lpszPathName : "";
  // The title is the last part of the path (a folder's name when the path ends in a slash).
  CString path = m_strPathName;
  while (path.GetLength() > 1 && (path.Right(1) == "\\" || path.Right(1) == "/")) path = path.Left(path.GetLength() - 1);
  // Ends as the index of the last separator. For C:\data\plan.txt it is 7 and the title is
  // plan.txt; with no separator it stays -1 and the whole text is used.
  int cut = -1;
  for (int i = 0; i < path.GetLength(); i++)
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') cut = i;
  SetTitle(path.Mid(cut + 1));
}

void CDocument::AddView(CView* pView) {
  // Adding a view twice would leave a second entry behind after RemoveView, which takes out one.
  if (!pView || m_viewList.Find(pView)) return;
  m_viewList.AddTail(pView);
  pView->m_pDocument = this;
  OnChangedViewList();
}

// May delete this document through OnChangedViewList when the last view goes, so the caller must
// not use it afterwards. The view's pointer is cleared first for the same reason.
void CDocument::RemoveView(CView* pView) {
  POSITION pos = m_viewList.Find(pView);
  if (!pos) return;
  m_viewList.RemoveAt(pos);
  pView->m_pDocument = nullptr;
  OnChangedViewList();
}

void CDocument::OnChangedViewList() {
  if (m_bAutoDelete && m_viewList.IsEmpty()) {
    OnCloseDocument();
    // OnCloseDocument may have deleted this object, so no member may be touched after it.
    return;
  }
  UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts() {
  for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
    CView* pView = (CView*)m_viewList.GetNext(pos);
    CFrameWnd* pFrame = pView->m_hWnd ? pView->GetParentFrame() : nullptr;
    // Frames that currently show another document keep their title.
    if (pFrame && pFrame->GetActiveDocument() == this) pFrame->OnUpdateFrameTitle(TRUE);
  }
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint) {
  for (POSITION pos = m_viewList.GetHeadPosition(); pos;) {
    CView* pView = (CView*)m_viewList.GetNext(pos);
    // The sender is skipped because it made the change itself; a null sender updates all views.
    if (pView != pSender) pView->OnUpdate(pSender, lHint, pHint);
  }
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

// Only resets the document. Reading the file is left to an override, and the path is set by the
// template once this has succeeded.
BOOL CDocument::OnOpenDocument(LPCSTR) {
  DeleteContents();
  SetModifiedFlag(FALSE);
  return TRUE;
}

void CDocument::OnCloseDocument() {
  BOOL bAutoDelete = m_bAutoDelete;
  m_bAutoDelete = FALSE;  // the views going away must not delete us meanwhile
  while (!m_viewList.IsEmpty()) {
    CView* pView = (CView*)m_viewList.GetHead();
    // A view without a window has no frame to close; it is removed directly below, which also
    // guarantees that the loop ends.
    CFrameWnd* pFrame = pView->m_hWnd ? pView->GetParentFrame() : nullptr;
    if (pFrame) {
      PreCloseFrame(pFrame);
      pFrame->DestroyWindow();
    }
    // A view that is not gone with its frame is let go of here.
    if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView) RemoveView(pView);
  }
  // Restored so that the decision below follows the owner's setting: a document with the flag off
  // is emptied but stays alive.
  m_bAutoDelete = bAutoDelete;
  DeleteContents();
  if (m_bAutoDelete) delete this;
}

// A command the document doesn't handle goes on to its template, if it still has one.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---------------------------------------------------------------------------------------------
// Templates.

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass) {
  // The strings are read during construction, so the resource handle must be set up before
  // templates are made.
  LoadTemplate();
}

CDocTemplate::~CDocTemplate() {}

void CDocTemplate::LoadTemplate() {
  if (m_strDocStrings.IsEmpty()) {
    char buf[1024];
    if (::LoadStringA(AfxGetResourceHandle(), m_nIDResource, buf, (int)sizeof(buf)) > 0) m_strDocStrings = buf;
  }
}

// The fields are separated by line feeds and index says how many to skip: in "Main\nPlan\nText"
// index 1 gives "Plan". A missing field answers FALSE, while an empty one answers TRUE with an
// empty string.
BOOL CDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const {
  rString.Empty();
  LPCSTR p = m_strDocStrings;
  for (int i = 0; i < (int)index; i++) {
    p = strchr(p, '\n');
    if (!p) return FALSE;
    ++p;
  }
  LPCSTR e = strchr(p, '\n');
  rString = e ? CString(p, (int)(e - p)) : CString(p);
  return TRUE;
}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }

void CDocTemplate::RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }

CDocument* CDocTemplate::CreateNewDocument() {
  if (!m_pDocClass) return nullptr;
  CDocument* pDoc = DYNAMIC_DOWNCAST(CDocument, m_pDocClass->CreateObject());
  // For a single-document template this also records the document as its only one.
  if (pDoc) AddDocument(pDoc);
  return pDoc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  if (!m_pFrameClass) return nullptr;
  // The context tells the frame which view class to create and which document to connect it to
  // while its window is being made.
  CCreateContext context;
  context.m_pCurrentFrame = pOther;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewViewClass = m_pViewClass;
  context.m_pNewDocTemplate = this;
  CFrameWnd* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, m_pFrameClass->CreateObject());
  if (!pFrame) return nullptr;
  // A frame whose window was made and then failed has deleted itself after WM_NCDESTROY.
  if (!pFrame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
  return pFrame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL) {
  POSITION pos = GetFirstDocPosition();
  while (pos) {
    // GetNextDoc moves pos on first, because closing may delete the document.
    CDocument* pDoc = GetNextDoc(pos);
    pDoc->OnCloseDocument();
  }
}

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The document is not deleted here; it only loses its pointer, so its destructor won't call a
  // dead template.
  if (m_pOnlyDoc) m_pOnlyDoc->m_pDocTemplate = nullptr;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

// The position is only a mark: 1 stands for the single document. It is set to null at once, so a
// loop over the documents runs at most once.
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const {
  CDocument* pDoc = rPos == (POSITION)1 ? m_pOnlyDoc : nullptr;
  rPos = nullptr;
  return pDoc;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString title;
  // Both tests are needed, since the field can be absent or present but empty.
  if (!GetDocString(title, docName) || title.IsEmpty()) title = "Untitled";
  pDocument->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = nullptr;
  CFrameWnd* pFrame = nullptr;
  BOOL bCreated = FALSE;
  BOOL bWasModified = FALSE;
  if (m_pOnlyDoc) {
    // The one document is reused in its frame.
    pDocument = m_pOnlyDoc;
    // A refusal leaves the current document and its frame untouched.
    if (!pDocument->SaveModified()) return nullptr;
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pos ? pDocument->GetNextView(pos) : nullptr;
    pFrame = pView && pView->m_hWnd ? pView->GetParentFrame() : nullptr;
  } else {
    pDocument = CreateNewDocument();
    if (!pDocument) return nullptr;
    bCreated = TRUE;
  }
  if (!pFrame) {
    bWasModified = pDocument->IsModified();
    pDocument->SetModifiedFlag(FALSE);  // the frame's views may come and go
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE;  // a failed frame must not take the document with it
    pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    pDocument->SetModifiedFlag(bWasModified);
    if (!pFrame) {
      // Only a document made in this call is deleted; a reused one survives the failed frame.
      if (bCreated) delete pDocument;
      return nullptr;
    }
    // From here on the flag means that the frame is new, even if the document was reused, and so
    // it must be destroyed when loading fails.
    bCreated = TRUE;
  }
  if (!lpszPathName) {
    // Set before OnNewDocument so that an override can still choose another title.
    SetDefaultTitle(pDocument);
    if (!pDocument->OnNewDocument()) {
      if (bCreated) pFrame->DestroyWindow();  // the document goes with its last view
      return nullptr;
    }
  } else {
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      if (bCreated) {
        pFrame->DestroyWindow();
      } else if (!pDocument->IsModified()) {
        pDocument->SetModifiedFlag(bWasModified);
      }
      return nullptr;
    }
    // Done only after a successful open, so a failed one does not leave its path on the document.
    pDocument->SetPathName(lpszPathName);
  }
  CWinThread* pThread = AfxGetThread();
  if (bCreated && pThread && !pThread->m_pMainWnd) pThread->m_pMainWnd = pFrame;
  // Comes last so that the views get their first update with the content already loaded.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

// ---------------------------------------------------------------------------------------------
// The application's templates and shell commands.

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (pTemplate) m_templateList.AddTail(pTemplate);
}

// Only the first template added is used. A null file name asks for a new document, which is how
// OnFileNew works.
CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  POSITION pos = GetFirstDocTemplatePosition();
  CDocTemplate* pTemplate = pos ? GetNextDocTemplate(pos) : nullptr;
  return pTemplate ? pTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::OnFileNew() { OpenDocumentFile(nullptr); }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

void CWinApp::OnAppExit() {
  // Sends a close request instead of ending the program, so the main window's own WM_CLOSE
  // handling decides what happens.
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}
