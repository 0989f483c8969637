// Tests of the library's property sheets in real windows: the Close-only dialog sheet, the
// emulated Apply button (disabled, enabled by a change, disabled again, no recursion), a
// read-only sheet, a page that does not exchange its data, wizard titles "sheet - page" on
// every page, Enter on the last wizard page, and Finish answering IDOK.  Each sheet runs a
// script of steps, one per idle pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "afx_test_util.h"
#include "afxres.h"
#include "sheets.h"

// Runs modal sheets in a gtest process and inspects them from inside their own message loop. A
// test builds a dialog template in memory, puts CNumberPage objects on a CScript sheet, hands it
// lambdas as steps and calls DoModal, whose loop then drives the steps. They store what they see
// in locals of the test, and the last step presses a closing button so that DoModal returns and
// the checks can compare the results. The application object theApp is shared, so the tests that
// look at its boxes clear them before the sheet opens.
static CTestApp theApp;

namespace {

struct AppEnvironment : ::testing::Environment {
  // gtest calls SetUp of a registered environment before the first test, so MFC knows its module
  // handle before a page or sheet is created. The registration below happens during static
  // initialization.
  void SetUp() override { AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW); }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

enum { IDC_NUMBER = 1001, IDC_LABEL = 1002, IDC_BUTTON = 1003, IDC_KEEP = 1004 };

DlgTemplate PageTemplate(const char* title = "") {
  DlgTemplate t(WS_CHILD | WS_CAPTION | DS_CONTROL, 180, 90, title);
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 80, 12, IDC_NUMBER, 0x81, "");
  t.Item(0, 7, 25, 80, 10, IDC_LABEL, 0x82, "Label");
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 7, 40, 50, 14, IDC_BUTTON, 0x80, "Button");
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 60, 80, 12, IDC_KEEP, 0x81, "");
  return t;
}

class CNumberPage : public CxPropertyPage {
 public:
  // The template pointer is stored in the page structure, not copied, so the DlgTemplate must
  // outlive DoModal. The tests declare it before the page for that reason.
  CNumberPage(LPCDLGTEMPLATEA tmpl, const char* title) {
    m_psp.dwFlags |= PSP_DLGINDIRECT;
    m_psp.pResource = tmpl;
    // A null title leaves the caption to the template, which is how the third wizard page comes by
    // "From template".
    if (title) SetTitleFormat("%s", title);
  }
  int number = 1;
  int oks = 0;
  // DDX_Text rejects text that is not an integer with a message box and aborts the exchange. The
  // tests type such text to find out whether an exchange took place: no box and a completed page
  // change mean it did not.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NUMBER, number);
    DDV_MinMaxInt(pDX, number, 0, 100);
  }
  void OnOK() override { ++oks; }
};

// A sheet of the given base class that runs one step per idle pass.
template <class Base>
class CScript : public Base {
 public:
  template <class... A>
  explicit CScript(A... a) : Base(a...) {}
  // The lambdas capture locals of the test by reference. That works because they run inside
  // DoModal, while those locals still exist.
  std::vector<std::function<void(CScript*)>> steps;
  size_t step = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    LRESULT r = Base::WindowProc(msg, wp, lp);
    // The base class handles the message first, so a step sees the state after the sheet's own
    // idle work. The index moves on before the step is called, so an idle message arriving while
    // the step runs cannot start the same step twice.
    if (msg == WM_KICKIDLE && step < steps.size()) {
      steps[step++](this);
      // The modal loop goes idle again only after it has fetched another message. Without this
      // empty one it would wait for input and the script would stop after the first step.
      this->PostMessage(WM_NULL);
    }
    return r;
  }
};

CString ItemText(CWnd* w, int id) {
  CWnd* item = w->GetDlgItem(id);
  // A missing control yields a marker text, so a comparison fails with a readable message instead
  // of a null pointer access.
  return item ? GetWindowTextStr(item->m_hWnd) : CString("<none>");
}

