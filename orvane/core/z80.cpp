// The Orvane Z80 (z80.h).  One file-scope register record; one instruction per call of
// Z80ExecuteInstruction, dispatched through tables of handlers (unprefixed, CB, ED, the DD/FD
// forms for IX and IY, and the even opcodes that the IM 0 bus byte runs, each generated from
// one body per opcode), with flags from
// 256-entry tables and a constant DAA table, and times in microseconds from the tables below.
// Fetches read the machine's 8 KB read pages directly; data and ports go through the installed
// bus routines (machine.h).  Documented flags follow the Zilog manual; bits 5 and 3 follow this
// core's own rules (kept by 8-bit arithmetic and compares, cleared by 16-bit arithmetic, CB
// rotates and block transfers).
#include "z80.h"

#include <utility>

#include "core.h"
#include "machine.h"

namespace {

Z80Registers R;

// The small helpers below are forced inline: with hundreds of handlers the compiler's own
// growth limits would otherwise leave calls to them on every operand and stack access.
#define Z80_INLINE inline __attribute__((always_inline))

enum : uint8_t { FC = 0x01, FN = 0x02, FPV = 0x04, F3 = 0x08, FH = 0x10, F5 = 0x20, FZ = 0x40, FS = 0x80 };
constexpr uint8_t F53 = F5 | F3;

uint8_t kParity[256], kSZ[256], kSZ53[256], kSZ53P[256];

// DAA results (A << 8 | F) by A + 0x100 C + 0x200 H + 0x400 N.
struct DaaTable {
  uint16_t v[2048];
};
constexpr DaaTable MakeDaaTable() {
  DaaTable t{};
  for (int i = 0; i < 2048; ++i) {
    const int a = i & 0xFF;
    const bool c = i & 0x100, h = i & 0x200, n = i & 0x400;
    int corr = 0;
    bool cout = c;
    if (h || (a & 0x0F) > 9) corr |= 0x06;
    if (c || a > 0x99) {
      corr |= 0x60;
      cout = true;
    }
    const int res = (n ? a - corr : a + corr) & 0xFF;
    bool hout = n ? (h && (a & 0x0F) < 6) : ((a & 0x0F) > 9);
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (res >> b) & 1;
    int f = (res & (FS | F53)) | (res == 0 ? FZ : 0) | ((bits & 1) == 0 ? FPV : 0) |
            (hout ? FH : 0) | (n ? FN : 0) | (cout ? FC : 0);
    t.v[i] = static_cast<uint16_t>(res << 8 | f);
  }
  return t;
}
constexpr DaaTable kDaa = MakeDaaTable();

// ---- Times in microseconds ---------------------------------------------------------------

// Unprefixed opcodes; conditional instructions hold the time when the condition is not met
// (the handlers add the rest: JR cc and DJNZ +1, CALL cc and RET cc +2).
constexpr uint8_t kTimeMain[256] = {
    1, 3, 2, 2, 1, 1, 2, 1, 1, 3, 2, 2, 1, 1, 2, 1,  // 0
    3, 3, 2, 2, 1, 1, 2, 1, 3, 3, 2, 2, 1, 1, 2, 1,  // 1
    2, 3, 5, 2, 1, 1, 2, 1, 2, 3, 5, 2, 1, 1, 2, 1,  // 2
    2, 3, 4, 2, 2, 2, 2, 1, 2, 3, 4, 2, 1, 1, 2, 1,  // 3
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 4
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 5
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 6
    2, 2, 2, 2, 2, 2, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1,  // 7
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 8
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // 9
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // A
    1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1,  // B
    2, 3, 3, 3, 3, 4, 2, 4, 2, 3, 3, 0, 3, 5, 2, 4,  // C
    2, 3, 3, 3, 3, 4, 2, 4, 2, 1, 3, 3, 3, 0, 2, 4,  // D
    2, 3, 3, 6, 3, 4, 2, 4, 2, 1, 3, 1, 3, 0, 2, 4,  // E
    2, 3, 3, 1, 3, 4, 2, 4, 2, 2, 3, 1, 3, 0, 2, 4,  // F
};

// DD and FD opcodes, prefix included; 1 marks an opcode without an index form (the prefix then
// runs alone for 1 microsecond).
constexpr uint8_t kTimeIndex[256] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1,  // 0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 1,  // 1
    1, 4, 6, 3, 2, 2, 3, 1, 1, 4, 6, 3, 2, 2, 3, 1,  // 2
    1, 1, 1, 1, 6, 6, 6, 1, 1, 4, 1, 1, 1, 1, 1, 1,  // 3
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // 4
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // 5
    2, 2, 2, 2, 2, 2, 5, 2, 2, 2, 2, 2, 2, 2, 5, 2,  // 6
    5, 5, 5, 5, 5, 5, 1, 5, 1, 1, 1, 1, 2, 2, 5, 1,  // 7
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // 8
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // 9
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // A
    1, 1, 1, 1, 2, 2, 5, 1, 1, 1, 1, 1, 2, 2, 5, 1,  // B
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1,  // C
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // D
    1, 4, 1, 7, 1, 5, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1,  // E
    1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 1, 1,  // F
};

constexpr int kTimeCbRegister = 2, kTimeCbMemory = 4, kTimeCbBitMemory = 3;
constexpr int kTimeIndexCb = 7, kTimeIndexCbBit = 6;

