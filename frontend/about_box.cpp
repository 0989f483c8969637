// about_box.cpp - the about sheet and its page (see about_box.h).  The credit lines of the
// compression and picture libraries are made from the texts those libraries carry, so they
// always name the versions linked in.
#include "about_box.h"

#include <png.h>
#include <zlib.h>

#include "uihelpers.h"

extern "C" {
extern const char unz_copyright[];      // minizip's notice (unzip.c)
extern const char deflate_copyright[];  // zlib's notices (deflate.c, inftrees.c)
extern const char inflate_copyright[];
}

// Lets the sheet be built by RUNTIME_CLASS(CAboutPropertySheet)->CreateObject() through its
// argument-free constructor. It also supplies the class record that the page's DYNAMIC_DOWNCAST in
// OnSetActive tests.
IMPLEMENT_DYNCREATE(CAboutPropertySheet, CxPropertySheet)

// Posted by the page on activation: the wizard's button request is itself posted, so the
// buttons are hidden after it has shown them.
static const UINT WM_ABOUT_HIDE_BUTTONS = WM_APP + 0x145;

BEGIN_MESSAGE_MAP(CAboutPropertySheet, CxPropertySheet)
  ON_MESSAGE(WM_ABOUT_HIDE_BUTTONS, OnHideButtons)
END_MESSAGE_MAP()

LRESULT CAboutPropertySheet::OnHideButtons(WPARAM, LPARAM) {
  HideWizardButtons();
  return 0;
}

namespace {

const char kHomePage[] = "http://www.tarnwick.example/";

// The visited flags of the acknowledgements, kept for the whole run.
int g_ackVisited[ABOUT_ACK_COUNT];
int g_homeVisited[1];

// One line of a library's notice: surrounding blanks cut, line ends made blanks.
CString NoticeLine(const char* text) {
  // A null notice counts as an empty one.
  CString s = text ? text : "";
  s.Replace("\r", "");
  // Carriage returns are gone by now, so a CR LF pair leaves one blank. The loop after this
  // repeats because a single pass only halves a run: four blanks become two, then one.
  s.Replace('\n', ' ');
  while (s.Find("  ") >= 0) s.Replace("  ", " ");
  s.TrimLeft();
  s.TrimRight();
  return s;
}

// One acknowledgement: target is the first line of the list entry, title the optional second. A
// null title means that the entry has no second line or that GetAckText makes it.
struct StaticAck {
  const char* target;
  const char* title;
};

// Entries 0 to 4 and 8, 9; the library entries 5 to 7 are made at run time.
const StaticAck kStaticAcks[ABOUT_ACK_COUNT] = {
    {"Acknowledgments:", nullptr},
    {"http://www.tarnwick.example/orvane/", "Orvane: the built-in Windows emulator"},
    {"http://www.tarnwick.example/solvind32/", "Solvind32: the built-in SDL emulator"},
    {"http://www.tarnwick.example/protext/", "The Protext suite of ROMs"},
    {"http://www.tarnwick.example/roms/", "The CPC firmware and BASIC ROMs, property of their makers"},
    {"https://www.winimage.com/zLibDll/minizip.html", nullptr},
    {"https://zlib.net/", nullptr},
    {"http://www.libpng.org/pub/png/libpng.html", nullptr},
    {"http://www.tarnwick.example/pixielib/", "PixieLib: window hooks and helpers"},
    {"https://upx.github.io/", "UPX: the executable packer"},
};

// Reads the link time from the module's headers in memory, as a module handle is the address where
// its image is mapped. Gives 0 for a null handle or when either signature does not match.
DWORD LinkTimeStamp(HMODULE module) {
  const BYTE* base = (const BYTE*)module;
  const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
  if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return 0;
  // e_lfanew counts bytes from the start of the image, so it is added to the byte pointer and not
  // to dos.
  const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
  return nt->Signature == IMAGE_NT_SIGNATURE ? nt->FileHeader.TimeDateStamp : 0;
}

}  // namespace

// Joins target and title with a newline. Entry 0 has no title and stays a single line; entry 5
// becomes its target, a newline and "zip/" with minizip's notice. An index outside 0 to 9 gives an
// empty text.
CString CAboutPropertyPage::GetAckText(int nIndex) {
  if (nIndex < 0 || nIndex >= ABOUT_ACK_COUNT) return "";
  CString title;
  switch (nIndex) {
    case 5:
      title = "zip/" + NoticeLine(unz_copyright);
      break;
    case 6:
      title = NoticeLine(deflate_copyright) + ", " + NoticeLine(inflate_copyright);
      break;
    case 7:
      // libpng needs no read or write structure to return its notice, so null is passed.
      title = NoticeLine(png_get_copyright(nullptr));
      break;
    default:
      title = kStaticAcks[nIndex].title ? kStaticAcks[nIndex].title : "";
      break;
  }
  CString text = kStaticAcks[nIndex].target;
  if (!title.IsEmpty()) text += "\n" + title;
  return text;
}

