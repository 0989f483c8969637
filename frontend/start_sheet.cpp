// start_sheet.cpp - the wizard sheet that stands for the main sheet (see start_sheet.h): the
// Options page first, then the Settings page; Finish keeps the Options page's settings.  The
// sheet's Help button reaches the application's help.
#include "start_sheet.h"

#include <afxres.h>

#include "app.h"
#include "emu_pages.h"

namespace {

class CStartSheet : public CxPropertySheet {
 public:
  explicit CStartSheet(LPCSTR caption) : CxPropertySheet(caption) {
    m_psh.dwFlags |= PSH_WIZARD | PSH_HASHELP;
    m_bWizardCaptions = TRUE;
    m_bIdleUpdate = TRUE;
  }
  int m_bUseWorkFolder = 1;
  CString m_strOutputFolder;
  CString m_strFile;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    // The Help button: the application's help pages.
    if (LOWORD(wParam) == ID_HELP || LOWORD(wParam) == IDHELP) {
      if (CApp* app = get_app()) app->OnHelp();
      return TRUE;
    }
    return CxPropertySheet::OnCommand(wParam, lParam);
  }
};

}  // namespace

INT_PTR run_start_sheet(LPCSTR file, int page, CWnd** mainWnd) {
  CApp* app = get_app();
  CStartSheet sheet(app && app->m_pszAppName ? app->m_pszAppName : "");
  sheet.m_strFile = file ? file : "";
  CEmulatorOptionsPage options;
  options.Load();
  CTarnwickPropertyPage_Settings settings(&sheet.m_bUseWorkFolder, &sheet.m_strOutputFolder);
  options.m_psp.dwFlags |= PSP_HASHELP;
  settings.m_psp.dwFlags |= PSP_HASHELP;
  sheet.AddPage(&options);
  sheet.AddPage(&settings);
  if (page == START_PAGE_SETTINGS) sheet.m_psh.nStartPage = 1;
  CWnd* previous = mainWnd ? *mainWnd : nullptr;
  if (mainWnd) *mainWnd = &sheet;
  INT_PTR r = sheet.DoModal();
  if (mainWnd) *mainWnd = previous;
  if (r == ID_WIZFINISH || r == IDOK) options.Save();
  return r;
}
