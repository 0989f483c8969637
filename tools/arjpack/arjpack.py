#!/usr/bin/python3
"""arjpack - a small ARJ archive writer for tests.

Writes ARJ archives whose members are stored (method 0), compressed with static Huffman
blocks over an LZ77 dictionary (methods 1 to 3) or with the variable-length codes of method
4, so that the archive reader can be checked against data whose content is known.  It is not
a general archiver: matches are found greedily with hash chains, and headers can be given
any field value (tests build damaged archives with it).

Use as a module (Member, archive_bytes, compress) or from the command line:
    arjpack.py OUT.ARJ METHOD FILE...      (names stored as given, '/' separated)
"""
import heapq
import struct
import sys
import zlib

DICSIZ = 26624
THRESHOLD = 3
MAXMATCH = 256
NC = 255 + MAXMATCH + 2 - THRESHOLD   # 510
NP = 17
NT = 19
CBIT, TBIT, PBIT = 9, 5, 5


class BitWriter:
    """Bits, most significant first."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, bits):
        for i in range(bits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = 0
                self.n = 0

    def finish(self):
        if self.n:
            self.out.append(self.acc << (8 - self.n))
            self.acc = 0
            self.n = 0
        return bytes(self.out)


# ---- LZ77 --------------------------------------------------------------------------------------

def tokens_of(data, max_dist, max_len=MAXMATCH, chain=64):
    """Greedy LZ77: a list of ints (literal bytes) and (length, distance) pairs."""
    out = []
    heads = {}
    prev = {}
    i, n = 0, len(data)
    while i < n:
        best_len, best_dist = 0, 0
        if i + THRESHOLD <= n:
            key = data[i:i + THRESHOLD]
            j = heads.get(key)
            tries = 0
            limit = min(max_len, n - i)
            while j is not None and i - j <= max_dist and tries < chain:
                if data[j + best_len:j + best_len + 1] == data[i + best_len:i + best_len + 1]:
                    k = 0
                    while k < limit and data[j + k] == data[i + k]:
                        k += 1
                    if k > best_len:
                        best_len, best_dist = k, i - j
                        if k == limit:
                            break
                j = prev.get(j)
                tries += 1
        step = best_len if best_len >= THRESHOLD else 1
        for k in range(i, min(i + step, n - THRESHOLD + 1)):
            key = data[k:k + THRESHOLD]
            if key in heads:
                prev[k] = heads[key]
            heads[key] = k
        if best_len >= THRESHOLD:
            out.append((best_len, best_dist))
            i += best_len
        else:
            out.append(data[i])
            i += 1
    return out


# ---- Huffman codes -----------------------------------------------------------------------------

def code_lengths(freq, limit=16):
    """Huffman code lengths (at most limit bits) of the symbols with non-zero frequency."""
    freq = list(freq)
    while True:
        heap = [(f, i, (i,)) for i, f in enumerate(freq) if f]
        lens = [0] * len(freq)
        if len(heap) < 2:
            return lens
        heapq.heapify(heap)
        uid = len(freq)
        while len(heap) > 1:
            f1, _, s1 = heapq.heappop(heap)
            f2, _, s2 = heapq.heappop(heap)
            for s in s1 + s2:
                lens[s] += 1
            heapq.heappush(heap, (f1 + f2, uid, s1 + s2))
            uid += 1
        if max(lens) <= limit:
            return lens
        freq = [(f + 1) // 2 if f else 0 for f in freq]


def canonical_codes(lens):
    """Codes in the order the decoder's table builder assigns them: by length, then symbol."""
    codes = [0] * len(lens)
    code = 0
    for length in range(1, 17):
        for sym, l in enumerate(lens):
            if l == length:
                codes[sym] = code
                code += 1
        code <<= 1
    return codes


