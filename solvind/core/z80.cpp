// The Solvind32 Z80 processor: executes instructions through the machine's page pointers and
// port handlers, counts 4 MHz cycles from constant tables (every instruction a multiple of 4,
// as the gate array stretches them) and, after each instruction, steps the timed devices and
// takes interrupts.  Called by the main loop (z80_run until a frame or slice exit); the
// register record is loaded by reset and by snapshots.
#include "z80.h"

namespace solvind {

// Each turn of z80_run fetches an opcode, runs the case built for it, advances the devices by the
// cycles collected in z80.cycles, and then looks for interrupts and an exit. exec_case sets that
// count from cc_main; prefixes, taken branches and repeats add to it, so it must be complete
// before end_instruction. The index mode X (0 for HL, 1 for IX, 2 for IY) is a template argument,
// which lets one exec_op serve the plain, DD and FD sets. z80_init_tables has to run first,
// because the flags are read from its tables.
z80_regs z80;

// Ready-made flag bytes indexed by a result: SZ holds sign, zero and bits 5 and 3, SZP adds
// parity, SZ_BIT serves BIT, and the two SZHV tables serve INC and DEC.
uint8_t SZ[256], SZ_BIT[256], SZP[256], SZHV_INC[256], SZHV_DEC[256];
// The result of DAA for each A, carry, half carry and N: the new A in the high byte and F in the
// low byte, ready to store in AF.
uint16_t DAATable[2048];

// Cycles of the unprefixed opcodes.
const uint8_t cc_main[256] = {
    4,  12, 8,  8,  4,  4,  8,  4,  4,  12, 8,  8,  4,  4,  8,  4,   // 0
    12, 12, 8,  8,  4,  4,  8,  4,  12, 12, 8,  8,  4,  4,  8,  4,   // 1
    8,  12, 20, 8,  4,  4,  8,  4,  8,  12, 20, 8,  4,  4,  8,  4,   // 2
    8,  12, 16, 8,  12, 12, 12, 4,  8,  12, 16, 8,  4,  4,  8,  4,   // 3
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // 4
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // 5
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // 6
    8,  8,  8,  8,  8,  8,  4,  8,  4,  4,  4,  4,  4,  4,  8,  4,   // 7
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // 8
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // 9
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // A
    4,  4,  4,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  4,  8,  4,   // B
    8,  12, 12, 12, 12, 16, 8,  16, 8,  12, 12, 4,  12, 20, 8,  16,  // C
    8,  12, 12, 12, 12, 16, 8,  16, 8,  4,  12, 12, 12, 4,  8,  16,  // D
    8,  12, 12, 24, 12, 16, 8,  16, 8,  4,  12, 4,  12, 4,  8,  16,  // E
    8,  12, 12, 4,  12, 16, 8,  16, 8,  8,  12, 4,  12, 4,  8,  16,  // F
};

namespace {

// Cycles beyond the 4 of the CB prefix. Registers take 4; BIT n,(HL) takes 8 as it only reads, and
// the other (HL) operations take 12 as they also write: 16 in all for SET 0,(HL).
constexpr uint8_t CbCycles(int op) {
  return (op & 7) != 6 ? 4 : (op >= 0x40 && op < 0x80) ? 8 : 12;
}

// Cycles beyond the 4 of the ED prefix; undefined opcodes take 4. A repeating block operation adds
// its extra cycles when it runs, so LDIR costs 4 + 16 + 4 = 24 for each byte but the last, which
// costs 20.
constexpr uint8_t EdCycles(int op) {
  if (op >= 0x40 && op < 0x80) {
    if (op == 0x47 || op == 0x4F || op == 0x57 || op == 0x5F) return 8;
    if (op == 0x67 || op == 0x6F) return 16;
    switch (op & 0x0F) {
      case 0x0: case 0x1: case 0x8: case 0x9: case 0x2: case 0xA: case 0x5: case 0xD: return 12;
      case 0x3: case 0xB: return 20;
      default: return 4;
    }
  }
  if (op >= 0xA0 && op <= 0xBB) {
    switch (op & 0x0F) {
      case 0x0: case 0x2: case 0x3: case 0x8: case 0xA: case 0xB: return 16;
      case 0x1: case 0x9: return 12;
      default: return 4;
    }
  }
  return 4;
}

// Opcodes of 0x40-0xBF with an (HL) operand, which take (IX+d) under DD and FD.
constexpr bool HasIndexOperand(int op) {
  // 0x76 is excluded because its bits would read as a load from (HL) to (HL), while it is HALT and
  // has no operand.
  if (op >= 0x40 && op < 0x80 && op != 0x76) return (op & 7) == 6 || ((op >> 3) & 7) == 6;
  if (op >= 0x80 && op < 0xC0) return (op & 7) == 6;
  return false;
}

constexpr uint8_t XyCycles(int op) {
  // INC, DEC and LD with an immediate on (IX+d): 20 on top of the prefix's 4 makes 24.
  if (op >= 0x34 && op <= 0x36) return 20;
  if (HasIndexOperand(op)) return 16;
  // Without a memory operand the opcode costs its usual cycles, and the prefix's 4 are already
  // counted.
  return cc_main[op];
}

}  // namespace

const uint8_t cc_cb[256] = {
#define R16(b) CbCycles(b+0),CbCycles(b+1),CbCycles(b+2),CbCycles(b+3),CbCycles(b+4),CbCycles(b+5),CbCycles(b+6),CbCycles(b+7),CbCycles(b+8),CbCycles(b+9),CbCycles(b+10),CbCycles(b+11),CbCycles(b+12),CbCycles(b+13),CbCycles(b+14),CbCycles(b+15)
    R16(0x00), R16(0x10), R16(0x20), R16(0x30), R16(0x40), R16(0x50), R16(0x60), R16(0x70),
    R16(0x80), R16(0x90), R16(0xA0), R16(0xB0), R16(0xC0), R16(0xD0), R16(0xE0), R16(0xF0)
#undef R16
};
const uint8_t cc_ed[256] = {
#define R16(b) EdCycles(b+0),EdCycles(b+1),EdCycles(b+2),EdCycles(b+3),EdCycles(b+4),EdCycles(b+5),EdCycles(b+6),EdCycles(b+7),EdCycles(b+8),EdCycles(b+9),EdCycles(b+10),EdCycles(b+11),EdCycles(b+12),EdCycles(b+13),EdCycles(b+14),EdCycles(b+15)
    R16(0x00), R16(0x10), R16(0x20), R16(0x30), R16(0x40), R16(0x50), R16(0x60), R16(0x70),
    R16(0x80), R16(0x90), R16(0xA0), R16(0xB0), R16(0xC0), R16(0xD0), R16(0xE0), R16(0xF0)
#undef R16
};
const uint8_t cc_xy[256] = {
#define R16(b) XyCycles(b+0),XyCycles(b+1),XyCycles(b+2),XyCycles(b+3),XyCycles(b+4),XyCycles(b+5),XyCycles(b+6),XyCycles(b+7),XyCycles(b+8),XyCycles(b+9),XyCycles(b+10),XyCycles(b+11),XyCycles(b+12),XyCycles(b+13),XyCycles(b+14),XyCycles(b+15)
    R16(0x00), R16(0x10), R16(0x20), R16(0x30), R16(0x40), R16(0x50), R16(0x60), R16(0x70),
    R16(0x80), R16(0x90), R16(0xA0), R16(0xB0), R16(0xC0), R16(0xD0), R16(0xE0), R16(0xF0)
#undef R16
};
const uint8_t cc_xycb[256] = {
#define C16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
    C16(20), C16(20), C16(20), C16(20), C16(16), C16(16), C16(16), C16(16),
    C16(20), C16(20), C16(20), C16(20), C16(20), C16(20), C16(20), C16(20)
#undef C16
};

namespace {

// The helpers below are forced inline: each opcode's case of a dispatch switch runs them with
// the opcode as a constant, which folds their decoding away.
#define Z80_INLINE inline __attribute__((always_inline))

// The 256 cases of a dispatch switch: M(n) for every byte value n.
#define Z80_CASES4(M, n) M(n) M((n) + 1) M((n) + 2) M((n) + 3)
#define Z80_CASES16(M, n) Z80_CASES4(M, n) Z80_CASES4(M, (n) + 4) Z80_CASES4(M, (n) + 8) Z80_CASES4(M, (n) + 12)
#define Z80_CASES64(M, n) Z80_CASES16(M, n) Z80_CASES16(M, (n) + 16) Z80_CASES16(M, (n) + 32) Z80_CASES16(M, (n) + 48)
#define Z80_CASES256(M) Z80_CASES64(M, 0) Z80_CASES64(M, 64) Z80_CASES64(M, 128) Z80_CASES64(M, 192)

// ---- memory and fetch ----------------------------------------------------------------------

Z80_INLINE uint8_t rd(uint16_t a) { return read_pages[a >> 14][a & 0x3FFF]; }
// The top two address bits choose one of four 16 KB pages and the other 14 the byte in it: 0xC123
// is byte 0x0123 of page 3. Reads and writes have separate page pointers, so an address may be
// read from one memory and written to another.
Z80_INLINE void wr(uint16_t a, uint8_t v) { write_pages[a >> 14][a & 0x3FFF] = v; }
// The low byte comes first; the cast wraps the second address, so a word at 0xFFFF takes its high
// byte from 0x0000.
Z80_INLINE uint16_t rd16(uint16_t a) { return static_cast<uint16_t>(rd(a) | rd(static_cast<uint16_t>(a + 1)) << 8); }
Z80_INLINE void wr16(uint16_t a, uint16_t v) {
  wr(a, static_cast<uint8_t>(v));
  wr(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v >> 8));
}
// PC is a 16-bit field and wraps from 0xFFFF to 0 by itself.
Z80_INLINE uint8_t fetch() { return rd(z80.pc.w++); }
Z80_INLINE uint16_t fetch16() {
  const uint16_t v = rd16(z80.pc.w);
  z80.pc.w = static_cast<uint16_t>(z80.pc.w + 2);
  return v;
}
// Counts through all 8 bits, although the real register keeps bit 7; LD A,R therefore takes only 7
// bits from here and bit 7 from r7.
Z80_INLINE void bump_r() { z80.r = static_cast<uint8_t>(z80.r + 1); }
Z80_INLINE void push(uint16_t v) {
  // SP drops by 2 first, then the high byte is written above the low one, the layout that pop
  // reads back.
  z80.sp.w = static_cast<uint16_t>(z80.sp.w - 2);
  wr(static_cast<uint16_t>(z80.sp.w + 1), static_cast<uint8_t>(v >> 8));
  wr(z80.sp.w, static_cast<uint8_t>(v));
}
Z80_INLINE uint16_t pop() {
  const uint16_t v = rd16(z80.sp.w);
  z80.sp.w = static_cast<uint16_t>(z80.sp.w + 2);
  return v;
}

// A and F are macros for the rest of the file, so no variable or parameter below may carry these
// names.
#define A z80.af.b.h
#define F z80.af.b.l

// ---- arithmetic ----------------------------------------------------------------------------

Z80_INLINE void add8(uint8_t v, int carry) {
  // The sum is kept wider than a byte, so bit 8 is the carry. A ^ v ^ r shows the carry into each
  // bit, of which bit 4 is the half carry. Overflow means that equal operand signs gave a
  // different result sign: 0x7F + 1 = 0x80 sets S, H and P.
  const int r = A + v + carry;
  F = static_cast<uint8_t>(SZ[r & 0xFF] | ((r >> 8) & Cflag) | ((A ^ v ^ r) & Hflag) |
                           (((v ^ A ^ 0x80) & (v ^ r) & 0x80) >> 5));
  A = static_cast<uint8_t>(r);
}
Z80_INLINE uint8_t sub_flags(uint8_t v, int carry) {
  // A borrow makes r negative, and r >> 8 then has bit 0 set: 0x10 - 0x20 is -16, which gives
  // carry. A is not changed here, so CP can use the flags and drop the result.
  const int r = A - v - carry;
  F = static_cast<uint8_t>(SZ[r & 0xFF] | ((r >> 8) & Cflag) | Nflag | ((A ^ v ^ r) & Hflag) |
                           (((v ^ A) & (A ^ r) & 0x80) >> 5));
  return static_cast<uint8_t>(r);
}
Z80_INLINE void alu(int op, uint8_t v) {
  switch (op) {
    case 0: add8(v, 0); break;
    case 1: add8(v, F & Cflag); break;
    case 2: A = sub_flags(v, 0); break;
    case 3: A = sub_flags(v, F & Cflag); break;
    // AND is the one logical operation that sets the half carry; all three clear carry and N.
    case 4: A &= v; F = SZP[A] | Hflag; break;
    case 5: A ^= v; F = SZP[A]; break;
    case 6: A |= v; F = SZP[A]; break;
    default:  // CP: bits 5 and 3 come from the operand
      sub_flags(v, 0);
      F = static_cast<uint8_t>((F & ~(Yflag | Xflag)) | (v & (Yflag | Xflag)));
      break;
  }
}
Z80_INLINE uint8_t inc8(uint8_t v) {
  ++v;
  // Carry is kept, as INC does not touch it. The table is indexed by the new value: 0x80 means
  // that 0x7F was left, which is the overflow.
  F = static_cast<uint8_t>((F & Cflag) | SZHV_INC[v]);
  return v;
}
Z80_INLINE uint8_t dec8(uint8_t v) {
  --v;
  F = static_cast<uint8_t>((F & Cflag) | SZHV_DEC[v]);
  return v;
}
Z80_INLINE uint16_t add16(uint16_t a, uint16_t b) {
  // Sign, zero and parity survive a 16-bit ADD. The carry from bit 11 appears at bit 12 of a ^ b ^
  // r and is moved down by 8 to the half carry; bits 5 and 3 come from the high byte.
  const uint32_t r = static_cast<uint32_t>(a) + b;
  F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | (((a ^ b ^ r) >> 8) & Hflag) |
                           ((r >> 16) & Cflag) | ((r >> 8) & (Yflag | Xflag)));
  return static_cast<uint16_t>(r);
}
Z80_INLINE void adc16(uint16_t b) {
  const uint16_t a = z80.hl.w;
  // Unlike add16 this sets every flag. Zero is tested on 16 bits, without the carry at bit 16, and
  // overflow at bit 15 is moved down by 13 to the P position.
  const uint32_t r = static_cast<uint32_t>(a) + b + (F & Cflag);
  F = static_cast<uint8_t>(((r >> 8) & (Sflag | Yflag | Xflag)) | ((r & 0xFFFF) ? 0 : Zflag) |
                           (((a ^ b ^ r) >> 8) & Hflag) | ((r >> 16) & Cflag) |
                           ((~(a ^ b) & (b ^ r) & 0x8000) >> 13));
  z80.hl.w = static_cast<uint16_t>(r);
}
Z80_INLINE void sbc16(uint16_t b) {
  const uint16_t a = z80.hl.w;
  // The subtraction wraps in 32 bits, so a borrow shows as bit 16: 0 - 1 gives 0xFFFFFFFF and sets
  // carry.
  const uint32_t r = static_cast<uint32_t>(a) - b - (F & Cflag);
  F = static_cast<uint8_t>(((r >> 8) & (Sflag | Yflag | Xflag)) | ((r & 0xFFFF) ? 0 : Zflag) |
                           (((a ^ b ^ r) >> 8) & Hflag) | ((r >> 16) & Cflag) | Nflag |
                           (((a ^ b) & (a ^ r) & 0x8000) >> 13));
  z80.hl.w = static_cast<uint16_t>(r);
}

