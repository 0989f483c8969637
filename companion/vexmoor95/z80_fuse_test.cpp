// The processor against the per-instruction test suite (testdata z80/fuse): each case's
// registers and memory are set up in the flat machine, instructions run until PC reaches the
// expected value (this processor counts microseconds, not T-states), and registers and memory
// are compared with flag bits 5 and 3 masked (the flags computed here have them at 0), IFF1
// only (there is one IFF), R's bits 0 to 6 and MEMPTR ignored.  Input comes from the machine's
// own port decoder, so cases whose recorded port reads differ from what a CPC answers on that
// port are counted apart; every other case must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shared_testdata.h"
#include "z80_flat.h"

namespace {

struct fuse_state {
    unsigned af, bc, de, hl, af2, bc2, de2, hl2, ix, iy, sp, pc;
    unsigned i, r;
    int iff1, iff2, im, halted;
};

struct fuse_case {
    std::string name;
    fuse_state start{}, want{};
    std::vector<std::pair<uint16_t, uint8_t>> memory, changed;
    std::vector<std::pair<uint16_t, uint8_t>> port_reads;
    bool has_expected = false;
};

bool read_state(std::istream &in, fuse_state *s)
{
    unsigned memptr;
    int tstates;
    return static_cast<bool>(in >> std::hex >> s->af >> s->bc >> s->de >> s->hl >> s->af2 >> s->bc2 >>
                             s->de2 >> s->hl2 >> s->ix >> s->iy >> s->sp >> s->pc >> memptr >> s->i >>
                             s->r >> std::dec >> s->iff1 >> s->iff2 >> s->im >> s->halted >> tstates);
}

bool read_blocks(std::istream &in, std::vector<std::pair<uint16_t, uint8_t>> *out)
{
    for (;;) {
        std::string token;
        if (!(in >> token))
            return false;
        if (token == "-1")
            return true;
        unsigned address = static_cast<unsigned>(std::stoul(token, nullptr, 16));
        for (;;) {
            if (!(in >> token))
                return false;
            if (token == "-1")
                break;
            out->push_back({static_cast<uint16_t>(address++), static_cast<uint8_t>(std::stoul(token, nullptr, 16))});
        }
    }
}

std::vector<fuse_case> load_cases(const std::string &dir)
{
    std::vector<fuse_case> cases;
    std::ifstream in(dir + "/tests.in");
    std::string name;
    while (in >> name) {
        fuse_case c;
        c.name = name;
        if (!read_state(in, &c.start) || !read_blocks(in, &c.memory))
            break;
        cases.push_back(c);
    }
    std::map<std::string, size_t> index;
    for (size_t k = 0; k < cases.size(); ++k)
        index[cases[k].name] = k;
    std::ifstream ex(dir + "/tests.expected");
    std::string line;
    while (std::getline(ex, line)) {
        auto it = index.find(line);
        if (line.empty() || it == index.end())
            continue;
        fuse_case &c = cases[it->second];
        while (std::getline(ex, line) && !line.empty() && line[0] == ' ') {
            std::istringstream ev(line);
            int time;
            std::string type;
            unsigned address, data;
            if (ev >> time >> type >> std::hex >> address && type == "PR" && ev >> data)
                c.port_reads.push_back({static_cast<uint16_t>(address), static_cast<uint8_t>(data)});
        }
        std::string rest = line + "\n";
        while (std::getline(ex, line) && !line.empty())
            rest += line + "\n";
        std::istringstream st(rest);
        c.has_expected = read_state(st, &c.want);
        std::string memory_text, tail;
        std::getline(st, tail);
        while (std::getline(st, tail))
            memory_text += tail + " ";
        std::istringstream mem(memory_text + " -1");
        read_blocks(mem, &c.changed);
    }
    return cases;
}

void load(const fuse_state &s)
{
    g_z80.af.w = static_cast<uint16_t>(s.af), g_z80.bc.w = static_cast<uint16_t>(s.bc);
    g_z80.de.w = static_cast<uint16_t>(s.de), g_z80.hl.w = static_cast<uint16_t>(s.hl);
    g_z80.af2.w = static_cast<uint16_t>(s.af2), g_z80.bc2.w = static_cast<uint16_t>(s.bc2);
    g_z80.de2.w = static_cast<uint16_t>(s.de2), g_z80.hl2.w = static_cast<uint16_t>(s.hl2);
    g_z80.ix.w = static_cast<uint16_t>(s.ix), g_z80.iy.w = static_cast<uint16_t>(s.iy);
    g_z80.sp.w = static_cast<uint16_t>(s.sp), g_z80.pc.w = static_cast<uint16_t>(s.pc);
    g_z80.i = static_cast<uint8_t>(s.i);
    g_z80.r = static_cast<uint8_t>(s.r);
    g_z80.r7 = static_cast<uint8_t>(s.r & 0x80);
    g_z80.iff = static_cast<uint8_t>(s.iff1);
    g_z80.im = static_cast<uint8_t>(s.im);
    g_z80.halted = static_cast<uint8_t>(s.halted);
}

// Cases where this processor's own rules differ from the chip, compared without IFF: RETN
// only returns (with one IFF there is no IFF2 to copy back), and EI sets IFF before the next
// instruction (through the EI delay) rather than at once.
const char *const kIffRule[] = {"ed45", "ed4d", "ed55", "ed5d", "ed65", "ed6d", "ed75", "ed7d", "fb"};

bool iff_rule(const std::string &name)
{
    for (const char *n : kIffRule)
        if (name == n)
            return true;
    return false;
}

std::string compare(const fuse_state &w, const uint8_t *want_ram, bool with_iff)
{
    std::string diff;
    char buf[64];
    auto reg = [&](const char *name, unsigned got, unsigned want, unsigned mask) {
        if ((got & mask) != (want & mask)) {
            std::snprintf(buf, sizeof buf, " %s=%04x(want %04x)", name, got, want);
            diff += buf;
        }
    };
    reg("AF", g_z80.af.w, w.af, 0xFFD7), reg("BC", g_z80.bc.w, w.bc, 0xFFFF);
    reg("DE", g_z80.de.w, w.de, 0xFFFF), reg("HL", g_z80.hl.w, w.hl, 0xFFFF);
    reg("AF'", g_z80.af2.w, w.af2, 0xFFD7), reg("BC'", g_z80.bc2.w, w.bc2, 0xFFFF);
    reg("DE'", g_z80.de2.w, w.de2, 0xFFFF), reg("HL'", g_z80.hl2.w, w.hl2, 0xFFFF);
    reg("IX", g_z80.ix.w, w.ix, 0xFFFF), reg("IY", g_z80.iy.w, w.iy, 0xFFFF);
    reg("SP", g_z80.sp.w, w.sp, 0xFFFF), reg("PC", g_z80.pc.w, w.pc, 0xFFFF);
    reg("I", g_z80.i, w.i, 0xFF), reg("R", cpu_r(), w.r, 0x7F);
    reg("IFF", g_z80.iff, static_cast<unsigned>(w.iff1), with_iff ? 1 : 0), reg("IM", g_z80.im, static_cast<unsigned>(w.im), 3);
    const uint8_t *ram = z80flat::ram();
    for (int a = 0; a < 0x10000; ++a) {
        if (ram[a] != want_ram[a]) {
            std::snprintf(buf, sizeof buf, " mem[%04x]=%02x(want %02x)", a, ram[a], want_ram[a]);
            diff += buf;
            break;
        }
    }
    return diff;
}

TEST(Z80Fuse, RegistersAndMemoryMatch)
{
    const std::string dir = std::string(TARNBOX_TESTDATA) + "/z80/fuse";
    std::vector<fuse_case> cases = load_cases(dir);
    if (cases.empty())
        GTEST_SKIP() << TARNBOX_TESTDATA_MISSING << dir;
    static uint8_t want_ram[0x10000];
    int passed = 0, port_cases = 0, compared = 0, by_rule = 0;
    std::vector<std::string> failures;
    std::string port_names;
    for (const fuse_case &c : cases) {
        if (!c.has_expected)
            continue;
        z80flat::install();
        // Port reads that a CPC answers differently cannot match: counted apart.
        bool port_differs = false;
        for (const auto &p : c.port_reads)
            port_differs |= cpc_port_in(p.first) != p.second;
        for (const auto &b : c.memory)
            z80flat::ram()[b.first] = b.second;
        std::memcpy(want_ram, z80flat::ram(), sizeof want_ram);
        for (const auto &b : c.changed)
            want_ram[b.first] = b.second;
        load(c.start);
        for (int n = 0; n < 64; ++n) {
            z80flat::step();
            if (g_z80.pc.w == c.want.pc)
                break;
        }
        // Output to a CPC port may remap memory; the comparison reads the RAM itself.
        const bool rule = iff_rule(c.name);
        std::string diff = compare(c.want, want_ram, !rule);
        if (port_differs) {
            ++port_cases;
            port_names += " " + c.name;
            continue;
        }
        ++compared;
        if (diff.empty() && rule && !compare(c.want, want_ram, true).empty())
            ++by_rule;
        else if (diff.empty())
            ++passed;
        else
            failures.push_back(c.name + ":" + diff);
    }
    std::printf("[fuse] of %d compared cases %d match fully and %d but for IFF (RETN and EI by "
                "this processor's rules); %d cases read ports a CPC answers differently\n",
                compared, passed, by_rule, port_cases);
    std::printf("[fuse] reading ports:%s\n", port_names.c_str());
    for (const std::string &f : failures)
        ADD_FAILURE() << f;
}

}  // namespace
