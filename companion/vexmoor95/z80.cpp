// The emulator's Z80 (z80.h): tables of handlers for the unprefixed, CB, ED, DD/FD and DD CB /
// FD CB opcodes, each handler generated from one template per table and giving the
// instruction's cost in microseconds from the cost tables below; the interrupt step, HALT, R,
// the single IFF and the breakpoint.  Memory goes through the machine's page tables, input and
// output through its port decoders (machine.cpp).  The flags that instructions compute have
// bits 5 and 3 at 0; a value put into F as data (POP AF, EX AF,AF', a snapshot's F and F')
// keeps all 8 bits, since code passes words through AF and expects them back whole.
#include "z80.h"

#include <utility>

#include "machine.h"
#include "options.h"

z80_state g_z80;
// Microseconds left in the slice. cpu_run subtracts costs until it goes below 0, HALT empties it
// and an accepted interrupt is charged to it.
int16_t g_cycle_budget;
breakpoint_state g_breakpoint;

namespace {

#define R g_z80

enum : uint8_t { FS = 0x80, FZ = 0x40, FH = 0x10, FP = 0x04, FN = 0x02, FC = 0x01 };
constexpr uint8_t kFlagMask = 0xD7;  // computed flags: bits 5 and 3 are 0

// S, Z and parity of every byte.
struct szp_table {
    uint8_t v[256];
    constexpr szp_table() : v()
    {
        for (int i = 0; i < 256; ++i) {
            int bits = 0;
            for (int b = 0; b < 8; ++b)
                bits += (i >> b) & 1;
            // An even number of set bits gives FP: 0x03 yields 0x04, 0x80 yields 0x80 alone, and 0
            // yields 0x44, no set bits counting as even.
            v[i] = static_cast<uint8_t>((i & FS) | (i == 0 ? FZ : 0) | ((bits & 1) ? 0 : FP));
        }
    }
};
constexpr szp_table kSzp;

// Set by cpu_skip_breakpoint_once and cpu_step and cleared by cpu_run on use; without it a run
// that starts at the breakpoint would stop before executing anything.
int g_skip_check;  // the next instruction runs without the breakpoint check

inline uint8_t rd(uint16_t a)
{
    return cpc_peek(a);
}
inline void wr(uint16_t a, uint8_t v)
{
    cpc_poke(a, v);
}
inline uint8_t fetch()
{
    return rd(R.pc.w++);
}
inline uint16_t fetch16()
{
    // Read in a statement of its own, because C++ leaves the order of the two operands of | open
    // and the low byte has to come first.
    uint8_t lo = fetch();
    return static_cast<uint16_t>(lo | (fetch() << 8));
}
// The cast wraps the second address: a word at 0xFFFF takes its high byte from 0x0000.
inline uint16_t rd16(uint16_t a)
{
    return static_cast<uint16_t>(rd(a) | (rd(static_cast<uint16_t>(a + 1)) << 8));
}
inline void wr16(uint16_t a, uint16_t v)
{
    wr(a, static_cast<uint8_t>(v));
    wr(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v >> 8));
}
inline void push(uint16_t v)
{
    // SP goes down before the store, so it points at the low byte of the last word pushed; pop
    // reads there and then moves up.
    R.sp.w = static_cast<uint16_t>(R.sp.w - 2);
    wr16(R.sp.w, v);
}
inline uint16_t pop()
{
    uint16_t v = rd16(R.sp.w);
    R.sp.w = static_cast<uint16_t>(R.sp.w + 2);
    return v;
}
inline void count_r()
{
    R.r = static_cast<uint8_t>(R.r + 1);
}
inline uint8_t &F()
{
    return R.af.b.l;
}
inline uint8_t &A()
{
    return R.af.b.h;
}

// ---- Arithmetic and logic -----------------------------------------------------------------

void alu(int op, uint8_t v)
{
    // op is bits 5 to 3 of the opcode. Sum and difference are kept in an int so that carry and
    // borrow show as a result above 0xFF or below 0.
    uint8_t a = A();
    int res;
    uint8_t f;
    switch (op) {
    case 0:  // ADD
    case 1:  // ADC
    {
        int c = (op == 1) ? (F() & FC) : 0;
        res = a + v + c;
        f = static_cast<uint8_t>(kSzp.v[res & 0xFF] & (FS | FZ));
        if (((a & 0xF) + (v & 0xF) + c) > 0xF)
            f |= FH;
        // Overflow: both operands have the same sign and the result has the other. 0x7F + 0x01
        // gives 0x80, where (0x81 & 0xFF) & 0x80 is set, so F becomes S, H and P/V, 0x94.
        if (((a ^ ~v) & (a ^ res)) & 0x80)
            f |= FP;
        if (res > 0xFF)
            f |= FC;
        A() = static_cast<uint8_t>(res);
        break;
    }
    case 2:  // SUB
    case 3:  // SBC
    case 7:  // CP
    {
        int c = (op == 3) ? (F() & FC) : 0;
        res = a - v - c;
        f = static_cast<uint8_t>((kSzp.v[res & 0xFF] & (FS | FZ)) | FN);
        if (((a & 0xF) - (v & 0xF) - c) < 0)
            f |= FH;
        // Overflow when the operands differ in sign and the result's sign differs from A's: 0x80 -
        // 0x01 gives 0x7F and F = 0x16 (H, P/V, N).
        if (((a ^ v) & (a ^ res)) & 0x80)
            f |= FP;
        if (res < 0)
            f |= FC;
        if (op != 7)
            A() = static_cast<uint8_t>(res);
        break;
    }
    case 4:  // AND
        A() = static_cast<uint8_t>(a & v);
        f = static_cast<uint8_t>(kSzp.v[A()] | FH);
        break;
    case 5:  // XOR
        A() = static_cast<uint8_t>(a ^ v);
        f = kSzp.v[A()];
        break;
    default:  // OR
        A() = static_cast<uint8_t>(a | v);
        f = kSzp.v[A()];
        break;
    }
    F() = static_cast<uint8_t>(f & kFlagMask);
}

