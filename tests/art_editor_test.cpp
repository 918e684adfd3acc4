// The art editor on the scripted console: its keys, its mouse, its screen at
// 80 x 25 and at other sizes, saving and the SAUCE record.
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <memory>

#include "art_charsets.h"
#include "art_editor.h"
#include "art_file.h"
#include "art_keys.h"
#include "cp852.h"
#include "formats.h"
#include "half_blocks.h"
#include "letter_font_files.h"
#include "scenario.h"
#include "tool.h"

namespace {

// Scan codes for extended_key(), the keys that have no character code of their own.
constexpr int ALT_C = 46, ALT_X = 45, ALT_F = 33, ALT_V = 47, ALT_L = 38, ALT_P = 25, ALT_Q = 16, ALT_S = 31,
              ALT_A = 30, ALT_J = 36;
constexpr int SCAN_F1 = 59, SCAN_CTRL_F1 = 94, SCAN_DELETE = 83, SCAN_INSERT = 82;
constexpr int SCAN_CTRL_UP = 141, SCAN_CTRL_RIGHT = 116, SCAN_CTRL_HOME = 119, SCAN_CTRL_END = 117;

// The Shift state travels beside the scan code, so Shift+Right is still scan SCAN_RIGHT and is
// told apart by its modifier.
std::vector<int> shifted(int scan) { return modified_key({.shift = true}, extended_key(scan)); }

// A piece whose every cell differs, wider and taller than the screen.
ArtPiece patterned_piece(int columns, int rows) {
  // Along a row the pair of letter and foreground repeats after 390 columns, and down a column
  // letter and background repeat after 104 rows, so a view scrolled by a wrong amount shows other
  // cells. Cell (4, 2), for example, is 'g' in foreground 5 on background 2.
  ArtPiece piece = new_art_piece({columns, rows}, "20260101");
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      piece.at(column, row) = {static_cast<std::uint16_t>('a' + (column + row) % 26),
                               static_cast<std::uint8_t>(1 + column % 15), static_cast<std::uint8_t>(row % 8)};
  return piece;
}

// Drives one editor with scripted keys and looks at its state and screen afterwards. The editor
// outlives a run: a second run() in a test goes on with the piece, cursor, brush, clipboard and
// undo history the first one left, which is why many tests start their next script with an undo.
// Tests that need a clean start more than once use run_afresh().
class ArtEditorScenario : public InTemporaryFolder {
 protected:
  ScriptRun run(const std::vector<int>& keys, int columns = 80, int rows = 25) {
    // A new face for each run, so what it records (mouse requests, clipboard texts) comes from the
    // latest script alone.
    face = std::make_unique<ScriptFace>(keys, columns, rows);
    return run_script(*face, [this] { return run_art_editor(editor); });
  }
  // A run on a new piece, as the editor starts.
  ScriptRun run_afresh(const std::vector<int>& keys) {
    // The same size and date as the pieces tests build for comparison, so a fully undone piece
    // equals new_art_piece() as a whole, its record included.
    editor = art_editor_for(new_art_piece(NEW_ART_SIZE, "20260101"), "nowy.ans", Format::ANSI);
    return run(keys);
  }
  // Counts from 0, while screen().cell(), code_at(), attr_at() and mouse reports count from 1: a
  // click at 5, 3 is cell (4, 2).
  const ArtCell& cell(int column, int row) const { return editor.state.document.at(column, row); }
  // The first cells of a row of the piece as text, a blank as '.'.
  std::string row_text(int row, int count) const {
    // The whole cell is compared with the blank, colours too, so a space on a coloured background
    // comes out as ' ' and not as '.'. A typed full stop would look like a blank here.
    std::string text;
    for (int column = 0; column < count; ++column) {
      const ArtCell& at = cell(column, row);
      text += at == BLANK_ART_CELL ? '.' : static_cast<char>(at.code);
    }
    return text;
  }
  // The status row's text, as codes.
  std::string status_row() const { return screen_text(1, screen().rows(), screen().columns()); }

  // Tests that call run() straight away begin from this piece; some replace its document first.
  ArtEditor editor = art_editor_for(new_art_piece(NEW_ART_SIZE, "20260101"), "nowy.ans", Format::ANSI);
  // Kept after the run so that a test can still ask what the editor requested of its terminal.
  std::unique_ptr<ScriptFace> face;
};

// The cursor ends in column 2 counted from 0, which the status row shows as 3. The star after the
// name marks changes not yet saved.
TEST_F(ArtEditorScenario, TypingPutsCharactersInTheCurrentColoursAndMovesRight) {
  run(keys_of("Hi"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'H', 7, 0}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'i', 7, 0}));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{2, 0}));
  EXPECT_EQ(code_at(1, 1), 'H');
  // The attribute byte has the background in its high half and the foreground in its low half: 7
  // on 0 is 0x07.
  EXPECT_EQ(attr_at(2, 1), 0x07);
  EXPECT_EQ(status_row().substr(0, 4), "3,1 ");
  EXPECT_NE(status_row().find("nowy.ans*"), std::string::npos);
  EXPECT_NE(status_row().find("Alt+Q pomoc"), std::string::npos);
}


// A key may be several codes long, so the sequence is repeated whole. Zero times gives an empty
// script.
std::vector<int> repeated(int times, const std::vector<int>& key) {
  std::vector<int> keys;
  for (int i = 0; i < times; ++i) keys = keys + key;
  return keys;
}

// Keys and what they leave in the first row and where the cursor stands.
struct TypingCase {
  // Written for reading, blanks and signs included; GoogleTest takes just letters, digits and
  // underscores in a case's name, so it goes through test_name() first.
  const char* name;
  std::vector<int> keys;
  std::string first_row;  // the row's first 6 cells, a blank '.'
  ArtPlace cursor;
};

// The fixture already is a testing::Test, so WithParamInterface adds the parameter alone;
// TestWithParam would bring in a second Test base.
class Typing : public ArtEditorScenario, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, ChangesTheRowAndMovesTheCursor) {
  run(GetParam().keys);
  EXPECT_EQ(row_text(0, 6), GetParam().first_row);
  EXPECT_EQ(editor.state.cursor, GetParam().cursor);
}

// Arrow keys as whole key sequences, ready to be joined to others with +.
const std::vector<int> LEFT = extended_key(SCAN_LEFT), RIGHT = extended_key(SCAN_RIGHT);

// For Del, "abcd" leaves the cursor at 4, three Lefts take it to 1, and the b there goes while c
// and d move left. Code \x82 is the same letter in both code pages and is kept; \xA5 is a Polish
// letter that code page 437 lacks, so it is dropped and z lands in column 1. \x1A is undo and \x19
// redo. A redo puts the cursor where the step began, not behind the character, hence column 0 in
// the last case.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    ::testing::Values(
        TypingCase{"letters", keys_of("abc"), "abc...", {3, 0}},
        TypingCase{"Del pulls the row left", keys_of("abcd") + LEFT + LEFT + LEFT + extended_key(SCAN_DELETE), "acd...",
                   {1, 0}},
        TypingCase{"Ins pushes the row right", keys_of("abc") + LEFT + LEFT + extended_key(SCAN_INSERT) + keys_of("XY"),
                   "aXYbc.", {3, 0}},
        TypingCase{"Ins twice overwrites", keys_of("abc") + LEFT + LEFT + repeated(2, extended_key(SCAN_INSERT)) +
                                              keys_of("X"),
                   "aXc...", {2, 0}},
        TypingCase{"Backspace blanks the cell to the left", keys_of("abc") + LEFT + keys_of("\b"), "a.c...", {1, 0}},
        TypingCase{"Backspace at the first column does nothing", keys_of("a\b\b\b"), "......", {0, 0}},
        TypingCase{"Home", keys_of("abc") + extended_key(SCAN_HOME) + keys_of("X"), "Xbc...", {1, 0}},
        TypingCase{"End", keys_of("abc") + extended_key(SCAN_END), "abc...", {79, 0}},
        TypingCase{"typing stops at the last column", extended_key(SCAN_END) + keys_of("xy") + extended_key(SCAN_HOME),
                   "......", {0, 0}},
        TypingCase{"Enter", keys_of("ab\rc"), "ab....", {1, 1}},
        TypingCase{"arrows stop at the edges", LEFT + extended_key(SCAN_UP) + keys_of("a"), "a.....", {1, 0}},
        TypingCase{"a letter of code page 852 in code page 437", keys_of("\x82\xA5z"), "\x82z....", {2, 0}},
        TypingCase{"F-keys put the first set", extended_key(SCAN_F1) + extended_key(SCAN_F1 + 9),
                   "\xB0\xFA....", {2, 0}},
        TypingCase{"Ctrl+F-keys choose a set", extended_key(SCAN_CTRL_F1 + 2) + extended_key(SCAN_F1),
                   "\xC9.....", {1, 0}},
        TypingCase{"undo takes back one character", keys_of("abc") + keys_of("\x1A"), "ab....", {2, 0}},
        TypingCase{"undo and redo", keys_of("abc\x1A\x1A\x1A\x19"), "a.....", {0, 0}}),
    [](const auto& info) { return test_name(info.param.name); });

// Ctrl+F3 chooses the third set, Ins turns insert mode on and Alt+L arms the line, so each of the
// three has its own part of the row to show in.
TEST_F(ArtEditorScenario, TheStatusRowShowsTheSetInsertModeToolAndName) {
  run(extended_key(SCAN_CTRL_F1 + 2) + extended_key(SCAN_INSERT) + extended_key(ALT_L));
  const std::string row = status_row();
  EXPECT_EQ(row.substr(0, 17), "1,1       Aa 7/0 ");
  // Rebuilds the expected text from the set itself: four columns of name, then a digit and a
  // character for each of ten keys, 24 columns in all. The remainder by 10 makes the tenth key
  // show as 0.
  std::string set = "F3  ";
  for (int key = 0; key < ART_CHARSET_SIZE; ++key) set += {static_cast<char>('0' + (key + 1) % 10), static_cast<char>(charset_character(2, key))};
  EXPECT_EQ(row.substr(17, 24), set);
  // The literals are split because a hex escape takes every hex digit that follows: "\xC92" would
  // be read as one number.
  EXPECT_EQ(set.substr(4, 4), "1\xC9" "2\xBB") << "\xE2\x95\x94 \xE2\x95\x97";
  // The part after the set begins at 17 + 24 = 41. WST stands here with insert mode on; elsewhere
  // the row has NAD.
  EXPECT_EQ(row.substr(41, 12), " WST linia  ") << row;
  EXPECT_EQ(row.substr(row.size() - 23), " nowy.ans  Alt+Q pomoc ");
}

