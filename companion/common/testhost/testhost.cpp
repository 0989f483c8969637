// The in-memory test host (testhost.h): the companion host table over tables in memory.
#include "testhost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>

#include "text.h"

namespace {

std::string upper(const std::string &s)
{
    std::string out = s;
    for (char &c : out)
        c = char_upper(c);
    return out;
}

// One entry of the file table, either a file or a folder: FILE_ATTR_FOLDER in attributes is what
// tells them apart. The path keeps its spelling for listings, while look-ups go by the upper-cased
// key.
struct node {
    std::string path;  // as given, full
    uint32_t attributes;
    std::vector<uint8_t> bytes;
};

// An open handle holds the key of its file, not a pointer to the node. Each read or write looks
// the node up again, so a file removed meanwhile makes the call fail instead of touching freed
// memory.
struct open_file {
    std::string key;
    uint32_t position;
    bool write;
};

// The matches are copied when the search starts, so files made or deleted afterwards don't change
// a running search. The index next names the record to hand out on the following call.
struct search_state {
    std::vector<companion_find_record> found;
    size_t next;
};

struct state {
    std::map<std::string, node> nodes;  // by upper-cased full path
    std::map<uintptr_t, open_file> open;
    std::map<uintptr_t, search_state> searches;
    // Files, searches and memory blocks draw from this one counter, so their handles never share a
    // number between resets. It starts at 1 because 0 reports failure.
    uintptr_t next_handle = 1;
    std::string current = "C:\\VEXMOOR";
    std::string temp = "C:\\TEMP\\";
    std::string command_line = "C:\\VEXMOOR\\VEXMOOR95.EXE";
    uint32_t ticks = 1000;
    uint32_t tick_step = 1;
    std::vector<uint32_t> sleeps;
    int priority = 0;
    std::deque<std::function<void()>> script;
    bool quit = false;
    int waits = 0;
    std::vector<testhost_box> boxes;
    bool fail_memory = false;
    std::map<uintptr_t, void *> blocks;
    int64_t room = -1;  // bytes that writes may still add to the files; -1: no limit
    bool fail_closes = false;
};
// Null until testhost_reset first runs. Nearly every function here uses it without a check, so a
// test must reset before anything else.
state *g = nullptr;

// Completes a path by text alone: "A.TXT" becomes "C:\VEXMOOR\A.TXT" and "\TEMP" takes the drive
// of the current folder, giving "C:\TEMP". Parts such as "." and ".." are not resolved, and paths
// with a drive or a double backslash pass unchanged.
std::string full(const std::string &path)
{
    if (path.size() >= 2 && path[1] == ':')
        return path;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return path;
    if (!path.empty() && path[0] == '\\')
        return g->current.substr(0, 2) + path;
    std::string base = g->current;
    if (base.empty() || base.back() != '\\')
        base += '\\';
    return base + path;
}

std::string key_of(const std::string &path)
{
    std::string k = upper(full(path));
    // Drops closing backslashes so "C:\TEMP\" and "c:\temp" share one key, but stops at three
    // characters so that the root "C:\" keeps its own.
    while (k.size() > 3 && k.back() == '\\')
        k.pop_back();
    return k;
}

std::string parent_key(const std::string &key)
{
    size_t cut = key.rfind('\\');
    if (cut == std::string::npos)
        return "";
    // A backslash at index 2 means the parent is a drive root, which keeps its backslash:
    // "C:\TEMP" gives "C:\", while "C:\TEMP\A.TXT" gives "C:\TEMP". This matches the form key_of
    // makes.
    if (cut == 2)
        return key.substr(0, 3);
    return key.substr(0, cut);
}

bool folder_exists(const std::string &key)
{
    if (key.size() == 3 && key[1] == ':')
        return true;  // drive roots always exist
    auto it = g->nodes.find(key);
    return it != g->nodes.end() && (it->second.attributes & FILE_ATTR_FOLDER);
}

// Gives null for a folder as well as for a missing entry, so the file calls built on it refuse
// both alike.
node *file_node(const std::string &key)
{
    auto it = g->nodes.find(key);
    if (it == g->nodes.end() || (it->second.attributes & FILE_ATTR_FOLDER))
        return nullptr;
    return &it->second;
}

file_handle th_file_open(const char *path, int mode)
{
    std::string key = key_of(path);
    node *n = file_node(key);
    if (n && mode != FILE_MODE_READ && (n->attributes & FILE_ATTR_READONLY))
        return 0;  // as the system: a read-only file opens for reading only
    if (mode == FILE_MODE_CREATE || mode == FILE_MODE_CREATE_NEW) {
        if (g->nodes.count(key) && !n)
            return 0;  // a folder of that name
        if (n && mode == FILE_MODE_CREATE_NEW)
            return 0;
        // Creating a file doesn't create its folders; the direct parent must already be in the
        // table or be a drive root.
        if (!folder_exists(parent_key(key)))
            return 0;
        // Reuses the node of an existing file, so creating over it empties the bytes, resets the
        // attributes and takes the new spelling. Handles already open on that key see the emptied
        // file.
        node &made = g->nodes[key];
        made.path = full(path);
        made.attributes = FILE_ATTR_ARCHIVE;
        made.bytes.clear();
    } else if (!n) {
        return 0;
    }
    uintptr_t h = g->next_handle++;
    g->open[h] = {key, 0, mode != FILE_MODE_READ};
    return h;
}

int th_file_close(file_handle file)
{
    // The write flag has to be read before the erase drops it. The count test keeps operator[]
    // from adding an entry for an unknown handle. A close made to fail still releases the handle,
    // so testhost_open_handles goes down.
    bool write = g->open.count(file) && g->open[file].write;
    g->open.erase(file);
    return !(write && g->fail_closes);
}

int th_file_read(file_handle file, void *buffer, uint32_t count, uint32_t *done)
{
    auto it = g->open.find(file);
    *done = 0;
    if (it == g->open.end())
        return 0;
    node *n = file_node(it->second.key);
    if (!n)
        return 0;
    uint32_t size = static_cast<uint32_t>(n->bytes.size());
    uint32_t pos = it->second.position;
    // Clips the read to what is left: with 10 bytes, position 8 and count 6 it takes 2. At or past
    // the end it takes 0 and still succeeds, which is how a caller sees the end of the file.
    uint32_t take = pos >= size ? 0 : (size - pos < count ? size - pos : count);
    if (take)
        memcpy(buffer, n->bytes.data() + pos, take);
    it->second.position += take;
    *done = take;
    return 1;
}

int th_file_write(file_handle file, const void *buffer, uint32_t count, uint32_t *done)
{
    auto it = g->open.find(file);
    *done = 0;
    if (it == g->open.end() || !it->second.write)
        return 0;
    node *n = file_node(it->second.key);
    if (!n)
        return 0;
    uint32_t pos = it->second.position;
    // A full disc: the bytes that fit are written (a short write), none fit: the write fails.
    size_t end = pos + static_cast<size_t>(count);
    // Only growth uses up room; overwriting existing bytes is free. With 10 bytes, position 8,
    // count 6 and room 1, the end would be 14 and growth 4, which is 3 too many: count becomes 3,
    // the end 11 and room 0.
    if (g->room >= 0 && end > n->bytes.size()) {
        size_t grows = end - (pos > n->bytes.size() ? pos : n->bytes.size());
        if (grows > static_cast<size_t>(g->room)) {
            count = static_cast<uint32_t>(count - (grows - static_cast<size_t>(g->room)));
            if (count == 0)
                return 0;
            end = pos + static_cast<size_t>(count);
        }
        g->room -= static_cast<int64_t>(end - (pos > n->bytes.size() ? pos : n->bytes.size()));
    }
    // A position beyond the end leaves a gap that resize fills with zeros: 10 bytes, position 12
    // and count 3 give 15 bytes, with bytes 10 and 11 zero.
    if (n->bytes.size() < pos + static_cast<size_t>(count))
        n->bytes.resize(pos + static_cast<size_t>(count));
    if (count)
        memcpy(n->bytes.data() + pos, buffer, count);
    it->second.position += count;
    *done = count;
    return 1;
}

int th_file_seek(file_handle file, int32_t distance, int origin, uint32_t *position)
{
    auto it = g->open.find(file);
    if (it == g->open.end())
        return 0;
    node *n = file_node(it->second.key);
    // Origin 0 counts from the start, 1 from the current position and other values from the end,
    // so -4 from the end of 10 bytes gives 6.
    int64_t base = origin == 0 ? 0 : origin == 1 ? it->second.position
                                                  : static_cast<int64_t>(n ? n->bytes.size() : 0);
    // The sum is taken in 64 bits so that a result below zero or above 32 bits is caught, leaving
    // the position as it was. Going past the end is allowed and doesn't grow the file by itself.
    int64_t where = base + distance;
    if (where < 0 || where > 0xFFFFFFFFLL)
        return 0;
    it->second.position = static_cast<uint32_t>(where);
    *position = it->second.position;
    return 1;
}

int th_file_delete(const char *path)
{
    std::string key = key_of(path);
    if (!file_node(key))
        return 0;
    for (auto &o : g->open) {
        if (o.second.key == key)
            return 0;  // open files cannot be deleted
    }
    g->nodes.erase(key);
    return 1;
}

int th_file_attributes(const char *path, uint32_t *attributes)
{
    std::string key = key_of(path);
    if (key.size() == 3 && key[1] == ':') {
        *attributes = FILE_ATTR_FOLDER;
        return 1;
    }
    auto it = g->nodes.find(key);
    if (it == g->nodes.end())
        return 0;
    *attributes = it->second.attributes;
    return 1;
}

uintptr_t th_find_first(const char *pattern, companion_find_record *record)
{
    std::string p = full(pattern);
    size_t cut = p.rfind('\\');
    std::string folder = cut == std::string::npos ? "" : p.substr(0, cut);
    std::string name_pattern = cut == std::string::npos ? p : p.substr(cut + 1);
    // For "C:\*.*" the cut leaves "C:", which needs its backslash back to equal the key that
    // parent_key gives for entries in the root.
    std::string folder_key = key_of(folder.size() == 2 ? folder + "\\" : folder);
    search_state s;
    s.next = 0;
    for (auto &entry : g->nodes) {
        // Only direct children match; entries in deeper folders have a different parent key.
        // Folders are listed along with files, in key order.
        if (parent_key(entry.first) != folder_key)
            continue;
        std::string name = entry.second.path.substr(entry.second.path.rfind('\\') + 1);
        if (!wildcard_match(name_pattern.c_str(), name.c_str()))
            continue;
        companion_find_record r;
        r.attributes = entry.second.attributes;
        snprintf(r.name, sizeof r.name, "%s", name.c_str());
        s.found.push_back(r);
    }
    // No match returns 0 without storing a search, so there is nothing to close.
    if (s.found.empty())
        return 0;
    *record = s.found[0];
    s.next = 1;
    uintptr_t h = g->next_handle++;
    g->searches[h] = s;
    return h;
}

int th_find_next(uintptr_t search, companion_find_record *record)
{
    auto it = g->searches.find(search);
    if (it == g->searches.end() || it->second.next >= it->second.found.size())
        return 0;
    *record = it->second.found[it->second.next++];
    return 1;
}

void th_find_close(uintptr_t search)
{
    g->searches.erase(search);
}

// Returns the length without the terminator on success, or the size needed with it when the buffer
// is too small, in which case nothing is written. "C:\VEXMOOR" has 10 characters: size 10 returns
// 11, size 11 copies and returns 10.
uint32_t copy_out(const std::string &text, char *buffer, uint32_t size)
{
    if (text.size() + 1 > size)
        return static_cast<uint32_t>(text.size() + 1);
    memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

uint32_t th_current_folder(char *buffer, uint32_t size)
{
    return copy_out(g->current, buffer, size);
}

int th_set_current_folder(const char *path)
{
    std::string key = key_of(path);
    if (!folder_exists(key))
        return 0;
    std::string f = full(path);
    while (f.size() > 3 && f.back() == '\\')
        f.pop_back();
    g->current = f;
    return 1;
}

uint32_t th_temp_path(char *buffer, uint32_t size)
{
    if (g->temp.empty())
        return 0;
    return copy_out(g->temp, buffer, size);
}

const char *th_command_line(void)
{
    return g->command_line.c_str();
}

uint32_t th_tick_count(void)
{
    // The caller gets the value from before the step, so the first reading after
    // testhost_set_ticks is exactly the value set.
    uint32_t now = g->ticks;
    g->ticks += g->tick_step;
    return now;
}

void th_sleep(uint32_t milliseconds)
{
    g->sleeps.push_back(milliseconds);
    g->ticks += milliseconds;
}

void th_set_priority(int priority)
{
    g->priority = priority;
}

int th_pump_message(void)
{
    if (!g->script.empty()) {
        // The event is copied and removed before it runs, so it may add further events or pump
        // messages itself without being run twice.
        std::function<void()> event = g->script.front();
        g->script.pop_front();
        event();
        return PUMP_DISPATCHED;
    }
    // Reached only with an empty script, so a posted quit waits behind all scripted events.
    // Clearing the flag delivers it once.
    if (g->quit) {
        g->quit = false;
        return PUMP_QUIT;
    }
    return PUMP_NONE;
}

void th_wait_message(void)
{
    ++g->waits;
    // Nothing would ever arrive: end the run instead of blocking the test.
    if (g->script.empty())
        g->quit = true;
}

void th_message_box(const char *caption, const char *text)
{
    g->boxes.push_back({caption, text});
}

void *th_memory_alloc(uint32_t bytes, uintptr_t *handle)
{
    if (g->fail_memory)
        return nullptr;
    // Blocks come zeroed, and a request for 0 bytes still gets one byte, so that a null result can
    // only mean failure.
    void *p = calloc(1, bytes ? bytes : 1);
    if (!p)
        return nullptr;
    uintptr_t h = g->next_handle++;
    g->blocks[h] = p;
    *handle = h;
    return p;
}

void th_memory_free(uintptr_t handle)
{
    auto it = g->blocks.find(handle);
    if (it != g->blocks.end()) {
        free(it->second);
        g->blocks.erase(it);
    }
}

void th_exit_process(int) {}

// The entries are matched to the fields of companion_host by position. Several share a signature,
// such as th_current_folder and th_temp_path, so swapping them would compile and call the wrong
// one.
const companion_host kTestHost = {
    th_file_open,    th_file_close,      th_file_read,        th_file_write,
    th_file_seek,    th_file_delete,     th_file_attributes,  th_find_first,
    th_find_next,    th_find_close,      th_current_folder,   th_set_current_folder,
    th_temp_path,    th_command_line,    th_tick_count,       th_sleep,
    th_set_priority, th_pump_message,    th_wait_message,     th_message_box,
    th_memory_alloc, th_memory_free,     th_exit_process,
};

}  // namespace

const companion_host *testhost_table(void)
{
    return &kTestHost;
}

void testhost_reset(void)
{
    if (g) {
        // The table holds raw pointers that deleting the state would not free, so the blocks a
        // test left allocated are released first.
        for (auto &b : g->blocks)
            free(b.second);
    }
    delete g;
    // The new state must be in place before the folders are made, since testhost_make_folder
    // writes into it. Handles start again at 1, so those from before a reset must not be used.
    g = new state;
    testhost_make_folder("C:\\VEXMOOR");
    testhost_make_folder("C:\\TEMP");
    companion_use_host(&kTestHost);
}

// Writes straight into the table: the parent folder need not exist, the room limit is not charged,
// and an existing entry is replaced with its attributes reset.
void testhost_put_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    node &n = g->nodes[key_of(path)];
    n.path = full(path);
    n.attributes = FILE_ATTR_ARCHIVE;
    n.bytes = bytes;
}

