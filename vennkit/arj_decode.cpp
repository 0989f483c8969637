/* arj_decode.cpp - the decoders of ARJ members: methods 1 to 3 (static Huffman blocks over an
 * LZ77 dictionary) and method 4 (variable-length codes over the same dictionary).  Both run in
 * resumable form: a run fills the 26624-byte dictionary from its start and stops when it is
 * full, keeping a match copy cut short for the next run, so a member of any size is decoded
 * through the one buffer.  Every table, length and distance read from the data is checked;
 * a violation sets the decoder's failed flag and ends the member.
 * Called by the member stream of arj_reader.cpp.  Calls no platform. */
#include "arj_reader.h"

#include <string.h>

#define THRESHOLD 3
#define MAXMATCH  256
#define UCHAR_MAX_ 255
#define CODE_BIT  16
#define CBIT      9
#define TBIT      5
#define PBIT      5
/* Method 4: widths of the length and pointer codes. */
#define STRTP 9
#define STOPP 13
#define STRTL 0
#define STOPL 7

/* ---- bit reader ------------------------------------------------------------------------------ */

/* Next compressed byte, or 0 once the member's compressed bytes are used up. */
static unsigned next_byte(arj_decoder* d)
{
    if (!d->compressed_left)
        return 0;
    /* Straight from the archive's read buffer while it holds the byte. */
    arj_archive* a = d->source;
    const int64_t at = a->pos - a->inbuf_pos;
    unsigned char c;
    if (at >= 0 && at < (int64_t)a->inbuf_len) {
        c = a->inbuf[at];
        a->pos++;
    } else if (arj_read(a, &c, 1) != 1) {
        /* The archive ends inside the member: what follows is not its data. */
        d->compressed_left = 0;
        d->failed = 1;
        return 0;
    }
    d->compressed_left--;
    return c;
}

/* Shifts n bits (0..16) out of the window and refills it.  A member may not consume more bits
 * than it has: beyond that the data is bad. */
static void fillbuf(arj_decoder* d, int n)
{
    if ((uint64_t)n > d->bits_left) {
        d->failed = 1;
        d->bits_left = 0;
    } else {
        d->bits_left -= (uint64_t)n;
    }
    d->bitbuf = (d->bitbuf << n) & 0xFFFF;
    while (n > d->bitcount) {
        n -= d->bitcount;
        d->bitbuf |= (d->subbitbuf << n) & 0xFFFF;
        d->subbitbuf = next_byte(d);
        d->bitcount = 8;
    }
    d->bitcount -= n;
    d->bitbuf |= d->subbitbuf >> d->bitcount;
    d->subbitbuf &= (1u << d->bitcount) - 1;
}

static unsigned getbits(arj_decoder* d, int n)
{
    unsigned x = d->bitbuf >> (CODE_BIT - n);
    fillbuf(d, n);
    return x;
}

static void init_getbits(arj_decoder* d)
{
    d->bitbuf = 0;
    d->subbitbuf = 0;
    d->bitcount = 0;
    /* The first window is lookahead, not consumed. */
    d->bits_left += CODE_BIT;
    fillbuf(d, CODE_BIT);
}

/* ---- tables of methods 1 to 3 ---------------------------------------------------------------- */

/* Builds the lookup table (and the tree below it for codes longer than tablebits) of a
 * canonical code.  0, or -1 when the lengths do not make a complete code. */
