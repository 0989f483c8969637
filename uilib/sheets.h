// sheets.h - the base property sheet and page classes of the UI library: CxPropertySheet
// (idle updates of its controls, wizard captions "sheet - page", Cancel turned into Close,
// read-only sheets), CxPropertyPage (exchange on every activation, read-only pages, a caption
// from a format, Apply and Finish routed to the sheet) and CDialogPropertySheet (a wizard shown
// like a dialog: Finish reads "&OK", no Back or Next, an optional emulated Apply button 12321).
// Every sheet and page of the frontend derives from these.  Implemented in sheets.cpp.
#ifndef TB_UILIB_SHEETS_H
#define TB_UILIB_SHEETS_H

#include <afxdlgs.h>

#include "hooks.h"
#include "uihelpers.h"

class CxPropertyPage;

class CxPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CxPropertySheet)
 public:
  explicit CxPropertySheet(CWnd* pParentWnd = nullptr);
  CxPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CxPropertySheet() override;

  BOOL m_bReadOnlyControl;
  BOOL m_bReadOnly;
  BOOL m_bWizardCaptions;
  CIdleUpdateHook* m_pIdleHook;  // owned
  BOOL m_bIdleUpdate;
  BOOL m_bDisableIfNoHandler;

  BOOL OnInitDialog() override;
  INT_PTR DoModal() override;
  BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0) override;

  virtual BOOL OnPageEvent() { return TRUE; }
  virtual BOOL Finish();
  virtual BOOL Apply();
  virtual void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);
  virtual BOOL OnPageActivated(CxPropertyPage* pPage) {
    (void)pPage;
    return TRUE;
  }
  virtual BOOL OnPageDeactivated(CxPropertyPage* pPage) {
    (void)pPage;
    return TRUE;
  }

  BOOL SetFinishText(LPCSTR text);
  BOOL SetCancelToClose(LPCSTR text = nullptr, BOOL hideOk = FALSE);
  BOOL IsWizard() const { return (m_psh.dwFlags & (PSH_WIZARD | 0x2000)) != 0; }

 protected:
  // Gives every page, before the window is made, the title "sheet - page": comctl32 sets a
  // wizard's title from the page's own title on every page change.
  void PrepareWizardTitles();
  DECLARE_MESSAGE_MAP()
};

class CxPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CxPropertyPage)
 public:
  CxPropertyPage();
  explicit CxPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  CWnd* m_pFocusWnd;
  BOOL m_bExchangeOnActivation;
  BOOL m_bReadOnly;
  UINT m_nEnabledCtrl;

  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL OnWizardFinish() override;
  virtual void UpdateControlState();
  virtual void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

  void SetTitleFormat(LPCSTR format, ...);
  CPropertySheet* GetSheet() const;
  CxPropertySheet* GetXSheet() const;
  // The page's own title (its caption, else its template's).
  CString GetOwnTitle() const;
  // Kept for the wizard title "sheet - page" that the sheet gives the page.
  CString m_strOwnTitle;
  BOOL m_bOwnTitleRead;
  CString m_strSheetTitle;  // the page's caption while the sheet shows the combined one

 protected:
  DECLARE_MESSAGE_MAP()
};

// Sets a wizard's buttons for the page at index: Back unless first, Next unless last, Finish
// on the last; Enter then means Next, and on the last page Back.
void SetWizardPageButtons(CPropertySheet* sheet, int index);

class CDialogPropertySheet : public CxPropertySheet {
  DECLARE_DYNAMIC(CDialogPropertySheet)
 public:
  explicit CDialogPropertySheet(CWnd* pParentWnd = nullptr);
  CDialogPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  CString m_strFinishText;
  BOOL m_bKeepBackNext;
  CButton m_btnApply;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  BOOL Apply() override;

 protected:
  void DialogConstruct();
  afx_msg void OnApplyNow();
  afx_msg LRESULT OnPageChanged(WPARAM wp, LPARAM lp);
  afx_msg LRESULT OnPageUnchanged(WPARAM wp, LPARAM lp);
  DECLARE_MESSAGE_MAP()
};

#endif
