// The game database (see gamedb.h): game records, the table cursors over the dBase engine,
// field transfer with OEM/ANSI conversion, column sorting and the empty table template.
// Called by the package reader, the game-list and run pages, Dunmere and the batch converter.
#include "gamedb.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "dbkit.h"

// Reads, writes, lists and sorts game records held in a dBase table. Moving to a record through
// GoToIndex or the filter leads to OnRecord, which has Transfer copy the enabled columns into
// m_record; WriteRecord sends the buffer back the other way. The engine works on one selected
// table, so methods call Select before using it. OpenListed installs the filter before
// BuildRecordList collects the accepted record numbers, and from then on positions are list
// indices. Sorting borrows the same cursor, buffer and column flags.
const char kGameDbName[] = "tarnbox.dbf";

namespace {

// Labels of the columns, as string 1193 has them; used when the resource is not there.
const char* const kColumnLabels[GC_COLUMN_COUNT] = {
    "Title", "Company", "Year", "Language", "Type", "Subtype", "Size", "Disks",
    "Title screen", "Cheat mode", "Protected", "Tarnwick Format", "Problems", "Uploaded",
    "Comments", "Developer", "", "Type"};
const UINT kColumnLabelsId = 1193;

// Fields of "tarnbox.dbf" in file order.
struct TemplateField {
  const char* name;
  char type;
  uint8_t length;
};
const TemplateField kTemplateFields[GC_FIELD_COUNT] = {
    {"TITLE", 'C', 50},    {"COMPANY", 'C', 40},  {"YEAR", 'N', 4},      {"LANGUAGE", 'C', 20},
    {"TYPE", 'C', 30},     {"SUBTYPE", 'C', 30},  {"SIZE", 'N', 7},      {"DISKS", 'N', 2},
    {"TITLESCRN", 'L', 1}, {"CHEAT", 'L', 1},     {"PROTECTED", 'L', 1}, {"TARNWICK", 'L', 1},
    {"PROBLEMS", 'C', 50}, {"UPLOADED", 'C', 50}, {"COMMENTS", 'C', 50}, {"DEVELOPER", 'C', 50}};

// How a field moves between the table and the record.
enum FieldKind {
  FK_TEXT80,    // read into an 80-character buffer
  FK_TEXT255,   // read into a 255-character buffer, trailing white space cut
  FK_NUMBER,
  FK_YEAR,      // a number written only from 1900 on
  FK_LOGICAL,
};

// One row of the transfer: kind decides which member pointer is used, text for the two text kinds
// and number for the rest, and the other is null. The column must be below GC_FIELD_COUNT because
// it indexes m_bColumns.
struct TransferField {
  const char* name;
  int column;
  FieldKind kind;
  CString CGameRecord::*text;
  int CGameRecord::*number;
};

// Transfer order (the same for reading and writing).
const TransferField kTransfer[GC_FIELD_COUNT] = {
    {"TITLE", GC_TITLE, FK_TEXT80, &CGameRecord::m_strTitle, nullptr},
    {"YEAR", GC_YEAR, FK_YEAR, nullptr, &CGameRecord::m_nYear},
    {"COMPANY", GC_COMPANY, FK_TEXT80, &CGameRecord::m_strCompany, nullptr},
    {"TYPE", GC_TYPE, FK_TEXT80, &CGameRecord::m_strType, nullptr},
    {"SUBTYPE", GC_SUBTYPE, FK_TEXT80, &CGameRecord::m_strSubtype, nullptr},
    {"LANGUAGE", GC_LANGUAGE, FK_TEXT80, &CGameRecord::m_strLanguage, nullptr},
    {"COMMENTS", GC_COMMENTS, FK_TEXT255, &CGameRecord::m_strComments, nullptr},
    {"UPLOADED", GC_UPLOADED, FK_TEXT255, &CGameRecord::m_strUploaded, nullptr},
    {"TITLESCRN", GC_TITLESCREEN, FK_LOGICAL, nullptr, &CGameRecord::m_bTitleScreen},
    {"CHEAT", GC_CHEAT, FK_LOGICAL, nullptr, &CGameRecord::m_bCheat},
    {"PROTECTED", GC_PROTECTED, FK_LOGICAL, nullptr, &CGameRecord::m_bProtected},
    {"TARNWICK", GC_TARNWICK, FK_LOGICAL, nullptr, &CGameRecord::m_bTarnwick},
    {"PROBLEMS", GC_PROBLEMS, FK_TEXT255, &CGameRecord::m_strProblems, nullptr},
    {"SIZE", GC_SIZE, FK_NUMBER, nullptr, &CGameRecord::m_nSize},
    {"DISKS", GC_DISKS, FK_NUMBER, nullptr, &CGameRecord::m_nDisks},
    {"DEVELOPER", GC_DEVELOPER, FK_TEXT80, &CGameRecord::m_strDeveloper, nullptr},
};

// Tab runs of CGameRecord::ToText after each label.
const char* const kTextTabs[GC_FIELD_COUNT] = {"\t\t", "\t", "\t\t", "\t", "\t\t", "\t",
                                               "\t\t", "\t\t", "\t", "\t", "\t", "",
                                               "\t", "\t", "\t", "\t"};

void TrimTrailing(CString& s, int white_space) {
  int n = s.GetLength();
  while (n > 0) {
    // isspace is undefined for negative values other than EOF, so characters from 0x80 up must
    // reach it as unsigned.
    unsigned char c = (unsigned char)s[n - 1];
    if (!(c == ' ' || (white_space && isspace(c)))) break;
    n--;
  }
  if (n < s.GetLength()) s = s.Left(n);
}

CString OemToAnsi(const char* oem, int length) {
  CString s;
  if (length <= 0) return s;
  char* p = s.GetBuffer(length);
  // Printable ASCII is the same in every OEM and ANSI code page: most texts need no conversion.
  int i = 0;
  while (i < length && (unsigned char)oem[i] >= 0x20 && (unsigned char)oem[i] < 0x7F) {
    p[i] = oem[i];
    i++;
  }
  // One byte outside printable ASCII sends the whole text through the conversion, overwriting the
  // prefix already copied.
  if (i < length) OemToCharBuffA(oem, p, (DWORD)length);
  // The length is passed explicitly because nothing here writes a terminator into the buffer.
  s.ReleaseBuffer(length);
  return s;
}

// The extra zero byte lets the result serve as a C string; callers that need the text length take
// size() - 1.
std::vector<char> AnsiToOem(const CString& s) {
  std::vector<char> out((size_t)s.GetLength() + 1, 0);
  if (s.GetLength() > 0) CharToOemBuffA(s, out.data(), (DWORD)s.GetLength());
  return out;
}

}  // namespace

