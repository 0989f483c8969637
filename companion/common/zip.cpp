// ZIP archives of the companion emulator (files.h): the CRC-32 table, a raw inflate decoder
// of its own (stored, fixed and dynamic blocks) and the walk over an archive's local headers
// with the extraction of one member.  Called by file_open_any and the member listings in
// files.cpp; reads the archive through the file layer.
#include <cstring>

#include "files.h"

namespace {

// ---- CRC-32 --------------------------------------------------------------------------------

uint32_t g_crc_table[256];
// Set once the table is filled. crc32_update tests it and builds the table on first use, so
// callers need no set-up call.
int g_crc_ready = 0;

// ---- Inflate ---------------------------------------------------------------------------------

enum { INPUT_SIZE = 0x6000, WINDOW_SIZE = 0x8000, MAX_BITS = 15 };

// Shared by whatever inflate is running, as is the window below, so two streams cannot be decoded
// in turns.
uint8_t g_input[INPUT_SIZE];
// Serves as both output buffer and history: flush sends the bytes on but leaves them here for
// later back-references. zip_extract also borrows it as a plain copy buffer for stored members.
uint8_t g_window[WINDOW_SIZE];

// A canonical code needs no code values: the counts per length and the symbols sorted by length,
// then by value, are enough for decode to work them out.
struct huffman {
    uint16_t count[MAX_BITS + 1];  // codes of each length
    uint16_t symbol[288];          // symbols in canonical order
};

struct inflater {
    const inflate_source *source;
    const inflate_sink *sink;
    // Read position and valid bytes in g_input. Both start at 0, and being equal is what makes
    // next_byte fetch the first block.
    uint32_t in_position, in_length;
    // Bits taken from the input but not yet used, the next one lowest.
    uint32_t bit_buffer;
    int bit_count;
    // Next free place in g_window. It returns to 0 at each successful flush, while total keeps
    // counting through the whole stream.
    uint32_t window_position;
    uint32_t total;
    uint32_t limit;
    uint32_t crc;
    // Sticky: once set, next_byte gives zeros and flush does nothing, so callers may read several
    // values and test it once afterwards.
    int failed;
};

// Base length for symbols 257 to 285, to which the extra bits are added. Symbol 269 has index 12:
// base 19 and 2 extra bits, so lengths 19 to 22.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Same scheme for distances: code 4 has base 5 and 1 extra bit, so 5 or 6. The largest, 24577 +
// 8191 = 32768, is exactly the window size.
const uint16_t kDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// Order in which a dynamic block sends the lengths of its code-length code. The block may stop
// early, and the places not sent stay 0.
const uint8_t kCodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

int next_byte(inflater *s)
{
    if (s->failed)
        return 0;
    if (s->in_position == s->in_length) {
        uint32_t got = 0;
        if (!s->source->read(s->source->context, g_input, INPUT_SIZE, &got) || got == 0 ||
            got > INPUT_SIZE) {
            s->failed = 1;  // the data ended inside the stream
            return 0;
        }
        s->in_position = 0;
        s->in_length = got;
    }
    return g_input[s->in_position++];
}

// Takes need bits, lowest first; need 0 gives 0, which the tables' zero extra bits rely on. Bytes
// are fetched only when bits run short, so fewer than 8 are left over after a call. The largest
// request here is 13 bits, so the 32-bit buffer cannot overflow.
uint32_t bits(inflater *s, int need)
{
    while (s->bit_count < need) {
        s->bit_buffer |= static_cast<uint32_t>(next_byte(s)) << s->bit_count;
        s->bit_count += 8;
    }
    uint32_t value = s->bit_buffer & ((1u << need) - 1);
    s->bit_buffer >>= need;
    s->bit_count -= need;
    return value;
}

// Adds the filled part of the window to the CRC and passes it to the sink. It runs when the window
// is full and once more at the end of the stream.
void flush(inflater *s)
{
    if (s->window_position == 0 || s->failed)
        return;
    s->crc = crc32_update(s->crc, g_window, s->window_position);
    if (!s->sink->write(s->sink->context, g_window, s->window_position))
        s->failed = 1;
    s->window_position = 0;
}

// Every decoded byte goes through here, so the output limit and the window wrap are kept in one
// place.
void put(inflater *s, uint8_t byte)
{
    if (s->total >= s->limit) {
        s->failed = 1;  // more output than the member holds
        return;
    }
    g_window[s->window_position++] = byte;
    ++s->total;
    if (s->window_position == WINDOW_SIZE)
        flush(s);
}

// Builds the canonical code of n lengths.  Gives 0 for a complete code, a negative value for
// an over-subscribed one and a positive value (the codes left) for an incomplete one.
int construct(huffman *h, const uint8_t *length, int n)
{
    memset(h->count, 0, sizeof h->count);
    for (int symbol = 0; symbol < n; ++symbol)
        ++h->count[length[symbol]];
    if (h->count[0] == n)
        return 1;  // no codes: incomplete
    // Counts the codes still free at each length: doubled for the extra bit, less those used.
    // Lengths {2, 1, 2} give 2 - 1 = 1, then 2 - 2 = 0, a complete code.
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left <<= 1;
        left -= h->count[len];
        if (left < 0)
            return left;
    }
    // Where each length's symbols begin in the sorted list. For lengths {2, 1, 2}, length 1 starts
    // at 0 and length 2 at 1, so the list becomes 1, 0, 2.
    uint16_t offset[MAX_BITS + 1];
    offset[1] = 0;
    for (int len = 1; len < MAX_BITS; ++len)
        offset[len + 1] = static_cast<uint16_t>(offset[len] + h->count[len]);
    for (int symbol = 0; symbol < n; ++symbol) {
        if (length[symbol] != 0)
            h->symbol[offset[length[symbol]]++] = static_cast<uint16_t>(symbol);
    }
    return left;
}

