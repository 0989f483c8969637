// The cheat database parser on well-formed and untrusted files (line ends, cuts inside every
// field and separator, overlong and unterminated fields, orphan and surplus pokes, stray
// characters and NUL bytes): the messages on standard output and the cheats made.  The test
// host hands the parser a buffer of exactly the file's size, so the native build's sanitizer
// sees any read past the text.  Then the pokes applied, and the lives finder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cheat.h"
#include "core.h"
#include "memory.h"
#include "testhost.h"

namespace {

// The expected texts are compared byte for byte after Load has dropped the carriage returns, so a
// changed word or line end in a parser message fails these tests.
const char kType[] = "Type is not valid. It should be 'a', 'c', 't' or 'd'!\n";
// The two "too long" texts for part and type also stand for an empty field: a line cut after its
// first quote reports kPartLength, then kPartDigit, and likewise kTypeLength, then kType.
const char kTypeLength[] = "Type string is too long. Should be 1 char maximum!\n";
const char kPartLength[] = "Part Number string is too long. Should be 1 char Maximum!\n";
const char kPartDigit[] = "Part Number is not a valid hex digit!\n";
const char kName[] = "Name is too long. Should be 20 chars Maximum!\n";
const char kDescription[] = "Description is too long. Should be 20 chars Maximum!\n";
const char kAddrLength[] = "Addr string is not 4 chars!\n";
const char kAddrDigit[] = "Addr string contains non hex-digit chars!\n";
const char kByteLength[] = "Byte to poke string is not 2 chars!\n";
const char kByteDigit[] = "Byte to poke string contains non hex-digit chars!\n";
const char kOldLength[] = "Old byte string is not 2 chars!\n";
const char kTruncated[] = "Quoted String has exceeded buffer space. String has been truncated.\n";

// Joins the seven quoted fields in the order the parser reads them. Nothing is escaped or checked,
// so a case can pass an overlong or malformed field, and no line end is added, so each caller
// chooses its own.
std::string Line(const std::string& p, const std::string& name, const std::string& description,
                 const std::string& type, const std::string& address, const std::string& poke,
                 const std::string& old) {
  return "\"" + p + "\",\"" + name + "\",\"" + description + "\",\"" + type + "\",\"" + address +
         "\",\"" + poke + "\",\"" + old + "\"";
}

// Part 0 opens a cheat and part 1 adds a poke to the cheat already open, so the two lines together
// make one cheat with two pokes. Without a cheat before it, kLives2 is dropped without a message.
const std::string kLives = Line("0", "Infinite lives", "No deaths", "a", "8F3A", "00", "03");
const std::string kLives2 = Line("1", "", "", "a", "8F3B", "C9", "3A");

// Holds copies of a record's strings and pokes, so that results can be compared after the parser's
// list has been freed.
struct Cheat {
  std::string name, description;
  char type;
  std::vector<CheatPoke> pokes;
};

struct Loaded {
  // Tells a null result from a list without cheats: an empty file gives false, a file of comments
  // only gives true.
  bool list = false;
  std::vector<Cheat> cheats;
  std::string messages;  // line ends normalised to "\n"
};

// Loads the bytes as a database; the messages with their line ends normalised (in text mode the
// Windows run-time writes each "\n" of "\r\n" as "\r\n" again).
Loaded Load(const std::string& bytes) {
  TestHostPutFile("cheats.txt", bytes.data(), bytes.size());
  // Capturing has to start before the parse and end right after it, so that only the parser's
  // messages are collected.
  testing::internal::CaptureStdout();
  CheatList* list = LoadCheatDatabase("cheats.txt");
  const std::string out = testing::internal::GetCapturedStdout();
  Loaded r;
  for (char c : out)
    if (c != '\r') r.messages += c;
  r.list = list != nullptr;
  // The messages are filled in before this return, so a refused file can still be checked for what
  // it printed.
  if (!list) return r;
  const CheatRecord* previous = nullptr;
  for (const CheatRecord* c = list->first; c; c = c->next) {
    // Walking forwards while comparing each back link checks both directions of the list; the
    // first record must have a null previous.
    EXPECT_EQ(c->previous, previous);
    previous = c;
    // A null string shows as "(null)", which keeps it apart from an empty one. The expected texts
    // have empty names and descriptions, so a null pointer there would fail the comparison.
    Cheat k{c->name ? c->name : "(null)", c->description ? c->description : "(null)", c->type, {}};
    for (int n = 0; n < c->poke_count; n++) k.pokes.push_back(c->pokes[n]);
    r.cheats.push_back(k);
  }
  // FreeCheatList releases the records and leaves the list header, which the caller then frees
  // itself. The reverse order would lose the records.
  FreeCheatList(list);
  std::free(list);
  return r;
}

// Writes each cheat as [name|description|type address=poke/old ...] in hex, so a whole database
// compares as one string and a failure shows every difference at once.
std::string Describe(const std::vector<Cheat>& cheats) {
  std::string s;
  for (const Cheat& c : cheats) {
    s += "[" + c.name + "|" + c.description + "|" + c.type;
    for (const CheatPoke& p : c.pokes) {
      char b[32];
      std::snprintf(b, sizeof b, " %04X=%02X/%02X", static_cast<unsigned>(p.address), p.value,
                    p.old);
      s += b;
    }
    s += "]";
  }
  return s;
}

// The file's type 'a' is expected as 'A': the parser stores the letter in upper case.
const std::string kLivesCheat = "[Infinite lives|No deaths|A 8F3A=00/03 8F3B=C9/3A]";

class CheatDatabase : public ::testing::Test {
 protected:
  void SetUp() override { TestHostReset(); }
};

TEST_F(CheatDatabase, Files) {
  const std::string name25 = "Twenty-five characters!!!";
  // These lengths surround the field limit. At 200 characters the first 128 are kept and the
  // truncation is reported; at 128 all are kept but the message still appears; at 127 only the
  // name's own length message remains.
  const std::string long200(200, 'n');
  const std::string long128(128, 'm');
  const std::string long127(127, 'k');
  std::string sixteen = kLives + "\r\n";
  // The first line brings one poke, and parts 1 to F bring fifteen more at 9001 to 900F, which
  // fills the record. The last round has part "G" and address 9010: its bad digit is reported, but
  // its poke finds no room and is dropped.
  for (int k = 1; k <= 16; k++) {
    char address[5];
    std::snprintf(address, sizeof address, "%04X", 0x9000 + k);
    sixteen += Line(k < 16 ? std::string(1, "0123456789ABCDEF"[k]) : "G", "", "", "a", address,
                    "11", "22") + "\n";
  }
  std::string sixteen_cheat = "[Infinite lives|No deaths|A 8F3A=00/03";
  for (int k = 1; k <= 15; k++) {
    char b[20];
    std::snprintf(b, sizeof b, " %04X=11/22", 0x9000 + k);
    sixteen_cheat += b;
  }
  sixteen_cheat += "]";
  // Bad fields are reported yet still yield a value. Address "12G4" skips the G and becomes 0124,
  // and "12" becomes 0012; byte "1234" keeps its first two digits, 12, and "5" becomes 05. An
  // unknown type falls back to A. Part "!" opens a cheat, while "g" adds a poke to the open one.
  const struct Case {
    const char* what;
    std::string bytes;
    bool list;
    // All messages of the file joined in the order printed, so a case also fixes the order in
    // which the fields are checked.
    std::string messages;
    std::string cheats;
  } cases[] = {
      {"the example, CR LF", kLives + "\r\n" + kLives2 + "\r\n", true, "", kLivesCheat},
      {"LF", kLives + "\n" + kLives2 + "\n", true, "", kLivesCheat},
      {"CR", kLives + "\r" + kLives2 + "\r", true, "", kLivesCheat},
      {"LF CR and empty lines", "\n\r\n" + kLives + "\n\r" + kLives2 + "\n\n", true, "",
       kLivesCheat},
      {"no final line end", kLives + "\r\n" + kLives2, true, "", kLivesCheat},
      {"trailing text ignored", kLives + " anything \"here\"\r\n" + kLives2, true, "", kLivesCheat},
      {"empty file", "", false, "", ""},
      {"comments only", "; cheats\r\n;\r\n", true, "", ""},
      {"other first characters", "x\"0\",\"a\"\r\n \"0\",\"b\"\r\n,\r\n" + kLives + "\r\n" + kLives2,
       true, "", kLivesCheat},
      {"type x", Line("0", "N", "D", "x", "1234", "56", "78"), true, kType, "[N|D|A 1234=56/78]"},
      {"type t, c, D", Line("0", "T", "", "t", "0001", "00", "00") + "\n" +
                            Line("0", "C", "", "c", "0002", "00", "00") + "\n" +
                            Line("0", "D", "", "D", "0003", "00", "00"),
       true, "", "[T||T 0001=00/00][C||C 0002=00/00][D||D 0003=00/00]"},
      {"type of two characters", Line("0", "N", "D", "ab", "1234", "56", "78"), true,
       kTypeLength, "[N|D|A 1234=56/78]"},
      {"address 12G4", Line("0", "N", "D", "a", "12G4", "56", "78"), true, kAddrDigit,
       "[N|D|A 0124=56/78]"},
      {"short address, long bytes", Line("0", "N", "D", "a", "12", "1234", "5"), true,
       std::string(kAddrLength) + kByteLength + kOldLength, "[N|D|A 0012=12/05]"},
      {"non-hex byte", Line("0", "N", "D", "a", "1234", "G1", "78"), true, kByteDigit,
       "[N|D|A 1234=01/78]"},
      {"name of 25, description of 21",
       Line("0", name25, std::string(21, 'd'), "a", "1234", "56", "78"), true,
       std::string(kName) + kDescription, "[" + name25 + "|" + std::string(21, 'd') + "|A 1234=56/78]"},
      {"field of 200", Line("0", long200, "D", "a", "1234", "56", "78"), true,
       std::string(kTruncated) + kName, "[" + std::string(128, 'n') + "|D|A 1234=56/78]"},
      {"field of 128", Line("0", long128, "D", "a", "1234", "56", "78"), true,
       std::string(kTruncated) + kName, "[" + long128 + "|D|A 1234=56/78]"},
      {"field of 127", Line("0", long127, "D", "a", "1234", "56", "78"), true, kName,
       "[" + long127 + "|D|A 1234=56/78]"},
      // A field without its closing quote ends with its line; the next line is read as usual.
      {"last quote missing", kLives.substr(0, kLives.size() - 1) + "\r\n" + kLives2, true, "",
       kLivesCheat},
      {"name quote missing", "\"0\",\"Infinite lives\r\n" + kLives2, true,
       std::string(kTypeLength) + kType + kAddrLength + kByteLength + kOldLength,
       "[Infinite lives||A 0000=00/00 8F3B=C9/3A]"},
      {"part 1 before any part 0", kLives2 + "\r\n" + kLives + "\r\n" + kLives2, true, "",
       kLivesCheat},
      {"part G adds a poke", kLives + "\n" + Line("g", "", "", "a", "8F3B", "C9", "3A"), true,
       kPartDigit, kLivesCheat},
      {"part of two characters", kLives + "\n" + Line("10", "", "", "a", "8F3B", "C9", "3A"), true,
       kPartLength, kLivesCheat},
      {"part ! starts a cheat", Line("!", "N", "D", "a", "1234", "56", "78"), true, kPartDigit,
       "[N|D|A 1234=56/78]"},
      {"a 17th poke", sixteen, true, kPartDigit, sixteen_cheat},
      {"NUL bytes", std::string("\0\"0\"\r\n", 6) + Line("0", std::string("In\0fo", 5), "D", "a",
                                                         std::string("12\0" "4", 4), "56", "78"),
       true, kAddrDigit, "[In|D|A 0124=56/78]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded r = Load(c.bytes);
    EXPECT_EQ(r.list, c.list);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(Describe(r.cheats), c.cheats);
  }
}

// A poke line cut short by the end of the text at every position (inside each field and at
// each separator): the fields behind the cut are empty, the line still makes its cheat, and
// nothing is read past the text.
TEST_F(CheatDatabase, LinesCutAtEveryPosition) {
  // Starts at 1 because an empty file gives no list at all. One character, the opening quote
  // alone, is already enough for a cheat.
  for (size_t n = 1; n <= kLives.size(); n++) {
    SCOPED_TRACE(kLives.substr(0, n));
    const Loaded r = Load(kLives.substr(0, n));
    // These two checks end the test on failure, since the lines below index the first cheat.
    ASSERT_EQ(r.cheats.size(), 1u);
    ASSERT_EQ(r.cheats[0].pokes.size(), 1u);
    // Holds on both sides of the type field: 'A' is the fallback for a missing type as well as the
    // upper-case form of the one in the line.
    EXPECT_EQ(r.cheats[0].type, 'A');
    if (n >= kLives.size() - 1) {
      EXPECT_EQ(r.messages, "");  // at most the last quote missing
    }
  }
  // Cut 9 ends inside the name after "Infi", cut 20 just after the name's closing quote and cut 21
  // after the comma. Cut 40 leaves "8F" of the address, read as 008F with a length message.
  const struct {
    size_t cut;
    std::string messages;
    std::string cheats;
  } cuts[] = {
      {1, std::string(kPartLength) + kPartDigit + kTypeLength + kType + kAddrLength + kByteLength +
              kOldLength,
       "[||A 0000=00/00]"},
      {9, std::string(kTypeLength) + kType + kAddrLength + kByteLength + kOldLength,
       "[Infi||A 0000=00/00]"},
      {20, std::string(kTypeLength) + kType + kAddrLength + kByteLength + kOldLength,
       "[Infinite lives||A 0000=00/00]"},
      {21, std::string(kTypeLength) + kType + kAddrLength + kByteLength + kOldLength,
       "[Infinite lives||A 0000=00/00]"},
      {40, std::string(kAddrLength) + kByteLength + kOldLength,
       "[Infinite lives|No deaths|A 008F=00/00]"},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(kLives.substr(0, c.cut));
    const Loaded r = Load(kLives.substr(0, c.cut));
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(Describe(r.cheats), c.cheats);
  }
}

// A file that cannot be read gives null without any message, so reporting the failure is up to the
// caller.
TEST_F(CheatDatabase, UnreadableFile) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadCheatDatabase("missing.txt"), nullptr);
  EXPECT_EQ(LoadCheatDatabase(""), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(CheatList, BuildingBlocks) {
  CheatList* list = NewCheatList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->first, nullptr);
  CheatRecord* a = NewCheatRecord();
  CheatRecord* b = NewCheatRecord();
  AppendCheat(list, a);
  AppendCheat(list, b);
  EXPECT_EQ(list->first, a);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->previous, a);
  // Changing the buffer after the call shows that the record keeps its own copy of the name.
  char name[] = "copied";
  SetCheatName(a, name);
  name[0] = 'X';
  EXPECT_STREQ(a->name, "copied");
  SetCheatName(a, "renamed");
  SetCheatDescription(b, "text");
  EXPECT_STREQ(a->name, "renamed");
  // AddPoke hands out the record's slots in order. Once they are used up it returns null and
  // leaves the count alone, so callers must test the result before writing through it.
  for (int k = 0; k < CHEAT_POKES_MAX; k++) EXPECT_EQ(AddPoke(a), &a->pokes[k]);
  EXPECT_EQ(AddPoke(a), nullptr);
  EXPECT_EQ(a->poke_count, CHEAT_POKES_MAX);
  FreeCheatList(list);
  EXPECT_EQ(list->first, nullptr);
  std::free(list);
}

