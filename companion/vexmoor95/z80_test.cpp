// The processor's costs and timing rules: every opcode form's cost in microseconds against a
// copy of the cost tables (conditions false and true, DJNZ, the CB (HL) forms and BIT, the ED
// block group repeating and on its last step, DD/FD forms with and without HL, DD CB, ED
// holes, acceptance), the interrupt step around EI and DI, IM 2's vector by CRTC type, HALT
// skipping the slice, R's bit 7, the breakpoint, and F as data (POP AF and EX AF,AF' keep
// all 8 bits; the flags instructions compute have bits 5 and 3 at 0).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "z80_flat.h"

namespace {

using z80flat::put;
using z80flat::step;

// The unprefixed costs as written in the machine's documentation: "a/b" = condition false /
// true, "p" a prefix.
const char *const kMainRows[16] = {
    "1 3 2 2 1 1 2 1 1 3 2 2 1 1 2 1",
    "3/4 3 2 2 1 1 2 1 3 3 2 2 1 1 2 1",
    "2/3 3 5 2 1 1 2 1 2/3 3 5 2 1 1 2 1",
    "2/3 3 4 2 3 3 3 1 2/3 3 4 2 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "2 2 2 2 2 2 1 2 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "1 1 1 1 1 1 2 1 1 1 1 1 1 1 2 1",
    "2/4 3 3 3 3/5 4 2 4 2/4 3 3 p 3/5 5 2 4",
    "2/4 3 3 3 3/5 4 2 4 2/4 1 3 3 3/5 p 2 4",
    "2/4 3 3 6 3/5 4 2 4 2/4 1 3 1 3/5 p 2 4",
    "2/4 3 3 1 3/5 4 2 4 2/4 2 3 1 3/5 p 2 4",
};

struct cost_pair {
    int not_taken, taken;
    bool prefix;
};

std::vector<cost_pair> main_costs(void)
{
    std::vector<cost_pair> out;
    for (const char *row : kMainRows) {
        std::istringstream in(row);
        std::string word;
        while (in >> word) {
            cost_pair c{0, 0, word == "p"};
            if (!c.prefix) {
                size_t slash = word.find('/');
                c.not_taken = std::stoi(word.substr(0, slash));
                c.taken = slash == std::string::npos ? c.not_taken : std::stoi(word.substr(slash + 1));
            }
            out.push_back(c);
        }
    }
    return out;
}

// A machine state in which nothing an instruction does reaches a port that changes the map:
// BC = 0xFFFF (no device), A = 0, SP in RAM, code at 0x4000.
void prepare(std::initializer_list<uint8_t> code, uint8_t flags)
{
    z80flat::install();
    g_z80.pc.w = 0x4000;
    g_z80.sp.w = 0x8000;
    g_z80.bc.w = 0xFFFF;
    g_z80.hl.w = 0x9000;
    g_z80.de.w = 0xA000;
    g_z80.ix.w = g_z80.iy.w = 0xB000;
    g_z80.af.b.h = 0;
    g_z80.af.b.l = flags;
    put(0x4000, code);
}

bool condition_true(int cc, uint8_t f)
{
    const uint8_t bits[4] = {0x40, 0x01, 0x04, 0x80};
    bool set = (f & bits[cc >> 1]) != 0;
    return (cc & 1) ? set : !set;
}

TEST(Costs, UnprefixedOpcodesWithConditionsFalseAndTrue)
{
    std::vector<cost_pair> costs = main_costs();
    ASSERT_EQ(costs.size(), 256u);
    for (int op = 0; op < 256; ++op) {
        if (costs[op].prefix)
            continue;
        for (uint8_t f : {uint8_t(0x00), uint8_t(0xD7)}) {
            SCOPED_TRACE(::testing::Message() << "opcode " << std::hex << op << " F " << int(f));
            prepare({static_cast<uint8_t>(op), 0, 0}, f);
            bool taken = false;
            if (op == 0x10) {
                g_z80.bc.b.h = (f ? 2 : 1);  // B reaching 0, or jumping
                taken = f != 0;
            } else if ((op & 0xE7) == 0x20) {
                taken = condition_true((op >> 3) & 3, f);
            } else if ((op & 0xC7) == 0xC0 || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC2) {
                taken = condition_true((op >> 3) & 7, f);
            }
            EXPECT_EQ(step(), taken ? costs[op].taken : costs[op].not_taken);
        }
    }
}

TEST(Costs, CbForms)
{
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(::testing::Message() << "CB " << std::hex << op);
        prepare({0xCB, static_cast<uint8_t>(op)}, 0);
        int want = (op & 7) != 6 ? 2 : ((op & 0xC0) == 0x40 ? 3 : 4);
        EXPECT_EQ(step(), want);
    }
}