// Carry survives, so a loop can count with INC between multi-byte additions. Overflow is the
// single step from 0x7F to 0x80, and H shows when the low digit wraps to 0.
uint8_t inc8(uint8_t v)
{
    uint8_t r = static_cast<uint8_t>(v + 1);
    uint8_t f = static_cast<uint8_t>((F() & FC) | (kSzp.v[r] & (FS | FZ)));
    if ((r & 0xF) == 0)
        f |= FH;
    if (r == 0x80)
        f |= FP;
    F() = f;
    return r;
}

uint8_t dec8(uint8_t v)
{
    uint8_t r = static_cast<uint8_t>(v - 1);
    uint8_t f = static_cast<uint8_t>((F() & FC) | (kSzp.v[r] & (FS | FZ)) | FN);
    if ((r & 0xF) == 0xF)
        f |= FH;
    if (r == 0x7F)
        f |= FP;
    F() = f;
    return r;
}

// S, Z and P/V stay as they were, unlike in adc16 and sbc16. H is the carry out of bit 11: 0x0FFF
// + 0x0001 sets it.
uint16_t add16(uint16_t a, uint16_t b)
{
    int r = a + b;
    uint8_t f = static_cast<uint8_t>(F() & (FS | FZ | FP));
    if (((a & 0xFFF) + (b & 0xFFF)) > 0xFFF)
        f |= FH;
    if (r > 0xFFFF)
        f |= FC;
    F() = f;
    return static_cast<uint16_t>(r);
}

// Z covers the whole 16 bits and S is bit 15, so the result can be tested directly; the old carry
// is read before F is rewritten.
uint16_t adc16(uint16_t a, uint16_t b)
{
    int c = F() & FC;
    int r = a + b + c;
    uint8_t f = 0;
    if (r & 0x8000)
        f |= FS;
    if ((r & 0xFFFF) == 0)
        f |= FZ;
    if (((a & 0xFFF) + (b & 0xFFF) + c) > 0xFFF)
        f |= FH;
    if (((a ^ ~b) & (a ^ r)) & 0x8000)
        f |= FP;
    if (r > 0xFFFF)
        f |= FC;
    F() = f;
    return static_cast<uint16_t>(r);
}

// Computes in int, so a borrow leaves r negative: 0x0000 - 0x0001 with carry clear gives 0xFFFF
// with S, H, N and C, F = 0x93.
uint16_t sbc16(uint16_t a, uint16_t b)
{
    int c = F() & FC;
    int r = a - b - c;
    uint8_t f = FN;
    if (r & 0x8000)
        f |= FS;
    if ((r & 0xFFFF) == 0)
        f |= FZ;
    if (((a & 0xFFF) - (b & 0xFFF) - c) < 0)
        f |= FH;
    if (((a ^ b) & (a ^ r)) & 0x8000)
        f |= FP;
    if (r < 0)
        f |= FC;
    F() = f;
    return static_cast<uint16_t>(r);
}

// Rotates and shifts of the CB group (RLC RRC RL RR SLA SRA SLL SRL), with flags.
uint8_t rotate(int op, uint8_t v)
{
    // c is the bit that leaves the byte and becomes carry. Cases 2 and 3 shift in the old carry,
    // so F is written after the switch: RL of 0x80 with carry set gives 0x01 and carry 1.
    int c;
    uint8_t r;
    switch (op) {
    case 0: c = v >> 7; r = static_cast<uint8_t>((v << 1) | c); break;
    case 1: c = v & 1; r = static_cast<uint8_t>((v >> 1) | (c << 7)); break;
    case 2: c = v >> 7; r = static_cast<uint8_t>((v << 1) | (F() & FC)); break;
    case 3: c = v & 1; r = static_cast<uint8_t>((v >> 1) | ((F() & FC) << 7)); break;
    case 4: c = v >> 7; r = static_cast<uint8_t>(v << 1); break;
    case 5: c = v & 1; r = static_cast<uint8_t>((v >> 1) | (v & 0x80)); break;
    case 6: c = v >> 7; r = static_cast<uint8_t>((v << 1) | 1); break;
    default: c = v & 1; r = static_cast<uint8_t>(v >> 1); break;
    }
    F() = static_cast<uint8_t>(kSzp.v[r] | c);
    return r;
}

void bit_test(int n, uint8_t v)
{
    uint8_t set = static_cast<uint8_t>(v & (1 << n));
    uint8_t f = static_cast<uint8_t>((F() & FC) | FH);
    if (!set)
        f |= FZ | FP;
    if (n == 7 && set)
        f |= FS;
    F() = f;
}

// cc is the opcode's condition field: the pairs test Z, C, P/V and S, the even code for clear and
// the odd one for set. JR passes 0 to 3.
bool condition(int cc)
{
    switch (cc) {
    case 0: return !(F() & FZ);
    case 1: return (F() & FZ) != 0;
    case 2: return !(F() & FC);
    case 3: return (F() & FC) != 0;
    case 4: return !(F() & FP);
    case 5: return (F() & FP) != 0;
    case 6: return !(F() & FS);
    default: return (F() & FS) != 0;
    }
}

// ---- Registers by opcode field --------------------------------------------------------------

// IDX: 0 HL, 1 IX, 2 IY.
template <int IDX>
inline z80_pair &index_pair()
{
    if constexpr (IDX == 0)
        return R.hl;
    else if constexpr (IDX == 1)
        return R.ix;
    else
        return R.iy;
}

