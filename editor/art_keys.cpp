/*
 * Turns the codes of a pressed key into a row of one static table, and makes the help screen's
 * lines from the same rows. find_art_key takes a typed code or an extended key's scan code and
 * gives back a pointer into the table with the key's place in its row. art_key_label names a row's
 * keys, and art_help_lines joins neighbouring rows of one description into a line. The order of
 * the rows therefore matters twice: the first match wins a lookup, and the help lists them as they
 * stand.
 */
#include "art_keys.h"

#include <string_view>

#include "shapes.h"

namespace {

// F1 to F10 have ten scan codes in a run, 59 to 68, and Ctrl+F1 to Ctrl+F10 have 94 to 103, so one
// table row with a count of 10 covers each run.
constexpr int SCAN_F1 = 59, SCAN_CTRL_F1 = 94, SCAN_INSERT = 82, SCAN_DELETE = 83;
constexpr int SCAN_CTRL_HOME = 119, SCAN_CTRL_END = 117;
constexpr int SCAN_CTRL_UP = 141, SCAN_CTRL_DOWN = 145, SCAN_CTRL_LEFT = 115, SCAN_CTRL_RIGHT = 116;
// Alt with a letter: its key's scan code.
constexpr int ALT_A = 30, ALT_B = 48, ALT_C = 46, ALT_F = 33, ALT_J = 36, ALT_K = 37, ALT_L = 38,
              ALT_O = 24, ALT_P = 25, ALT_S = 31, ALT_V = 47, ALT_X = 45;
constexpr int ALT_E = 18, ALT_H = 35, ALT_I = 23, ALT_M = 50, ALT_Q = 16;

// Alt+1 starts a run of LARGEST_BRUSH codes from 120 on, one for each brush size. With nine sizes
// it ends at 128, just below ALT_0; a larger brush would make that row take 129 as well and,
// coming first in the table, hide the shape key.
constexpr int ALT_1 = 120, ALT_0 = 129, ALT_G = 34, ALT_R = 19, ALT_T = 20, ALT_U = 22, ALT_W = 17, ALT_Y = 21,
              ALT_Z = 44;
constexpr int SCAN_ALT_UP = 152, SCAN_ALT_DOWN = 160, SCAN_ALT_LEFT = 155, SCAN_ALT_RIGHT = 157;

// What the keys that share a help line do, told once for them all.
constexpr const char* BRUSH_SIZE_DOES =
    "the brush's size, 1 to 9 cells across, for the mouse and Alt+U; Alt+0: square or round";
constexpr const char* BRUSH_AT_CURSOR_DOES =
    "paints the brush at the cursor; Alt+Y paints it back, as the right button does: a shade a step "
    "lighter, any other brush blanks";
constexpr const char* LINES_DOES =
    "puts a blank row in at the cursor's, Alt+Up takes the cursor's row out; Alt+Right and Alt+Left the same "
    "with a column";
constexpr int ALT_D = 32, ALT_N = 49;

// Rows grow downwards, so UP is a step of -1 row. In the INSERT_LINE and DELETE_LINE rows the step
// also tells what is meant: UP and DOWN a row, LEFT and RIGHT a column.
constexpr ArtStep UP{0, -1}, DOWN{0, 1}, LEFT{-1, 0}, RIGHT{1, 0};

// Apart from TYPE, a row has either a typed code and scan 0, or code 0 and a scan code;
// find_art_key tells the two kinds apart by that. The TYPE row must stay first, as printable codes
// are answered with ART_KEYS[0]. Rows meant to share a help line must stand next to each other
// with equal descriptions. Two rows of the same Shift must not overlap in scan codes, since the
// earlier one would take the shared codes.
constexpr ArtKey ART_KEYS[] = {
    {ArtAction::TYPE, ' ', 0, 1, false, {}, "pisze znak",
     "types the character in the current colours and moves right (in insert mode the row moves right)"},
    {ArtAction::NEW_LINE, 13, 0, 1, false, {}, "nast\u0119pny wiersz",
     "to the first column of the next row; with a paste floating: stamps it"},
    {ArtAction::BACKSPACE, 8, 0, 1, false, {}, "czy\u015bci kom\u00f3rk\u0119 w lewo",
     "blanks the cell to the left and moves there"},
    {ArtAction::DELETE, 0, SCAN_DELETE, 1, false, {}, "usuwa znak (lub blok)",
     "deletes the cell under the cursor, the rest of the row moving left; with a block: clears it"},
    {ArtAction::INSERT_MODE, 0, SCAN_INSERT, 1, false, {}, "wstawianie/nadpisanie",
     "insert mode on or off: typing pushes the row right"},
    {ArtAction::PUT_SET_CHARACTER, 0, SCAN_F1, 10, false, {}, "znak z zestawu",
     "puts the character of the current set that the status row shows under the key"},
    {ArtAction::CHOOSE_SET, 0, SCAN_CTRL_F1, 10, false, {}, "wybiera zestaw znak\u00f3w",
     "chooses one of the ten sets: shades and blocks, single and double box lines, their mixes, "
     "crossings, arrows and signs"},
    {ArtAction::MOVE, 0, SCAN_UP, 1, false, UP, "kursor", "moves the cursor; with a tool: stretches or moves it"},
    {ArtAction::MOVE, 0, SCAN_DOWN, 1, false, DOWN, "kursor", "moves the cursor; with a tool: stretches or moves it"},
    {ArtAction::MOVE, 0, SCAN_LEFT, 1, false, LEFT, "kursor", "moves the cursor; with a tool: stretches or moves it"},
    {ArtAction::MOVE, 0, SCAN_RIGHT, 1, false, RIGHT, "kursor", "moves the cursor; with a tool: stretches or moves it"},
    {ArtAction::MARK, 0, SCAN_UP, 1, true, UP, "zaznacza blok", "marks a block from the cursor and stretches it"},
    {ArtAction::MARK, 0, SCAN_DOWN, 1, true, DOWN, "zaznacza blok", "marks a block from the cursor and stretches it"},
    {ArtAction::MARK, 0, SCAN_LEFT, 1, true, LEFT, "zaznacza blok", "marks a block from the cursor and stretches it"},
    {ArtAction::MARK, 0, SCAN_RIGHT, 1, true, RIGHT, "zaznacza blok",
     "marks a block from the cursor and stretches it"},
    {ArtAction::ROW_START, 0, SCAN_HOME, 1, false, {}, "pocz\u0105tek wiersza", "to the row's first column"},
    {ArtAction::ROW_END, 0, SCAN_END, 1, false, {}, "koniec wiersza", "to the row's last column"},
    {ArtAction::PAGE_UP, 0, SCAN_PAGE_UP, 1, false, {}, "ekran w g\u00f3r\u0119", "a screen up"},
    {ArtAction::PAGE_DOWN, 0, SCAN_PAGE_DOWN, 1, false, {}, "ekran w d\u00f3\u0142", "a screen down"},
    {ArtAction::TOP, 0, SCAN_CTRL_HOME, 1, false, {}, "g\u00f3ra grafiki", "to the top row"},
    {ArtAction::BOTTOM, 0, SCAN_CTRL_END, 1, false, {}, "d\u00f3\u0142 grafiki", "to the bottom row"},
    {ArtAction::FOREGROUND_NEXT, 0, SCAN_CTRL_UP, 1, false, {}, "nast\u0119pny kolor znaku",
     "the next foreground colour of the 16 (15 goes round to 0)"},
    {ArtAction::FOREGROUND_PREVIOUS, 0, SCAN_CTRL_DOWN, 1, false, {}, "poprzedni kolor znaku",
     "the previous foreground colour (0 goes round to 15)"},
    {ArtAction::BACKGROUND_NEXT, 0, SCAN_CTRL_RIGHT, 1, false, {}, "nast\u0119pny kolor t\u0142a",
     "the next background colour of the 8, or of the 16 with iCE colours"},
    {ArtAction::BACKGROUND_PREVIOUS, 0, SCAN_CTRL_LEFT, 1, false, {}, "poprzedni kolor t\u0142a",
     "the previous background colour"},
    {ArtAction::PICK, 0, ALT_P, 1, false, {}, "bierze znak i kolory",
     "takes the character and colours of the cell under the cursor"},
    {ArtAction::UNDO, CTRL_Z, 0, 1, false, {}, "cofnij", "undoes the last step, as far back as the start"},
    {ArtAction::REDO, CTRL_Y, 0, 1, false, {}, "pon\u00f3w", "does again the step last undone"},
    {ArtAction::SAVE, CTRL_S, 0, 1, false, {}, "zapisz",
     "saves the piece to its file in its format; joined to a room: a copy, its name asked the first time"},
    {ArtAction::SAVE_AS, 0, ALT_A, 1, false, {}, "zapisz jako", "saves under another name, in the format it names"},
    {ArtAction::SAUCE, 0, ALT_S, 1, false, {}, "opis SAUCE", "the SAUCE record: title, author, group, iCE colours"},
    {ArtAction::COPY, 0, ALT_C, 1, false, {}, "blok: kopiuj", "copies the block"},
    {ArtAction::CUT, 0, ALT_X, 1, false, {}, "blok: wytnij", "cuts the block: copied, then cleared and dropped"},
    {ArtAction::FILL, 0, ALT_F, 1, false, {}, "wype\u0142nia blok/obszar",
     "fills the block; without one, flood-fills from the cursor, in the current character and colours"},
    {ArtAction::MIRROR_LEFT_RIGHT, 0, ALT_J, 1, false, {}, "lustro lewo-prawo",
     "mirrors the block left to right, and its glyphs"},
    {ArtAction::MIRROR_TOP_BOTTOM, 0, ALT_K, 1, false, {}, "lustro g\u00f3ra-d\u00f3\u0142",
     "mirrors the block top to bottom, and its glyphs"},
    {ArtAction::PASTE, 0, ALT_V, 1, false, {}, "wklej", "floats the clipboard at the cursor; the arrows move it"},
    {ArtAction::LINE, 0, ALT_L, 1, false, {}, "linia", "a line from the cursor; Enter draws it"},
    {ArtAction::RECTANGLE, 0, ALT_O, 1, false, {}, "prostok\u0105t", "a rectangle from the cursor; Enter draws it"},
    {ArtAction::FILLED_RECTANGLE, 0, ALT_B, 1, false, {}, "prostok\u0105t wype\u0142niony",
     "a filled rectangle from the cursor; Enter draws it"},
    {ArtAction::HALF_BLOCKS, 0, ALT_H, 1, false, {}, "piksele p\u00f3\u0142blok\u00f3w",
     "half-block pixels on or off: every cell two pixels, its upper and lower half; up and down move by half "
     "a cell, Space paints the pixel under the cursor in the foreground, and the shapes and the fill work on pixels"},
    {ArtAction::ELLIPSE, 0, ALT_E, 1, false, {}, "elipsa",
     "an ellipse from the cursor, stretched like the rectangle; Shift+arrows stretch it as a circle; Enter draws it"},
    {ArtAction::FILLED_ELLIPSE, 0, ALT_I, 1, false, {}, "elipsa wype\u0142niona",
     "a filled ellipse from the cursor, as the ellipse; Enter draws it"},
    {ArtAction::SYMMETRY, 0, ALT_M, 1, false, {}, "symetria",
     "draws mirrored about the piece's vertical centre line; pressed again, about both centre lines; a third "
     "time, no more"},
    {ArtAction::HELP, 0, ALT_Q, 1, false, {}, "ta pomoc", "this help"},
    {ArtAction::BRUSH_SIZE, 0, ALT_1, LARGEST_BRUSH, false, {}, "rozmiar/kszta\u0142t p\u0119dzla", BRUSH_SIZE_DOES},
    {ArtAction::BRUSH_SHAPE, 0, ALT_0, 1, false, {}, "rozmiar/kszta\u0142t p\u0119dzla", BRUSH_SIZE_DOES},
    {ArtAction::BRUSH_KIND, 0, ALT_G, 1, false, {}, "rodzaj p\u0119dzla",
     "the brush's kind in turn: the character, a shade (a step darker each time), "
     "the colours alone, the character alone"},
    {ArtAction::BRUSH_PAINT, 0, ALT_U, 1, false, {}, "p\u0119dzel pod kursorem", BRUSH_AT_CURSOR_DOES},
    {ArtAction::BRUSH_BACK, 0, ALT_Y, 1, false, {}, "p\u0119dzel pod kursorem", BRUSH_AT_CURSOR_DOES},
    {ArtAction::INSERT_LINE, 0, SCAN_ALT_DOWN, 1, false, DOWN, "wiersze i kolumny", LINES_DOES},
    {ArtAction::DELETE_LINE, 0, SCAN_ALT_UP, 1, false, UP, "wiersze i kolumny", LINES_DOES},
    {ArtAction::INSERT_LINE, 0, SCAN_ALT_RIGHT, 1, false, RIGHT, "wiersze i kolumny", LINES_DOES},
    {ArtAction::DELETE_LINE, 0, SCAN_ALT_LEFT, 1, false, LEFT, "wiersze i kolumny", LINES_DOES},
    {ArtAction::PIECE_SIZE, 0, ALT_Z, 1, false, {}, "rozmiar grafiki",
     "the piece's width and height: growing adds blanks, shrinking asks first"},
    {ArtAction::REPLACE_COLOUR, 0, ALT_R, 1, false, {}, "zamiana koloru",
     "one colour for another, of the characters or of the backgrounds, in the block or the whole piece"},
    {ArtAction::MASK_COLOUR, 0, ALT_W, 1, false, {}, "blok z koloru",
     "narrows the block (one starts at the cursor where none is marked) to the cells of the colours under "
     "the cursor: copy, cut, fill and Del take only those"},
    {ArtAction::TRANSPARENT_STAMPS, 0, ALT_T, 1, false, {}, "przezroczysty stempel",
     "transparent stamps on or off: a paste's black cells leave what is under them"},
    {ArtAction::BIG_LETTERS, 0, ALT_D, 1, false, {}, "du\u017ce litery",
     "big letters at the cursor in the font chosen last: type, Enter stamps, Esc leaves"},
    {ArtAction::LETTER_FONT, 0, ALT_N, 1, false, {}, "czcionka du\u017cych liter",
     "chooses the big letters' font: a FIGlet or TOIlet name, or a font file's path (a TheDraw .tdf too)"},
    {ArtAction::CHAT, CTRL_T, 0, 1, false, {}, "rozmowa w pokoju", "joined to a room: a chat line to everyone in it"},
    {ArtAction::ESCAPE, 27, 0, 1, false, {}, "koniec narz\u0119dzia/pracy",
     "leaves the tool or the block; with none, ends the editor, asking first whether to save a changed piece"},
};

// Codes 128 to 255 count as well, being characters of the code page. 127 and the codes below 32 do
// not: a control code with no row of its own then gives no key.
bool printable(int code) { return code >= 32 && code <= 255 && code != 127; }

}  // namespace

