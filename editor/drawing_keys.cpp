/*
 * Ties the drawing keys to their actions in one constant table and answers lookups in it: by key
 * code, by the screen cell of a key's sign, and by the colour or brush a key chooses. Each lookup
 * scans from the top and returns the first row that fits, so the order of rows is part of the
 * behaviour. The result is a pointer into the table searched, or null where no row fits. Nothing
 * here carries out an action or changes state.
 */
#include "drawing_keys.h"

#include "keys.h"

namespace {

using enum DrawingAction;

// The two rows for 'f' depend on their order: the first needs an active tool, so with one the
// search stops at fill_block, and without one it goes on to the flood fill. Swapped, the flood
// fill row would match both times and fill_block would never be found. Literals such as "p\xA9"
// "dzel" are split because a hex escape takes in every hex digit after it, so the d would become
// part of the character's code. Codes are compared exactly, so a key that works in both cases,
// such as a and A, needs two rows.
const DrawingKey DRAWING_KEYS[] = {
    {.code = '1', .action = CHOOSE_COLOUR, .value = 1, .sign = {6, 12, 12}, .marker = {7, 12, 12},
     .description = "kolor niebieski"},
    {.code = '2', .action = CHOOSE_COLOUR, .value = 2, .sign = {6, 13, 13}, .marker = {7, 13, 13},
     .description = "kolor zielony"},
    {.code = '3', .action = CHOOSE_COLOUR, .value = 11, .sign = {6, 14, 14}, .marker = {7, 14, 14},
     .description = "kolor jasnob\x88\xA9kitny"},
    {.code = '4', .action = CHOOSE_COLOUR, .value = 12, .sign = {6, 15, 15}, .marker = {7, 15, 15},
     .description = "kolor jasnoczerwony"},
    {.code = '5', .action = CHOOSE_COLOUR, .value = 13, .sign = {6, 16, 16}, .marker = {7, 16, 16},
     .description = "kolor jasnofioletowy"},
    {.code = '6', .action = CHOOSE_COLOUR, .value = 14, .sign = {6, 17, 17}, .marker = {7, 17, 17},
     .description = "kolor \xBE\xA2\x88ty"},
    {.code = '7', .action = CHOOSE_COLOUR, .value = 15, .sign = {6, 18, 18}, .marker = {7, 18, 18},
     .description = "kolor bia\x88y"},
    {.code = '8', .action = CHOOSE_COLOUR, .value = 8, .sign = {6, 19, 19}, .marker = {7, 19, 19},
     .description = "kolor ciemnoszary"},
    {.code = '9', .action = CHOOSE_COLOUR, .value = 9, .sign = {6, 20, 20}, .marker = {7, 20, 20},
     .description = "kolor jasnoniebieski"},
    {.code = '0', .action = CHOOSE_COLOUR, .value = 0, .sign = {8, 12, 12}, .marker = {8, 14, 14},
     .description = "gumka (kolor czarny)"},
    {.code = 'a', .action = FLIP_PEN, .sign = {6, 22, 23}, .description = "podnie\x98 lub opu\x98\x86 pi\xA2ro"},
    {.code = 'A', .action = FLIP_PEN, .description = "podnie\x98 lub opu\x98\x86 pi\xA2ro"},
    {.code = 'c', .action = CLEAR, .sign = {10, 12, 12}, .description = "wyczy\x98\x86 rysunek"},
    {.code = 'C', .action = CLEAR, .description = "wyczy\x98\x86 rysunek"},
    {.code = 'q', .action = CHOOSE_BRUSH, .value = 219, .sign = {4, 12, 13}, .description = "p\xA9" "dzel \xDB"},
    {.code = 'w', .action = CHOOSE_BRUSH, .value = 176, .sign = {4, 15, 16}, .description = "p\xA9" "dzel \xB0"},
    {.code = 'e', .action = CHOOSE_BRUSH, .value = 178, .sign = {4, 18, 19}, .description = "p\xA9" "dzel \xB2"},
    {.code = 'r', .action = CHOOSE_BRUSH, .value = 177, .sign = {4, 21, 22}, .description = "p\xA9" "dzel \xB1"},
    {.code = 'u', .action = UNDO, .description = "cofnij"},
    {.code = 'U', .action = REDO, .description = "pon\xA2w"},
    {.code = SCAN_UP, .action = MOVE_UP, .description = "kursor w g\xA2r\xA9", .label = "\x18"},
    {.code = SCAN_DOWN, .action = MOVE_DOWN, .description = "kursor w d\xA2\x88", .label = "\x19"},
    {.code = SCAN_LEFT, .action = MOVE_LEFT, .description = "kursor w lewo", .label = "\x1B"},
    {.code = SCAN_RIGHT, .action = MOVE_RIGHT, .description = "kursor w prawo", .label = "\x1A"},
    {.code = 27, .action = END_DRAWING, .sign = {12, 12, 14}, .description = "koniec narz\xA9" "dzia / rysunku",
     .label = "Esc"},
    // The tools' keys did nothing before: each acts only when typed itself,
    // so that no extended key (End is 0, 79 "O") starts a tool.
    {.code = 'f', .action = TOOL_COMMAND, .typed_only = true, .needs_tool = true, .tool = &BLOCK_TOOL,
     .command = fill_block, .description = "wype\x88nij obszar (lub blok)"},
    {.code = 'f', .action = USE_TOOL, .typed_only = true, .tool = &FLOOD_FILL_TOOL,
     .description = "wype\x88nij obszar (lub blok)"},
    {.code = 'l', .action = USE_TOOL, .typed_only = true, .tool = &LINE_TOOL, .description = "linia"},
    {.code = 'o', .action = USE_TOOL, .typed_only = true, .tool = &RECTANGLE_TOOL, .description = "prostok\xA5t"},
    {.code = 'O', .action = USE_TOOL, .typed_only = true, .tool = &FILLED_RECTANGLE_TOOL,
     .description = "prostok\xA5t wype\x88niony"},
    {.code = 'g', .action = USE_TOOL, .typed_only = true, .tool = &ELLIPSE_TOOL, .description = "elipsa"},
    {.code = 'G', .action = USE_TOOL, .typed_only = true, .tool = &FILLED_ELLIPSE_TOOL,
     .description = "elipsa wype\x88niona"},
    {.code = 13, .action = FINISH_TOOL, .typed_only = true, .needs_tool = true,
     .description = "narysuj kszta\x88t / po\x88\xA2\xBE blok", .label = "Enter"},
    {.code = 'v', .action = USE_TOOL, .typed_only = true, .tool = &BLOCK_TOOL,
     .description = "zaznacz blok / porzu\x86 go"},
    {.code = 'y', .action = TOOL_COMMAND, .typed_only = true, .needs_tool = true, .tool = &BLOCK_TOOL,
     .command = copy_block, .description = "blok: kopiuj"},
    {.code = 'x', .action = TOOL_COMMAND, .typed_only = true, .needs_tool = true, .tool = &BLOCK_TOOL,
     .command = cut_block, .description = "blok: wytnij"},
    {.code = 'j', .action = TOOL_COMMAND, .typed_only = true, .needs_tool = true, .tool = &BLOCK_TOOL,
     .command = mirror_left_right, .description = "blok: lustro lewo-prawo"},
    {.code = 'J', .action = TOOL_COMMAND, .typed_only = true, .needs_tool = true, .tool = &BLOCK_TOOL,
     .command = mirror_top_bottom, .description = "blok: lustro g\xA2ra-d\xA2\x88"},
    {.code = 'b', .action = USE_TOOL, .typed_only = true, .tool = &PASTE_TOOL,
     .description = "wklej blok / porzu\x86 go"},
    {.code = 'i', .action = USE_TOOL, .typed_only = true, .tool = &COLOUR_PICKER_TOOL,
     .description = "we\xAB kolor i p\xA9" "dzel z rysunku"},
    {.code = 'z', .action = BRUSH_SIZE, .value = -1, .typed_only = true, .description = "p\xA9" "dzel mniejszy"},
    {.code = 'Z', .action = BRUSH_SIZE, .value = 1, .typed_only = true, .description = "p\xA9" "dzel wi\xA9kszy"},
    {.code = SCAN_F1, .action = HELP, .scan_only = true, .description = "ta pomoc", .label = "F1"},
};

}  // namespace

