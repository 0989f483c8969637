// Two ways of changing a game's memory: the cheat database (a text file of pokes grouped into
// named cheats, read whole through the host and applied through WriteMemory), and the lives
// finder, which narrows down the addresses that could hold a lives counter (every address
// holding 5 first, then on each step those that now hold one less).  Called by the host's
// "Cheat Database" dialog and "Cheat System" command; the finder is reset at machine start-up.
#pragma once

#include <cstdint>

enum { CHEAT_POKES_MAX = 16, CHEAT_FIELD_MAX = 128 };

struct CheatPoke {
  uint32_t address;  // 0 to 65535
  uint8_t value;     // the byte to poke
  uint8_t old;       // the byte the address held before (not used when applying)
};

// One cheat of a list; made zeroed by NewCheatRecord.
struct CheatRecord {
  CheatRecord* next;
  CheatRecord* previous;
  char* name;         // owned by the record
  char* description;  // owned by the record
  int32_t poke_count;
  char type;          // 'A', 'C', 'D' or 'T'
  CheatPoke pokes[CHEAT_POKES_MAX];
};

// The list cell: the first record (null when empty), freed by the caller with free().
struct CheatList {
  CheatRecord* first;
};

// Reads the database through HostLoadFile; null when the file cannot be read or is empty.
// Faults in a line are reported on standard output and the line is stored as read.
CheatList* LoadCheatDatabase(const char* path);
void ApplyPokes(const CheatRecord* cheat);
// Frees every record with its texts; the caller drops the list cell.
void FreeCheatList(CheatList* list);

CheatList* NewCheatList(void);
CheatRecord* NewCheatRecord(void);
void AppendCheat(CheatList* list, CheatRecord* cheat);
// The next free poke, or null when all 16 are used.
CheatPoke* AddPoke(CheatRecord* cheat);
void SetCheatName(CheatRecord* cheat, const char* text);
void SetCheatDescription(CheatRecord* cheat, const char* text);

// Lives finder.
void CheatFinderInit(void);
// First pass: the number of candidates; later passes: the number that are left.
int CheatFinderStep(void);
int CheatFinderCount(void);
void CheatFinderCollect(void);
void CheatFinderAdd(int address);
// The candidate in slot n (-1 for an empty slot).
int CheatFinderSlot(int n);
