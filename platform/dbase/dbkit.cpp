// dbkit: the dBase III table engine (see dbkit.h).  Owns the table slots of the process, the
// selected-table index and every open table's streams, header, field list and record buffer.
// All file access goes through the stream table the caller gave at open time.
//
// Layout handled: the 32-byte table header (version 0x03, or 0x83 with a memo file), field
// descriptors of 32 bytes ended by 0x0D, fixed-length records whose byte 0 is the deletion mark,
// an optional 0x1A after the last record; the .dbt memo file in 512-byte blocks whose block 0
// starts with the next free block number.
#include "dbkit.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

const uint32_t kMemoBlock = 512;
const uint8_t kEndOfDescriptors = 0x0D;
const uint8_t kEndOfFile = 0x1A;

struct Field {
  char name[11];          // NUL-terminated, at most 10 characters
  char upper[11];         // the name in capitals, for the lookups by name
  char type;
  uint32_t length;
  uint32_t offset;        // inside the record (byte 0 is the deletion mark)
};

struct Table {
  stream_table io;
  void* dbf = nullptr;
  void* dbt = nullptr;
  int readonly = 0;
  uint8_t head[32] = {};
  uint32_t header_length = 0;
  uint32_t record_length = 0;
  std::vector<Field> fields;
  std::vector<uint8_t> record;
  int32_t count = 0;
  int32_t recno = 0;         // 1..count, or count + 1 at the end
  int eof = 1;
  int bof = 1;
  int record_dirty = 0;      // the buffer holds changes not yet written
  int table_dirty = 0;       // records were written: header and end byte are due
  dbk_filter_fn filter = nullptr;
  void* filter_arg = nullptr;
  int in_filter = 0;
};

Table* g_tables[DBK_MAX_TABLES];
int g_selected = -1;

// --- stream access -------------------------------------------------------------------------

const stream_table* stdio_table() {
  static stream_table table;
  static int filled = 0;
  if (!filled) {
    fs_fill_stdio_table(&table);
    filled = 1;
  }
  return &table;
}

void* io_open(Table* t, const char* name, int mode) {
  if (!t->io.open) return nullptr;
  return t->io.open(t->io.opaque, name, mode);
}

int io_read_at(Table* t, void* s, int64_t pos, void* buf, uint32_t size) {
  if (!s || !t->io.read || !t->io.seek) return -1;
  if (t->io.seek(t->io.opaque, s, pos, 0) != 0) return -1;
  return t->io.read(t->io.opaque, s, buf, size) == size ? 0 : -1;
}

int io_write_at(Table* t, void* s, int64_t pos, const void* buf, uint32_t size) {
  if (!s || !t->io.write || !t->io.seek) return -1;
  if (t->io.seek(t->io.opaque, s, pos, 0) != 0) return -1;
  if (t->io.write(t->io.opaque, s, buf, size) != size) return -1;
  if (t->io.error && t->io.error(t->io.opaque, s)) return -1;
  return 0;
}

int64_t io_length(Table* t, void* s) {
  if (!s || !t->io.tell || !t->io.seek) return -1;
  return fs_stream_length(s, &t->io);
}

// --- helpers ---------------------------------------------------------------------------------

Table* current() {
  if (g_selected < 0 || g_selected >= DBK_MAX_TABLES) return nullptr;
  return g_tables[g_selected];
}

const Field* field_at(Table* t, int index) {
  if (!t || index < 0 || index >= (int)t->fields.size()) return nullptr;
  return &t->fields[index];
}

int64_t record_pos(const Table* t, int32_t n) {
  return (int64_t)t->header_length + (int64_t)(n - 1) * t->record_length;
}

void blank_record(Table* t) {
  memset(t->record.data(), ' ', t->record.size());
}

// Replaces the extension of a table name by ".dbt" (".DBT" when the name's extension is upper
// case), or appends it when the name has none.
std::string memo_name(const char* name) {
  std::string s(name);
  size_t cut = s.size();
  for (size_t i = s.size(); i > 0; i--) {
    char c = s[i - 1];
    if (c == '/' || c == '\\' || c == ':') break;
    if (c == '.') { cut = i - 1; break; }
  }
  int upper = 0;
  for (size_t i = cut + 1; i < s.size(); i++)
    if (isupper((unsigned char)s[i])) upper = 1;
  s.resize(cut);
  s += upper ? ".DBT" : ".dbt";
  return s;
}

