// A tool is one record: its name, how its key, Enter, Esc and the mouse drive
// it, what it shows over the document while active, and what finishing makes
// of it. Tools are pure: each turns the state into a ToolOutcome (an edit, a
// clipboard, a picked cell), which carry_out makes; nothing here touches the
// console.
//
// Adding a tool is one file (its record and its functions, say tool_spray.cpp
// defining SPRAY_TOOL) and one row in each mode's key table naming it: the
// picture mode's drawing_keys.cpp row {.code = 's', .action = USE_TOOL,
// .tool = &SPRAY_TOOL}, and the art mode's row in its own table. The key
// dispatch, the mouse, the panel's tool rows, the status row and the help
// screen all read the record and the rows.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "editor_state.h"
#include "text_cell.h"

// What a tool's work makes of the state.
struct ToolOutcome {
  Edit edit = {};                                     // one step of the history; empty for none
  std::optional<CellBlock> clipboard = std::nullopt;  // the clipboard's new cells
  std::optional<ArtCell> picked = std::nullopt;       // a cell to take the colours and the brush from
  bool leaves_tool = false;            // the tool ends: back to painting
};

// A cell the screen shows over the document without the document holding it.
struct ShownCell {
  ArtPlace place;
  ScreenCell look;
  bool operator==(const ShownCell&) const = default;
};

// What a tool's key does while that same tool is active.
enum class Again { FINISHES, LEAVES };

struct Tool {
  const char* name;                // the panel's and the status row's name, code page 852
  const char* enter_does;          // what Enter does while active, for the panel; nullptr: nothing
  const char* esc_does;            // what Esc does while active
  bool anchored = true;            // started, and pressed with the mouse, it anchors at the cursor
  bool instant = false;            // done at once when started, never active (flood fill, picker)
  bool any_time = false;           // an instant tool that works with another tool active too
  Again again = Again::FINISHES;   // its own key again
  // Whether it may start; nullptr: always.
  bool (*can_start)(const EditorState&) = nullptr;
  // What it shows over the document as the state stands; nullptr: nothing.
  std::vector<ShownCell> (*shows)(const EditorState&) = nullptr;
  // Enter, a mouse release, or its key again when it FINISHES; an instant
  // tool's whole work. nullptr: Enter and the release do nothing.
  ToolOutcome (*finish)(const EditorState&) = nullptr;
};

// A command of an active tool on a key of its own: a block's copy, cut, ...
using ToolCommand = ToolOutcome (*)(const EditorState&);

extern const Tool LINE_TOOL, RECTANGLE_TOOL, FILLED_RECTANGLE_TOOL;  // tool_shapes.cpp
extern const Tool ELLIPSE_TOOL, FILLED_ELLIPSE_TOOL;                 // tool_shapes.cpp
extern const Tool BLOCK_TOOL;                                        // tool_block.cpp
extern const Tool PASTE_TOOL;                                        // tool_paste.cpp
extern const Tool FLOOD_FILL_TOOL;                                   // tool_fill.cpp
extern const Tool COLOUR_PICKER_TOOL;                                // tool_picker.cpp
extern const Tool BIG_LETTERS_TOOL;                                  // tool_letters.cpp

// The block's commands (tool_block.cpp): copy it into the clipboard; cut it
// (copied, its cells blanked, the block dropped: the clipboard keeps what was
// cut); fill it with the pen; mirror it with its glyphs.
ToolOutcome copy_block(const EditorState& state);
ToolOutcome cut_block(const EditorState& state);
ToolOutcome fill_block(const EditorState& state);
ToolOutcome mirror_left_right(const EditorState& state);
ToolOutcome mirror_top_bottom(const EditorState& state);

// --- driving the active tool, the same in both modes ---------------------------

// Makes the outcome: its edit as one step, the clipboard, the picked cell's
// colours and brush (in the picture mode only those its keys choose), and
// back to painting where it says so.
void carry_out(EditorState& state, const ToolOutcome& outcome);
// The tool's key: with none active, starts it (anchored at the cursor), or
// does an instant one's work; the same tool again finishes or leaves it;
// another tool's key while one is active does nothing. Tells whether it did
// anything.
bool use_tool(EditorState& state, const Tool& tool);
// Enter: the active tool finished, when it has a finish.
void finish_tool(EditorState& state);
// Esc or its key again: back to painting, the cursor where it is.
void leave_tool(EditorState& state);
// A command of `tool`, done only while that tool is active.
void run_command(EditorState& state, const Tool& tool, ToolCommand command);
// The arrows with a tool active: one step, stopping at the document's edge.
void move_tool(EditorState& state, int columns, int rows);
// The mouse's left button with a tool active, at a screen cell held to the
// document: a press anchors the tool there (a paste moves there), a drag
// stretches or moves it, a release finishes it (a block stays as stretched).
void tool_press(EditorState& state, ArtPlace place);
void tool_drag(EditorState& state, ArtPlace place);
void tool_release(EditorState& state, ArtPlace place);

// What the active tool shows over the document; nothing while painting.
std::vector<ShownCell> tool_overlay(const EditorState& state);

// --- what the tools share -----------------------------------------------------

// Every cell of the straight line from `from` to `to`, each next to the one
// before, `from` itself left out.
std::vector<ArtPlace> line_after(ArtPlace from, ArtPlace to);
// Every cell of an area, row by row.
std::vector<ArtPlace> area_places(const Area& area);
// The cells at the places in the document, each set to `cell`, those that
// change it only.
Edit cells_to(const ArtPiece& document, const std::vector<ArtPlace>& places, const ArtCell& cell);
// The pixels (half-block pixels: columns, and rows counted in half cells)
// painted in `colour`, as the cells that hold them, each cell once and those
// that change only; pixels outside the document are left out.
Edit pixels_to(const ArtPiece& document, const std::vector<ArtPlace>& pixels, int colour);
// How the edit shows before it is made: as it will be drawn, mirrored where
// the symmetry says.
std::vector<ShownCell> shown_as_drawn(const EditorState& state, const Edit& edit);
// The block's places its commands take: every cell of it, or with a mask
// only the cells of the mask's colours.
std::vector<ArtPlace> block_places(const EditorState& state);
// The places of the document the brush covers painting each of `centres`,
// each once, in the order painted.
std::vector<ArtPlace> brush_cover(const EditorState& state, const std::vector<ArtPlace>& centres);
// The cells' text for the system's clipboard: UTF-8, each row a line ended
// by a line feed, each code as its glyph in the code page; a cell that shows
// blank (a blank code, black alone) or a control character is a space.
std::string block_text(const CellBlock& block, CodePage code_page);
// How a marked block shows a cell: so that it stands out over every cell,
// a full block or a blank too.
ScreenCell marked_look(const ScreenCell& look);
// How a floating paste shows a cell: blinking, its blank cells as a shade.
ScreenCell floating_look(const ScreenCell& look);