void testhost_put_text(const std::string &path, const std::string &text)
{
    testhost_put_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void testhost_make_folder(const std::string &path)
{
    node &n = g->nodes[key_of(path)];
    n.path = full(path);
    // The stored path loses its closing backslashes because th_find_first takes the name after the
    // last one, which would otherwise be empty.
    while (n.path.size() > 3 && n.path.back() == '\\')
        n.path.pop_back();
    n.attributes = FILE_ATTR_FOLDER;
}

// The pointer leads into the live table: later writes show through it, and it ends when the file
// is deleted or removed or the host is reset.
const std::vector<uint8_t> *testhost_file(const std::string &path)
{
    node *n = file_node(key_of(path));
    return n ? &n->bytes : nullptr;
}

// Unlike th_file_delete, this also removes folders and files that are open. Entries below a
// removed folder stay in the table.
void testhost_remove(const std::string &path)
{
    g->nodes.erase(key_of(path));
}

std::vector<std::string> testhost_files_in(const std::string &prefix)
{
    std::vector<std::string> out;
    // Compares plain text, and full keeps a closing backslash where key_of would drop it. So
    // "C:\TEMP\" stays within that folder, while "C:\TEMP" would also match "C:\TEMPLATE\A.TXT".
    std::string p = upper(full(prefix));
    for (auto &entry : g->nodes) {
        if (!(entry.second.attributes & FILE_ATTR_FOLDER) && entry.first.compare(0, p.size(), p) == 0)
            out.push_back(entry.second.path);
    }
    return out;
}

int testhost_open_handles(void)
{
    return static_cast<int>(g->open.size());
}

bool testhost_read_real_file(const std::string &path, std::vector<uint8_t> *bytes)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bytes->clear();
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + n);
    fclose(f);
    return true;
}

