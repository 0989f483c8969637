// Text routines of the companion programs (text.h).  Used by every module of the host layer
// and by the programs' cores; calls nothing outside the C library's memory routines.
#include "text.h"

#include <cstring>

char char_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int text_copy(char *out, size_t size, const char *text)
{
    size_t length = strlen(text);
    if (length >= size)
        return 0;
    memmove(out, text, length + 1);
    return 1;
}

int text_append(char *out, size_t size, const char *text)
{
    size_t have = strnlen(out, size);
    size_t length = strlen(text);
    if (have >= size || length >= size - have)
        return 0;
    memmove(out + have, text, length + 1);
    return 1;
}

int text_join(char *out, size_t size, const char *first, const char *second)
{
    size_t a = strlen(first), b = strlen(second);
    if (a >= size || b >= size - a)
        return 0;
    // The parts may overlap the output (joining onto itself): move the second part first.
    memmove(out + a, second, b + 1);
    memmove(out, first, a);
    return 1;
}

int text_copy_part(char *out, size_t size, const char *text, size_t count)
{
    size_t length = strnlen(text, count);
    if (length >= size)
        return 0;
    memmove(out, text, length);
    out[length] = 0;
    return 1;
}

int text_equal(const char *a, const char *b)
{
    return strcmp(a, b) == 0;
}

int text_equal_nocase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (char_upper(*a) != char_upper(*b))
            return 0;
        if (!*a)
            return 1;
    }
}

// Linear matching: on a mismatch only the most recent '*' takes one more character.  A star
// never takes a backslash, so when the most recent star reaches one no earlier star can help
// either (it cannot take that backslash itself) and the match fails.
int wildcard_match(const char *pattern, const char *name)
{
    if (text_equal(pattern, "*") || text_equal(pattern, "*.*"))
        return 1;
    const char *star = nullptr;  // pattern position after the last star
    const char *taken = nullptr; // name position where that star's run ends
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            taken = name;
            continue;
        }
        if (*pattern && (*pattern == '?' || char_upper(*pattern) == char_upper(*name))) {
            ++pattern;
            ++name;
            continue;
        }
        if (!star || *taken == '\\')
            return 0;
        pattern = star;
        name = ++taken;
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

int hex_parse(const char *text, uint32_t *value)
{
    uint32_t v = 0;
    int count = 0;
    for (;; ++text, ++count) {
        char c = char_upper(*text);
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        v = v * 16 + static_cast<uint32_t>(digit);
    }
    *value = v;
    return count;
}

static const char kHexDigits[] = "0123456789ABCDEF";

void hex_format_byte(char *out, uint8_t value)
{
    out[0] = kHexDigits[value >> 4];
    out[1] = kHexDigits[value & 15];
    out[2] = 0;
}

void hex_format_word(char *out, uint16_t value)
{
    hex_format_byte(out, static_cast<uint8_t>(value >> 8));
    hex_format_byte(out + 2, static_cast<uint8_t>(value));
}

void decimal_format(char *out, uint32_t value, int width)
{
    if (width < 1)
        width = 1;
    if (width > 10)
        width = 10;
    for (int i = width - 1; i >= 0; --i) {
        out[i] = (value || i == width - 1) ? static_cast<char>('0' + value % 10) : ' ';
        value /= 10;
    }
    out[width] = 0;
}
