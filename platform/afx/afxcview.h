// afxcview.h - views over common controls in our class-library stand-in: CCtrlView (a view
// that is a control window of a given class, which paints itself), CListView and CTreeView.
// Implemented in afx_view.cpp.
#ifndef TB_AFXCVIEW_H
#define TB_AFXCVIEW_H
#include "afxwin.h"
#include "afxcmn.h"

class CCtrlView : public CView {
  DECLARE_DYNCREATE(CCtrlView)
 public:
  CCtrlView(LPCSTR lpszClass = nullptr, DWORD dwStyle = 0);
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
  void OnDraw(CDC*) override {}
  CString m_strClass;
  DWORD m_dwDefaultStyle;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

class CListView : public CCtrlView {
  DECLARE_DYNCREATE(CListView)
 public:
  CListView();
  CListCtrl& GetListCtrl() const { return *(CListCtrl*)this; }
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
};

class CTreeView : public CCtrlView {
  DECLARE_DYNCREATE(CTreeView)
 public:
  CTreeView();
  CTreeCtrl& GetTreeCtrl() const { return *(CTreeCtrl*)this; }
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
};

#endif
