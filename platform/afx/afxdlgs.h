// afxdlgs.h - common dialogs (file, colour, font, print) and property sheets and pages of our
// class-library stand-in.  The common dialogs run with a hook procedure that routes their
// messages (CDN_ notifications included) into the dialog object's message map; property
// sheets run modelessly inside our own modal loop, so WM_KICKIDLE and PreTranslateMessage
// reach sheets and pages.  Implemented in afx_cmdlg.cpp and afx_sheet.cpp.
#ifndef TB_AFXDLGS_H
#define TB_AFXDLGS_H

#include "afxwin.h"
#include "afxcmn.h"
#include <prsht.h>

// ---------------------------------------------------------------------------------------------
// Common dialogs.
class CCommonDialog : public CDialog {
  DECLARE_DYNAMIC(CCommonDialog)
 public:
  explicit CCommonDialog(CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd) { m_lpszTemplateName = nullptr; }
  void OnOK() override;
  void OnCancel() override;

 protected:
  // Runs a common-dialog function with our hook attached so the dialog window reaches this
  // object; the modal state (owner disabled) is kept as for our own dialogs.
  INT_PTR RunCommonDialog(BOOL (*pfn)(void*), void* pStruct);
  DECLARE_MESSAGE_MAP()
};

// The hook procedure given to every common dialog (lpfnHook).
UINT_PTR CALLBACK AfxCommDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CFileDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFileDialog)
 public:
  OPENFILENAMEA m_ofn;
  BOOL m_bOpenFileDialog;
  CString m_strFilter;
  char m_szFileTitle[64];
  char m_szFileName[_MAX_PATH];
  OPENFILENAMEA* m_pofnTemp;

  // The filter uses '|' between its parts, as in "Disk images (*.dsk)|*.dsk|All files|*.*||".
  explicit CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;

  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  CString GetFileTitle() const;
  BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
  POSITION GetStartPosition() const { return (POSITION)m_ofn.lpstrFile; }
  CString GetNextPathName(POSITION& pos) const;
  // Explorer-style dialogs: the parent of our template dialog is the common dialog itself.
  CString GetFolderPath() const;
  void SetControlText(int nID, LPCSTR lpsz);
  void HideControl(int nID);
  void SetDefExt(LPCSTR lpsz);

 protected:
  friend UINT_PTR CALLBACK AfxCommDlgProc(HWND, UINT, WPARAM, LPARAM);
  virtual UINT OnShareViolation(LPCSTR lpszPathName);
  virtual BOOL OnFileNameOK();
  virtual void OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode);
  virtual void OnInitDone();
  virtual void OnFileNameChange();
  virtual void OnFolderChange();
  virtual void OnTypeChange();
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnOK() override;
  void OnCancel() override;
  CString m_strDefExt;
  CString m_strTitle;
  DECLARE_MESSAGE_MAP()
};

class CColorDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CColorDialog)
 public:
  CHOOSECOLORA m_cc;
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr);
  static COLORREF* GetSavedCustomColors();

 protected:
  virtual BOOL OnColorOK() { return FALSE; }
  DECLARE_MESSAGE_MAP()
};

class CFontDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CFontDialog)
 public:
  CHOOSEFONTA m_cf;
  LOGFONTA m_lf;
  explicit CFontDialog(LPLOGFONTA lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONTA lplf);
  CString GetFaceName() const { return CString(m_cf.lpLogFont->lfFaceName); }
  CString GetStyleName() const { return CString(m_szStyleName); }
  int GetSize() const { return m_cf.iPointSize; }
  COLORREF GetColor() const { return m_cf.rgbColors; }
  int GetWeight() const { return (int)m_cf.lpLogFont->lfWeight; }
  BOOL IsStrikeOut() const { return m_cf.lpLogFont->lfStrikeOut ? TRUE : FALSE; }
  BOOL IsUnderline() const { return m_cf.lpLogFont->lfUnderline ? TRUE : FALSE; }
  BOOL IsBold() const { return m_cf.lpLogFont->lfWeight == FW_BOLD ? TRUE : FALSE; }
  BOOL IsItalic() const { return m_cf.lpLogFont->lfItalic ? TRUE : FALSE; }

 protected:
  char m_szStyleName[64];
  DECLARE_MESSAGE_MAP()
};

