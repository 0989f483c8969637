// about_box.h - the frontend's about box: a one-page wizard-style sheet with only a Close
// button, showing the program's version lines, its home-page link and the acknowledgements of
// the software it contains or starts, as links that open in the user's browser (visited ones
// stay purple for the whole run).  Created dynamically by the About hook of the main sheet and
// of the browser frame.  User-interface thread only.  Implemented in about_box.cpp; dialog
// 100 is in resources/about_box.rc.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "lists.h"
#include "owner_lists.h"
#include "sheets.h"

#define IDD_ABOUT_PAGE 100
#define IDC_ABOUT_VERSIONS 1000
#define IDC_ABOUT_HOME 123
#define IDC_ABOUT_ICON 1110
#define IDC_ABOUT_ACKS 1019
#define IDC_ABOUT_ORVANE 1020
#define IDC_ABOUT_SOLVIND 1021
#define IDC_ABOUT_ROMS 1022

enum { ABOUT_ACK_COUNT = 10 };

class CAboutPropertyPage : public CxPropertyPage {
 public:
  CAboutPropertyPage();
  BOOL OnInitDialog() override;
  // The wizard shows its buttons anew on each activation: only Close stays.
  BOOL OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CLinkListBox m_home;
  CLinkListBox m_acks;
  CListCtrlEx m_versions;

  // The acknowledgement entries ("target\ntitle"), the heading first.
  static CString GetAckText(int nIndex);
  // The version list's lines: the copyright text, the program's path and its link time.
  static void FillVersionList(CListCtrl* pList, HMODULE hModule);
};

class CAboutPropertySheet : public CxPropertySheet {
  DECLARE_DYNCREATE(CAboutPropertySheet)
 public:
  CAboutPropertySheet();
  ~CAboutPropertySheet() override;
  BOOL OnInitDialog() override;
  // Hides the wizard's OK (Finish), Back and Next.
  void HideWizardButtons();

  CAboutPropertyPage* m_pPage;  // owned

 protected:
  afx_msg LRESULT OnHideButtons(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