// The rotate or shift of the CB group by its operation bits 5-3.
Z80_INLINE uint8_t rotate(int y, uint8_t v) {
  switch (y) {
    case 0: return z80_rlc(v);
    case 1: return z80_rrc(v);
    case 2: return z80_rl(v);
    case 3: return z80_rr(v);
    case 4: return z80_sla(v);
    case 5: return z80_sra(v);
    // The undocumented shift that puts a 1 in bit 0.
    case 6: return z80_sll(v);
    default: return z80_srl(v);
  }
}

// ---- register operands ---------------------------------------------------------------------

// The 16-bit register HL, IX or IY by index mode (0, 1, 2).
template <int X>
Z80_INLINE uint16_t& hlx() {
  // Returns a reference, so callers can assign to the register as well as read it.
  if constexpr (X == 0) return z80.hl.w;
  else if constexpr (X == 1) return z80.ix.w;
  else return z80.iy.w;
}
template <int X>
Z80_INLINE z80_pair& hlx_pair() {
  if constexpr (X == 0) return z80.hl;
  else if constexpr (X == 1) return z80.ix;
  else return z80.iy;
}

// 8-bit register r (0-7: B C D E H L - A); H and L are IXh and IXl under DD (IYh, IYl under FD).
template <int X>
Z80_INLINE uint8_t& reg8(int r) {
  // Code 6 means (HL) in the opcodes and is no register; here it would fall through to A, so
  // callers have to handle 6 themselves.
  switch (r) {
    case 0: return z80.bc.b.h;
    case 1: return z80.bc.b.l;
    case 2: return z80.de.b.h;
    case 3: return z80.de.b.l;
    case 4: return hlx_pair<X>().b.h;
    case 5: return hlx_pair<X>().b.l;
    default: return z80.af.b.h;
  }
}