// The path is 111 characters long in a row of 80. It loses its beginning and keeps the file's
// name, while the cursor position, colours and help key keep their places.
TEST_F(ArtEditorScenario, ALongNameGivesWayToTheHelpKey) {
  editor.path = std::string(100, 'd') + "/koniec.ans";
  run(keys_of("a"));
  const std::string row = status_row();
  EXPECT_EQ(row.substr(0, 17), "2,1       Aa 7/0 ");
  EXPECT_EQ(row.substr(row.size() - 30), "dddd/koniec.ans*  Alt+Q pomoc ") << row;
  EXPECT_EQ(row.size(), 80u);
}

TEST_F(ArtEditorScenario, TypedCharactersCarryTheColoursChosenWithCtrlArrows) {
  // The bare numbers are Ctrl+Down (145) and Ctrl+Left (115), the ways back through foregrounds
  // and backgrounds.
  const std::vector<int> fore_next = extended_key(SCAN_CTRL_UP), fore_back = extended_key(141 + 4),
                         back_next = extended_key(SCAN_CTRL_RIGHT), back_back = extended_key(115);
  // The foreground goes 7, 8 for a, then nine steps back through 0 to 15 for b. The background
  // goes 0, 1 for c, then back through 0 to 7 for d.
  run(fore_next + keys_of("a") + repeated(9, fore_back) + keys_of("b") + back_next + keys_of("c") + back_back +
      back_back + keys_of("d"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 8, 0}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 15, 0}));  // 8 back nine times goes round
  EXPECT_EQ(cell(2, 0), (ArtCell{'c', 15, 1}));
  EXPECT_EQ(cell(3, 0), (ArtCell{'d', 15, 7}));  // eight backgrounds without iCE colours
  EXPECT_EQ(status_row().substr(10, 7), "Aa 15/7");
  // Column 11 is the first letter of the sample "Aa", which is drawn in the chosen colours: 15 on
  // 7 is 0x7F.
  EXPECT_EQ(attr_at(11, 25), 0x7F);
}

// One step back from background 0 lands on 15 here, where without iCE colours it lands on 7.
TEST_F(ArtEditorScenario, WithIceColoursTheBackgroundGoesThroughSixteen) {
  editor.state.document.ice_colours = true;
  run(extended_key(115) + keys_of("a"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 7, 15}));
  // The screen has to be switched too, or bit 7 of the attribute would mean blinking instead of a
  // bright background.
  EXPECT_EQ(screen().mode().ice_colours, true);
}

TEST_F(ArtEditorScenario, ThePickKeyTakesTheDocumentsCellNotWhatATooldShows) {
  editor.state.document = patterned_piece(80, 25);
  const ArtCell under = editor.state.document.at(4, 2);
  // The cursor goes to (3, 2) and Shift+Right stretches a block to (4, 2). That cell is now drawn
  // as marked, so colours read off the screen would differ from the piece's own.
  run(repeated(3, RIGHT) + repeated(2, extended_key(SCAN_DOWN)) + shifted(SCAN_RIGHT) + extended_key(ALT_P));
  ASSERT_EQ(editor.state.tool, &BLOCK_TOOL);
  EXPECT_EQ(editor.state.current_colour, under.foreground);
  EXPECT_EQ(editor.state.current_background, under.background);
  // The pick also sets the character to draw with, here 'g'.
  EXPECT_EQ(editor.state.current_brush, under.code);
}

TEST_F(ArtEditorScenario, AMarkedBlockIsCopiedPastedAndStamped) {
  // Marks a to c, copies them, drops the block with Esc and goes to the start of the next row.
  // Right moves the floating paste one column before Enter stamps it, so it lands in columns 1 to
  // 3.
  run(keys_of("abc") + extended_key(SCAN_HOME) + shifted(SCAN_RIGHT) + shifted(SCAN_RIGHT) + extended_key(ALT_C) +
      keys_of("\x1b") + extended_key(SCAN_HOME) + extended_key(SCAN_DOWN) + extended_key(ALT_V) + RIGHT +
      keys_of("\r\x1b"));
  EXPECT_EQ(row_text(1, 5), ".abc.");
  EXPECT_EQ(editor.state.tool, nullptr);
}

// Alt+X is pressed twice. The first cut takes a and b and ends the block; the second finds no
// block and must not empty the clipboard. The cursor stayed at column 1, where the block ended, so
// the paste starts there.
TEST_F(ArtEditorScenario, ACutBlockIsBlankAndTheClipboardKeepsIt) {
  run(keys_of("abc") + extended_key(SCAN_HOME) + shifted(SCAN_RIGHT) + extended_key(ALT_X) + extended_key(ALT_X) +
      extended_key(SCAN_DOWN) + extended_key(ALT_V) + keys_of("\r"));
  EXPECT_EQ(row_text(0, 4), "..c.");
  EXPECT_EQ(row_text(1, 4), ".ab.") << "the second cut had no block";
}

// With a block Del blanks its cells and leaves c and d in place; without one it would pull the row
// left, as in the Typing cases. The fill then covers the block from (3, 0) to (3, 1).
TEST_F(ArtEditorScenario, DelClearsAMarkedBlockAndAltFFillsIt) {
  run(keys_of("abcd") + extended_key(SCAN_HOME) + shifted(SCAN_RIGHT) + extended_key(SCAN_DELETE) + keys_of("\x1b") +
      repeated(2, RIGHT) + shifted(SCAN_DOWN) + extended_key(ALT_F));
  EXPECT_EQ(row_text(0, 4), "..cd");
  EXPECT_EQ(cell(3, 1), (ArtCell{'d', 7, 0})) << "the fill takes the character typed last";
  EXPECT_EQ(editor.state.tool, &BLOCK_TOOL) << "Alt+F keeps the block";
}

// F2 followed by Backspace makes 177 the current character and leaves the piece blank, so the
// flood reaches all 800,000 cells. Undone as one step, it leaves the last row blank again; the
// second run fills once more to show that the first undo had something to undo.
TEST_F(ArtEditorScenario, AltFWithoutABlockFloodFillsTheWholeBlankPiece) {
  editor.state.document = new_art_piece({80, 10000}, "");
  run(extended_key(SCAN_F1 + 1) + keys_of("\b") + extended_key(ALT_F) + keys_of("\x1A"));
  EXPECT_EQ(cell(0, 9999), BLANK_ART_CELL) << "the fill is one step";
  run(extended_key(ALT_F));
  EXPECT_EQ(cell(79, 9999), (ArtCell{177, 7, 0}));
}

// Mirroring reverses the order of the cells and also turns characters that point one way, so '>'
// becomes '<'.
TEST_F(ArtEditorScenario, AltJMirrorsTheBlock) {
  run(keys_of("ab>") + extended_key(SCAN_HOME) + shifted(SCAN_RIGHT) + shifted(SCAN_RIGHT) + extended_key(ALT_J));
  EXPECT_EQ(row_text(0, 3), "<ba");
}

// F3 puts character 178 in the first row and so makes it the one the line is drawn with. Three
// Rights from column 0 give a line of four cells, both ends included.
TEST_F(ArtEditorScenario, ALineIsDrawnInTheLastCharacterOnEnter) {
  run(extended_key(SCAN_F1 + 2) + extended_key(SCAN_HOME) + extended_key(SCAN_DOWN) + extended_key(ALT_L) +
      repeated(3, RIGHT) + keys_of("\r"));
  EXPECT_EQ(row_text(1, 5), "\xB2\xB2\xB2\xB2.");
  EXPECT_EQ(editor.state.tool, nullptr);
}

// --- half-block pixels, ellipses, symmetry -----------------------------------------

constexpr int ALT_H = 35, ALT_E = 18, ALT_I = 23, ALT_M = 50, ALT_O = 24, SCAN_CTRL_DOWN = 145;
// In half-block mode each of these moves by half a cell.
const std::vector<int> UP = extended_key(SCAN_UP), DOWN = extended_key(SCAN_DOWN);
const std::vector<int> RED = repeated(3, extended_key(SCAN_CTRL_DOWN));  // light grey back to red
constexpr ArtCell GREY_OVER_BLACK{223, 7, 0}, GREY_UNDER_BLACK{220, 7, 0};

// Two pixels share a cell: 223 shows the foreground in the upper half and 220 in the lower, with
// the background in the other.
TEST_F(ArtEditorScenario, AltHPaintsHalfBlockPixelsWithSpaceEachOneStep) {
  // Grey goes on the upper half of cell (0, 0), red on its lower half, and red on the upper half
  // of the cell below. The second pixel must keep the first, so that cell becomes 220 in red 4 on
  // grey 7.
  const std::vector<int> keys = extended_key(ALT_H) + keys_of(" ") + DOWN + RED + keys_of(" ") + DOWN + keys_of(" ");
  run_afresh(keys);
  EXPECT_EQ(cell(0, 0), (ArtCell{220, 4, 7})) << "red under grey";
  EXPECT_EQ(cell(0, 1), (ArtCell{223, 4, 0}));
  EXPECT_EQ(cell(1, 0), BLANK_ART_CELL) << "Space stays on its pixel";
  EXPECT_EQ(editor.state.cursor, (ArtPlace{0, 1}));
  EXPECT_EQ(screen().cell(1, 1), (ScreenCell{220, 0x74}));
  // The status row ends the mode's name with the half block the cursor stands on, \xDF for upper
  // and \xDC for lower.
  EXPECT_NE(status_row().find(" NAD piksel\xDF "), std::string::npos) << status_row();
  run_afresh(keys + UP);
  EXPECT_NE(status_row().find(" NAD piksel\xDC "), std::string::npos) << "the cursor's lower half";
  run_afresh(keys + keys_of("\x1A"));
  EXPECT_EQ(cell(0, 1), BLANK_ART_CELL);
  EXPECT_EQ(cell(0, 0), (ArtCell{220, 4, 7}));
  // The second undo takes away just the red half; the grey pixel comes back as an upper half block
  // on black.
  run_afresh(keys + keys_of("\x1A\x1A"));
  EXPECT_EQ(cell(0, 0), GREY_OVER_BLACK);
  // Alt+H again: cells once more, Space types a blank, the arrows move by a cell.
  run_afresh(extended_key(ALT_H) + DOWN + extended_key(ALT_H) + keys_of("a") + DOWN + extended_key(SCAN_HOME) + keys_of(" "));
  // Back in cell mode, a goes into (0, 0) although the cursor stood on that cell's lower half.
  // Down then moves a full row, and the blank typed at (0, 1) leaves the cursor at (1, 1).
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 7, 0}));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{1, 1}));
  EXPECT_EQ(status_row().find("piksel"), std::string::npos);
  // A block is of whole cells: Shift+arrows stretch it a cell at a time.
  run_afresh(extended_key(ALT_H) + shifted(SCAN_DOWN) + shifted(SCAN_DOWN));
  // Two presses reach row 2. Moving by pixels they would end in row 1.
  EXPECT_EQ(editor.state.block(), (Area{0, 0, 0, 2}));
}

