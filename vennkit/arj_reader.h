/* arj_reader.h - the ARJ archive reader: headers, member streams, the member listing and the
 * decoders of methods 1 to 3 and 4 over any stream_table.  It calls no platform, so it also
 * builds in the native sanitizer build.  Format errors go to the archive's printf routine.
 * Used by the ARJ file system (fs_arj.cpp) and by its tests. */
#ifndef VENNKIT_ARJ_READER_H
#define VENNKIT_ARJ_READER_H

#include "vennkit.h"

#include <stdint.h>

#define ARJ_DICSIZ        26624    /* the decoders' dictionary */
#define ARJ_HEADER_MAX    2600     /* largest basic header */
#define ARJ_NAME_MAX      512      /* file name field, NUL included */
#define ARJ_COMMENT_MAX   2048     /* comment field, NUL included */
#define ARJ_STUB_LIMIT    500000   /* a main header is searched for this far */
#define ARJ_FIRST_SIZE_MIN 30      /* fixed fields before the name */
#define ARJ_INBUF_SIZE    65536    /* the archive is read through a buffer of this size */
#define ARJ_INBUF_FIRST   4096     /* the first refill after a seek reads this much */

/* Tables of the decoder of methods 1 to 3. */
#define ARJ_NC   510               /* literal and length symbols */
#define ARJ_NP   17                /* distance symbols */
#define ARJ_NT   19                /* code-length symbols */
#define ARJ_NPT  19
#define ARJ_CTABLESIZE 4096
#define ARJ_PTABLESIZE 256

/* Host systems whose file access mode holds DOS attributes. */
enum { ARJ_HOST_MSDOS = 0, ARJ_HOST_UNIX = 2, ARJ_HOST_OS2 = 5, ARJ_HOST_WIN95 = 10,
       ARJ_HOST_WIN32 = 11 };
enum { ARJ_FLAG_GARBLED = 0x01, ARJ_FLAG_PATHSYM = 0x10 };
enum { ARJ_TYPE_DIRECTORY = 3 };

/* The fields of the header just read. */
struct arj_header {
    uint8_t  first_size;
    uint8_t  version;
    uint8_t  min_version;
    uint8_t  host_os;
    uint8_t  flags;
    uint8_t  method;
    uint8_t  file_type;
    uint8_t  reserved;
    uint32_t time;              /* DOS date and time */
    uint32_t compressed_size;
    uint32_t original_size;
    uint32_t file_crc;
    uint16_t entry_pos;
    uint16_t file_mode;
    uint16_t host_data;
};

struct arj_archive;

/* The decoder: bit reader over the member's compressed bytes, Huffman tables, and the state a
 * run stops in when the dictionary is full. */
struct arj_decoder {
    arj_archive* source;        /* the compressed bytes come through its read buffer */
    uint64_t compressed_left;   /* bytes still to take from the stream */
    uint64_t bits_left;         /* bits the member may still consume */
    uint32_t bitbuf;            /* 16-bit window, next bit at bit 15 */
    uint32_t subbitbuf;
    int      bitcount;
    int      method;
    uint64_t original_size;
    uint64_t count;             /* bytes produced so far */
    unsigned r;                 /* next dictionary position of this run */
    unsigned match_left;        /* bytes of a match copy cut short by a full dictionary */
    unsigned match_from;
    unsigned blocksize;
    int      failed;            /* a table, length or distance was invalid */
    uint8_t* text;              /* the dictionary, ARJ_DICSIZ bytes */
    uint16_t left[2 * ARJ_NC - 1];
    uint16_t right[2 * ARJ_NC - 1];
    uint8_t  c_len[ARJ_NC];
    uint8_t  pt_len[ARJ_NPT];
    uint16_t c_table[ARJ_CTABLESIZE];
    uint16_t pt_table[ARJ_PTABLESIZE];
};