std::span<const ArtKey> art_keys() { return ART_KEYS; }

// A first code of 0 marks an extended key, told by second. For example F3 comes as 0 and 61: the
// row starting at 59 with a count of 10 takes it, and the value is 61 - 59 = 2, counted from 0. A
// key of no row gives a null key, which the caller must check for.
FoundArtKey find_art_key(int first, int second, KeyModifiers modifiers) {
  if (first != 0) {
    // Rows with a typed code of their own come before plain typing, and Shift plays no part here.
    // The TYPE row is passed over, as its ' ' only stands for the printable codes tested next.
    for (const ArtKey& key : ART_KEYS)
      if (key.action != ArtAction::TYPE && key.code == first) return {&key, 0};
    if (printable(first)) return {&ART_KEYS[0], 0};
    return {};
  }
  // Shift held picks a row of its own where there is one (Shift+arrows),
  // else it changes nothing (Shift+Home is Home).
  for (bool shift : {modifiers.shift, false})
    for (const ArtKey& key : ART_KEYS)
      if (key.code == 0 && key.shift == shift && second >= key.scan && second < key.scan + key.count)
        return {&key, second - key.scan};
  return {};
}

namespace {

// A name after another of the same modifiers, without them: "F10" after
// "Ctrl+F1", "↓" after "Shift+↑".
std::string without_prefix_of(const std::string& name, const std::string& before) {
  // The search starts one character before the last, so a name that ends in the key + itself, such
  // as "Ctrl++", is split at the first plus. For a name of one character size() - 2 wraps round to
  // npos, and rfind then searches the whole name.
  std::size_t plus = name.rfind('+', name.size() - 2);
  // The prefix is compared with its plus: for "Shift+↓" after "Shift+↑" that is the six characters
  // "Shift+", and the arrow alone is returned. After a name with other modifiers, or none, the
  // full name stays.
  if (plus != std::string::npos && before.compare(0, plus + 1, name, 0, plus + 1) == 0) return name.substr(plus + 1);
  return name;
}

}  // namespace

