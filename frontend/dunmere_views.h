// dunmere_views.h - the Dunmere browser's windows: CFrame (a single-document frame split into
// three panes side by side, with its menu, tool bar, status bar, font, colours, options and the
// settings it writes on closing), the tree pane CCpcTreeView (types and subtypes of a
// collection, or a folder's files), the list pane CCpcZipView (the games of the selected tree
// node) and the picture panes CBitmapView and CPngView (the selected game's title picture).
// The views talk only through the document's update hints (dunmere_doc.h).  CApp::RunDunmere
// starts the browser with the template CApp::RegisterDunmereTemplate made.  User-interface
// thread only.  Implemented in dunmere_frame.cpp, dunmere_list.cpp and dunmere_picture.cpp.
#ifndef TARNBOX_DUNMERE_VIEWS_H
#define TARNBOX_DUNMERE_VIEWS_H

#include <afxwin.h>
#include <afxcview.h>
#include <afxext.h>

#include "abouthooks.h"
#include "dunmere_doc.h"
#include "emu_pages.h"
#include "frames.h"
#include "hooks.h"
#include "main_sheet.h"
#include "pages.h"
#include "printing.h"

class CWinApp;

// The browser's message loop: messages until WM_QUIT, idle processing between them, and a wait
// for the next message once idle processing has nothing left to do.
void pump_messages_until_quit(CWinApp* app);

// The frame's default colours: yellow text on blue.
enum : COLORREF { DUNMERE_TEXT_COLOUR = RGB(255, 255, 0), DUNMERE_BACK_COLOUR = RGB(0, 0, 255) };
// Splitter pane widths when none are saved, and the picture pane's width.
enum { DUNMERE_TREE_WIDTH = 200, DUNMERE_LIST_WIDTH = 520, DUNMERE_PICTURE_WIDTH = 427 };

class CCpcZipView;
class CPngView;

class CFrame : public CxSDIFrameWnd {
  DECLARE_DYNCREATE(CFrame)
 public:
  CFrame();
  ~CFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  CCpcZipView* GetListView() const;
  CPngView* GetPictureView() const;
  // The list font from the LOGFONT (bold default font when it gives none).
  void MakeListFont();
  void SetDefaultStyle();

