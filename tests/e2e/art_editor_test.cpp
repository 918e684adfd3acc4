// The art editor in a real terminal: tmux at 80 x 25. A piece with its SAUCE
// record opened, typed into and saved, then read back by bazgrconv; a new
// piece made and saved; a tall piece gone over to its bottom.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "art.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* STATUS_HELP = "Alt+H pomoc";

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
  ArtPiece tall;
  tall.columns = 80;
  tall.rows = 200;
  tall.cells.assign(80 * 200, BLANK_ART_CELL);
  for (int row = 0; row < tall.rows; ++row) {
    std::string text = "wiersz " + std::to_string(row + 1);
    for (std::size_t i = 0; i < text.size(); ++i)
      tall.at(static_cast<int>(i), row) = {static_cast<std::uint8_t>(text[i]), 15, 1};
  }
  Diagnostics diagnostics;
  write_bytes("wysoki.ans", write_art(Format::ANSI, tall, diagnostics));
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

}  // namespace