std::string art_key_label(const ArtKey& key) {
  if (key.action == ArtAction::TYPE) return "znaki";
  // Only Shift is a flag of the row; keys held with Ctrl or Alt have scan codes of their own, such
  // as 94 for Ctrl+F1 where F1 is 59.
  KeyModifiers modifiers{.shift = key.shift};
  if (key.code != 0) return key_name(key.code, 0, modifiers);
  std::string label = key_name(0, key.scan, modifiers);
  // The last key of the row is scan + count - 1: for Ctrl+F1 with a count of 10 that is 94 + 9 =
  // 103, shown as "Ctrl+F1-F10".
  if (key.count > 1) label += "-" + without_prefix_of(key_name(0, key.scan + key.count - 1, modifiers), label);
  return label;
}

std::vector<ArtHelpLine> art_help_lines() {
  std::vector<ArtHelpLine> lines;
  for (const ArtKey& key : ART_KEYS) {
    // Compared by content, not by pointer, and with the last line only. A further key's name is
    // shortened against the keys gathered so far, which begin with the first row's name, so the
    // four marking rows become one line "Shift+↑ ↓ ← →".
    if (!lines.empty() && std::string_view(lines.back().description) == key.description)
      lines.back().keys += " " + without_prefix_of(art_key_label(key), lines.back().keys);
    else
      lines.push_back({art_key_label(key), key.description, key.english});
  }
  return lines;
}
