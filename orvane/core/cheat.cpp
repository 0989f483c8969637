// The cheat database and the lives finder (cheat.h).  The database is read whole through the
// host; its parser walks the text with an end pointer, so no line, field or separator reads
// past it: a field ends at its closing quote, at the end of its line or at the end of the
// text, and the separators between fields are passed over only within the line.  Faults are
// reported on standard output in the file format's own words.  Called by the host's cheat
// dialogs; CheatFinderInit runs in the machine start-up.
#include "cheat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory.h"
#include "orvane_host.h"

namespace {

// ---- Database text ------------------------------------------------------------------------

struct Text {
  const uint8_t* p;
  const uint8_t* end;
  bool AtLineEnd() const { return p >= end || *p == '\r' || *p == '\n'; }
  void SkipLine() {
    while (!AtLineEnd()) p++;
  }
};

// Each message goes to standard output as it stands.  Every message ends in "\r\n", so puts
// writes it from a copy without the final "\n" (puts is one of the few C library calls the core
// may make on every platform).
void Message(const char* text) {
  char line[128];
  size_t n = std::strlen(text);
  if (n && text[n - 1] == '\n') n--;
  if (n >= sizeof line) n = sizeof line - 1;
  std::memcpy(line, text, n);
  line[n] = 0;
  std::puts(line);
}

// A quoted field's characters (its reading starts behind the opening quote): up to 128 are
// kept; the closing quote is passed over.
struct Field {
  char text[CHEAT_FIELD_MAX + 1];
  int length;
};

void ReadField(Text* t, Field* f) {
  f->length = 0;
  while (!t->AtLineEnd() && *t->p != '"') {
    f->text[f->length++] = static_cast<char>(*t->p++);
    if (f->length == CHEAT_FIELD_MAX) {
      Message("Quoted String has exceeded buffer space. String has been truncated.\r\n");
      while (!t->AtLineEnd() && *t->p != '"') t->p++;
      break;
    }
  }
  f->text[f->length] = 0;
  if (!t->AtLineEnd() && *t->p == '"') t->p++;
}

// Passes over up to n characters of the current line.
void PassOver(Text* t, int n) {
  for (int k = 0; k < n && !t->AtLineEnd(); k++) t->p++;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One hexadecimal number field: its checks, and its value from its hexadecimal digits alone.
struct NumberField {
  int digits;
  const char* length_message;
  const char* digit_message;
};

const NumberField kAddress = {4, "Addr string is not 4 chars!\r\n",
                              "Addr string contains non hex-digit chars!\r\n"};
const NumberField kByte = {2, "Byte to poke string is not 2 chars!\r\n",
                           "Byte to poke string contains non hex-digit chars!\r\n"};
const NumberField kOldByte = {2, "Old byte string is not 2 chars!\r\n",
                              "Old byte string contains non hex-digit chars!\r\n"};

uint32_t CheckNumber(const Field& f, const NumberField& kind) {
  if (f.length != kind.digits) Message(kind.length_message);
  uint32_t value = 0;
  int used = 0;
  for (int k = 0; k < f.length; k++) {
    const int d = HexValue(f.text[k]);
    if (d < 0) {
      Message(kind.digit_message);
    } else if (used < kind.digits) {
      value = value << 4 | static_cast<uint32_t>(d);
      used++;
    }
  }
  return value;
}

int CheckPart(const Field& f) {
  if (f.length != 1) Message("Part Number string is too long. Should be 1 char Maximum!\r\n");
  const char c = f.length ? f.text[0] : 0;
  const int d = HexValue(c);
  if (d >= 0) return d;
  Message("Part Number is not a valid hex digit!\r\n");
  if (c >= 'G' && c <= 'Z') return 16 + c - 'G';
  if (c >= 'g' && c <= 'z') return 16 + c - 'g';
  return 0;
}

void CheckText(const Field& f, const char* message) {
  if (f.length > 20) Message(message);
}

char CheckType(const Field& f) {
  if (f.length != 1) Message("Type string is too long. Should be 1 char maximum!\r\n");
  const char c = f.length ? f.text[0] : 0;
  static const char kTypes[] = "ACTD";
  for (const char* t = kTypes; *t; t++)
    if (c == *t || c == *t + ('a' - 'A')) return *t;
  Message("Type is not valid. It should be 'a', 'c', 't' or 'd'!\r\n");
  return 'A';
}

// A poke line (t at its opening quote): seven quoted fields, each checked as it is read.  A
// line cut short leaves its remaining fields empty; the line is stored all the same.
void ReadPokeLine(Text* t, CheatList* list, CheatRecord** current) {
  Field f;
  PassOver(t, 1);
  ReadField(t, &f);
  const int part = CheckPart(f);
  Field name, description;
  PassOver(t, 2);
  ReadField(t, &name);
  CheckText(name, "Name is too long. Should be 20 chars Maximum!\r\n");
  PassOver(t, 2);
  ReadField(t, &description);
  CheckText(description, "Description is too long. Should be 20 chars Maximum!\r\n");
  PassOver(t, 2);
  ReadField(t, &f);
  const char type = CheckType(f);
  PassOver(t, 2);
  ReadField(t, &f);
  const uint32_t address = CheckNumber(f, kAddress);
  PassOver(t, 2);
  ReadField(t, &f);
  const uint8_t value = static_cast<uint8_t>(CheckNumber(f, kByte));
  PassOver(t, 2);
  ReadField(t, &f);
  const uint8_t old = static_cast<uint8_t>(CheckNumber(f, kOldByte));

  CheatPoke* poke = nullptr;
  if (part == 0) {
    CheatRecord* cheat = NewCheatRecord();
    if (!cheat) return;
    AppendCheat(list, cheat);
    SetCheatName(cheat, name.text);
    SetCheatDescription(cheat, description.text);
    cheat->type = type;
    *current = cheat;
    poke = AddPoke(cheat);
  } else if (*current) {
    poke = AddPoke(*current);  // none for a 17th poke
  }
  // A poke before any part 0 has no cheat to go to: it is dropped.
  if (poke) *poke = CheatPoke{address, value, old};
}

char* CopyText(const char* text) {
  const size_t n = std::strlen(text ? text : "");
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) std::memcpy(copy, text ? text : "", n + 1);
  return copy;
}

// ---- Lives finder -------------------------------------------------------------------------

enum { FINDER_SLOTS = 0x10000 };

int32_t g_slots[FINDER_SLOTS];  // an address, or -1
int g_next_free = 0;            // every slot below it is taken
int8_t g_target = 5;            // compared as a signed byte with the unsigned memory byte
int g_later_pass = 0;

}  // namespace

