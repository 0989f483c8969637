/* fs_find.cpp - listings of the core: the array listing that every backend hands out, the
 * filtered listing over a backend's raw directory search (native folders, disk images), the
 * whole-path rule for member lists (zip, ARJ) and the wildcard matcher.
 * Called by the backends' find_first and stat entries and by the utilities. */
#include "vennkit.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#ifndef _WIN32
#include <strings.h>
#define _stricmp strcasecmp   /* the native sanitizer build */
#endif

/* ---- array listing ------------------------------------------------------------------------- */

fs_array_listing* fs_array_new(int grow)
{
    // calloc leaves items null and count and capacity at zero, so no entry memory exists until the
    // first add. A grow of zero or less becomes 1024, which gives the growth step in fs_array_add
    // at least one slot.
    fs_array_listing* list = (fs_array_listing*)calloc(1, sizeof(fs_array_listing));
    if (list)
        list->grow = grow > 0 ? grow : 1024;
    return list;
}

// Copies the entry into the list; returns 0, or -1 for a null argument or when memory runs out.
int fs_array_add(fs_array_listing* list, const fs_info* info)
{
    if (!list || !info)
        return -1;
    if (list->count == list->capacity) {
        // Capacity rises by the fixed step, not by doubling: with grow 1024 it goes 0, 1024, 2048.
        int capacity = list->capacity + list->grow;
        fs_info* items = (fs_info*)realloc(list->items, (size_t)capacity * sizeof(fs_info));
        // The result goes to a local first, because a failed realloc leaves the old block alive
        // and list->items must still point to it.
        if (!items)
            return -1;
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = *info;
    return 0;
}

// Rewinds the cursor and delivers entry 0, so a listing can be walked again at will. An empty list
// gives -1.
int fs_array_first(fs_array_listing* list, fs_info* info)
{
    if (!list)
        return -1;
    list->cursor = 0;
    return fs_array_next(list, info);
}

// Delivers the entry under the cursor and steps past it; -1 means the end. A null info skips the
// entry without copying it.
int fs_array_next(fs_array_listing* list, fs_info* info)
{
    if (!list || list->cursor >= list->count)
        return -1;
    if (info)
        *info = list->items[list->cursor];
    ++list->cursor;
    return 0;
}

void fs_array_free(fs_array_listing** list)
{
    if (!list || !*list)
        return;
    free((*list)->items);
    free(*list);
    *list = nullptr;
}

// Translates the array result for the find interface: 0 for an entry, 1 at the end. fs_find_next
// keeps -1 for a find it cannot use.
static int array_find_next(fs_find* find, fs_info* info)
{
    return fs_array_next((fs_array_listing*)find->listing, info) == 0 ? 0 : 1;
}

// Releases everything the find owns: the listing with its entries, the folder text and the record
// itself.
static void array_find_close(fs_find** find)
{
    if (!find || !*find)
        return;
    fs_array_listing* list = (fs_array_listing*)(*find)->listing;
    fs_array_free(&list);
    free((*find)->folder);
    free(*find);
    *find = nullptr;
}

const fs_find_ops fs_array_find_ops = { array_find_next, array_find_close };

// Takes ownership of list whatever the outcome: it is freed on every failure, so the caller must
// not touch it afterwards. The first entry is delivered here through info, and fs_find_next then
// continues with the second. An empty list yields null, not an empty find.
fs_find* fs_find_from_array(fs_system* owner, const char* folder, fs_array_listing* list,
                            fs_info* info)
{
    if (!list)
        return nullptr;
    fs_info first;
    if (fs_array_first(list, info ? info : &first) != 0) {
        fs_array_free(&list);
        return nullptr;
    }
    fs_find* find = (fs_find*)calloc(1, sizeof(fs_find));
    char* text = strdup(folder ? folder : "");
    // Either allocation may have failed alone; free accepts null, so one path cleans up both
    // cases.
    if (!find || !text) {
        free(find);
        free(text);
        fs_array_free(&list);
        return nullptr;
    }
    find->folder = text;
    find->owner = owner;
    find->ops = &fs_array_find_ops;
    find->listing = list;
    return find;
}

char* fs_pattern_folder(const char* pattern, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return buffer;
    buffer[0] = 0;
    if (!pattern)
        return buffer;
    const char* last = nullptr;
    for (const char* p = pattern; *p; ++p)
        if (*p == '/' || *p == '\\')
            last = p;
    size_t n = last ? (size_t)(last - pattern) : 0;
    if (n >= size)
        n = size - 1;
    memcpy(buffer, pattern, n);
    buffer[n] = 0;
    return buffer;
}

int fs_find_next(fs_find* find, fs_info* info)
{
    if (!find || !find->ops || !find->ops->next)
        return -1;
    return find->ops->next(find, info);
}

// Clears the caller's pointer after the close entry has run, so a second call returns at once.
void fs_find_close(fs_find** find)
{
    if (!find || !*find)
        return;
    if ((*find)->ops && (*find)->ops->close)
        (*find)->ops->close(find);
    *find = nullptr;
}

/* ---- wildcards ----------------------------------------------------------------------------- */

static int fold(int c, int fold_case)
{
    // The cast matters: tolower is only defined for unsigned char values and EOF, and bytes above
    // 127 may be negative as plain char.
    return fold_case ? tolower((unsigned char)c) : (unsigned char)c;
}

/* Matches one bracketed set at *pp against c; advances *pp past the set.  -1 for an unclosed
 * set (which matches nothing), else 1 or 0. */
static int match_set(const char** pp, int c, int fold_case)
{
    const char* p = *pp + 1;   /* past '[' */
    bool negate = false;
    if (*p == '!' || *p == '^') {
        negate = true;
        ++p;
    }
    bool hit = false;
    bool first = true;
    // A ']' directly after '[' or after the negation sign is a member, not the end: "[]a]" accepts
    // ']' and 'a'.
    while (*p && (*p != ']' || first)) {
        first = false;
        int lo = (unsigned char)*p;
        if (lo == '\\' && p[1])
            lo = (unsigned char)*++p;
        int hi = lo;
        // A '-' makes a range only when something other than ']' follows it, so "[a-]" accepts 'a'
        // and '-'.
        if (p[1] == '-' && p[2] && p[2] != ']') {
            p += 2;
            hi = (unsigned char)*p;
            if (hi == '\\' && p[1])
                hi = (unsigned char)*++p;
        }
        ++p;
        int fc = fold(c, fold_case), flo = fold(lo, fold_case), fhi = fold(hi, fold_case);
        // Bounds are tried both folded and as written, because folding can turn a range inside
        // out. "[Z-a]" folds to 122..97, which holds nothing, yet '_' (95) still matches the raw
        // range 90..97.
        if ((fc >= flo && fc <= fhi) || (c >= lo && c <= hi))
            hit = true;
    }
    if (*p != ']')
        return -1;
    *pp = p + 1;
    return hit != negate ? 1 : 0;
}

/* One match in progress: the name and the pattern as they started, and a table of the
 * (name, pattern) places already known to fail, so that patterns with many stars take
 * time in proportion to name length x pattern length instead of growing without bound. */
struct matcher {
    // name and pattern stay at their starts, since match_memo subtracts them to turn its pointers
    // into table offsets.
    const char* name;
    const char* pattern;
    size_t      pattern_len;
    int         fold_case;
    uint8_t*    failed;   /* (strlen(name) + 1) x (pattern_len + 1) bytes */
};

static bool match_here(matcher* m, const char* name, const char* p);

// Runs match_here unless this pair of places has failed before. Only failures are recorded,
// because a success returns through every level and ends the match.
static bool match_memo(matcher* m, const char* name, const char* p)
{
    // One row per name place, one column per pattern place. For pattern "*b" a row has 3 cells, so
    // name offset 1 with pattern offset 1 lands on cell 4.
    size_t at = (size_t)(name - m->name) * (m->pattern_len + 1) + (size_t)(p - m->pattern);
    if (m->failed[at])
        return false;
    if (match_here(m, name, p))
        return true;
    m->failed[at] = 1;
    return false;
}

// Walks name and pattern together until the pattern is used up. Each star hands the rest of the
// pattern to match_memo for every possible run and returns the outcome, so recursion deepens by
// one level per run of stars.
static bool match_here(matcher* m, const char* name, const char* p)
{
    int fold_case = m->fold_case;
    while (*p) {
        switch (*p) {
        case '*':
            if (p[1] == '*') {
                /* "**": any run, separators included. */
                while (*p == '*')
                    ++p;
                for (const char* n = name;; ++n) {
                    // The tail is tried before the end test, so the run may be empty or reach the
                    // very end of the name.
                    if (match_memo(m, n, p))
                        return true;
                    if (!*n)
                        return false;
                }
            }
            ++p;
            /* '*': any run within one name part. */
            for (const char* n = name;; ++n) {
                if (match_memo(m, n, p))
                    return true;
                if (!*n || *n == '/')
                    return false;
            }
        case '?':
            if (!*name || *name == '/')
                return false;
            ++name;
            ++p;
            break;
        case '[': {
            if (!*name)
                return false;
            // match_set moves p past the closing bracket, so only name is advanced below. Both an
            // unclosed set and a miss end the match.
            int r = match_set(&p, (unsigned char)*name, fold_case);
            if (r <= 0)
                return false;
            ++name;
            break;
        }
        case '\\':
            if (p[1])
                ++p;   /* the escaped character stands for itself */
            [[fallthrough]];
        default:
            // At the end of the name this compares NUL with a pattern character, which is never
            // NUL here, so a name that is too short fails without a separate test.
            if (fold(*name, fold_case) != fold(*p, fold_case))
                return false;
            ++name;
            ++p;
            break;
        }
    }
    // The pattern must cover the whole name: "a" does not match "ab".
    return *name == 0;
}

// Only '/' separates parts here, and a backslash in the pattern escapes the next character.
// Returns 1 for a match; 0 also covers null or overlong arguments and a failed allocation.
int fs_wildcard_match(const char* name, const char* pattern, int fold_case)
{
    if (!name || !pattern)
        return 0;
    size_t len = strlen(pattern);
    char buf[FS_PATH_MAX * 2];
    if (len >= sizeof buf)
        return 0;
    // The pattern is copied because the endings handled below are rewritten in place.
    memcpy(buf, pattern, len + 1);
    bool no_dot = false;
    if (len >= 3 && strcmp(buf + len - 3, "*.*") == 0) {
        // "a*.*" becomes "a*", so names without a dot match as well.
        buf[len - 2] = 0;   /* "*.*" at the end is "*" */
    } else if (len >= 2 && strcmp(buf + len - 2, "*.") == 0) {
        buf[len - 1] = 0;   /* "*." at the end: only names without a dot */
        no_dot = true;
    }
    if (no_dot) {
        // The dot test looks only at the last part, so a folder such as "v1.2" in front does not
        // rule a name out.
        const char* part = name;
        for (const char* n = name; *n; ++n)
            if (*n == '/')
                part = n + 1;
        if (strchr(part, '.'))
            return 0;
    }
    size_t name_len = strlen(name);
    if (name_len >= FS_PATH_MAX * 2)
        return 0;
    size_t pattern_len = strlen(buf);
    // The extra row and column stand for the ends of both texts, which are valid places too.
    // Zeroed cells mean not yet known to fail.
    uint8_t* failed = (uint8_t*)calloc((name_len + 1) * (pattern_len + 1), 1);
    if (!failed)
        return 0;
    matcher m = { name, buf, pattern_len, fold_case, failed };
    bool hit = match_here(&m, name, buf);
    free(failed);
    return hit ? 1 : 0;
}

// Accepts both separators by turning them into '/' in copies. A backslash is therefore a separator
// here, and escapes are available only through fs_wildcard_match directly.
int fs_path_match(const char* name, const char* pattern, int fold_case)
{
    if (!name || !pattern)
        return 0;
    char n[FS_PATH_MAX * 2], p[FS_PATH_MAX * 2];
    size_t ln = strlen(name), lp = strlen(pattern);
    if (ln >= sizeof n || lp >= sizeof p)
        return 0;
    for (size_t i = 0; i <= ln; ++i)
        n[i] = name[i] == '\\' ? '/' : name[i];
    for (size_t i = 0; i <= lp; ++i)
        p[i] = pattern[i] == '\\' ? '/' : pattern[i];
    return fs_wildcard_match(n, p, fold_case);
}

/* ---- filtered listing ---------------------------------------------------------------------- */

static int count_separators(const char* text)
{
    int n = 0;
    for (; *text; ++text)
        if (*text == '/' || *text == '\\')
            ++n;
    return n;
}

static const char* last_component(const char* text)
{
    const char* part = text;
    for (const char* p = text; *p; ++p)
        if (*p == '/' || *p == '\\')
            part = p + 1;
    return part;
}

static void set_name(fs_info* info, const char* name)
{
    size_t n = strlen(name);
    if (n >= sizeof info->name)
        n = sizeof info->name - 1;
    // memmove allows name to point into info->name itself.
    memmove(info->name, name, n);
    info->name[n] = 0;
}

static bool already_kept(const fs_array_listing* list, const char* name)
{
    for (int i = 0; i < list->count; ++i)
        if (_stricmp(list->items[i].name, name) == 0)
            return true;
    return false;
}

// Selects from a flat list of full member names the entries at the depth the pattern asks for, and
// reduces each to its last part. Returns a new list owned by the caller, or null when nothing
// matched or the list could not be allocated.
fs_array_listing* fs_collect_match(const fs_info* entries, int count, const char* pattern,
                                   int grow)
{
    if (!pattern)
        pattern = "*";
    fs_array_listing* kept = fs_array_new(grow);
    if (!kept)
        return nullptr;
    int wanted = count_separators(pattern);
    for (int i = 0; i < count; ++i) {
        const fs_info* e = &entries[i];
        int seps = count_separators(e->name);
        if (seps == wanted) {
            if (fs_path_match(e->name, pattern, 1)) {
                fs_info k = *e;
                set_name(&k, last_component(e->name));
                fs_array_add(kept, &k);
            }
        } else if (seps > wanted) {
            /* Deeper entries imply their folders: cut at each separator from the right and
             * keep a folder for every cut that matches. */
            char cut[FS_PATH_MAX];
            size_t len = strlen(e->name);
            if (len >= sizeof cut)
                len = sizeof cut - 1;
            memcpy(cut, e->name, len);
            cut[len] = 0;
            for (size_t at = len; at-- > 0;) {
                if (cut[at] != '/' && cut[at] != '\\')
                    continue;
                cut[at] = 0;
                if (!fs_path_match(cut, pattern, 1))
                    continue;
                const char* folder = last_component(cut);
                // Many members can lie under one folder; without this test each would add it
                // again.
                if (already_kept(kept, folder))
                    continue;
                fs_info k;
                // A folder known only from its contents has no record of its own: it borrows the
                // times of the entry that revealed it and leaves the other fields zero.
                memset(&k, 0, sizeof k);
                k.attributes = FS_ATTR_FOLDER;
                k.created = e->created;
                k.accessed = e->accessed;
                k.written = e->written;
                set_name(&k, folder);
                fs_array_add(kept, &k);
            }
        }
    }
    if (kept->count == 0)
        fs_array_free(&kept);
    return kept;
}

// Runs a raw search to its end and keeps the matches in an array. On success returns 0 with the
// first match in first and the list in *out, which the caller then owns; otherwise returns -1,
// with *out null whenever out was given.
int fs_find_filtered(void* source, const char* pattern, fs_info* first,
                     fs_array_listing** out, const fs_find_table* table, int whole_path,
                     char separator, int grow)
{
    (void)separator;
    if (out)
        *out = nullptr;
    if (!table || !table->first || !out)
        return -1;
    if (!pattern || !*pattern)
        pattern = "*";
    char folder[FS_PATH_MAX];
    fs_pattern_folder(pattern, folder, sizeof folder);
    const char* name_pattern = last_component(pattern);

    fs_array_listing* all = fs_array_new(grow);
    if (!all)
        return -1;
    fs_info info;
    memset(&info, 0, sizeof info);
    // A member list is searched from its top and matched later against the full pattern. Otherwise
    // only the pattern's folder is opened and bare names are compared with its last part.
    void* search = table->first(source, whole_path ? "" : folder, &info);
    if (search) {
        // The first call has already filled info, so the entry is handled before next is asked for
        // another.
        do {
            if (whole_path) {
                if (strcmp(info.name, ".") != 0)
                    fs_array_add(all, &info);
            } else if (fs_path_match(info.name, name_pattern, 1)) {
                fs_array_add(all, &info);
            }
        } while (table->next && table->next(search, &info) == 0);
        if (table->close)
            table->close(search);
    }

    fs_array_listing* kept = all;
    if (whole_path) {
        // Folders implied by deeper members can only be worked out from the complete list, so the
        // filter runs after the search has closed. It copies what it keeps, which lets the full
        // list go.
        kept = fs_collect_match(all->items, all->count, pattern, grow);
        fs_array_free(&all);
    }
    if (!kept || kept->count == 0 || fs_array_first(kept, first ? first : &info) != 0) {
        fs_array_free(&kept);
        return -1;
    }
    *out = kept;
    return 0;
}