// ---- On a machine -------------------------------------------------------------------------

class CheatMachine : public ::testing::Test {
 protected:
  // CoreInit loads the ROM set and returns 0 if a required image is missing, so the dummy ROMs
  // must be served first.
  void SetUp() override {
    TestHostReset();
    TestHostServeDummyRoms();
    ASSERT_EQ(CoreInit(), 1);
    IoWrite(0x7F00, 0x8C);  // both ROMs off: the Z80 reads RAM everywhere
  }
  void TearDown() override { CoreShutdown(); }
};

TEST_F(CheatMachine, ApplyPokes) {
  const std::string file = kLives + "\r\n" + kLives2 + "\r\n";
  TestHostPutFile("cheats.txt", file.data(), file.size());
  CheatList* list = LoadCheatDatabase("cheats.txt");
  ASSERT_NE(list, nullptr);
  // Memory first gets the old bytes named in the file, so the reads after ApplyPokes show that
  // both pokes of the one record were written.
  WriteMemory(0x8F3A, 0x03);
  WriteMemory(0x8F3B, 0x3A);
  ApplyPokes(list->first);
  EXPECT_EQ(ReadMemory(0x8F3A), 0x00);
  EXPECT_EQ(ReadMemory(0x8F3B), 0xC9);
  FreeCheatList(list);
  std::free(list);
}