// One symbol, or -1 for a bit pattern that is no code.
int decode(inflater *s, const huffman *h)
{
    // first is the lowest code of the current length and index the place of its symbol. With
    // lengths {2, 1, 2}, the bits 1, 1 fail at length 1; at length 2 code is 3, first 2 and index
    // 1, so symbol[2], which is 2, is the result.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= MAX_BITS; ++len) {
        code |= static_cast<int>(bits(s, 1));
        int count = h->count[len];
        if (code - count < first)
            return h->symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

int stored_block(inflater *s)
{
    // Fewer than 8 bits can be waiting here, so clearing them drops just the rest of the current
    // byte and next_byte continues at the right place.
    s->bit_buffer = 0;  // to the next byte boundary
    s->bit_count = 0;
    uint32_t length = static_cast<uint32_t>(next_byte(s));
    length |= static_cast<uint32_t>(next_byte(s)) << 8;
    uint32_t check = static_cast<uint32_t>(next_byte(s));
    check |= static_cast<uint32_t>(next_byte(s)) << 8;
    // The length is followed by its one's complement: 0x0005 must come with 0xFFFA.
    if (s->failed || length != (~check & 0xFFFF))
        return 0;
    while (length-- && !s->failed)
        put(s, static_cast<uint8_t>(next_byte(s)));
    return !s->failed;
}

// Decodes literals and length/distance pairs until the end-of-block symbol 256. Fixed and dynamic
// blocks differ only in the tables they pass in.
int codes(inflater *s, const huffman *lengths, const huffman *distances)
{
    for (;;) {
        int symbol = decode(s, lengths);
        if (s->failed || symbol < 0)
            return 0;
        if (symbol < 256) {
            put(s, static_cast<uint8_t>(symbol));
            continue;
        }
        if (symbol == 256)
            return 1;
        symbol -= 257;
        if (symbol >= 29)
            return 0;  // length codes 286 and 287
        uint32_t length = kLengthBase[symbol] + bits(s, kLengthExtra[symbol]);
        int code = decode(s, distances);
        if (s->failed || code < 0 || code >= 30)
            return 0;  // distance codes 30 and 31
        uint32_t distance = kDistanceBase[code] + bits(s, kDistanceExtra[code]);
        // Compared with total, not window_position, because a distance may reach back into an
        // earlier block or past the last flush.
        if (s->failed || distance > s->total)
            return 0;  // before the first byte produced
        // Copied byte by byte because source and target may overlap: distance 1 with length 5
        // repeats the last byte five times. The mask wraps the source around the window: position
        // 2 with distance 5 reads place 32765.
        while (length-- && !s->failed)
            put(s, g_window[(s->window_position - distance) & (WINDOW_SIZE - 1)]);
        if (s->failed)
            return 0;
    }
}

int fixed_block(inflater *s)
{
    static huffman lengths, distances;
    // The fixed tables never change, so they are built for the first such block and kept.
    static int built = 0;
    if (!built) {
        uint8_t length[288];
        int symbol = 0;
        for (; symbol < 144; ++symbol) length[symbol] = 8;
        for (; symbol < 256; ++symbol) length[symbol] = 9;
        for (; symbol < 280; ++symbol) length[symbol] = 7;
        for (; symbol < 288; ++symbol) length[symbol] = 8;
        construct(&lengths, length, 288);
        for (symbol = 0; symbol < 30; ++symbol) length[symbol] = 5;
        // 30 five-bit codes leave two of the 32 patterns free, so the result is not 0 and is not
        // tested. Those two patterns match nothing in decode, which gives -1.
        construct(&distances, length, 30);
        built = 1;
    }
    return codes(s, &lengths, &distances);
}

// Reads the code-length code first, uses it to decode the literal/length and distance lengths,
// then builds both codes and decodes the block's data.
int dynamic_block(inflater *s)
{
    int nlen = static_cast<int>(bits(s, 5)) + 257;
    int ndist = static_cast<int>(bits(s, 5)) + 1;
    int ncode = static_cast<int>(bits(s, 4)) + 4;
    if (s->failed || nlen > 286 || ndist > 30)
        return 0;
    uint8_t length[286 + 30];
    memset(length, 0, sizeof length);
    for (int i = 0; i < ncode; ++i)
        length[kCodeOrder[i]] = static_cast<uint8_t>(bits(s, 3));
    huffman code_lengths, lengths, distances;
    if (s->failed || construct(&code_lengths, length, 19) != 0)
        return 0;  // the code-length code must be complete
    // The array is used again, now for literal/length and distance lengths in one run. They are
    // split only afterwards, since a repeat may cross from the first set into the second.
    memset(length, 0, sizeof length);
    int index = 0;
    while (index < nlen + ndist) {
        int symbol = decode(s, &code_lengths);
        if (s->failed || symbol < 0)
            return 0;
        if (symbol < 16) {
            length[index++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (symbol == 16) {
            if (index == 0)
                return 0;  // nothing to repeat
            value = length[index - 1];
            repeat = 3 + static_cast<int>(bits(s, 2));
        } else if (symbol == 17) {
            repeat = 3 + static_cast<int>(bits(s, 3));
        } else {
            // Symbols 17 and 18 repeat a zero length: 3 to 10 times and 11 to 138 times.
            repeat = 11 + static_cast<int>(bits(s, 7));
        }
        if (s->failed || index + repeat > nlen + ndist)
            return 0;  // repeats past the declared lengths
        while (repeat--)
            length[index++] = value;
    }
    if (length[256] == 0)
        return 0;  // no end-of-block code
    if (construct(&lengths, length, nlen) != 0)
        return 0;  // over-subscribed or incomplete
    int left = construct(&distances, length + nlen, ndist);
    // Only a single one-bit distance code (or none at all) may leave the code incomplete.
    if (left < 0 || (left > 0 && ndist != distances.count[0] + distances.count[1]))
        return 0;
    return codes(s, &lengths, &distances);
}

// ---- ZIP walk --------------------------------------------------------------------------------

struct zip_state {
    file_handle archive;
    // File position where the search for the next local header starts; 0 after zip_open.
    uint32_t next_header;
    // Nonzero when no valid entry is current: zip_next_entry then stops at once and zip_extract
    // refuses.
    int ended;
    zip_entry entry;
    uint32_t remaining;  // compressed bytes not yet read during an extraction
};
zip_state g_zip;

uint16_t le16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int read_exact(void *buffer, uint32_t count)
{
    uint32_t done = 0;
    return file_read(g_zip.archive, buffer, count, &done) && done == count;
}

// The input side of inflate for a ZIP member. It never reads past the member's compressed bytes;
// once they are used up it succeeds with 0 bytes, which next_byte takes as the end of the data.
int archive_read(void *, uint8_t *buffer, uint32_t max, uint32_t *got)
{
    uint32_t want = max < g_zip.remaining ? max : g_zip.remaining;
    *got = 0;
    if (want == 0)
        return 1;
    if (!file_read(g_zip.archive, buffer, want, got) || *got > want)
        return 0;
    g_zip.remaining -= *got;
    return 1;
}

}  // namespace

void crc32_table_build(void)
{
    // Each entry is the effect of one byte pushed through eight shifts of the reflected
    // polynomial. For 128, seven shifts leave 1 and the eighth gives 0xEDB88320.
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crc_table[n] = c;
    }
    g_crc_ready = 1;
}

// Inverts the value on entry and again on exit, so the result of one call can be passed to the
// next to continue over split data. Start with 0; no data leaves the value unchanged.
uint32_t crc32_update(uint32_t crc, const void *data, size_t length)
{
    if (!g_crc_ready)
        crc32_table_build();
    const uint8_t *p = static_cast<const uint8_t *>(data);
    crc = ~crc;
    while (length--)
        crc = g_crc_table[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t crc32_of(const void *data, size_t length)
{
    return crc32_update(0, data, length);
}

// Decodes blocks until one is marked last. Output reaches the sink a window at a time, before the
// stream is known to be good, so the sink may already have had data when this gives 0. crc and
// produced are set in either case; produced may be null.
int inflate_raw(const inflate_source *source, const inflate_sink *sink, uint32_t limit,
                uint32_t *crc, uint32_t *produced)
{
    inflater s;
    memset(&s, 0, sizeof s);
    s.source = source;
    s.sink = sink;
    s.limit = limit;
    int last;
    do {
        last = static_cast<int>(bits(&s, 1));
        uint32_t type = bits(&s, 2);
        int ok = 0;
        if (s.failed)
            break;
        // Type 3 matches no branch, leaves ok at 0 and fails the stream.
        if (type == 0)
            ok = stored_block(&s);
        else if (type == 1)
            ok = fixed_block(&s);
        else if (type == 2)
            ok = dynamic_block(&s);
        if (!ok)
            s.failed = 1;
    } while (!last && !s.failed);
    flush(&s);
    *crc = s.crc;
    if (produced)
        *produced = s.total;
    return !s.failed;
}

int zip_open(const char *archive)
{
    zip_close();
    memset(&g_zip, 0, sizeof g_zip);
    g_zip.archive = file_open(archive, FILE_MODE_READ);
    return g_zip.archive != 0;
}

void zip_close(void)
{
    if (g_zip.archive)
        file_close(g_zip.archive);
    g_zip.archive = 0;
}

int zip_next_entry(void)
{
    if (!g_zip.archive || g_zip.ended)
        return 0;
    g_zip.ended = 1;  // until a whole header has been read
    uint32_t header = g_zip.next_header;
    // Seeks every time, so an extraction between two calls does not disturb the walk.
    if (!file_seek(g_zip.archive, static_cast<int32_t>(header), 0, nullptr))
        return 0;
    uint8_t signature[4];
    for (;;) {
        if (!read_exact(signature, 4) || signature[0] != 'P' || signature[1] != 'K')
            return 0;
        if (signature[2] == 1 && signature[3] == 2)
            return 0;  // central directory
        if (signature[2] == 3 && signature[3] == 4)
            break;
        // Keeps header in step with the file position; the data position below is counted from it.
        header += 4;  // another record: test the next four bytes
    }
    // The rest of the 30-byte local header. The signature is already read, so offsets here are 4
    // lower than in the whole header.
    uint8_t h[26];
    if (!read_exact(h, sizeof h))
        return 0;
    zip_entry *e = &g_zip.entry;
    uint16_t flags = le16(h + 2);
    e->method = le16(h + 4);
    e->crc = le32(h + 10);
    e->compressed_size = le32(h + 14);
    e->uncompressed_size = le32(h + 18);
    e->name_length = le16(h + 22);
    e->extra_length = le16(h + 24);
    // Without the sizes here the next header cannot be found, so ended stays set and the walk
    // stops.
    if (flags & 0x08)
        return 0;  // sizes only in a data descriptor
    // A name longer than the buffer is skipped, not read into it.
    e->name_too_long = e->name_length >= PATH_SIZE;
    e->name[0] = 0;
    if (!e->name_too_long) {
        if (!read_exact(e->name, e->name_length))
            return 0;
        e->name[e->name_length] = 0;
        for (uint16_t i = 0; i < e->name_length; ++i) {
            if (e->name[i] == '/')
                e->name[i] = '\\';
        }
    }
    // Added in 64 bits so that large sizes cannot wrap, then held to what file_seek's signed
    // 32-bit position can take. A header at 0 with an 8-byte name, no extra field and 100
    // compressed bytes gives data at 38 and the next header at 138.
    uint64_t data = static_cast<uint64_t>(header) + 30 + e->name_length + e->extra_length;
    uint64_t next = data + e->compressed_size;
    if (next > 0x7FFFFFFF)
        return 0;
    e->data_position = static_cast<uint32_t>(data);
    g_zip.next_header = static_cast<uint32_t>(next);
    g_zip.ended = 0;
    return 1;
}

const zip_entry *zip_current(void)
{
    return &g_zip.entry;
}

// Extracts the current entry, so zip_next_entry must have succeeded first. The data goes to write
// in pieces before size and CRC are checked; on 0 the caller must discard what it received.
int zip_extract(int (*write)(void *context, const uint8_t *data, uint32_t length), void *context)
{
    const zip_entry *e = &g_zip.entry;
    if (!g_zip.archive || g_zip.ended ||
        !file_seek(g_zip.archive, static_cast<int32_t>(e->data_position), 0, nullptr))
        return 0;
    g_zip.remaining = e->compressed_size;
    uint32_t crc = 0, produced = 0;
    if (e->method == 0) {
        // Stored data cannot outgrow the declared size, so this is refused before anything is
        // written. A smaller size fails the comparison at the end.
        if (e->compressed_size > e->uncompressed_size)
            return 0;
        while (g_zip.remaining) {
            uint32_t got = 0;
            // No bytes while some remain means the archive is cut short; without this test the
            // loop would not end.
            if (!archive_read(nullptr, g_window, WINDOW_SIZE, &got) || got == 0)
                return 0;
            crc = crc32_update(crc, g_window, got);
            produced += got;
            if (!write(context, g_window, got))
                return 0;
        }
    } else if (e->method == 8) {
        inflate_source source = {archive_read, nullptr};
        inflate_sink sink = {write, context};
        if (!inflate_raw(&source, &sink, e->uncompressed_size, &crc, &produced))
            return 0;
    } else {
        return 0;
    }
    return produced == e->uncompressed_size && crc == e->crc;
}
