// dunmere_list.cpp - the browser's list pane CCpcZipView (see dunmere_views.h): the games of
// the tree node shown, the picture name and title of the selected game, running a game in the
// emulator of the browser's options, the record properties, copying, printing and the
// context menu.
#include "dunmere_views.h"

#include <afxres.h>
#include <stdlib.h>

#include "app.h"
#include "profile_store.h"
#include "resource.h"
#include "road.h"
#include "uihelpers.h"
#include "work_copies.h"

// Keeps the list control in step with the document and runs the selected game. OnInitialUpdate
// ties the hook to the document's table and sets up the columns, and must come before OnUpdate can
// fill rows. A show hint makes OnUpdate either open a package from a path or take over a ready set
// of record numbers. A change of selection then passes the title to the document as picture name
// and title suffix. OnRun goes from the selected row to its record, extracts the disk image, sets
// the drives and starts the emulator.
IMPLEMENT_DYNCREATE(CCpcZipView, CListViewEx)

BEGIN_MESSAGE_MAP(CCpcZipView, CListViewEx)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
  ON_NOTIFY_REFLECT(NM_RETURN, OnReturn)
  ON_WM_SETFOCUS()
  ON_WM_CONTEXTMENU()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(ID_GAME_RUN, OnRun)
  ON_UPDATE_COMMAND_UI(ID_GAME_RUN, OnUpdateSelection)
  ON_COMMAND(ID_GAME_PROPERTIES, OnProperties)
  ON_UPDATE_COMMAND_UI(ID_GAME_PROPERTIES, OnUpdateSelection)
  ON_COMMAND(ID_EDIT_COPY, OnCopyRow)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateSelection)
  ON_COMMAND(ID_GAME_COPY_CELL, OnCopyCell)
  ON_UPDATE_COMMAND_UI(ID_GAME_COPY_CELL, OnUpdateCopyCell)
  ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
  ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
END_MESSAGE_MAP()

// Header clicks sort only while the document has something open.
void CCpcZipView::CSortHook::Sort() {
  CDunmereDoc* doc = m_pView ? m_pView->GetDocument() : nullptr;
  if (doc && doc->m_nMode != DUNMERE_NOTHING) CGameListSortHook::Sort();
}

CCpcZipView::CCpcZipView() : m_pMenu(new CTitleMenu(IDR_GAME_LIST_MENU, 0)), m_pShown(nullptr) {
  m_sort.m_pList = &m_hook;
  m_sort.m_pView = this;
}

CCpcZipView::~CCpcZipView() { delete m_pMenu; }

// Forces a virtual, single-selection report list whatever styles came in. Setting the report bit
// alone is not enough: LVS_LIST is 3 and LVS_REPORT is 1, so bit 2 has to be cleared as well to
// get from 3 to 1.
BOOL CCpcZipView::PreCreateWindow(CREATESTRUCTA& cs) {
  cs.style |= LVS_OWNERDATA | LVS_AUTOARRANGE | LVS_SINGLESEL | LVS_REPORT;
  cs.style &= ~(DWORD)(LVS_TYPEMASK & ~LVS_REPORT);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (::GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT) cs.style |= LVS_SHOWSELALWAYS;
  return CListViewEx::PreCreateWindow(cs);
}

// Both background colours are needed: one lies behind the item text, the other fills the rest of
// the pane. The control uses the frame's font object itself, so that font has to outlive its use
// here.
void CCpcZipView::TakeFrameStyle() {
  CFrame* frame = DYNAMIC_DOWNCAST(CFrame, GetParentFrame());
  if (!frame) return;
  CListCtrl& list = GetListCtrl();
  list.SetTextColor(frame->m_crText);
  list.SetTextBkColor(frame->m_crBack);
  list.SetBkColor(frame->m_crBack);
  SetFont(&frame->m_font);
}