// --- labels, template, comparison -----------------------------------------------------------

CString GameColumnLabel(int column) {
  if (column < 0 || column >= GC_COLUMN_COUNT) return CString();
  CString all;
  if (all.LoadString(kColumnLabelsId)) {
    CString label;
    // A resource with too few lines falls through to the built-in label for that column.
    if (AfxExtractSubString(label, all, column, '\n')) return label;
  }
  return CString(kColumnLabels[column]);
}

void GameDbTemplate(uint8_t out[GAMEDB_TEMPLATE_SIZE]) {
  memset(out, 0, GAMEDB_TEMPLATE_SIZE);
  // 32 bytes of table header, 32 per field and one end mark: 32 + 32 * 16 + 1 = 545. The
  // end-of-file byte then makes up GAMEDB_TEMPLATE_SIZE, 546, so adding a field means changing
  // that constant too.
  const int header = 32 + 32 * GC_FIELD_COUNT + 1;
  // Starts at 1 for the deletion flag that leads every dBase record; with the field widths (387)
  // the record length is 388, stored below low byte first as 0x84, 0x01.
  int record = 1;
  for (const TemplateField& f : kTemplateFields) record += f.length;
  out[0] = 0x03;
  out[1] = 103;
  out[2] = 12;
  out[3] = 15;
  out[8] = (uint8_t)header;
  out[9] = (uint8_t)(header >> 8);
  out[10] = (uint8_t)record;
  out[11] = (uint8_t)(record >> 8);
  out[29] = 0x58;
  for (int i = 0; i < GC_FIELD_COUNT; i++) {
    uint8_t* d = out + 32 + 32 * i;
    // The name slot is 11 bytes, zero-padded by the memset; a name over 10 characters would lose
    // its terminator or run into the type byte at offset 11.
    memcpy(d, kTemplateFields[i].name, strlen(kTemplateFields[i].name));
    d[11] = (uint8_t)kTemplateFields[i].type;
    d[16] = kTemplateFields[i].length;
  }
  out[header - 1] = 0x0D;
  out[header] = 0x1A;
}