// The line runs from pixel (0, 0) to pixel (3, 1). Its second pixel row is the lower half of the
// same row of cells, so two cells get an upper half, two a lower half, and row 1 stays blank.
TEST_F(ArtEditorScenario, InHalfBlockPixelsALineAndAFillWorkOnPixels) {
  run_afresh(extended_key(ALT_H) + extended_key(ALT_L) + repeated(3, RIGHT) + DOWN + keys_of("\r"));
  EXPECT_EQ(cell(0, 0), GREY_OVER_BLACK);
  EXPECT_EQ(cell(1, 0), GREY_OVER_BLACK);
  EXPECT_EQ(cell(2, 0), GREY_UNDER_BLACK);
  EXPECT_EQ(cell(3, 0), GREY_UNDER_BLACK);
  EXPECT_EQ(cell(4, 0), BLANK_ART_CELL);
  EXPECT_EQ(cell(0, 1), BLANK_ART_CELL);
  run_afresh(extended_key(ALT_H) + extended_key(ALT_L) + repeated(3, RIGHT) + DOWN + keys_of("\r\x1A"));
  EXPECT_EQ(editor.state.document, new_art_piece(NEW_ART_SIZE, "20260101")) << "the line is one step";

  // The black pixels round the one grey pixel, all of them, in red: one step.
  const std::vector<int> fill = extended_key(ALT_H) + keys_of(" ") + DOWN + RED + extended_key(ALT_F);
  // The fill starts on the black lower half of cell (0, 0). There it paints red under the grey
  // pixel; elsewhere both halves turn red, which is stored as a full block.
  run_afresh(fill);
  EXPECT_EQ(cell(0, 0), (ArtCell{220, 4, 7}));
  EXPECT_EQ(cell(1, 0), (ArtCell{219, 4, 0}));
  EXPECT_EQ(cell(79, 24), (ArtCell{219, 4, 0}));
  // One undo removes the fill and leaves the grey pixel, which was a step of its own.
  run_afresh(fill + keys_of("\x1A"));
  EXPECT_EQ(cell(79, 24), BLANK_ART_CELL);
  EXPECT_EQ(cell(0, 0), GREY_OVER_BLACK);
}

// These reports name no half, so the stroke takes the half the cursor was on. Down has put that on
// the lower one.
TEST_F(ArtEditorScenario, InHalfBlockPixelsADragPaintsTheCursorsHalf) {
  run_afresh(extended_key(ALT_H) + DOWN + mouse_report(MouseAction::PRESS, MouseButton::LEFT, 5, 3) +
      mouse_report(MouseAction::DRAG, MouseButton::LEFT, 8, 3) +
      mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 8, 3) + keys_of("\x1A"));
  EXPECT_EQ(editor.state.document, new_art_piece(NEW_ART_SIZE, "20260101")) << "the stroke is one step";
  // The same stroke again from a new piece, this time without the undo, to look at what it
  // painted: report columns 5 to 8 are cells 4 to 7.
  run_afresh(extended_key(ALT_H) + DOWN + mouse_report(MouseAction::PRESS, MouseButton::LEFT, 5, 3) +
      mouse_report(MouseAction::DRAG, MouseButton::LEFT, 8, 3) +
      mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 8, 3));
  for (int column = 4; column <= 7; ++column) EXPECT_EQ(cell(column, 2), GREY_UNDER_BLACK) << column;
  EXPECT_EQ(cell(8, 2), BLANK_ART_CELL);
}

// Where the face tells the half pointed at, a drag paints that half, not the cursor's.
TEST_F(ArtEditorScenario, InHalfBlockPixelsADragPaintsThePointedHalf) {
  constexpr auto PRESS = MouseAction::PRESS, DRAG = MouseAction::DRAG, RELEASE = MouseAction::RELEASE;
  // Hides the arrow key of the same name for this test; LEFT is the mouse button in the scripts
  // below.
  constexpr auto LEFT = MouseButton::LEFT;
  constexpr auto UPPER = CellHalf::UPPER, LOWER = CellHalf::LOWER;
  // The cursor stands on an upper half; the drag runs along lower halves.
  run_afresh(extended_key(ALT_H) + mouse_report(PRESS, LEFT, 5, 3, {}, LOWER) +
             mouse_report(DRAG, LEFT, 8, 3, {}, LOWER) + mouse_report(RELEASE, LEFT, 8, 3, {}, LOWER));
  for (int column = 4; column <= 7; ++column) EXPECT_EQ(cell(column, 2), GREY_UNDER_BLACK) << column;
  EXPECT_EQ(cell(8, 2), BLANK_ART_CELL);
  // Later pixels painted with Space would therefore go to the lower half, although the cursor
  // began on an upper one.
  EXPECT_TRUE(editor.state.art.cursor_lower) << "the cursor goes to the half pointed at";
  // Down from an upper half to the next cell's lower: every pixel between, in one step.
  run_afresh(extended_key(ALT_H) + mouse_report(PRESS, LEFT, 5, 3, {}, UPPER) +
             mouse_report(DRAG, LEFT, 5, 4, {}, LOWER) + mouse_report(RELEASE, LEFT, 5, 4, {}, LOWER));
  // The drag covers four pixels, two in each cell, so both cells become full blocks and not half
  // ones.
  EXPECT_EQ(cell(4, 2), (ArtCell{FULL_BLOCK, 7, 0}));
  EXPECT_EQ(cell(4, 3), (ArtCell{FULL_BLOCK, 7, 0}));
  run_afresh(extended_key(ALT_H) + mouse_report(PRESS, LEFT, 5, 3, {}, UPPER) +
             mouse_report(DRAG, LEFT, 5, 4, {}, LOWER) + mouse_report(RELEASE, LEFT, 5, 4, {}, LOWER) + keys_of("\x1A"));
  EXPECT_EQ(editor.state.document, new_art_piece(NEW_ART_SIZE, "20260101")) << "the stroke is one step";
  // Out of half-block pixels the half makes no difference.
  run_afresh(mouse_report(PRESS, LEFT, 5, 3, {}, LOWER) + mouse_report(DRAG, LEFT, 6, 3, {}, LOWER) +
             mouse_report(RELEASE, LEFT, 6, 3, {}, LOWER));
  // Nothing was typed in this run: the full block is the character a new editor draws with.
  EXPECT_EQ(cell(4, 2), (ArtCell{FULL_BLOCK, 7, 0}));
  EXPECT_EQ(cell(5, 2), (ArtCell{FULL_BLOCK, 7, 0}));
}

// The rows of the piece's first cells as '#' for the pen's full block, '.' blank.
std::vector<std::string> drawn_rows(const ArtPiece& piece, int columns, int rows) {
  // Whatever is neither the grey full block nor a blank becomes '?', so a half block or a wrong
  // colour fails the comparison and shows its place in the message.
  std::vector<std::string> lines;
  for (int row = 0; row < rows; ++row) {
    std::string line;
    for (int column = 0; column < columns; ++column)
      line += piece.at(column, row) == ArtCell{219, 7, 0} ? '#' : piece.at(column, row) == BLANK_ART_CELL ? '.' : '?';
    lines.push_back(line);
  }
  return lines;
}

// Six Rights and two Downs give a box 7 columns wide and 3 rows high. The outline and the filled
// ellipse differ in the middle row alone.
TEST_F(ArtEditorScenario, AltEAndAltIDrawEllipsesShownFirstEachOneStep) {
  struct Case {
    int key;
    std::vector<std::string> rows;
  };
  for (const Case& c : {Case{ALT_E, {".#####..", "#.....#.", ".#####..", "........"}},
                        Case{ALT_I, {".#####..", "#######.", ".#####..", "........"}}}) {
    SCOPED_TRACE(c.key);
    const std::vector<int> stretch = extended_key(c.key) + repeated(6, RIGHT) + repeated(2, DOWN);
    run_afresh(stretch);
    // Before Enter the piece itself is still blank; what has been drawn is on the screen only.
    EXPECT_EQ(drawn_rows(editor.state.document, 8, 4), drawn_rows(new_art_piece({8, 4}, ""), 8, 4));
    EXPECT_EQ(screen().cell(2, 1), (ScreenCell{219, 0x07})) << "the preview";
    // The box's corner lies outside the ellipse, so the screen shows the piece's own cell there.
    EXPECT_EQ(screen().cell(1, 1), cell_look(cell(0, 0)));
    EXPECT_NE(status_row().find(" NAD elipsa "), std::string::npos);
    run_afresh(stretch + keys_of("\r"));
    EXPECT_EQ(drawn_rows(editor.state.document, 8, 4), c.rows);
    EXPECT_EQ(editor.state.tool, nullptr);
    // Undo after Enter has to bring back the blank piece in one go, however many cells the ellipse
    // took.
    run_afresh(stretch + keys_of("\r\x1A"));
    EXPECT_EQ(editor.state.document, new_art_piece(NEW_ART_SIZE, "20260101"));
  }
}

// A cell is taller than it is wide, so a circle 9 cells wide is given 5 rows.
TEST_F(ArtEditorScenario, ShiftArrowsStretchAnEllipseAsACircleInCellsAndInPixels) {
  run_afresh(extended_key(ALT_E) + repeated(8, shifted(SCAN_RIGHT)) + keys_of("\r"));
  EXPECT_EQ(drawn_rows(editor.state.document, 10, 6),
            (std::vector<std::string>{"..#####...", "##.....##.", "#.......#.", "##.....##.", "..#####...",
                                      ".........."}));
  // In pixels as tall as wide: 5 x 5 pixels over three rows of cells.
  run_afresh(extended_key(ALT_H) + extended_key(ALT_E) + repeated(4, shifted(SCAN_RIGHT)) + keys_of("\r"));
  // The circle's pixel rows are .###., #...#, #...#, #...# and .###. with two of them to a row of
  // cells. Cell (0, 0) therefore has its lower half alone, (0, 1) both halves, and (1, 2) the
  // upper half of the last pixel row.
  EXPECT_EQ(cell(0, 0), GREY_UNDER_BLACK);
  EXPECT_EQ(cell(1, 0), GREY_OVER_BLACK);
  EXPECT_EQ(cell(0, 1), (ArtCell{219, 7, 0}));
  EXPECT_EQ(cell(2, 1), BLANK_ART_CELL);
  EXPECT_EQ(cell(0, 2), BLANK_ART_CELL);
  EXPECT_EQ(cell(1, 2), GREY_OVER_BLACK);
  EXPECT_EQ(cell(5, 0), BLANK_ART_CELL);
}