// The 16-bit register pair p (0-3: BC DE HL SP) and, for PUSH and POP, AF in place of SP.
template <int X>
Z80_INLINE uint16_t& rp(int p) {
  switch (p) {
    case 0: return z80.bc.w;
    case 1: return z80.de.w;
    case 2: return hlx<X>();
    default: return z80.sp.w;
  }
}
template <int X>
Z80_INLINE uint16_t& rp2(int p) {
  return p == 3 ? z80.af.w : rp<X>(p);
}

Z80_INLINE bool cond(int c) {
  // Conditions come in pairs, clear then set, for Z, C, P and S. JR uses only the first four.
  switch (c) {
    case 0: return !(F & Zflag);
    case 1: return F & Zflag;
    case 2: return !(F & Cflag);
    case 3: return F & Cflag;
    case 4: return !(F & Pflag);
    case 5: return F & Pflag;
    case 6: return !(F & Sflag);
    default: return F & Sflag;
  }
}

// The address of the (HL) operand: HL, or IX/IY plus the displacement that follows.
template <int X>
Z80_INLINE uint16_t mem_operand() {
  // With an index this fetches the displacement and moves PC, so an instruction may call it just
  // once, and before it reads an immediate.
  if constexpr (X == 0) return z80.hl.w;
  else return static_cast<uint16_t>(hlx<X>() + static_cast<int8_t>(fetch()));
}