int WriteGameDbTemplate(const char* name, const stream_table* io) {
  stream_table stdio_table;
  if (!io) {
    fs_fill_stdio_table(&stdio_table);
    io = &stdio_table;
  }
  if (!name || !io->open || !io->write || !io->close) return 0;
  uint8_t bytes[GAMEDB_TEMPLATE_SIZE];
  GameDbTemplate(bytes);
  void* s = io->open(io->opaque, name, FS_MODE_WRITE | FS_MODE_CREATE);
  if (!s) return 0;
  int ok = io->write(io->opaque, s, bytes, sizeof bytes) == sizeof bytes;
  // The error entry is optional, unlike open, write and close, which are checked above. The stream
  // is closed whether or not the write succeeded.
  if (io->error && io->error(io->opaque, s)) ok = 0;
  io->close(io->opaque, s);
  return ok;
}

// Returns -1, 0 or 1. For "game9" and "game10" the letters match, then the digit runs have lengths
// 1 and 2, so "game9" comes first. "07" and "7" compare equal.
int CompareGameText(const char* a, const char* b, int no_case) {
  const unsigned char* p = (const unsigned char*)a;
  const unsigned char* q = (const unsigned char*)b;
  for (;;) {
    if (isdigit(*p) && isdigit(*q)) {
      // Digit runs compare by value: by length without leading zeros, then digit by digit.
      while (*p == '0' && isdigit(p[1])) p++;
      while (*q == '0' && isdigit(q[1])) q++;
      // Comparing lengths and then digits avoids converting to a number, so a run of any length
      // cannot overflow.
      size_t lp = 0, lq = 0;
      while (isdigit(p[lp])) lp++;
      while (isdigit(q[lq])) lq++;
      if (lp != lq) return lp < lq ? -1 : 1;
      for (size_t i = 0; i < lp; i++)
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
      p += lp;
      q += lq;
      continue;
    }
    int c = *p, d = *q;
    if (no_case) {
      c = tolower(c);
      d = tolower(d);
    }
    if (c != d) return c < d ? -1 : 1;
    if (c == 0) return 0;
    p++;
    q++;
  }
}

// --- CGameRecord -----------------------------------------------------------------------------

CGameRecord::CGameRecord() {
  Clear();
}

void CGameRecord::Clear() {
  m_strTitle.Empty();
  m_strCompany.Empty();
  m_strLanguage.Empty();
  m_strType.Empty();
  m_strSubtype.Empty();
  m_strProblems.Empty();
  m_strUploaded.Empty();
  m_strComments.Empty();
  m_strDeveloper.Empty();
  m_nYear = m_nSize = m_nDisks = 0;
  m_bTitleScreen = m_bCheat = m_bProtected = m_bTarnwick = 0;
}