int ed_cost(int op)
{
    if (op >= 0x40 && op < 0x80) {
        if (op == 0x77 || op == 0x7F) return 2;
        if (op == 0x67 || op == 0x6F) return 5;
        const int by_digit[8] = {4, 4, 4, 6, 2, 4, 2, 3};
        return by_digit[op & 7];
    }
    if (op >= 0xA0 && op <= 0xBB && (op & 7) <= 3) {
        const int single[4] = {5, 4, 5, 5};
        return single[op & 3];
    }
    return 2;  // the holes, also A4-A7, AC-AF, B4-B7
}

TEST(Costs, EdFormsAndTheBlockGroup)
{
    for (int op = 0; op < 256; ++op) {
        SCOPED_TRACE(::testing::Message() << "ED " << std::hex << op);
        prepare({0xED, static_cast<uint8_t>(op), 0, 0}, 0);
        g_z80.bc.w = 0xFF01;  // B and BC not ending any block instruction
        int want = ed_cost(op);
        bool repeating = op >= 0xB0 && op <= 0xBB && (op & 7) <= 3;
        if (repeating)
            want = 6;
        if (op == 0xB1 || op == 0xB9)
            g_z80.af.b.h = 1;  // CPIR/CPDR: A not found
        EXPECT_EQ(step(), want);
    }
    // LDIR with BC = 3: two repetitions and the last step.
    prepare({0xED, 0xB0}, 0);
    g_z80.bc.w = 3;
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    EXPECT_EQ(g_z80.bc.w, 0);
}

int index_cost(int op)
{
    static const struct {
        int cost;
        std::vector<int> ops;
    } kGroups[] = {
        {4, {0x09, 0x19, 0x29, 0x39, 0x21, 0xE1}},
        {6, {0x22, 0x2A, 0x34, 0x35, 0x36}},
        {3, {0x23, 0x2B, 0x26, 0x2E, 0xF9}},
        {2, {0x24, 0x25, 0x2C, 0x2D, 0x44, 0x45, 0x4C, 0x4D, 0x54, 0x55, 0x5C, 0x5D, 0x60, 0x61,
             0x62, 0x63, 0x64, 0x65, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x7C, 0x7D,
             0x84, 0x85, 0x8C, 0x8D, 0x94, 0x95, 0x9C, 0x9D, 0xA4, 0xA5, 0xAC, 0xAD, 0xB4, 0xB5,
             0xBC, 0xBD, 0xE9}},
        {5, {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x77, 0x7E,
             0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE, 0xE5}},
        {7, {0xE3}},
    };
    for (const auto &g : kGroups)
        for (int o : g.ops)
            if (o == op) return g.cost;
    return 1;  // the prefix alone; the opcode runs unprefixed afterwards
}

TEST(Costs, IndexFormsAndPrefixesBeforeOtherOpcodes)
{
    for (uint8_t prefix : {uint8_t(0xDD), uint8_t(0xFD)}) {
        for (int op = 0; op < 256; ++op) {
            if (op == 0xCB)
                continue;
            SCOPED_TRACE(::testing::Message() << std::hex << int(prefix) << " " << op);
            prepare({prefix, static_cast<uint8_t>(op), 0, 0}, 0);
            int want = index_cost(op);
            EXPECT_EQ(step(), want);
            if (want == 1) {
                EXPECT_EQ(g_z80.pc.w, 0x4001);  // the opcode comes as the next instruction
            }
        }
        for (int op = 0; op < 256; ++op) {
            SCOPED_TRACE(::testing::Message() << std::hex << int(prefix) << " CB d " << op);
            prepare({prefix, 0xCB, 0x01, static_cast<uint8_t>(op)}, 0);
            EXPECT_EQ(step(), (op & 0xC0) == 0x40 ? 6 : 7);
            EXPECT_EQ(g_z80.pc.w, 0x4004);
        }
    }
    // DD DD 21 nn nn: 1 for the first prefix, 4 for LD IX,nn.
    prepare({0xDD, 0xDD, 0x21, 0x34, 0x12}, 0);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(g_z80.ix.w, 0x1234);
    EXPECT_EQ(g_z80.pc.w, 0x4005);
}

