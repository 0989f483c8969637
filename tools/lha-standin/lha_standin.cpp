// LHA.EXE for the player's tests: a console archiver that understands "E <archive> <folder\>
// <member>...".  It writes its raw command line and the arguments the C run-time parsed from
// it to the file that LHA_STANDIN_LOG names, ends with the exit code that LHA_STANDIN_EXIT
// gives (after doing its work), and, when LHA_STANDIN_ASK is set and a target already
// exists, waits for an answer on its input as a console archiver asks before overwriting.
// It extracts -lh0- (stored) and -lh5- members of level 0 and level 1 headers, checking the
// CRC-16 of each, into the folder it is given; a member matches by its stored name or by that
// name's last part, and is written under that last part.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stays null when LHA_STANDIN_LOG is unset or its file cannot be opened; log_line then drops its
// text and extraction goes on as usual.
FILE *g_log = nullptr;

void log_line(const std::string &text)
{
    if (g_log) {
        fprintf(g_log, "%s\n", text.c_str());
        // Flushed line by line, so that the "ask:" line is already in the file while extract waits
        // for its answer.
        fflush(g_log);
    }
}

// Works low bit first from a start value of 0, with no final inversion. The single byte 0x01 gives
// 0xC0C1. No bytes give 0, so an empty member must store a CRC of 0.
uint16_t crc16(const uint8_t *data, size_t size)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>(crc ^ data[i]);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// Little-endian value of up to four bytes, taken from the highest byte down: 34 12 gives 0x1234.
// The caller checks that the bytes are there.
uint32_t le(const uint8_t *p, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// ---- -lh5-: LZSS with an 8 KB window and static Huffman codes per block ----------------------

class lh5_decoder {
public:
    // The first fill loads the 16-bit look-ahead, which every later step expects to be full. It
    // relies on the field initialisers having run before the constructor body.
    lh5_decoder(const uint8_t *in, size_t size) : in_(in), size_(size) { fill(16); }

    // Unpacks until exactly the original number of bytes is out; the stream has no end mark that
    // is looked for. On false, the output may hold a partial result. One decoder serves one
    // member, since the bit position and the tables are not reset here.
    bool decode(std::vector<uint8_t> *out, size_t original)
    {
        out->clear();
        out->reserve(original);
        while (out->size() < original) {
            int c = decode_c();
            if (failed_)
                return false;
            if (c < 256) {
                out->push_back(static_cast<uint8_t>(c));
                continue;
            }
            // Codes from 256 up are match lengths: 256 means 3 bytes and 509, the highest, means
            // 256.
            size_t length = static_cast<size_t>(c - 253);
            size_t distance = static_cast<size_t>(decode_p()) + 1;
            // A match may only reach back into bytes already written, so a distance beyond the
            // output so far marks broken data.
            if (failed_ || distance > out->size() || distance > 8192)
                return false;
            // The source index is worked out again as the output grows, so a match may overlap
            // itself: distance 1 with length 5 repeats the last byte five times. A match running
            // past the original size is cut there.
            for (size_t i = 0; i < length && out->size() < original; ++i)
                out->push_back((*out)[out->size() - distance]);
        }
        return !failed_;
    }

private:
    // NC counts 256 literals plus the 254 match lengths 3 to 256. NT is the size of the alphabet
    // that codes the code lengths, NP that of the distance classes. NPT is the larger of those
    // two, because both use pt_len_ in turn.
    enum { NC = 510, NT = 19, NP = 14, NPT = 19, CBIT = 9, TBIT = 5, PBIT = 4 };

    // Drops n bits from the front of bitbuf_ and refills it from the input, highest bit first.
    // After it, bitbuf_ again holds the next 16 bits, and the low bitcount_ bits of subbuf_ are
    // still to come. With n of 0 nothing changes, which decode_p relies on.
    void fill(int n)
    {
        bitbuf_ = static_cast<uint16_t>(bitbuf_ << n);
        while (n > bitcount_) {
            n -= bitcount_;
            bitbuf_ = static_cast<uint16_t>(bitbuf_ | (subbuf_ << n));
            // The look-ahead runs beyond the last code of a good stream, so up to four zero bytes
            // are supplied past the end before the stream counts as broken.
            subbuf_ = pos_ < size_ ? in_[pos_] : 0;
            if (pos_ >= size_ + 4)
                failed_ = true;  // far past the data: a broken stream
            ++pos_;
            bitcount_ = 8;
        }
        bitcount_ -= n;
        bitbuf_ = static_cast<uint16_t>(bitbuf_ | (subbuf_ >> bitcount_));
    }

    int bits(int n)
    {
        int x = bitbuf_ >> (16 - n);
        fill(n);
        return x;
    }

    // Canonical code table of a set of lengths (up to 16 bits); false when they do not add up.
    bool make_table(int count, const uint8_t *length, int table_bits, uint16_t *table, size_t table_size)
    {
        // tally counts the codes of each length, start holds the next free code of each length,
        // and weight is how far one code of that length advances it.
        uint16_t tally[17] = {0}, weight[17], start[18];
        for (int i = 0; i < count; ++i) {
            if (length[i] > 16)
                return false;
            ++tally[length[i]];
        }
        // Codes are kept left-aligned in 16 bits, so one of length i takes 1 << (16 - i) of the
        // 65536 values. Lengths 1, 2 and 2 take 32768 + 16384 + 16384, which wraps to 0 in
        // start[17].
        start[1] = 0;
        for (int i = 1; i <= 16; ++i)
            start[i + 1] = static_cast<uint16_t>(start[i] + (tally[i] << (16 - i)));
        if (start[17] != 0)  // 1 << 16 wrapped: a complete code
            return false;
        // Lengths that fit the table are rescaled from 16-bit codes to table slots. With an 8-bit
        // table, a code of length 3 covers 32 slots, so the next 8 bits find it whatever follows
        // the code.
        const int jut = 16 - table_bits;
        for (int i = 1; i <= table_bits; ++i) {
            start[i] = static_cast<uint16_t>(start[i] >> jut);
            weight[i] = static_cast<uint16_t>(1 << (table_bits - i));
        }
        for (int i = table_bits + 1; i <= 16; ++i)
            weight[i] = static_cast<uint16_t>(1 << (16 - i));
        // First slot that belongs to codes longer than table_bits. These slots are cleared because
        // 0 means "no node yet" in the loop below; an old entry would be followed as if it were a
        // node. A value of 0 means the short codes fill the table.
        size_t i = start[table_bits + 1] >> jut;
        if (i != 0) {
            for (size_t k = static_cast<size_t>(1) << table_bits; i < k; ++i)
                table[i] = 0;
        }
        // Tree nodes are numbered from count up, so a table entry below count is a symbol and one
        // at or above it is a node to walk on from.
        int avail = count;
        const unsigned mask = 1u << (15 - table_bits);
        for (int ch = 0; ch < count; ++ch) {
            const int len = length[ch];
            if (len == 0)
                continue;
            const unsigned next = static_cast<unsigned>(start[len]) + weight[len];
            if (len <= table_bits) {
                if (next > table_size)
                    return false;
                for (unsigned k = start[len]; k < next; ++k)
                    table[k] = static_cast<uint16_t>(ch);
            } else {
                unsigned k = start[len];
                // A long code starts at the slot of its first table_bits bits and goes down one
                // node per further bit: length 10 with an 8-bit table takes two steps. k shifts
                // left at each step, so the same mask tests the next bit.
                uint16_t *p = &table[k >> jut];
                for (int n = len - table_bits; n; --n) {
                    if (*p == 0) {
                        if (avail >= 2 * NC)
                            return false;
                        right_[avail] = left_[avail] = 0;
                        *p = static_cast<uint16_t>(avail++);
                    }
                    p = (k & mask) ? &right_[*p] : &left_[*p];
                    k <<= 1;
                }
                *p = static_cast<uint16_t>(ch);
            }
            // The next symbol of the same length takes the following code, so codes are given out
            // in symbol order.
            start[len] = static_cast<uint16_t>(next);
        }
        return true;
    }

    // Reads a small set of code lengths into pt_len_ and builds pt_table_ from it, replacing the
    // previous set. nn is the alphabet size, nbit the width of the count, and special the index
    // after which a run of zeros may follow, or -1 for none.
    void read_pt_len(int nn, int nbit, int special)
    {
        const int n = bits(nbit);
        // A count of 0 means a single symbol for the whole block. It fills the table with length
        // 0, so decoding it takes no bits from the stream.
        if (n == 0) {
            const int c = bits(nbit);
            memset(pt_len_, 0, sizeof pt_len_);
            for (uint16_t &t : pt_table_)
                t = static_cast<uint16_t>(c);
            return;
        }
        if (n > nn) {
            failed_ = true;
            return;
        }
        int i = 0;
        while (i < n) {
            int c = bitbuf_ >> 13;
            // Lengths 0 to 6 take 3 bits. From 7 on, each 1 bit after the first three adds one and
            // a 0 bit ends the run: 1110 is 7 (4 bits) and 11110 is 8 (5 bits), hence the c - 3
            // below.
            if (c == 7) {
                unsigned mask = 1u << 12;
                while (mask & bitbuf_) {
                    mask >>= 1;
                    ++c;
                }
                if (c > 16) {
                    failed_ = true;
                    return;
                }
            }
            fill(c < 7 ? 3 : c - 3);
            pt_len_[i++] = static_cast<uint8_t>(c);
            // After the entry at this index, two bits give 0 to 3 further zero lengths.
            if (i == special) {
                int zeros = bits(2);
                while (zeros-- > 0 && i < nn)
                    pt_len_[i++] = 0;
            }
        }
        while (i < nn)
            pt_len_[i++] = 0;
        if (!make_table(nn, pt_len_, 8, pt_table_, 256))
            failed_ = true;
    }

    // Reads the lengths of the literal and match codes, themselves coded with the table
    // read_pt_len has just built, so that call must come first.
    void read_c_len(void)
    {
        const int n = bits(CBIT);
        if (n == 0) {
            const int c = bits(CBIT);
            memset(c_len_, 0, sizeof c_len_);
            for (uint16_t &t : c_table_)
                t = static_cast<uint16_t>(c);
            return;
        }
        if (n > NC) {
            failed_ = true;
            return;
        }
        int i = 0;
        while (i < n && !failed_) {
            int c = pt_table_[bitbuf_ >> 8];
            // A value of NT or more is a tree node: the code is longer than 8 bits, and the walk
            // goes on with the bits below the table index.
            if (c >= NT) {
                unsigned mask = 1u << 7;
                do {
                    c = (bitbuf_ & mask) ? right_[c] : left_[c];
                    mask >>= 1;
                } while (c >= NT && mask);
                if (c >= NT) {
                    failed_ = true;
                    return;
                }
            }
            fill(pt_len_[c]);
            if (c <= 2) {
                // Symbols 0 to 2 are runs of unused codes: 1 zero, 3 to 18 zeros, or 20 and more.
                // Higher symbols are a length plus 2, so 3 means length 1 and 18 means 16.
                int zeros = c == 0 ? 1 : c == 1 ? bits(4) + 3 : bits(CBIT) + 20;
                while (zeros-- > 0 && i < NC)
                    c_len_[i++] = 0;
            } else {
                c_len_[i++] = static_cast<uint8_t>(c - 2);
            }
        }
        while (i < NC)
            c_len_[i++] = 0;
        if (!make_table(NC, c_len_, 12, c_table_, 4096))
            failed_ = true;
    }

    // Follows the tree from a table entry to a symbol below limit. mask starts at the first bit
    // after the table index and runs out after the 16th, so damaged data ends in failed_ rather
    // than an endless walk. It takes no bits; the caller drops the code's full length afterwards.
    int walk(int j, int limit, unsigned mask)
    {
        while (j >= limit && mask) {
            j = (bitbuf_ & mask) ? right_[j] : left_[j];
            mask >>= 1;
        }
        if (j >= limit)
            failed_ = true;
        return j;
    }

    int decode_c(void)
    {
        // A new block starts with its count of codes and then its tables. The order matters:
        // read_c_len needs the first pt table, which the second read_pt_len call overwrites with
        // the distance classes. A count of 0 is refused, as the decrement below would wrap.
        if (block_ == 0) {
            block_ = static_cast<unsigned>(bits(16));
            read_pt_len(NT, TBIT, 3);
            if (!failed_)
                read_c_len();
            if (!failed_)
                read_pt_len(NP, PBIT, -1);
            if (failed_ || block_ == 0) {
                failed_ = true;
                return 0;
            }
        }
        --block_;
        int j = walk(c_table_[bitbuf_ >> 4], NC, 1u << 3);
        if (failed_)
            return 0;
        fill(c_len_[j]);
        return j;
    }

    int decode_p(void)
    {
        int j = walk(pt_table_[bitbuf_ >> 8], NP, 1u << 7);
        if (failed_)
            return 0;
        fill(pt_len_[j]);
        // Class j gives the number of bits in the value, with the top bit implied: class 5 is 16
        // plus 4 bits, so 16 to 31. Classes 0 and 1 are the values 0 and 1 themselves. decode adds
        // 1 to make the distance.
        if (j != 0)
            j = (1 << (j - 1)) + bits(j - 1);
        return j;
    }

    const uint8_t *in_;
    size_t size_;
    size_t pos_ = 0;
    uint16_t bitbuf_ = 0;
    unsigned subbuf_ = 0;
    int bitcount_ = 0;
    bool failed_ = false;
    unsigned block_ = 0;
    uint8_t c_len_[NC] = {};
    uint8_t pt_len_[NPT] = {};
    uint16_t c_table_[4096] = {};
    uint16_t pt_table_[256] = {};
    // Children of the tree nodes for both tables. The literal and match tree numbers its nodes
    // from 510, the small trees from 19 or 14, so they share the arrays without clashing.
    uint16_t left_[2 * NC] = {}, right_[2 * NC] = {};
};

// ---- Archive walk ---------------------------------------------------------------------------

struct member {
    std::string name;  // as stored, folders included ('\' between them)
    std::string method;
    // data_at is an offset into the archive's bytes; packed leaves out the extended headers.
    size_t data_at, packed, original;
    uint16_t crc;
};

// The members of a level-0 or level-1 archive; false on a header it cannot read.
bool members_of(const std::vector<uint8_t> &a, std::vector<member> *out)
{
    size_t at = 0;
    // A zero where a header size should be ends the archive, as does the end of the bytes.
    while (at < a.size() && a[at] != 0) {
        if (a.size() - at < 24)
            return false;
        const uint8_t *h = &a[at];
        // The size byte does not count the header's first two bytes, so a header of 30 takes 32
        // bytes and its member's data or extended headers begin at offset 32.
        const size_t header = h[0];
        const int level = h[20];
        if (level > 1 || header < 22 || a.size() - at < header + 2)
            return false;
        const size_t name_length = h[21];
        if (22 + name_length + 2 > header + 2)
            return false;
        member m;
        m.method.assign(reinterpret_cast<const char *>(h + 2), 5);
        m.name.assign(reinterpret_cast<const char *>(h + 22), name_length);
        m.crc = static_cast<uint16_t>(le(h + 22 + name_length, 2));
        m.original = le(h + 11, 4);
        size_t packed = le(h + 7, 4);
        size_t next = at + 2 + header;
        if (level == 1) {
            // Extended headers follow the base header; their sizes count in the packed size.
            size_t ext = le(h + header, 2);
            std::string folder;
            while (ext) {
                // An extended header is a type byte, its data and the two-byte size of the next
                // one, so 3 is the least it can take and the data is ext - 3 bytes. Types other
                // than 1 and 2 are skipped.
                if (ext < 3 || a.size() - next < ext || packed < ext)
                    return false;
                const uint8_t type = a[next];
                if (type == 2) {
                    folder.assign(reinterpret_cast<const char *>(&a[next + 1]), ext - 3);
                    for (char &c : folder)
                        c = (c == '\xFF') ? '\\' : c;
                    if (!folder.empty() && folder.back() != '\\')
                        folder += '\\';
                } else if (type == 1) {
                    m.name.assign(reinterpret_cast<const char *>(&a[next + 1]), ext - 3);
                }
                packed -= ext;
                next += ext;
                ext = le(&a[next - 2], 2);
            }
            // Joined after the loop, because the folder and name headers may come in either order.
            m.name = folder + m.name;
        }
        if (a.size() - next < packed)
            return false;
        m.data_at = next;
        m.packed = packed;
        out->push_back(m);
        at = next + packed;
    }
    return true;
}

// Cuts a stored name down to what follows its last separator or drive colon: "A\B\C.BIN" gives
// "C.BIN", and a name without one comes back whole.
std::string last_part(const std::string &name)
{
    size_t cut = name.find_last_of("\\/:");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool read_all(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes->push_back(static_cast<uint8_t>(c));
    fclose(f);
    return true;
}

// Returns 0 when at least one member was written, 1 when none was, and 2 at the first error.
// Members are handled in archive order, so those written before an error stay on disk. The folder
// is not created here.
int extract(const std::string &archive, std::string folder, const std::vector<std::string> &wanted)
{
    std::vector<uint8_t> bytes;
    if (!read_all(archive, &bytes)) {
        log_line("error: cannot open " + archive);
        return 2;
    }
    std::vector<member> members;
    if (!members_of(bytes, &members)) {
        log_line("error: bad header in " + archive);
        return 2;
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    int written = 0;
    for (const member &m : members) {
        // An empty list selects the whole archive. Otherwise names are compared exactly, including
        // case.
        bool match = wanted.empty();
        for (const std::string &w : wanted)
            match = match || w == m.name || w == last_part(m.name);
        if (!match)
            continue;
        std::vector<uint8_t> data;
        if (m.method == "-lh0-") {
            if (m.packed != m.original)
                return 2;
            data.assign(bytes.begin() + static_cast<long>(m.data_at),
                        bytes.begin() + static_cast<long>(m.data_at + m.packed));
        } else if (m.method == "-lh5-") {
            lh5_decoder decoder(&bytes[m.data_at], m.packed);
            if (!decoder.decode(&data, m.original)) {
                log_line("error: broken data of " + m.name);
                return 2;
            }
        } else {
            log_line("error: method " + m.method + " of " + m.name);
            return 2;
        }
        // Checked before the target is opened, so bad data leaves an existing file as it was.
        if (crc16(data.data(), data.size()) != m.crc) {
            log_line("error: CRC of " + m.name);
            return 2;
        }
        const std::string target = folder + last_part(m.name);
        if (getenv("LHA_STANDIN_ASK") && GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
            log_line("ask: " + target + " exists, overwrite?");
            char answer[16];
            // Only the first character counts. Any other answer, or the end of the input, skips
            // this member without counting it, so refusing the only one makes the result 1.
            if (!fgets(answer, sizeof answer, stdin) || (answer[0] != 'y' && answer[0] != 'Y'))
                continue;
        }
        FILE *f = fopen(target.c_str(), "wb");
        if (!f || fwrite(data.data(), 1, data.size(), f) != data.size()) {
            if (f)
                fclose(f);
            log_line("error: cannot write " + target);
            return 2;
        }
        fclose(f);
        log_line("extracted: " + target);
        ++written;
    }
    return written ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    // Opened for appending, so successive runs add to the same log.
    if (const char *log = getenv("LHA_STANDIN_LOG"))
        g_log = fopen(log, "a");
    // The raw line beside the parsed arguments shows how the caller's quoting was taken apart.
    log_line(std::string("command line: ") + GetCommandLineA());
    for (int i = 0; i < argc; ++i)
        log_line("argument " + std::to_string(i) + ": [" + argv[i] + "]");
    int code = 2;
    if (argc >= 4 && (strcmp(argv[1], "E") == 0 || strcmp(argv[1], "e") == 0)) {
        std::vector<std::string> wanted(argv + 4, argv + argc);
        code = extract(argv[2], argv[3], wanted);
    } else {
        log_line("error: usage: LHA E archive folder\\ [member...]");
    }
    // Replaces the result only after the work is done, so a test can see files written together
    // with a failing code. Text that is not a number gives 0.
    if (const char *exit_code = getenv("LHA_STANDIN_EXIT"))
        code = atoi(exit_code);
    log_line("exit: " + std::to_string(code));
    if (g_log)
        fclose(g_log);
    return code;
}
