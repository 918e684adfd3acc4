// The keys of the drawing loop, one row each: what the key does, where the
// side panel shows it, and what the help screen says of it. The dispatch, the
// panel's legend and the mouse's clicks on the panel all read this table.
#pragma once
#include <span>

#include "tool.h"

// The scan code of F1, the help key.
constexpr int SCAN_F1 = 59;

enum class DrawingAction {
  CHOOSE_COLOUR,
  FLIP_PEN,
  CLEAR,
  CHOOSE_BRUSH,
  UNDO,
  REDO,
  MOVE_UP,
  MOVE_DOWN,
  MOVE_LEFT,
  MOVE_RIGHT,
  END_DRAWING,
  USE_TOOL,      // the row's tool: started, finished or left (use_tool)
  TOOL_COMMAND,  // the row's command, while the row's tool is active
  FINISH_TOOL,
  HELP,
  BRUSH_SIZE,  // the brush the row's value of sizes bigger
};

// Screen columns first to last of one row; row 0 where there is none.
struct PanelPlace {
  int row = 0, first_column = 0, last_column = 0;
  bool holds(int column, int at_row) const {
    return row != 0 && at_row == row && column >= first_column && column <= last_column;
  }
};

struct DrawingKey {
  int code;
  DrawingAction action;
  int value = 0;  // the colour or the brush chosen; the brush's change of size
  // Acts only when typed itself, never as the scan code of an extended key
  // (the code after a 0). The keys that were there first act as both.
  bool typed_only = false;
  // Acts only as the scan code of an extended key, a function key's.
  bool scan_only = false;
  // Acts only while a tool is active: a shape, a block or a paste.
  bool needs_tool = false;
  const Tool* tool = nullptr;     // USE_TOOL's and TOOL_COMMAND's
  ToolCommand command = nullptr;  // TOOL_COMMAND's
  PanelPlace sign{};    // where the panel shows the key: a click there acts as it
  PanelPlace marker{};  // a colour's: where the marker under it stands
  const char* description = "";  // for the help screen, in code page 852
  const char* label = nullptr;     // the key's name there, where it is not its code
};

// Every key of the drawing loop, in the order the help screen lists them.
std::span<const DrawingKey> drawing_keys();

// The row a code finds in a table, or nullptr: a scan code finds only the
// rows that are not typed_only, a typed code those that are not scan_only,
// and the rows that need a tool only while one is active.
const DrawingKey* find_key(std::span<const DrawingKey> table, int code, bool scan_code, bool tool_active = false);
const DrawingKey* drawing_key(int code, bool scan_code, bool tool_active = false);
// The key whose sign the panel shows at that screen cell, or nullptr.
const DrawingKey* key_of_sign(int column, int row);
// The colour key that chooses that colour, or nullptr.
const DrawingKey* key_of_colour(int colour);
// The brush key that chooses that glyph, or nullptr.
const DrawingKey* key_of_brush(int glyph);
