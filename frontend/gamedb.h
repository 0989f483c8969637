// The game database: CGameRecord (the sixteen fields of one game), the table cursors over the
// dBase engine (CDbfTable, CDbfListTable with its filtered record list, CGameTable with its
// record buffer and column flags), column sorting and the empty "tarnbox.dbf" template.
// Used by the package reader, the game-list and run pages, the Dunmere document and the batch
// converter; the engine itself is platform/dbase (dbkit).
#pragma once

#include <afx.h>
#include <stdint.h>

#include "vennkit.h"

// Column numbers: the order of the game list's labels (string 1193).
enum GameColumn {
  GC_TITLE = 0,
  GC_COMPANY = 1,
  GC_YEAR = 2,
  GC_LANGUAGE = 3,
  GC_TYPE = 4,
  GC_SUBTYPE = 5,
  GC_SIZE = 6,
  GC_DISKS = 7,
  GC_TITLESCREEN = 8,
  GC_CHEAT = 9,
  GC_PROTECTED = 10,
  GC_TARNWICK = 11,
  GC_PROBLEMS = 12,
  GC_UPLOADED = 13,
  GC_COMMENTS = 14,
  GC_DEVELOPER = 15,
  GC_NONE = 16,
  GC_TYPE_SUBTYPE = 17,   // type and subtype together, labelled "Type"
  GC_FIELD_COUNT = 16,    // columns 0..15 are fields of the table
  GC_COLUMN_COUNT = 18,
};

// The label of a column (string 1193, one label per line); empty for a bad column.
CString GameColumnLabel(int column);

// The name of a collection's game database, "tarnbox.dbf".
extern const char kGameDbName[];

// Size of the empty table "tarnbox.dbf" that the program carries (header, no records, end byte).
enum { GAMEDB_TEMPLATE_SIZE = 546 };
// Fills `out` with the empty template: version 0x03, date 103-12-15, the sixteen fields, the
// language-driver byte 0x58.  Stored collections rely on that byte (their text is OEM all the
// same), so it is kept.
void GameDbTemplate(uint8_t out[GAMEDB_TEMPLATE_SIZE]);
// Writes the template as `name` through `io` (null: the C library streams).  Non-zero on success.
int WriteGameDbTemplate(const char* name, const stream_table* io);

// Natural text comparison: runs of digits compare by value (game9 before game10), other
// characters one by one, without regard to case when asked.
int CompareGameText(const char* a, const char* b, int no_case);

class CGameRecord {
 public:
  CGameRecord();

  void Clear();
  // Display text of a column.
  CString ColumnText(int column) const;
  // Sixteen "label:tabs text" lines, one per field column.
  CString ToText() const;
  // Fills the record from the twelve values of a parsed "file_id.diz" (null: missing), in the
  // order title, company, year, language, type, subtype, title screen, cheat, protected,
  // problems, uploaded, comments.
  void FromDiz(const char* const values[12]);

  CString m_strTitle;
  int m_nYear;
  int m_nSize;
  int m_nDisks;
  CString m_strCompany;
  CString m_strLanguage;
  CString m_strType;
  CString m_strSubtype;
  int m_bTitleScreen;
  int m_bCheat;
  int m_bProtected;
  int m_bTarnwick;
  CString m_strProblems;
  CString m_strUploaded;
  CString m_strComments;
  CString m_strDeveloper;
};

// A cursor over one table of the engine.  Results: non-zero for success, 0 for failure.
class CDbfTable {
 public:
  CDbfTable();
  virtual ~CDbfTable();
  // A cursor owns its engine table (and a list table its record list): never copied.
  CDbfTable(const CDbfTable&) = delete;
  CDbfTable& operator=(const CDbfTable&) = delete;

  // Opens the table by name through `io` (null: the C library streams), read-only when `flag`
  // is set; with the flag a table without records fails.  Positions on the first record.
  virtual int Open(LPCSTR name, const stream_table* io, int flag);
  virtual void Close();
  // INT_MIN: first record, INT_MAX: last, otherwise the engine's skip (honours the filter).
  virtual int Skip(int n);

  int IsOpen() const { return m_hTable >= 0; }
  // Makes this table the engine's selected one; non-zero when it is open.
  int Select() const;

  int m_hTable;
};

// A table whose records are listed through a filter; the list holds the 0-based numbers of the
// records that pass, in table order.
class CDbfListTable : public CDbfTable {
 public:
  CDbfListTable();
  ~CDbfListTable() override;

  void Close() override;
  int Skip(int n) override { return Go(n); }
  // Without a record list as Skip; with one in list order (INT_MIN: index 0, INT_MAX: the last).
  virtual int Go(int n);
  // Open, install the record filter, and build the list now when asked.
  virtual int OpenListed(LPCSTR name, const stream_table* io, int build_now, int flag);
  virtual int Reserved() { return 0; }
  // Called for each record the table is moved to through its list or filter.
  virtual void OnRecord() {}
  // A record is accepted when it is not deleted; an accepted record goes to OnRecord.
  virtual int Accept();

  int GoToIndex(int i);
  int GetIndex();
  int BuildRecordList();
  int IsListed() const { return m_pRecordList != nullptr; }

  int m_bUseList;
  int m_bPositioned;
  int* m_pRecordList;
  int m_nRecordCount;

 private:
  void FreeList();
};

// The engine's record filter for a CDbfListTable (the argument): non-zero skips the record.
int dbf_filter_callback(void* table);

class CGameTable : public CDbfListTable {
 public:
  CGameTable();

  void OnRecord() override;
  // Moves the buffer into the current record (write) or the record into the buffer (read),
  // for the columns whose flag is set, by field name.  Non-zero when every field went through.
  int Transfer(int write);
  // Appends a record (blank or a copy of the current one) and clears the buffer.
  int NextRecord(int blank);
  // Writes the buffer as the current record and flushes the table.
  int WriteRecord();
  int IsAtEnd();

  // Column flags (a column whose flag is 0 is neither read nor written).
  void SaveColumns(int saved[GC_FIELD_COUNT], int clear);
  void RestoreColumns(const int saved[GC_FIELD_COUNT]);
  // Column 17 sets the type and subtype flags.
  void SetColumn(int column, int flag);

  // Sorting a list of list indices by two columns, in place (ascending or descending); the flags
  // are restricted to the two key columns meanwhile.
  int CompareIndices(int a, int b, int key1, int key2);
  void SortIndices(int* indices, int count, int key1, int key2, int ascending);

  CGameRecord m_record;
  int m_bColumns[GC_FIELD_COUNT];
  int m_bAutoRead;
};
