// In-memory templates of the companion programs' menu and dialogs, built as the system reads
// them (UTF-16 texts, little-endian words): the menu for LoadMenuIndirectA and the input and
// choice dialogs for DialogBoxIndirectParamA.  Built by the Windows window; tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

#include "window.h"

// Menu template of the entries (headings, items, separators); gives the bytes written, 0 when
// they do not fit.
size_t menu_template_build(const menu_item *items, size_t count, uint8_t *out, size_t size);

// Ids and sizes of the dialogs' controls.
enum { DIALOG_CONTROL_ID = 9, DIALOG_OK = 1, DIALOG_CANCEL = 2, DIALOG_CAPTION_MAX = 63 };

// Input dialog: width 4 x max(length, 24) units, height 40, edit 9, OK and Cancel.
size_t dialog_template_input(const char *caption, int length, int points, const char *face,
                             uint8_t *out, size_t size);
// Choice dialog: the same frame, height 8 x (lines + 4) - 1, list box 9.
size_t dialog_template_choice(const char *caption, int width, int lines, int points,
                              const char *face, uint8_t *out, size_t size);
