/*
 * Runs the drawing calls inside a scripted console, then reads characters, attributes and the
 * cursor position back from the screen that is left. The picture tests build a 53 by 22 picture,
 * wrap it in a document and render it at a column offset with a delay per cell. Picture cell (c,
 * r) lands on screen column c + offset, row r + 1, so offset 25 fills columns 26-78 and rows 2-23,
 * just inside the frame's right pane.
 */
#include "picture_screen.h"
#include "scenario.h"

namespace {

std::string repeat(int count, char c) { return std::string(count, c); }

TEST(DrawFrame, DrawsTheDoubleLineFrameInLightGrey) {
  ScriptFace face({});
  run_script(face, [] {
    clear_window();
    draw_frame();
    return 0;
  });
  // The widths add up to the 79 columns read: 1 + 23 + 1 + 53 + 1, which puts the verticals at
  // columns 1, 25 and 79.
  EXPECT_EQ(screen_text(1, 1, 79), "\xC9" + repeat(23, '\xCD') + "\xCB" + repeat(53, '\xCD') + "\xBB");
  EXPECT_EQ(screen_text(1, 24, 79), "\xC8" + repeat(23, '\xCD') + "\xCA" + repeat(53, '\xCD') + "\xBC");
  for (int row = 2; row <= 23; ++row) {
    for (int column : {1, 25, 79}) {
      EXPECT_EQ(code_at(column, row), 186) << column << "," << row;
      EXPECT_EQ(attr_at(column, row), 0x07);
    }
    EXPECT_EQ(screen_text(2, row, 23), repeat(23, ' '));
    EXPECT_EQ(code_at(80, row), ' ');
  }
  EXPECT_EQ(screen_text(1, 25, 80), repeat(80, ' '));
  EXPECT_EQ(where_x(), 1);
  EXPECT_EQ(where_y(), 25);
}

TEST(RenderPicture, DrawsEachCellAtItsPlaceWithItsColour) {
  Picture drawn = patterned_picture(7);
  drawn.at(1, 1) = {0x0110, 219};  // high byte ignored: blinking colour 0
  drawn.at(2, 1) = {0x0100, 0x01B0};
  drawn.at(3, 1) = {31, 178};
  ScriptFace face({});
  run_script(face, [&] {
    render_picture(document_of_picture(drawn), 25, 0);
    return 0;
  });
  for (int row = 1; row <= 22; ++row)
    for (int column = 1; column <= 53; ++column) {
      const Cell& cell = drawn.at(column, row);
      std::uint8_t low = cell.colour & 0xFF;
      // Colours above 15 blink: 31 keeps 15 in its low four bits and gains 0x80, giving 0x8F.
      std::uint8_t attr = (low & 15) | (low > 15 ? 0x80 : 0);
      ASSERT_EQ(code_at(column + 25, row + 1), cell.glyph & 0xFF) << column << "," << row;
      ASSERT_EQ(attr_at(column + 25, row + 1), attr) << column << "," << row;
    }
  EXPECT_EQ(attr_at(26, 2), 0x80);
  EXPECT_EQ(attr_at(27, 2), 0x00);
  EXPECT_EQ(code_at(27, 2), 176);
  EXPECT_EQ(attr_at(28, 2), 0x8F);
  EXPECT_EQ(where_x(), 1);
  EXPECT_EQ(where_y(), 24);
}

TEST(RenderPicture, DelayPerCellMakesTheRevealTake1166Milliseconds) {
  ScriptFace face({});
  run_script(face, [] {
    render_picture(cleared_document(), 14, 1);
    return 0;
  });
  // 53 * 22 = 1166 cells at 1 ms each, on a clock counting microseconds.
  EXPECT_EQ(face.clock_us, 1166 * 1000);
  EXPECT_EQ(code_at(15, 2), 219);
  EXPECT_EQ(code_at(67, 23), 219);
  EXPECT_EQ(code_at(68, 23), ' ');
}

TEST(RenderPicture, ControlGlyphsActAsControls) {
  ScriptFace face({});
  run_script(face, [] {
    clear_window();
    Picture drawn = cleared_picture();
    drawn.at(10, 1) = {15, 13};  // carriage return: nothing drawn there
    drawn.at(20, 1) = {15, 7};   // bell: it rings, nothing drawn
    drawn.at(53, 22) = {15, 10}; // line feed after the last cell: the cursor ends a row lower
    render_picture(document_of_picture(drawn), 25, 0);
    return 0;
  });
  // Column 10 + 25 = 35, row 1 + 1 = 2.
  EXPECT_EQ(code_at(35, 2), ' ');
  EXPECT_EQ(code_at(36, 2), 219);  // the next cell is placed where it belongs
  EXPECT_EQ(code_at(45, 2), ' ');
  EXPECT_EQ(code_at(78, 23), ' ');
  EXPECT_EQ(face.bells, 1);  // the bell rings, no tone plays
  EXPECT_TRUE(face.tones.empty());
  EXPECT_EQ(where_x(), 1);
  EXPECT_EQ(where_y(), 25);
}

}  // namespace
