// The menu and dialog templates of the companion programs (templates.h): byte builders over a
// bounded writer, so a template that would not fit fails instead of running past its buffer.
#include "templates.h"

#include <cstring>

namespace {

// Flags and styles as the system defines them.
const uint16_t kMenuPopup = 0x0010, kMenuEnd = 0x0080;
const uint32_t kWsPopup = 0x80000000u, kWsChild = 0x40000000u, kWsVisible = 0x10000000u,
               kWsCaption = 0x00C00000u, kWsBorder = 0x00800000u, kWsVscroll = 0x00200000u,
               kWsTabstop = 0x00010000u, kDsModalframe = 0x80u, kDsSetfont = 0x40u,
               kDsCenter = 0x800u, kBsDefault = 1u, kEsAutoHscroll = 0x80u, kLbsNotify = 1u;
const uint16_t kClassButton = 0x0080, kClassEdit = 0x0081, kClassListBox = 0x0083;

struct writer {
    uint8_t *out;
    size_t size;
    size_t used;
    int failed;
};

void put_word(writer *w, uint16_t v)
{
    if (w->used + 2 > w->size) {
        w->failed = 1;
        return;
    }
    w->out[w->used] = static_cast<uint8_t>(v);
    w->out[w->used + 1] = static_cast<uint8_t>(v >> 8);
    w->used += 2;
}

void put_dword(writer *w, uint32_t v)
{
    put_word(w, static_cast<uint16_t>(v));
    put_word(w, static_cast<uint16_t>(v >> 16));
}

// A text as UTF-16 (ANSI bytes taken as code points below 256), at most max characters.
void put_text(writer *w, const char *text, size_t max)
{
    for (size_t i = 0; text && text[i] && i < max; ++i)
        put_word(w, static_cast<uint8_t>(text[i]));
    put_word(w, 0);
}

void align_dword(writer *w)
{
    while (w->used % 4)
        put_word(w, 0);
}

void put_control(writer *w, uint32_t style, int x, int y, int cx, int cy, uint16_t id,
                 uint16_t cls, const char *text)
{
    align_dword(w);
    put_dword(w, style | kWsChild | kWsVisible);
    put_dword(w, 0);
    put_word(w, static_cast<uint16_t>(x));
    put_word(w, static_cast<uint16_t>(y));
    put_word(w, static_cast<uint16_t>(cx));
    put_word(w, static_cast<uint16_t>(cy));
    put_word(w, id);
    put_word(w, 0xFFFF);
    put_word(w, cls);
    put_text(w, text, 255);
    put_word(w, 0);  // no creation data
}

void put_frame(writer *w, const char *caption, int controls, int cx, int cy, int points,
               const char *face)
{
    put_dword(w, kWsPopup | kWsCaption | kDsModalframe | kDsSetfont | kDsCenter);
    put_dword(w, 0);
    put_word(w, static_cast<uint16_t>(controls));
    put_word(w, 0);
    put_word(w, 0);
    put_word(w, static_cast<uint16_t>(cx));
    put_word(w, static_cast<uint16_t>(cy));
    put_word(w, 0);  // no menu
    put_word(w, 0);  // the dialog class
    put_text(w, caption, DIALOG_CAPTION_MAX);
    put_word(w, static_cast<uint16_t>(points));
    put_text(w, face, 31);
}

void put_buttons(writer *w, int cx, int cy)
{
    int x = cx / 2 - 44;
    put_control(w, kWsTabstop | kBsDefault, x, cy - 18, 40, 14, DIALOG_OK, kClassButton, "OK");
    put_control(w, kWsTabstop, x + 48, cy - 18, 40, 14, DIALOG_CANCEL, kClassButton, "Cancel");
}

size_t finish(const writer &w)
{
    return w.failed ? 0 : w.used;
}

}  // namespace

size_t menu_template_build(const menu_item *items, size_t count, uint8_t *out, size_t size)
{
    writer w = {out, size, 0, 0};
    put_word(&w, 0);  // version
    put_word(&w, 0);  // header size
    for (size_t i = 0; i < count; ++i) {
        const menu_item &item = items[i];
        if (item.text && item.id == MENU_POPUP) {
            // A heading: the last one ends the menu bar.
            int last = 1;
            for (size_t j = i + 1; j < count; ++j) {
                if (items[j].text && items[j].id == MENU_POPUP)
                    last = 0;
            }
            put_word(&w, static_cast<uint16_t>(kMenuPopup | (last ? kMenuEnd : 0)));
            put_text(&w, item.text, 255);
            continue;
        }
        // An item or separator: the last before the next heading ends its popup.
        int last = i + 1 == count || (items[i + 1].text && items[i + 1].id == MENU_POPUP);
        put_word(&w, static_cast<uint16_t>(last ? kMenuEnd : 0));
        put_word(&w, item.text ? item.id : 0);
        put_text(&w, item.text ? item.text : "", 255);  // an empty text is a separator
    }
    return finish(w);
}

size_t dialog_template_input(const char *caption, int length, int points, const char *face,
                             uint8_t *out, size_t size)
{
    int cx = 4 * (length > 24 ? length : 24);
    int cy = 40;
    writer w = {out, size, 0, 0};
    put_frame(&w, caption, 3, cx, cy, points, face);
    put_control(&w, kWsBorder | kWsTabstop | kEsAutoHscroll, 4, 4, cx - 8, 11, DIALOG_CONTROL_ID,
                kClassEdit, "");
    put_buttons(&w, cx, cy);
    return finish(w);
}

size_t dialog_template_choice(const char *caption, int width, int lines, int points,
                              const char *face, uint8_t *out, size_t size)
{
    int cx = 4 * (width > 24 ? width : 24);
    int cy = 8 * (lines + 4) - 1;
    writer w = {out, size, 0, 0};
    put_frame(&w, caption, 3, cx, cy, points, face);
    put_control(&w, kWsBorder | kWsTabstop | kWsVscroll | kLbsNotify, 4, 4, cx - 8, cy - 28,
                DIALOG_CONTROL_ID, kClassListBox, "");
    put_buttons(&w, cx, cy);
    return finish(w);
}
