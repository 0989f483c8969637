// Fuzz target: a dBase III table as the game database opens one (tarnbox.dbf with its memo
// file tarnbox.dbt): the input's first two bytes give the table's length, the table comes
// next and the memo file is the rest.  Every record is visited and every field read as text,
// number and logical value, memo fields through the memo file.
#include <string.h>

#include "dbkit.h"
#include "dbkit_memstream.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t *table, *memo;
  size_t table_size, memo_size;
  if (!fuzz::split_table_and_memo(data, size, &table, &table_size, &memo, &memo_size)) return 0;
  memstream::Store store;
  store.files["tarnbox.dbf"].data.assign(table, table + table_size);
  store.files["tarnbox.dbt"].data.assign(memo, memo + memo_size);
  stream_table io = memstream::table(&store);
  if (dbk_start(10, 10, 12, 3000, 0xFC00) != 0) return 0;
  if (dbk_open("tarnbox.dbf", &io, DBK_OPEN_READONLY) >= 0) {
    char text[1024];
    const int fields = dbk_field_count();
    int visited = 0;
    for (dbk_top(); !dbk_eof() && visited < 20000; dbk_skip(1), visited++) {
      dbk_deleted();
      for (int f = 0; f < fields; f++) {
        dbk_field_name(f);
        dbk_field_length(f);
        dbk_get_text(f, text, sizeof text);
        if (dbk_field_type(f) == 'M') dbk_memo_read(f, dbk_recno(), text, sizeof text);
        dbk_get_int(f);
        dbk_get_logical(f);
      }
    }
    dbk_go(dbk_reccount());
    dbk_bottom();
    dbk_close();
  }
  dbk_stop();
  return 0;
}
