// Locomotive BASIC lister and its keyword table.  Owns `basic_keywords` and the routines that
// list a tokenised program; the batch tools (writing listings beside extracted programs) and
// the run page (the word RUN) call it.  Every read is bounded by the length the caller gives:
// records are checked against the data, tokens against their record, names against both.
#include "basic_lister.h"

#include <stdio.h>
#include <string.h>

const char *const basic_keywords[BASIC_KEYWORD_COUNT] = {
    /* 000 */ "", ":", "%", "$", "!", "", "", "",
    /* 008 */ "", "", "", "", "", "", "0", "1",
    /* 010 */ "2", "3", "4", "5", "6", "7", "8", "9",
    /* 018 */ "10", "", "", "", "", "", "", "",
    /* 020 */ " ", "!", "\"", "#", "$", "%", "&", "'",
    /* 028 */ "(", ")", "*", "+", ",", "-", ".", "/",
    /* 030 */ "0", "1", "2", "3", "4", "5", "6", "7",
    /* 038 */ "8", "9", ":", ";", "<", "=", ">", "?",
    /* 040 */ "@", "A", "B", "C", "D", "E", "F", "G",
    /* 048 */ "H", "I", "J", "K", "L", "M", "N", "O",
    /* 050 */ "P", "Q", "R", "S", "T", "U", "V", "W",
    /* 058 */ "X", "Y", "Z", "[", "\\", "]", "^", "_",
    /* 060 */ "`", "a", "b", "c", "d", "e", "f", "g",
    /* 068 */ "h", "i", "j", "k", "l", "m", "n", "o",
    /* 070 */ "p", "q", "r", "s", "t", "u", "v", "w",
    /* 078 */ "x", "y", "z", "{", "|", "}", "~", "\x7f",
    /* 080 */ "AFTER", "AUTO", "BORDER", "CALL", "CAT", "CHAIN", "CLEAR", "CLG",
    /* 088 */ "CLOSEIN", "CLOSEOUT", "CLS", "CONT", "DATA", "DEF", "DEFINT", "DEFREAL",
    /* 090 */ "DEFSTR", "DEG", "DELETE", "DIM", "DRAW", "DRAWR", "EDIT", "ELSE",
    /* 098 */ "END", "ENT", "ENV", "ERASE", "ERROR", "EVERY", "FOR", "GOSUB",
    /* 0A0 */ "GOTO", "IF", "INK", "INPUT", "KEY", "LET", "LINE", "LIST",
    /* 0A8 */ "LOAD", "LOCATE", "MEMORY", "MERGE", "MID$", "MODE", "MOVE", "MOVER",
    /* 0B0 */ "NEXT", "NEW", "ON", "ON BREAK", "ON ERROR GOTO 0", "ON SQ", "OPENIN", "OPENOUT",
    /* 0B8 */ "ORIGIN", "OUT", "PAPER", "PEN", "PLOT", "PLOTR", "POKE", "PRINT",
    /* 0C0 */ "'", "RAD", "RANDOMIZE", "READ", "RELEASE", "REM", "RENUM", "RESTORE",
    /* 0C8 */ "RESUME", "RETURN", "RUN", "SAVE", "SOUND", "SPEED", "STOP", "SYMBOL",
    /* 0D0 */ "TAG", "TAGOFF", "TROFF", "TRON", "WAIT", "WEND", "WHILE", "WIDTH",
    /* 0D8 */ "WINDOW", "WRITE", "ZONE", "DI", "EI", "FILL", "GRAPHICS", "MASK",
    /* 0E0 */ "FRAME", "CURSOR", "", "ERL", "FN", "SPC", "STEP", "SWAP",
    /* 0E8 */ "", "", "TAB", "THEN", "TO", "USING", ">", "=",
    /* 0F0 */ ">=", "<", "<>", "<=", "+", "-", "*", "/",
    /* 0F8 */ "^", "\\", "AND", "MOD", "OR", "XOR", "NOT", "",
    /* 100 */ "ABS", "ASC", "ATN", "CHR$", "CINT", "COS", "CREAL", "EXP",
    /* 108 */ "FIX", "FRE", "INKEY", "INP", "INT", "JOY", "LEN", "LOG",
    /* 110 */ "LOG10", "LOWER$", "PEEK", "REMAIN", "SGN", "SIN", "SPACE$", "SQ",
    /* 118 */ "SQR", "STR$", "TAN", "UNT", "UPPER$", "VAL", "", "",
    /* 120 */ "", "", "", "", "", "", "", "",
    /* 128 */ "", "", "", "", "", "", "", "",
    /* 130 */ "", "", "", "", "", "", "", "",
    /* 138 */ "", "", "", "", "", "", "", "",
    /* 140 */ "EOF", "ERR", "HIMEM", "INKEY$", "PI", "RND", "TIME", "XPOS",
    /* 148 */ "YPOS", "DERR", "", "", "", "", "", "",
    /* 150 */ "", "", "", "", "", "", "", "",
    /* 158 */ "", "", "", "", "", "", "", "",
    /* 160 */ "", "", "", "", "", "", "", "",
    /* 168 */ "", "", "", "", "", "", "", "",
    /* 170 */ "", "BIN$", "DEC$", "HEX$", "INSTR", "LEFT$", "MAX", "MIN",
    /* 178 */ "POS", "RIGHT$", "ROUND", "STRING$", "TEST", "TESTR", "COPYCHR$", "VPOS",
};