constexpr uint8_t TimeEd(int op) {
  const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  if (x == 1) {
    switch (z) {
      case 0: case 1: case 2: case 5: return 4;  // IN/OUT (C), ADC/SBC HL, RETN/RETI
      case 3: return 6;                           // LD (nn),rr / LD rr,(nn)
      case 4: case 6: return 2;                   // NEG, IM
      default: return y < 4 ? 3 : (y < 6 ? 5 : 2);  // LD I/R/A, RRD/RLD, no-operations
    }
  }
  if (x == 2 && z <= 3 && y >= 4) return 5;  // block instructions (last step)
  return 2;
}

// ---- Bus access --------------------------------------------------------------------------

// Bus: the IM 0 bus byte's form of a handler, whose operand fetches leave PC where it is.
template <bool Bus = false> Z80_INLINE uint8_t Fetch() {
  const uint8_t v = BusFetch(static_cast<uint16_t>(R.pc));
  if constexpr (!Bus) R.pc = (R.pc + 1) & 0xFFFF;
  return v;
}
template <bool Bus = false> Z80_INLINE uint16_t Fetch16() {
  const uint8_t lo = Fetch<Bus>();
  return static_cast<uint16_t>(lo | Fetch<Bus>() << 8);
}
Z80_INLINE uint8_t Rd(uint16_t a) { return bus_detail::routines->read(a); }
Z80_INLINE void Wr(uint16_t a, uint8_t v) { bus_detail::routines->write(a, v); }
Z80_INLINE uint16_t Rd16(uint16_t a) {
  const uint8_t lo = Rd(a);
  return static_cast<uint16_t>(lo | Rd(static_cast<uint16_t>(a + 1)) << 8);
}
Z80_INLINE void Wr16(uint16_t a, uint16_t v) {
  Wr(a, static_cast<uint8_t>(v));
  Wr(static_cast<uint16_t>(a + 1), static_cast<uint8_t>(v >> 8));
}
Z80_INLINE uint8_t In(uint16_t p) { return bus_detail::routines->port_in(p); }
Z80_INLINE void Out(uint16_t p, uint8_t v) { bus_detail::routines->port_out(p, v); }

Z80_INLINE void Push(uint16_t v) {
  R.sp = static_cast<uint16_t>(R.sp - 1);
  Wr(R.sp, static_cast<uint8_t>(v >> 8));
  R.sp = static_cast<uint16_t>(R.sp - 1);
  Wr(R.sp, static_cast<uint8_t>(v));
}
Z80_INLINE uint16_t Pop() {
  const uint16_t v = Rd16(R.sp);
  R.sp = static_cast<uint16_t>(R.sp + 2);
  return v;
}

// ---- Registers by mode (0 HL, 1 IX, 2 IY) and index ----------------------------------------

inline uint16_t AF() { return static_cast<uint16_t>(R.a << 8 | R.f); }
inline void SetAF(uint16_t v) { R.a = static_cast<uint8_t>(v >> 8), R.f = static_cast<uint8_t>(v); }
inline uint16_t HL() { return static_cast<uint16_t>(R.h << 8 | R.l); }
inline void SetHL(uint16_t v) { R.h = static_cast<uint8_t>(v >> 8), R.l = static_cast<uint8_t>(v); }

template <int M> inline uint16_t XY() {
  if constexpr (M == 0) return HL();
  else if constexpr (M == 1) return R.ix;
  else return R.iy;
}
template <int M> inline void SetXY(uint16_t v) {
  if constexpr (M == 0) SetHL(v);
  else if constexpr (M == 1) R.ix = v;
  else R.iy = v;
}

inline uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }
inline uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v); }
inline void SetHi(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0x00FF) | v << 8); }
inline void SetLo(uint16_t& r, uint8_t v) { r = static_cast<uint16_t>((r & 0xFF00) | v); }

// r: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A (6, the memory operand, is handled by the callers).
template <int M, int Rg> inline uint8_t Get8() {
  if constexpr (Rg == 0) return Hi(R.bc);
  else if constexpr (Rg == 1) return Lo(R.bc);
  else if constexpr (Rg == 2) return Hi(R.de);
  else if constexpr (Rg == 3) return Lo(R.de);
  else if constexpr (Rg == 4) return M == 0 ? R.h : (M == 1 ? Hi(R.ix) : Hi(R.iy));
  else if constexpr (Rg == 5) return M == 0 ? R.l : (M == 1 ? Lo(R.ix) : Lo(R.iy));
  else return R.a;
}
template <int M, int Rg> inline void Set8(uint8_t v) {
  if constexpr (Rg == 0) SetHi(R.bc, v);
  else if constexpr (Rg == 1) SetLo(R.bc, v);
  else if constexpr (Rg == 2) SetHi(R.de, v);
  else if constexpr (Rg == 3) SetLo(R.de, v);
  else if constexpr (Rg == 4) {
    if constexpr (M == 0) R.h = v;
    else if constexpr (M == 1) SetHi(R.ix, v);
    else SetHi(R.iy, v);
  } else if constexpr (Rg == 5) {
    if constexpr (M == 0) R.l = v;
    else if constexpr (M == 1) SetLo(R.ix, v);
    else SetLo(R.iy, v);
  } else R.a = v;
}