// An 8-bit register by its three-bit code (not 6); H and L become the index halves.
template <int IDX, int CODE>
inline uint8_t &reg8()
{
    // Code 6 names memory, not a register, so callers must branch it off with if constexpr first;
    // otherwise the build stops here.
    static_assert(CODE != 6, "memory operand");
    if constexpr (CODE == 0) return R.bc.b.h;
    else if constexpr (CODE == 1) return R.bc.b.l;
    else if constexpr (CODE == 2) return R.de.b.h;
    else if constexpr (CODE == 3) return R.de.b.l;
    else if constexpr (CODE == 4) return index_pair<IDX>().b.h;
    else if constexpr (CODE == 5) return index_pair<IDX>().b.l;
    else return R.af.b.h;
}

// The address of the memory operand: HL, or IX/IY plus the displacement byte.
template <int IDX>
inline uint16_t memory_operand()
{
    if constexpr (IDX == 0) {
        return R.hl.w;
    } else {
        // Fetching moves PC past the displacement, so a handler calls this once, and before it
        // fetches an immediate byte as in DD 36 d n. IX = 0x4000 with byte 0xFE gives 0x3FFE.
        int8_t d = static_cast<int8_t>(fetch());
        return static_cast<uint16_t>(index_pair<IDX>().w + d);
    }
}

template <int IDX, int CODE>
inline uint8_t get8()
{
    if constexpr (CODE == 6)
        return rd(memory_operand<IDX>());
    else
        return reg8<IDX, CODE>();
}

template <int IDX, int P>
inline z80_pair &pair_sp()
{
    if constexpr (P == 0) return R.bc;
    else if constexpr (P == 1) return R.de;
    else if constexpr (P == 2) return index_pair<IDX>();
    else return R.sp;
}

template <int IDX, int P>
inline z80_pair &pair_af()
{
    if constexpr (P == 3)
        return R.af;
    else
        return pair_sp<IDX, P>();
}

// ---- Cost tables ------------------------------------------------------------------------------

}  // namespace

// Conditional opcodes hold the cost of the path not taken. The entries for CB, DD, ED and FD are
// 0, since their handlers return a cost of their own.
constexpr uint8_t kCostMain[256] = {
    1, 3, 2, 2, 1, 1, 2, 1, 1, 3, 2, 2, 1, 1, 2, 1,  // 0x
    3, 3, 2, 2, 1, 1, 2, 1, 3, 3, 2, 2, 1, 1, 2, 1,  // 1x
    2, 3, 5, 2, 1, 1, 2, 1, 2, 3, 5, 2, 1, 1, 2, 1,  // 2x
    2, 3, 4, 2, 3, 3, 3, 1, 2, 3, 4, 2, 1, 1, 2, 1,  // 3x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 4x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 5x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 6x
    2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1,  // 7x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 8x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 9x
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // Ax
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // Bx
    2, 3, 3, 3, 3, 4, 2, 4, 2, 3, 3, 0, 3, 5, 2, 4,  // Cx
    2, 3, 3, 3, 3, 4, 2, 4, 2, 1, 3, 3, 3, 0, 2, 4,  // Dx
    2, 3, 3, 6, 3, 4, 2, 4, 2, 1, 3, 1, 3, 0, 2, 4,  // Ex
    2, 3, 3, 1, 3, 4, 2, 4, 2, 2, 3, 1, 3, 0, 2, 4,  // Fx
};

namespace {

// 0 means no separate cost for the taken path. The masks ignore the condition field, so (0xC8 &
// 0xC7) == 0xC0 finds RET Z.
constexpr uint8_t taken_cost(int op)
{
    switch (op) {
    case 0x10: return 4;  // DJNZ that jumps
    case 0x20: case 0x28: case 0x30: case 0x38: return 3;
    default: break;
    }
    if ((op & 0xC7) == 0xC0) return 4;  // RET cc
    if ((op & 0xC7) == 0xC4) return 5;  // CALL cc
    return 0;
}

struct cost_tables {
    uint8_t taken[256];
    uint8_t index[256];
    uint8_t ed[256];
    // Runs at compile time. Apart from CB, an index entry left at 0 marks an opcode that a DD or
    // FD prefix does not change, and index_handler relies on that; giving it a cost also turns the
    // opcode into an IX/IY form.
    constexpr cost_tables() : taken(), index(), ed()
    {
        for (int op = 0; op < 256; ++op) {
            taken[op] = taken_cost(op);
            ed[op] = 2;  // holes: 8-cycle no-operations
        }
        // DD/FD opcodes that use HL.
        const int k4[] = {0x09, 0x19, 0x29, 0x39, 0x21, 0xE1};
        for (int op : k4) index[op] = 4;
        index[0x22] = index[0x2A] = 6;
        index[0x23] = index[0x2B] = 3;
        index[0x24] = index[0x25] = index[0x2C] = index[0x2D] = 2;
        index[0x26] = index[0x2E] = 3;
        index[0x34] = index[0x35] = index[0x36] = 6;
        const int k5[] = {0x46, 0x4E, 0x56, 0x5E, 0x66, 0x6E, 0x70, 0x71, 0x72, 0x73, 0x74,
                          0x75, 0x77, 0x7E, 0x86, 0x8E, 0x96, 0x9E, 0xA6, 0xAE, 0xB6, 0xBE};
        for (int op : k5) index[op] = 5;
        const int k2[] = {0x44, 0x45, 0x4C, 0x4D, 0x54, 0x55, 0x5C, 0x5D, 0x7C, 0x7D,
                          0x84, 0x85, 0x8C, 0x8D, 0x94, 0x95, 0x9C, 0x9D, 0xA4, 0xA5,
                          0xAC, 0xAD, 0xB4, 0xB5, 0xBC, 0xBD, 0xE9};
        for (int op : k2) index[op] = 2;
        for (int op = 0x60; op <= 0x6F; ++op)
            if (op != 0x66 && op != 0x6E) index[op] = 2;
        index[0xE3] = 7;
        index[0xE5] = 5;
        index[0xF9] = 3;
        // ED: 0x40 to 0x7F by the low digit.
        const uint8_t by_digit[8] = {4, 4, 4, 6, 2, 4, 2, 3};
        // Fills the rows first; the lines below then replace the entries that differ, so the order
        // counts: 0x67 gets 3 from its digit and then 5.
        for (int op = 0x40; op < 0x80; ++op)
            ed[op] = by_digit[op & 7];
        ed[0x67] = ed[0x6F] = 5;   // RRD, RLD
        ed[0x77] = ed[0x7F] = 2;
        // Block group: the single forms (repeats cost 6 per repetition).
        const uint8_t block[4] = {5, 4, 5, 5};  // LD, CP, IN, OUT
        for (int row = 0xA0; row <= 0xB8; row += 8)
            for (int k = 0; k < 4; ++k)
                ed[row + k] = block[k];
    }
};
constexpr cost_tables kCosts;

}  // namespace

