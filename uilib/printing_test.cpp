// Tests of the print jobs, the printing list view and the extended preview.  There is no
// printer here: print runs go to an enhanced metafile preset as the printer, whose records
// (page brackets as comments, text runs, fonts, lines) the tests read back.  The page range a
// user would pick in the print dialog is set through the application's dialog seam.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "afx_test_util.h"
#include "frames.h"
#include "printing.h"
#include "uires.h"

namespace {

class CPrintTestApp : public CTestApp {
 public:
  UINT from = 0, to = 0;
  INT_PTR DoPrintDialog(CPrintDialog* pPD) override {
    INT_PTR r = CWinApp::DoPrintDialog(pPD);
    if (r == IDOK && from) {
      pPD->m_pd.nFromPage = (WORD)from;
      pPD->m_pd.nToPage = (WORD)to;
      pPD->m_pd.Flags |= PD_PAGENUMS;
    }
    return r;
  }
};
CPrintTestApp theApp;

struct AppEnvironment : ::testing::Environment {
  void SetUp() override {
    setvbuf(stdout, nullptr, _IONBF, 0);
    AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
    theApp.SetRegistryKey("TarnboxUiPrintingTest");
  }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

struct Text {
  std::string s;
  int x, y, weight;
};
struct Sheet {
  std::vector<Text> texts;
  int lines = 0;
  std::vector<std::string> Rows() const {
    std::vector<std::string> r;
    for (const Text& t : texts)
      if (t.s.compare(0, 3, "row") == 0) r.push_back(t.s);
    return r;
  }
};
struct Recording {
  std::vector<Sheet> sheets;
  std::vector<std::string> marks;
  bool open = false;
  std::vector<int> fontWeights;  // by object index
  int weight = 400;
};

int CALLBACK ReadRecord(HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) {
  Recording* r = (Recording*)data;
  switch (rec->iType) {
    case EMR_GDICOMMENT: {
      const EMRGDICOMMENT* c = (const EMRGDICOMMENT*)rec;
      std::string s((const char*)c->Data, c->cbData);
      if (s.compare(0, 9, "AFXPRINT ") != 0) break;
      r->marks.push_back(s.substr(9));
      if (s == "AFXPRINT StartPage") {
        r->sheets.emplace_back();
        r->open = true;
      }
      if (s == "AFXPRINT EndPage") r->open = false;
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      const EMREXTCREATEFONTINDIRECTW* f = (const EMREXTCREATEFONTINDIRECTW*)rec;
      if (r->fontWeights.size() <= f->ihFont) r->fontWeights.resize(f->ihFont + 1, 400);
      r->fontWeights[f->ihFont] = f->elfw.elfLogFont.lfWeight;
      break;
    }
    case EMR_SELECTOBJECT: {
      DWORD ih = ((const EMRSELECTOBJECT*)rec)->ihObject;
      if (!(ih & 0x80000000) && ih < r->fontWeights.size()) r->weight = r->fontWeights[ih];
      break;
    }
    case EMR_EXTTEXTOUTW: {
      if (!r->open || r->sheets.empty()) break;
      const EMREXTTEXTOUTW* t = (const EMREXTTEXTOUTW*)rec;
      const WCHAR* w = (const WCHAR*)((const BYTE*)rec + t->emrtext.offString);
      std::string s;
      for (DWORD i = 0; i < t->emrtext.nChars; i++) s += (char)w[i];
      r->sheets.back().texts.push_back({s, (int)t->emrtext.ptlReference.x, (int)t->emrtext.ptlReference.y, r->weight});
      break;
    }
    case EMR_LINETO:
      if (r->open && !r->sheets.empty()) r->sheets.back().lines++;
      break;
  }
  return 1;
}

// A metafile standing for the printer while the caller prints.
class CMetafilePrinter {
 public:
  CMetafilePrinter() {
    HDC screen = ::GetDC(nullptr);
    m_hdc = ::CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
    ::ReleaseDC(nullptr, screen);
    CPrintDialog::SetPresetPrinterDC(m_hdc);
  }
  ~CMetafilePrinter() {
    if (m_hdc) Finish();
  }
  Recording Finish() {
    CPrintDialog::SetPresetPrinterDC(nullptr);
    HENHMETAFILE h = ::CloseEnhMetaFile(m_hdc);
    m_hdc = nullptr;
    Recording r;
    ::EnumEnhMetaFile(nullptr, h, ReadRecord, &r, nullptr);
    ::DeleteEnhMetaFile(h);
    return r;
  }
  HDC m_hdc;
};

std::string RowText(int i) {
  char buf[16];
  snprintf(buf, sizeof(buf), "row %03d", i);
  return buf;
}

// A report list in a window of its own.
struct ListHost {
  CWnd wnd;
  CListCtrl list;
  explicit ListHost(int rows, const char* longFirst = nullptr) {
    wnd.CreateEx(0, AfxRegisterWndClass(0), "Print host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 380, 280), &wnd, 1000);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Info", LVCFMT_LEFT, 100);
    Fill(&list, rows, longFirst);
  }
  ~ListHost() { wnd.DestroyWindow(); }
  static void Fill(CListCtrl* list, int rows, const char* longFirst) {
    for (int i = 0; i < rows; i++) {
      std::string t = i == 0 && longFirst ? longFirst : RowText(i);
      list->InsertItem(i, t.c_str());
      list->SetItemText(i, 1, "info");
    }
  }
};

Recording PrintList(CListCtrl* list, BOOL withDialog, UINT from = 0, UINT to = 0, BOOL compact = TRUE,
                    BOOL* pResult = nullptr) {
  CMetafilePrinter printer;
  theApp.from = from;
  theApp.to = to;
  CListCtrlPrintJob job("Games", list, TRUE);
  job.m_bCompactCells = compact;
  BOOL ok = job.Print(withDialog, list->GetParent());
  if (pResult) *pResult = ok;
  theApp.from = theApp.to = 0;
  return printer.Finish();
}

void SetPrintFont(const char* font) {
  if (font)
    theApp.WriteProfileString("Settings", "Font_Print", font);
  else
    theApp.WriteProfileString("Settings", "Font_Print", "MS Sans Serif,10,400,0");
}

int RowsPerPage() {
  ListHost host(300);
  Recording r = PrintList(&host.list, FALSE);
  return r.sheets.empty() ? 0 : (int)r.sheets[0].Rows().size();
}

}  // namespace

TEST(PrintJobTest, ListJobCases) {
  SetPrintFont(nullptr);
  const int R = RowsPerPage();
  ASSERT_GT(R, 5) << "rows of the first sheet";
  {
    // A five-page list: pages 3 to 4 give two sheets, the first starting with page 3's first
    // row; every sheet begins with the bold header.
    ListHost host(4 * R + R / 2);
    Recording all = PrintList(&host.list, FALSE);
    EXPECT_EQ(5u, all.sheets.size());
    Recording part = PrintList(&host.list, TRUE, 3, 4);
    ASSERT_EQ(2u, part.sheets.size());
    EXPECT_EQ(RowText(2 * R), part.sheets[0].Rows().front());
    EXPECT_EQ(RowText(3 * R), part.sheets[1].Rows().front());
    EXPECT_EQ(all.sheets[2].Rows(), part.sheets[0].Rows());
    ASSERT_FALSE(part.sheets[0].texts.empty());
    EXPECT_EQ("Name", part.sheets[0].texts[0].s);
    EXPECT_EQ(700, part.sheets[0].texts[0].weight);
    EXPECT_EQ("EndDoc", part.marks.back());
  }
  {
    // No rows: one sheet with the bold header and the rule.
    ListHost host(0);
    Recording r = PrintList(&host.list, FALSE);
    ASSERT_EQ(1u, r.sheets.size());
    ASSERT_EQ(2u, r.sheets[0].texts.size());
    EXPECT_EQ("Name", r.sheets[0].texts[0].s);
    EXPECT_EQ("Info", r.sheets[0].texts[1].s);
    EXPECT_EQ(700, r.sheets[0].texts[1].weight);
    EXPECT_EQ(1, r.sheets[0].lines);
  }
  {
    // A cell wider than its column: compacted inside it, or pushing the next column right.
    std::string wide(60, 'W');
    ListHost host(3, wide.c_str());
    for (BOOL compact : {TRUE, FALSE}) {
      Recording r = PrintList(&host.list, FALSE, 0, 0, compact);
      ASSERT_EQ(1u, r.sheets.size());
      const std::vector<Text>& t = r.sheets[0].texts;
      ASSERT_GE(t.size(), 6u);  // header 2, then rows of 2 cells
      const Text& wideCell = t[2];
      const Text& afterWide = t[3];
      const Text& plainNext = t[5];
      if (compact) {
        ASSERT_GT(wideCell.s.size(), 3u);
        EXPECT_EQ("...", wideCell.s.substr(wideCell.s.size() - 3));
        EXPECT_EQ(plainNext.x, afterWide.x) << "the next column stays in place";
      } else {
        EXPECT_EQ(wide, wideCell.s);
        EXPECT_GT(afterWide.x, plainNext.x) << "the next column is pushed right";
      }
    }
  }
  {
    // A font taller than the page still prints a row per page, and the job ends.
    SetPrintFont("Arial,1500,400,0");
    ListHost host(3);
    Recording r = PrintList(&host.list, FALSE, 0, 0, FALSE);
    ASSERT_EQ(3u, r.sheets.size());
    for (int i = 0; i < 3; i++) {
      ASSERT_EQ(1u, r.sheets[(size_t)i].Rows().size()) << i;
      EXPECT_EQ(RowText(i), r.sheets[(size_t)i].Rows()[0]);
    }
    SetPrintFont(nullptr);
  }
  {
    // A from-page past the end: no sheet, the document is aborted.
    ListHost host(3);
    Recording r = PrintList(&host.list, TRUE, 9, 9);
    int ended = 0;
    for (const std::string& m : r.marks) ended += m == "EndPage";
    EXPECT_EQ(0, ended);
    EXPECT_EQ("AbortDoc", r.marks.back());
  }
}

namespace {

// Answers every dialog of this thread that shows up (the no-printer message, the font
// dialog), remembering their titles.
std::vector<std::string> g_dialogs;
BOOL CALLBACK CloseOneDialog(HWND h, LPARAM) {
  char cls[32] = "", title[128] = "";
  ::GetClassNameA(h, cls, sizeof(cls));
  if (strcmp(cls, "#32770") == 0 && ::IsWindowVisible(h)) {
    ::GetWindowTextA(h, title, sizeof(title));
    g_dialogs.push_back(title);
    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
  }
  return TRUE;
}
void CALLBACK CloseDialogs(HWND, UINT, UINT_PTR, DWORD) { ::EnumThreadWindows(::GetCurrentThreadId(), CloseOneDialog, 0); }

}  // namespace

TEST(PrintJobTest, FontButtonOpensTheFontDialogWithoutPrinterContext) {
  // The font dialog asks for printer fonts only when the print dialog has a printer context
  // to list them from; without one it must still open.
  g_dialogs.clear();
  UINT_PTR timer = ::SetTimer(nullptr, 0, 200, CloseDialogs);
  CMyPrintDialog dlg("Games", FALSE);
  ASSERT_EQ(nullptr, dlg.m_pd.hDC);
  dlg.OnFont();
  ::KillTimer(nullptr, timer);
  ASSERT_FALSE(g_dialogs.empty()) << "the font dialog was shown";
  EXPECT_FALSE(dlg.m_fontDialog.m_cf.Flags & CF_PRINTERFONTS);
}

namespace {

// A frame holding one printing list view.
struct ListViewFrame {
  CxSDIFrameWnd* frame = nullptr;
  CListViewEx* view = nullptr;
  explicit ListViewFrame(int rows) {
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CListViewEx);
    frame = new CxSDIFrameWnd;
    frame->m_dwFlags = 0;
    if (!frame->LoadFrame(25600, WS_OVERLAPPEDWINDOW, nullptr, &ctx)) {
      frame = nullptr;
      return;
    }
    frame->InitialUpdateFrame(nullptr, TRUE);
    view = DYNAMIC_DOWNCAST(CListViewEx, frame->GetActiveView());
    if (!view) return;
    view->ModifyStyle(0, LVS_REPORT);
    CListCtrl& list = view->GetListCtrl();
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Info", LVCFMT_LEFT, 100);
    ListHost::Fill(&list, rows, nullptr);
  }
  ~ListViewFrame() {
    if (frame) frame->DestroyWindow();
  }
};

void Pump() {
  DWORD until = ::GetTickCount() + 300;
  MSG msg;
  while (::GetTickCount() < until && ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return;
    AfxPumpMessage();
  }
}

void Key(CWnd* w, UINT vk) {
  w->PostMessage(WM_KEYDOWN, vk, 1);
  Pump();
  w->UpdateWindow();
}

Sheet PageOf(HENHMETAFILE h) {
  Recording r;
  r.sheets.emplace_back();
  r.open = true;
  ::EnumEnhMetaFile(nullptr, h, ReadRecord, &r, nullptr);
  return r.sheets[0];
}

}  // namespace