// With 80 columns the image of column c is column 79 - c: '>' at 0 appears at 79, turned into '<',
// and b at 1 appears at 78. The bottom row stays blank because a single Alt+M mirrors sideways
// only.
TEST_F(ArtEditorScenario, AltMMirrorsTypingAndTheToolsAboutTheCentreLines) {
  run_afresh(extended_key(ALT_M) + keys_of(">b"));
  EXPECT_EQ(cell(0, 0).code, '>');
  EXPECT_EQ(cell(79, 0).code, '<');
  EXPECT_EQ(cell(78, 0).code, 'b');
  EXPECT_EQ(cell(0, 24), BLANK_ART_CELL);
  EXPECT_NE(status_row().find(" NAD lustro| "), std::string::npos) << status_row();
  run_afresh(extended_key(ALT_M) + keys_of(">b\x1A"));
  // The undo takes b and its image together and leaves the pair typed before it.
  EXPECT_EQ(cell(78, 0), BLANK_ART_CELL) << "a character and its mirror image are one step";
  EXPECT_EQ(cell(79, 0).code, '<');

  // Twice: about both; a rectangle drawn in four corners, one step.
  const std::vector<int> four_ways = repeated(2, extended_key(ALT_M)) + extended_key(ALT_O) + repeated(2, RIGHT) + DOWN;
  run_afresh(four_ways);
  EXPECT_NE(status_row().find(" lustro+ "), std::string::npos);
  EXPECT_EQ(screen().cell(80, 24), (ScreenCell{219, 0x07})) << "the preview is mirrored: the piece's row 24";
  run_afresh(four_ways + keys_of("\r"));
  for (ArtPlace corner : {ArtPlace{0, 0}, ArtPlace{79, 0}, ArtPlace{0, 24}, ArtPlace{79, 24}, ArtPlace{77, 23}})
    EXPECT_EQ(cell(corner.column, corner.row), (ArtCell{219, 7, 0})) << corner.column << "," << corner.row;
  // The first column past the rectangle, to show that it has not been stretched towards its image.
  EXPECT_EQ(cell(3, 0), BLANK_ART_CELL);
  run_afresh(four_ways + keys_of("\r\x1A"));
  EXPECT_EQ(editor.state.document, new_art_piece(NEW_ART_SIZE, "20260101"));

  // A third time: no more.
  run_afresh(repeated(3, extended_key(ALT_M)) + keys_of("a"));
  EXPECT_EQ(cell(79, 0), BLANK_ART_CELL);
  EXPECT_EQ(status_row().find("lustro"), std::string::npos);
}

TEST_F(ArtEditorScenario, MirroredPixelsKeepTheOtherHalfOfTheirCell) {
  // The first Space paints the upper halves of columns 0 and 79 in grey. The cursor then goes to
  // the lower half of column 79, and the red pixel's image falls in column 0. In both cells the
  // red has to join the grey half already there.
  run_afresh(extended_key(ALT_M) + extended_key(ALT_H) + keys_of(" ") + repeated(79, RIGHT) + DOWN + RED + keys_of(" "));
  EXPECT_EQ(cell(0, 0), (ArtCell{220, 4, 7}));
  EXPECT_EQ(cell(79, 0), (ArtCell{220, 4, 7})) << "each pixel drawn on both sides";
}

TEST_F(ArtEditorScenario, EscWithNothingChangedEndsAtOnce) {
  ScriptRun result = run(keys_of("\x1b"));
  // The editor ended by itself. Had it still been waiting for a key, the script would have run dry
  // and set this flag.
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_FALSE(std::filesystem::exists("nowy.ans"));
}

struct EndCase {
  // Goes through test_name() like the names of the typing cases.
  const char* name;
  std::vector<int> answer;
  // First whether the answer ends the editor, then whether it leaves a file behind.
  bool ends, saved;
};

class EndOfAChangedPiece : public ArtEditorScenario, public ::testing::WithParamInterface<EndCase> {};

TEST_F(ArtEditorScenario, EscOnAChangedPieceAsksWhetherToSave) {
  // The script stops with the question unanswered, so the status row still shows it when the test
  // looks.
  run(keys_of("a\x1b"));
  EXPECT_NE(status_row().find("Zapisac zmiany? (t)ak / (n)ie"), std::string::npos);
}

// A script that runs out means the editor was still waiting: after Esc back in the piece, after x
// still at the question. Neither may write the file.
TEST_P(EndOfAChangedPiece, EndsOrGoesOnAsAnswered) {
  ScriptRun result = run(keys_of("a\x1b") + GetParam().answer);
  EXPECT_EQ(!result.ran_out_of_keys, GetParam().ends);
  EXPECT_EQ(std::filesystem::exists("nowy.ans"), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Answers, EndOfAChangedPiece,
                         ::testing::Values(EndCase{"yes", keys_of("t"), true, true},
                                           EndCase{"no", keys_of("n"), true, false},
                                           EndCase{"Esc goes back", keys_of("\x1b"), false, false},
                                           EndCase{"other keys wait", keys_of("x"), false, false}),
                         [](const auto& info) { return test_name(info.param.name); });

// The file is compared byte for byte with what write_art() makes of the same piece, and then read
// back, so that both the writing and the content are held to.
TEST_F(ArtEditorScenario, CtrlSWritesThePieceAsTheConverterWritesItAndTheMarkGoes) {
  run(keys_of("Hej") + keys_of("\x13"));
  ASSERT_TRUE(std::filesystem::exists("nowy.ans"));
  std::vector<unsigned char> bytes = read_bytes("nowy.ans");
  Diagnostics diagnostics;
  EXPECT_EQ(bytes, write_art(Format::ANSI, editor.state.document, diagnostics));
  ArtPiece read = read_art(Format::ANSI, bytes, diagnostics);
  EXPECT_EQ(read.cells, editor.state.document.cells);
  EXPECT_EQ(read.sauce.date, "20260101");
  // Without the star the piece counts as saved.
  EXPECT_EQ(status_row().find("nowy.ans*"), std::string::npos);
  EXPECT_NE(status_row().find("Zapisano"), std::string::npos);
}

// The file keeps its old content and the editor keeps the typed a, so a failed save loses nothing
// on either side.
TEST_F(ArtEditorScenario, AFileThatMayNotBeWrittenIsNotReplacedAndTheFailureShows) {
  write_bytes("nowy.ans", {'x'});
  // Renaming a new file over an old one asks for write permission on the folder, not on the file,
  // so the read-only mode has to be respected by the editor itself.
  chmod("nowy.ans", 0444);
  run(keys_of("a\x13"));
  EXPECT_EQ(read_bytes("nowy.ans"), std::vector<unsigned char>{'x'});
  EXPECT_NE(status_row().find("Nie zapisano"), std::string::npos);
  EXPECT_EQ(cell(0, 0).code, 'a');
  // Still modified, for the change exists in no file.
  EXPECT_TRUE(editor.state.picture_modified);
}

TEST_F(ArtEditorScenario, SaveAsTakesAnotherNameAndTheFormatItNames) {
  // The question offers the present name, nowy.ans; eight Backspaces clear its eight characters.
  std::vector<int> clear_name = repeated(8, keys_of("\b"));
  run(keys_of("a") + extended_key(ALT_A) + clear_name + keys_of("inny.XB\r"));
  ASSERT_TRUE(std::filesystem::exists("inny.XB"));
  std::vector<unsigned char> bytes = read_bytes("inny.XB");
  // The contents decide here, not the name: the ending .XB in capitals must have chosen the format
  // as well.
  EXPECT_EQ(format_of_contents(bytes), Format::XBIN);
  // Name and format change together; a new name with the old format would put ANSI into a file
  // named as XBin.
  EXPECT_EQ(editor.path, "inny.XB");
  EXPECT_EQ(editor.format, Format::XBIN);
  EXPECT_FALSE(std::filesystem::exists("nowy.ans"));
}

// The ending names no art format, so nothing is written, the piece keeps its old name, and the
// status row lists endings that would do.
TEST_F(ArtEditorScenario, SaveAsRefusesANameOfNoArtFormat) {
  run(keys_of("a") + extended_key(ALT_A) + repeated(8, keys_of("\b")) + keys_of("obraz.rsn\r"));
  EXPECT_FALSE(std::filesystem::exists("obraz.rsn"));
  EXPECT_EQ(editor.path, "nowy.ans");
  EXPECT_NE(status_row().find(".ans, .xb"), std::string::npos);
}

TEST_F(ArtEditorScenario, TheSauceDialogSetsTitleAuthorGroupAndIce) {
  editor.state.document.sauce.title = "Stary";
  // The old title has five letters, which the five Backspaces clear. Enter ends each of the three
  // fields; the question about iCE colours takes t without Enter, and Ctrl+S then saves.
  run(extended_key(ALT_S) + repeated(5, keys_of("\b")) + keys_of("Nowy\rOla\rACiD\rt") + keys_of("\x13"));
  const SauceRecord& record = editor.state.document.sauce;
  EXPECT_EQ(record.title, "Nowy");
  EXPECT_EQ(record.author, "Ola");
  EXPECT_EQ(record.group, "ACiD");
  EXPECT_TRUE(editor.state.document.ice_colours);
  Diagnostics diagnostics;
  // Read back from the file, so the record and the iCE flag have to survive the writing as well.
  ArtPiece read = read_art(Format::ANSI, read_bytes("nowy.ans"), diagnostics);
  EXPECT_EQ(read.sauce.title, "Nowy");
  EXPECT_TRUE(read.ice_colours);
}

// Esc comes in the second field, after the title was already entered; that title must be thrown
// away too.
TEST_F(ArtEditorScenario, EscInTheSauceDialogLeavesTheRecord) {
  run(extended_key(ALT_S) + keys_of("Nowy\rOla\x1b"));
  // A new piece's record is empty but for its date, so the expected one needs the date set by
  // hand.
  SauceRecord untouched;
  untouched.date = "20260101";
  EXPECT_EQ(editor.state.document.sauce, untouched);
  EXPECT_FALSE(editor.state.picture_modified);
}

TEST_F(ArtEditorScenario, TheHelpListsEveryKeyOverItsPagesAndAKeyOnTheLastClosesIt) {
  // A line break after each row keeps a search from matching text that runs from the end of one
  // row into the next.
  auto shown = [this] {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += screen_text(1, row, 80) + "\n";
    return text;
  };
  // At 80 x 25 two columns hold 44 lines: the rest is on a second page.
  run(extended_key(ALT_Q));
  std::string first = shown();
  EXPECT_NE(first.find("Klawisze edytora grafiki 1/2"), std::string::npos) << first;
  EXPECT_NE(first.find("Ctrl+F1-F10"), std::string::npos);
  EXPECT_NE(first.find("Shift+\x18 \x19 \x1b \x1a"), std::string::npos);
  EXPECT_NE(first.find("\xC8\xCD"), std::string::npos) << "the box's bottom edge is on the screen";
  // An ordinary letter turns the page and is not typed into the piece.
  run(extended_key(ALT_Q) + keys_of("b"));
  std::string second = shown();
  EXPECT_NE(second.find("Klawisze edytora grafiki 2/2"), std::string::npos) << second;
  // The blanks round the label keep a short key from being found inside a longer one. A line may
  // stand on either page.
  for (const ArtHelpLine& line : art_help_lines())
    EXPECT_TRUE(first.find(" " + line.keys + " ") != std::string::npos ||
                second.find(" " + line.keys + " ") != std::string::npos)
        << line.keys;
  // b turns to the second page and c closes the help from it. Cell (0, 0) stays blank, so neither
  // was typed.
  run(extended_key(ALT_Q) + keys_of("bc"));
  EXPECT_EQ(cell(0, 0), BLANK_ART_CELL) << "the keys that turn the pages and close the help do nothing else";
  EXPECT_EQ(screen_text(1, 1, 10).find("Klawisze"), std::string::npos);
  run(extended_key(ALT_Q) + keys_of("\x1b") + keys_of("d"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'d', 7, 0})) << "Esc closes the help from its first page";
}