// Falls back to the plain cost where taken is 0: entry 0x20 becomes 3 from taken, entry 0x18 stays
// at 3 from kCostMain.
constexpr uint8_t kCostMainTaken[256] = {
#define T(n) (kCosts.taken[n] ? kCosts.taken[n] : kCostMain[n])
#define T4(n) T(n), T(n + 1), T(n + 2), T(n + 3)
#define T16(n) T4(n), T4(n + 4), T4(n + 8), T4(n + 12)
    T16(0x00), T16(0x10), T16(0x20), T16(0x30), T16(0x40), T16(0x50), T16(0x60), T16(0x70),
    T16(0x80), T16(0x90), T16(0xA0), T16(0xB0), T16(0xC0), T16(0xD0), T16(0xE0), T16(0xF0),
#undef T16
#undef T4
#undef T
};

constexpr uint8_t kCostIndex[256] = {
#define T(n) kCosts.index[n]
#define T4(n) T(n), T(n + 1), T(n + 2), T(n + 3)
#define T16(n) T4(n), T4(n + 4), T4(n + 8), T4(n + 12)
    T16(0x00), T16(0x10), T16(0x20), T16(0x30), T16(0x40), T16(0x50), T16(0x60), T16(0x70),
    T16(0x80), T16(0x90), T16(0xA0), T16(0xB0), T16(0xC0), T16(0xD0), T16(0xE0), T16(0xF0),
#undef T
#define T(n) kCosts.ed[n]
};
constexpr uint8_t kCostEd[256] = {
    T16(0x00), T16(0x10), T16(0x20), T16(0x30), T16(0x40), T16(0x50), T16(0x60), T16(0x70),
    T16(0x80), T16(0x90), T16(0xA0), T16(0xB0), T16(0xC0), T16(0xD0), T16(0xE0), T16(0xF0),
#undef T16
#undef T4
#undef T
};