TEST(Interrupts, RequestWhileDisabledIsTakenAfterTheInstructionFollowingEi)
{
    prepare({0x00, 0x00, 0xFB, 0x00, 0x00, 0x00}, 0);
    put(0x0038, {0x00});
    g_z80.im = 1;
    g_z80.iff = 0;
    g_z80.int_flags = INT_RAISED;
    EXPECT_EQ(step(), 1);  // NOP: the request becomes due
    EXPECT_EQ(step(), 1);  // NOP: due while disabled, it waits
    EXPECT_EQ(g_z80.int_flags & INT_WAITING, INT_WAITING);
    EXPECT_EQ(step(), 1);  // EI
    EXPECT_EQ(g_z80.iff, 0);
    EXPECT_EQ(step(), 1);  // the instruction after EI still runs
    EXPECT_EQ(g_z80.pc.w, 0x4004);
    EXPECT_EQ(g_z80.iff, 1);
    EXPECT_EQ(step(), 5 + 1);  // acceptance, then the NOP at 0038h
    EXPECT_EQ(g_z80.pc.w, 0x0039);
    EXPECT_EQ(g_z80.iff, 0);
    EXPECT_EQ(z80flat::ram()[0x7FFE] | z80flat::ram()[0x7FFF] << 8, 0x4004);
}

TEST(Interrupts, Mode2VectorByCrtcType)
{
    const struct {
        uint8_t crtc;
        uint16_t vector;
    } kCases[] = {{0, 0x80FF}, {1, 0x80FF}, {2, 0x80FF}, {3, 0x8000}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(int(c.crtc));
        prepare({0x00}, 0);
        g_option[OPT_CRTC_TYPE] = c.crtc;
        put(0x80FF, {0x00, 0x60});  // 0x6000
        put(0x8000, {0x00, 0x50});  // 0x5000
        g_z80.im = 2;
        g_z80.i = 0x80;
        g_z80.iff = 1;
        g_z80.int_flags = INT_DUE;
        EXPECT_EQ(step(), 6);
        EXPECT_EQ(g_z80.pc.w, (c.vector == 0x8000 ? 0x5000 : 0x6000) + 1);
    }
    g_option[OPT_CRTC_TYPE] = 0;
}

TEST(Halt, SkipsTheSliceAndCountsROn)
{
    prepare({0x76}, 0);
    g_z80.r = 0x10;
    g_cycle_budget = 100;
    cpu_run();
    EXPECT_EQ(g_cycle_budget, -1);
    EXPECT_EQ(g_z80.pc.w, 0x4000);  // PC stays on the HALT
    EXPECT_EQ(cpu_r() & 0x7F, (0x10 + 100) & 0x7F);
    // A due request ends it: the pushed address is the one after the HALT.
    put(0x0038, {0x00});
    g_z80.im = 1;
    g_z80.iff = 1;
    g_z80.int_flags = INT_DUE;
    EXPECT_EQ(step(), 6);
    EXPECT_EQ(z80flat::ram()[0x7FFE] | z80flat::ram()[0x7FFF] << 8, 0x4001);
}

TEST(Halt, APendingRequestKeepsTheSliceRunning)
{
    prepare({0x76}, 0);
    g_z80.int_flags = INT_RAISED;
    g_cycle_budget = 100;
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(g_z80.pc.w, 0x4000);
}

