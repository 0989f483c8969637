// The Z80 per-instruction test suite's reader (see fuse_cases.h).
#include "fuse_cases.h"

#include <fstream>
#include <sstream>

namespace fuse_cases {

namespace {

// Takes thirteen hex words, of which the last must be present but is dropped, then i and r in hex
// and the rest in decimal. The closing tstates is also read and dropped, and the stream is left
// just after it, still on that line.
bool ReadState(std::istream& in, State* s) {
  unsigned v[13];
  for (unsigned& x : v)
    if (!(in >> std::hex >> x)) return false;
  s->af = v[0], s->bc = v[1], s->de = v[2], s->hl = v[3], s->af2 = v[4], s->bc2 = v[5];
  s->de2 = v[6], s->hl2 = v[7], s->ix = v[8], s->iy = v[9], s->sp = v[10], s->pc = v[11];
  unsigned i, r;
  int tstates;
  if (!(in >> std::hex >> i >> r >> std::dec >> s->iff1 >> s->iff2 >> s->im >> s->halted >> tstates))
    return false;
  s->i = static_cast<int>(i), s->r = static_cast<int>(r);
  return true;
}

// Each block is a hex address, its bytes and "-1"; a "-1" where an address would stand ends the
// list. So "4000 3e 01 -1 -1" gives (4000, 3e) and (4001, 01). Returns false if the input ends
// first, keeping the pairs read so far.
bool ReadMemoryBlocks(std::istream& in, std::vector<std::pair<uint16_t, uint8_t>>* out) {
  for (;;) {
    std::string token;
    if (!(in >> token)) return false;
    if (token == "-1") return true;
    unsigned address = std::stoul(token, nullptr, 16);
    for (;;) {
      if (!(in >> token)) return false;
      if (token == "-1") break;
      out->push_back({static_cast<uint16_t>(address++), static_cast<uint8_t>(std::stoul(token, nullptr, 16))});
    }
  }
}

std::map<uint16_t, uint8_t> g_ports;

}  // namespace

std::vector<Case> Load(const std::string& dir) {
  std::vector<Case> cases;
  std::ifstream in(dir + "/tests.in");
  std::string name;
  while (in >> name) {
    Case c;
    c.name = name;
    if (!ReadState(in, &c.start)) break;
    if (!ReadMemoryBlocks(in, &c.memory)) break;
    cases.push_back(c);
  }
  // Expected results are matched by name, not by position; for a repeated name the last case gets
  // them.
  std::map<std::string, size_t> index;
  for (size_t k = 0; k < cases.size(); ++k) index[cases[k].name] = k;
  std::ifstream ex(dir + "/tests.expected");
  std::string line;
  while (std::getline(ex, line)) {
    if (line.empty()) continue;
    auto it = index.find(line);
    if (it == index.end()) continue;
    Case& c = cases[it->second];
    // Events, then the state lines, then changed memory up to a blank line.
    while (std::getline(ex, line) && !line.empty() && line[0] == ' ') {
      std::istringstream ev(line);
      int time;
      std::string type;
      unsigned address, data;
      // The data byte is read only after the type matches, still in hex.
      if (ev >> time >> type >> std::hex >> address && type == "PR" && ev >> data)
        c.port_reads.push_back({static_cast<uint16_t>(address), static_cast<uint8_t>(data)});
    }
    // The event loop stops by reading the first state line, so that line must be kept here.
    std::string rest = line + "\n";
    while (std::getline(ex, line) && !line.empty()) rest += line + "\n";
    std::istringstream st(rest);
    ReadState(st, &c.want);
    std::string tail;
    // Drops the rest of the last state line, so memory starts on a fresh one.
    std::getline(st, tail);
    std::string memory_text;
    while (std::getline(st, tail)) memory_text += tail + " ";
    // The blocks here carry only their own "-1", so the one that ends the list is added.
    std::istringstream mem(memory_text + " -1");
    ReadMemoryBlocks(mem, &c.changed);
  }
  return cases;
}

void SetPorts(const Case* c) {
  g_ports.clear();
  // Insert keeps the first value recorded for a port that is read twice.
  if (c) g_ports.insert(c->port_reads.begin(), c->port_reads.end());
}

uint8_t PortRead(uint16_t port) {
  auto it = g_ports.find(port);
  return it != g_ports.end() ? it->second : static_cast<uint8_t>(port >> 8);
}

}  // namespace fuse_cases