// ---- Database -----------------------------------------------------------------------------

CheatList* LoadCheatDatabase(const char* path) {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int owned = 0;
  if (!HostLoadFile(path, &data, &length, &owned) || !data || !length) {
    if (owned) FreeIfNotNull(data);
    return nullptr;
  }
  CheatList* list = NewCheatList();
  CheatRecord* current = nullptr;
  Text t{data, data + length};
  while (list && t.p < t.end) {
    const uint8_t c = *t.p;
    if (c == '\r' || c == '\n') {
      t.p++;
      continue;
    }
    if (c == '"') ReadPokeLine(&t, list, &current);
    // Comments, lines that begin with anything else, and what follows a poke line's last
    // field are passed over.
    t.SkipLine();
  }
  if (owned) FreeIfNotNull(data);
  return list;
}

void ApplyPokes(const CheatRecord* cheat) {
  if (!cheat) return;
  for (int k = 0; k < cheat->poke_count && k < CHEAT_POKES_MAX; k++)
    WriteMemory(static_cast<uint16_t>(cheat->pokes[k].address), cheat->pokes[k].value);
}

void FreeCheatList(CheatList* list) {
  if (!list) return;
  while (list->first) {
    CheatRecord* c = list->first;
    list->first = c->next;
    std::free(c->name);
    std::free(c->description);
    std::free(c);
  }
}

CheatList* NewCheatList(void) { return static_cast<CheatList*>(std::calloc(1, sizeof(CheatList))); }

CheatRecord* NewCheatRecord(void) {
  return static_cast<CheatRecord*>(std::calloc(1, sizeof(CheatRecord)));
}

void AppendCheat(CheatList* list, CheatRecord* cheat) {
  if (!list || !cheat) return;
  CheatRecord** p = &list->first;
  CheatRecord* last = nullptr;
  while (*p) {
    last = *p;
    p = &(*p)->next;
  }
  cheat->previous = last;
  cheat->next = nullptr;
  *p = cheat;
}

CheatPoke* AddPoke(CheatRecord* cheat) {
  if (!cheat || cheat->poke_count >= CHEAT_POKES_MAX) return nullptr;
  return &cheat->pokes[cheat->poke_count++];
}

void SetCheatName(CheatRecord* cheat, const char* text) {
  std::free(cheat->name);
  cheat->name = CopyText(text);
}

void SetCheatDescription(CheatRecord* cheat, const char* text) {
  std::free(cheat->description);
  cheat->description = CopyText(text);
}

// ---- Lives finder -------------------------------------------------------------------------

void CheatFinderInit(void) {
  for (int k = 0; k < FINDER_SLOTS; k++) g_slots[k] = -1;
  g_next_free = 0;
  g_later_pass = 0;
  g_target = 5;
}

int CheatFinderStep(void) {
  if (!g_later_pass) {
    g_target = 5;
    CheatFinderCollect();
    const int n = CheatFinderCount();
    if (n > 1) g_later_pass = 1;
    return n;
  }
  const int want = g_target - 1;
  for (int k = 0; k < FINDER_SLOTS; k++) {
    if (g_slots[k] < 0) continue;
    if (ReadMemory(static_cast<uint16_t>(g_slots[k])) != want) {
      g_slots[k] = -1;
      if (k < g_next_free) g_next_free = k;
    }
  }
  g_target = static_cast<int8_t>(want);
  return CheatFinderCount();
}

int CheatFinderCount(void) {
  int n = 0;
  for (int k = 0; k < FINDER_SLOTS; k++) n += g_slots[k] >= 0;
  return n;
}

void CheatFinderCollect(void) {
  for (int a = 0; a < 0x10000; a++)
    if (ReadMemory(static_cast<uint16_t>(a)) == g_target) CheatFinderAdd(a);
}

// The first empty slot, found from the next-free index: a scan from slot 0 for every address
// would cost some 2 x 10^9 probes when every byte holds the target.
void CheatFinderAdd(int address) {
  while (g_next_free < FINDER_SLOTS && g_slots[g_next_free] >= 0) g_next_free++;
  if (g_next_free >= FINDER_SLOTS) return;
  g_slots[g_next_free++] = address & 0xFFFF;
}

int CheatFinderSlot(int n) { return (n >= 0 && n < FINDER_SLOTS) ? g_slots[n] : -1; }