TEST(DialogPropertySheet, CloseOnlyAnswersCancel) {
  DlgTemplate t = PageTemplate();
  CNumberPage page(t.Get(), "Info");
  CScript<CDialogPropertySheet> sheet("Close only");
  // The empty finish text is what sets this sheet apart from the plain one further down, which
  // keeps its finish button.
  sheet.m_strFinishText = "";
  sheet.AddPage(&page);
  // The flags start with the opposite of the expected values, so a script that never ran fails the
  // checks too.
  bool finish = true, back = true, next = true;
  CString cancel;
  sheet.steps = {[&](CScript<CDialogPropertySheet>* s) {
                   finish = s->GetDlgItem(ID_WIZFINISH) != nullptr;
                   back = s->GetDlgItem(ID_WIZBACK) != nullptr;
                   next = s->GetDlgItem(ID_WIZNEXT) != nullptr;
                   cancel = ItemText(s, IDCANCEL);
                 },
                 [](CScript<CDialogPropertySheet>* s) { s->PressButton(PSBTN_CANCEL); }};
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  EXPECT_FALSE(finish);
  EXPECT_FALSE(back);
  EXPECT_FALSE(next);
  EXPECT_STREQ("Cl&ose", cancel);
}

TEST(DialogPropertySheet, ApplyButtonFollowsChangesWithoutRecursion) {
  DlgTemplate t = PageTemplate();
  CNumberPage page(t.Get(), "Values");
  CScript<CDialogPropertySheet> sheet("Apply");
  // The flag has to be cleared before DoModal creates the buttons. The sheet class leaves it set,
  // as the test without an Apply button relies on.
  sheet.m_psh.dwFlags &= ~(DWORD)PSH_NOAPPLYNOW;
  sheet.AddPage(&page);
  std::vector<int> enabled;
  auto apply = [](CScript<CDialogPropertySheet>* s) { return s->GetDlgItem(ID_UI_APPLY_NOW); };
  sheet.steps = {
      [&](CScript<CDialogPropertySheet>* s) {
        // ASSERT_NE needs a function returning void, which this lambda is. On failure it leaves
        // the lambda, not the test body.
        ASSERT_NE(nullptr, apply(s));
        enabled.push_back(apply(s)->IsWindowEnabled());
        EXPECT_STREQ("&Apply", ItemText(s, ID_UI_APPLY_NOW));
        EXPECT_STREQ("&OK", ItemText(s, ID_WIZFINISH));
        // Apply stands where Cancel stood, Cancel left of it.
        CRect a, c;
        apply(s)->GetWindowRect(&a);
        s->GetDlgItem(IDCANCEL)->GetWindowRect(&c);
        EXPECT_LT(c.left, a.left);
        s->GetActivePage()->SetDlgItemText(IDC_NUMBER, "42");
        s->GetActivePage()->SetModified(TRUE);
      },
      [&](CScript<CDialogPropertySheet>* s) {
        enabled.push_back(apply(s)->IsWindowEnabled());
        // Sent rather than posted, so the whole Apply handling is over when the step ends and the
        // next step sees its result.
        s->SendMessage(WM_COMMAND, MAKEWPARAM(ID_UI_APPLY_NOW, BN_CLICKED), (LPARAM)apply(s)->m_hWnd);
      },
      [&](CScript<CDialogPropertySheet>* s) {
        enabled.push_back(apply(s)->IsWindowEnabled());
        s->PressButton(PSBTN_FINISH);
      }};
  EXPECT_EQ(IDOK, sheet.DoModal());
  // One entry per step: disabled at the start, enabled after SetModified, disabled again once
  // Apply has taken the change.
  EXPECT_EQ(std::vector<int>({0, 1, 0}), enabled);
  EXPECT_EQ(42, page.number);
  // MFC calls OnOK of a page for Apply as well as for OK, so the check asks for at least one call
  // instead of an exact number.
  EXPECT_GE(page.oks, 1);
}