CString CGameRecord::ColumnText(int column) const {
  CString s;
  switch (column) {
    case GC_TITLE: return m_strTitle;
    case GC_COMPANY: return m_strCompany;
    case GC_LANGUAGE: return m_strLanguage;
    case GC_TYPE: return m_strType;
    case GC_SUBTYPE: return m_strSubtype;
    case GC_PROBLEMS: return m_strProblems;
    case GC_UPLOADED: return m_strUploaded;
    case GC_COMMENTS: return m_strComments;
    case GC_DEVELOPER: return m_strDeveloper;
    case GC_YEAR:
      // Years below 1900 count as unknown and show as empty, the same limit Transfer applies when
      // writing.
      if (m_nYear >= 1900) s.Format("%d", m_nYear);
      return s;
    case GC_SIZE:
      if (m_nSize > 0) s.Format("%d bytes", m_nSize);
      return s;
    case GC_DISKS:
      if (m_nDisks > 0) s.Format("%d", m_nDisks);
      return s;
    case GC_TITLESCREEN: return m_bTitleScreen ? "Yes" : "No";
    case GC_CHEAT: return m_bCheat ? "Yes" : "No";
    case GC_PROTECTED: return m_bProtected ? "Yes" : "No";
    case GC_TARNWICK: return m_bTarnwick ? "Yes" : "No";
    // The slash appears only between two non-empty parts: "Action" and "Puzzle" give
    // "Action/Puzzle", while a lone subtype gives just "Puzzle".
    case GC_TYPE_SUBTYPE:
      s = m_strType;
      if (!m_strSubtype.IsEmpty()) {
        if (!m_strType.IsEmpty()) s += '/';
        s += m_strSubtype;
      }
      return s;
    default: return s;
  }
}

CString CGameRecord::ToText() const {
  CString text, line;
  for (int column = 0; column < GC_FIELD_COUNT; column++) {
    // With the built-in labels and tab stops every 8 columns, each value starts at column 16:
    // "Title:" needs two tabs, "Company:" one, and "Tarnwick Format:" is already 16 wide.
    line.Format("%s:%s%s\n", (LPCSTR)GameColumnLabel(column), kTextTabs[column],
                (LPCSTR)ColumnText(column));
    text += line;
  }
  return text;
}

// The values must not point into this record's own strings, because Clear runs before they are
// read. Size, disks, the Tarnwick flag and the developer have no value here and stay cleared.
void CGameRecord::FromDiz(const char* const values[12]) {
  Clear();
  // Turns a null array or entry into an empty string, so the code below can look at the first
  // character without a check.
  auto value = [&](int i) { return values && values[i] ? values[i] : ""; };
  auto flag = [&](int i) { return value(i)[0] == 'Y' || value(i)[0] == 'y'; };
  m_strTitle = value(0);
  m_strCompany = value(1);
  if (*value(2)) m_nYear = atoi(value(2));
  m_strLanguage = value(3);
  m_strType = value(4);
  m_strSubtype = value(5);
  m_bTitleScreen = flag(6);
  m_bCheat = flag(7);
  m_bProtected = flag(8);
  m_strProblems = value(9);
  m_strUploaded = value(10);
  m_strComments = value(11);
  TrimTrailing(m_strTitle, 1);
  TrimTrailing(m_strType, 1);
  TrimTrailing(m_strSubtype, 1);
}

// --- CDbfTable -------------------------------------------------------------------------------

CDbfTable::CDbfTable() : m_hTable(-1) {}

CDbfTable::~CDbfTable() {
  // The derived part is already gone here, so only the base Close can run; after a list table's
  // own destructor it finds m_hTable at -1 and returns.
  CDbfTable::Close();
}

int CDbfTable::Select() const {
  return m_hTable >= 0 && dbk_select(m_hTable) == 0;
}

int CDbfTable::Open(LPCSTR name, const stream_table* io, int flag) {
  // Close is virtual, so reopening a list table also drops its old record list. The old table is
  // gone even if the new one then fails to open.
  if (IsOpen()) Close();
  int h = dbk_open(name, io, flag ? DBK_OPEN_READONLY : DBK_OPEN_UPDATE);
  if (h < 0) return 0;
  m_hTable = h;
  Select();
  // This count is taken before OpenListed sets its filter, so it does not depend on which records
  // the filter accepts.
  if (flag && dbk_reccount() == 0) {
    Close();
    return 0;
  }
  // The qualified call moves the engine directly; a plain Skip would go to the override in
  // CDbfListTable.
  CDbfTable::Skip(INT_MIN);
  return 1;
}

void CDbfTable::Close() {
  if (m_hTable < 0) return;
  // dbk_close takes no handle and acts on the selected table, so this one must be selected first
  // or another could be closed.
  if (Select()) dbk_close();
  m_hTable = -1;
}

