// Helpers of the ZIP tests: the archives and streams made at build time, a small writer of
// hand-made archives, a bit writer for hand-made deflate streams and inflate over memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"
#include "testhost.h"

inline std::string zipdata(const std::string &name)
{
    return std::string(COMPANION_ZIPDATA) + "/" + name;
}

inline std::vector<uint8_t> real_file(const std::string &name)
{
    std::vector<uint8_t> bytes;
    testhost_read_real_file(zipdata(name), &bytes);
    return bytes;
}

inline void put_le(std::vector<uint8_t> &out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One stored local entry (flags, and the CRC the header claims).
inline void zip_add(std::vector<uint8_t> &zip, const std::string &name, const std::string &data,
                    uint16_t flags = 0, int crc_delta = 0)
{
    put_le(zip, 0x04034B50, 4);
    put_le(zip, 10, 2);
    put_le(zip, flags, 2);
    put_le(zip, 0, 2);  // stored
    put_le(zip, 0, 4);  // time and date
    put_le(zip, crc32_of(data.data(), data.size()) + static_cast<uint32_t>(crc_delta), 4);
    put_le(zip, static_cast<uint32_t>(data.size()), 4);
    put_le(zip, static_cast<uint32_t>(data.size()), 4);
    put_le(zip, static_cast<uint32_t>(name.size()), 2);
    put_le(zip, 0, 2);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
}

inline void zip_end(std::vector<uint8_t> &zip)
{
    put_le(zip, 0x02014B50, 4);  // the walk stops at the central directory
    zip.resize(zip.size() + 42, 0);
}

// Deflate bits: values least significant bit first, Huffman codes most significant first.
struct bit_writer {
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int count = 0;
    bit_writer &put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i) {
            buffer |= ((value >> i) & 1u) << count;
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(buffer));
                buffer = 0;
                count = 0;
            }
        }
        return *this;
    }
    bit_writer &code(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
        return *this;
    }
    // The fixed code of a literal/length symbol.
    bit_writer &fixed(int symbol)
    {
        if (symbol < 144)
            return code(0x30 + symbol, 8);
        if (symbol < 256)
            return code(0x190 + symbol - 144, 9);
        if (symbol < 280)
            return code(symbol - 256, 7);
        return code(0xC0 + symbol - 280, 8);
    }
    bit_writer &align()
    {
        if (count)
            put(0, 8 - count);
        return *this;
    }
    std::vector<uint8_t> bytes()
    {
        std::vector<uint8_t> result = out;
        if (count)
            result.push_back(static_cast<uint8_t>(buffer));
        return result;
    }
};

struct memory_stream {
    const std::vector<uint8_t> *in;
    size_t position;
    size_t chunk;
    std::vector<uint8_t> out;
};

inline int memory_read(void *context, uint8_t *buffer, uint32_t max, uint32_t *got)
{
    memory_stream *s = static_cast<memory_stream *>(context);
    size_t left = s->in->size() - s->position;
    size_t take = left < max ? left : max;
    if (take > s->chunk)
        take = s->chunk;
    for (size_t i = 0; i < take; ++i)
        buffer[i] = (*s->in)[s->position + i];
    s->position += take;
    *got = static_cast<uint32_t>(take);
    return 1;
}

inline int memory_write(void *context, const uint8_t *data, uint32_t length)
{
    memory_stream *s = static_cast<memory_stream *>(context);
    s->out.insert(s->out.end(), data, data + length);
    return 1;
}

// Inflates a whole stream read in pieces of chunk bytes; false when the decoder refused it.
inline bool inflate_memory(const std::vector<uint8_t> &stream, std::vector<uint8_t> *out,
                           uint32_t limit = 0xFFFFFFFFu, size_t chunk = 0x6000)
{
    memory_stream s = {&stream, 0, chunk, {}};
    inflate_source source = {memory_read, &s};
    inflate_sink sink = {memory_write, &s};
    uint32_t crc = 0, produced = 0;
    int ok = inflate_raw(&source, &sink, limit, &crc, &produced);
    *out = s.out;
    return ok && crc == crc32_of(s.out.data(), s.out.size()) && produced == s.out.size();
}