// rp: 0 BC, 1 DE, 2 HL/IX/IY, 3 SP; rp2 has AF in place of SP.
template <int M, int P> inline uint16_t GetRp() {
  if constexpr (P == 0) return R.bc;
  else if constexpr (P == 1) return R.de;
  else if constexpr (P == 2) return XY<M>();
  else return R.sp;
}
template <int M, int P> inline void SetRp(uint16_t v) {
  if constexpr (P == 0) R.bc = v;
  else if constexpr (P == 1) R.de = v;
  else if constexpr (P == 2) SetXY<M>(v);
  else R.sp = v;
}

// The address of the memory operand: HL, or IX/IY plus the displacement that follows.
template <int M> inline uint16_t MemAddr() {
  if constexpr (M == 0) return HL();
  else {
    const int8_t d = static_cast<int8_t>(Fetch());
    R.index_address = static_cast<uint16_t>(XY<M>() + d);
    return R.index_address;
  }
}

Z80_INLINE bool Condition(int cc) {
  switch (cc) {
    case 0: return !(R.f & FZ);
    case 1: return R.f & FZ;
    case 2: return !(R.f & FC);
    case 3: return R.f & FC;
    case 4: return !(R.f & FPV);
    case 5: return R.f & FPV;
    case 6: return !(R.f & FS);
    default: return R.f & FS;
  }
}

// ---- Arithmetic --------------------------------------------------------------------------

// ALU operation y on A: ADD ADC SUB SBC AND XOR OR CP.  Arithmetic and CP keep bits 5 and 3.
Z80_INLINE void Alu(int y, uint8_t v) {
  const int a = R.a;
  int res;
  switch (y) {
    case 0: case 1: {
      const int c = (y == 1) ? (R.f & FC) : 0;
      res = a + v + c;
      const uint8_t r8 = static_cast<uint8_t>(res);
      R.f = static_cast<uint8_t>((kSZ[r8]) | (R.f & F53) | ((a ^ v ^ res) & FH) |
                                 (((a ^ ~v) & (a ^ res) & 0x80) ? FPV : 0) | (res > 0xFF ? FC : 0));
      R.a = r8;
      return;
    }
    case 2: case 3: case 7: {
      const int c = (y == 3) ? (R.f & FC) : 0;
      res = a - v - c;
      const uint8_t r8 = static_cast<uint8_t>(res);
      R.f = static_cast<uint8_t>((kSZ[r8]) | (R.f & F53) | ((a ^ v ^ res) & FH) |
                                 (((a ^ v) & (a ^ res) & 0x80) ? FPV : 0) | FN | (res < 0 ? FC : 0));
      if (y != 7) R.a = r8;
      return;
    }
    case 4:
      R.a = static_cast<uint8_t>(a & v);
      R.f = static_cast<uint8_t>(kSZ53P[R.a] | FH);
      return;
    case 5:
      R.a = static_cast<uint8_t>(a ^ v);
      R.f = kSZ53P[R.a];
      return;
    default:
      R.a = static_cast<uint8_t>(a | v);
      R.f = kSZ53P[R.a];
      return;
  }
}

Z80_INLINE uint8_t Inc8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v + 1);
  R.f = static_cast<uint8_t>((R.f & FC) | kSZ53[r] | ((v & 0x0F) == 0x0F ? FH : 0) | (v == 0x7F ? FPV : 0));
  return r;
}
Z80_INLINE uint8_t Dec8(uint8_t v) {
  const uint8_t r = static_cast<uint8_t>(v - 1);
  R.f = static_cast<uint8_t>((R.f & FC) | kSZ53[r] | FN | ((v & 0x0F) == 0 ? FH : 0) | (v == 0x80 ? FPV : 0));
  return r;
}

Z80_INLINE uint16_t Add16(uint16_t a, uint16_t b) {
  const uint32_t res = static_cast<uint32_t>(a) + b;
  R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (((a ^ b ^ res) >> 8) & FH) | (res > 0xFFFF ? FC : 0));
  return static_cast<uint16_t>(res);
}
Z80_INLINE void Adc16(uint16_t b) {
  const uint16_t a = HL();
  const uint32_t res = static_cast<uint32_t>(a) + b + (R.f & FC);
  const uint16_t r16 = static_cast<uint16_t>(res);
  R.f = static_cast<uint8_t>(((r16 >> 8) & FS) | (r16 == 0 ? FZ : 0) | (((a ^ b ^ res) >> 8) & FH) |
                             (((a ^ ~b) & (a ^ res) & 0x8000) ? FPV : 0) | (res > 0xFFFF ? FC : 0));
  SetHL(r16);
}
Z80_INLINE void Sbc16(uint16_t b) {
  const uint16_t a = HL();
  const int32_t res = static_cast<int32_t>(a) - b - (R.f & FC);
  const uint16_t r16 = static_cast<uint16_t>(res);
  R.f = static_cast<uint8_t>(((r16 >> 8) & FS) | (r16 == 0 ? FZ : 0) | (((a ^ b ^ res) >> 8) & FH) |
                             (((a ^ b) & (a ^ res) & 0x8000) ? FPV : 0) | FN | (res < 0 ? FC : 0));
  SetHL(r16);
}