// Writes the buffer of the current record when it holds changes.
int commit(Table* t) {
  if (!t->record_dirty) return 0;
  if (t->readonly || t->eof || t->recno < 1 || t->recno > t->count) {
    t->record_dirty = 0;
    return 0;
  }
  if (io_write_at(t, t->dbf, record_pos(t, t->recno), t->record.data(), t->record_length) != 0)
    return -1;
  t->record_dirty = 0;
  t->table_dirty = 1;
  return 0;
}

// Loads record n (1..count) into the buffer and makes it current.
int load(Table* t, int32_t n) {
  if (n < 1 || n > t->count) return -1;
  if (io_read_at(t, t->dbf, record_pos(t, n), t->record.data(), t->record_length) != 0) {
    return -1;
  }
  t->recno = n;
  t->eof = 0;
  t->bof = 0;
  return 0;
}

void set_end(Table* t) {
  t->recno = t->count + 1;
  t->eof = 1;
  blank_record(t);
}

// Runs the table's filter on the loaded record: non-zero when the record passes.  The filter may
// select other tables; the selection is given back to this table afterwards.
int passes(Table* t, int handle) {
  if (!t->filter) return 1;
  t->in_filter = 1;
  int skip = t->filter(t->filter_arg);
  t->in_filter = 0;
  g_selected = handle;
  return skip == 0;
}

// Looks for the first passing record from n in direction dir (+1 or -1).  Answers 1 when found
// (it is then current), 0 when none, -1 on a read failure.
int scan(Table* t, int handle, int32_t n, int dir) {
  for (; n >= 1 && n <= t->count; n += dir) {
    if (load(t, n) != 0) return -1;
    if (passes(t, handle)) return 1;
  }
  return 0;
}

// Shared entry of every moving call: the selected table, not inside its filter, with its
// pending record written.
Table* mover() {
  Table* t = current();
  if (!t || t->in_filter) return nullptr;
  if (commit(t) != 0) return nullptr;
  return t;
}

int write_header(Table* t) {
  time_t now = time(nullptr);
  struct tm* lt = localtime(&now);
  if (lt) {
    t->head[1] = (uint8_t)(lt->tm_year & 0xFF);
    t->head[2] = (uint8_t)(lt->tm_mon + 1);
    t->head[3] = (uint8_t)lt->tm_mday;
  }
  uint32_t n = (uint32_t)t->count;
  t->head[4] = (uint8_t)n;
  t->head[5] = (uint8_t)(n >> 8);
  t->head[6] = (uint8_t)(n >> 16);
  t->head[7] = (uint8_t)(n >> 24);
  if (io_write_at(t, t->dbf, 0, t->head, 8) != 0) return -1;
  const uint8_t end = kEndOfFile;
  return io_write_at(t, t->dbf, record_pos(t, t->count + 1), &end, 1);
}

int flush_table(Table* t) {
  if (t->readonly) return 0;
  int rc = commit(t);
  if (t->table_dirty) {
    if (write_header(t) != 0) rc = -1;
    else t->table_dirty = 0;
  }
  return rc;
}

int close_table(int handle) {
  Table* t = g_tables[handle];
  if (!t) return -1;
  int rc = flush_table(t);
  // The closes write out what the streams still buffer: a failed one loses the last changes.
  if (t->dbt && t->io.close(t->io.opaque, t->dbt) != 0) rc = -1;
  if (t->dbf && t->io.close(t->io.opaque, t->dbf) != 0) rc = -1;
  delete t;
  g_tables[handle] = nullptr;
  if (g_selected == handle) g_selected = -1;
  return rc;
}