static int make_table(arj_decoder* d, int nchar, const uint8_t* bitlen, int tablebits,
                      uint16_t* table, int tablesize)
{
    unsigned count[17], weight[17], start[18];
    for (int i = 1; i <= 16; i++)
        count[i] = 0;
    for (int i = 0; i < nchar; i++) {
        if (bitlen[i] > 16)
            return -1;
        count[bitlen[i]]++;
    }
    start[1] = 0;
    for (int i = 1; i <= 16; i++)
        start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] != (1u << 16))
        return -1;
    int jutbits = 16 - tablebits;
    int i;
    for (i = 1; i <= tablebits; i++) {
        start[i] >>= jutbits;
        weight[i] = 1u << (tablebits - i);
    }
    for (; i <= 16; i++)
        weight[i] = 1u << (16 - i);
    /* Slots of codes longer than the table hold trees; they start empty. */
    unsigned first_tree = start[tablebits + 1] >> jutbits;
    for (unsigned j = first_tree; j < (1u << tablebits) && j < (unsigned)tablesize; j++)
        table[j] = 0;
    unsigned avail = (unsigned)nchar;
    unsigned mask = 1u << (15 - tablebits);
    const unsigned nodes = 2 * ARJ_NC - 1;
    for (int ch = 0; ch < nchar; ch++) {
        unsigned len = bitlen[ch];
        if (len == 0)
            continue;
        unsigned k = start[len];
        unsigned nextcode = k + weight[len];
        if ((int)len <= tablebits) {
            if (nextcode > (unsigned)tablesize)
                return -1;
            for (unsigned j = k; j < nextcode; j++)
                table[j] = (uint16_t)ch;
        } else {
            unsigned at = k >> jutbits;
            if (at >= (unsigned)tablesize)
                return -1;
            uint16_t* p = &table[at];
            for (unsigned n = len - (unsigned)tablebits; n; n--) {
                if (*p == 0) {
                    if (avail >= nodes)
                        return -1;
                    d->right[avail] = d->left[avail] = 0;
                    *p = (uint16_t)avail++;
                }
                p = (k & mask) ? &d->right[*p] : &d->left[*p];
                k <<= 1;
            }
            *p = (uint16_t)ch;
        }
        start[len] = nextcode;
    }
    return 0;
}

/* Reads the code lengths of the code-length code (nn = NT, special = 3) or of the distance
 * code (nn = NP, special = -1). */
static int read_pt_len(arj_decoder* d, int nn, int nbit, int i_special)
{
    int n = (int)getbits(d, nbit);
    if (n == 0) {
        unsigned c = getbits(d, nbit);
        if (c >= (unsigned)nn)
            return -1;
        memset(d->pt_len, 0, (size_t)nn);
        for (int i = 0; i < ARJ_PTABLESIZE; i++)
            d->pt_table[i] = (uint16_t)c;
        return d->failed ? -1 : 0;
    }
    if (n > nn)
        return -1;
    int i = 0;
    while (i < n) {
        unsigned c = d->bitbuf >> 13;
        if (c == 7) {
            unsigned mask = 1u << 12;
            while (mask & d->bitbuf) {
                mask >>= 1;
                c++;
            }
            if (c > 16)
                return -1;
        }
        fillbuf(d, c < 7 ? 3 : (int)c - 3);
        d->pt_len[i++] = (uint8_t)c;
        if (i == i_special) {
            int z = (int)getbits(d, 2);
            if (i + z > nn)
                return -1;
            while (--z >= 0)
                d->pt_len[i++] = 0;
        }
    }
    while (i < nn)
        d->pt_len[i++] = 0;
    if (d->failed)
        return -1;
    return make_table(d, nn, d->pt_len, 8, d->pt_table, ARJ_PTABLESIZE);
}

/* Walks the tree below a table slot; -1 when the code runs past 16 bits. */
static int walk(arj_decoder* d, unsigned j, unsigned limit, unsigned mask)
{
    while (j >= limit) {
        if (!mask || j >= 2 * ARJ_NC - 1)
            return -1;
        j = (d->bitbuf & mask) ? d->right[j] : d->left[j];
        mask >>= 1;
    }
    return (int)j;
}

static int read_c_len(arj_decoder* d)
{
    int n = (int)getbits(d, CBIT);
    if (n == 0) {
        unsigned c = getbits(d, CBIT);
        if (c >= ARJ_NC)
            return -1;
        memset(d->c_len, 0, sizeof d->c_len);
        for (int i = 0; i < ARJ_CTABLESIZE; i++)
            d->c_table[i] = (uint16_t)c;
        return d->failed ? -1 : 0;
    }
    if (n > ARJ_NC)
        return -1;
    int i = 0;
    while (i < n) {
        int c = walk(d, d->pt_table[d->bitbuf >> 8], ARJ_NT, 1u << 7);
        if (c < 0)
            return -1;
        fillbuf(d, d->pt_len[c]);
        if (c <= 2) {
            if (c == 0)
                c = 1;
            else if (c == 1)
                c = (int)getbits(d, 4) + 3;
            else
                c = (int)getbits(d, CBIT) + 20;
            if (i + c > ARJ_NC)
                return -1;
            while (--c >= 0)
                d->c_len[i++] = 0;
        } else {
            d->c_len[i++] = (uint8_t)(c - 2);
        }
        if (d->failed)
            return -1;
    }
    while (i < ARJ_NC)
        d->c_len[i++] = 0;
    return make_table(d, ARJ_NC, d->c_len, 12, d->c_table, ARJ_CTABLESIZE);
}