// CB rotates and shifts (y: RLC RRC RL RR SLA SRA SLL SRL).  Rotates clear bits 5 and 3.
Z80_INLINE uint8_t RotShift(int y, uint8_t v) {
  uint8_t r, c;
  switch (y) {
    case 0: c = v >> 7; r = static_cast<uint8_t>(v << 1 | c); break;
    case 1: c = v & 1; r = static_cast<uint8_t>(v >> 1 | c << 7); break;
    case 2: c = v >> 7; r = static_cast<uint8_t>(v << 1 | (R.f & FC)); break;
    case 3: c = v & 1; r = static_cast<uint8_t>(v >> 1 | (R.f & FC) << 7); break;
    case 4: c = v >> 7; r = static_cast<uint8_t>(v << 1); break;
    case 5: c = v & 1; r = static_cast<uint8_t>((v >> 1) | (v & 0x80)); break;
    case 6: c = v >> 7; r = static_cast<uint8_t>(v << 1 | 1); break;
    default: c = v & 1; r = static_cast<uint8_t>(v >> 1); break;
  }
  R.f = static_cast<uint8_t>((y < 4 ? (kSZ53P[r] & ~F53) : kSZ53P[r]) | c);
  return r;
}

Z80_INLINE void Bit(int n, uint8_t v) {
  R.f = static_cast<uint8_t>((R.f & FC) | FH | (v & (FS | F53)) | ((v & (1 << n)) ? 0 : FZ));
}

// ---- Unprefixed and DD/FD opcodes ---------------------------------------------------------

int PrefixCb(void);
int PrefixEd(void);
int PrefixIx(void);
int PrefixIy(void);

// M: 0 HL, 1 IX, 2 IY; B: the bus byte's form (operand fetches do not advance PC).
template <int M, int Op, bool B = false> int Exec() {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7, p = y >> 1, q = y & 1;
  constexpr int T = M == 0 ? kTimeMain[Op] : kTimeIndex[Op];
  if constexpr (Op == 0xCB) {
    return PrefixCb();
  } else if constexpr (Op == 0xED) {
    return PrefixEd();
  } else if constexpr (Op == 0xDD) {
    return PrefixIx();
  } else if constexpr (Op == 0xFD) {
    return PrefixIy();
  } else if constexpr (x == 1) {
    if constexpr (Op == 0x76) {  // HALT: stay on the opcode
      if constexpr (!B) R.pc = (R.pc - 1) & 0xFFFF;
      R.int_state |= Z80_INT_HALTED;
    } else if constexpr (y == 6) {
      const uint16_t a = MemAddr<M>();
      Wr(a, Get8<0, z>());
    } else if constexpr (z == 6) {
      Set8<0, y>(Rd(MemAddr<M>()));
    } else {
      Set8<M, y>(Get8<M, z>());
    }
    return T;
  } else if constexpr (x == 2) {
    if constexpr (z == 6) Alu(y, Rd(MemAddr<M>()));
    else Alu(y, Get8<M, z>());
    return T;
  } else if constexpr (x == 0) {
    if constexpr (z == 0) {
      if constexpr (y == 0) {
      } else if constexpr (y == 1) {
        const uint16_t t = AF();
        SetAF(R.af_alt);
        R.af_alt = t;
      } else if constexpr (y == 2) {  // DJNZ
        const int8_t e = static_cast<int8_t>(Fetch<B>());
        SetHi(R.bc, static_cast<uint8_t>(Hi(R.bc) - 1));
        if (Hi(R.bc)) {
          R.pc = (R.pc + e) & 0xFFFF;
          return T + 1;
        }
      } else if constexpr (y == 3) {  // JR
        const int8_t e = static_cast<int8_t>(Fetch<B>());
        R.pc = (R.pc + e) & 0xFFFF;
      } else {
        const int8_t e = static_cast<int8_t>(Fetch<B>());
        if (Condition(y - 4)) {
          R.pc = (R.pc + e) & 0xFFFF;
          return T + 1;
        }
      }
      return T;
    } else if constexpr (z == 1) {
      if constexpr (q == 0) SetRp<M, p>(Fetch16<B>());
      else SetXY<M>(Add16(XY<M>(), GetRp<M, p>()));
      return T;
    } else if constexpr (z == 2) {
      if constexpr (q == 0) {
        if constexpr (p == 0) Wr(R.bc, R.a);
        else if constexpr (p == 1) Wr(R.de, R.a);
        else if constexpr (p == 2) Wr16(Fetch16<B>(), XY<M>());
        else Wr(Fetch16<B>(), R.a);
      } else {
        if constexpr (p == 0) R.a = Rd(R.bc);
        else if constexpr (p == 1) R.a = Rd(R.de);
        else if constexpr (p == 2) SetXY<M>(Rd16(Fetch16<B>()));
        else R.a = Rd(Fetch16<B>());
      }
      return T;
    } else if constexpr (z == 3) {
      SetRp<M, p>(static_cast<uint16_t>(GetRp<M, p>() + (q ? -1 : 1)));
      return T;
    } else if constexpr (z == 4 || z == 5) {
      if constexpr (y == 6) {
        const uint16_t a = MemAddr<M>();
        const uint8_t v = Rd(a);
        Wr(a, z == 4 ? Inc8(v) : Dec8(v));
      } else {
        Set8<M, y>(z == 4 ? Inc8(Get8<M, y>()) : Dec8(Get8<M, y>()));
      }
      return T;
    } else if constexpr (z == 6) {
      if constexpr (y == 6) {
        const uint16_t a = MemAddr<M>();
        Wr(a, Fetch<B>());
      } else {
        Set8<M, y>(Fetch<B>());
      }
      return T;
    } else {
      const uint8_t a = R.a;
      if constexpr (y == 0) {  // RLCA
        R.a = static_cast<uint8_t>(a << 1 | a >> 7);
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (R.a & F53) | (a >> 7));
      } else if constexpr (y == 1) {  // RRCA
        R.a = static_cast<uint8_t>(a >> 1 | a << 7);
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (R.a & F53) | (a & 1));
      } else if constexpr (y == 2) {  // RLA
        R.a = static_cast<uint8_t>(a << 1 | (R.f & FC));
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (R.a & F53) | (a >> 7));
      } else if constexpr (y == 3) {  // RRA
        R.a = static_cast<uint8_t>(a >> 1 | (R.f & FC) << 7);
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (R.a & F53) | (a & 1));
      } else if constexpr (y == 4) {  // DAA
        SetAF(kDaa.v[a | (R.f & FC ? 0x100 : 0) | (R.f & FH ? 0x200 : 0) | (R.f & FN ? 0x400 : 0)]);
      } else if constexpr (y == 5) {  // CPL
        R.a = static_cast<uint8_t>(~a);
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV | FC)) | (R.a & F53) | FH | FN);
      } else if constexpr (y == 6) {  // SCF
        R.f = static_cast<uint8_t>((R.f & (FS | FZ | FPV)) | (a & F53) | FC);
      } else {  // CCF
        R.f = static_cast<uint8_t>(((R.f & (FS | FZ | FPV)) | (a & F53) | ((R.f & FC) ? FH : FC)));
      }
      return T;
    }
  } else {  // x == 3
    if constexpr (z == 0) {
      if (Condition(y)) {
        R.pc = Pop();
        return T + 2;
      }
      return T;
    } else if constexpr (z == 1) {
      if constexpr (q == 0) {
        if constexpr (p == 3) SetAF(Pop());
        else SetRp<M, p>(Pop());
      } else if constexpr (p == 0) {
        R.pc = Pop();
      } else if constexpr (p == 1) {
        std::swap(R.bc, R.bc_alt);
        std::swap(R.de, R.de_alt);
        const uint16_t t = HL();
        SetHL(R.hl_alt);
        R.hl_alt = t;
      } else if constexpr (p == 2) {
        R.pc = XY<M>();
      } else {
        R.sp = XY<M>();
      }
      return T;
    } else if constexpr (z == 2) {
      const uint16_t nn = Fetch16<B>();
      if (Condition(y)) R.pc = nn;
      return T;
    } else if constexpr (z == 3) {
      if constexpr (y == 0) {
        R.pc = Fetch16<B>();
      } else if constexpr (y == 2) {
        const uint8_t n = Fetch<B>();
        Out(static_cast<uint16_t>(R.a << 8 | n), R.a);
      } else if constexpr (y == 3) {
        const uint8_t n = Fetch<B>();
        R.a = In(static_cast<uint16_t>(R.a << 8 | n));
      } else if constexpr (y == 4) {
        const uint16_t v = Rd16(R.sp);
        Wr16(R.sp, XY<M>());
        SetXY<M>(v);
      } else if constexpr (y == 5) {
        const uint16_t t = R.de;
        R.de = HL();
        SetHL(t);
      } else if constexpr (y == 6) {
        R.iff1 = R.iff2 = 0;
        R.int_state &= ~Z80_INT_DONE;
      } else if constexpr (y == 7) {
        R.iff1 = R.iff2 = 1;
        R.int_state &= ~Z80_INT_DONE;
      }
      return T;
    } else if constexpr (z == 4) {
      const uint16_t nn = Fetch16<B>();
      if (Condition(y)) {
        Push(static_cast<uint16_t>(R.pc));
        R.pc = nn;
        return T + 2;
      }
      return T;
    } else if constexpr (z == 5) {
      if constexpr (q == 0) {
        if constexpr (p == 3) Push(AF());
        else Push(GetRp<M, p>());
      } else {
        const uint16_t nn = Fetch16<B>();  // CALL nn (the prefixes never reach here)
        Push(static_cast<uint16_t>(R.pc));
        R.pc = nn;
      }
      return T;
    } else if constexpr (z == 6) {
      Alu(y, Fetch<B>());
      return T;
    } else {
      Push(static_cast<uint16_t>(R.pc));
      R.pc = y * 8;
      return T;
    }
  }
}

