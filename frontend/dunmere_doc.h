// dunmere_doc.h - the Dunmere browser's document: one collection of games grouped by TYPE and
// SUBTYPE, or one plain folder.  CDunmereDoc owns the collection through which the views read
// records, the groups the tree shows, the "All" group, the name of the picture to show and the
// window title; its views talk to each other only through its update hints.  The grouping is a
// plain function over a game table (dunmere_group_records), so it runs without windows.  The
// few values the browser takes from the application (work file system, screenshot folder and
// flag, the settings sections, the max option) are read through the dunmere_* calls below.
// Created by the browser's document template (dunmere_views.h); user-interface thread only.
// Implemented in dunmere_doc.cpp.
#ifndef TARNBOX_DUNMERE_DOC_H
#define TARNBOX_DUNMERE_DOC_H

#include <afxwin.h>
#include <afxcoll.h>

#include "packages.h"

struct profile_store;

// Update hints of the browser's views.
enum {
  DUNMERE_HINT_SHOW = '{',     // show this group, subgroup or "All" (collection) or this path (folder)
  DUNMERE_HINT_PICTURE = '|',  // show the picture of the document's picture name
  DUNMERE_HINT_STYLE = '}',    // take the frame's font and colours again
};

// Document modes.
enum { DUNMERE_NOTHING = -1, DUNMERE_FOLDER = 0, DUNMERE_COLLECTION = 1 };

class CDunmereGroup;

// A subgroup (one SUBTYPE inside a TYPE), also the shape of the "All" group: a name and the
// list indices of its records, in table order.
class CDunmereSubgroup : public CObject {
 public:
  CDunmereSubgroup() : m_pParent(nullptr) {}
  CString m_strName;
  CUIntArray m_records;
  CDunmereGroup* m_pParent;  // null for "All"
};

// A group (one TYPE): its name, the list indices of all its records and its subgroups (owned).
class CDunmereGroup : public CObject {
 public:
  CDunmereGroup() : m_dwReserved(0) {}
  ~CDunmereGroup() override;
  CString m_strName;
  CUIntArray m_records;
  DWORD m_dwReserved;
  CPtrArray m_subgroups;  // CDunmereSubgroup*
  CDunmereSubgroup* GetSubgroup(int i) const { return (CDunmereSubgroup*)m_subgroups[i]; }
};

// The record indices of a group or subgroup passed with hint '{' (both begin with the name and
// the indices); null for anything else.
const CUIntArray* dunmere_hint_records(CObject* hint);

// Walks the table in list order from its first record and puts each record's list index into
// the group of its TYPE and that group's subgroup of its SUBTYPE (both found without regard to
// case, made in order of first appearance, named as first written); all receives 0 .. n - 1.
// groups must be empty (CDunmereGroup*, owned by the caller: dunmere_free_groups).  A closed
// table gives no groups.  Answers the number of records walked.
int dunmere_group_records(CGameTable* table, CPtrArray& groups, CDunmereSubgroup& all);
void dunmere_free_groups(CPtrArray& groups);

// The picture name the hint '|' passes.
class CDunmerePictureName : public CObject {
 public:
  CString m_strName;
};

class CDunmereDoc : public CDocument {
  DECLARE_DYNCREATE(CDunmereDoc)
 public:
  CDunmereDoc();
  ~CDunmereDoc() override;

  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  // A collection's "tarnbox.dbf" stands for its folder here too: the document template sets
  // the path it was given after OnOpenDocument.
  void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE) override;
  void DeleteContents() override;
  // Stores the suffix; with a base title the title becomes "<base> - <suffix>".
  void SetTitleSuffix(LPCSTR text);
  // Stores the text with every character not allowed in a file name replaced by '_'; when it
  // differs (without regard to case) from the stored name, every view but the sender gets '|'.
  void SetPictureName(CView* pSender, LPCSTR text);
  CDunmereGroup* GetGroup(int i) const { return (CDunmereGroup*)m_groups[i]; }

  int m_nMode;
  CPtrArray m_groups;  // CDunmereGroup*, owned
  CDunmereSubgroup m_all;
  CDunmerePictureName m_picture;
  CGameCollection m_collection;
  CString m_strBaseTitle;
  CString m_strTitleSuffix;
};

// The text with every character not allowed in a file name replaced by '_'.
CString dunmere_picture_file_stem(LPCSTR text);

// What the browser takes from the application.
fs_context* dunmere_work_context();
CString dunmere_work_folder();
CString dunmere_screenshot_folder();
BOOL dunmere_screenshot_enabled();
BOOL dunmere_open_maximised();
// The registry store of the section "Dunmere" (closed by the caller); null without one.
profile_store* dunmere_open_settings();
// The registry key of the section "Dunmere" (closed by the caller); null without one.
HKEY dunmere_settings_key();
// The application's title of the game being run.
void dunmere_set_game_title(LPCSTR title);

#endif
