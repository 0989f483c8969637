// dunmere_doc.cpp - the Dunmere document (see dunmere_doc.h): opening a collection or a
// folder, grouping a collection's records by TYPE and SUBTYPE, the picture name and the title
// suffix, and the few application values the browser reads.
#include "dunmere_doc.h"

#include <limits.h>
#include <string.h>

#include "app.h"
#include "profile_store.h"
#include "uihelpers.h"

// ---------------------------------------------------------------------------------------------
// Groups.

CDunmereGroup::~CDunmereGroup() {
  for (INT_PTR i = 0; i < m_subgroups.GetSize(); i++) delete GetSubgroup((int)i);
  m_subgroups.RemoveAll();
}

const CUIntArray* dunmere_hint_records(CObject* hint) {
  if (CDunmereGroup* group = dynamic_cast<CDunmereGroup*>(hint)) return &group->m_records;
  if (CDunmereSubgroup* sub = dynamic_cast<CDunmereSubgroup*>(hint)) return &sub->m_records;
  return nullptr;
}

void dunmere_free_groups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); i++) delete (CDunmereGroup*)groups[i];
  groups.RemoveAll();
}

namespace {

// The first entry whose name equals the text without regard to case; -1 when none does.
// The last match is tried first: records of one type usually come together.
template <class T>
int FindByName(const CPtrArray& items, const CString& name, int hint) {
  if (hint >= 0 && hint < items.GetSize() && ((T*)items[hint])->m_strName.CompareNoCase(name) == 0) {
    // Only the first match counts: an earlier entry cannot equal it, since names are unique
    // without regard to case.
    return hint;
  }
  for (INT_PTR i = 0; i < items.GetSize(); i++)
    if (((T*)items[i])->m_strName.CompareNoCase(name) == 0) return (int)i;
  return -1;
}

}  // namespace

int dunmere_group_records(CGameTable* table, CPtrArray& groups, CDunmereSubgroup& all) {
  all.m_records.RemoveAll();
  all.m_strName.Empty();
  all.m_pParent = nullptr;
  if (!table || !table->IsOpen()) return 0;
  // Walked through its record list, the indices are list indices even when deleted records
  // lie between the ones shown (without it they would be record numbers, and "All"'s 0 .. n - 1
  // would name the wrong records).
  if (table->m_bUseList && !table->IsListed()) table->BuildRecordList();
  // Only TYPE and SUBTYPE are read during the walk.
  int saved[GC_FIELD_COUNT];
  table->SaveColumns(saved, 1);
  table->SetColumn(GC_TYPE_SUBTYPE, 1);
  int count = 0, lastGroup = -1;
  for (int ok = table->Go(INT_MIN); ok && !table->IsAtEnd(); ok = table->Go(1)) {
    const int index = table->GetIndex();
    if (index < 0) break;
    const CString& type = table->m_record.m_strType;
    const CString& subtype = table->m_record.m_strSubtype;
    int g = FindByName<CDunmereGroup>(groups, type, lastGroup);
    if (g < 0) {
      CDunmereGroup* made = new CDunmereGroup;
      made->m_strName = type;
      made->m_records.SetSize(0, 64);
      g = (int)groups.Add(made);
    }
    lastGroup = g;
    CDunmereGroup* group = (CDunmereGroup*)groups[g];
    int s = FindByName<CDunmereSubgroup>(group->m_subgroups, subtype, -1);
    if (s < 0) {
      CDunmereSubgroup* made = new CDunmereSubgroup;
      made->m_strName = subtype;
      made->m_pParent = group;
      made->m_records.SetSize(0, 64);
      s = (int)group->m_subgroups.Add(made);
    }
    group->GetSubgroup(s)->m_records.Add((UINT)index);
    group->m_records.Add((UINT)index);
    count++;
  }
  table->RestoreColumns(saved);
  all.m_records.SetSize(count);
  for (int i = 0; i < count; i++) all.m_records[i] = (UINT)i;
  return count;
}

CString dunmere_picture_file_stem(LPCSTR text) {
  CString name = text ? text : "";
  if (name.IsEmpty()) return name;
  for (int i = 0; i < name.GetLength();) {
    LPCSTR s = name;
    LPCSTR bad = FindInvalidFileNameChar(s + i, TRUE, 1);
    if (!bad || !*bad) break;
    // A leading blank counts only at the very start of the name.
    const int at = (int)(bad - s);
    if (name[at] == ' ' && at != 0) {
      i = at + 1;
      continue;
    }
    name.SetAt(at, '_');
    i = at + 1;
  }
  return name;
}

// ---------------------------------------------------------------------------------------------
// The document.

IMPLEMENT_DYNCREATE(CDunmereDoc, CDocument)