int CDbfTable::Skip(int n) {
  if (!Select()) return 0;
  int rc;
  if (n == INT_MIN) rc = dbk_top();
  else if (n == INT_MAX) rc = dbk_bottom();
  else rc = dbk_skip(n);
  return rc == 0;
}

// --- CDbfListTable ---------------------------------------------------------------------------

CDbfListTable::CDbfListTable()
    : m_bUseList(0), m_bPositioned(0), m_pRecordList(nullptr), m_nRecordCount(0) {}

CDbfListTable::~CDbfListTable() {
  CDbfListTable::Close();
}

void CDbfListTable::FreeList() {
  delete[] m_pRecordList;
  m_pRecordList = nullptr;
  m_nRecordCount = 0;
}

void CDbfListTable::Close() {
  CDbfTable::Close();
  FreeList();
  m_bPositioned = 0;
}

// The pointer must be a CDbfListTable*, as OpenListed passes it; the void* cast makes no
// adjustment for another class type.
int dbf_filter_callback(void* table) {
  return ((CDbfListTable*)table)->Accept() ? 0 : 1;
}

// Accepting has a side effect: OnRecord runs while the engine is still filtering, so in a
// CGameTable a filtered skip also loads m_record.
int CDbfListTable::Accept() {
  if (!Select() || dbk_deleted()) return 0;
  OnRecord();
  return 1;
}

int CDbfListTable::OpenListed(LPCSTR name, const stream_table* io, int build_now, int flag) {
  m_bUseList = 1;
  if (!Open(name, io, flag)) return 0;
  Select();
  dbk_set_filter(dbf_filter_callback, this);
  if (build_now) BuildRecordList();
  return 1;
}

// Engine record numbers start at 1 and list entries at 0. With the list {0, 2, 5}, record 3 gives
// index 1; record 2 is not listed and gives 3, the count, which stands for the end.
int CDbfListTable::GetIndex() {
  if (!Select()) return m_pRecordList ? m_nRecordCount : -1;
  const int record = dbk_recno() - 1;
  if (!m_pRecordList) return record;
  int* end = m_pRecordList + m_nRecordCount;
  // The binary search relies on the list being in ascending order, as BuildRecordList collects it.
  int* it = std::lower_bound(m_pRecordList, end, record);
  return it != end && *it == record ? (int)(it - m_pRecordList) : m_nRecordCount;
}

int CDbfListTable::GoToIndex(int i) {
  if (!Select()) return 0;
  if (m_pRecordList) {
    // Skips the fetch when the buffer already holds this record. Code that changes the column
    // flags must clear m_bPositioned, or stale fields would be kept.
    if (m_bPositioned && i == GetIndex()) return 1;
    if (i < 0) return 0;
    // With the list {0, 2, 5}, index 1 goes to record 3, and an index of 3 or more goes to record
    // 7, just past the last listed one. Reading the last entry is valid because a list is only
    // allocated when it has entries.
    const int32_t recno = i < m_nRecordCount ? m_pRecordList[i] + 1
                                             : m_pRecordList[m_nRecordCount - 1] + 2;
    if (dbk_go(recno) != 0) return 0;
    m_bPositioned = 1;
    // At the end position nothing is loaded, so the buffer keeps its earlier contents.
    if (i < m_nRecordCount) OnRecord();
    return 1;
  }
  // INT_MAX is refused because i + 1 would overflow.
  if (i < 0 || i == INT_MAX || dbk_go(i + 1) != 0) return 0;
  m_bPositioned = 1;
  if (!dbk_eof()) OnRecord();
  return 1;
}

int CDbfListTable::Go(int n) {
  if (!m_pRecordList) return CDbfTable::Skip(n);
  int64_t target;
  if (n == INT_MIN) target = 0;
  else if (n == INT_MAX) target = m_nRecordCount - 1;
  else target = (int64_t)GetIndex() + n;
  // Moves are clamped rather than refused: with 3 records, going 5 forward from index 2 stops at
  // index 3, the end. The 64-bit sum keeps a large n from overflowing.
  if (target < 0) target = 0;
  if (target > m_nRecordCount) target = m_nRecordCount;
  return GoToIndex((int)target);
}

