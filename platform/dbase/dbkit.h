// dbkit: a small dBase III table engine.  It reads and writes .dbf tables (with their .dbt
// memo files) through a caller's stream_table, so a table may live in a folder, in a zip
// archive's copy in a memory file system or anywhere else vennkit reaches.
//
// The engine is a per-process kit with one selected table: open answers a handle, select makes
// a handle current, and every other call works on the selected table.  It keeps no index, does
// no locking and never packs; record numbers are 1-based.  Text is byte-transparent (the caller
// converts code pages).  Results: 0 (or a value >= 0) for success, negative for failure, unless
// a function says otherwise.
//
// Called by the frontend's game database (CDbfTable and its subclasses) and by its tests.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vennkit.h"

// Open modes.
enum {
  DBK_OPEN_UPDATE = 0,      // read and write an existing table
  DBK_OPEN_READONLY = 16,   // read only
};

// Answers of dbk_get_logical.
enum {
  DBK_FALSE = 0,
  DBK_TRUE = 1,
  DBK_UNDEFINED = -1,       // blank, '?' or any other character
};

// Record filter: called with the judged record loaded as the current record; answers non-zero
// to skip it.  It may select tables and read fields and memos, but must not move.
typedef int (*dbk_filter_fn)(void* arg);

// Starts the kit.  The arguments are sizing hints of older engines and are accepted as they
// come; any number of tables up to DBK_MAX_TABLES may be open.  Answers 0.
enum { DBK_MAX_TABLES = 32 };
int dbk_start(int files, int buffers, int tables, int records, unsigned memory);
// Closes every open table (writing what is pending) and forgets them.
void dbk_stop(void);

// Opens a table by name through `io` (null: the C library streams).  The table is copied, so it
// need not outlive the call.  Answers a handle >= 0, negative when the file cannot be opened or is
// not a well-formed dBase III table.  The new table is selected and positioned on record 1.
int dbk_open(const char* name, const stream_table* io, int mode);
// Makes `handle` the selected table; negative when it names no open table.
int dbk_select(int handle);
// The selected handle, or -1.
int dbk_selected(void);
// Closes the selected table, writing the pending record, header and end byte when it changed.
// Negative when any of those writes failed (the table is closed all the same).
int dbk_close(void);

// Record count, from the length of the table's stream and what was appended since.
int32_t dbk_reccount(void);
// Current record number (1-based); reccount + 1 at the end.
int32_t dbk_recno(void);
// Goes to record n without the filter; n = reccount + 1 goes to the end.  Non-zero for any other
// n (the position is kept).
int dbk_go(int32_t n);
// First and last record passing the filter; skip by n passing records (negative: backwards).
// Past the last record the table is at the end; before the first it is at the beginning (on the
// first passing record).  Negative on a read failure or when called from inside the filter.
int dbk_top(void);
int dbk_bottom(void);
int dbk_skip(int32_t n);
int dbk_eof(void);
int dbk_bof(void);
// Non-zero when the current record carries the deletion mark '*'.
int dbk_deleted(void);
// Installs (or with null removes) the selected table's record filter.
int dbk_set_filter(dbk_filter_fn fn, void* arg);

// Fields.  Names compare without regard to case, up to 10 characters.
int dbk_field_count(void);
int dbk_field_by_name(const char* name);     // index, or -1
int dbk_field_type(int index);               // 'C', 'N', 'L', 'M', 'D', 'F', ...; 0 when bad
int dbk_field_length(int index);             // 0 when bad
const char* dbk_field_name(int index);       // null when bad

// Copies the field's raw characters (blank-padded, field-length long) into buf, cut to size - 1
// and NUL-terminated.  Answers the number of characters copied, negative for a bad index or
// buffer.
int dbk_get_text(int index, char* buf, size_t size);
// Stores text (cut to the field length, padded with blanks).  Negative when read-only, at the
// end, or for a bad index.
int dbk_put_text(int index, const char* text);
// Optional blanks, sign and digits; all blanks give 0.
int32_t dbk_get_int(int index);
// Right-justified decimal; a value that does not fit fills the field with '*' and fails.
int dbk_put_int(int index, int32_t value);
// DBK_TRUE for T t Y y, DBK_FALSE for F f N n, DBK_UNDEFINED for anything else.
int dbk_get_logical(int index);
int dbk_put_logical(int index, char value);

// Reads the memo of field `index` of record `recno` into buf (cut to size - 1, NUL-terminated),
// up to the first 0x1A.  Answers its length (0 for an empty block number), negative without a
// memo file or for a block past its end.  Does not move.
int dbk_memo_read(int index, int32_t recno, char* buf, size_t size);
// Appends text + 0x1A 0x1A at the memo file's next free block and stores the block number in the
// current record's field.  Answers the block number (> 0), negative on failure.
int dbk_memo_write(int index, const char* text, size_t length);

// Adds a record at the end, which becomes current: a copy of the current record (not deleted),
// or a blank record.  0 on success.
int dbk_append(void);
int dbk_append_blank(void);
// Writes the current record buffer as record `recno`.  0 on success.
int dbk_write(int32_t recno);
// Writes the pending record, the header (date, count) and the end byte.  0 on success.
int dbk_flush(int all);
