// The keys of the art editor, one row each: what the key does, and what the
// help screen, README and the manual page say of it. The dispatch and the
// help screen read this table.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "keys.h"

enum class ArtAction {
  TYPE,
  NEW_LINE,
  BACKSPACE,
  DELETE,
  INSERT_MODE,
  PUT_SET_CHARACTER,
  CHOOSE_SET,
  MOVE,
  MARK,
  ROW_START,
  ROW_END,
  PAGE_UP,
  PAGE_DOWN,
  TOP,
  BOTTOM,
  FOREGROUND_NEXT,
  FOREGROUND_PREVIOUS,
  BACKGROUND_NEXT,
  BACKGROUND_PREVIOUS,
  PICK,
  UNDO,
  REDO,
  SAVE,
  SAVE_AS,
  SAUCE,
  COPY,
  CUT,
  FILL,
  MIRROR_LEFT_RIGHT,
  MIRROR_TOP_BOTTOM,
  PASTE,
  LINE,
  RECTANGLE,
  FILLED_RECTANGLE,
  HALF_BLOCKS,
  ELLIPSE,
  FILLED_ELLIPSE,
  SYMMETRY,
  BRUSH_SIZE,
  BRUSH_SHAPE,
  BRUSH_KIND,
  BRUSH_PAINT,
  BRUSH_BACK,
  INSERT_LINE,  // a row or a column, as the row's step goes
  DELETE_LINE,
  PIECE_SIZE,
  REPLACE_COLOUR,
  MASK_COLOUR,
  TRANSPARENT_STAMPS,
  BIG_LETTERS,
  LETTER_FONT,
  CHAT,
  HELP,
  ESCAPE,
};

// A step of the cursor: columns and rows.
struct ArtStep {
  int columns = 0, rows = 0;
};

constexpr int CTRL_S = 19, CTRL_Y = 25, CTRL_Z = 26;
constexpr int CTRL_T = 20;

struct ArtKey {
  ArtAction action;
  int code;      // the typed code, 0 for an extended key
  int scan = 0;  // an extended key's scan code, the first of `count`
  // Keys of consecutive scan codes doing the same, each with its own value
  // (the F-keys): the value of the first is 0.
  int count = 1;
  bool shift = false;  // with Shift held (the arrows then mark a block)
  ArtStep step{};      // the arrows' step
  const char* description = "";  // the help screen's, Polish, in UTF-8
  const char* english = "";      // README's and the manual page's
};

// Every key, in the order the help lists them. The TYPE row stands for every
// printable code that no other row takes.
std::span<const ArtKey> art_keys();

// The key of the codes read_input gave (first 0 for an extended key, then
// second), with the Shift the console told; the value within the row's
// count; nullptr for a key of no row.
struct FoundArtKey {
  const ArtKey* key = nullptr;
  int value = 0;
};
FoundArtKey find_art_key(int first, int second, KeyModifiers modifiers);

// The keys of a row by name, in code page 852, as the help shows them:
// "Ctrl+F1-Ctrl+F10", "Shift+↑".
std::string art_key_label(const ArtKey& key);

// The help's lines: the keys with the same description share one.
struct ArtHelpLine {
  std::string keys;  // code page 852
  const char* description;
  const char* english;
};
std::vector<ArtHelpLine> art_help_lines();