/* The next literal or length symbol; -1 when the data is bad. */
static int decode_c(arj_decoder* d)
{
    if (d->blocksize == 0) {
        d->blocksize = getbits(d, 16);
        if (d->blocksize == 0 || read_pt_len(d, ARJ_NT, TBIT, 3) != 0 || read_c_len(d) != 0 ||
            read_pt_len(d, ARJ_NP, PBIT, -1) != 0)
            return -1;
    }
    d->blocksize--;
    int j = walk(d, d->c_table[d->bitbuf >> 4], ARJ_NC, 1u << 3);
    if (j < 0)
        return -1;
    fillbuf(d, d->c_len[j]);
    return j;
}

/* The next distance (0 = the byte just before); -1 when the data is bad. */
static int decode_p(arj_decoder* d)
{
    int j = walk(d, d->pt_table[d->bitbuf >> 8], ARJ_NP, 1u << 7);
    if (j < 0)
        return -1;
    fillbuf(d, d->pt_len[j]);
    if (j != 0) {
        j--;
        j = (1 << j) + (int)getbits(d, j);
    }
    return j;
}

/* ---- method 4 -------------------------------------------------------------------------------- */

static unsigned decode_width(arj_decoder* d, int first, int stop)
{
    unsigned plus = 0, pwr = 1u << first;
    int width;
    for (width = first; width < stop; width++) {
        if (!getbits(d, 1))
            break;
        plus += pwr;
        pwr <<= 1;
    }
    unsigned c = width ? getbits(d, width) : 0;
    return c + plus;
}

/* ---- runs ------------------------------------------------------------------------------------ */

void arj_decode_start(arj_decoder* d, int method, uint64_t original_size,
                      arj_archive* source, uint64_t compressed_size)
{
    d->source = source;
    d->compressed_left = compressed_size;
    d->bits_left = compressed_size * 8;
    d->method = method;
    d->original_size = original_size;
    d->count = 0;
    d->r = 0;
    d->match_left = 0;
    d->match_from = 0;
    d->blocksize = 0;
    d->failed = 0;
    init_getbits(d);
}

/* Copies a match into the dictionary until it is done or the dictionary is full. */
static void copy_match(arj_decoder* d)
{
    uint8_t* text = d->text;
    unsigned r = d->r, i = d->match_from, left = d->match_left;
    while (left && r < ARJ_DICSIZ) {
        text[r++] = text[i];
        if (++i >= ARJ_DICSIZ)
            i = 0;
        left--;
    }
    d->r = r;
    d->match_from = i;
    d->match_left = left;
}

/* Starts a match of length j at distance p; 0, or -1 when the distance leaves the dictionary. */
static int start_match(arj_decoder* d, unsigned j, unsigned p)
{
    if (p >= ARJ_DICSIZ)
        return -1;
    uint64_t rest = d->original_size - d->count;
    if (j > rest)
        j = (unsigned)rest;   /* a match never runs past the member's size */
    d->count += j;
    int i = (int)d->r - (int)p - 1;
    if (i < 0)
        i += ARJ_DICSIZ;
    d->match_from = (unsigned)i;
    d->match_left = j;
    copy_match(d);
    return 0;
}

unsigned arj_decode_run(arj_decoder* d)
{
    d->r = 0;
    if (d->failed)
        return 0;
    copy_match(d);
    while (d->r < ARJ_DICSIZ && d->count < d->original_size && !d->failed) {
        if (d->method == 4) {
            unsigned c = decode_width(d, STRTL, STOPL);
            if (d->failed)
                break;
            if (c == 0) {
                d->text[d->r++] = (uint8_t)getbits(d, 8);
                d->count++;
            } else {
                unsigned p = decode_width(d, STRTP, STOPP);
                if (d->failed || start_match(d, c - 1 + THRESHOLD, p) != 0) {
                    d->failed = 1;
                    break;
                }
            }
        } else {
            int c = decode_c(d);
            if (c < 0 || d->failed) {
                d->failed = 1;
                break;
            }
            if (c <= UCHAR_MAX_) {
                d->text[d->r++] = (uint8_t)c;
                d->count++;
            } else {
                unsigned j = (unsigned)c - (UCHAR_MAX_ + 1 - THRESHOLD);
                int p = decode_p(d);
                if (p < 0 || d->failed || start_match(d, j, (unsigned)p) != 0) {
                    d->failed = 1;
                    break;
                }
            }
        }
    }
    /* Bytes of a symbol read past the data are not delivered. */
    return d->r;
}