// Reads the header and field descriptors.  Every length and offset is checked against the
// header and the stream before it is used.
int parse_header(Table* t) {
  int64_t length = io_length(t, t->dbf);
  if (length < 32) return -1;
  if (io_read_at(t, t->dbf, 0, t->head, 32) != 0) return -1;
  if (t->head[0] != 0x03 && t->head[0] != 0x83) return -1;
  t->header_length = (uint32_t)t->head[8] | ((uint32_t)t->head[9] << 8);
  t->record_length = (uint32_t)t->head[10] | ((uint32_t)t->head[11] << 8);
  if (t->header_length < 33 || (int64_t)t->header_length > length) return -1;

  std::vector<uint8_t> header(t->header_length);
  if (io_read_at(t, t->dbf, 0, header.data(), t->header_length) != 0) return -1;
  uint32_t pos = 32;
  uint32_t sum = 1;
  int ended = 0;
  while (pos < t->header_length) {
    if (header[pos] == kEndOfDescriptors) { ended = 1; break; }
    if (pos + 32 > t->header_length) break;
    const uint8_t* d = &header[pos];
    Field f;
    memset(f.name, 0, sizeof f.name);
    for (int i = 0; i < 10 && d[i]; i++) f.name[i] = (char)d[i];
    for (int i = 0; i < 11; i++) f.upper[i] = (char)toupper((unsigned char)f.name[i]);
    f.type = (char)d[11];
    f.length = d[16];
    f.offset = sum;
    if (f.length == 0) return -1;
    sum += f.length;
    t->fields.push_back(f);
    pos += 32;
  }
  if (!ended || t->fields.empty() || sum != t->record_length) return -1;

  int64_t count = (length - t->header_length) / t->record_length;
  if (count > INT32_MAX - 1) return -1;
  t->count = (int32_t)count;
  t->record.assign(t->record_length, ' ');
  return 0;
}

}  // namespace

// --- kit -------------------------------------------------------------------------------------

int dbk_start(int, int, int, int, unsigned) {
  return 0;
}

void dbk_stop(void) {
  for (int i = 0; i < DBK_MAX_TABLES; i++)
    if (g_tables[i]) close_table(i);
  g_selected = -1;
}

int dbk_open(const char* name, const stream_table* io, int mode) {
  if (!name || !*name) return -1;
  int handle = -1;
  for (int i = 0; i < DBK_MAX_TABLES; i++)
    if (!g_tables[i]) { handle = i; break; }
  if (handle < 0) return -1;

  Table* t = new Table;
  t->io = io ? *io : *stdio_table();
  t->readonly = (mode & DBK_OPEN_READONLY) != 0;
  const int stream_mode =
      t->readonly ? FS_MODE_READ | FS_MODE_EXISTING : FS_MODE_READ | FS_MODE_WRITE | FS_MODE_EXISTING;
  t->dbf = io_open(t, name, stream_mode);
  if (!t->dbf || parse_header(t) != 0) {
    if (t->dbf) t->io.close(t->io.opaque, t->dbf);
    delete t;
    return -1;
  }
  // A memo file that cannot be opened leaves the table usable; memo calls then fail.
  if (t->head[0] & 0x80) t->dbt = io_open(t, memo_name(name).c_str(), stream_mode);

  g_tables[handle] = t;
  g_selected = handle;
  if (t->count > 0 && load(t, 1) == 0) t->bof = 0;
  else set_end(t);
  return handle;
}

int dbk_select(int handle) {
  if (handle < 0 || handle >= DBK_MAX_TABLES || !g_tables[handle]) return -1;
  g_selected = handle;
  return 0;
}

int dbk_selected(void) {
  return current() ? g_selected : -1;
}

int dbk_close(void) {
  Table* t = current();
  if (!t || t->in_filter) return -1;
  return close_table(g_selected);
}

int32_t dbk_reccount(void) {
  Table* t = current();
  return t ? t->count : 0;
}

int32_t dbk_recno(void) {
  Table* t = current();
  return t ? t->recno : 0;
}

int dbk_go(int32_t n) {
  Table* t = mover();
  if (!t) return -1;
  if (n == t->count + 1) {
    set_end(t);
    return 0;
  }
  if (n < 1 || n > t->count) return -1;
  if (load(t, n) != 0) {
    set_end(t);
    return -1;
  }
  return 0;
}