// ---- executors -----------------------------------------------------------------------------

Z80_INLINE void exec_cb(uint8_t op, uint16_t addr, int target, bool indexed) {
  // x chooses rotate, BIT, RES or SET; y is the bit number or the kind of rotation; z is the
  // operand.
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  // The operand: a register, or the byte at addr (DD CB/FD CB, or (HL)).
  uint8_t v = (!indexed && z != 6) ? reg8<0>(z) : rd(addr);
  switch (x) {
    case 0: v = rotate(y, v); break;
    case 1:
      // BIT keeps carry and writes nothing back, hence the return. The masked value picks the
      // flags, so S can be set only for bit 7, and a clear bit gives Z and P together.
      F = static_cast<uint8_t>((F & Cflag) | Hflag | SZ_BIT[v & (1 << y)]);
      return;
    case 2: v = static_cast<uint8_t>(v & ~(1 << y)); break;
    default: v = static_cast<uint8_t>(v | (1 << y)); break;
  }
  if (indexed) {
    // The indexed forms always work on memory and also copy the result to the register named by
    // the low three bits: DD CB d C0 sets bit 0 at IX+d and loads the byte into B too. Code 6
    // names no register.
    wr(addr, v);
    if (target != 6) reg8<0>(target) = v;
  } else if (z == 6) {
    wr(addr, v);
  } else {
    reg8<0>(z) = v;
  }
}

void block_io_flags(uint8_t v, unsigned k) {
  // B must already be decremented when this runs. k is the byte plus an 8-bit address part chosen
  // by the caller, and its overflow past 255 sets both H and C.
  const uint8_t b = z80.bc.b.h;
  F = static_cast<uint8_t>(SZ[b] | ((v & 0x80) ? Nflag : 0) | (k > 255 ? (Hflag | Cflag) : 0) |
                           (SZP[((k & 7) ^ b) & 0xFF] & Pflag));
}