void testhost_set_current_folder(const std::string &folder)
{
    // Takes the text as it is, without the check for an existing folder that th_set_current_folder
    // makes.
    g->current = folder;
}

std::string testhost_current_folder(void)
{
    return g->current;
}

void testhost_set_temp_path(const std::string &path)
{
    g->temp = path;
}

void testhost_set_command_line(const std::string &line)
{
    g->command_line = line;
}

void testhost_set_ticks(uint32_t ticks)
{
    g->ticks = ticks;
}

uint32_t testhost_ticks(void)
{
    return g->ticks;
}

void testhost_set_tick_step(uint32_t milliseconds)
{
    g->tick_step = milliseconds;
}

void testhost_advance(uint32_t milliseconds)
{
    // Moves the clock as th_sleep does, but leaves no entry in the recorded sleeps.
    g->ticks += milliseconds;
}

const std::vector<uint32_t> &testhost_sleeps(void)
{
    return g->sleeps;
}

int testhost_priority(void)
{
    return g->priority;
}

void testhost_script(std::function<void()> event)
{
    g->script.push_back(event);
}

void testhost_post_quit(void)
{
    g->quit = true;
}

int testhost_waits(void)
{
    return g->waits;
}

const std::vector<testhost_box> &testhost_boxes(void)
{
    return g->boxes;
}

void testhost_set_room(int64_t bytes)
{
    // This is a remaining budget that th_file_write counts down; deleting files gives nothing
    // back.
    g->room = bytes;
}

void testhost_fail_closes(bool fail)
{
    g->fail_closes = fail;
}

void testhost_set_attributes(const std::string &path, uint32_t attributes)
{
    // Uses find so that an unknown path is ignored rather than added. The value replaces all
    // attributes, so a folder stays one only if FILE_ATTR_FOLDER is included.
    auto it = g->nodes.find(key_of(path));
    if (it != g->nodes.end())
        it->second.attributes = attributes;
}

void testhost_fail_memory(bool fail)
{
    g->fail_memory = fail;
}

int testhost_memory_blocks(void)
{
    return static_cast<int>(g->blocks.size());
}