TEST(DialogPropertySheet, NoApplyButtonByDefaultAndFinishIsOk) {
  DlgTemplate t = PageTemplate();
  CNumberPage page(t.Get(), "Values");
  CScript<CDialogPropertySheet> sheet("Plain");
  sheet.AddPage(&page);
  bool hasApply = true;
  CString title;
  sheet.steps = {[&](CScript<CDialogPropertySheet>* s) {
                   hasApply = s->GetDlgItem(ID_UI_APPLY_NOW) != nullptr;
                   title = GetWindowTextStr(s->m_hWnd);
                   s->GetActivePage()->SetDlgItemText(IDC_NUMBER, "7");
                   s->PressButton(PSBTN_FINISH);
                 }};
  EXPECT_EQ(IDOK, sheet.DoModal());
  EXPECT_FALSE(hasApply);
  EXPECT_STREQ("Plain - Values", title);
  EXPECT_EQ(7, page.number);
}

TEST(CxPropertySheet, ReadOnlySheetDisablesAndNeverValidates) {
  DlgTemplate t = PageTemplate();
  CNumberPage p1(t.Get(), "One"), p2(t.Get(), "Two");
  CScript<CxPropertySheet> sheet("Read only");
  // This switch accompanies both read-only tests. Here the sheet itself is read-only; in the next
  // test the sheet gets just this switch and the page carries m_bReadOnly.
  sheet.m_bReadOnlyControl = TRUE;
  sheet.m_bReadOnly = TRUE;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  theApp.boxes.clear();
  bool okEnabled = true, editEnabled = true, buttonEnabled = true, labelEnabled = false;
  int activeAfter = -1;
  bool page2Edit = true;
  sheet.steps = {[&](CScript<CxPropertySheet>* s) {
                   okEnabled = s->GetDlgItem(IDOK)->IsWindowEnabled();
                   CWnd* page = s->GetActivePage();
                   editEnabled = page->GetDlgItem(IDC_NUMBER)->IsWindowEnabled();
                   buttonEnabled = page->GetDlgItem(IDC_BUTTON)->IsWindowEnabled();
                   labelEnabled = page->GetDlgItem(IDC_LABEL)->IsWindowEnabled();
                   // With a normal exchange this text would fail in DDX_Text, show a box and keep
                   // page 0 active. Reaching page 1 with no box recorded shows that the page was
                   // left without validation.
                   page->SetDlgItemText(IDC_NUMBER, "not a number");
                   s->SetActivePage(1);
                 },
                 [&](CScript<CxPropertySheet>* s) {
                   activeAfter = s->GetActiveIndex();
                   page2Edit = s->GetActivePage()->GetDlgItem(IDC_NUMBER)->IsWindowEnabled();
                   s->PressButton(PSBTN_CANCEL);
                 }};
  EXPECT_EQ(IDCANCEL, sheet.DoModal());
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(editEnabled);
  EXPECT_FALSE(buttonEnabled);
  EXPECT_TRUE(labelEnabled) << "static texts are left alone";
  EXPECT_EQ(1, activeAfter);
  EXPECT_FALSE(page2Edit);
  // The streamed part is evaluated only when the check fails, so boxes[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(theApp.boxes.empty()) << theApp.boxes[0];
}

TEST(CxPropertySheet, ReadOnlyPageKeepsItsEnabledControl) {
  DlgTemplate t = PageTemplate();
  CNumberPage p1(t.Get(), "One");
  p1.m_bReadOnly = TRUE;
  p1.m_nEnabledCtrl = IDC_KEEP;
  CScript<CxPropertySheet> sheet("Page read only");
  sheet.m_bReadOnlyControl = TRUE;
  sheet.AddPage(&p1);
  bool ok = false, edit = true, keep = false;
  sheet.steps = {[&](CScript<CxPropertySheet>* s) {
                   // The page is read-only but the sheet is not, so OK stays enabled, unlike in
                   // the test above.
                   ok = s->GetDlgItem(IDOK)->IsWindowEnabled();
                   edit = s->GetActivePage()->GetDlgItem(IDC_NUMBER)->IsWindowEnabled();
                   keep = s->GetActivePage()->GetDlgItem(IDC_KEEP)->IsWindowEnabled();
                   s->PressButton(PSBTN_CANCEL);
                 }};
  sheet.DoModal();
  EXPECT_TRUE(ok);
  EXPECT_FALSE(edit);
  EXPECT_TRUE(keep);
}

