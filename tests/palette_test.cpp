/*
 * Checks how the sixteen VGA colours of a text attribute become terminal colours, how a whole
 * attribute byte becomes an SGR parameter string, and how the colour depth is picked from facts
 * about the terminal. The single-colour tests fix the numbers that the SGR strings are then built
 * from, so a wrong mapping shows in both. The depth tests run a table of terminals through the
 * choice and compare both the depth and the fact that decided it.
 */
#include <gtest/gtest.h>

#include "palette.h"
#include "scenario.h"

namespace {

TEST(Palette, SixteenColourTerminalsGetAnsiNumbersInConsoleOrder) {
  // VGA keeps blue in bit 0 and red in bit 2, ANSI the other way round, so those two bits swap and
  // bit 3 stays: 1 becomes 4, 3 becomes 6, 9 becomes 12, while 5 maps to itself.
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
    // The number loses the intensity bit and bold carries it instead: colour 12 has the number of
    // colour 4, which is 1, with bold set.
    EXPECT_EQ(c.number, terminal_colour(colour & 7, ColourDepth::COLOURS_16).number);
    EXPECT_EQ(c.bold, colour >= 8);
  }
}

TEST(Palette, TwoHundredFiftySixColoursAreTheNearestToVga) {
  // Brown stays brown, black is an explicit black outside the themed 16.
  const int EXPECTED[16] = {16, 19, 34, 37, 124, 127, 130, 248,
                            240, 63, 83, 87, 203, 207, 227, 231};
  // The colour cube starts at 16 with levels 0, 95, 135, 175, 215 and 255. Brown AA5500 is nearest
  // to levels 3, 1, 0, so 16 + 3*36 + 1*6 = 130. Light grey AA is 170, closer to 168 on the grey
  // ramp (248) than to the cube's 175.
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(terminal_colour(colour, ColourDepth::COLOURS_256).number, EXPECTED[colour]) << colour;
}

TEST(Palette, TwentyFourBitColoursAreTheVgaValues) {
  // Packed as 0xRRGGBB. Bit 3 adds 0x55 to each channel, so 1 is 0000AA and 9 is 5555FF; brown, 6,
  // breaks the pattern with a green of 55 instead of AA.
  const std::uint32_t EXPECTED[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    TerminalColour c = terminal_colour(colour, ColourDepth::COLOURS_24BIT);
    EXPECT_EQ(static_cast<std::uint32_t>(c.number), EXPECTED[colour]) << colour;
    EXPECT_FALSE(c.bold);
  }
}

TEST(Palette, SgrCarriesBlinkBoldAndBothColours) {
  // 0x9E splits into blink (bit 7), background 1 and foreground 14. Foreground 14 is ANSI 11, a
  // bright colour, hence 90 + 3; background 1 is ANSI 4, hence 40 + 4.
  EXPECT_EQ(sgr_for_attr(0x9E, ColourDepth::COLOURS_16), "0;5;93;44");
  EXPECT_EQ(sgr_for_attr(0x0F, ColourDepth::COLOURS_8), "0;1;37;40");
  EXPECT_EQ(sgr_for_attr(0x07, ColourDepth::COLOURS_256), "0;38;5;248;48;5;16");
  EXPECT_EQ(sgr_for_attr(0xBE, ColourDepth::COLOURS_24BIT), "0;5;38;2;255;255;85;48;2;0;170;170");
  EXPECT_EQ(sgr_for_attr(0x07, ColourDepth::COLOURS_24BIT), "0;38;2;170;170;170;48;2;0;0;0");
}

TEST(Palette, BrightBackgroundsAreTheirColourOrOnEightColoursTheNearestOfTheEight) {
  // In ANSI's order: yellow as brown, white as light grey, dark grey as black.
  const int EIGHT[16] = {0, 4, 2, 6, 1, 5, 3, 7, 0, 4, 2, 6, 1, 5, 3, 7};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(terminal_background(colour, ColourDepth::COLOURS_8).number, EIGHT[colour]) << colour;
    // Bold would brighten the text, not the background, so a background must not ask for it.
    EXPECT_FALSE(terminal_background(colour, ColourDepth::COLOURS_8).bold) << colour;
    for (ColourDepth depth : {ColourDepth::COLOURS_16, ColourDepth::COLOURS_256, ColourDepth::COLOURS_24BIT})
      EXPECT_EQ(terminal_background(colour, depth).number, terminal_colour(colour, depth).number) << colour;
  }
}

TEST(Palette, SgrWithIceColoursHasABrightBackgroundInPlaceOfBlink) {
  // Bit 7 now belongs to the background: 9 is ANSI 12, written as 100 + 4, and the 5 for blink is
  // gone.
  EXPECT_EQ(sgr_for_attr(0x9E, ColourDepth::COLOURS_16, true), "0;93;104");
  EXPECT_EQ(sgr_for_attr(0x1E, ColourDepth::COLOURS_16, true), "0;93;44");
  // Background 14 falls back to brown, 43; the 1 comes from foreground 15 alone.
  EXPECT_EQ(sgr_for_attr(0xEF, ColourDepth::COLOURS_8, true), "0;1;37;43");
  EXPECT_EQ(sgr_for_attr(0xF0, ColourDepth::COLOURS_256, true), "0;38;5;16;48;5;231");
  EXPECT_EQ(sgr_for_attr(0xBE, ColourDepth::COLOURS_24BIT, true), "0;38;2;255;255;85;48;2;85;255;255");
}