TEST_F(ArtEditorScenario, MouseReportsAreAskedForWhileTheEditorRuns) {
  run(keys_of("a"));
  // One request when the editor starts and one to end it when it leaves.
  EXPECT_EQ(face->mouse_requests, (std::vector<bool>{true, false}));
  // The editor uses Ctrl+Z for undo, so while it runs the key must arrive as input instead of
  // suspending the program; afterwards it has to be given back.
  EXPECT_FALSE(face->suspend_key_taken) << "Ctrl+Z suspends again after the editor";
}

// --- the screen at other sizes --------------------------------------------------

TEST_F(ArtEditorScenario, TheViewFollowsTheCursorDownATallPiece) {
  editor.state.document = patterned_piece(80, 200);
  // The last of the 25 rows is the status row, which leaves 24 for the piece: with row 199 at the
  // bottom the top one is 199 - 23 = 176.
  run(extended_key(SCAN_CTRL_END));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{0, 199}));
  EXPECT_EQ(editor.state.viewport.top, 176);
  EXPECT_EQ(screen().cell(1, 24), cell_look(cell(0, 199)));
  EXPECT_EQ(status_row().substr(0, 6), "1,200 ");
  // Page Up moves cursor and view by 24 rows alike, 199 to 175 and 176 to 152, so the cursor stays
  // on the same row of the screen.
  run(extended_key(SCAN_CTRL_END) + extended_key(SCAN_PAGE_UP));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{0, 175}));
  EXPECT_EQ(screen().cell(1, 1), cell_look(cell(0, 152)));
  // Goes on from row 175, where two Page Downs would pass the end of the piece; the cursor has to
  // stop at its last row before Ctrl+Home takes it back.
  run(extended_key(SCAN_PAGE_DOWN) + extended_key(SCAN_PAGE_DOWN) + extended_key(SCAN_CTRL_HOME));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{0, 0}));
  EXPECT_EQ(screen().cell(1, 1), cell_look(cell(0, 0)));
}

TEST_F(ArtEditorScenario, TheViewGoesSidewaysOverAWidePiece) {
  editor.state.document = patterned_piece(200, 30);
  run(extended_key(SCAN_END));
  // The last column, 199, stands at the right edge of an 80 column view, so the first one shown is
  // 199 - 79 = 120.
  EXPECT_EQ(editor.state.viewport.left, 120);
  EXPECT_EQ(screen().cell(80, 1), cell_look(cell(199, 0)));
  EXPECT_EQ(screen().cell(1, 1), cell_look(cell(120, 0)));
}

TEST_F(ArtEditorScenario, AWiderTerminalShowsThePaletteAndClicksChooseColours) {
  // The palette has one colour to a row, with colour 0 in row 1. The left click in row 5 chooses
  // foreground 4 and the right click in row 3 background 2.
  run(mouse_report(MouseAction::PRESS, MouseButton::LEFT, 84, 5) +
          mouse_report(MouseAction::PRESS, MouseButton::RIGHT, 84, 3) + keys_of("a"),
      120, 40);
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 4, 2}));
  EXPECT_EQ(screen().rows(), 40);
  EXPECT_EQ(screen().cell(82, 5).code, 16) << "the foreground's marker";
  EXPECT_EQ(screen().cell(85, 3).code, 17) << "the background's marker";
  EXPECT_EQ(screen().cell(83, 10), (ScreenCell{219, 9}));
  // The piece has 25 rows and the screen 40, so row 26 is the first that shows no cell of it. It
  // is filled with a character of its own to mark the edge.
  EXPECT_EQ(screen().cell(1, 26).code, 250) << "below the piece";
  EXPECT_EQ(status_row().substr(0, 4), "2,1 ");
  EXPECT_NE(status_row().find("nowy.ans*"), std::string::npos);
}

TEST_F(ArtEditorScenario, TheScreenFollowsAResize) {
  // The resize comes between two typed letters, so b has to be drawn on the new screen and the
  // status row has to move down to row 30.
  run(keys_of("a") + std::vector<int>{script_resize(100, 30)} + keys_of("b"));
  EXPECT_EQ(screen().columns(), 100);
  EXPECT_EQ(screen().rows(), 30);
  EXPECT_EQ(screen_text(1, 30, 4), "3,1 ");
  EXPECT_EQ(screen().cell(2, 1).code, 'b');
}

// In a piece of code page 437 the same key is dropped, as a typing case shows. Here the piece's
// own code page has the letter and its code is kept.
TEST_F(ArtEditorScenario, ThePiecesCodePageAndIceColoursHoldForTheScreen) {
  editor.state.document.code_page = CodePage::CP852;
  run(keys_of("\xA5"));
  EXPECT_EQ(cell(0, 0).code, 0xA5);
  EXPECT_EQ(screen().mode().code_page, CodePage::CP852);
}

// --- the mouse --------------------------------------------------------------------

TEST_F(ArtEditorScenario, AClickMovesTheCursorAndADragPaintsOneStep) {
  run(extended_key(SCAN_F1 + 3) + mouse_report(MouseAction::PRESS, MouseButton::LEFT, 5, 3) +
      mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 5, 3));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{4, 2}));
  EXPECT_EQ(cell(4, 2), BLANK_ART_CELL);
  run(extended_key(SCAN_F1 + 3) + mouse_report(MouseAction::PRESS, MouseButton::LEFT, 5, 3) +
      mouse_report(MouseAction::DRAG, MouseButton::LEFT, 8, 3) +
      mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 8, 3));
  EXPECT_EQ(row_text(2, 9), "....\xDB\xDB\xDB\xDB.");
  EXPECT_EQ(cell(5, 2), (ArtCell{219, 7, 0}));
}

// The stroke goes over five cells of different letters and colours, and one undo has to bring each
// of them back.
TEST_F(ArtEditorScenario, TheRightButtonPaintsBlanksAndAStrokeIsOneUndoStep) {
  editor.state.document = patterned_piece(80, 25);
  const ArtPiece before = editor.state.document;
  run(mouse_report(MouseAction::PRESS, MouseButton::RIGHT, 2, 2) +
      mouse_report(MouseAction::DRAG, MouseButton::RIGHT, 2, 6) +
      mouse_report(MouseAction::RELEASE, MouseButton::RIGHT, 2, 6));
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(cell(1, row), BLANK_ART_CELL);
  run(keys_of("\x1A"));
  EXPECT_EQ(editor.state.document, before);
}

// --- brushes, rows and columns, colours, stamps ----------------------------------

constexpr int ALT_1 = 120, ALT_0 = 129, ALT_G = 34, ALT_U = 22, ALT_Y = 21, ALT_T = 20, ALT_R = 19, ALT_W = 17,
              ALT_Z = 44;
// Alt with an arrow: Up and Down work on rows, Left and Right on columns.
constexpr int SCAN_ALT_UP = 152, SCAN_ALT_DOWN = 160, SCAN_ALT_LEFT = 155, SCAN_ALT_RIGHT = 157;
const std::vector<int> UNDO = keys_of("\x1A"), REDO = keys_of("\x19");

TEST_F(ArtEditorScenario, AltDigitsSizeTheBrushAltZeroRoundsItAndAltUPaintsItInOneStep) {
  // 'x' typed at the top left is the brush; the cursor then goes to (3, 3).
  run(keys_of("x") + repeated(3, DOWN) + repeated(2, RIGHT) + extended_key(ALT_1 + 4) + extended_key(ALT_U));
  EXPECT_EQ(row_text(0, 7), "x......");
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(row_text(row, 7), ".xxxxx.") << row;
  EXPECT_EQ(row_text(6, 7), ".......");
  EXPECT_NE(status_row().find(" P5 "), std::string::npos) << status_row();
  run(UNDO + extended_key(ALT_0) + extended_key(ALT_U));
  // The round brush loses the corners of the square: 3 cells in its first and last row, the full 5
  // in the middle.
  EXPECT_EQ(row_text(1, 7), "..xxx..");
  EXPECT_EQ(row_text(3, 7), ".xxxxx.");
  EXPECT_EQ(row_text(5, 7), "..xxx..");
  EXPECT_NE(status_row().find(" P5o "), std::string::npos) << status_row();
  run(UNDO);
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(row_text(row, 7), ".......") << "one step";
}

TEST_F(ArtEditorScenario, TheShadeBrushStepsUpWithAltUAndBackWithAltYAStepEach) {
  // Three presses take the blank cell through 176 and 177 to 178, each press a step of its own.
  run(extended_key(ALT_G) + repeated(3, extended_key(ALT_U)));
  EXPECT_EQ(cell(0, 0), (ArtCell{178, 7, 0}));
  EXPECT_NE(status_row().find(" P1 cien "), std::string::npos) << status_row();
  run(extended_key(ALT_Y));
  EXPECT_EQ(cell(0, 0), (ArtCell{177, 7, 0}));
  run(UNDO);
  EXPECT_EQ(cell(0, 0), (ArtCell{178, 7, 0}));
  // The undos go back over the second and third Alt+U, leaving one step done.
  run(UNDO + UNDO);
  EXPECT_EQ(cell(0, 0), (ArtCell{176, 7, 0}));
  // The first Alt+Y turns 176 into a blank and is a step; the other two find nothing to lower. One
  // step from before and this one make the two counted below.
  run(repeated(2, extended_key(ALT_Y)) + extended_key(ALT_Y));
  EXPECT_EQ(cell(0, 0), BLANK_ART_CELL) << "a blank stays blank";
  EXPECT_EQ(editor.state.history.steps_done(), 2u) << "the Alt+Y that changed nothing is no step";
}

