/* core_test_stream.h - a small stream over a string for vennkit's core tests, bounded by
 * fs_seek_calc as the library's memory-like streams are. */
#ifndef CORE_TEST_STREAM_H
#define CORE_TEST_STREAM_H

#include "vennkit.h"

#include <string.h>

#include <string>

namespace {

// The ms_ callbacks work on a heap MemStream that the caller creates and fills; reads, writes and
// seeks share its one pos, and ms_close deletes it.
struct MemStream {
    std::string data;
    int64_t pos = 0;
};

unsigned long ms_read(void*, void* h, void* buf, unsigned long n)
{
    MemStream* s = (MemStream*)h;
    // A seek from the start may leave pos past the end; returning here keeps the subtraction below
    // from wrapping.
    if (s->pos >= (int64_t)s->data.size())
        return 0;
    unsigned long left = (unsigned long)(s->data.size() - (size_t)s->pos);
    if (n > left)
        n = left;
    memcpy(buf, s->data.data() + s->pos, n);
    s->pos += n;
    return n;
}

unsigned long ms_write(void*, void* h, const void* buf, unsigned long n)
{
    MemStream* s = (MemStream*)h;
    // replace throws when pos is past the end, so the gap is first filled with zero bytes.
    if ((size_t)s->pos > s->data.size())
        s->data.resize((size_t)s->pos);
    // The replaced range is clipped at the end: 4 bytes written at 8 of 10 overwrite 2 and grow
    // data to 12.
    s->data.replace((size_t)s->pos, n, (const char*)buf, n);
    s->pos += n;
    return n;
}

uint64_t ms_tell(void*, void* h)
{
    return (uint64_t)((MemStream*)h)->pos;
}

long ms_seek(void*, void* h, uint64_t off, int origin)
{
    MemStream* s = (MemStream*)h;
    int64_t p = fs_seek_calc((int64_t)off, origin, s->pos, (int64_t)s->data.size());
    if (p < 0)
        return -1;
    s->pos = p;
    return 0;
}

int ms_close(void*, void* h)
{
    delete (MemStream*)h;
    return 0;
}

int ms_error(void*, void*)
{
    return 0;
}

stream_table mem_table()
{
    // No open callback, since the handle exists before the table is used.
    stream_table t = { nullptr, ms_read, ms_write, ms_tell, ms_seek, ms_close, ms_error, nullptr };
    return t;
}

}  // namespace

#endif