TEST_F(CheatMachine, LivesFinder) {
  EXPECT_EQ(CheatFinderCount(), 0);
  WriteMemory(0x1000, 5);
  WriteMemory(0x2000, 5);
  // The first pass collects the addresses that hold 5, here two. The next step looks for 4, so
  // 1000 stays in slot 0 and 2000, now holding 7, leaves slot 1 as -1.
  EXPECT_EQ(CheatFinderStep(), 2);
  WriteMemory(0x1000, 4);
  WriteMemory(0x2000, 7);
  CheatFinderStep();
  EXPECT_EQ(CheatFinderCount(), 1);
  EXPECT_EQ(CheatFinderSlot(0), 0x1000);
  EXPECT_EQ(CheatFinderSlot(1), -1);
  // The target is 4 now: the next step keeps what holds 3.
  for (int lives = 3; lives >= 0; lives--) {
    WriteMemory(0x1000, static_cast<uint8_t>(lives));
    CheatFinderStep();
    EXPECT_EQ(CheatFinderCount(), 1) << lives;
  }
  // Below 0 the signed target matches no byte, 0xFF included.
  WriteMemory(0x1000, 0xFF);
  CheatFinderStep();
  EXPECT_EQ(CheatFinderCount(), 0);

  // A machine start-up empties the finder.
  CoreShutdown();
  TestHostServeDummyRoms();
  ASSERT_EQ(CoreInit(), 1);
  EXPECT_EQ(CheatFinderCount(), 0);
}