// ---- CB opcodes (and DD CB / FD CB with their address) -----------------------------------

template <int Op> int ExecCb() {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
  uint8_t v;
  if constexpr (z == 6) v = Rd(HL());
  else v = Get8<0, z>();
  if constexpr (x == 1) {
    Bit(y, v);
    return z == 6 ? kTimeCbBitMemory : kTimeCbRegister;
  } else {
    uint8_t r;
    if constexpr (x == 0) r = RotShift(y, v);
    else if constexpr (x == 2) r = static_cast<uint8_t>(v & ~(1 << y));
    else r = static_cast<uint8_t>(v | (1 << y));
    if constexpr (z == 6) Wr(HL(), r);
    else Set8<0, z>(r);
    return z == 6 ? kTimeCbMemory : kTimeCbRegister;
  }
}

template <int Op> int ExecIndexCb(uint16_t address) {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7;
  const uint8_t v = Rd(address);
  if constexpr (x == 1) {
    Bit(y, v);
    return kTimeIndexCbBit;
  } else {
    uint8_t r;
    if constexpr (x == 0) r = RotShift(y, v);
    else if constexpr (x == 2) r = static_cast<uint8_t>(v & ~(1 << y));
    else r = static_cast<uint8_t>(v | (1 << y));
    Wr(address, r);
    if constexpr (z != 6) Set8<0, z>(r);
    return kTimeIndexCb;
  }
}