namespace {

// ---- Handlers -----------------------------------------------------------------------------

typedef int (*handler)(void);
struct handler_table {
    handler h[256];
};

int op_cb();
int op_ed();
template <int IDX>
int op_index();

// Unprefixed opcodes (IDX 0) and the DD/FD opcodes that use HL (IDX 1, 2).
template <int IDX, int OP>
int op_main()
{
    // The opcode's bit fields pick the branch at compile time. 0x7E is 01 111 110: x = 1, y = 7, z
    // = 6, a load of A from memory. Branches not chosen are discarded, so reg8 is not built for
    // code 6.
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7, p = y >> 1, q = y & 1;
    constexpr int base = (IDX == 0) ? kCostMain[OP] : kCosts.index[OP];
    if constexpr (x == 0) {
        if constexpr (z == 0) {
            if constexpr (y == 0) {
                return base;
            } else if constexpr (y == 1) {
                std::swap(R.af.w, R.af2.w);
                return base;
            } else if constexpr (y == 2) {
                int8_t d = static_cast<int8_t>(fetch());
                // B is tested after the decrement, so B = 0 loops 256 times, and F is left alone.
                // The displacement was fetched first, which makes the jump relative to the next
                // instruction.
                if (--R.bc.b.h) {
                    R.pc.w = static_cast<uint16_t>(R.pc.w + d);
                    return kCostMainTaken[OP];
                }
                return base;
            } else if constexpr (y == 3) {
                int8_t d = static_cast<int8_t>(fetch());
                R.pc.w = static_cast<uint16_t>(R.pc.w + d);
                return base;
            } else {
                int8_t d = static_cast<int8_t>(fetch());
                if (condition(y - 4)) {
                    R.pc.w = static_cast<uint16_t>(R.pc.w + d);
                    return kCostMainTaken[OP];
                }
                return base;
            }
        } else if constexpr (z == 1) {
            if constexpr (q == 0)
                pair_sp<IDX, p>().w = fetch16();
            else
                index_pair<IDX>().w = add16(index_pair<IDX>().w, pair_sp<IDX, p>().w);
            return base;
        } else if constexpr (z == 2) {
            if constexpr (q == 0) {
                if constexpr (p == 0) wr(R.bc.w, A());
                else if constexpr (p == 1) wr(R.de.w, A());
                else if constexpr (p == 2) wr16(fetch16(), index_pair<IDX>().w);
                else wr(fetch16(), A());
            } else {
                if constexpr (p == 0) A() = rd(R.bc.w);
                else if constexpr (p == 1) A() = rd(R.de.w);
                else if constexpr (p == 2) index_pair<IDX>().w = rd16(fetch16());
                else A() = rd(fetch16());
            }
            return base;
        } else if constexpr (z == 3) {
            if constexpr (q == 0)
                ++pair_sp<IDX, p>().w;
            else
                --pair_sp<IDX, p>().w;
            return base;
        } else if constexpr (z == 4 || z == 5) {
            if constexpr (y == 6) {
                // The address is worked out once and used for read and write; a second call would
                // fetch another displacement byte.
                uint16_t a = memory_operand<IDX>();
                wr(a, z == 4 ? inc8(rd(a)) : dec8(rd(a)));
            } else {
                uint8_t &r = reg8<IDX, y>();
                r = (z == 4) ? inc8(r) : dec8(r);
            }
            return base;
        } else if constexpr (z == 6) {
            if constexpr (y == 6) {
                uint16_t a = memory_operand<IDX>();
                wr(a, fetch());
            } else {
                reg8<IDX, y>() = fetch();
            }
            return base;
        } else {
            // These act on A and F alone, and the four rotates keep S, Z and P/V, unlike the CB
            // forms in rotate().
            uint8_t a = A();
            uint8_t f = F();
            switch (y) {
            case 0: A() = static_cast<uint8_t>((a << 1) | (a >> 7)); f = static_cast<uint8_t>((f & (FS | FZ | FP)) | (a >> 7)); break;
            case 1: A() = static_cast<uint8_t>((a >> 1) | (a << 7)); f = static_cast<uint8_t>((f & (FS | FZ | FP)) | (a & 1)); break;
            case 2: A() = static_cast<uint8_t>((a << 1) | (f & FC)); f = static_cast<uint8_t>((f & (FS | FZ | FP)) | (a >> 7)); break;
            case 3: A() = static_cast<uint8_t>((a >> 1) | ((f & FC) << 7)); f = static_cast<uint8_t>((f & (FS | FZ | FP)) | (a & 1)); break;
            case 4: {  // DAA
                // A low digit above 9 or H calls for 0x06, a value above 0x99 or C for 0x60. 0x15
                // + 0x27 = 0x3C becomes 0x42; 0x9A becomes 0x00 with carry. After a subtraction
                // the correction is taken off: 0x42 - 0x15 = 0x2D with H becomes 0x27.
                int correction = 0;
                int carry = f & FC;
                if ((f & FH) || (a & 0xF) > 9)
                    correction |= 0x06;
                if (carry || a > 0x99) {
                    correction |= 0x60;
                    carry = 1;
                }
                uint8_t r;
                uint8_t h;
                if (f & FN) {
                    r = static_cast<uint8_t>(a - correction);
                    h = ((f & FH) && (a & 0xF) < 6) ? FH : 0;
                } else {
                    r = static_cast<uint8_t>(a + correction);
                    h = ((a & 0xF) > 9) ? FH : 0;
                }
                A() = r;
                f = static_cast<uint8_t>(kSzp.v[r] | h | (f & FN) | carry);
                break;
            }
            case 5: A() = static_cast<uint8_t>(~a); f = static_cast<uint8_t>(f | FH | FN); break;
            case 6: f = static_cast<uint8_t>((f & (FS | FZ | FP)) | FC); break;
            default: f = static_cast<uint8_t>((f & (FS | FZ | FP)) | ((f & FC) ? FH : FC)); break;
            }
            // CPL passes the old F on, which may hold bits 5 and 3 from POP AF, so the mask is
            // needed here.
            F() = static_cast<uint8_t>(f & kFlagMask);
            return base;
        }
    } else if constexpr (x == 1) {
        if constexpr (y == 6 && z == 6) {
            // HALT: PC stays until a request is due; with nothing pending the rest of the slice
            // is skipped and R counts on over it.
            --R.pc.w;
            // Tells interrupt_step to move PC past the HALT before it pushes the return address.
            R.halted = 1;
            // With a request on its way the HALT runs again at its own cost, so that
            // interrupt_step can move the request on.
            if (!(R.int_flags & (INT_EI_DELAY | INT_RAISED | INT_DUE))) {
                // With 10 left, R gains 9 here after the 1 counted by cpu_run. The budget set to 0
                // then goes below 0 by the HALT's own cost, which ends the slice.
                if (g_cycle_budget > 1)
                    R.r = static_cast<uint8_t>(R.r + (g_cycle_budget - 1));
                g_cycle_budget = 0;
            }
            return base;
        } else if constexpr (y == 6) {
            // The other operand is memory, so H and L mean the real registers even after a prefix:
            // DD 66 d loads H, not IX's high half.
            uint16_t a = memory_operand<IDX>();
            wr(a, reg8<0, z>());
            return base;
        } else if constexpr (z == 6) {
            uint16_t a = memory_operand<IDX>();
            reg8<0, y>() = rd(a);
            return base;
        } else {
            reg8<IDX, y>() = reg8<IDX, z>();
            return base;
        }
    } else if constexpr (x == 2) {
        alu(y, get8<IDX, z>());
        return base;
    } else {
        if constexpr (z == 0) {
            if (condition(y)) {
                R.pc.w = pop();
                return kCostMainTaken[OP];
            }
            return base;
        } else if constexpr (z == 1) {
            if constexpr (q == 0) {
                pair_af<IDX, p>().w = pop();
            } else if constexpr (p == 0) {
                R.pc.w = pop();
            } else if constexpr (p == 1) {
                std::swap(R.bc.w, R.bc2.w);
                std::swap(R.de.w, R.de2.w);
                std::swap(R.hl.w, R.hl2.w);
            } else if constexpr (p == 2) {
                R.pc.w = index_pair<IDX>().w;
            } else {
                R.sp.w = index_pair<IDX>().w;
            }
            return base;
        } else if constexpr (z == 2) {
            // Fetched even when the jump fails, so that PC ends up behind both address bytes.
            uint16_t a = fetch16();
            if (condition(y))
                R.pc.w = a;
            return base;
        } else if constexpr (z == 3) {
            if constexpr (y == 0) {
                R.pc.w = fetch16();
            } else if constexpr (y == 1) {
                return op_cb();
            } else if constexpr (y == 2) {
                // The 16-bit port has A as its high byte and n as its low byte; IN A,(n) below
                // builds it the same way before A is overwritten.
                uint8_t n = fetch();
                cpc_port_out(static_cast<uint16_t>((A() << 8) | n), A());
            } else if constexpr (y == 3) {
                uint8_t n = fetch();
                A() = cpc_port_in(static_cast<uint16_t>((A() << 8) | n));
            } else if constexpr (y == 4) {
                uint16_t v = rd16(R.sp.w);
                wr16(R.sp.w, index_pair<IDX>().w);
                index_pair<IDX>().w = v;
            } else if constexpr (y == 5) {
                std::swap(R.de.w, R.hl.w);
            } else if constexpr (y == 6) {
                R.iff = 0;
            } else {
                // iff is set by interrupt_step ahead of the next instruction, so that one still
                // runs before a request can be taken, as in EI followed by RET.
                R.int_flags |= INT_EI_DELAY;
            }
            return base;
        } else if constexpr (z == 4) {
            uint16_t a = fetch16();
            if (condition(y)) {
                push(R.pc.w);
                R.pc.w = a;
                return kCostMainTaken[OP];
            }
            return base;
        } else if constexpr (z == 5) {
            if constexpr (q == 0) {
                push(pair_af<IDX, p>().w);
                return base;
            } else if constexpr (p == 0) {
                uint16_t a = fetch16();
                push(R.pc.w);
                R.pc.w = a;
                return base;
            } else if constexpr (p == 1) {
                return op_index<1>();
            } else if constexpr (p == 2) {
                return op_ed();
            } else {
                return op_index<2>();
            }
        } else if constexpr (z == 6) {
            alu(y, fetch());
            return base;
        } else {
            // RST 8 goes to the cassette trap first; a nonzero answer replaces the call, so no
            // return address is pushed here and the base cost of 4 is charged.
            if constexpr (OP == 0xCF) {
                if (cassette_trap())
                    return base;
            }
            push(R.pc.w);
            R.pc.w = static_cast<uint16_t>(y * 8);
            return base;
        }
    }
}

template <int IDX, std::size_t... I>
constexpr auto make_main_table(std::index_sequence<I...>)
{
    // The pack expands in order, so entry n is the handler for opcode n and an opcode byte cannot
    // index outside the table.
    return handler_table{{&op_main<IDX, static_cast<int>(I)>...}};
}
constexpr auto kMain = make_main_table<0>(std::make_index_sequence<256>{});

// ---- CB ------------------------------------------------------------------------------------

template <int OP>
int op_cb_one()
{
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7;
    if constexpr (z == 6) {
        uint16_t a = R.hl.w;
        uint8_t v = rd(a);
        // BIT leaves early with 3, as it does not write back; the forms that store the result cost
        // 4.
        if constexpr (x == 0) wr(a, rotate(y, v));
        else if constexpr (x == 1) { bit_test(y, v); return 3; }
        else if constexpr (x == 2) wr(a, static_cast<uint8_t>(v & ~(1 << y)));
        else wr(a, static_cast<uint8_t>(v | (1 << y)));
        return 4;
    } else {
        uint8_t &r = reg8<0, z>();
        if constexpr (x == 0) r = rotate(y, r);
        else if constexpr (x == 1) bit_test(y, r);
        else if constexpr (x == 2) r = static_cast<uint8_t>(r & ~(1 << y));
        else r = static_cast<uint8_t>(r | (1 << y));
        return 2;
    }
}

template <std::size_t... I>
constexpr auto make_cb_table(std::index_sequence<I...>)
{
    return handler_table{{&op_cb_one<static_cast<int>(I)>...}};
}
constexpr auto kCb = make_cb_table(std::make_index_sequence<256>{});

int op_cb()
{
    count_r();
    return kCb.h[fetch()]();
}

// ---- DD CB / FD CB -------------------------------------------------------------------------

uint16_t g_index_address;  // IX or IY plus the displacement of the running DD CB form

template <int OP>
int op_xcb_one()
{
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7;
    // op_index has set the address, since the displacement stands before the opcode in DD CB d op.
    uint16_t a = g_index_address;
    uint8_t v = rd(a);
    if constexpr (x == 1) {
        bit_test(y, v);
        return 6;
    } else {
        uint8_t r;
        if constexpr (x == 0) r = rotate(y, v);
        else if constexpr (x == 2) r = static_cast<uint8_t>(v & ~(1 << y));
        else r = static_cast<uint8_t>(v | (1 << y));
        wr(a, r);
        if constexpr (z != 6)
            reg8<0, z>() = r;  // the undocumented copy into a register (real H and L)
        return 7;
    }
}

template <std::size_t... I>
constexpr auto make_xcb_table(std::index_sequence<I...>)
{
    return handler_table{{&op_xcb_one<static_cast<int>(I)>...}};
}
constexpr auto kXcb = make_xcb_table(std::make_index_sequence<256>{});

// ---- DD / FD -------------------------------------------------------------------------------

int op_prefix_only()
{
    // Serves as a mark: op_index compares its address and returns before calling it.
    return COST_PREFIX;
}

template <int IDX, int OP>
constexpr handler index_handler()
{
    if constexpr (OP == 0xCB)
        return nullptr;  // taken apart in op_index
    else if constexpr (kCosts.index[OP] == 0)
        return &op_prefix_only;
    else
        return &op_main<IDX, OP>;
}

template <int IDX, std::size_t... I>
constexpr auto make_index_table(std::index_sequence<I...>)
{
    return handler_table{{index_handler<IDX, static_cast<int>(I)>()...}};
}
constexpr auto kIx = make_index_table<1>(std::make_index_sequence<256>{});
constexpr auto kIy = make_index_table<2>(std::make_index_sequence<256>{});

template <int IDX>
int op_index()
{
    const auto &table = (IDX == 1) ? kIx : kIy;
    // Read without moving PC, so an opcode that the prefix does not affect is still there for
    // cpu_run's next turn, where it is counted and charged as usual.
    uint8_t op = rd(R.pc.w);
    handler h = table.h[op];
    if (h == &op_prefix_only)
        return COST_PREFIX;  // the opcode runs unprefixed as the next instruction
    ++R.pc.w;
    // R gains 2 for DD CB d op: the prefix in cpu_run and CB here; the displacement and the final
    // opcode are not counted.
    count_r();
    if (op == 0xCB) {
        int8_t d = static_cast<int8_t>(fetch());
        g_index_address = static_cast<uint16_t>(index_pair<IDX>().w + d);
        return kXcb.h[fetch()]();
    }
    return h();
}

// ---- ED ------------------------------------------------------------------------------------

uint8_t in_c()
{
    uint8_t v = cpc_port_in(R.bc.w);
    F() = static_cast<uint8_t>((F() & FC) | kSzp.v[v]);
    return v;
}

// Flags of INI/IND/OUTI/OUTD: S and Z from B, N from the byte's bit 7, H and C from the
// byte plus k, P/V the parity of that sum's low bits and B.
void block_io_flags(uint8_t value, unsigned k)
{
    // B has been decremented by the caller. For value 0xFF, k = 2 and B = 3 the sum is 0x101: N, H
    // and C are set, and 1 ^ 3 = 2 has odd parity, so P/V is 0 and F = 0x13.
    unsigned sum = value + k;
    uint8_t f = static_cast<uint8_t>(kSzp.v[R.bc.b.h] & (FS | FZ));
    if (value & 0x80)
        f |= FN;
    if (sum > 0xFF)
        f |= FH | FC;
    f |= kSzp.v[(sum & 7) ^ R.bc.b.h] & FP;
    F() = f;
}

template <int OP>
int op_ed_one()
{
    constexpr int x = OP >> 6, y = (OP >> 3) & 7, z = OP & 7, p = y >> 1, q = y & 1;
    constexpr int base = kCosts.ed[OP];
    if constexpr (x == 1) {
        if constexpr (z == 0) {
            uint8_t v = in_c();
            if constexpr (y != 6)
                reg8<0, y>() = v;
        } else if constexpr (z == 1) {
            if constexpr (y == 6)
                cpc_port_out(R.bc.w, 0);
            else
                cpc_port_out(R.bc.w, reg8<0, y>());
        } else if constexpr (z == 2) {
            if constexpr (q == 0)
                R.hl.w = sbc16(R.hl.w, pair_sp<0, p>().w);
            else
                R.hl.w = adc16(R.hl.w, pair_sp<0, p>().w);
        } else if constexpr (z == 3) {
            if constexpr (q == 0)
                wr16(fetch16(), pair_sp<0, p>().w);
            else
                pair_sp<0, p>().w = rd16(fetch16());
        } else if constexpr (z == 4) {
            // NEG as 0 - A through the SUB case, so the flags come with it: 0x01 gives 0xFF with
            // carry, 0x80 stays 0x80 with P/V set.
            uint8_t v = A();
            A() = 0;
            alu(2, v);
        } else if constexpr (z == 5) {
            R.pc.w = pop();  // RETN and RETI only return
        } else if constexpr (z == 6) {
            constexpr uint8_t modes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
            R.im = modes[y];
        } else {
            if constexpr (y == 0) {
                R.i = A();
            } else if constexpr (y == 1) {
                R.r = A();
                // Bit 7 is kept apart because the running counter in r carries into its own bit 7;
                // cpu_r joins the two.
                R.r7 = static_cast<uint8_t>(A() & 0x80);
            } else if constexpr (y == 2 || y == 3) {
                uint8_t v = (y == 2) ? R.i : cpu_r();
                A() = v;
                F() = static_cast<uint8_t>((F() & FC) | (kSzp.v[v] & (FS | FZ)) | (R.iff ? FP : 0));
            } else if constexpr (y == 4 || y == 5) {
                uint8_t m = rd(R.hl.w);
                uint8_t a = A();
                // A = 0x12 and memory 0x34 give memory 0x23 and A = 0x14 for RRD, memory 0x42 and
                // A = 0x13 for RLD; A's high digit stays.
                if constexpr (y == 4) {  // RRD
                    wr(R.hl.w, static_cast<uint8_t>((a << 4) | (m >> 4)));
                    A() = static_cast<uint8_t>((a & 0xF0) | (m & 0x0F));
                } else {  // RLD
                    wr(R.hl.w, static_cast<uint8_t>((m << 4) | (a & 0x0F)));
                    A() = static_cast<uint8_t>((a & 0xF0) | (m >> 4));
                }
                F() = static_cast<uint8_t>((F() & FC) | kSzp.v[A()]);
            }
        }
        return base;
    } else if constexpr (x == 2 && y >= 4 && z <= 3) {
        constexpr int step = (y & 1) ? -1 : 1;
        constexpr bool repeat = y >= 6;
        bool again = false;
        if constexpr (z == 0) {  // LDI LDD LDIR LDDR
            wr(R.de.w, rd(R.hl.w));
            R.hl.w = static_cast<uint16_t>(R.hl.w + step);
            R.de.w = static_cast<uint16_t>(R.de.w + step);
            // Decremented before the test, so BC = 0 at the start of LDIR means 65536 bytes.
            --R.bc.w;
            F() = static_cast<uint8_t>((F() & (FS | FZ | FC)) | (R.bc.w ? FP : 0));
            again = R.bc.w != 0;
        } else if constexpr (z == 1) {  // CPI CPD CPIR CPDR
            uint8_t v = rd(R.hl.w);
            uint8_t r = static_cast<uint8_t>(A() - v);
            R.hl.w = static_cast<uint16_t>(R.hl.w + step);
            --R.bc.w;
            uint8_t f = static_cast<uint8_t>((F() & FC) | (kSzp.v[r] & (FS | FZ)) | FN);
            if ((A() & 0xF) < (v & 0xF))
                f |= FH;
            if (R.bc.w)
                f |= FP;
            F() = f;
            // CPIR stops at a match or at the end of the count; Z tells whether the last byte
            // matched, and HL is already one step past it.
            again = R.bc.w != 0 && r != 0;
        } else if constexpr (z == 2) {  // INI IND INIR INDR
            // The port is read with B as it was before the decrement; the output forms below
            // decrement first, so the port sees the new B.
            uint8_t v = cpc_port_in(R.bc.w);
            wr(R.hl.w, v);
            R.hl.w = static_cast<uint16_t>(R.hl.w + step);
            --R.bc.b.h;
            block_io_flags(v, static_cast<uint8_t>(R.bc.b.l + step));
            again = R.bc.b.h != 0;
        } else {  // OUTI OUTD OTIR OTDR
            uint8_t v = rd(R.hl.w);
            --R.bc.b.h;
            cpc_port_out(R.bc.w, v);
            R.hl.w = static_cast<uint16_t>(R.hl.w + step);
            block_io_flags(v, R.hl.b.l);
            again = R.bc.b.h != 0;
        }
        if (repeat && again) {
            // Back to the ED byte: a repetition is a full turn of cpu_run, so interrupts, the
            // breakpoint and the end of the budget can come in between.
            R.pc.w = static_cast<uint16_t>(R.pc.w - 2);
            return COST_REPEAT;
        }
        return base;
    } else {
        return base;  // a hole: no operation
    }
}

template <std::size_t... I>
constexpr auto make_ed_table(std::index_sequence<I...>)
{
    return handler_table{{&op_ed_one<static_cast<int>(I)>...}};
}
constexpr auto kEd = make_ed_table(std::make_index_sequence<256>{});

int op_ed()
{
    count_r();
    return kEd.h[fetch()]();
}

// ---- Interrupts and the slice loop ------------------------------------------------------------

void interrupt_step()
{
    // INT_DUE is tested before INT_RAISED turns into it, so one instruction runs between the two
    // steps. Exchanging the tests would take a new request an instruction early.
    if (R.int_flags & INT_DUE) {
        R.int_flags = static_cast<uint8_t>(R.int_flags & ~(INT_WAITING | INT_DUE));
        if (R.iff) {
            R.iff = 0;
            // PC still points at the HALT; without the step the interrupt routine would return
            // into it.
            if (R.halted) {
                R.halted = 0;
                ++R.pc.w;
            }
            push(R.pc.w);
            if (R.im == 2) {
                uint8_t low = (g_option[OPT_CRTC_TYPE] == 3) ? 0x00 : 0xFF;
                R.pc.w = rd16(static_cast<uint16_t>((R.i << 8) | low));
            } else {
                R.pc.w = 0x0038;
            }
            g_cycle_budget = static_cast<int16_t>(g_cycle_budget - COST_ACCEPT);
        } else {
            // Refused while iff is 0, the request is kept; the end of an EI delay makes it due
            // again.
            R.int_flags |= INT_WAITING;
        }
    }
    if (R.int_flags & INT_RAISED) {
        R.int_flags = static_cast<uint8_t>((R.int_flags & ~INT_RAISED) | INT_DUE);
    }
    if (R.int_flags & INT_EI_DELAY) {
        R.int_flags = static_cast<uint8_t>(R.int_flags & ~INT_EI_DELAY);
        R.iff = 1;
        if (R.int_flags & INT_WAITING)
            R.int_flags |= INT_DUE;
    }
}

int breakpoint_hit()
{
    return g_breakpoint.on && R.pc.w == g_breakpoint.address;
}

void debug_on()
{
    g_option[OPT_DEBUG] = 0xFF;
}

#undef R

}  // namespace