struct arj_archive {
    stream_table table;
    void*        handle;
    arj_header   header;
    char         name[ARJ_NAME_MAX];
    char         comment[ARJ_COMMENT_MAX];
    int          name_cut;          /* the stored name did not fit the name field */
    int64_t      header_pos;        /* where the current header began */
    int64_t      data_pos;          /* where the current member's data begins */
    int64_t      first_member;      /* the first member header */
    int          ended;             /* a bad header ended the archive there */
    uint32_t     crc;               /* running CRC of the member being read */
    arj_decoder* decoder;           /* allocated on first use, with its dictionary */
    fs_printf_fn print;             /* may be null */
    void*        output;
    char         archive_name[FS_PATH_MAX];
    int          member_open;
    uint8_t      buffer[ARJ_HEADER_MAX + 4];   /* the basic header being read */
    /* The read buffer: every header, listing and member read goes through it, so that a member
     * costs a few large reads of the stream and the seeks within the buffer cost nothing. */
    uint8_t*     inbuf;             /* ARJ_INBUF_SIZE bytes, allocated at open */
    int64_t      inbuf_pos;         /* the stream offset of inbuf[0] */
    size_t       inbuf_len;         /* bytes held */
    int64_t      pos;               /* the reader's position in the stream */
    int64_t      stream_pos;        /* where the stream itself stands (-1: unknown) */
    int          sequential;        /* refills in a row without a seek (their size doubles) */
};

/* An open member. */
struct arj_member {
    arj_archive* archive;
    arj_header   header;
    char         name[ARJ_NAME_MAX];
    int64_t      data_pos;      /* the member's compressed data in the archive stream */
    uint64_t     position;      /* in the uncompressed data */
    uint64_t     decoded;       /* bytes decoded (or, stored, read) since the rewind */
    unsigned     avail;         /* bytes of the last run in the dictionary */
    unsigned     taken;         /* of which delivered */
    uint32_t     crc;           /* of the bytes 0 .. decoded */
    int          bad;           /* the data failed: nothing more is delivered */
};

/* CRC-32 (reflected, 0xEDB88320); pass 0 to start.  The table is built once. */
void     arj_make_crc_table(void);
uint32_t arj_crc32(uint32_t crc, const void* bytes, size_t n);

arj_archive* arj_open(const char* name, int mode, const stream_table* table, fs_printf_fn print,
                      void* output);
arj_archive* arj_open_stream(void* handle, const stream_table* table, fs_printf_fn print,
                             void* output);
void arj_close(arj_archive** archive);
/* Finds a main header from the current position; its position, or -1. */
int64_t arj_find_header(arj_archive* archive);
/* 1 for a header, 0 at the end of the archive (or at a bad header, which ends it). */
int arj_read_header(arj_archive* archive, int first, const char* archive_name);
/* Puts the stream back at the first member. */
void arj_rewind(arj_archive* archive);
/* The current header as file information (name cut to the field). */
void arj_member_info_fill(const arj_archive* archive, fs_info* info);
/* The same for an open member. */
void arj_member_info(const arj_member* member, fs_info* info);

/* Member stream (opaque = the archive): open(archive, name, mode) -> arj_member or null. */
extern const stream_table arj_member_table;
/* Listing over the archive (source = the archive): first reads the header at the current
 * position, next the following one; close puts the stream back at the first member.  The
 * folder argument is ignored: entries carry whole names. */
extern const fs_find_table arj_find_table;

/* Reads up to n bytes at the reader's position through the read buffer; the bytes read. */
size_t   arj_read(arj_archive* archive, void* buffer, size_t n);

/* Puts the reader at a header it has read before (its header_pos), so that a member open walks
 * from there instead of from the first member; 0, or -1 when the stream refuses. */
int      arj_seek_header(arj_archive* archive, int64_t header_pos);

/* Member access used by the backend and tests. */
arj_member* arj_member_open(arj_archive* archive, const char* name);
size_t   arj_member_read(arj_member* member, void* buffer, size_t count);
int      arj_member_seek(arj_member* member, int64_t offset, int origin);
void     arj_member_close(arj_member** member);
/* Member names equal without case, '/' equal to '\\' (as arj_member_open compares them). */
int      arj_same_name(const char* a, const char* b);

/* Decoders (arj_decode.cpp).  start prepares a member of method 1..4; run fills the dictionary
 * from position 0 and returns the bytes produced: ARJ_DICSIZ when it stopped because the
 * dictionary was full, fewer at the member's end or when the data failed (decoder->failed).
 * The dictionary must be cleared by the caller when the member is rewound. */
void     arj_decode_start(arj_decoder* d, int method, uint64_t original_size,
                          arj_archive* source, uint64_t compressed_size);
unsigned arj_decode_run(arj_decoder* d);

#endif /* VENNKIT_ARJ_READER_H */
