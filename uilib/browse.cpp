// browse.cpp - browse and explore buttons beside path edit fields (see browse.h).  Callers:
// the frontend's pages, which route their commands through the object.
#include "browse.h"

#include "uihelpers.h"

namespace {
// Ties a path edit field to a browse and an explore button. The owner's data exchange binds the
// controls, and its command routing then passes through OnCmdMsg, which matches ids against the
// bound buttons, answers state updates and runs Browse or Explore. m_nMode decides what both do
// and when browsing is enabled. The two bitmap handles here serve all objects of the process.
HBITMAP g_hSharedNormal;
HBITMAP g_hSharedDisabled;

// A button's bitmaps that are the shared ones are let go, not deleted.
void ReleaseSharedBitmaps(CBitmapButton& b) {
  // A CBitmap deletes its handle when destroyed, which would take a shared image from the other
  // buttons; one handle may sit in several slots, so each is checked.
  CBitmap* bitmaps[] = {&b.m_bitmap, &b.m_bitmapSel, &b.m_bitmapFocus, &b.m_bitmapDisabled};
  for (CBitmap* p : bitmaps)
    if (p->m_hObject && (p->m_hObject == g_hSharedNormal || p->m_hObject == g_hSharedDisabled)) p->Detach();
}
}  // namespace

// Replace the pair only when no button holds the old one: the release compares with the current
// handles alone.
void CBrowseEditButton::SetSharedBitmaps(HBITMAP hNormal, HBITMAP hDisabled) {
  g_hSharedNormal = hNormal;
  g_hSharedDisabled = hDisabled;
}

CBrowseEditButton::CBrowseEditButton()
    : m_pEdit(&m_edit),
      m_bEnabled(1),
      m_ppszTitle(nullptr),
      m_ppszFilter(nullptr),
      m_nMode(BROWSE_FOLDER),
      m_pFileDlg(nullptr) {
  // SetFileDialog reads and deletes the current dialog, so m_pFileDlg must already be null here.
  SetFileDialog(new CxFileDialog());
}

CBrowseEditButton::~CBrowseEditButton() {
  // Must happen in this body, before the button members and their bitmaps are destroyed.
  ReleaseSharedBitmaps(m_btnBrowse);
  ReleaseSharedBitmaps(m_btnExplore);
  delete m_pFileDlg;
}

void CBrowseEditButton::SetFileDialog(CxFileDialog* pDlg) {
  // Without this, passing the current dialog again would delete it and then keep it.
  if (pDlg == m_pFileDlg) return;
  // Read before the delete; a new dialog without a parent of its own inherits this one.
  CWnd* pParent = m_pFileDlg ? m_pFileDlg->m_pParentWnd : nullptr;
  delete m_pFileDlg;
  m_pFileDlg = pDlg;
  if (m_pFileDlg && !m_pFileDlg->m_pParentWnd) m_pFileDlg->m_pParentWnd = pParent;
  // Addresses, not copies: later changes to the dialog's m_ofn are seen through them.
  m_ppszTitle = m_pFileDlg ? &m_pFileDlg->m_ofn.lpstrTitle : nullptr;
  m_ppszFilter = m_pFileDlg ? &m_pFileDlg->m_ofn.lpstrFilter : nullptr;
}

void CBrowseEditButton::DDX_Edit(CDataExchange* pDX, int nID) {
  ::DDX_Control(pDX, nID, m_edit);
  m_pEdit = &m_edit;
  if (m_pFileDlg) m_pFileDlg->m_pParentWnd = pDX->m_pDlgWnd;
}

void CBrowseEditButton::DDX_Button(CDataExchange* pDX, int nID) { ::DDX_Control(pDX, nID, m_btnBrowse); }

void CBrowseEditButton::DDX_ExploreButton(CDataExchange* pDX, int nID) { ::DDX_Control(pDX, nID, m_btnExplore); }

void CBrowseEditButton::DDX_Text(CDataExchange* pDX) {
  // Does nothing until DDX_Edit has bound a live edit.
  if (m_pEdit && m_pEdit->m_hWnd) ::DDX_Text(pDX, m_pEdit->GetDlgCtrlID(), m_strText);
}

CString CBrowseEditButton::EditText() const {
  CString s;
  if (m_pEdit && m_pEdit->m_hWnd) m_pEdit->GetWindowText(s);
  return s;
}

BOOL CBrowseEditButton::Browse() {
  if (!m_pEdit || !m_pEdit->m_hWnd || !m_pFileDlg) return FALSE;
  CWnd* pParent = m_pFileDlg->m_pParentWnd;
  int id = m_pEdit->GetDlgCtrlID();
  LPCSTR title = m_ppszTitle ? *m_ppszTitle : nullptr;
  switch (m_nMode) {
    case BROWSE_FOLDER:
      return BrowseForFolderToDlgItem(pParent, id, title, m_ppszFilter ? *m_ppszFilter : nullptr);
    case BROWSE_FILE:
      return BrowseForFileToDlgItem(m_pFileDlg, id);
    case BROWSE_OPEN:
      ::ShellExecuteA(pParent->GetSafeHwnd(), nullptr, EditText(), nullptr, nullptr, SW_SHOWNORMAL);
      return TRUE;
    case BROWSE_COMPUTER:
      return BrowseForComputerToDlgItem(pParent, id, title);
    default:
      return FALSE;
  }
}

BOOL CBrowseEditButton::Explore() {
  CString path = EditText();
  // In these modes the path names a file, so its name is dropped and the folder opened; other
  // modes use the text as it stands.
  if (m_nMode == BROWSE_FILE || m_nMode == BROWSE_OPEN) {
    CString drive, folder;
    SplitPathStr(path, &drive, &folder, nullptr, nullptr);
    path = drive + folder;
  }
  if (path.IsEmpty()) return TRUE;
  HWND hOwner = m_pEdit && m_pEdit->m_hWnd ? ::GetParent(m_pEdit->m_hWnd) : nullptr;
  ::ShellExecuteA(hOwner, nullptr, path, nullptr, nullptr, SW_SHOWNORMAL);
  return TRUE;
}

BOOL CBrowseEditButton::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // Clearing m_bEnabled gives up the browse button only; explore still answers.
  const BOOL browse = m_bEnabled && m_btnBrowse.m_hWnd && nID == (UINT)m_btnBrowse.GetDlgCtrlID();
  const BOOL explore = m_btnExplore.m_hWnd && nID == (UINT)m_btnExplore.GetDlgCtrlID();
  if (nCode == (int)CN_UPDATE_COMMAND_UI && pExtra) {
    CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
    if (browse) {
      if (m_nMode == BROWSE_OPEN) {
        // An existing file gets no Enable call, so the framework may probe for a handler; the
        // CN_COMMAND branch below answers that probe with TRUE.
        if (!FileExists(EditText())) pCmdUI->Enable(FALSE);
      } else {
        pCmdUI->Enable(m_pEdit && m_pEdit->m_hWnd && m_pEdit->IsWindowEnabled());
      }
      return TRUE;
    }
    if (explore && EditText().IsEmpty()) {
      pCmdUI->Enable(FALSE);
      return TRUE;
    }
  } else if (nCode == (int)CN_COMMAND && (browse || explore)) {
    // The state update asks with handler information only to learn that a handler exists:
    // it is answered without running anything.
    if (pHandlerInfo) return TRUE;
    if (browse)
      Browse();
    else
      Explore();
    return TRUE;
  }
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
