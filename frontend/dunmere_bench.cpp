// Benchmark of the browser (labels bench and long, not a timed test): a generated collection of
// 10,000 games opened in the browser until its list holds "All"'s items, best of five, and the
// grouping of its table alone, best of five.  Prints "open_ms=", "group_ms=" and the record
// count; dunmere_bench.sh sets them against dbfread reading the same table.
#include <stdio.h>
#include <windows.h>

#include <string>

#include "app.h"
#include "dbkit.h"
#include "dunmere_views.h"
#include "uihelpers.h"

namespace {

class CBenchApp : public CApp {
 public:
  int DoMessageBox(LPCSTR prompt, UINT, UINT) override {
    fprintf(stderr, "message: %s\n", prompt);
    return IDOK;
  }
};

CBenchApp theApp;

void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

double Now() {
  LARGE_INTEGER f, c;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&c);
  return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: dunmere_bench <collection zip>\n");
    return 2;
  }
  AfxWinInit(::GetModuleHandleA(nullptr), nullptr, (LPSTR) "", SW_SHOW);
  dbk_start(10, 10, 12, 3000, 0xFC00);
  theApp.m_pWorkFolder = fs_open_context(nullptr);
  SetRegistryKeyAndProfile(&theApp, "Dadavari", "V96.00.00");
  theApp.RegisterDunmereTemplate();
  double best_open = 1e30, best_group = 1e30;
  int count = 0;
  for (int run = 0; run < 5; run++) {
    theApp.m_pMainWnd = nullptr;
    const double start = Now();
    CDunmereDoc* doc = (CDunmereDoc*)theApp.OpenDocumentFile(argv[1]);
    CFrame* frame = DYNAMIC_DOWNCAST(CFrame, theApp.m_pMainWnd);
    if (!doc || !frame) {
      fprintf(stderr, "the collection did not open\n");
      return 1;
    }
    CTreeCtrl& tree = ((CCpcTreeView*)frame->m_wndSplitter.GetPane(0, 0))->GetTreeCtrl();
    HTREEITEM all = nullptr;
    for (HTREEITEM i = tree.GetRootItem(); i; i = tree.GetNextSiblingItem(i))
      if (tree.GetItemText(i) == "All") all = i;
    tree.SelectItem(all);
    Pump();
    count = frame->GetListView()->GetListCtrl().GetItemCount();
    const double open = Now() - start;
    if (open < best_open) best_open = open;
    const double g0 = Now();
    CPtrArray groups;
    CDunmereSubgroup every;
    dunmere_group_records(&doc->m_collection.m_table, groups, every);
    const double group = Now() - g0;
    dunmere_free_groups(groups);
    if (group < best_group) best_group = group;
    frame->SendMessage(WM_CLOSE);
    Pump();
  }
  ::RegDeleteTreeA(HKEY_CURRENT_USER, (std::string("Software\\Dadavari\\") + theApp.m_pszAppName + "\\V96.00.00").c_str());
  printf("records=%d\nopen_ms=%.1f\ngroup_ms=%.1f\n", count, best_open, best_group);
  fs_close_context(&theApp.m_pWorkFolder);
  dbk_stop();
  return count == 10000 ? 0 : 1;
}