def put_pt_len(w, lens, nbit, special):
    n = len(lens)
    while n and lens[n - 1] == 0:
        n -= 1
    w.put(n, nbit)
    i = 0
    while i < n:
        c = lens[i]
        if c < 7:
            w.put(c, 3)
        else:
            w.put(7, 3)
            w.put((1 << (c - 7)) - 1 << 1, c - 6)   # c - 7 ones and a zero
        i += 1
        if i == special:
            z = 0
            while z < 3 and i + z < n and lens[i + z] == 0:
                z += 1
            w.put(z, 2)
            i += z


def c_len_symbols(c_len):
    """The code-length code's symbols (with extra bits) for the literal/length lengths."""
    n = len(c_len)
    while n and c_len[n - 1] == 0:
        n -= 1
    out = []
    i = 0
    while i < n:
        if c_len[i]:
            out.append((c_len[i] + 2, 0, 0))
            i += 1
            continue
        run = 0
        while i + run < n and c_len[i + run] == 0:
            run += 1
        i += run
        while run:
            if run <= 2:
                out.append((0, 0, 0))
                run -= 1
            elif run <= 18:
                out.append((1, run - 3, 4))
                run = 0
            elif run == 19:
                out.append((0, 0, 0))
                run -= 1
            else:
                m = min(run, 20 + 511)
                out.append((2, m - 20, CBIT))
                run -= m
    return n, out


def p_symbol(p):
    if p == 0:
        return 0, 0, 0
    s = p.bit_length()
    return s, p - (1 << (s - 1)), s - 1


def compress_huffman(data, block_tokens=16384, max_dist=DICSIZ - 1):
    w = BitWriter()
    tokens = tokens_of(data, max_dist)
    for start in range(0, len(tokens), block_tokens):
        block = tokens[start:start + block_tokens]
        c_freq = [0] * NC
        p_freq = [0] * NP
        for t in block:
            if isinstance(t, int):
                c_freq[t] += 1
            else:
                length, dist = t
                c_freq[length - THRESHOLD + 256] += 1
                p_freq[p_symbol(dist - 1)[0]] += 1
        w.put(len(block), 16)
        c_len = code_lengths(c_freq)
        used_c = [i for i, f in enumerate(c_freq) if f]
        if len(used_c) == 1:
            w.put(0, TBIT)
            w.put(0, TBIT)
            w.put(0, CBIT)
            w.put(used_c[0], CBIT)
            c_codes = [0] * NC
        else:
            n, syms = c_len_symbols(c_len)
            t_freq = [0] * NT
            for s, _, _ in syms:
                t_freq[s] += 1
            used_t = [i for i, f in enumerate(t_freq) if f]
            if len(used_t) == 1:
                t_len = [0] * NT
                w.put(0, TBIT)
                w.put(used_t[0], TBIT)
            else:
                t_len = code_lengths(t_freq)
                put_pt_len(w, t_len, TBIT, 3)
            t_codes = canonical_codes(t_len)
            w.put(n, CBIT)
            for s, extra, bits in syms:
                w.put(t_codes[s], t_len[s])
                if bits:
                    w.put(extra, bits)
            c_codes = canonical_codes(c_len)
        used_p = [i for i, f in enumerate(p_freq) if f]
        if len(used_p) <= 1:
            p_len = [0] * NP
            w.put(0, PBIT)
            w.put(used_p[0] if used_p else 0, PBIT)
        else:
            p_len = code_lengths(p_freq)
            put_pt_len(w, p_len, PBIT, -1)
        p_codes = canonical_codes(p_len)
        for t in block:
            if isinstance(t, int):
                w.put(c_codes[t], c_len[t])
            else:
                length, dist = t
                c = length - THRESHOLD + 256
                w.put(c_codes[c], c_len[c])
                s, extra, bits = p_symbol(dist - 1)
                w.put(p_codes[s], p_len[s])
                if bits:
                    w.put(extra, bits)
    return w.finish()


def put_width(w, value, first, stop):
    """Method 4's code: width - first one-bits, a zero unless the width is the last, then
    width bits of the value less the sum of the smaller ranges."""
    plus, width = 0, first
    while width < stop and value >= plus + (1 << width):
        plus += 1 << width
        width += 1
    if width - first:
        w.put((1 << (width - first)) - 1, width - first)
    if width < stop:
        w.put(0, 1)
    if width:
        w.put(value - plus, width)