TEST_F(ArtEditorScenario, AShadeStrokeStepsEachCellOnceAndTheRightButtonTakesItBack) {
  // A brush 3 across dragged from (4, 2) to (7, 2): rows 1-3 of columns 3-8,
  // each cell light however often the brush passed it.
  const std::vector<int> stroke = mouse_report(MouseAction::PRESS, MouseButton::LEFT, 5, 3) +
                                  mouse_report(MouseAction::DRAG, MouseButton::LEFT, 6, 3) +
                                  mouse_report(MouseAction::DRAG, MouseButton::LEFT, 8, 3) +
                                  mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 8, 3);
  // Alt+3 makes the brush three cells across. Its squares at neighbouring places overlap, so
  // without a memory of the cells already stepped in this stroke some would come out darker than
  // others.
  run(extended_key(ALT_G) + extended_key(ALT_1 + 2) + stroke);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(row_text(row, 10), "...\xB0\xB0\xB0\xB0\xB0\xB0.") << row;
  EXPECT_EQ(row_text(0, 10), "..........");
  // Brush kind and size stay from the run before, so the same mouse reports are enough.
  run(stroke);
  EXPECT_EQ(row_text(2, 10), "...\xB1\xB1\xB1\xB1\xB1\xB1.") << "a second stroke steps once more";
  run(mouse_report(MouseAction::PRESS, MouseButton::RIGHT, 5, 3) +
      mouse_report(MouseAction::DRAG, MouseButton::RIGHT, 8, 3) +
      mouse_report(MouseAction::RELEASE, MouseButton::RIGHT, 8, 3));
  EXPECT_EQ(row_text(2, 10), "...\xB0\xB0\xB0\xB0\xB0\xB0.");
  // Three strokes were made, and two undos lead back to the state after the first.
  run(UNDO + UNDO);
  EXPECT_EQ(row_text(2, 10), "...\xB0\xB0\xB0\xB0\xB0\xB0.") << "each stroke one step";
}

TEST_F(ArtEditorScenario, TheColourBrushKeepsCharactersAndTheCharacterBrushKeepsColours) {
  // Alt+G goes on to the next kind of brush: one press gave the shade brush, two give the one for
  // colours. The a keeps its letter and takes foreground 8.
  run(keys_of("abc") + extended_key(SCAN_HOME) + extended_key(SCAN_CTRL_UP) + repeated(2, extended_key(ALT_G)) +
      extended_key(ALT_U));
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 8, 0}));
  EXPECT_NE(status_row().find(" P1 kolor "), std::string::npos) << status_row();
  // A third press gives the character brush. The current foreground is still 8, yet the cell keeps
  // its 7 and takes only the c.
  run(RIGHT + extended_key(ALT_G) + extended_key(ALT_U));
  EXPECT_EQ(cell(1, 0), (ArtCell{'c', 7, 0})) << "the last character typed, in the cell's colours";
  run(UNDO);
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 7, 0}));
}

TEST_F(ArtEditorScenario, SymmetryLeavesRowsColumnsAndTheSizeUnmirrored) {
  // Mirrored, a row put in would write each cell's image over the cell
  // across the centre line.
  run(keys_of("abc\rdef") + extended_key(ALT_M) + extended_key(SCAN_ALT_DOWN) + extended_key(SCAN_ALT_RIGHT));
  EXPECT_EQ(editor.state.document.rows, 26);
  EXPECT_EQ(editor.state.document.columns, 81);
  EXPECT_EQ(row_text(0, 5), "abc..");
  EXPECT_EQ(row_text(2, 5), "def..");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(cell(80, row), BLANK_ART_CELL) << row;
  run(UNDO + UNDO);
  EXPECT_EQ(editor.state.document.rows, 25);
  EXPECT_EQ(row_text(1, 4), "def.");
}

// A row or column goes in at the cursor, and what stood there moves down or right; taking out
// removes the one under the cursor. The undos at the end run back through these changes of size in
// order.
TEST_F(ArtEditorScenario, AltArrowsPutRowsAndColumnsInAndTakeThemOutAStepEach) {
  run(keys_of("abc\rdef") + extended_key(SCAN_ALT_DOWN));
  EXPECT_EQ(editor.state.document.rows, 26);
  EXPECT_EQ(row_text(1, 4), "....");
  EXPECT_EQ(row_text(2, 4), "def.");
  run(UNDO);
  EXPECT_EQ(editor.state.document.rows, 25);
  EXPECT_EQ(row_text(1, 4), "def.");
  // The cursor is still on row 1, so def goes and abc stays.
  run(extended_key(SCAN_ALT_UP));
  EXPECT_EQ(editor.state.document.rows, 24);
  EXPECT_EQ(row_text(1, 4), "....");
  EXPECT_EQ(row_text(0, 4), "abc.");
  // From column 1 a blank column pushes b and c to the right.
  run(extended_key(SCAN_UP) + extended_key(SCAN_HOME) + RIGHT + extended_key(SCAN_ALT_RIGHT));
  EXPECT_EQ(editor.state.document.columns, 81);
  EXPECT_EQ(row_text(0, 5), "a.bc.");
  // The first Alt+Left takes that blank column out again. Right then puts the cursor on c, which
  // the second one removes.
  run(extended_key(SCAN_ALT_LEFT) + RIGHT + extended_key(SCAN_ALT_LEFT));
  EXPECT_EQ(editor.state.document.columns, 79);
  EXPECT_EQ(row_text(0, 5), "ab...");
  run(UNDO + UNDO);
  EXPECT_EQ(editor.state.document.columns, 81);
  EXPECT_EQ(row_text(0, 5), "a.bc.");
  // Two more undos take back the column put in and the row taken out, which brings def back.
  run(repeated(2, UNDO));
  EXPECT_EQ(editor.state.document.columns, 80);
  EXPECT_EQ(editor.state.document.rows, 25);
  EXPECT_EQ(row_text(0, 4), "abc.");
  EXPECT_EQ(row_text(1, 4), "def.");
}

// The cursor stood in the column that goes. It has to move to column 78, or z would be typed
// outside the piece.
TEST_F(ArtEditorScenario, TakingOutTheLastColumnKeepsTheCursorInThePiece) {
  run(extended_key(SCAN_END) + extended_key(SCAN_ALT_LEFT) + keys_of("z"));
  EXPECT_EQ(editor.state.document.columns, 79);
  EXPECT_EQ(cell(78, 0).code, 'z');
}

TEST_F(ArtEditorScenario, TheSizeDialogGrowsAtOnceAndAsksBeforeItCuts) {
  // Four Backspaces clear a number of up to four digits, enough for the largest width, 1000.
  const std::vector<int> clear = repeated(4, keys_of("\b"));
  // 100 columns, then Enter alone to keep the number of rows offered. Nothing is lost by growing,
  // so no question follows.
  run(keys_of("a") + extended_key(ALT_Z) + clear + keys_of("100\r\r"));
  EXPECT_EQ(editor.state.document.columns, 100);
  EXPECT_EQ(editor.state.document.rows, 25);
  // The script ends at the question whether to cut, and the piece is still whole when the next run
  // starts.
  run(extended_key(ALT_Z) + clear + keys_of("40\r") + clear + keys_of("10\r"));
  EXPECT_NE(status_row().find("Obci"), std::string::npos) << status_row();
  run(extended_key(ALT_Z) + clear + keys_of("40\r") + clear + keys_of("10\rn"));
  EXPECT_EQ(editor.state.document.columns, 100) << "not cut";
  run(extended_key(ALT_Z) + clear + keys_of("40\r") + clear + keys_of("10\rt"));
  EXPECT_EQ(editor.state.document.columns, 40);
  EXPECT_EQ(editor.state.document.rows, 10);
  EXPECT_EQ(cell(0, 0).code, 'a');
  // The unanswered and the refused cut left no steps, so two undos are enough to pass back over
  // the cut and the growth.
  run(UNDO);
  EXPECT_EQ(editor.state.document.columns, 100);
  run(UNDO);
  EXPECT_EQ(editor.state.document.columns, 80);
  run(extended_key(ALT_Z) + clear + keys_of("1001\r"));
  EXPECT_NE(status_row().find("od 1 do 1000"), std::string::npos) << status_row();
  EXPECT_EQ(editor.state.document.columns, 80);
}

TEST_F(ArtEditorScenario, AltRReplacesAColourInTheWholePieceOrTheBlock) {
  // a b in 7, c in 8; then the foreground 7 becomes 12 everywhere.
  run(keys_of("ab") + extended_key(SCAN_CTRL_UP) + keys_of("c") + extended_key(SCAN_HOME) + extended_key(ALT_R) +
      keys_of("z\r\r\b12\r"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 12, 0}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 12, 0}));
  EXPECT_EQ(cell(2, 0), (ArtCell{'c', 8, 0}));
  run(UNDO);
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 7, 0})) << "one step";
  // In a block of a and b only: their background 0 becomes 3.
  run(shifted(SCAN_RIGHT) + extended_key(ALT_R) + keys_of("t\r\r\b3\r"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 7, 3}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 7, 3}));
  EXPECT_EQ(cell(2, 0), (ArtCell{'c', 8, 0}));
  EXPECT_EQ(editor.state.tool, &BLOCK_TOOL) << "the block stays";
  // Background 9 needs iCE colours, which this piece lacks, so the 3 from the last change stays.
  run(extended_key(ALT_R) + keys_of("t\r\r\b9\r"));
  EXPECT_EQ(cell(0, 0).background, 3) << "no bright background without iCE colours";
}

TEST_F(ArtEditorScenario, AWrongAnswerToWhichColourSaysSoAndChangesNothing) {
  run(keys_of("a") + extended_key(ALT_R) + keys_of("x\r"));
  EXPECT_NE(status_row().find("Odpowiedz z albo t"), std::string::npos) << status_row();
  EXPECT_EQ(cell(0, 0), (ArtCell{'a', 7, 0}));
}

// Symmetry, a round brush of five, the shade brush and transparent stamps are turned on at once so
// that their names crowd the row. The name of the file has to give way before the help key does.
TEST_F(ArtEditorScenario, ACrowdedStatusRowKeepsABlankBeforeTheHelpKey) {
  run(extended_key(ALT_M) + extended_key(ALT_1 + 4) + extended_key(ALT_0) + extended_key(ALT_G) +
      extended_key(ALT_T));
  const std::string row = status_row();
  EXPECT_NE(row.find("lustro|"), std::string::npos) << row;
  EXPECT_EQ(row.substr(row.size() - 13), " Alt+Q pomoc ") << row;
}