// One candidate leaves the first pass open: the next step adds the addresses again.
TEST_F(CheatMachine, FirstPassRepeatsWithOneCandidate) {
  WriteMemory(0x3000, 5);
  EXPECT_EQ(CheatFinderStep(), 1);
  // Memory has not changed, so the repeated pass finds 3000 again and stores it a second time.
  // With two candidates the first pass is over, and the 4 written next keeps both entries.
  EXPECT_EQ(CheatFinderStep(), 2);
  EXPECT_EQ(CheatFinderSlot(0), 0x3000);
  EXPECT_EQ(CheatFinderSlot(1), 0x3000);
  WriteMemory(0x3000, 4);
  CheatFinderStep();  // a later pass now
  EXPECT_EQ(CheatFinderCount(), 2);
}

// Memory full of 5s fills every slot in one pass; slots freed later are filled first.
TEST_F(CheatMachine, EveryAddressACandidate) {
  // The counter is an int because a 16-bit one would wrap from FFFF to 0 and never reach the
  // limit.
  for (int a = 0; a < 0x10000; a++) WriteMemory(static_cast<uint16_t>(a), 5);
  EXPECT_EQ(CheatFinderStep(), 0x10000);
  for (int a = 0; a < 0x10000; a++) WriteMemory(static_cast<uint16_t>(a), a == 0x1234 ? 4 : 0);
  CheatFinderStep();
  EXPECT_EQ(CheatFinderCount(), 1);
  // Survivors keep their slots: 1234 was stored in the slot of the same number and is still there
  // after all the others were freed.
  EXPECT_EQ(CheatFinderSlot(0x1234), 0x1234);
  CheatFinderAdd(0xBEEF);
  // Only the low 16 bits of an address are kept, so 10001 is stored as 0001. It takes slot 1, the
  // lowest one free after BEEF took slot 0.
  CheatFinderAdd(0x10001);
  EXPECT_EQ(CheatFinderSlot(0), 0xBEEF);
  EXPECT_EQ(CheatFinderSlot(1), 0x0001);
  EXPECT_EQ(CheatFinderCount(), 3);
}

}  // namespace
