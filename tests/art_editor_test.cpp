// The art editor on the scripted console: its keys, its mouse, its screen at
// 80 x 25 and at other sizes, saving and the SAUCE record.
#include <memory>

#include "art_editor.h"
#include "art_file.h"
#include "art_keys.h"
#include "scenario.h"

namespace {

constexpr int ALT_C = 46, ALT_X = 45, ALT_F = 33, ALT_V = 47, ALT_L = 38, ALT_P = 25, ALT_H = 35, ALT_S = 31,
              ALT_A = 30, ALT_J = 36;
constexpr int SCAN_F1 = 59, SCAN_CTRL_F1 = 94, SCAN_DELETE = 83, SCAN_INSERT = 82;
constexpr int SCAN_CTRL_UP = 141, SCAN_CTRL_RIGHT = 116, SCAN_CTRL_HOME = 119, SCAN_CTRL_END = 117;

std::vector<int> shifted(int scan) { return modified_key({.shift = true}, extended_key(scan)); }

// A piece whose every cell differs, wider and taller than the screen.
ArtPiece patterned_piece(int columns, int rows) {
  ArtPiece piece = new_art_piece({columns, rows}, "20260101");
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      piece.at(column, row) = {static_cast<std::uint16_t>('a' + (column + row) % 26),
                               static_cast<std::uint8_t>(1 + column % 15), static_cast<std::uint8_t>(row % 8)};
  return piece;
}

class ArtEditorScenario : public InTemporaryFolder {
 protected:
  ScriptRun run(const std::vector<int>& keys, int columns = 80, int rows = 25) {
    face = std::make_unique<ScriptFace>(keys, columns, rows);
    return run_script(*face, [this] { return run_art_editor(editor); });
  }
  const ArtCell& cell(int column, int row) const { return editor.state.document.at(column, row); }
  // The status row's text, as codes.
  std::string status_row() const { return screen_text(1, screen().rows(), screen().columns()); }

  ArtEditor editor = art_editor_for(new_art_piece(NEW_ART_SIZE, "20260101"), "nowy.ans", Format::ANSI);
  std::unique_ptr<ScriptFace> face;
};

TEST_F(ArtEditorScenario, TypingPutsCharactersInTheCurrentColoursAndMovesRight) {
  run(keys_of("Hi"));
  EXPECT_EQ(cell(0, 0), (ArtCell{'H', 7, 0}));
  EXPECT_EQ(cell(1, 0), (ArtCell{'i', 7, 0}));
  EXPECT_EQ(editor.state.cursor, (ArtPlace{2, 0}));
  EXPECT_EQ(code_at(1, 1), 'H');
  EXPECT_EQ(attr_at(2, 1), 0x07);
  EXPECT_EQ(status_row().substr(0, 4), "3,1 ");
  EXPECT_NE(status_row().find("nowy.ans*"), std::string::npos);
  EXPECT_NE(status_row().find("Alt+H pomoc"), std::string::npos);
}

}  // namespace
