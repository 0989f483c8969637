// The Solvind32 Z80: its one register record, the flag tables and z80_run, which executes
// instructions and steps the machine's timed devices after each.  The Z80 is an object of its
// own: what it needs from the machine (the page pointers, the port handlers, the device
// stepping and the interrupt acknowledge) is declared here and defined by the machine, or by a
// CPU-only harness that links its own flat memory and ports.
#pragma once

#include <cstdint>

namespace solvind {

// One register pair in a 32-bit slot, low byte first.
union z80_pair {
  uint32_t d;
  uint16_t w;
  struct {
    uint8_t l, h;
  } b;
};

struct z80_regs {
  z80_pair af, bc, de, hl, pc, sp, af2, bc2, de2, hl2, ix, iy;
  uint8_t i, r, r7, iff1, iff2, im, halt, ei_delay, int_pending;
  uint8_t reduced_ack;   // the last instruction makes an acknowledge 4 cycles shorter
  uint8_t prefix_chain;  // the last byte was a DD or FD whose successor is another prefix
  int cycles;            // cycles of the current instruction
};

extern z80_regs z80;

// Flag bits of F.
enum : uint8_t { Sflag = 0x80, Zflag = 0x40, Yflag = 0x20, Hflag = 0x10, Xflag = 0x08,
                 Pflag = 0x04, Nflag = 0x02, Cflag = 0x01 };

// Exits of z80_run.
enum { EXIT_FRAME = 30, EXIT_SLICE = 40 };

void z80_init_tables(void);
int z80_run(void);

// The prefix executors (each fetches its operation byte and runs it) and the rotate and shift
// routines (each sets the flags and returns the result).
void z80_pfx_cb(void);
void z80_pfx_dd(void);
void z80_pfx_ddcb(void);
void z80_pfx_ed(void);
void z80_pfx_fd(void);
void z80_pfx_fdcb(void);
uint8_t z80_rlc(uint8_t v);
uint8_t z80_rrc(uint8_t v);
uint8_t z80_rl(uint8_t v);
uint8_t z80_rr(uint8_t v);
uint8_t z80_sla(uint8_t v);
uint8_t z80_sra(uint8_t v);
uint8_t z80_sll(uint8_t v);
uint8_t z80_srl(uint8_t v);

// Flag and cycle tables (read by tests).
extern uint8_t SZ[256], SZ_BIT[256], SZP[256], SZHV_INC[256], SZHV_DEC[256];
extern uint16_t DAATable[2048];
extern const uint8_t cc_main[256], cc_cb[256], cc_ed[256], cc_xy[256], cc_xycb[256];

// Supplied by the machine (or a harness).
extern uint8_t* read_pages[4];
extern uint8_t* write_pages[4];
uint8_t z80_in_handler(uint16_t port);
void z80_out_handler(uint16_t port, uint8_t value);
// Advances every timed device by c cycles (the CRTC, the sampler, the floppy byte timer, the
// tape and the slice counter).
void z80_step_devices(int c);
// 30 when a frame was completed (the completion is cleared), 40 when the slice has run out
// (a new one begins), else 0.
int z80_check_exit(void);
// The interrupt has been taken: the gate array clears bit 5 of its line counter.
void z80_acknowledge(void);

}  // namespace solvind