Z80_INLINE void exec_ed(uint8_t op) {
  const int y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if (op >= 0x40 && op < 0x80) {
    switch (z) {
      case 0: {  // IN r,(C); ED 70 sets the flags only
        const uint8_t v = z80_in_handler(z80.bc.w);
        F = static_cast<uint8_t>((F & Cflag) | SZP[v]);
        // Without this test code 6 would store the value in A, as reg8 treats it so.
        if (y != 6) reg8<0>(y) = v;
        return;
      }
      case 1: z80_out_handler(z80.bc.w, y == 6 ? 0 : reg8<0>(y)); return;
      case 2: if (q) adc16(rp<0>(p)); else sbc16(rp<0>(p)); return;
      case 3: {
        const uint16_t a = fetch16();
        if (q) rp<0>(p) = rd16(a); else wr16(a, rp<0>(p));
        return;
      }
      // NEG is computed as 0 - A to get the subtraction's flags; A is cleared first because
      // sub_flags subtracts from it.
      case 4: { const uint8_t v = A; A = 0; A = sub_flags(v, 0); return; }  // NEG
      // Restores the interrupt enable from IFF2. All opcodes of this column do the same, RETI
      // included.
      case 5: z80.iff1 = z80.iff2; z80.pc.w = pop(); return;               // RETN, RETI
      // y runs through 0 to 7, and its low two bits decide: 2 is mode 1, 3 is mode 2, and both 0
      // and 1 are mode 0.
      case 6: z80.im = static_cast<uint8_t>((y & 3) == 2 ? 1 : (y & 3) == 3 ? 2 : 0); return;
      default:
        switch (y) {
          // reduced_ack makes an interrupt taken right after this instruction 4 cycles cheaper. It
          // holds for one instruction, as end_instruction clears it.
          case 0: z80.i = A; z80.reduced_ack = 1; return;
          // Bit 7 is put aside in r7, because the counting in bump_r would otherwise change it.
          case 1: z80.r = A; z80.r7 = A & 0x80; z80.reduced_ack = 1; return;
          case 2:
            A = z80.i;
            // P shows IFF2 here, which lets a program learn whether interrupts are enabled.
            F = static_cast<uint8_t>((F & Cflag) | SZ[A] | (z80.iff2 ? Pflag : 0));
            z80.reduced_ack = 1;
            return;
          case 3:
            A = static_cast<uint8_t>((z80.r & 0x7F) | z80.r7);
            F = static_cast<uint8_t>((F & Cflag) | SZ[A] | (z80.iff2 ? Pflag : 0));
            z80.reduced_ack = 1;
            return;
          case 4: {  // RRD
            // Rotates three half bytes to the right through A's low half and memory: A = 0x12 and
            // memory 0x34 become A = 0x14 and memory 0x23. Memory is written first, while A still
            // has its old low half.
            const uint8_t m = rd(z80.hl.w);
            wr(z80.hl.w, static_cast<uint8_t>((A << 4) | (m >> 4)));
            A = static_cast<uint8_t>((A & 0xF0) | (m & 0x0F));
            F = static_cast<uint8_t>((F & Cflag) | SZP[A]);
            return;
          }
          case 5: {  // RLD
            // The opposite direction: A = 0x12 and memory 0x34 become A = 0x13 and memory 0x42.
            const uint8_t m = rd(z80.hl.w);
            wr(z80.hl.w, static_cast<uint8_t>((m << 4) | (A & 0x0F)));
            A = static_cast<uint8_t>((A & 0xF0) | (m >> 4));
            F = static_cast<uint8_t>((F & Cflag) | SZP[A]);
            return;
          }
          default: return;  // ED 77, ED 7F
        }
    }
  }
  if (op < 0xA0 || op > 0xBB || z > 3) return;  // undefined: nothing
  const bool dec = y & 1, repeat = y >= 6;
  // Adding 0xFFFF in 16 bits is the same as subtracting 1.
  const uint16_t step = dec ? 0xFFFF : 1;
  switch (z) {
    case 0: {  // LDI, LDD, LDIR, LDDR
      const uint8_t v = rd(z80.hl.w);
      wr(z80.de.w, v);
      z80.hl.w = static_cast<uint16_t>(z80.hl.w + step);
      z80.de.w = static_cast<uint16_t>(z80.de.w + step);
      --z80.bc.w;
      // Bits 5 and 3 of F come from the copied byte plus A: bit 3 stays in place and bit 1 moves
      // up to bit 5.
      const uint8_t n = static_cast<uint8_t>(v + A);
      F = static_cast<uint8_t>((F & (Sflag | Zflag | Cflag)) | (z80.bc.w ? Pflag : 0) | (n & Xflag) |
                               ((n << 4) & Yflag));
      z80.reduced_ack = 1;
      // Repeats by setting PC back over the two opcode bytes. Each pass is thus an instruction of
      // its own, and devices and interrupts get their turn between bytes. BC = 0 at the start
      // wraps and copies 65536 bytes.
      if (repeat && z80.bc.w) {
        z80.pc.w = static_cast<uint16_t>(z80.pc.w - 2);
        z80.cycles += 4;
      }
      return;
    }
    case 1: {  // CPI, CPD, CPIR, CPDR
      const uint8_t v = rd(z80.hl.w);
      const uint8_t r = static_cast<uint8_t>(A - v);
      z80.hl.w = static_cast<uint16_t>(z80.hl.w + step);
      --z80.bc.w;
      uint8_t f = static_cast<uint8_t>((F & Cflag) | (SZ[r] & (Sflag | Zflag)) | ((A ^ v ^ r) & Hflag) |
                                       (z80.bc.w ? Pflag : 0) | Nflag);
      // Bits 5 and 3 come from the difference less the half carry, so f must hold H before they
      // are added. Carry keeps its old value.
      const uint8_t n = static_cast<uint8_t>(r - ((f & Hflag) ? 1 : 0));
      F = static_cast<uint8_t>(f | (n & Xflag) | ((n << 4) & Yflag));
      // Stops on a match (r is 0) as well as at the end of the count, leaving HL just past the
      // match.
      if (repeat && z80.bc.w && r) {
        z80.pc.w = static_cast<uint16_t>(z80.pc.w - 2);
        z80.cycles += 8;
        z80.reduced_ack = 1;
      }
      return;
    }
    case 2: {  // INI, IND, INIR, INDR
      // The port is read with B before the decrement, whereas OUTI below decrements B before it
      // writes.
      const uint8_t v = z80_in_handler(z80.bc.w);
      wr(z80.hl.w, v);
      z80.hl.w = static_cast<uint16_t>(z80.hl.w + step);
      --z80.bc.b.h;
      block_io_flags(v, v + static_cast<uint8_t>(z80.bc.b.l + (dec ? -1 : 1)));
      break;
    }
    default: {  // OUTI, OUTD, OTIR, OTDR
      const uint8_t v = rd(z80.hl.w);
      --z80.bc.b.h;
      z80_out_handler(z80.bc.w, v);
      z80.hl.w = static_cast<uint16_t>(z80.hl.w + step);
      // Uses L after HL has moved, so the step has to come first.
      block_io_flags(v, v + z80.hl.b.l);
      break;
    }
  }
  // Shared by the input and output forms, which count in B alone; B = 0 at the start makes 256
  // passes.
  if (repeat && z80.bc.b.h) {
    z80.pc.w = static_cast<uint16_t>(z80.pc.w - 2);
    z80.cycles += 4;
  }
}