TEST(CxPropertySheet, PageWithoutExchangeKeepsTypedValues) {
  DlgTemplate t = PageTemplate();
  CNumberPage p1(t.Get(), "One"), p2(t.Get(), "Two");
  // Only the first page has its exchange switched off; the steps leave it, come back and read the
  // edit control again.
  p1.m_bExchangeOnActivation = FALSE;
  CScript<CxPropertySheet> sheet("Exchange off");
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  theApp.boxes.clear();
  int active = -1;
  CString back;
  sheet.steps = {[&](CScript<CxPropertySheet>* s) {
                   s->GetActivePage()->SetDlgItemText(IDC_NUMBER, "typed, not a number");
                   s->SetActivePage(1);
                 },
                 [&](CScript<CxPropertySheet>* s) {
                   active = s->GetActiveIndex();
                   s->SetActivePage(0);
                 },
                 [&](CScript<CxPropertySheet>* s) {
                   // An exchange on return would have replaced the typed text with the member's
                   // value, "1".
                   back = ItemText(s->GetActivePage(), IDC_NUMBER);
                   s->PressButton(PSBTN_CANCEL);
                 }};
  sheet.DoModal();
  EXPECT_EQ(1, active);
  EXPECT_STREQ("typed, not a number", back);
  EXPECT_TRUE(theApp.boxes.empty());
}

TEST(CxPropertySheet, WizardTitlesEnterOnLastPageAndFinish) {
  DlgTemplate t = PageTemplate();
  DlgTemplate named = PageTemplate("From template");
  CNumberPage p1(t.Get(), "One"), p2(t.Get(), "Two"), p3(named.Get(), nullptr);
  CScript<CxPropertySheet> sheet("Wizard");
  sheet.SetWizardMode();
  sheet.m_bWizardCaptions = TRUE;
  sheet.m_bIdleUpdate = TRUE;
  sheet.AddPage(&p1);
  sheet.AddPage(&p2);
  sheet.AddPage(&p3);
  std::vector<std::string> titles;
  std::vector<int> defIds;
  int colours = 0;
  // DM_GETDEFID answers with the default button's id in the low word and a flag in the high word,
  // hence LOWORD.
  auto record = [&](CScript<CxPropertySheet>* s) {
    titles.push_back((LPCSTR)GetWindowTextStr(s->m_hWnd));
    defIds.push_back(LOWORD(s->SendMessage(DM_GETDEFID)));
  };
  // The steps walk through pages 1, 2, 3, 2 and 3 and then finish. Steps two to four record, which
  // gives three titles and three default buttons.
  sheet.steps = {[&](CScript<CxPropertySheet>* s) { s->PressButton(PSBTN_NEXT); },
                 [&](CScript<CxPropertySheet>* s) {
                   record(s);
                   s->PressButton(PSBTN_NEXT);
                 },
                 [&](CScript<CxPropertySheet>* s) {
                   record(s);
                   ::RedrawWindow(s->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                   colours = SaveWindowBitmap(s->m_hWnd, "uilib_wizard.bmp");
                   s->PressButton(PSBTN_BACK);
                 },
                 [&](CScript<CxPropertySheet>* s) {
                   record(s);
                   s->PressButton(PSBTN_NEXT);
                 },
                 [&](CScript<CxPropertySheet>* s) { s->PressButton(PSBTN_FINISH); }};
  // A sheet in wizard mode returns ID_WIZFINISH from DoModal where an ordinary one returns IDOK.
  EXPECT_EQ(ID_WIZFINISH, sheet.DoModal());
  // The first page's title is not given by the script's first step, the rest are.
  EXPECT_EQ(std::vector<std::string>({"Wizard - Two", "Wizard - From template", "Wizard - Two"}), titles);
  // Enter means Next, and on the last page Back (kept as the original behaves).
  EXPECT_EQ(std::vector<int>({ID_WIZNEXT, ID_WIZBACK, ID_WIZNEXT}), defIds);
  // A blank window would not show more than two colours, so this tells a painted sheet from an
  // empty picture.
  EXPECT_GT(colours, 2) << "screenshot uilib_wizard.bmp";
  EXPECT_STREQ("One", p1.m_strCaption) << "the page's own caption is left as it was";
}

}  // namespace