namespace {

// How the tokens that carry data are laid out: the token's fixed size (bytes before any name)
// and how the data is listed.
enum token_form {
    FORM_PLAIN,       // the keyword table's text, one byte
    FORM_SEPARATOR,   // 0x01: ":" unless ELSE or ' follows
    FORM_VAR_SUFFIX,  // 0x02-0x04: name then its type suffix
    FORM_VAR,         // 0x0B-0x0D: name alone
    FORM_BYTE,        // 0x19: 8-bit decimal
    FORM_WORD,        // 0x1A, 0x1E: 16-bit decimal (0x1E is a line number)
    FORM_BINARY,      // 0x1B: &X and binary digits
    FORM_HEX,         // 0x1C: & and hexadecimal digits
    FORM_REAL,        // 0x1F: five-byte real
    FORM_STRING,      // 0x22: quoted text
    FORM_RSX,         // 0x7C: | and a name
    FORM_COMMENT,     // 0xC0, 0xC5: keyword and the rest of the line
    FORM_FUNCTION,    // 0xFF: two-byte token
};

struct token_layout {
    uint8_t token;
    uint8_t form;
    uint8_t size;  // bytes before the name, or the whole token when there is no name
};

const token_layout k_layouts[] = {
    {0x01, FORM_SEPARATOR, 1},  {0x02, FORM_VAR_SUFFIX, 3}, {0x03, FORM_VAR_SUFFIX, 3},
    {0x04, FORM_VAR_SUFFIX, 3}, {0x0B, FORM_VAR, 3},        {0x0C, FORM_VAR, 3},
    {0x0D, FORM_VAR, 3},        {0x19, FORM_BYTE, 2},       {0x1A, FORM_WORD, 3},
    {0x1B, FORM_BINARY, 3},     {0x1C, FORM_HEX, 3},        {0x1E, FORM_WORD, 3},
    {0x1F, FORM_REAL, 6},       {0x22, FORM_STRING, 1},     {0x7C, FORM_RSX, 2},
    {0xC0, FORM_COMMENT, 1},    {0xC5, FORM_COMMENT, 1},    {0xFF, FORM_FUNCTION, 2},
};

const token_layout *find_layout(uint8_t token)
{
    for (const token_layout &l : k_layouts)
        if (l.token == token)
            return &l;
    return nullptr;
}

// Stored texts and keywords are always printed through "%s", never as a format.
int print_text(basic_print_fn print, void *target, const char *text)
{
    if (!text || !*text)
        return 0;
    int n = print(target, "%s", text);
    return n > 0 ? n : 0;
}

int print_char(basic_print_fn print, void *target, uint8_t c)
{
    char s[2] = {(char)c, 0};
    if (!c)
        return 0;
    return print_text(print, target, s);
}

int list_name(const uint8_t *p, size_t avail, size_t *used, basic_print_fn print, void *target)
{
    char name[256];
    *used = basic_copy_name(p, avail, name, sizeof name);
    return print_text(print, target, name);
}

const char *keyword(const char *const *keywords, unsigned index)
{
    if (!keywords || index >= BASIC_KEYWORD_COUNT)
        return "";
    return keywords[index] ? keywords[index] : "";
}

}  // namespace