TEST_F(ArtEditorScenario, AltWMasksTheBlockToTheColoursUnderTheCursor) {
  // a c in 7, b d in 8: the block from a over all four, masked to 7.
  const std::vector<int> typed = keys_of("a") + extended_key(SCAN_CTRL_UP) + keys_of("b") +
                                 extended_key(SCAN_CTRL_DOWN) + keys_of("c") + extended_key(SCAN_CTRL_UP) +
                                 keys_of("d") + extended_key(SCAN_HOME);
  // Alt+W comes before the block is marked and takes the colours of the cell under the cursor, 7
  // on 0. The block spans four cells, but just a and c have those colours; b and d come into the
  // clipboard as blanks.
  run(typed + extended_key(ALT_W) + repeated(3, shifted(SCAN_RIGHT)) + extended_key(ALT_C));
  EXPECT_EQ(editor.state.clipboard.cells,
            (std::vector<ArtCell>{{'a', 7, 0}, BLANK_ART_CELL, {'c', 7, 0}, BLANK_ART_CELL}));
  EXPECT_EQ(attr_at(2, 1), 0x08) << "b is left out, shown as it is";
  EXPECT_NE(attr_at(1, 1), 0x07) << "a shows marked";
  run(extended_key(SCAN_DELETE));
  EXPECT_EQ(row_text(0, 4), ".b.d");
  // The fill uses the last character typed and the current colour, d in 8, and puts it where the
  // mask lets it: into a and c.
  run(UNDO + extended_key(SCAN_HOME) + extended_key(ALT_W) + repeated(3, shifted(SCAN_RIGHT)) +
      extended_key(ALT_F));
  EXPECT_EQ(cell(0, 0), (ArtCell{'d', 8, 0}));
  EXPECT_EQ(cell(2, 0), (ArtCell{'d', 8, 0}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'b', 8, 0}));
  // The mask is now taken from b, so of the cells b, c and d the cut takes the two in colour 8.
  run(UNDO + extended_key(SCAN_HOME) + RIGHT + extended_key(ALT_W) +
      repeated(2, shifted(SCAN_RIGHT)) + extended_key(ALT_X));
  EXPECT_EQ(row_text(0, 4), "a.c.") << "the cut takes b and d, the mask's colour 8";
  run(extended_key(SCAN_HOME) + repeated(3, shifted(SCAN_RIGHT)) + extended_key(ALT_C));
  EXPECT_EQ(editor.state.clipboard.cells[0], (ArtCell{'a', 7, 0})) << "a block after the cut has no mask";
}

TEST_F(ArtEditorScenario, TransparentStampsLeaveWhatIsUnderTheirBlackCells) {
  // Right leaves the cell between a and b blank, so the copied block is three cells wide with a
  // hole in the middle. The row xyz under it shows what the hole does.
  const std::vector<int> copied = keys_of("a") + RIGHT + keys_of("b") + extended_key(SCAN_HOME) +
                                  repeated(2, shifted(SCAN_RIGHT)) + extended_key(ALT_C) + keys_of("\x1b") +
                                  extended_key(SCAN_HOME) + extended_key(SCAN_DOWN) + keys_of("xyz") + extended_key(SCAN_HOME);
  run(copied + extended_key(ALT_V) + keys_of("\r\x1b"));
  // Stamped the ordinary way, the hole blanks the y.
  EXPECT_EQ(row_text(1, 3), "a.b");
  EXPECT_EQ(status_row().find("przezr."), std::string::npos);
  // The same paste over the restored xyz with Alt+T on; now the y shows through the hole, first in
  // the preview and then in the piece.
  run(UNDO + extended_key(ALT_T) + extended_key(ALT_V));
  EXPECT_EQ(code_at(2, 2), 'y') << "the floating paste shows what it will leave";
  EXPECT_NE(status_row().find("przezr."), std::string::npos) << status_row();
  run(keys_of("\r\x1b"));
  EXPECT_EQ(row_text(1, 3), "ayb");
  run(UNDO);
  EXPECT_EQ(row_text(1, 3), "xyz") << "one step";
}

// --- the recovery copy ----------------------------------------------------------

ArtPiece read_xbin_file(const std::string& path) {
  // Complaints of the reader are dropped; the tests look at the piece itself.
  Diagnostics diagnostics;
  return read_art(Format::XBIN, read_bytes(path), diagnostics);
}

TEST_F(ArtEditorScenario, AChangedPieceGetsTheTimedCopyAsXBinWithEverythingKept) {
  // Larger than the screen, with iCE colours and a title, so a copy made from the view or without
  // the record would be noticed.
  editor.state.document = patterned_piece(120, 40);
  editor.state.document.ice_colours = true;
  editor.state.document.sauce.title = "Tytul";
  // SCRIPT_NO_KEY is a wait that passes without a key. The copy is looked for after it, with
  // another letter typed to show that the editor goes on.
  run(keys_of("a") + std::vector<int>{SCRIPT_NO_KEY} + keys_of("b"));
  ASSERT_TRUE(std::filesystem::exists("odzysk.xb"));
  ArtPiece copy = read_xbin_file("odzysk.xb");
  EXPECT_EQ(copy.at(0, 0).code, 'a');
  EXPECT_EQ(copy.cells.size(), editor.state.document.cells.size());
  EXPECT_TRUE(copy.ice_colours);
  EXPECT_EQ(copy.sauce.title, "Tytul");
}

// Moving the cursor leaves the piece as it was, so the same wait writes nothing.
TEST_F(ArtEditorScenario, AnUnchangedPieceGetsNoCopy) {
  run(extended_key(SCAN_DOWN) + std::vector<int>{SCRIPT_NO_KEY} + extended_key(SCAN_DOWN));
  EXPECT_FALSE(std::filesystem::exists("odzysk.xb"));
}

TEST_F(ArtEditorScenario, ACopyOfAnotherRunIsNeverReplacedAndSavingRemovesTheRunsOwn) {
  // Stands for a copy some other run left behind. It is the only copy of that work, so this run
  // has to choose the next free name.
  write_bytes("odzysk.xb", {'x'});
  run(keys_of("a") + std::vector<int>{SCRIPT_NO_KEY} + keys_of("b"));
  EXPECT_EQ(read_bytes("odzysk.xb"), std::vector<unsigned char>{'x'});
  ASSERT_TRUE(std::filesystem::exists("odzysk1.xb"));
  // The same editor goes on, so odzysk1.xb still counts as its own and goes once the piece is
  // saved under its real name.
  run(keys_of("\x13"));
  EXPECT_FALSE(std::filesystem::exists("odzysk1.xb"));
  EXPECT_TRUE(std::filesystem::exists("nowy.ans"));
}

TEST_F(ArtEditorScenario, ASignalLeavesTheChangedPieceInItsCopyAndNamesIt) {
  ScriptRun result = run(keys_of("Hej") + std::vector<int>{script_signal(SIGHUP)});
  // 128 plus the signal's number is the exit code shells use for a program ended by a signal.
  EXPECT_EQ(result.exit.code, 128 + SIGHUP);
  EXPECT_NE(result.exit.notice.find("odzysk.xb"), std::string::npos) << result.exit.notice;
  // The last letter typed before the signal is in the copy, so it was written on the way out and
  // not at some earlier wait.
  EXPECT_EQ(read_xbin_file("odzysk.xb").at(2, 0).code, 'j');
}

// --- the mouse with a tool ---------------------------------------------------------

TEST_F(ArtEditorScenario, WithALineArmedTheMouseDrawsIt) {
  // Pressed at cell (2, 4) and dragged to (5, 4): the press sets one end of the line and the
  // release draws it, as Enter does from the keyboard, and puts the tool away.
  run(extended_key(SCAN_F1 + 2) + keys_of("\b") + extended_key(ALT_L) +
      mouse_report(MouseAction::PRESS, MouseButton::LEFT, 3, 5) +
      mouse_report(MouseAction::DRAG, MouseButton::LEFT, 6, 5) +
      mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 6, 5));
  EXPECT_EQ(row_text(4, 7), "..\xB2\xB2\xB2\xB2.");
  EXPECT_EQ(editor.state.tool, nullptr);
}

// --- big letters -------------------------------------------------------------------

constexpr int ALT_D = 32, ALT_N = 49;

// Alt+N's question answered with a name in place of the one it offers.
std::vector<int> font_named(const std::string& name) {
  // Forty Backspaces clear an offered name of up to that length; the ones left over find an empty
  // field.
  return extended_key(ALT_N) + repeated(40, keys_of("\b")) + keys_of(name + "\r");
}

TEST_F(ArtEditorScenario, BigLettersAreShownAsTypedThenStampedInTheColoursAsOneStep) {
  std::string font = small_figlet_font();
  write_bytes("mini.flf", {font.begin(), font.end()});
  // Five steps take the foreground from 7 to 12, and the letters start at cell (1, 1). The font
  // has no C, yet Backspace takes away that C and not the A before it.
  run(repeated(5, extended_key(SCAN_CTRL_UP)) + RIGHT + extended_key(SCAN_DOWN) + font_named("mini.flf") +
      keys_of("AC\bB"));
  ASSERT_EQ(editor.state.tool, &BIG_LETTERS_TOOL);
  EXPECT_EQ(screen_text(2, 2, 3), "/\\B") << "shown over the piece, the letter it lacks left out";
  EXPECT_EQ(screen_text(2, 3, 3), "||B");
  // The preview already has the chosen colour, 12 on 0.
  EXPECT_EQ(attr_at(2, 2), 0x0C);
  EXPECT_EQ(cell(1, 1), BLANK_ART_CELL) << "not yet in the piece";
  EXPECT_NE(status_row().find("litery mini.flf"), std::string::npos) << "the tool and its font";
  run(keys_of("\r"));
  EXPECT_EQ(editor.state.tool, nullptr);
  EXPECT_EQ(row_text(1, 5), "./\\B.");
  EXPECT_EQ(row_text(2, 5), ".||B.");
  EXPECT_EQ(cell(1, 1), (ArtCell{'/', 12, 0}));
  run(keys_of("\x1A"));
  EXPECT_EQ(row_text(1, 5), ".....") << "the letters are one step";
  EXPECT_EQ(row_text(2, 5), ".....");
  // The font stays chosen: Alt+D writes in it again.
  run(extended_key(ALT_D) + keys_of("BA\r"));
  EXPECT_EQ(row_text(1, 5), "..B/\\");
}

TEST_F(ArtEditorScenario, TheDrawFontsBringTheirColoursAndLeaveTransparentCells) {
  write_bytes("fonts.tdf", [] {
    std::vector<std::uint8_t> file = thedraw_file({
        {"BLOCKY", 1, 1, {{'I', {1, 2, 219, 13, 223, 0}}, {'T', {3, 2, 223, 219, 223, 13, ' ', 219, 0}}}},
        {"COLOURS", 2, 0, {{'O', {2, 1, 219, 0x1C, 220, 0x8E, 0}}}},
    });
    return std::vector<unsigned char>(file.begin(), file.end());
  }());
  run(repeated(3, RIGHT) + keys_of("x") + extended_key(SCAN_HOME) + extended_key(SCAN_CTRL_RIGHT) +
      font_named("fonts.tdf") + keys_of("TI\r"));
  EXPECT_EQ(row_text(0, 5), "\xDF\xDB\xDFx\xDB") << "a transparent cell keeps what was under it";
  // The blank inside a letter is a space on background 1 and shows as ' '; cells the letters never
  // touched are still '.'.
  EXPECT_EQ(row_text(1, 5), " \xDB..\xDF");
  EXPECT_EQ(cell(4, 0), (ArtCell{219, 7, 1})) << "a block font takes the current colours";
  // #2 asks for the second font of the file.
  run(extended_key(SCAN_DOWN) + extended_key(SCAN_DOWN) + font_named("fonts.tdf#2") + keys_of("O\r"));
  // A colour font brings its own attributes and ignores the chosen ones: 0x1C is 12 on 1, and 0x8E
  // is 14 on 0 with the blink bit.
  EXPECT_EQ(cell(0, 2), (ArtCell{219, 12, 1}));
  EXPECT_EQ(cell(1, 2), (ArtCell{220, 14, 0, true}));
}