// The span views the static table itself, so pointers into it stay valid for the whole run.
std::span<const DrawingKey> drawing_keys() { return DRAWING_KEYS; }

const DrawingKey* find_key(std::span<const DrawingKey> table, int code, bool scan_code, bool tool_active) {
  // The flag tested is the one that shuts out the kind of code given: typed_only for a scan code,
  // scan_only for a typed one. A row with neither flag answers to both. So a typed character with
  // F1's number does not match the help row, and Enter (13) with no tool active passes over its
  // row because needs_tool is set.
  for (const DrawingKey& key : table)
    if (key.code == code && !(scan_code ? key.typed_only : key.scan_only) && (tool_active || !key.needs_tool))
      return &key;
  return nullptr;
}

const DrawingKey* drawing_key(int code, bool scan_code, bool tool_active) {
  return find_key(DRAWING_KEYS, code, scan_code, tool_active);
}

const DrawingKey* key_of_sign(int column, int row) {
  // Where a letter has a row for each case, the sign stands on the lower-case one, so the pen's
  // sign gives the row for a, not A.
  for (const DrawingKey& key : DRAWING_KEYS)
    if (key.sign.holds(column, row)) return &key;
  return nullptr;
}

namespace {

// Both fields have to match, since values repeat between actions: 1 is a colour on the key 1 and a
// step in brush size on Z.
const DrawingKey* key_choosing(DrawingAction action, int value) {
  for (const DrawingKey& key : DRAWING_KEYS)
    if (key.action == action && key.value == value) return &key;
  return nullptr;
}

}  // namespace

// Null for a colour without a key: 11 gives the row for the key 3, while colour 3 itself has no
// row.
const DrawingKey* key_of_colour(int colour) { return key_choosing(DrawingAction::CHOOSE_COLOUR, colour); }
// Null for a glyph that is none of the four brushes; 178 gives the row for e.
const DrawingKey* key_of_brush(int glyph) { return key_choosing(DrawingAction::CHOOSE_BRUSH, glyph); }
