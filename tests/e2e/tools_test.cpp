// The drawing tools in a real terminal: a fill, a line drawn with the mouse
// and a paste, as the terminal shows them.
#include <gtest/gtest.h>
#include <unistd.h>

#include "editor_pane.h"
#include "scenario.h"

namespace {

// How many cells of the canvas (screen columns 26-78, rows 2-23) show glyph.
int canvas_cells(const std::vector<std::string>& lines, char32_t glyph) {
  int count = 0;
  for (int row = 1; row <= 22; ++row)
    for (char32_t shown : pane_text(lines, row, 25, 53)) count += shown == glyph;
  return count;
}

class Tools : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(1)));
    pane = std::make_unique<TmuxSession>(checked_command(BAZGR), folder.string());
    ASSERT_TRUE(into_new_drawing(*pane));
  }
  std::unique_ptr<TmuxSession> pane;
};

TEST_F(Tools, FillPaintsTheWholeCanvasAndUndoTakesItBack) {
  pane->keys({"f"});
  ASSERT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) { return canvas_cells(lines, U'▒') == 53 * 22; }));
  // The frame around it as it was.
  EXPECT_EQ(pane_text(pane->lines(), 1, 24, 1), U"║");
  EXPECT_EQ(pane_text(pane->lines(), 1, 78, 1), U"║");
  pane->keys({"u"});
  EXPECT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) { return canvas_cells(lines, U'▒') == 0; }));
}

// tmux's paste-buffer -p marks the paste only for a program that asked for
// bracketed paste: a pasted "c" would otherwise clear the drawing.
TEST_F(Tools, PastedTextIsDroppedAndABlockCopyReachesTheClipboard) {
  pane->tmux({"set", "-s", "set-clipboard", "on"});
  pane->keys({"Right", "Right"});
  ASSERT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) { return canvas_cells(lines, U'▒') == 2; }));
  pane->tmux({"set-buffer", "--", "c"});
  pane->tmux({"paste-buffer", "-p"});
  pane->keys({"Right"});
  ASSERT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) { return canvas_cells(lines, U'▒') == 3; }))
      << "no clear";
  pane->keys({"v", "Left", "y"});
  bool copied = false;
  for (int i = 0; i < 250 && !copied; ++i, usleep(20'000)) copied = pane->tmux({"show-buffer"}) == "▒▒\n";
  EXPECT_TRUE(copied) << pane->tmux({"show-buffer"});
}

TEST_F(Tools, ALineDrawnWithTheMouseAfterL) {
  ASSERT_TRUE(mouse_flags_become(*pane, MOUSE_ON));
  pane->keys({"l"});
  // Pressed at (30, 5), dragged to (40, 9) and let go there.
  pane->text(sgr_report(0, 30, 5) + sgr_report(32, 36, 7) + sgr_report(32, 40, 9) + sgr_report(0, 40, 9, 'm'));
  ASSERT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) {
    return canvas_cells(lines, U'▒') == 11 && pane_text(lines, 4, 29, 1) == U"▒" && pane_text(lines, 8, 39, 1) == U"▒";
  }));
  // One cell a column, and back to painting: the next arrow paints.
  std::vector<std::string> lines = pane->lines();
  for (int x = 30; x <= 40; ++x) {
    int in_column = 0;
    for (int y = 5; y <= 9; ++y) in_column += pane_text(lines, y - 1, x - 1, 1) == U"▒";
    EXPECT_EQ(in_column, 1) << x;
  }
  pane->keys({"Right"});
  EXPECT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) { return pane_text(lines, 8, 40, 1) == U"▒"; }));
}

TEST_F(Tools, ACopiedBlockPastedElsewhere) {
  // ▒ at (29, 4) and ▓ at (30, 4); the block over both, stretched by
  // Shift+Left, copied; pasted three rows down. Esc goes on its own: with a
  // key right after it, it would be Alt and that key.
  pane->keys({"Right", "e", "Right", "v", "S-Left", "y"});
  usleep(200'000);
  pane->keys({"Escape"});
  usleep(200'000);
  pane->keys({"b", "Down", "Down", "Down", "Enter"});
  usleep(200'000);
  pane->keys({"Escape"});
  usleep(200'000);
  // The paste dropped, the arrow paints again: ▓ at (29, 8), below the stamp.
  pane->keys({"Down"});
  ASSERT_TRUE(pane->wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 7, 28, 1) == U"▓" && pane_text(lines, 6, 28, 2) == U"▒▓" &&
           pane_text(lines, 3, 28, 2) == U"▒▓";
  }));
  EXPECT_EQ(canvas_cells(pane->lines(), U'▒') + canvas_cells(pane->lines(), U'▓'), 5);
  pane->keys({"Escape"});
  EXPECT_TRUE(pane->wait_for_text("Zapisać"));
}

}  // namespace
