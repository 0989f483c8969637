// CPC+ cartridges of the Orvane core: a RIFF form "AMS!" whose chunks "cb00" to "cb31" hold up
// to 32 pages of 16 KB.  The cartridge supplies the CPC+'s lower ROM, BASIC and AMSDOS and its
// upper-ROM pages (through the ASIC's ROM map).  The file image stays in memory while it is
// the cartridge; an image served from the program's resources is the host's and never freed.
#pragma once
#include <cstdint>

enum { CARTRIDGE_PAGES = 32, CARTRIDGE_PAGE_SIZE = 0x4000 };

// 1 when the bytes form a cartridge: the RIFF magic, the form length equal to the length - 8,
// the form type "AMS!", every chunk inside the form, every page chunk exactly 16 KB and page
// 0 present.
int CartridgeValidate(const uint8_t *data, uint32_t length);
// Loads a cartridge (a file, else the host's ROM resources), makes the machine a CPC 6128+
// when it is not a CPC+, and resets it; 0 (the previous cartridge and the machine unchanged)
// when nothing valid is found.
int CartridgeLoad(const char *path);
// The system cartridge "system.cpr" of ROM set 6 through CartridgeLoad, then a machine reset.
int InsertSystemCartridge(void);
// The machine start-up's load of the system cartridge: no machine change, no reset.
int LoadSystemCartridge(void);
void CartridgeFree(void);
int IsCartridgeLoaded(void);
// Page n (0-31): the page's 16 KB, or the empty-socket block of 0xFF for a page the cartridge
// does not fill (or when there is no cartridge).
uint8_t *CartridgeGetPage(int n);