// Expects a fresh list: it adds its column and three rows without clearing what is there. A null
// module stands for the running program.
void CAboutPropertyPage::FillVersionList(CListCtrl* pList, HMODULE hModule) {
  if (!hModule) hModule = AfxGetInstanceHandle();
  CRect client;
  pList->GetClientRect(&client);
  int width = client.Width() - 1;
  pList->InsertColumn(0, "", LVCFMT_LEFT, width);
  pList->InsertItem(0, GetModuleVersionStringStr(hModule, "LegalCopyright"));
  // Starts empty, so that a failed query gives a blank row instead of stray bytes.
  char path[MAX_PATH] = "";
  ::GetModuleFileNameA(hModule, path, sizeof(path));
  {
    // The width is measured in the list's own font, since a new device context starts with the
    // system font. The old font goes back before the block's end releases the context.
    CClientDC dc(pList);
    CFont* old = dc.SelectObject(pList->GetFont());
    CompactTextToWidth(&dc, path, (int)sizeof(path), width);
    dc.SelectObject(old);
  }
  pList->InsertItem(1, path);
  CString when;
  when.Format("Link time: %s", (LPCSTR)FormatLinkTime(LinkTimeStamp(hModule)));
  pList->InsertItem(2, when);
}

CAboutPropertyPage::CAboutPropertyPage() : CxPropertyPage(IDD_ABOUT_PAGE), m_home(g_homeVisited), m_acks(g_ackVisited) {}

void CAboutPropertyPage::DoDataExchange(CDataExchange* pDX) {
  CxPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ABOUT_HOME, m_home);
  DDX_Control(pDX, IDC_ABOUT_ACKS, m_acks);
  DDX_Control(pDX, IDC_ABOUT_VERSIONS, m_versions);
}

BOOL CAboutPropertyPage::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the three list members to their controls.
  // Filling them has to wait until it returns.
  BOOL result = CxPropertyPage::OnInitDialog();
  HMODULE module = AfxGetInstanceHandle();
  FillVersionList(&m_versions, module);

  char product[128] = "";
  ::LoadStringA(module, 57344, product, sizeof(product));
  UiDllVersion version;
  InitDllVersion(&version);
  CString number;
  // When the version cannot be read, number stays empty and the line shows no digits after
  // "Version".
  if (GetModuleDllVersion(module, &version))
    number.Format("%d.%d.%d", (int)version.dwMajorVersion, (int)version.dwMinorVersion, (int)version.dwBuildNumber);
  CString home;
  home.Format("%s\n%s Version %s%s%s", kHomePage, product, (LPCSTR)number, "", "");
  m_home.ResetContent();
  m_home.AddLink(home, 1);
  m_home.SetCurSel(0);

  m_acks.m_pVisited = g_ackVisited;
  m_acks.m_bIndent = TRUE;
  m_acks.ResetContent();
  // The heading is added with 0, which makes it plain text; entries 1 to 9 are added with 1 as
  // links. The selection then starts at 1, the first real link.
  for (int i = 0; i < ABOUT_ACK_COUNT; i++) m_acks.AddLink(GetAckText(i), i == 0 ? 0 : 1);
  m_acks.SetCurSel(1);

  SetDlgItemText(IDC_ABOUT_ORVANE, "Orvane 1.0, the built-in Windows emulator, runs inside this program.");
  SetDlgItemText(IDC_ABOUT_SOLVIND, "Solvind32 1.0, the built-in SDL emulator, runs inside this program.");
  SetDlgItemText(IDC_ABOUT_ROMS,
                 "The CPC firmware and BASIC ROMs remain their makers' property; this program holds only the ROM "
                 "images supplied when it was built.");
  return result;
}

// AddPage keeps only the pointer, so the page must live as long as the sheet and is freed in the
// destructor.
CAboutPropertySheet::CAboutPropertySheet() : CxPropertySheet("About"), m_pPage(new CAboutPropertyPage) {
  AddPage(m_pPage);
  SetWizardMode();
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

CAboutPropertySheet::~CAboutPropertySheet() { delete m_pPage; }

// Buttons that do not exist are passed over and hiding twice does no harm, so this can be called
// at start, on activation and from the posted message.
void CAboutPropertySheet::HideWizardButtons() {
  static const int kHidden[] = {IDOK, 12325, 12323, 12324};
  for (int id : kHidden)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
}

BOOL CAboutPropertyPage::OnSetActive() {
  BOOL result = CxPropertyPage::OnSetActive();
  // Under a parent of another class the cast gives null and no buttons are touched.
  if (CAboutPropertySheet* sheet = DYNAMIC_DOWNCAST(CAboutPropertySheet, GetParent())) {
    sheet->HideWizardButtons();
    sheet->PostMessage(WM_ABOUT_HIDE_BUTTONS);
  }
  return result;
}

BOOL CAboutPropertySheet::OnInitDialog() {
  BOOL result = CxPropertySheet::OnInitDialog();
  HideWizardButtons();
  SetCancelToClose();
  // Cancel is the button left visible, so the keyboard focus is put there.
  if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->SetFocus();
  return result;
}