// ---- ED opcodes --------------------------------------------------------------------------

// One step of a block instruction: y 4 increments, 5 decrements, 6 and 7 repeat.
template <int Y, int Z> int BlockOp() {
  constexpr int step = (Y & 1) ? -1 : 1;
  constexpr bool repeat = Y >= 6;
  uint16_t hl = HL();
  if constexpr (Z == 0) {  // LDI LDD LDIR LDDR
    Wr(R.de, Rd(hl));
    SetHL(static_cast<uint16_t>(hl + step));
    R.de = static_cast<uint16_t>(R.de + step);
    R.bc = static_cast<uint16_t>(R.bc - 1);
    R.f = static_cast<uint8_t>((R.f & (FS | FZ | FC)) | (R.bc ? FPV : 0));
    if (repeat && R.bc) {
      R.pc = (R.pc - 2) & 0xFFFF;
      return 6;
    }
    return 5;
  } else if constexpr (Z == 1) {  // CPI CPD CPIR CPDR
    const uint8_t v = Rd(hl);
    const uint8_t res = static_cast<uint8_t>(R.a - v);
    SetHL(static_cast<uint16_t>(hl + step));
    R.bc = static_cast<uint16_t>(R.bc - 1);
    R.f = static_cast<uint8_t>((R.f & (F53 | FC)) | kSZ[res] | ((R.a ^ v ^ res) & FH) |
                               (R.bc ? FPV : 0) | FN);
    if (repeat && R.bc && res) {
      R.pc = (R.pc - 2) & 0xFFFF;
      return 5;
    }
    return repeat ? 6 : 5;
  } else if constexpr (Z == 2) {  // INI IND INIR INDR
    const uint8_t v = In(R.bc);
    Wr(hl, v);
    SetHL(static_cast<uint16_t>(hl + step));
    SetHi(R.bc, static_cast<uint8_t>(Hi(R.bc) - 1));
    R.f = static_cast<uint8_t>((R.f & (FH | F53 | FPV | FC)) | FN | (Hi(R.bc) ? 0 : FZ));
    if (repeat && Hi(R.bc)) {
      R.pc = (R.pc - 2) & 0xFFFF;
      return 5;
    }
    return repeat ? 6 : 5;
  } else {  // OUTI OUTD OTIR OTDR
    SetHi(R.bc, static_cast<uint8_t>(Hi(R.bc) - 1));
    Out(R.bc, Rd(hl));
    SetHL(static_cast<uint16_t>(hl + step));
    R.f = static_cast<uint8_t>((R.f & (FH | F53 | FPV | FC)) | FN | (Hi(R.bc) ? 0 : FZ));
    if (repeat && Hi(R.bc)) {
      R.pc = (R.pc - 2) & 0xFFFF;
      return 5;
    }
    return repeat ? 6 : 5;
  }
}

template <int Op> int ExecEd() {
  constexpr int x = Op >> 6, y = (Op >> 3) & 7, z = Op & 7, p = y >> 1, q = y & 1;
  constexpr int T = TimeEd(Op);
  if constexpr (x == 1) {
    if constexpr (z == 0) {  // IN r,(C); y 6 sets the flags only
      const uint8_t v = In(R.bc);
      if constexpr (y != 6) Set8<0, y>(v);
      R.f = static_cast<uint8_t>((R.f & FC) | kSZ53P[v]);
    } else if constexpr (z == 1) {
      if constexpr (y == 6) Out(R.bc, 0);
      else Out(R.bc, Get8<0, y>());
    } else if constexpr (z == 2) {
      if constexpr (q == 0) Sbc16(GetRp<0, p>());
      else Adc16(GetRp<0, p>());
    } else if constexpr (z == 3) {
      if constexpr (q == 0) Wr16(Fetch16(), GetRp<0, p>());
      else SetRp<0, p>(Rd16(Fetch16()));
    } else if constexpr (z == 4) {  // NEG
      const uint8_t a = R.a;
      R.a = static_cast<uint8_t>(0 - a);
      R.f = static_cast<uint8_t>(kSZ53[R.a] | ((a & 0x0F) ? FH : 0) | (a == 0x80 ? FPV : 0) | FN |
                                 (a ? FC : 0));
    } else if constexpr (z == 5) {  // RETN, RETI (ED 4D)
      if constexpr (y != 1) R.iff1 = R.iff2;
      R.pc = Pop();
    } else if constexpr (z == 6) {
      R.im = (y & 3) == 2 ? 1 : ((y & 3) == 3 ? 2 : 0);
    } else {
      if constexpr (y == 0) {
        R.i = R.a;
      } else if constexpr (y == 1) {
        R.r = R.a;
        R.r7 = R.a & 0x80;
      } else if constexpr (y == 2 || y == 3) {
        R.a = y == 2 ? R.i : static_cast<uint8_t>((R.r & 0x7F) | R.r7);
        R.f = static_cast<uint8_t>((R.f & FC) | kSZ53[R.a] | (R.iff2 ? FPV : 0));
      } else if constexpr (y == 4) {  // RRD
        const uint16_t hl = HL();
        const uint8_t v = Rd(hl);
        Wr(hl, static_cast<uint8_t>(R.a << 4 | v >> 4));
        R.a = static_cast<uint8_t>((R.a & 0xF0) | (v & 0x0F));
        R.f = static_cast<uint8_t>((R.f & FC) | kSZ53P[R.a]);
      } else if constexpr (y == 5) {  // RLD
        const uint16_t hl = HL();
        const uint8_t v = Rd(hl);
        Wr(hl, static_cast<uint8_t>(v << 4 | (R.a & 0x0F)));
        R.a = static_cast<uint8_t>((R.a & 0xF0) | v >> 4);
        R.f = static_cast<uint8_t>((R.f & FC) | kSZ53P[R.a]);
      }
    }
    return T;
  } else if constexpr (x == 2 && z <= 3 && y >= 4) {
    return BlockOp<y, z>();
  } else {
    return T;
  }
}