// The print dialog.  Since there may be no printer (as under Wine here), a caller or test may
// preset a printer device context with SetPresetPrinterDC: DoModal then answers IDOK at once
// with that context, and CreatePrinterDC returns it.
class CPrintDialog : public CCommonDialog {
  DECLARE_DYNAMIC(CPrintDialog)
 public:
  PRINTDLGA& m_pd;
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  ~CPrintDialog() override;
  INT_PTR DoModal() override;
  BOOL GetDefaults();
  HDC CreatePrinterDC();
  HDC GetPrinterDC() const { return m_pd.hDC; }
  int GetCopies() const;
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  LPDEVMODEA GetDevMode() const;
  CString GetDriverName() const;
  CString GetDeviceName() const;
  CString GetPortName() const;
  static void SetPresetPrinterDC(HDC hDC);
  static HDC GetPresetPrinterDC();

 protected:
  PRINTDLGA m_pdActual;
  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Property sheets and pages.
class CPropertySheet;

class CPropertyPage : public CDialog {
  DECLARE_DYNAMIC(CPropertyPage)
 public:
  PROPSHEETPAGEA m_psp;
  CString m_strCaption;
  BOOL m_bFirstSetActive;  // the first activation does not reload the data
  BOOL m_bChanged;

  CPropertyPage();
  explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  explicit CPropertyPage(LPCSTR lpszTemplateName, UINT nIDCaption = 0);
  ~CPropertyPage() override;
  void Construct(UINT nIDTemplate, UINT nIDCaption = 0);
  void Construct(LPCSTR lpszTemplateName, UINT nIDCaption = 0);

  void CancelToClose();
  void SetModified(BOOL bChanged = TRUE);
  LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

  virtual BOOL OnApply();
  virtual void OnReset();
  void OnOK() override;
  void OnCancel() override;
  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnQueryCancel();
  virtual LRESULT OnWizardBack();
  virtual LRESULT OnWizardNext();
  virtual BOOL OnWizardFinish();
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void CommonConstruct(LPCSTR lpszTemplateName, UINT nIDCaption);
  friend class CPropertySheet;
  DECLARE_MESSAGE_MAP()
};

class CPropertySheet : public CWnd {
  DECLARE_DYNAMIC(CPropertySheet)
 public:
  PROPSHEETHEADERA m_psh;
  CString m_strCaption;
  CWnd* m_pParentWnd;
  BOOL m_bStacked;
  BOOL m_bModeless;

  CPropertySheet();
  explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CPropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  ~CPropertySheet() override;
  void Construct(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  void Construct(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  // Modeless.
  virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = (DWORD)-1, DWORD dwExStyle = 0);
  // Modal: the sheet runs modelessly inside our own modal loop; the result is the button that
  // ended it (IDOK, IDCANCEL, ID_WIZFINISH).
  virtual INT_PTR DoModal();

  int GetPageCount() const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const;
  CPropertyPage* GetPage(int nPage) const { return (CPropertyPage*)m_pages[nPage]; }
  int GetPageIndex(CPropertyPage* pPage);
  BOOL SetActivePage(int nPage);
  BOOL SetActivePage(CPropertyPage* pPage);
  void SetTitle(LPCSTR lpszText, UINT nStyle = 0);
  CTabCtrl* GetTabControl() const;
  void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
  void SetFinishText(LPCSTR lpszText) { SendMessage(PSM_SETFINISHTEXTA, 0, (LPARAM)lpszText); }
  void SetWizardButtons(DWORD dwFlags) { ::PostMessageA(m_hWnd, PSM_SETWIZBUTTONS, 0, (LPARAM)dwFlags); }
  void AddPage(CPropertyPage* pPage);
  void RemovePage(CPropertyPage* pPage);
  void RemovePage(int nPage);
  void EndDialog(int nEndID);
  BOOL PressButton(int nButton);

  virtual BOOL OnInitDialog();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL ContinueModal() override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void BuildPropPageArray();

 protected:
  CPtrArray m_pages;
  PROPSHEETPAGEA* m_ppspArray;
  void CommonConstruct(CWnd* pParentWnd, UINT iSelectPage);
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);
  afx_msg void OnClose();
  afx_msg void OnSysCommand(UINT nID, LPARAM);
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM);
  friend class CPropertyPage;
  DECLARE_MESSAGE_MAP()
};

// Window procedure hook by which a page's window reaches its object at creation.
UINT CALLBACK AfxPropPageCallback(HWND hWnd, UINT message, LPPROPSHEETPAGEA pPropPage);

#endif