TEST(Palette, ColourDepthNamesOfTheOverride) {
  EXPECT_EQ(colour_depth_named("8"), ColourDepth::COLOURS_8);
  EXPECT_EQ(colour_depth_named("16"), ColourDepth::COLOURS_16);
  EXPECT_EQ(colour_depth_named("256"), ColourDepth::COLOURS_256);
  EXPECT_EQ(colour_depth_named("24bit"), ColourDepth::COLOURS_24BIT);
  // Names must match whole: a trailing space, a longer word or a mere prefix gives no depth.
  for (const char* invalid : {"", "24", "truecolor", "256 ", "0", "16x"})
    EXPECT_EQ(colour_depth_named(invalid), std::nullopt) << invalid;
  for (const char* name : {"8", "16", "256", "24bit"}) EXPECT_EQ(colour_depth_name(*colour_depth_named(name)), name);
}

struct DepthCase {
  const char* name;
  ColourFacts facts;
  ColourDepth expected;
  ColourSource source;  // the fact that decided it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DepthCase; failures then print the name instead of raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

using enum ColourDepth;
using enum ColourSource;

// The rows fix the precedence: a valid override beats everything, COLORTERM beats a recognised
// xterm, and that beats the terminfo count, so an xterm reporting 8 colours still gets 256. A
// count of -1 falls to 8 colours.
const DepthCase DEPTH_CASES[] = {
    {"linux", {8, false, "linux", "", false, ""}, COLOURS_8, TERMINFO_COLOURS},
    {"no colours at all", {-1, false, "vt100", "", false, ""}, COLOURS_8, TERMINFO_COLOURS},
    {"xterm-16color", {16, false, "xterm-16color", "", false, ""}, COLOURS_16, TERMINFO_COLOURS},
    {"xterm-256color", {256, false, "xterm-256color", "", false, ""}, COLOURS_256, TERMINFO_COLOURS},
    {"tmux-256color", {256, false, "tmux-256color", "", false, ""}, COLOURS_256, TERMINFO_COLOURS},
    {"RGB or Tc in terminfo", {256, true, "tmux-256color", "", false, ""}, COLOURS_24BIT, TERMINFO_RGB},
    {"a direct entry", {0x1000000, true, "xterm-direct", "", false, ""}, COLOURS_24BIT, TERMINFO_RGB},
    {"a direct entry by name alone", {8, false, "kitty-direct", "", false, ""}, COLOURS_24BIT, DIRECT_ENTRY},
    {"COLORTERM truecolor", {256, false, "xterm-256color", "truecolor", false, ""}, COLOURS_24BIT, COLORTERM},
    {"COLORTERM 24bit", {8, false, "xterm", "24bit", false, ""}, COLOURS_24BIT, COLORTERM},
    {"COLORTERM of another kind", {256, false, "xterm-256color", "yes", false, ""}, COLOURS_256, TERMINFO_COLOURS},
    {"xterm under TERM=xterm", {8, false, "xterm", "", true, ""}, COLOURS_256, XTERM},
    {"xterm under TERM=xterm-16color", {16, false, "xterm-16color", "", true, ""}, COLOURS_256, XTERM},
    {"xterm saying truecolor", {8, false, "xterm", "truecolor", true, ""}, COLOURS_24BIT, COLORTERM},
    {"override to 8", {256, false, "xterm-256color", "truecolor", true, "8"}, COLOURS_8, REQUESTED},
    {"override to 16", {0x1000000, true, "xterm-direct", "", false, "16"}, COLOURS_16, REQUESTED},
    {"override to 256", {8, false, "xterm", "", false, "256"}, COLOURS_256, REQUESTED},
    {"override to 24bit", {8, false, "linux", "", false, "24bit"}, COLOURS_24BIT, REQUESTED},
    {"an invalid override is ignored", {256, false, "xterm-256color", "", false, "millions"}, COLOURS_256, TERMINFO_COLOURS},
    {"an empty override is ignored", {16, false, "xterm-16color", "", false, ""}, COLOURS_16, TERMINFO_COLOURS},
};

class ColourDepthChoice : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ColourDepthChoice, FollowsTheFacts) {
  EXPECT_EQ(colour_depth_for(GetParam().facts), GetParam().expected) << GetParam().name;
  // Checked apart from the depth, since two facts can lead to the same depth for different
  // reasons.
  EXPECT_EQ(colour_choice_for(GetParam().facts).source, GetParam().source) << GetParam().name;
}

// GoogleTest takes only letters, digits and underscores in these names, and they must be unique;
// the rows use spaces and hyphens, hence test_name.
INSTANTIATE_TEST_SUITE_P(Terminals, ColourDepthChoice, ::testing::ValuesIn(DEPTH_CASES),
                         [](const ::testing::TestParamInfo<DepthCase>& info) { return test_name(info.param.name); });

}  // namespace
