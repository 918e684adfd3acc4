// The real programs in a real terminal: tmux at 80 x 25.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cp852.h"
#include "palette.h"
#include "picture.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

// The value a PaneCell should hold for a console colour when the program draws with 256 colours.
int xterm_colour(int console_colour) { return terminal_colour(console_colour, ColourDepth::COLOURS_256).number; }

class Terminal : public InTemporaryFolder {};

TEST_F(Terminal, ViewerShowsFramePanelAndPictureInColourAndEndsCleanly) {
  Picture p = patterned_picture(21);
  write_bytes("kot.rsn", picture_bytes(p));
  TmuxSession pane(checked_command(BAZGRWJU), folder.string());
  ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1"));
  std::vector<std::string> lines = pane.lines();
  ASSERT_GE(lines.size(), 24u);
  EXPECT_EQ(pane_text(lines, 0, 0, 3), U"╔══");
  EXPECT_EQ(pane_text(lines, 0, 78, 1), U"╗");
  EXPECT_EQ(pane_text(lines, 23, 0, 1), U"╚");
  EXPECT_EQ(pane_text(lines, 11, 24, 1), U"║");
  EXPECT_EQ(pane_text(lines, 1, 5, 12), U"Nazwa pliku:");
  EXPECT_EQ(pane_text(lines, 3, 4, 10), U"1► kot.rsn");
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  for (int row = 1; row <= 22; ++row)
    for (int column = 1; column <= 53; ++column) {
      const Cell& cell = p.at(column, row);
      // Picture cells count from 1 and pane cells from 0, and the picture stands 24 columns to the
      // right: cell (1, 1) is cells[1][25], cell (53, 22) is cells[22][77].
      const PaneCell& shown = cells[row][column + 24];
      ASSERT_EQ(shown.glyph, cp852_glyph(cell.glyph)) << column << "," << row;
      // Black on black is drawn as explicit black; tmux may leave the default
      // background out where it equals the previous cell's.
      ASSERT_EQ(shown.foreground, xterm_colour(cell.colour)) << column << "," << row;
    }
  // Row 1, column 5 is the N of "Nazwa pliku:", found above by its text.
  EXPECT_EQ(cells[1][5].foreground, xterm_colour(15));
  EXPECT_EQ(cells[0][0].foreground, xterm_colour(7));

  pane.keys({"x"});
  ASSERT_TRUE(pane.wait_for_text("Powtarzać?"));
  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

TEST_F(Terminal, EditorPaintsWithArrowKeysAndSavesForTheViewer) {
  fs::copy_file(fs::path(PLAY_DIR) / "BAZGR.DMO", "BAZGR.DMO");
  TmuxSession pane(checked_command(BAZGR), folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij dowolny klawisz"));
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("(M E N U)"));
  pane.keys({"1"});
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  // The two Rights paint ▒ at columns 28 and 29 of row 3. After 6 and q, Down paints █ in colour
  // 14 below the second, so seeing █ at row 4, column 29 means that the last key has been taken.
  pane.keys({"Right", "Right", "6", "q", "Down"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 4, 29, 1) == U"█";
  }));
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  EXPECT_EQ(cells[3][28].glyph, U'▒');
  EXPECT_EQ(cells[3][28].foreground, xterm_colour(15));
  EXPECT_EQ(cells[3][29].glyph, U'▒');
  EXPECT_EQ(cells[4][29].glyph, U'█');
  EXPECT_EQ(cells[4][29].foreground, xterm_colour(14));
  EXPECT_EQ(cells[3][27].glyph, U' ');  // the start cell stays
  // The terminal's cursor stands where the model's does: right of the cell.
  EXPECT_EQ(pane.cursor(), std::make_pair(30, 4));

  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("Zapisać rysunek?"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("Podaj nazwę pliku:"));
  // Sent as literal text, for a file name is no tmux key name. It is typed without an extension,
  // and the file saved ends in .rsn.
  pane.text("żółw");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0", std::chrono::seconds(20)));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  ASSERT_TRUE(fs::exists("żółw.rsn"));
  std::vector<unsigned char> bytes = read_bytes("żółw.rsn");
  // 53 columns by 22 rows by 4 bytes a cell is 4664, so the file holds the cells and no header.
  ASSERT_EQ(bytes.size(), 4664u);
  // Cells are stored row by row: 3 full rows of 53 and 4 cells more give record 163, whose colour
  // is byte 652 and whose glyph is byte 654. Code 219 is █.
  int record = 3 * 53 + 4;  // picture cell (5, 4)
  EXPECT_EQ(bytes[record * 4], 14);
  EXPECT_EQ(bytes[record * 4 + 2], 219);

  // The viewer starts in the same folder, so it finds the file just saved, and must show the cell
  // at the same screen position as the editor did.
  TmuxSession viewer(checked_command(BAZGRWJU), folder.string());
  ASSERT_TRUE(viewer.wait_for_text("żółw.rsn"));
  std::vector<std::vector<PaneCell>> shown = viewer.cells();
  EXPECT_EQ(shown[4][29].glyph, U'█');
  EXPECT_EQ(shown[4][29].foreground, xterm_colour(14));
}

}  // namespace