TEST_F(ArtEditorScenario, AFontThatCannotBeHadSaysWhyAndNoLettersBegin) {
  std::string figlet = small_figlet_font();
  // FIGlet text under a TheDraw name: the contents are checked, not just the ending.
  write_bytes("fonts.tdf", {figlet.begin(), figlet.end()});
  // What is asked for and what the status row must say: an unknown font name, a path with no file,
  // a file of the wrong kind, and a folder.
  const std::pair<std::string, std::string> cases[] = {
      {"nie_ma_takiej", "nie ma czcionki nie_ma_takiej"},
      {"./brak.flf", "nie ma pliku ./brak.flf"},
      {"fonts.tdf", "fonts.tdf: not a TheDraw font file"},
      {"./", "./ nie jest plikiem"},
  };
  for (const auto& [name, why] : cases) {
    run(font_named(name));
    EXPECT_EQ(editor.state.tool, nullptr) << name;
    EXPECT_NE(status_row().find(why), std::string::npos) << status_row();
  }
  run(extended_key(ALT_D));
  EXPECT_NE(status_row().find("Czcionka: standard"), std::string::npos) << "with no font chosen Alt+D asks for one";
}

// Debian's figlet package brings the font Alt+D offers first.
TEST_F(ArtEditorScenario, TheSystemsStandardFontIsOfferedFirst) {
  // The first Enter takes the name the question offers, A is the text, and the second Enter stamps
  // it. Blanks round the strokes leave the cells untouched, so they show as '.'.
  run(extended_key(ALT_D) + keys_of("\rA\r"));
  EXPECT_EQ(row_text(0, 10), "....._....");
  EXPECT_EQ(row_text(4, 10), "./_/...\\_\\");
}

// --- the system's clipboard and pasted text ------------------------------------------

TEST_F(ArtEditorScenario, APasteIsTypedAtTheCursorInTheColoursAsOneStep) {
  // z goes to column 2 in colour 11 and the paste starts behind it. \r\n counts as one line break,
  // and each line after the first begins in column 0.
  run(repeated(2, RIGHT) + repeated(4, extended_key(SCAN_CTRL_UP)) + keys_of("z") +
      paste_codes("Hi\r\n\u00e9\u017c\tq\nc\x1b"));
  EXPECT_EQ(row_text(0, 5), "..zHi");
  EXPECT_EQ(cell(3, 0), (ArtCell{'H', 11, 0}));
  EXPECT_EQ(row_text(1, 4), "\x82?q.") << "\u00e9 in code page 437; what it lacks is '?'; a Tab types nothing";
  EXPECT_EQ(row_text(2, 2), "c.");
  EXPECT_EQ(editor.state.cursor, (ArtPlace{1, 2}));
  EXPECT_EQ(editor.state.tool, nullptr) << "a pasted Esc is no key";
  run(keys_of("\x1A"));
  EXPECT_EQ(row_text(0, 5), "..z..") << "the paste is one step";
  EXPECT_EQ(row_text(1, 4), "....");
  // The cursor also goes back, to where the paste began.
  EXPECT_EQ(editor.state.cursor, (ArtPlace{3, 0}));
  // The terminal is asked to mark pasted text while the editor runs, so that a paste can be told
  // from typing, and is set back at the end.
  EXPECT_EQ(face->paste_requests, (std::vector<bool>{true, false}));
}

// The piece has a single row, so the line break in the paste has to add one. The row belongs to
// the paste's step and goes with it on undo.
TEST_F(ArtEditorScenario, APasteOnTheLastRowGrowsThePieceAsEnterDoes) {
  editor.state.document = new_art_piece({4, 1}, "");
  run(paste_codes("ab\ncd") + keys_of("e"));
  EXPECT_EQ(editor.state.document.rows, 2);
  EXPECT_EQ(row_text(1, 3), "cde");
  run(keys_of("\x1A\x1A"));
  EXPECT_EQ(editor.state.document.rows, 1) << "the typed e, then the whole paste";
  EXPECT_EQ(row_text(0, 2), "..");
}

TEST_F(ArtEditorScenario, APasteGoesIntoBigLettersAndIntoAQuestion) {
  std::string font = small_figlet_font();
  write_bytes("mini.flf", {font.begin(), font.end()});
  // The row holds both letters side by side, so the line break pasted between A and B neither
  // stamped the letters nor started a new line.
  run(extended_key(ALT_N) + repeated(10, keys_of("\b")) + paste_codes("mini.flf\n") + keys_of("\r") +
      paste_codes("A\rB") + keys_of("\r"));
  EXPECT_EQ(row_text(0, 3), "/\\B");
}

TEST_F(ArtEditorScenario, CopyingABlockSetsTheSystemsClipboardToItsText) {
  // F1 puts character 176, which leaves the editor as the Unicode light shade. The block is two by
  // two cells; each row ends in a line break and the blank cells are spaces.
  run(extended_key(SCAN_F1) + keys_of("b") + extended_key(SCAN_HOME) + shifted(SCAN_RIGHT) + shifted(SCAN_DOWN) +
      extended_key(ALT_C) + extended_key(ALT_X));
  EXPECT_EQ(face->clipboard_texts, (std::vector<std::string>{"\u2591b\n  \n", "\u2591b\n  \n"}))
      << "Alt+C and Alt+X alike";
  // The cut has ended the block, and the new run has a new face, so an empty list shows that
  // nothing was sent.
  run(extended_key(ALT_C));
  EXPECT_TRUE(face->clipboard_texts.empty()) << "no block, no copy";
}

// --- the key table in the help and README -----------------------------------------

// The rows of README's table of the art editor's keys.
std::vector<std::vector<std::string>> readme_art_rows() {
  // README is the file's path, set outside this code. If it cannot be opened no rows come back,
  // and the count below fails.
  std::ifstream in(README);
  std::vector<std::vector<std::string>> rows;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    // The section ends at the next heading of whatever level.
    if (line.rfind("### Art editor: keys", 0) == 0) in_section = true;
    else if (in_section && line.rfind("#", 0) == 0) break;
    // The heading row is passed over by its text. The row of dashes is passed over when it has no
    // blank after its first bar.
    if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| key |", 0) == 0) continue;
    std::vector<std::string> cells;
    // start stands on the blank after a bar. In "| F1 | x |" it is 1, the next " |" is at 4, so
    // the cell is the 2 characters from 2; start then moves to 6, the blank after the second bar.
    for (std::size_t start = 1, end; (end = line.find(" |", start)) != std::string::npos; start = end + 2)
      cells.push_back(line.substr(start + 1, end - start - 1));
    rows.push_back(cells);
  }
  return rows;
}

TEST(ArtKeys, ReadmeHasARowForEachLineOfTheHelp) {
  std::vector<std::vector<std::string>> rows = readme_art_rows();
  std::vector<ArtHelpLine> lines = art_help_lines();
  // Stops the test on a mismatch, since the loop reads both lists by the same index.
  ASSERT_EQ(rows.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The help's two columns at 80 x 25 hold so much.
    EXPECT_LE(lines[i].keys.size(), 14u) << lines[i].keys;
    // Measured in code page 852, where a letter takes one byte and one column; in UTF-8 a Polish
    // letter would count twice.
    EXPECT_LE(utf8_to_cp852(lines[i].description).size(), 22u) << lines[i].description;
    // Key, Polish description and English description. The first column is not compared.
    ASSERT_EQ(rows[i].size(), 3u) << i;
    EXPECT_EQ(rows[i][1], lines[i].description) << i;
    EXPECT_EQ(rows[i][2], lines[i].english) << i;
  }
}

TEST(ArtKeys, TheManualPageTellsWhatEachDoes) {
  std::ifstream in(MANUAL);
  std::string page;
  // Lines are joined with a blank so that a description broken over two lines of the page is still
  // found.
  for (std::string line; std::getline(in, line);) page += line + " ";
  // Manual pages write a hyphen as \-. Dropping the backslash leaves the plain sign the help uses,
  // and since each turn shortens the text the loop comes to an end.
  for (std::size_t at; (at = page.find("\\-")) != std::string::npos;) page.erase(at, 1);
  for (const ArtHelpLine& line : art_help_lines()) EXPECT_NE(page.find(line.english), std::string::npos) << line.english;
}

// The found row is compared by address, so a later row that is hidden by an earlier one with the
// same key fails, even if both do the same.
TEST(ArtKeys, EachKeyFindsItsOwnRow) {
  for (const ArtKey& key : art_keys()) {
    // The row for typing stands for characters in general and has no one key to look up.
    if (key.action == ArtAction::TYPE) continue;
    for (int value = 0; value < key.count; ++value) {
      // A row can cover several neighbouring keys, such as a run of function keys: the scan code
      // is the first one's plus value, and value must come back. Keys with a character code are
      // looked up by it, with scan code 0.
      FoundArtKey found = find_art_key(key.code, key.code == 0 ? key.scan + value : 0, {.shift = key.shift});
      EXPECT_EQ(found.key, &key) << art_key_label(key);
      EXPECT_EQ(found.value, value) << art_key_label(key);
    }
  }
  EXPECT_EQ(find_art_key('q', 0, {}).key->action, ArtAction::TYPE);
  // Shift with no row of its own falls back to the plain key.
  EXPECT_EQ(find_art_key(0, SCAN_HOME, {.shift = true}).key->action, ArtAction::ROW_START);
  // A Tab is neither a command nor a character to type, so nothing is found.
  EXPECT_EQ(find_art_key(9, 0, {}).key, nullptr);
  EXPECT_EQ(find_art_key(0, 84, {}).key, nullptr) << "Shift+F1";
}

TEST(ArtCharsets, TheFirstSetIsTheScenesBlocksAndEverySetHasTenDifferentCharacters) {
  // Other tests count on this order: F1 gives 176, F3 178, F4 219 and F10 250.
  EXPECT_EQ(art_charsets()[0], (ArtCharset{176, 177, 178, 219, 223, 220, 221, 222, 254, 250}));
  for (const ArtCharset& set : art_charsets()) {
    // A sorted copy brings equal characters next to each other, where adjacent_find() can see
    // them; the set itself is const and its order is the order of the keys.
    ArtCharset sorted = set;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  }
}

}  // namespace