  CSplitterWnd m_wndSplitter;
  int m_bSplitterMade;
  int m_nPictureWidth;
  CEmulatorOptionsPage m_options;
  CAboutCommandHook* m_pAboutHook;  // owned
  CFont m_font;
  LOGFONTA m_lf;
  COLORREF m_crText;
  COLORREF m_crBack;
  CStatusBar m_wndStatusBar;
  CToolBar m_wndToolBar;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnOptions();
  afx_msg void OnFont();
  afx_msg void OnBackground();
  afx_msg void OnDefaultFont();
  afx_msg void OnViewStyle(UINT nID);
  afx_msg void OnUpdateViewStyle(CCmdUI* pCmdUI, UINT nID);
  afx_msg void OnUpdatePosition(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

// A full path kept as the data of a folder tree's item (owned by the tree).
class CDunmerePath : public CObject {
 public:
  explicit CDunmerePath(LPCSTR path) : m_strPath(path) {}
  CString m_strPath;
};

// Folder trees are filled this many levels deep at most.
enum { DUNMERE_FOLDER_DEPTH = 8 };

class CCpcTreeView : public CTreeView {
  DECLARE_DYNCREATE(CCpcTreeView)
 public:
  CCpcTreeView();
  ~CCpcTreeView() override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // Items for the folder's entries (folders below their item, reparse points left out, at most
  // DUNMERE_FOLDER_DEPTH levels); answers the number of items made.
  int AddFolderTree(HTREEITEM hParent, LPCSTR folder, int depth = 0);
  CDunmereDoc* GetDocument() const { return (CDunmereDoc*)m_pDocument; }

  HTREEITEM m_hOwnedRoot;  // set when the items' data are owned paths

 protected:
  void TakeFrameStyle();
  void FreeOwnedData(HTREEITEM hItem);
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnProperties();
  afx_msg void OnUpdateProperties(CCmdUI* pCmdUI);
  afx_msg void OnFilePrintPreviewEx();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CCpcZipView : public CListViewEx {
  DECLARE_DYNCREATE(CCpcZipView)
 public:
  CCpcZipView();
  ~CCpcZipView() override;
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  // The selected item's title (empty when none); in collection mode type gets the TYPE of the
  // table's current record.
  CString GetSelectedName(CString& title, CString& type);
  CDunmereDoc* GetDocument() const { return (CDunmereDoc*)m_pDocument; }
  // The record index of the selected item, -1 when none is selected.
  int GetSelectedRecord();
  // The column widths as "Column" stores them.
  CString GetColumnWidthsText();
  // Column i takes the i-th number of the text for the numbers it holds; answers how many.
  int SetColumnWidthsText(LPCSTR text);

  // Header clicks sort only while the document has something open.
  class CSortHook : public CGameListSortHook {
   public:
    CCpcZipView* m_pView = nullptr;
    void Sort() override;
  };

  CGameListMsgHook m_hook;
  CSortHook m_sort;
  CTitleMenu* m_pMenu;                // menu 1000, popup 0 (owned)
  CObject* m_pShown;                  // the group last shown (not owned)

  afx_msg void OnRun();

 protected:
  void TakeFrameStyle();
  afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnReturn(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnProperties();
  afx_msg void OnCopyRow();
  afx_msg void OnCopyCell();
  afx_msg void OnUpdateSelection(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCopyCell(CCmdUI* pCmdUI);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu);
  DECLARE_MESSAGE_MAP()
};

// The picture a bitmap view shows.
struct CDunmerePicture {
  HBITMAP hBitmap;
  CString strPath;
  CString strTexts[4];  // Title, Author, Description, Software
  double dZoom;
};

// Zoom limits of the picture panes.
#define DUNMERE_ZOOM_MAX 8.0
#define DUNMERE_ZOOM_MIN 0.025

class CBitmapView : public CScrollView {
  DECLARE_DYNCREATE(CBitmapView)
 public:
  CBitmapView();
  ~CBitmapView() override;
  void OnDraw(CDC* pDC) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnInitialUpdate() override;
  // The bitmap's size times the zoom, rounded; 0 x 0 without a bitmap.
  CSize GetShownSize() const;
  // The rectangle a page of the size gets: the bitmap fitted keeping its aspect, at the top left.
  CRect GetPrintRect(int cx, int cy) const;
  void ReleaseBitmap();

  CDunmerePicture m_picture;
  CPrintInfo* m_pPrintInfo;  // while a page prints

 protected:
  afx_msg void OnFilePrintPreviewEx();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
  afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
  afx_msg void OnUpdateHasBitmap(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class CPngView : public CBitmapView {
  DECLARE_DYNCREATE(CPngView)
 public:
  CPngView();
  ~CPngView() override;
  void OnInitialUpdate() override;
  void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const override;
  // Loads "<name>.png" from the screenshot folder, else from snap.zip there; 1 when loaded.
  int LoadPicture(LPCSTR name);
  // The Properties text: the non-empty text values, then Width and Height.
  CString GetPropertiesText() const;
  // The tool tip: the path, and " - Created by <Author>" when there is an author.
  CString GetToolTipText() const;
  CDunmereDoc* GetDocument() const { return (CDunmereDoc*)m_pDocument; }

  class CPictureTips : public CDlgToolTips {
   public:
    explicit CPictureTips(CPngView* view) : m_pView(view) {}
    BOOL GetToolTipText(UINT nID, CString& strText) override;
    CPngView* m_pView;
  } m_tips;
  CTitleMenu* m_pMenu;      // menu 1000, popup 1 (owned)
  fs_system* m_pSnap;       // snap.zip, opened when first needed
  CString m_strSnapFolder;  // the folder m_pSnap was opened from
  COLORREF m_crBack;        // (COLORREF)-1: the system's

  afx_msg void OnProperties();

 protected:
  void CloseSnap();
  afx_msg void OnCopy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnInitMenuPopup(CMenu* pPopup, UINT nIndex, BOOL bSysMenu);
  DECLARE_MESSAGE_MAP()
};

// The record property sheet of one record of the table (its current record when index is -1):
// the record's fields, Cancel turned into "Cl&ose", OK and Finish hidden.
void ShowRecordProperties(CGameTable* table, CWnd* parent, int index);

#endif
