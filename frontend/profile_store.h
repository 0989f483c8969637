// profile_store: the one settings interface of the program.  A store reads and writes named
// string, integer and binary values in its current section, either of an ini file (read and
// rewritten through a stream_table) or of a registry key.  Reading a value that is missing
// returns the caller's default and writes it back, so every setting ever read is afterwards
// present for the user to see and edit.
//
// Used by the frontend (registry settings, tarnbox.ini), the WinAPE driver (WinAPE's ini) and
// the built-in emulators.  Callers always call through the entries, passing the store first.
#ifndef TARNBOX_PROFILE_STORE_H
#define TARNBOX_PROFILE_STORE_H

#include <windows.h>

#include "vennkit.h"

struct profile_store;

typedef int (*profile_set_section_fn)(profile_store *store, const char *section);
typedef void (*profile_close_fn)(profile_store **store);
typedef int (*profile_read_string_fn)(profile_store *store, const char *key, char *buffer,
                                      int size, const char *default_text);
typedef int (*profile_write_string_fn)(profile_store *store, const char *key, const char *text);
typedef int (*profile_read_int_fn)(profile_store *store, const char *key, int default_value);
typedef int (*profile_write_int_fn)(profile_store *store, const char *key, int value);
typedef int (*profile_read_binary_fn)(profile_store *store, const char *key, void *buffer,
                                      int size);
typedef int (*profile_write_binary_fn)(profile_store *store, const char *key, const void *data,
                                       int size);

// Ten entries, in this order.  The ini kind has no binary values (entries 6 and 7 are null).
struct profile_store {
    profile_set_section_fn set_section;    // non-zero on success
    profile_close_fn close;                // frees the store, clears the caller's pointer
    profile_read_string_fn read_string;    // see profile_store.cpp
    profile_write_string_fn write_string;  // non-zero on success
    profile_read_int_fn read_int;          // the value (the default when missing)
    profile_write_int_fn write_int;        // non-zero on success
    profile_read_binary_fn read_binary;    // non-zero on success (registry only)
    profile_write_binary_fn write_binary;  // non-zero on success (registry only)
    stream_table *stream;  // ini store: the store's copy of the caller's table, or null when
                           // the standard-file table is used; registry store: null
    void *state;           // the backend's state
};

// An ini store over a file.  section may be null (set it later); a null stream table selects
// the C library's file streams.  The file is not touched until a value is read or written.
// Null only when memory runs out.
profile_store *profile_open_ini(const char *file, const char *section, const stream_table *stream);

// A registry store over an already open key, which the store then owns (close closes it).
profile_store *profile_open_key(HKEY key);

// A registry store over root\subkey (a null root means HKEY_CURRENT_USER), opened or created.
// Null when both fail.
profile_store *profile_open_registry(HKEY root, const char *subkey);

// The current key of a registry store (null for an ini store).
HKEY profile_get_key(profile_store *store);

// Copies the n-th line (from 0; empty lines count) of an ini store's current section into the
// buffer (at most size - 1 characters, terminated).  0 when the file cannot be opened, the
// section is missing or it ends before line n; else non-zero.
int ini_read_section_line(profile_store *store, int n, char *buffer, int size);

#endif
