// Key events of a web page to the console's key codes: each event becomes the
// bytes an xterm would send for it, which the terminal's decoder turns into
// codes, so both faces give a key the same codes.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys.h"

// What a page's keydown event says: its key value ("a", "ą", "ArrowUp",
// "F7", "Shift", ...) and the modifiers held.
struct PageKey {
  std::string key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool alt_graph = false;  // AltGr, which types the Polish letters
};

// The bytes an xterm sends for the key; empty for a key that gives none
// (a modifier alone, a dead key, Ctrl-C and Ctrl-Z, which have no meaning
// in a page).
std::string terminal_bytes(const PageKey& key);

// The console codes of the key, as read_key() yields them.
std::vector<int> page_key_codes(const PageKey& key);

// The Shift, Ctrl and Alt the event held, but for a key that types a
// character through AltGr (or Option), where they only picked the character.
KeyModifiers page_key_modifiers(const PageKey& key);

// The codes the page hands the console for the key: its codes, each key among
// them told its modifiers.
// While the program takes Ctrl+Z as a key (the art editor's undo), Ctrl+Z is
// its code 26, as the terminal face gives it.
std::vector<int> page_key_input(const PageKey& key, bool suspend_key_taken = false);

// A pointer event of the page over the screen's cell (column, row from 1):
// pressed, moved, or let go, and the button as the page numbers it (0 left,
// 1 middle, 2 right; a move holding none is -1).
enum class PagePointer { DOWN, MOVE, UP };

// The console's mouse code of the event with the Shift, Ctrl and Alt held and
// the half of the cell it is over; -1 for one it has none for (a move with no
// button held, a fourth or fifth button).
int page_mouse_code(PagePointer pointer, int button, int column, int row, KeyModifiers modifiers = {},
                    CellHalf half = CellHalf::UNKNOWN);

// What the editor's key table says of a key the page's key row names, so that
// the row shows it as the editor's panel and help do: the key's description
// in UTF-8 and the colour it chooses (-1 for none). Nothing for a key the
// drawing loop does not take, End (0, 79) among them.
struct PageDrawingKey {
  std::string description;
  int colour = -1;
};
std::optional<PageDrawingKey> page_drawing_key(const std::string& key);

// The key of an answer that a line of the screen shows around position at
// (from 0), as "(t)ak" shows t, for a tap on it to press; 0 where the tap is
// on no such word. Words end at spaces and slashes.
char tapped_answer(std::string_view line, int at);