TEST(RegisterR, LdRAKeepsBit7WhileBits0To6Count)
{
    prepare({0x3E, 0x80, 0xED, 0x4F}, 0);
    for (int i = 0; i < 130; ++i)
        z80flat::ram()[0x4004 + i] = 0x00;
    z80flat::ram()[0x4004 + 130] = 0xED;
    z80flat::ram()[0x4004 + 131] = 0x5F;  // LD A,R
    step();
    step();
    EXPECT_EQ(cpu_r(), 0x80);
    for (int i = 0; i < 130; ++i)
        step();
    EXPECT_EQ(cpu_r(), 0x80 | 130 % 128);
    step();
    EXPECT_EQ(g_z80.af.b.h, 0x80 | (130 + 2) % 128);
}

TEST(Breakpoint, StopsBeforeTheInstructionAndLetsTheNextOneRun)
{
    prepare({0x00, 0x00, 0x00, 0x18, 0xFC}, 0);  // NOP x3, JR back to 0x4001
    g_breakpoint = {0x4002, 1};
    g_option[OPT_DEBUG] = 0;
    g_cycle_budget = 50;
    cpu_run();
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    EXPECT_GE(g_cycle_budget, 0);  // the slice ended early
    // Leaving the view: the instruction on the breakpoint runs, the loop comes back to it.
    g_option[OPT_DEBUG] = 0;
    cpu_skip_breakpoint_once();
    g_cycle_budget = 50;
    cpu_run();
    EXPECT_TRUE(option_on(OPT_DEBUG));
    EXPECT_EQ(g_z80.pc.w, 0x4002);
    EXPECT_EQ(g_cycle_budget, 50 - 1 - 3 - 1);  // NOP, JR, NOP
    // The debugger's step runs exactly one instruction, also from the breakpoint.
    cpu_step();
    EXPECT_EQ(g_z80.pc.w, 0x4003);
    g_option[OPT_DEBUG] = 0;
}

// A word popped into AF comes back whole through EX AF,AF' and PUSH AF: code passes return
// addresses through AF (&4C18 is a game's), so bits 5 and 3 of F are data like the others.
TEST(FlagsAsData, PopAfThenPushAfGivesBackTheWordPushed)
{
    const uint16_t kWords[] = {0x4C18, 0xFFFF, 0x0028, 0x00D7, 0x1208};
    for (uint16_t word : kWords) {
        SCOPED_TRACE(word);
        prepare({0xF1, 0x08, 0x08, 0xF5}, 0);  // POP AF; EX AF,AF' twice; PUSH AF
        z80flat::ram()[0x8000] = static_cast<uint8_t>(word);
        z80flat::ram()[0x8001] = static_cast<uint8_t>(word >> 8);
        step();
        EXPECT_EQ(g_z80.af.w, word) << "after POP AF";
        step();
        EXPECT_EQ(g_z80.af2.w, word) << "in AF' after EX AF,AF'";
        step();
        step();
        EXPECT_EQ(g_z80.sp.w, 0x8000);
        EXPECT_EQ(z80flat::ram()[0x8000] | z80flat::ram()[0x8001] << 8, word) << "pushed back";
    }
}

// With F = &FF popped, the instructions that compute flags (also those that keep some of the
// old ones) leave bits 5 and 3 at 0.
TEST(FlagsAsData, ComputedFlagsHaveBits5And3Clear)
{
    const struct {
        const char *name;
        std::initializer_list<uint8_t> code;
    } kCases[] = {
        {"SCF", {0x37}},         {"CCF", {0x3F}},        {"CPL", {0x2F}},         {"RLCA", {0x07}},
        {"RRA", {0x1F}},         {"DAA", {0x27}},        {"INC A", {0x3C}},       {"DEC B", {0x05}},
        {"OR A", {0xB7}},        {"CP n", {0xFE, 0x28}}, {"ADD HL,BC", {0x09}},   {"BIT 3,A", {0xCB, 0x5F}},
        {"RL B", {0xCB, 0x10}},  {"NEG", {0xED, 0x44}},  {"LD A,I", {0xED, 0x57}}, {"LDI", {0xED, 0xA0}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        prepare({0xF1}, 0);
        z80flat::put(0x4001, c.code);
        z80flat::ram()[0x8000] = 0xFF;  // F
        z80flat::ram()[0x8001] = 0x28;  // A
        step();
        ASSERT_EQ(g_z80.af.b.l, 0xFF);
        step();
        EXPECT_EQ(g_z80.af.b.l & 0x28, 0);
    }
}

}  // namespace