int dbk_top(void) {
  Table* t = mover();
  if (!t) return -1;
  int found = scan(t, g_selected, 1, +1);
  if (found <= 0) {
    set_end(t);
    t->bof = 1;
  }
  return found < 0 ? -1 : 0;
}

int dbk_bottom(void) {
  Table* t = mover();
  if (!t) return -1;
  int found = scan(t, g_selected, t->count, -1);
  if (found <= 0) {
    set_end(t);
    t->bof = 1;
  }
  return found < 0 ? -1 : 0;
}

int dbk_skip(int32_t n) {
  Table* t = mover();
  if (!t) return -1;
  const int handle = g_selected;
  if (n > 0) {
    for (int32_t i = 0; i < n && !t->eof; i++) {
      int found = scan(t, handle, t->recno + 1, +1);
      if (found < 0) { set_end(t); return -1; }
      if (found == 0) set_end(t);
    }
  } else if (n < 0) {
    for (int32_t i = 0; i > n; i--) {
      int32_t from = t->eof ? t->count : t->recno - 1;
      int found = scan(t, handle, from, -1);
      if (found < 0) { set_end(t); return -1; }
      if (found == 0) {
        // Before the first record: stay on the first passing one, flagged as the beginning.
        found = scan(t, handle, 1, +1);
        if (found < 0) { set_end(t); return -1; }
        if (found == 0) set_end(t);
        t->bof = 1;
        break;
      }
    }
  }
  return 0;
}

int dbk_eof(void) {
  Table* t = current();
  return t ? t->eof : 1;
}

int dbk_bof(void) {
  Table* t = current();
  return t ? t->bof : 1;
}

int dbk_deleted(void) {
  Table* t = current();
  return t && !t->eof && t->record[0] == '*';
}

int dbk_set_filter(dbk_filter_fn fn, void* arg) {
  Table* t = current();
  if (!t) return -1;
  t->filter = fn;
  t->filter_arg = fn ? arg : nullptr;
  return 0;
}

// --- fields ----------------------------------------------------------------------------------

int dbk_field_count(void) {
  Table* t = current();
  return t ? (int)t->fields.size() : 0;
}

int dbk_field_by_name(const char* name) {
  Table* t = current();
  if (!t || !name) return -1;
  // Names compare without case over at most 10 characters: the wanted name is put in capitals
  // once and compared with each field's capitals.
  char want[11];
  int k = 0;
  for (; k < 10 && name[k]; k++) want[k] = (char)toupper((unsigned char)name[k]);
  want[k] = 0;
  for (size_t i = 0; i < t->fields.size(); i++)
    if (t->fields[i].upper[0] == want[0] && strcmp(t->fields[i].upper, want) == 0) return (int)i;
  return -1;
}

int dbk_field_type(int index) {
  const Field* f = field_at(current(), index);
  return f ? (unsigned char)f->type : 0;
}

int dbk_field_length(int index) {
  const Field* f = field_at(current(), index);
  return f ? (int)f->length : 0;
}

const char* dbk_field_name(int index) {
  const Field* f = field_at(current(), index);
  return f ? f->name : nullptr;
}

int dbk_get_text(int index, char* buf, size_t size) {
  Table* t = current();
  const Field* f = field_at(t, index);
  if (!f || !buf || size == 0) return -1;
  size_t n = f->length < size - 1 ? f->length : size - 1;
  memcpy(buf, &t->record[f->offset], n);
  buf[n] = 0;
  return (int)n;
}

namespace {

// The selected table and field, when the current record may be changed.
Table* writable(int index, const Field** f) {
  Table* t = current();
  *f = field_at(t, index);
  if (!*f || t->readonly || t->eof) return nullptr;
  return t;
}

}  // namespace

int dbk_put_text(int index, const char* text) {
  const Field* f;
  Table* t = writable(index, &f);
  if (!t) return -1;
  uint8_t* p = &t->record[f->offset];
  size_t n = text ? strlen(text) : 0;
  if (n > f->length) n = f->length;
  if (n) memcpy(p, text, n);  // a null text blanks the field
  memset(p + n, ' ', f->length - n);
  t->record_dirty = 1;
  return 0;
}