int CDbfListTable::BuildRecordList() {
  if (!Select()) return 0;
  // A table not opened through OpenListed gets no list, and the result is the engine's full record
  // count.
  if (!m_bUseList) return dbk_reccount();
  if (m_pRecordList) return m_nRecordCount;
  std::vector<int> list;
  list.reserve((size_t)dbk_reccount());
  CDbfTable::Skip(INT_MIN);
  while (Select() && !dbk_eof()) {
    list.push_back(dbk_recno() - 1);
    if (dbk_skip(1) != 0) break;
  }
  // When no record passes, m_pRecordList stays null and the other methods use engine positions
  // instead of list indices.
  if (!list.empty()) {
    m_pRecordList = new int[list.size()];
    std::copy(list.begin(), list.end(), m_pRecordList);
    m_nRecordCount = (int)list.size();
  }
  // The scan has moved the cursor and run OnRecord, so the next GoToIndex must fetch again.
  m_bPositioned = 0;
  return m_nRecordCount;
}

// --- CGameTable ------------------------------------------------------------------------------

CGameTable::CGameTable() : m_bAutoRead(1) {
  for (int& flag : m_bColumns) flag = 1;
}

void CGameTable::OnRecord() {
  if (m_bAutoRead) Transfer(0);
}

// Fields are looked up by name, so their order in the file does not matter. A field that fails
// clears the result, but the remaining fields are still handled.
int CGameTable::Transfer(int write) {
  if (!Select()) return 0;
  int ok = 1;
  for (const TransferField& f : kTransfer) {
    // When reading, a switched-off column keeps its old value in m_record; it is not cleared.
    if (!m_bColumns[f.column]) continue;
    const int index = dbk_field_by_name(f.name);
    if (index < 0) continue;   // a missing field is skipped
    const int type = dbk_field_type(index);
    if (write) {
      int rc = 0;
      switch (f.kind) {
        case FK_TEXT80:
        case FK_TEXT255: {
          std::vector<char> oem = AnsiToOem(m_record.*f.text);
          rc = type == 'M' ? (dbk_memo_write(index, oem.data(), oem.size() - 1) < 0 ? -1 : 0)
                           : dbk_put_text(index, oem.data());
          break;
        }
        case FK_YEAR:
          // An earlier year leaves the field as the engine's record has it, and this does not
          // count as a failure.
          if (m_record.*f.number >= 1900) rc = dbk_put_int(index, m_record.*f.number);
          break;
        case FK_NUMBER:
          rc = dbk_put_int(index, m_record.*f.number);
          break;
        case FK_LOGICAL:
          rc = dbk_put_logical(index, m_record.*f.number ? 'Y' : 'N');
          break;
      }
      if (rc != 0) ok = 0;
      continue;
    }
    switch (f.kind) {
      case FK_TEXT80:
      case FK_TEXT255: {
        // 80 or 255 characters at most, whatever the field's width.
        char buf[256];
        // The size includes the terminator: 80 + 1 or 255 + 1.
        const size_t size = f.kind == FK_TEXT80 ? 81 : 256;
        int n = type == 'M' ? dbk_memo_read(index, dbk_recno(), buf, size)
                            : dbk_get_text(index, buf, size);
        // A failed read empties the text, so the previous record's value cannot pass for this
        // one's.
        if (n < 0) {
          ok = 0;
          n = 0;
        }
        // The text ends at the first zero byte, if there is one, and the padding blanks are then
        // cut before conversion.
        n = (int)strnlen(buf, (size_t)n);
        while (n > 0 && buf[n - 1] == ' ') n--;
        CString& s = m_record.*f.text;
        s = OemToAnsi(buf, n);
        if (f.kind == FK_TEXT255) TrimTrailing(s, 1);
        break;
      }
      case FK_YEAR:
      case FK_NUMBER:
        m_record.*f.number = dbk_get_int(index);
        break;
      case FK_LOGICAL: {
        // An undefined value (blank or '?', as in a freshly appended record) reads as false, so
        // the previous record's flag never stays in the buffer.
        const int v = dbk_get_logical(index);
        m_record.*f.number = v == DBK_TRUE;
        break;
      }
    }
  }
  return ok;
}