TEST(ListViewExTest, PrintsPagesInOrderAndPreviewsThroughTheBar) {
  SetPrintFont(nullptr);
  ListViewFrame lv(300);
  ASSERT_NE(nullptr, lv.view);
  CListCtrl& list = lv.view->GetListCtrl();
  int V = 0;  // rows of a page printed by the view (the whole sheet, no margins)
  {
    // Pages 1 to 3 printed one after the other by the view: each sheet goes on where the
    // previous one stopped, as the job alone counts its rows.
    CMetafilePrinter printer;
    theApp.from = 1;
    theApp.to = 3;
    lv.view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    theApp.from = theApp.to = 0;
    Recording r = printer.Finish();
    ASSERT_EQ(3u, r.sheets.size());
    V = (int)r.sheets[0].Rows().size();
    ASSERT_GT(V, 5);
    for (int i = 0; i < 3; i++) {
      std::vector<std::string> rows = r.sheets[(size_t)i].Rows();
      ASSERT_EQ((size_t)V, rows.size()) << "sheet " << i;
      for (int k = 0; k < V; k++) EXPECT_EQ(RowText(i * V + k), rows[(size_t)k]) << "sheet " << i;
    }
  }
  // Three pages for the preview.
  list.DeleteAllItems();
  ListHost::Fill(&list, 2 * V + 2, nullptr);
  // The preview with the library's bar.
  CMetafilePrinter printer;
  HACCEL own = lv.frame->m_hAccelTable;
  ASSERT_TRUE(DoPrintPreviewEx(lv.view));
  CPreviewViewEx* pv = DYNAMIC_DOWNCAST(CPreviewViewEx, lv.frame->GetActiveView());
  ASSERT_NE(nullptr, pv);
  {
    // The preview keys (Wine hands out a new handle for each load: compare the entries).
    HACCEL keys = ::LoadAcceleratorsA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_PREVIEW_ACCEL));
    ACCEL want[16], got[16];
    int nWant = ::CopyAcceleratorTableA(keys, want, 16), nGot = ::CopyAcceleratorTableA(lv.frame->m_hAccelTable, got, 16);
    ASSERT_EQ(7, nWant);
    ASSERT_EQ(nWant, nGot);
    for (int i = 0; i < nWant; i++) EXPECT_EQ(want[i].cmd, got[i].cmd) << i;
  }
  CWnd* bar = lv.frame->GetDlgItem(AFX_IDW_PREVIEW_BAR);
  ASSERT_NE(nullptr, bar);
  static const UINT buttons[8] = {58116, 25303, 58115, 58114, 25304, 58113, 58117, 58118};
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  for (int i = 0; i < 8; i++) {
    CxBitmapButton* b = dynamic_cast<CxBitmapButton*>(CWnd::FromHandlePermanent(::GetDlgItem(bar->m_hWnd, (int)buttons[i])));
    ASSERT_NE(nullptr, b) << buttons[i];
    EXPECT_NE(nullptr, b->GetBitmap(0)->m_hObject) << buttons[i];
  }
  EXPECT_EQ(25305u, pv->m_nNumPageImage) << "one page shown: the one-page images";
  pv->UpdateWindow();
  lv.frame->UpdateWindow();
  int colours = SaveWindowBitmap(lv.frame->m_hWnd, "uilib_preview.bmp");
  EXPECT_GE(colours, 4);

  // End on a list of unknown length: one page per press until the end test fixes the count.
  EXPECT_EQ(0xFFFFu, pv->m_pPreviewInfo->GetMaxPage());
  Key(pv, VK_END);
  EXPECT_EQ(2u, pv->m_nCurrentPage);
  Key(pv, VK_END);
  EXPECT_EQ(3u, pv->m_nCurrentPage);
  EXPECT_EQ(3u, pv->m_pPreviewInfo->GetMaxPage()) << "the last row was shown on page 3";
  Key(pv, VK_END);
  EXPECT_EQ(3u, pv->m_nCurrentPage);
  // A jump straight to page 3 shows the rows the job alone prints there.
  Key(pv, VK_HOME);
  EXPECT_EQ(1u, pv->m_nCurrentPage);
  pv->SetCurrentPage(3, TRUE);
  pv->UpdateWindow();
  ASSERT_NE(nullptr, pv->GetPageMetafile(0));
  std::vector<std::string> third = {RowText(2 * V), RowText(2 * V + 1)};
  EXPECT_EQ(third, PageOf(pv->GetPageMetafile(0)).Rows());
  // The one/two-page button swaps its images.
  pv->SetCurrentPage(1, TRUE);
  lv.frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(2u, pv->m_nPages);
  EXPECT_EQ(25307u, pv->m_nNumPageImage);
  lv.frame->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_NUMPAGE);
  bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_EQ(25305u, pv->m_nNumPageImage);
  // Escape closes the preview: the list view and the frame's own keys are back.
  Key(pv, VK_ESCAPE);
  EXPECT_EQ(lv.view, lv.frame->GetActiveView());
  EXPECT_EQ(own, lv.frame->m_hAccelTable);
  EXPECT_EQ(nullptr, lv.frame->GetDlgItem(AFX_IDW_PREVIEW_BAR));
  EXPECT_TRUE(lv.view->IsWindowVisible());
}