CDunmereDoc::CDunmereDoc() : m_nMode(DUNMERE_NOTHING) {}

CDunmereDoc::~CDunmereDoc() {
  DeleteContents();
  m_collection.Close();
}

void CDunmereDoc::DeleteContents() {
  dunmere_free_groups(m_groups);
  m_all.m_strName.Empty();
  m_all.m_records.RemoveAll();
}

namespace {

// A path naming a collection's database stands for the folder that holds it.
CString DocumentPath(LPCSTR given) {
  CString path = given ? given : "";
  static const char kDatabase[] = "tarnbox.dbf";
  const int cut = path.GetLength() - (int)strlen(kDatabase);
  if (cut > 0 && path.Mid(cut).CompareNoCase(kDatabase) == 0 && (path[cut - 1] == '\\' || path[cut - 1] == '/')) {
    path = path.Left(cut - 1);
    if (path.GetLength() == 2 && path[1] == ':') path += '\\';
  }
  return path;
}

}  // namespace

void CDunmereDoc::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  CDocument::SetPathName(DocumentPath(lpszPathName), bAddToMRU);
  m_strBaseTitle = GetTitle();
}

BOOL CDunmereDoc::OnOpenDocument(LPCSTR lpszPathName) {
  DeleteContents();
  m_collection.Close();
  const CString path = DocumentPath(lpszPathName);
  BOOL result = FALSE;
  fs_context* context = dunmere_work_context();
  const int opened = context && m_collection.Open(context, path, nullptr, 0);
  if (opened && m_collection.m_nKind == PACKAGE_COLLECTION && !m_collection.m_table.IsOpen() &&
      m_collection.m_pMemFS) {
    // The copy is opened read-only, which the engine refuses for a table without records;
    // opened for update (it lives in memory) an empty table opens and a broken one still fails.
    m_collection.m_table.OpenListed("tarnbox.dbf", &m_collection.m_io, 0, 0);
  }
  if (opened && m_collection.m_nKind == PACKAGE_COLLECTION && m_collection.m_table.IsOpen()) {
    m_nMode = DUNMERE_COLLECTION;
    dunmere_group_records(&m_collection.m_table, m_groups, m_all);
    result = TRUE;
  } else {
    // A collection whose database does not open counts as no collection.
    m_collection.Close();
    m_nMode = DUNMERE_FOLDER;
    result = IsDirectory(path);
  }
  if (result) SetPathName(path);
  return result;
}

void CDunmereDoc::SetTitleSuffix(LPCSTR text) {
  m_strTitleSuffix = text ? text : "";
  if (m_strBaseTitle.IsEmpty() || m_strTitleSuffix.IsEmpty()) return;
  CString title;
  title.Format("%s - %s", (LPCSTR)m_strBaseTitle, (LPCSTR)m_strTitleSuffix);
  SetTitle(title);
}

void CDunmereDoc::SetPictureName(CView* pSender, LPCSTR text) {
  CString name = dunmere_picture_file_stem(text);
  if (name.CompareNoCase(m_picture.m_strName) == 0) return;
  m_picture.m_strName = name;
  UpdateAllViews(pSender, DUNMERE_HINT_PICTURE, &m_picture);
}

// ---------------------------------------------------------------------------------------------
// The application's values.

fs_context* dunmere_work_context() {
  CApp* app = dynamic_cast<CApp*>(AfxGetApp());
  return app ? app->m_pWorkFolder : nullptr;
}

CString dunmere_work_folder() {
  CApp* app = dynamic_cast<CApp*>(AfxGetApp());
  return app ? app->GetWorkFolder() : CString();
}

CString dunmere_screenshot_folder() {
  CApp* app = dynamic_cast<CApp*>(AfxGetApp());
  return app ? app->m_strScreenShotFolder : CString();
}

BOOL dunmere_screenshot_enabled() {
  CApp* app = dynamic_cast<CApp*>(AfxGetApp());
  return app ? app->m_bScreenShot : FALSE;
}

BOOL dunmere_open_maximised() {
  CApp* app = dynamic_cast<CApp*>(AfxGetApp());
  return app ? app->m_cmdInfo.m_bMax : FALSE;
}

HKEY dunmere_settings_key() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetSectionKey(settings_keys[SK_DUNMERE]) : nullptr;
}

profile_store* dunmere_open_settings() {
  HKEY key = dunmere_settings_key();
  if (!key) return nullptr;
  profile_store* store = profile_open_key(key);
  if (!store) ::RegCloseKey(key);
  return store;
}

void dunmere_set_game_title(LPCSTR title) {
  if (CApp* app = dynamic_cast<CApp*>(AfxGetApp())) app->m_strGameTitle = title ? title : "";
}