// Only the buffer is cleared here; fill m_record and call WriteRecord to store the new values.
// Columns switched off, and a year below 1900, keep what the appended record holds.
int CGameTable::NextRecord(int blank) {
  if (!Select()) return 0;
  if ((blank ? dbk_append_blank() : dbk_append()) != 0) return 0;
  m_record.Clear();
  return 1;
}

// Transfer only sets fields of the current engine record; dbk_write and dbk_flush then store them,
// and the result reflects those two steps.
int CGameTable::WriteRecord() {
  if (!Select()) return 0;
  Transfer(1);
  if (dbk_write(dbk_recno()) != 0) return 0;
  return dbk_flush(1) == 0;
}

// With a list, a current record that is not in it also counts as the end, since GetIndex then
// returns the count.
int CGameTable::IsAtEnd() {
  if (m_pRecordList) return GetIndex() >= m_nRecordCount;
  return !Select() || dbk_eof();
}

void CGameTable::SaveColumns(int saved[GC_FIELD_COUNT], int clear) {
  for (int i = 0; i < GC_FIELD_COUNT; i++) {
    saved[i] = m_bColumns[i];
    if (clear) m_bColumns[i] = 0;
  }
  if (clear) m_bPositioned = 0;
}

void CGameTable::RestoreColumns(const int saved[GC_FIELD_COUNT]) {
  for (int i = 0; i < GC_FIELD_COUNT; i++) m_bColumns[i] = saved[i];
  m_bPositioned = 0;
}

// GC_NONE and other numbers outside the table's fields change nothing, so GC_NONE can serve as an
// unused second sort key.
void CGameTable::SetColumn(int column, int flag) {
  if (column == GC_TYPE_SUBTYPE) {
    m_bColumns[GC_TYPE] = m_bColumns[GC_SUBTYPE] = flag;
  } else if (column >= 0 && column < GC_FIELD_COUNT) {
    m_bColumns[column] = flag;
  } else {
    return;
  }
  m_bPositioned = 0;
}

// Needs m_bAutoRead and the flags of both key columns set, since the key texts come from what
// GoToIndex loads into m_record.
int CGameTable::CompareIndices(int a, int b, int key1, int key2) {
  // Take A's keys before fetching B: both records pass through the one buffer.
  GoToIndex(a);
  const CString a1 = m_record.ColumnText(key1), a2 = m_record.ColumnText(key2);
  GoToIndex(b);
  const CString b1 = m_record.ColumnText(key1), b2 = m_record.ColumnText(key2);
  int r = CompareGameText(a1, b1, 1);
  if (r == 0) r = CompareGameText(a2, b2, 1);
  return r;
}

// Sorts by display text, so "900 bytes" comes before "1200 bytes" and an unknown size, being
// empty, comes first when ascending. It needs m_bAutoRead set and leaves the cursor and m_record
// on a record it fetched.
void CGameTable::SortIndices(int* indices, int count, int key1, int key2, int ascending) {
  if (!indices || count < 2) return;
  int saved[GC_FIELD_COUNT];
  SaveColumns(saved, 1);
  SetColumn(key1, 1);
  SetColumn(key2, 1);
  // Each record is fetched once for its two key texts; the sort then compares the texts alone.
  struct SortKey {
    CString first, second;
    int index;
  };
  std::vector<SortKey> keys((size_t)count);
  for (int i = 0; i < count; i++) {
    GoToIndex(indices[i]);
    keys[(size_t)i] = {m_record.ColumnText(key1), m_record.ColumnText(key2), indices[i]};
  }
  std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& x, const SortKey& y) {
    int r = CompareGameText(x.first, y.first, 1);
    if (r == 0) r = CompareGameText(x.second, y.second, 1);
    // Descending reverses the test instead of negating it: equal keys yield false both ways, as
    // stable_sort requires, and keep their incoming order.
    return ascending ? r < 0 : r > 0;
  });
  for (int i = 0; i < count; i++) indices[i] = keys[(size_t)i].index;
  // Also clears m_bPositioned, so the next GoToIndex reloads the record with the full set of
  // columns.
  RestoreColumns(saved);
}
