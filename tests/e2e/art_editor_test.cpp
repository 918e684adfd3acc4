// The art editor in a real terminal: tmux at 80 x 25. A piece with its SAUCE
// record opened, typed into and saved, then read back by bazgrconv; a new
// piece made and saved; a tall piece gone over to its bottom; half-block
// pixels and an ellipse drawn with the keys; a row put in and taken out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "art.h"
#include "palette.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* STATUS_HELP = "Alt+Q pomoc";

// A blank piece whose rows say "wiersz 1", "wiersz 2", ... at their start,
// white on blue.
ArtPiece numbered_rows(int columns, int rows) {
  ArtPiece piece;
  piece.columns = columns;
  piece.rows = rows;
  piece.cells.assign(static_cast<std::size_t>(columns) * rows, BLANK_ART_CELL);
  for (int row = 0; row < rows; ++row) {
    std::string text = "wiersz " + std::to_string(row + 1);
    for (std::size_t i = 0; i < text.size(); ++i)
      piece.at(static_cast<int>(i), row) = {static_cast<std::uint8_t>(text[i]), 15, 1};
  }
  return piece;
}

class ArtEditorInTmux : public InTemporaryFolder {
 protected:
  static std::string editor(const std::string& arguments) { return checked_command(std::string(BAZGR) + " " + arguments); }
  // The piece bazgrconv makes of a file, read from the XBin it writes, which
  // keeps every cell and field.
  static ArtPiece converted(const std::string& file) {
    int status = 0;
    std::string xbin = file + ".xb";
    run_command({BAZGRCONV, "--force", file, xbin}, &status);
    EXPECT_EQ(status, 0) << file;
    Diagnostics diagnostics;
    return read_art(Format::XBIN, read_bytes(xbin), diagnostics);
  }
};

TEST_F(ArtEditorInTmux, APieceWithSauceTypedIntoAndSavedKeepsEveryOtherCellAndField) {
  fs::copy_file(fs::path(FORMATS_FIXTURES) / "scene.ans", "scena.ans");
  const ArtPiece before = converted("scena.ans");
  ASSERT_FALSE(before.sauce.title.empty());
  TmuxSession pane(editor("scena.ans"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  pane.keys({"Down", "Down", "Right"});
  pane.text("Hej");
  ASSERT_TRUE(pane.wait_for_text("5,3 "));
  EXPECT_TRUE(pane.wait_for_text("scena.ans*"));
  pane.keys({"C-s"});
  ASSERT_TRUE(pane.wait_for_text("Zapisano"));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));

  const ArtPiece after = converted("scena.ans");
  ASSERT_EQ(after.columns, before.columns);
  ASSERT_EQ(after.rows, before.rows);
  for (int row = 0; row < before.rows; ++row)
    for (int column = 0; column < before.columns; ++column) {
      if (row == 2 && column >= 1 && column <= 3) continue;
      ASSERT_EQ(after.at(column, row), before.at(column, row)) << column << ", " << row;
    }
  EXPECT_EQ(after.at(1, 2), (ArtCell{'H', 7, 0}));
  EXPECT_EQ(after.at(3, 2), (ArtCell{'j', 7, 0}));
  EXPECT_EQ(after.sauce, before.sauce);
  EXPECT_EQ(after.ice_colours, before.ice_colours);
  EXPECT_EQ(after.code_page, before.code_page);
}