template <int X>
Z80_INLINE void exec_op(uint8_t op) {
  // The opcode's bit fields: 0x46 has x = 1, y = 0 and z = 6, which is LD B,(HL). p and q split y
  // into a register pair and a variant.
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  switch (x) {
    case 0:
      switch (z) {
        case 0:
          switch (y) {
            case 0: return;
            case 1: { const uint16_t t = z80.af.w; z80.af.w = z80.af2.w; z80.af2.w = t; return; }
            case 2: {
              const int8_t d = static_cast<int8_t>(fetch());
              // The displacement has been fetched, so the jump counts from the following
              // instruction. The extra 4 cycles apply only when it is taken, and no flag changes.
              if (--z80.bc.b.h) { z80.pc.w = static_cast<uint16_t>(z80.pc.w + d); z80.cycles += 4; }
              return;
            }
            case 3: { const int8_t d = static_cast<int8_t>(fetch()); z80.pc.w = static_cast<uint16_t>(z80.pc.w + d); return; }
            default: {
              const int8_t d = static_cast<int8_t>(fetch());
              if (cond(y - 4)) { z80.pc.w = static_cast<uint16_t>(z80.pc.w + d); z80.cycles += 4; }
              return;
            }
          }
        case 1:
          // Both operands follow the index mode, so 0x29 under DD is ADD IX,IX.
          if (q) hlx<X>() = add16(hlx<X>(), rp<X>(p));
          else rp<X>(p) = fetch16();
          return;
        case 2:
          switch (y) {
            case 0: wr(z80.bc.w, A); return;
            case 1: A = rd(z80.bc.w); return;
            case 2: wr(z80.de.w, A); return;
            case 3: A = rd(z80.de.w); return;
            case 4: wr16(fetch16(), hlx<X>()); return;
            case 5: hlx<X>() = rd16(fetch16()); return;
            case 6: wr(fetch16(), A); return;
            default: A = rd(fetch16()); return;
          }
        case 3:
          // The 16-bit INC and DEC leave the flags alone.
          if (q) --rp<X>(p); else ++rp<X>(p);
          z80.reduced_ack = 1;
          return;
        case 4:
        case 5:
          if (y == 6) {
            // The address is kept in a variable because the same byte is read and written, and a
            // second mem_operand would fetch another displacement.
            const uint16_t a = mem_operand<X>();
            wr(a, z == 4 ? inc8(rd(a)) : dec8(rd(a)));
          } else {
            uint8_t& r = reg8<X>(y);
            r = z == 4 ? inc8(r) : dec8(r);
          }
          return;
        case 6:
          if (y == 6) {
            // The displacement stands before the immediate in the code, so the address must be
            // formed in its own statement first.
            const uint16_t a = mem_operand<X>();
            wr(a, fetch());
          } else {
            reg8<X>(y) = fetch();
          }
          return;
        default:
          switch (y) {
            case 0:
              A = static_cast<uint8_t>((A << 1) | (A >> 7));
              // The bit rotated round is now bit 0 of A, which is also the carry's place in F. The
              // four accumulator rotates keep S, Z and P, unlike the CB forms.
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | (A & (Yflag | Xflag | Cflag)));
              return;
            case 1:
              // Carry is taken from bit 0 before the rotate moves it; bits 5 and 3 are added
              // afterwards from the new A.
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | (A & Cflag));
              A = static_cast<uint8_t>((A >> 1) | (A << 7));
              F |= A & (Yflag | Xflag);
              return;
            case 2: {
              const uint8_t c = A >> 7;
              A = static_cast<uint8_t>((A << 1) | (F & Cflag));
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | (A & (Yflag | Xflag)) | c);
              return;
            }
            case 3: {
              const uint8_t c = A & 1;
              // Shifting F left by 7 brings the old carry to bit 7, and the cast drops the rest.
              A = static_cast<uint8_t>((A >> 1) | (F << 7));
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | (A & (Yflag | Xflag)) | c);
              return;
            }
            case 4: {
              // Carry, half carry and N move to index bits 8, 9 and 10, as z80_init_tables numbers
              // them.
              const uint16_t r = DAATable[A | ((F & Cflag) << 8) | ((F & Hflag) << 5) | ((F & Nflag) << 9)];
              z80.af.w = r;
              return;
            }
            case 5:
              A = static_cast<uint8_t>(~A);
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag | Cflag)) | Hflag | Nflag | (A & (Yflag | Xflag)));
              return;
            case 6:
              F = static_cast<uint8_t>((F & (Sflag | Zflag | Pflag)) | Cflag | (A & (Yflag | Xflag)));
              return;
            default:
              // The old carry is copied to the half carry before the final XOR inverts it.
              F = static_cast<uint8_t>(((F & (Sflag | Zflag | Pflag | Cflag)) | ((F & Cflag) << 4) |
                                        (A & (Yflag | Xflag))) ^ Cflag);
              return;
          }
      }
    case 1:
      if (op == 0x76) {  // HALT: PC stays on it until an interrupt
        // PC goes back onto the HALT, which is then run again each turn, so that devices keep
        // advancing. The halt mark tells take_interrupt to step past it.
        z80.pc.w = static_cast<uint16_t>(z80.pc.w - 1);
        z80.halt = 1;
        return;
      }
      // When one side is memory the other is the real H or L, so reg8<0> is used: DD 66 d loads H
      // from IX+d. Between two registers, H and L become the halves of IX or IY.
      if (z == 6) reg8<0>(y) = rd(mem_operand<X>());
      else if (y == 6) { const uint16_t a = mem_operand<X>(); wr(a, reg8<0>(z)); }
      else reg8<X>(y) = reg8<X>(z);
      return;
    case 2:
      alu(y, z == 6 ? rd(mem_operand<X>()) : reg8<X>(z));
      return;
    default:
      switch (z) {
        case 0:
          // A return that is taken costs 8 + 8 = 16 cycles; one not taken costs 8 and allows the
          // cheaper interrupt.
          if (cond(y)) { z80.pc.w = pop(); z80.cycles += 8; }
          else z80.reduced_ack = 1;
          return;
        case 1:
          if (!q) { rp2<X>(p) = pop(); return; }
          switch (p) {
            case 0: z80.pc.w = pop(); return;
            case 1: {
              uint16_t t = z80.bc.w; z80.bc.w = z80.bc2.w; z80.bc2.w = t;
              t = z80.de.w; z80.de.w = z80.de2.w; z80.de2.w = t;
              t = z80.hl.w; z80.hl.w = z80.hl2.w; z80.hl2.w = t;
              return;
            }
            // Jumps to the register's value itself; memory is not read.
            case 2: z80.pc.w = hlx<X>(); return;
            default: z80.sp.w = hlx<X>(); z80.reduced_ack = 1; return;
          }
        case 2: {
          // The address is fetched even when the jump is not taken, so PC passes over it either
          // way.
          const uint16_t a = fetch16();
          if (cond(y)) z80.pc.w = a;
          return;
        }
        case 3:
          switch (y) {
            case 0: z80.pc.w = fetch16(); return;
            case 1: z80_pfx_cb(); return;
            // A is the high half of the port address as well as the value written.
            case 2: { const uint8_t n = fetch(); z80_out_handler(static_cast<uint16_t>(A << 8 | n), A); return; }
            case 3: { const uint8_t n = fetch(); A = z80_in_handler(static_cast<uint16_t>(A << 8 | n)); return; }
            case 4: {
              const uint16_t t = rd16(z80.sp.w);
              wr16(z80.sp.w, hlx<X>());
              hlx<X>() = t;
              z80.reduced_ack = 1;
              return;
            }
            case 5: { const uint16_t t = z80.de.w; z80.de.w = z80.hl.w; z80.hl.w = t; return; }
            // Also cancels an EI whose delay is still running.
            case 6: z80.iff1 = z80.iff2 = 0; z80.ei_delay = 0; return;
            // 2 because the check after EI itself already counts one; interrupts come on after the
            // instruction that follows.
            default: z80.ei_delay = 2; return;
          }
        case 4: {
          const uint16_t a = fetch16();
          if (cond(y)) { push(z80.pc.w); z80.pc.w = a; z80.cycles += 8; }
          return;
        }
        case 5:
          if (!q) { push(rp2<X>(p)); return; }
          switch (p) {
            // The target is fetched before the push, so the saved PC is the address after the
            // whole CALL.
            case 0: { const uint16_t a = fetch16(); push(z80.pc.w); z80.pc.w = a; return; }
            case 1: z80_pfx_dd(); return;
            case 2: z80_pfx_ed(); return;
            default: z80_pfx_fd(); return;
          }
        case 6: alu(y, fetch()); return;
        // RST targets are multiples of 8: 0xFF has y = 7 and goes to 0x0038.
        default: push(z80.pc.w); z80.pc.w = static_cast<uint16_t>(y * 8); return;
      }
  }
}

