#include <gtest/gtest.h>

#include "palette.h"

namespace {

TEST(Palette, SixteenColourTerminalsGetAnsiNumbersInConsoleOrder) {
  const int EXPECTED[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    TerminalColour c = terminal_colour(colour, ColourDepth::COLOURS_16);
    EXPECT_EQ(c.number, EXPECTED[colour]) << colour;
    EXPECT_FALSE(c.bold);
  }
}

TEST(Palette, EightColourTerminalsShowTheBrightHalfInBold) {
  for (int colour = 0; colour < 16; ++colour) {
    TerminalColour c = terminal_colour(colour, ColourDepth::COLOURS_8);
    EXPECT_EQ(c.number, terminal_colour(colour & 7, ColourDepth::COLOURS_16).number);
    EXPECT_EQ(c.bold, colour >= 8);
  }
}

TEST(Palette, TwoHundredFiftySixColoursAreTheNearestToVga) {
  // Brown stays brown, black is an explicit black outside the themed 16.
  const int EXPECTED[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(terminal_colour(colour, ColourDepth::COLOURS_256).number, EXPECTED[colour]) << colour;
}

TEST(Palette, SgrCarriesBlinkBoldAndBothColours) {
  EXPECT_EQ(sgr_for_attr(0x9E, ColourDepth::COLOURS_16), "0;5;93;44");
  EXPECT_EQ(sgr_for_attr(0x0F, ColourDepth::COLOURS_8), "0;1;37;40");
  EXPECT_EQ(sgr_for_attr(0x07, ColourDepth::COLOURS_256), "0;38;5;248;48;5;16");
}

}  // namespace