// What the program wrote to the pane once this was called, through tmux's pipe-pane.
class PaneOutput {
 public:
  PaneOutput(TmuxSession& pane, const fs::path& file) : file_(file) {
    pane.tmux({"pipe-pane", "-O", "cat > " + file.string()});
  }
  bool holds(const std::string& bytes) const {
    for (int i = 0; i < 250; ++i, usleep(20'000)) {
      std::vector<unsigned char> written = read_bytes(file_);
      if (std::string(written.begin(), written.end()).find(bytes) != std::string::npos) return true;
    }
    return false;
  }

 private:
  fs::path file_;
};

// tmux's paste-buffer -p marks the paste only for a program that asked for
// bracketed paste; set-clipboard on takes OSC 52 into a paste buffer.
TEST_F(ArtEditorInTmux, ABracketedPasteIsTypedAsOneStepAndACopyReachesTheClipboard) {
  TmuxSession pane(editor("--size 40x10 nowy.ans"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  pane.tmux({"set", "-s", "set-clipboard", "on"});
  PaneOutput output(pane, folder / "output");
  pane.tmux({"set-buffer", "--", "Hej\n\u017c\u00f3\u0142w"});
  pane.tmux({"paste-buffer", "-p"});
  // Code page 437 has ó and no ż or ł; a blank cell is a black full block.
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 0, 0, 4) == U"Hej█" && pane_text(lines, 1, 0, 5) == U"?ó?w█";
  }));
  EXPECT_TRUE(pane.wait_for_text("5,2 "));
  pane.keys({"C-z"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 0, 0, 3) == U"███" && pane_text(lines, 1, 0, 4) == U"████";
  })) << "the paste is one step";
  pane.keys({"C-y", "Up", "Home", "S-Right", "S-Right", "M-c"});
  EXPECT_TRUE(output.holds("\x1b]52;c;SGVqCg==\x1b\\"));
  bool copied = false;
  for (int i = 0; i < 250 && !copied; ++i, usleep(20'000)) copied = pane.tmux({"show-buffer"}) == "Hej\n";
  EXPECT_TRUE(copied) << pane.tmux({"show-buffer"});
  // Two Escs at once would be Alt+Esc.
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) { return lines.size() > 24 && lines[24].find("blok") == std::string::npos; }));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("(t)ak / (n)ie"));
  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(output.holds("\x1b[?2004l")) << "bracketed paste off on the way out";
}