void CCpcZipView::OnInitialUpdate() {
  CDunmereDoc* doc = GetDocument();
  CListCtrl& list = GetListCtrl();
  TakeFrameStyle();
  m_hook.m_pTable = doc ? &doc->m_collection.m_table : nullptr;
  // The window is hooked once, and the columns below are inserted only while there are none, so a
  // repeated call neither hooks twice nor doubles the columns.
  if (!m_hook.m_hWnd) {
    m_hook.HookWindow(m_hWnd);
    m_sort.HookListCtrl(&list);
  }
  if (ListCtrlGetColumnCount(&list) == 0) {
    InsertGameListColumns(&list);
    CString widths;
    if (profile_store* s = dunmere_open_settings()) {
      char buffer[513] = "";
      if (s->read_string(s, settings_keys[SK_COLUMN], buffer, 512, "") > 0) widths = buffer;
      s->close(&s);
    }
    // Has to follow the inserting of the columns, because the width text is applied to existing
    // columns only. With no stored text this sets nothing and the initial widths stay.
    SetColumnWidthsText(widths);
  }
  Invalidate();
}

// The result has the form SetColumnWidthsText reads, one number per column with commas between,
// such as "120,80,60".
CString CCpcZipView::GetColumnWidthsText() {
  CListCtrl& list = GetListCtrl();
  CString text;
  const int n = ListCtrlGetColumnCount(&list);
  for (int i = 0; i < n; i++) {
    CString one;
    one.Format(i ? ",%d" : "%d", list.GetColumnWidth(i));
    text += one;
  }
  return text;
}

// Returns how many columns were set. Reading stops at the first entry that is no plain number from
// 0 to 32767: "61,abc,90" sets column 0 to 61, then strtol finds no digits at "abc" and the result
// is 1. Numbers beyond the last column are ignored.
int CCpcZipView::SetColumnWidthsText(LPCSTR text) {
  CListCtrl& list = GetListCtrl();
  const int n = ListCtrlGetColumnCount(&list);
  int set = 0;
  // Each column takes a number of the text while the text has one; the others keep their
  // share of the width.
  const char* p = text ? text : "";
  for (int i = 0; i < n && *p; i++) {
    char* end = nullptr;
    const long width = strtol(p, &end, 10);
    if (end == p || width < 0 || width > 32767 || (*end && *end != ',')) break;
    list.SetColumnWidth(i, (int)width);
    set++;
    p = *end ? end + 1 : end;
  }
  return set;
}

void CCpcZipView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  (void)pSender;
  CDunmereDoc* doc = GetDocument();
  CListCtrl& list = GetListCtrl();
  if (lHint == DUNMERE_HINT_SHOW && doc) {
    CWaitCursor wait;
    // The control is virtual and stores no rows of its own, so it is emptied before the table
    // behind it is closed or replaced.
    m_hook.SetItemCount(0);
    list.DeleteAllItems();
    if (doc->m_nMode == DUNMERE_FOLDER) {
      CGameCollection& package = doc->m_collection;
      // One package is open at a time in folder mode: the previous node's is closed even when the
      // new path turns out to be no package, and the list then stays empty.
      if (package.m_pFS) package.Close();
      CDunmerePath* path = dynamic_cast<CDunmerePath*>(pHint);
      fs_context* context = dunmere_work_context();
      if (path && context && package.Open(context, path->m_strPath, nullptr, 0) && package.m_table.IsOpen()) {
        int count = package.m_table.BuildRecordList();
        // Once the table has a record list, its own count is used in place of the returned one. A
        // count of zero or less gives an empty list without a selection.
        if (package.m_table.IsListed()) count = package.m_table.m_nRecordCount;
        m_hook.SetItemCount(count > 0 ? count : 0);
        list.Invalidate();
        if (count > 0) ListCtrlSelectItem(&list, 0, TRUE, FALSE);
      }
    } else if (doc->m_nMode == DUNMERE_COLLECTION) {
      m_pShown = pHint;
      const CUIntArray* records = dunmere_hint_records(pHint);
      // A node without records gives a null pointer, which counts as an empty group.
      const int count = records ? (int)records->GetSize() : 0;
      m_hook.SetItemCount(count);
      // Maps each row to its record number. The second bound keeps the copy inside the array the
      // hook really holds after SetItemCount.
      for (int i = 0; i < count && i < m_hook.m_nIndices; i++) m_hook.m_pIndices[i] = (int)(*records)[i];
      list.Invalidate();
      // The game selected when the browser last closed, when it is in this group; a group
      // without records selects nothing.
      if (count > 0) {
        // The group's first record is the default, so without a stored setting row 0 gets
        // selected. Reading index 0 is allowed because count is above zero here.
        int wanted = m_hook.m_pIndices[0];
        if (profile_store* s = dunmere_open_settings()) {
          wanted = s->read_int(s, settings_keys[SK_CUR_SEL], wanted);
          s->close(&s);
        }
        // The setting holds a record number, not a row, so the row is searched for: in a group of
        // records 2 and 5, a stored 5 selects row 1. If the group lacks the record, nothing is
        // selected.
        for (int i = 0; i < m_hook.m_nIndices; i++) {
          if (m_hook.m_pIndices[i] != wanted) continue;
          ListCtrlSelectItem(&list, i, TRUE, FALSE);
          break;
        }
      }
    }
  } else if (lHint == DUNMERE_HINT_STYLE) {
    TakeFrameStyle();
    Invalidate();
  } else if (lHint != DUNMERE_HINT_PICTURE) {
    Invalidate();
  }
}