// ---- Dispatch tables ---------------------------------------------------------------------

typedef int (*Handler)(void);
typedef int (*IndexCbHandler)(uint16_t);

int AcceptAfter(int t);

// The handlers of the step's table: the instruction, then the step's end (an interrupt taken
// when one is due after an instruction that completed), so that the step jumps to its handler
// and each handler's own test predicts well.  They run for most steps: they go to the hot
// text section, together, so that they share the instruction cache rather than lie among the
// index and bus forms.
template <int Op> __attribute__((hot, flatten)) int ExecMain() {
  const int t = Exec<0, Op>();
  if (__builtin_expect((R.int_state & (Z80_INT_DONE | Z80_INT_LINE)) == (Z80_INT_DONE | Z80_INT_LINE), 0))
    return AcceptAfter(t);
  return t;
}

template <size_t... I>
constexpr auto MakeMain(std::index_sequence<I...>) {
  struct T { Handler h[256]; };
  return T{{&ExecMain<static_cast<int>(I)>...}};
}
template <int M, size_t... I>
constexpr auto MakeIndex(std::index_sequence<I...>) {
  struct T { Handler h[256]; };
  return T{{&Exec<M, static_cast<int>(I)>...}};
}
// The bus byte's handlers: only even opcodes are put on the bus, so entry i is opcode 2 i.
template <size_t... I>
constexpr auto MakeBus(std::index_sequence<I...>) {
  struct T { Handler h[128]; };
  return T{{&Exec<0, static_cast<int>(2 * I), true>...}};
}
template <size_t... I>
constexpr auto MakeCb(std::index_sequence<I...>) {
  struct T { Handler h[256]; };
  return T{{&ExecCb<static_cast<int>(I)>...}};
}
template <size_t... I>
constexpr auto MakeEd(std::index_sequence<I...>) {
  struct T { Handler h[256]; };
  return T{{&ExecEd<static_cast<int>(I)>...}};
}
template <size_t... I>
constexpr auto MakeIndexCb(std::index_sequence<I...>) {
  struct T { IndexCbHandler h[256]; };
  return T{{&ExecIndexCb<static_cast<int>(I)>...}};
}

constexpr auto kMain = MakeMain(std::make_index_sequence<256>());
constexpr auto kIx = MakeIndex<1>(std::make_index_sequence<256>());
constexpr auto kIy = MakeIndex<2>(std::make_index_sequence<256>());
constexpr auto kBus = MakeBus(std::make_index_sequence<128>());
constexpr auto kCb = MakeCb(std::make_index_sequence<256>());
constexpr auto kEd = MakeEd(std::make_index_sequence<256>());
constexpr auto kIndexCb = MakeIndexCb(std::make_index_sequence<256>());

int PrefixCb(void) {
  const uint8_t op = Fetch();
  R.r++;
  return kCb.h[op]();
}

int PrefixEd(void) {
  const uint8_t op = Fetch();
  R.r++;
  return kEd.h[op]();
}

// A DD or FD prefix: an opcode without an index form leaves the prefix to run alone (1
// microsecond, interrupts not yet allowed); the opcode then runs as the next step.
template <int M> int PrefixIndex() {
  const uint8_t op = BusFetch(static_cast<uint16_t>(R.pc));
  if (op != 0xCB && kTimeIndex[op] == 1) {
    R.int_state &= ~Z80_INT_DONE;
    return 1;
  }
  R.pc = (R.pc + 1) & 0xFFFF;
  R.r++;
  if (op == 0xCB) {
    const int8_t d = static_cast<int8_t>(Fetch());
    const uint8_t op3 = Fetch();
    R.index_address = static_cast<uint16_t>(XY<M>() + d);
    return kIndexCb.h[op3](R.index_address);
  }
  return M == 1 ? kIx.h[op]() : kIy.h[op]();
}

int PrefixIx(void) { return PrefixIndex<1>(); }
int PrefixIy(void) { return PrefixIndex<2>(); }

}  // namespace

// ---- Interface ---------------------------------------------------------------------------

Z80Registers* Z80GetRegisterRecord(void) { return &R; }

void Z80BuildFlagTables(void) {
  for (int i = 0; i < 256; ++i) {
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (i >> b) & 1;
    kParity[i] = (bits & 1) ? 0 : FPV;
    kSZ[i] = static_cast<uint8_t>((i & FS) | (i == 0 ? FZ : 0));
    kSZ53[i] = static_cast<uint8_t>(kSZ[i] | (i & F53));
    kSZ53P[i] = static_cast<uint8_t>(kSZ53[i] | kParity[i]);
  }
}