// Executes the constant opcode with its cycles: the main table's (X = 0) or those added by DD
// and FD (X = 1, 2).
template <int X, int Op>
Z80_INLINE void exec_case(void) {
  // The plain opcode starts the count anew; under DD or FD the prefix's 4 cycles are there already
  // and are added to.
  if constexpr (X == 0) z80.cycles = cc_main[Op];
  else z80.cycles += cc_xy[Op];
  exec_op<X>(Op);
}

// The opcode after DD or FD: one case per opcode.
template <int X>
Z80_INLINE void exec_main(uint8_t op) {
  switch (op) {
#define Z80_MAIN_CASE(n) \
  case n:                \
    exec_case<X, n>();   \
    return;
    Z80_CASES256(Z80_MAIN_CASE)
#undef Z80_MAIN_CASE
  }
}

// DD or FD: the next byte is fetched; another prefix ends this one (it acts alone, and no
// interrupt is taken before its successor), CB leads to the indexed bit operations, ED to the
// ED set without the index, anything else runs with HL replaced.
template <int X>
void exec_index(void) {
  // Only looks at the byte: PC and R must stay put if it proves to be another prefix, which
  // z80_run then fetches itself.
  const uint8_t op = rd(z80.pc.w);
  if (op == 0xDD || op == 0xFD) {
    z80.prefix_chain = 1;  // the prefix's own 4 cycles; the successor runs as its own step
    return;
  }
  // The ED instruction runs as the next step and so uses HL; the mark prevents an interrupt
  // between the two.
  if (op == 0xED) {
    z80.prefix_chain = 1;
    return;
  }
  ++z80.pc.w;
  bump_r();
  if (op == 0xCB) {
    if constexpr (X == 1) z80_pfx_ddcb(); else z80_pfx_fdcb();
    return;
  }
  exec_main<X>(op);
}

void take_interrupt(void) {
  bump_r();
  // Both enables are cleared, so the handler is not interrupted until it executes EI.
  z80.iff1 = z80.iff2 = 0;
  z80.int_pending = 0;
  z80_acknowledge();
  // PC still points at the HALT; it must move on before the push, or the handler would return into
  // the HALT.
  if (z80.halt) {
    z80.halt = 0;
    ++z80.pc.w;
  }
  push(z80.pc.w);
  int cost;
  if (z80.im == 2) {
    // The vector's low byte is taken as 0xFF: with I = 0x3F the handler's address is read from
    // 0x3FFF and 0x4000.
    z80.pc.w = rd16(static_cast<uint16_t>(z80.i << 8 | 0xFF));
    cost = 28;
  } else {
    z80.pc.w = 0x0038;
    cost = 20;
  }
  if (z80.reduced_ack) cost -= 4;
  // The finished instruction's cycles have been passed on before this, so acceptance is charged by
  // a step of its own.
  z80_step_devices(cost);
}

}  // namespace

// ---- rotate and shift routines -----------------------------------------------------------

uint8_t z80_rlc(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v << 1) | (v >> 7));
  F = static_cast<uint8_t>(SZP[r] | (v >> 7));
  return r;
}
uint8_t z80_rrc(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v >> 1) | (v << 7));
  F = static_cast<uint8_t>(SZP[r] | (v & 1));
  return r;
}
uint8_t z80_rl(uint8_t v) {
  // The old carry enters at bit 0 and has to be used before F is overwritten on the next line.
  const uint8_t r = static_cast<uint8_t>((v << 1) | (F & Cflag));
  F = static_cast<uint8_t>(SZP[r] | (v >> 7));
  return r;
}
uint8_t z80_rr(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v >> 1) | (F << 7));
  F = static_cast<uint8_t>(SZP[r] | (v & 1));
  return r;
}
uint8_t z80_sla(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v << 1);
  F = static_cast<uint8_t>(SZP[r] | (v >> 7));
  return r;
}
uint8_t z80_sra(uint8_t v) {
  // Bit 7 is kept, so the sign survives: 0x82 becomes 0xC1.
  const uint8_t r = static_cast<uint8_t>((v >> 1) | (v & 0x80));
  F = static_cast<uint8_t>(SZP[r] | (v & 1));
  return r;
}
uint8_t z80_sll(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>((v << 1) | 1);
  F = static_cast<uint8_t>(SZP[r] | (v >> 7));
  return r;
}
uint8_t z80_srl(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v >> 1);
  F = static_cast<uint8_t>(SZP[r] | (v & 1));
  return r;
}

// ---- prefix executors ----------------------------------------------------------------------