uint8_t cpu_r(void)
{
    // Gives the right value in the middle of a slice too, when bit 7 of r may hold the counter's
    // carry; r7 has the bit last loaded.
    return static_cast<uint8_t>((g_z80.r & 0x7F) | g_z80.r7);
}

void cpu_run(void)
{
    // The order of a turn is breakpoint, R, interrupt step, then opcode. The interrupt step comes
    // before the fetch because it may change PC.
    for (;;) {
        if (g_skip_check) {
            g_skip_check = 0;
        } else if (breakpoint_hit()) {
            debug_on();
            return;
        }
        ++g_z80.r;
        if (g_z80.int_flags & (INT_EI_DELAY | INT_RAISED | INT_DUE))
            interrupt_step();
        uint8_t op = cpc_peek(g_z80.pc.w);
        ++g_z80.pc.w;
        if (op != 0x76)
            g_z80.halted = 0;
        int cost = kMain.h[op]();
        g_cycle_budget = static_cast<int16_t>(g_cycle_budget - cost);
        // A budget of exactly 0 still runs one more instruction, and the overrun stays behind as a
        // negative value: 2 left and a cost of 5 leave -3.
        if (g_cycle_budget < 0)
            break;
    }
    // Drops the counter's carry and puts r7 back, so R is whole between slices.
    g_z80.r = static_cast<uint8_t>((g_z80.r & 0x7F) | g_z80.r7);
    // Catches an address reached by the slice's last instruction, so debug is on at once and not
    // one call later.
    if (breakpoint_hit())
        debug_on();
}

void cpu_reset(void)
{
    g_z80.iff = 0;
    g_z80.int_flags = 0;
    g_z80.pc.w = 0;
    g_z80.im = 0;
    g_z80.halted = 0;
}

void cpu_skip_breakpoint_once(void)
{
    g_skip_check = 1;
}

void cpu_step(void)
{
    // Requests are put aside so that the step runs the program's instruction and not an interrupt;
    // the EI delay stays in, so iff still comes on in time.
    uint8_t held = static_cast<uint8_t>(g_z80.int_flags & ~INT_EI_DELAY);
    g_z80.int_flags &= INT_EI_DELAY;
    int16_t budget = g_cycle_budget;
    // With 0 left, the cost of one instruction takes the budget below 0 and ends cpu_run after it.
    g_cycle_budget = 0;
    // Saved because cpu_run switches debug on when the step lands on the breakpoint.
    uint8_t debug = g_option[OPT_DEBUG];
    g_skip_check = 1;
    cpu_run();
    g_option[OPT_DEBUG] = debug;
    g_cycle_budget = budget;
    // Joined with |= so that an EI run by the step keeps its delay flag.
    g_z80.int_flags |= held;
}