void Z80Reset(void) {
  R.pc = 0;
  R.i = 0;
  R.r = 0;
  R.r7 = 0;
  R.iff1 = R.iff2 = 0;
  R.im = 0;
  R.int_state &= ~(Z80_INT_DONE | Z80_INT_LINE | Z80_INT_HALTED | Z80_INT_PENDING);
}

namespace {
// The step's end when an interrupt is due, out of line: it is rare.
__attribute__((noinline, cold)) int AcceptAfter(int t) { return t + Z80AcceptInterrupt(); }
}  // namespace

// The handler ends the step (ExecMain), so the step ends in a jump to it.
__attribute__((hot)) int Z80ExecuteInstruction(void) {
  if (InstructionHooksInstalled()) RunInstructionHooks(&R);
  R.int_state |= Z80_INT_DONE;  // EI, DI and a lone prefix clear it again
  // The step never runs in bus mode (that is only inside Z80ExecuteBusOpcode), so the opcode
  // fetch always advances PC.
  const uint8_t op = BusFetch(static_cast<uint16_t>(R.pc));
  R.pc = (R.pc + 1) & 0xFFFF;
  R.r++;
  return kMain.h[op]();
}

int Z80AcceptInterrupt(void) {
  if (!R.iff1) return 0;
  R.iff1 = R.iff2 = 0;
  if (R.int_state & Z80_INT_HALTED) {
    R.pc = (R.pc + 1) & 0xFFFF;
    R.int_state &= ~Z80_INT_HALTED;
  }
  Z80ClearInt();
  bus_detail::routines->acknowledge();
  switch (R.im) {
    case 1:
      Push(static_cast<uint16_t>(R.pc));
      R.pc = 0x0038;
      return 5;
    case 2:
      Push(static_cast<uint16_t>(R.pc));
      R.pc = Rd16(static_cast<uint16_t>(R.i << 8 | R.bus));
      return 7;
    case 0:
      return Z80ExecuteBusOpcode(R.bus);
    default:
      return 0;
  }
}

int Z80ExecuteBusOpcode(uint8_t opcode) {
  if (opcode == 0xFF) {  // RST 38h, the CPC's idle bus
    Push(static_cast<uint16_t>(R.pc));
    R.pc = 0x0038;
    return 4;
  }
  if (opcode & 1) return 0;  // only the even opcodes are put on the bus
  return kBus.h[opcode >> 1]();
}

void Z80Nmi(void) {
  // Leaving HALT as acceptance does: otherwise a later interrupt inside the handler would
  // step PC over a byte of it.
  if (R.int_state & Z80_INT_HALTED) {
    R.pc = (R.pc + 1) & 0xFFFF;
    R.int_state &= ~Z80_INT_HALTED;
  }
  R.iff1 = 0;
  Push(static_cast<uint16_t>(R.pc));
  R.pc = 0x0066;
}

void Z80RaiseInt(void) { R.int_state |= Z80_INT_LINE | Z80_INT_PENDING; }
void Z80ClearInt(void) { R.int_state &= ~(Z80_INT_LINE | Z80_INT_PENDING); }
int Z80IsIntPending(void) { return (R.int_state & Z80_INT_PENDING) ? 1 : 0; }
void Z80SetBusVector(uint8_t value) { R.bus = value; }

int Z80GetRegister(int index) {
  switch (index) {
    case Z80_REG_PC: return static_cast<int>(R.pc & 0xFFFF);
    case Z80_REG_SP: return R.sp;
    case Z80_REG_IX: return R.ix;
    case Z80_REG_IY: return R.iy;
    case Z80_REG_I: return R.i;
    case Z80_REG_R: return (R.r & 0x7F) | R.r7;
    case Z80_REG_AF: return AF();
    case Z80_REG_BC: return R.bc;
    case Z80_REG_DE: return R.de;
    case Z80_REG_HL: return HL();
    case Z80_REG_IFF1: return R.iff1;
    case Z80_REG_IFF2: return R.iff2;
    case Z80_REG_IM: return R.im;
    case Z80_REG_AF_ALT: return R.af_alt;
    case Z80_REG_BC_ALT: return R.bc_alt;
    case Z80_REG_DE_ALT: return R.de_alt;
    case Z80_REG_HL_ALT: return R.hl_alt;
    default: return 0;
  }
}

void Z80SetRegister(int index, int value) {
  const uint16_t w = static_cast<uint16_t>(value);
  const uint8_t b = static_cast<uint8_t>(value);
  switch (index) {
    case Z80_REG_PC: R.pc = w; break;
    case Z80_REG_SP: R.sp = w; break;
    case Z80_REG_IX: R.ix = w; break;
    case Z80_REG_IY: R.iy = w; break;
    case Z80_REG_I: R.i = b; break;
    case Z80_REG_R: R.r = b; R.r7 = b & 0x80; break;
    case Z80_REG_AF: SetAF(w); break;
    case Z80_REG_BC: R.bc = w; break;
    case Z80_REG_DE: R.de = w; break;
    case Z80_REG_HL: SetHL(w); break;
    case Z80_REG_IFF1: R.iff1 = b ? 1 : 0; break;
    case Z80_REG_IFF2: R.iff2 = b ? 1 : 0; break;
    case Z80_REG_IM: R.im = b; break;
    case Z80_REG_AF_ALT: R.af_alt = w; break;
    case Z80_REG_BC_ALT: R.bc_alt = w; break;
    case Z80_REG_DE_ALT: R.de_alt = w; break;
    case Z80_REG_HL_ALT: R.hl_alt = w; break;
    default: break;
  }
}
