// Key events of a web page to the console's key codes: each event becomes the
// bytes an xterm would send for it, which the terminal's decoder turns into
// codes, so both faces give a key the same codes.
#pragma once
#include <string>
#include <vector>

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