// Each executor dispatches its operation byte through a switch of one case per value, so the
// operation's decoding folds away in each case.
void z80_pfx_cb(void) {
  // R advances for the operation byte as well as for the prefix, twice in all.
  const uint8_t op = fetch();
  bump_r();
  switch (op) {
#define Z80_CB_CASE(n)                    \
  case n:                                 \
    z80.cycles += cc_cb[n];               \
    exec_cb(n, z80.hl.w, (n) & 7, false); \
    return;
    Z80_CASES256(Z80_CB_CASE)
#undef Z80_CB_CASE
  }
}
void z80_pfx_ed(void) {
  const uint8_t op = fetch();
  bump_r();
  switch (op) {
#define Z80_ED_CASE(n)      \
  case n:                   \
    z80.cycles += cc_ed[n]; \
    exec_ed(n);             \
    return;
    Z80_CASES256(Z80_ED_CASE)
#undef Z80_ED_CASE
  }
}
void z80_pfx_dd(void) { exec_index<1>(); }
void z80_pfx_fd(void) { exec_index<2>(); }

namespace {

// DD CB and FD CB on the address already formed from the index and the displacement.
void exec_xycb(uint16_t a) {
  // The last byte is read without advancing R, which has already counted the two prefix bytes.
  const uint8_t op = fetch();
  switch (op) {
#define Z80_XYCB_CASE(n)          \
  case n:                         \
    z80.cycles += cc_xycb[n];     \
    exec_cb(n, a, (n) & 7, true); \
    return;
    Z80_CASES256(Z80_XYCB_CASE)
#undef Z80_XYCB_CASE
  }
}

}  // namespace

// The displacement stands before the operation byte, so it is fetched here and the address passed
// on.
void z80_pfx_ddcb(void) { exec_xycb(static_cast<uint16_t>(z80.ix.w + static_cast<int8_t>(fetch()))); }
void z80_pfx_fdcb(void) { exec_xycb(static_cast<uint16_t>(z80.iy.w + static_cast<int8_t>(fetch()))); }

// ---- tables and the run loop ---------------------------------------------------------------

void z80_init_tables(void) {
  for (int v = 0; v < 256; ++v) {
    uint8_t sz = static_cast<uint8_t>((v & (Sflag | Yflag | Xflag)) | (v ? 0 : Zflag));
    SZ[v] = sz;
    // Indexed by the value masked to one bit, so 0 means that the tested bit was clear.
    SZ_BIT[v] = static_cast<uint8_t>(v ? sz : (Zflag | Pflag));
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (v >> b) & 1;
    SZP[v] = static_cast<uint8_t>(sz | ((bits & 1) ? 0 : Pflag));
    // Indexed by the new value: a low half of 0 after INC means a carry out of bit 3. For DEC it
    // is a low half of F, and 0x7F marks the overflow from 0x80.
    SZHV_INC[v] = static_cast<uint8_t>(sz | ((v & 0x0F) == 0 ? Hflag : 0) | (v == 0x80 ? Pflag : 0));
    SZHV_DEC[v] = static_cast<uint8_t>(sz | Nflag | ((v & 0x0F) == 0x0F ? Hflag : 0) | (v == 0x7F ? Pflag : 0));
  }
  // DAA by A, C (bit 8), H (bit 9) and N (bit 10).
  for (int n = 0; n < 2048; ++n) {
    const int a = n & 0xFF, c = (n >> 8) & 1, h = (n >> 9) & 1, neg = (n >> 10) & 1;
    int diff = 0, carry = c;
    // Adds 6 for a low digit out of range and 0x60 for a high one: 0x3C becomes 0x42, and 0x9A
    // becomes 0x00 with carry.
    if (h || (a & 0x0F) > 9) diff = 6;
    if (c || a > 0x99) {
      diff |= 0x60;
      carry = 1;
    }
    // After a subtraction the half carry remains only if the correction by 6 borrows again.
    const int half = neg ? (h && (a & 0x0F) < 6) : ((a & 0x0F) > 9);
    const uint8_t r = static_cast<uint8_t>(neg ? a - diff : a + diff);
    const uint8_t f = static_cast<uint8_t>(SZP[r] | (carry ? Cflag : 0) | (half ? Hflag : 0) | (neg ? Nflag : 0));
    DAATable[n] = static_cast<uint16_t>(r << 8 | f);
  }
}

namespace {

// An EI delay or an interrupt request after an instruction: the delay counts down and sets
// IFF1 and IFF2 at 0, taking a request at once; without a delay a request is taken when IFF1
// is set.
void interrupt_check(void) {
  if (z80.ei_delay) {
    // A pending request waits while the delay runs, even if IFF1 was set before. This lets EI
    // followed by RET leave a handler before the next interrupt.
    if (--z80.ei_delay == 0) {
      z80.iff1 = z80.iff2 = 1;
      if (z80.int_pending) take_interrupt();
    }
  } else if (z80.iff1) {
    // The caller has seen that a delay or a request exists, and the delay is 0 here, so a request
    // is waiting. With IFF1 clear it simply stays pending.
    take_interrupt();
  }
}

// The end of every instruction: the devices advance by its cycles, interrupts (never between
// the bytes of a prefix chain; with neither an EI delay nor a request, the common case, one
// test), and the machine's exit check.
Z80_INLINE int end_instruction(void) {
  // The devices go first, so a request they raise during this instruction can be taken right after
  // it.
  z80_step_devices(z80.cycles);
  if (__builtin_expect((z80.ei_delay | z80.int_pending) != 0, 0) && !z80.prefix_chain) interrupt_check();
  // Cleared after the interrupt check, which still needs this instruction's value.
  z80.reduced_ack = 0;
  return z80_check_exit();
}

}  // namespace

// Each opcode's case ends its instruction itself instead of jumping to one shared end: the
// branches of every case's own end tell the processor's predictor which opcode ran before the
// next dispatch.
int z80_run(void) {
  for (;;) {
    // Reset before each fetch, so the mark of a prefix shields only the end of that prefix's own
    // step.
    z80.prefix_chain = 0;
    const uint8_t op = fetch();
    bump_r();
    switch (op) {
#define Z80_RUN_CASE(n)                     \
  case n: {                                 \
    exec_case<0, n>();                      \
    const int exit = end_instruction();     \
    if (exit) return exit;                  \
    break;                                  \
  }
      Z80_CASES256(Z80_RUN_CASE)
#undef Z80_RUN_CASE
    }
  }
}

}  // namespace solvind
