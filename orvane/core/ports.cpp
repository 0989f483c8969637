// Port decoding of the Orvane core: turns the Z80's IN and OUT, with the full 16-bit port
// address, into the chips' register accesses for the CPC, the CPC+ and the KC Compact (each
// device answers when its address bit is 0, so one port can reach several). Called by the Z80
// through the machine's bus table.
#include "crtc.h"
#include "devices.h"
#include "gatearray.h"
#include "memory.h"
#include "ppi.h"

namespace {

inline int Low(uint16_t port, uint16_t bit) { return (port & bit) == 0; }

void CommonWrites(uint16_t port, uint8_t value) {
  if (Low(port, 0x4000)) {
    switch ((port >> 8) & 3) {
      case 0: CrtcSelectRegister(value); break;
      case 1: CrtcWriteRegister(value); break;
      default: break;
    }
  }
  if (Low(port, 0x2000)) SelectUpperRom(value);
}

void PpiAndFloppyWrites(uint16_t port, uint8_t value) {
  if (Low(port, 0x0800)) PpiWrite((port >> 8) & 3, value);
  if (Low(port, 0x0400) && Low(port, 0x0080)) {
    const int a8 = (port >> 8) & 1, a0 = port & 1;
    if (!a8 && !a0) FdcWriteMotor(value);
    if (a8 && a0) FdcWriteData(value);
  }
}

uint8_t CommonReads(uint16_t port, uint8_t v) {
  if (Low(port, 0x4000)) {
    switch ((port >> 8) & 3) {
      case 2: v = CrtcReadStatus(); break;
      case 3: v = CrtcReadRegister(); break;
      default: break;
    }
  }
  if (Low(port, 0x0800)) v = PpiRead((port >> 8) & 3);
  if (Low(port, 0x0400) && Low(port, 0x0080) && (port & 0x0100)) {
    v = (port & 1) ? FdcReadData() : FdcReadStatus();
  }
  return v;
}

}  // namespace

void IoWrite(uint16_t port, uint8_t value) {
  if (GetMachineFamily() == MACHINE_FAMILY_KCC) {
    if (Low(port, 0x8000)) GateArrayWrite(value);
    CommonWrites(port, value);
    if (Low(port, 0x1000)) KcCioWrite(((port >> 8) & 3) ^ 1, value);
    PpiAndFloppyWrites(port, value);
  } else {
    bool only_gate_array = false;
    if (Low(port, 0x8000) && !Low(port, 0x4000)) {
      GateArrayWrite(value);
      only_gate_array = ((port >> 8) & 0x3F) == 0x3F;
    }
    if (!only_gate_array) {
      CommonWrites(port, value);
      if (Low(port, 0x1000)) PrinterPortWrite(value);
      PpiAndFloppyWrites(port, value);
    }
  }
  MultifacePortWrite(port, value);
  if (port == 0xFBFE) PenGunPortWrite(value);
}

uint8_t IoRead(uint16_t port) {
  uint8_t v = 0xFF;
  switch (GetMachineFamily()) {
    case MACHINE_FAMILY_KCC:
      if (Low(port, 0x1000)) v = KcCioRead(((port >> 8) & 3) ^ 1);
      return CommonReads(port, v);
    case MACHINE_FAMILY_PLUS:
      // Reads of the write-only chips put 0x79 on the bus, and the chip takes it as a write.
      if (Low(port, 0x8000) && !Low(port, 0x4000)) {
        GateArrayWrite(0x79);
        v = 0x79;
      }
      if (Low(port, 0x4000)) {
        const int f = (port >> 8) & 3;
        if (f == 0) CrtcSelectRegister(0x79);
        if (f == 1) CrtcWriteRegister(0x79);
        if (f <= 1) v = 0x79;
      }
      break;
    default:
      break;
  }
  v = CommonReads(port, v);
  if (port == 0xFBEF) v = PortMouseY();
  if (port == 0xFBEE) v = PortMouseX();
  if (port == 0xFAEF) v = PortMouseButtons();
  return v;
}