def compress_fast(data):
    w = BitWriter()
    for t in tokens_of(data, 15872):
        if isinstance(t, int):
            put_width(w, 0, 0, 7)
            w.put(t, 8)
        else:
            length, dist = t
            put_width(w, length - 2, 0, 7)
            put_width(w, dist - 1, 9, 13)
    return w.finish()


def compress(data, method):
    if method == 0:
        return bytes(data)
    if method in (1, 2, 3):
        return compress_huffman(data, block_tokens={1: 16384, 2: 4096, 3: 700}[method])
    if method == 4:
        return compress_fast(data)
    raise ValueError("method %d" % method)


# ---- archive -----------------------------------------------------------------------------------

def dos_time(year, month, day, hour, minute, second):
    return ((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 | minute << 5
            | second // 2)


class Member:
    """One member header and its data.  Fields left as None are computed."""

    def __init__(self, name, data=b"", method=1, host_os=2, flags=None, file_type=0,
                 time=None, mode=None, comment=b"", packed=None, original_size=None,
                 compressed_size=None, crc=None, first_size=30, version=11, extended=(), patch=None):
        self.name = name if isinstance(name, bytes) else name.encode("latin-1")
        self.data = bytes(data)
        self.method = method
        self.host_os = host_os
        self.flags = flags
        self.file_type = file_type
        self.time = time if time is not None else dos_time(1995, 6, 17, 12, 34, 56)
        self.mode = mode
        self.comment = comment
        self.packed = packed
        self.original_size = original_size
        self.compressed_size = compressed_size
        self.crc = crc
        self.first_size = first_size
        self.version = version
        self.extended = extended
        self.patch = patch


def basic_header(m, packed):
    flags = m.flags if m.flags is not None else (0x10 if b"/" in m.name else 0)
    mode = m.mode if m.mode is not None else (0o100644 if m.host_os == 2 else 0x20)
    fields = struct.pack(
        "<BBBBBBBBIIIIHHH", m.first_size, m.version, 1, m.host_os, flags, m.method,
        m.file_type, 0, m.time,
        m.compressed_size if m.compressed_size is not None else len(packed),
        m.original_size if m.original_size is not None else len(m.data),
        m.crc if m.crc is not None else zlib.crc32(m.data) & 0xFFFFFFFF,
        0, mode & 0xFFFF, 0)
    fields = fields.ljust(m.first_size, b"\0")[:max(m.first_size, 0)] if m.first_size >= 30 \
        else fields
    return fields + m.name + b"\0" + m.comment + b"\0"


def header_block(body, extended=()):
    out = b"\x60\xEA" + struct.pack("<H", len(body)) + body
    out += struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF)
    for ext in extended:
        out += struct.pack("<H", len(ext)) + ext + struct.pack("<I", zlib.crc32(ext) & 0xFFFFFFFF)
    return out + b"\0\0"


def main_header(name=b"TEST.ARJ", host_os=2, comment=b""):
    m = Member(name, method=0, host_os=host_os, file_type=2, comment=comment, flags=0)
    return header_block(basic_header(m, b""))


def member_bytes(m):
    packed = m.packed if m.packed is not None else compress(m.data, m.method if m.method <= 4
                                                            else 0)
    body = basic_header(m, packed)
    if m.patch:
        body = m.patch(body)
    return header_block(body, m.extended) + packed


def archive_bytes(members, name=b"TEST.ARJ", stub=b"", end=True):
    out = bytearray(stub)
    out += main_header(name)
    for m in members:
        out += member_bytes(m)
    if end:
        out += b"\x60\xEA\0\0"
    return bytes(out)


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    method = int(argv[2])
    members = []
    for path in argv[3:]:
        with open(path, "rb") as f:
            members.append(Member(path, f.read(), method=method))
    with open(argv[1], "wb") as f:
        f.write(archive_bytes(members))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