double real5_to_double(const uint8_t *bytes)
{
    uint32_t m = (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 |
                 (uint32_t)bytes[3] << 24;
    int e = bytes[4];
    if (e == 0)
        return 0.0;
    bool negative = (m & 0x80000000u) != 0;
    double v = (double)(m | 0x80000000u);
    // Scale by 2^(e - 160) without relying on ldexp's rounding of denormals: the range of e
    // keeps the result well inside a double.
    int shift = e - 160;
    while (shift > 0) {
        int s = shift > 30 ? 30 : shift;
        v *= (double)(1u << s);
        shift -= s;
    }
    while (shift < 0) {
        int s = -shift > 30 ? 30 : -shift;
        v /= (double)(1u << s);
        shift += s;
    }
    return negative ? -v : v;
}

int basic_format_real(double value, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return 0;
    int n = snprintf(buffer, size, "%1.9g", value);
    if (n < 0) {
        buffer[0] = 0;
        return 0;
    }
    char *comma = strchr(buffer, ',');
    if (comma)
        *comma = '.';
    return (int)strlen(buffer);
}

size_t basic_copy_name(const uint8_t *name, size_t avail, char *buffer, size_t size)
{
    size_t used = 0, out = 0;
    while (used < avail) {
        uint8_t c = name[used++];
        if (out + 1 < size)
            buffer[out++] = (char)(c & 0x7F);
        if (c & 0x80)
            break;
    }
    if (size > 0)
        buffer[out < size ? out : size - 1] = 0;
    return used;
}

int basic_list_token(size_t *out_size, const uint8_t *token, size_t avail,
                     const char *const *keywords, basic_print_fn print, void *target)
{
    size_t size = 0;
    int printed = 0;
    if (!token || avail == 0) {
        if (out_size)
            *out_size = 0;
        return 0;
    }
    uint8_t t = token[0];
    const token_layout *layout = find_layout(t);
    size_t fixed = layout ? layout->size : 1;
    if (fixed > avail) {
        // A token cut off by the end of its line: nothing sensible to show.
        if (out_size)
            *out_size = avail;
        return 0;
    }
    char num[128];
    unsigned w = avail >= 3 ? (unsigned)token[1] | (unsigned)token[2] << 8 : 0;
    switch (layout ? (token_form)layout->form : FORM_PLAIN) {
    case FORM_PLAIN:
        printed = print_text(print, target, keyword(keywords, t));
        size = 1;
        break;
    case FORM_SEPARATOR:
        // The separator the tokeniser puts in front of ELSE and ' is not shown.
        if (avail >= 2 && (token[1] == 0x97 || token[1] == 0xC0)) {
            size_t inner = 0;
            printed = basic_list_token(&inner, token + 1, avail - 1, keywords, print, target);
            size = 1 + inner;
        } else {
            printed = print_text(print, target, keyword(keywords, t));
            size = 1;
        }
        break;
    case FORM_VAR_SUFFIX:
    case FORM_VAR: {
        size_t used = 0;
        printed = list_name(token + 3, avail - 3, &used, print, target);
        if (layout->form == FORM_VAR_SUFFIX)
            printed += print_text(print, target, keyword(keywords, t));
        size = 3 + used;
        break;
    }
    case FORM_BYTE:
        snprintf(num, sizeof num, "%u", (unsigned)token[1]);
        printed = print_text(print, target, num);
        size = 2;
        break;
    case FORM_WORD:
        snprintf(num, sizeof num, "%u", w);
        printed = print_text(print, target, num);
        size = 3;
        break;
    case FORM_BINARY: {
        char *p = num;
        *p++ = '&';
        *p++ = 'X';
        int top = 15;
        while (top >= 0 && !(w & (1u << top)))
            top--;
        for (int b = top; b >= 0; b--)
            *p++ = (w & (1u << b)) ? '1' : '0';
        *p = 0;
        printed = print_text(print, target, num);
        size = 3;
        break;
    }
    case FORM_HEX:
        snprintf(num, sizeof num, "&%X", w);
        printed = print_text(print, target, num);
        size = 3;
        break;
    case FORM_REAL:
        basic_format_real(real5_to_double(token + 1), num, sizeof num);
        printed = print_text(print, target, num);
        size = 6;
        break;
    case FORM_STRING: {
        printed = print_char(print, target, '"');
        size = 1;
        while (size < avail && token[size] && token[size] != '"')
            printed += print_char(print, target, token[size++]);
        if (size < avail && token[size] == '"') {
            printed += print_char(print, target, '"');
            size++;
        }
        break;
    }
    case FORM_RSX: {
        size_t used = 0;
        printed = print_text(print, target, "|");
        printed += list_name(token + 2, avail - 2, &used, print, target);
        size = 2 + used;
        break;
    }
    case FORM_COMMENT:
        printed = print_text(print, target, keyword(keywords, t));
        size = 1;
        while (size < avail && token[size])
            printed += print_char(print, target, token[size++]);
        break;
    case FORM_FUNCTION:
        printed = print_text(print, target, keyword(keywords, 256u + token[1]));
        size = 2;
        break;
    }
    if (out_size)
        *out_size = size;
    return printed;
}

int basic_list_line(const uint8_t *record, size_t length, const char *const *keywords,
                    basic_print_fn print, void *target)
{
    if (!record || length < 4)
        return 0;
    char num[16];
    snprintf(num, sizeof num, "%u ", (unsigned)record[2] | (unsigned)record[3] << 8);
    int printed = print_text(print, target, num);
    const uint8_t *p = record + 4;
    size_t avail = length - 4;
    if (avail > 0 && p[0] == 0x01) {
        p++;
        avail--;
    }
    // Tokens run to the zero byte in token position (data bytes of numbers and variables may
    // be zero) or to the end of the record.
    while (avail > 0 && *p != 0) {
        size_t used = 0;
        printed += basic_list_token(&used, p, avail, keywords, print, target);
        if (used == 0 || used > avail)
            break;
        p += used;
        avail -= used;
    }
    return printed;
}

int basic_list_program(const uint8_t *program, size_t length, const char *const *keywords,
                       basic_print_fn print, void *target)
{
    int lines = 0;
    if (!program || !print)
        return 0;
    size_t pos = 0;
    while (length - pos >= 2) {
        size_t rec = (size_t)program[pos] | (size_t)program[pos + 1] << 8;
        if (rec == 0)
            break;
        // A record shorter than its header and terminator, or running past the data, is not
        // a line: the listing stops there.
        if (rec < 5 || rec > length - pos)
            break;
        basic_list_line(program + pos, rec, keywords, print, target);
        print(target, "%s", "\n");
        lines++;
        pos += rec;
    }
    return lines;
}