int32_t dbk_get_int(int index) {
  Table* t = current();
  const Field* f = field_at(t, index);
  if (!f) return 0;
  const uint8_t* p = &t->record[f->offset];
  uint32_t i = 0;
  while (i < f->length && p[i] == ' ') i++;
  int negative = 0;
  if (i < f->length && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  int64_t v = 0;
  for (; i < f->length && p[i] >= '0' && p[i] <= '9'; i++) {
    v = v * 10 + (p[i] - '0');
    if (v > INT32_MAX) v = INT32_MAX;  // only from fields wider than any int can fill
  }
  return (int32_t)(negative ? -v : v);
}

int dbk_put_int(int index, int32_t value) {
  const Field* f;
  Table* t = writable(index, &f);
  if (!t) return -1;
  char digits[16];
  int n = snprintf(digits, sizeof digits, "%ld", (long)value);
  uint8_t* p = &t->record[f->offset];
  t->record_dirty = 1;
  if (n < 0 || (uint32_t)n > f->length) {
    memset(p, '*', f->length);
    return -1;
  }
  memset(p, ' ', f->length - n);
  memcpy(p + f->length - n, digits, n);
  return 0;
}

int dbk_get_logical(int index) {
  Table* t = current();
  const Field* f = field_at(t, index);
  if (!f) return DBK_UNDEFINED;
  switch (t->record[f->offset]) {
    case 'T': case 't': case 'Y': case 'y': return DBK_TRUE;
    case 'F': case 'f': case 'N': case 'n': return DBK_FALSE;
    default: return DBK_UNDEFINED;
  }
}

int dbk_put_logical(int index, char value) {
  const Field* f;
  Table* t = writable(index, &f);
  if (!t) return -1;
  t->record[f->offset] = (uint8_t)value;
  t->record_dirty = 1;
  return 0;
}

// --- memo ------------------------------------------------------------------------------------

namespace {

// Block number stored in a memo field: blanks and digits; -1 when the field holds anything else.
int64_t memo_block(const uint8_t* p, uint32_t length) {
  int64_t v = 0;
  for (uint32_t i = 0; i < length; i++) {
    if (p[i] == ' ') {
      if (v) return -1;       // a blank after the digits
      continue;
    }
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
    if (v > 0xFFFFFFFFLL) return -1;
  }
  return v;
}

}  // namespace

int dbk_memo_read(int index, int32_t recno, char* buf, size_t size) {
  Table* t = current();
  const Field* f = field_at(t, index);
  if (!f || !buf || size == 0) return -1;
  buf[0] = 0;
  if (recno < 1 || recno > t->count) return -1;
  std::vector<uint8_t> raw(f->length);
  if (recno == t->recno && !t->eof) {
    memcpy(raw.data(), &t->record[f->offset], f->length);
  } else if (io_read_at(t, t->dbf, record_pos(t, recno) + f->offset, raw.data(), f->length) != 0) {
    return -1;
  }
  int64_t block = memo_block(raw.data(), f->length);
  if (block < 0) return -1;
  if (block == 0) return 0;
  if (!t->dbt) return -1;
  int64_t length = io_length(t, t->dbt);
  int64_t pos = block * kMemoBlock;
  if (length < 0 || pos >= length) return -1;
  if (t->io.seek(t->io.opaque, t->dbt, pos, 0) != 0) return -1;

  size_t got = 0;
  char chunk[kMemoBlock];
  while (got < size - 1) {
    size_t want = size - 1 - got;
    if (want > sizeof chunk) want = sizeof chunk;
    unsigned long n = t->io.read(t->io.opaque, t->dbt, chunk, (unsigned long)want);
    if (n == 0) break;
    void* end = memchr(chunk, kEndOfFile, n);
    size_t take = end ? (size_t)((char*)end - chunk) : n;
    memcpy(buf + got, chunk, take);
    got += take;
    if (end) break;
  }
  buf[got] = 0;
  return (int)got;
}

int dbk_memo_write(int index, const char* text, size_t length) {
  const Field* f;
  Table* t = writable(index, &f);
  if (!t || !t->dbt || f->type != 'M' || (!text && length)) return -1;
  if (length > 0x7FFFFFF0u) return -1;
  int64_t dbt_length = io_length(t, t->dbt);
  if (dbt_length < 0) return -1;
  uint8_t first[kMemoBlock];
  if (dbt_length == 0) {
    memset(first, 0, sizeof first);
    first[0] = 1;
    if (io_write_at(t, t->dbt, 0, first, kMemoBlock) != 0) return -1;
    dbt_length = kMemoBlock;
  }
  uint8_t next_le[4];
  if (io_read_at(t, t->dbt, 0, next_le, 4) != 0) return -1;
  uint32_t next = next_le[0] | (next_le[1] << 8) | (next_le[2] << 16) | ((uint32_t)next_le[3] << 24);
  if (next == 0) return -1;
  // A free block past the file's end (a damaged or crafted header) would have the gap filled
  // up to it, gigabytes for a large number: the memo then goes to the block after the end.
  const uint64_t end_block = ((uint64_t)dbt_length + kMemoBlock - 1) / kMemoBlock;
  if (next > end_block) next = (uint32_t)end_block;
  const uint64_t total = (uint64_t)length + 2;
  const uint64_t blocks = (total + kMemoBlock - 1) / kMemoBlock;
  if ((uint64_t)next + blocks > 0xFFFFFFFFull) return -1;
  if (f->length < 10 && next > 99999999u) return -1;

  // Zero-fill a gap between the file's end and the free block, then write text, end marks and
  // padding up to the block boundary.
  const int64_t pos = (int64_t)next * kMemoBlock;
  std::vector<uint8_t> data;
  int64_t start = pos;
  if (dbt_length < pos) {
    data.assign((size_t)(pos - dbt_length), 0);
    start = dbt_length;
  }
  data.insert(data.end(), (const uint8_t*)text, (const uint8_t*)text + length);
  data.push_back(kEndOfFile);
  data.push_back(kEndOfFile);
  data.resize(data.size() + (size_t)(blocks * kMemoBlock - total), 0);
  if (io_write_at(t, t->dbt, start, data.data(), (uint32_t)data.size()) != 0) return -1;
  uint32_t after = next + (uint32_t)blocks;
  const uint8_t after_le[4] = {(uint8_t)after, (uint8_t)(after >> 8), (uint8_t)(after >> 16),
                               (uint8_t)(after >> 24)};
  if (io_write_at(t, t->dbt, 0, after_le, 4) != 0) return -1;

  char digits[16];
  int n = snprintf(digits, sizeof digits, "%lu", (unsigned long)next);
  uint8_t* p = &t->record[f->offset];
  if (n < 0 || (uint32_t)n > f->length) return -1;
  memset(p, ' ', f->length - n);
  memcpy(p + f->length - n, digits, n);
  t->record_dirty = 1;
  return (int)next;
}

// --- appending and writing -------------------------------------------------------------------

namespace {

int append_record(int blank) {
  Table* t = mover();
  if (!t || t->readonly || t->count >= INT32_MAX - 1) return -1;
  if (blank || t->eof) blank_record(t);
  t->record[0] = ' ';
  const int32_t n = t->count + 1;
  if (io_write_at(t, t->dbf, record_pos(t, n), t->record.data(), t->record_length) != 0) return -1;
  t->count = n;
  t->recno = n;
  t->eof = 0;
  t->bof = 0;
  t->table_dirty = 1;
  return 0;
}

}  // namespace

int dbk_append(void) {
  return append_record(0);
}

int dbk_append_blank(void) {
  return append_record(1);
}

int dbk_write(int32_t recno) {
  Table* t = current();
  if (!t || t->readonly || recno < 1 || recno > t->count) return -1;
  if (io_write_at(t, t->dbf, record_pos(t, recno), t->record.data(), t->record_length) != 0)
    return -1;
  if (recno == t->recno) t->record_dirty = 0;
  t->table_dirty = 1;
  return 0;
}

int dbk_flush(int) {
  Table* t = current();
  if (!t) return -1;
  return flush_table(t);
}