TEST_F(ArtEditorInTmux, ANewPieceIsMadeAndSavedInTheFormatItsNameSays) {
  TmuxSession pane(editor("--size 40x10 nowy.xb"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  pane.text("Ala");
  pane.keys({"F1", "C-Up"});
  pane.text("x");
  ASSERT_TRUE(pane.wait_for_text("6,1 "));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("(t)ak / (n)ie"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  ASSERT_TRUE(fs::exists("nowy.xb"));
  Diagnostics diagnostics;
  ArtPiece piece = read_art(Format::XBIN, read_bytes("nowy.xb"), diagnostics);
  EXPECT_EQ(piece.columns, 40);
  EXPECT_EQ(piece.rows, 10);
  EXPECT_EQ(piece.at(0, 0), (ArtCell{'A', 7, 0}));
  EXPECT_EQ(piece.at(3, 0), (ArtCell{176, 7, 0}));
  EXPECT_EQ(piece.at(4, 0), (ArtCell{'x', 8, 0}));
  EXPECT_EQ(piece.sauce.date.size(), 8u) << "a new piece's record is dated";
}

TEST_F(ArtEditorInTmux, ATallPieceIsGoneOverToItsBottom) {
  Diagnostics diagnostics;
  write_bytes("wysoki.ans", write_art(Format::ANSI, numbered_rows(80, 200), diagnostics));
  TmuxSession pane(editor("wysoki.ans"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  ASSERT_TRUE(pane.wait_for_text("wiersz 24"));
  pane.keys({"C-End"});
  ASSERT_TRUE(pane.wait_for_text("1,200 "));
  std::vector<std::string> lines = pane.lines();
  EXPECT_EQ(lines[23].substr(0, 10), "wiersz 200");
  EXPECT_EQ(lines[0].substr(0, 10), "wiersz 177");
  pane.keys({"PPage"});
  ASSERT_TRUE(pane.wait_for_text("1,176 "));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
}

int pane_colour(int console_colour) { return terminal_colour(console_colour, ColourDepth::COLOURS_256).number; }

TEST_F(ArtEditorInTmux, HalfBlockPixelsAndAnEllipseAreDrawnWithTheKeys) {
  TmuxSession pane(editor("--size 20x8 piksele.xb"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  pane.keys({"M-h"});
  ASSERT_TRUE(pane.wait_for_text("piksel\u2580"));
  // Grey on the upper half, red on the lower; then red on the next upper.
  pane.keys({"Space", "Down", "C-Down", "C-Down", "C-Down", "Space", "Down", "Space"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return lines.size() > 1 && lines[0].starts_with("\u2584") && lines[1].starts_with("\u2580");
  }));
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  EXPECT_EQ(cells[0][0].foreground, pane_colour(4));
  EXPECT_EQ(cells[0][0].background, pane_colour(7));
  EXPECT_EQ(cells[1][0].foreground, pane_colour(4));
  EXPECT_EQ(cells[1][0].background, pane_colour(0));

  // Cells again, and a 7 x 3 ellipse in the red full block below.
  pane.keys({"M-h", "Down", "M-e", "Right", "Right", "Right", "Right", "Right", "Right", "Down", "Down", "Enter"});
  ASSERT_TRUE(pane.wait_for_text("7,5 "));
  // Blank cells show as black full blocks: the ellipse is where they are red.
  cells = pane.cells();
  const std::vector<std::string> ellipse = {".#####.", "#.....#", ".#####."};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 7; ++column) {
      const PaneCell& shown = cells[2 + row][column];
      EXPECT_EQ(shown.glyph, U'\u2588');
      EXPECT_EQ(shown.foreground == pane_colour(4), ellipse[row][column] == '#') << column << "," << row;
    }
  pane.keys({"C-s"});
  ASSERT_TRUE(pane.wait_for_text("Zapisano"));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));

  const ArtPiece piece = converted("piksele.xb");
  EXPECT_EQ(piece.at(0, 0), (ArtCell{220, 4, 7}));
  EXPECT_EQ(piece.at(0, 1), (ArtCell{223, 4, 0}));
  EXPECT_EQ(piece.at(0, 3), (ArtCell{219, 4, 0}));
  EXPECT_EQ(piece.at(6, 3), (ArtCell{219, 4, 0}));
  EXPECT_EQ(piece.at(0, 2), BLANK_ART_CELL);
  EXPECT_EQ(piece.at(1, 2), (ArtCell{219, 4, 0}));
}

TEST_F(ArtEditorInTmux, AltArrowsPutARowInAndTakeItOut) {
  Diagnostics diagnostics;
  write_bytes("wiersze.xb", write_art(Format::XBIN, numbered_rows(40, 5), diagnostics));
  TmuxSession pane(editor("wiersze.xb"), folder.string());
  ASSERT_TRUE(pane.wait_for_text(STATUS_HELP));
  auto row_starts = [](int row, const std::string& text) {
    return [=](const std::vector<std::string>& lines) { return lines[row].compare(0, text.size(), text) == 0; };
  };
  pane.keys({"Down", "M-Down"});
  ASSERT_TRUE(pane.wait_for(row_starts(2, "wiersz 2")));
  std::vector<std::string> lines = pane.lines();
  EXPECT_EQ(lines[0].substr(0, 8), "wiersz 1");
  EXPECT_EQ(lines[1].find("wiersz"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].substr(0, 8), "wiersz 2");
  EXPECT_EQ(lines[5].substr(0, 8), "wiersz 5");
  pane.keys({"M-Up", "M-Up"});
  ASSERT_TRUE(pane.wait_for(row_starts(1, "wiersz 3")));
  lines = pane.lines();
  EXPECT_EQ(lines[1].substr(0, 8), "wiersz 3") << "the blank row and row 2 taken out";
  EXPECT_EQ(lines[3].substr(0, 8), "wiersz 5");
  pane.keys({"C-s"});
  ASSERT_TRUE(pane.wait_for_text("Zapisano"));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  const ArtPiece saved = read_art(Format::XBIN, read_bytes("wiersze.xb"), diagnostics);
  EXPECT_EQ(saved.rows, 4);
  EXPECT_EQ(saved.at(7, 1), (ArtCell{'3', 15, 1}));
}

}  // namespace