// Callers take a negative result as no game selected.
int CCpcZipView::GetSelectedRecord() {
  if (!m_hWnd) return -1;
  return m_hook.RecordOfItem(get_selected_item(&GetListCtrl()));
}

// Both outputs are emptied first, so they are blank when nothing is selected. The type comes from
// the table's current record and not from the row, which is why OnRun moves the table to the
// selected record before calling this.
CString CCpcZipView::GetSelectedName(CString& title, CString& type) {
  title.Empty();
  type.Empty();
  CListCtrl& list = GetListCtrl();
  const int item = m_hWnd ? get_selected_item(&list) : -1;
  if (item < 0) return title;
  title = list.GetItemText(item, 0);
  CDunmereDoc* doc = GetDocument();
  if (doc && doc->m_nMode == DUNMERE_COLLECTION) type = doc->m_collection.m_table.m_record.m_strType;
  return title;
}

void CCpcZipView::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* nm = (NMLISTVIEW*)pNMHDR;
  // Lets through rows that gain or lose the selection and drops the rest. A row that only gains
  // the focus has the same LVIS_SELECTED bit in both states, so the exclusive or leaves it zero.
  if (!(nm->uChanged & LVIF_STATE) || !((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) return;
  CString title, type;
  GetSelectedName(title, type);
  CDunmereDoc* doc = GetDocument();
  if (!doc) return;
  // A game without a title has no picture: the previous game's must not stay in its place.
  doc->SetPictureName(this, title);
  if (!title.IsEmpty()) doc->SetTitleSuffix(title);
}

void CCpcZipView::OnSetFocus(CWnd* pOldWnd) {
  CListViewEx::OnSetFocus(pOldWnd);
  CString title, type;
  GetSelectedName(title, type);
  // Unlike in OnItemChanged, an empty title is passed on too, so the file name that the picture
  // pane put into the title goes away when the list takes the focus.
  if (CDunmereDoc* doc = GetDocument()) doc->SetTitleSuffix(title);
}

void CCpcZipView::OnDblClk(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  OnRun();
}

void CCpcZipView::OnReturn(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  OnRun();
}

// Runs the selected game; double click, Enter and the menu command all end here. Each step may end
// the run: no title or a cancelled dialog returns silently, while a missing image or refused
// drives show a message.
void CCpcZipView::OnRun() {
  CDunmereDoc* doc = GetDocument();
  CFrame* frame = DYNAMIC_DOWNCAST(CFrame, GetParentFrame());
  if (!doc || !frame) return;
  CGameCollection& package = doc->m_collection;
  const int record = GetSelectedRecord();
  if (record >= 0) package.m_table.GoToIndex(record);
  CString title, type;
  GetSelectedName(title, type);
  if (title.IsEmpty()) return;
  dunmere_set_game_title(title);
  CEmulatorOptionsPage& options = frame->m_options;
  const CString program = options.m_strSelectedProgram;
  const int dos = is_dos_program(program);
  options.SetProgram(options.m_nSelected, program);
  CWaitCursor wait;
  // Extraction needs the open package, so it comes before the Close below. Without a file system
  // the image name stays empty and the check further down reports the failure.
  CString image = package.m_pFS ? package.ExtractDisks(title, dunmere_work_folder(), type) : CString();
  options.m_strKeepFolder = keep_start_folder(nullptr, dunmere_work_folder(), package.m_strPath);
  if (package.m_nKind == PACKAGE_DISK_IMAGE) package.Close();
  // A DOS program gets the short form of the path. An empty result here is caught by the same
  // check as a failed extraction.
  if (!image.IsEmpty() && dos) image = GetShortPathNameStr(image);
  // Only the first drive is enabled and gets the image; the second is switched off with an empty
  // name.
  const int enable[2] = {1, 0};
  const CString images[2] = {image, CString()};
  if (image.IsEmpty() || !options.SetDrives(enable, images)) {
    MessageBoxFormat(nullptr, MB_ICONERROR, "Failed to run %s", (LPCSTR)title);
    return;
  }
  CString command;
  // Only this emulator slot is given a command text from the dialog; for the others both calls
  // receive a null pointer.
  const BOOL wantsFile = options.m_nSelected == EMU_SLOT_ORVANE_BUILTIN;
  if (!run_package_dialog(this, image, &package.m_table, title, wantsFile ? &command : nullptr)) return;
  if (!options.StartEmulator(wantsFile ? (LPCSTR)command : nullptr)) return;
  // The picture is shown anew.
  doc->SetPictureName(this, "");
  doc->SetPictureName(this, title);
}

void CCpcZipView::OnProperties() {
  CDunmereDoc* doc = GetDocument();
  const int record = GetSelectedRecord();
  if (!doc || record < 0) return;
  ShowRecordProperties(&doc->m_collection.m_table, this, record);
}

void CCpcZipView::OnCopyRow() { ListCtrlCopySelectedRow(&GetListCtrl(), ','); }

// Works on the cell at the menu's point and not on the selected row; the update handler tests the
// same point, so the two agree.
void CCpcZipView::OnCopyCell() { ListCtrlCopyCellAtPoint(&GetListCtrl(), m_pMenu->m_pt); }

void CCpcZipView::OnUpdateSelection(CCmdUI* pCmdUI) { ListCtrlUpdateSelectionCmdUI(&GetListCtrl(), pCmdUI); }

void CCpcZipView::OnUpdateCopyCell(CCmdUI* pCmdUI) { ListCtrlUpdateCopyCellCmdUI(&GetListCtrl(), pCmdUI, m_pMenu->m_pt); }

void CCpcZipView::OnContextMenu(CWnd*, CPoint point) {
  CRect window;
  GetWindowRect(&window);
  if (point.x == -1 && point.y == -1) {
    // From the keyboard: at the selected item, or the pane's corner.
    CListCtrl& list = GetListCtrl();
    const int item = get_selected_item(&list);
    CRect rect(0, 0, 0, 0);
    // The label's rectangle is in client coordinates, hence the conversion to screen below.
    // Without a selection it stays at 0,0, the client corner.
    if (item >= 0) list.GetItemRect(item, &rect, LVIR_LABEL);
    point = rect.TopLeft();
    ClientToScreen(&point);
  }
  // Also catches a selected item that is scrolled out of view: its point lies outside the pane and
  // no menu opens.
  if (!window.PtInRect(point)) return;
  m_pMenu->TrackPopupMenu(point.x, point.y, this);
}

// The popup is tracked with this view as owner, so the frame does not update its items; the view
// has to run the update handlers itself. The system menu is left alone.
void CCpcZipView::OnInitMenuPopup(CMenu* pPopup, UINT, BOOL bSysMenu) {
  if (!bSysMenu && pPopup) UpdatePopupMenuCmdUI(pPopup, this);
}
