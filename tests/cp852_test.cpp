/*
 * Checks the mapping between code page 852 and Unicode in both directions, for single characters
 * and for whole strings. The upper half is compared with iconv, the low codes with a table of the
 * PC's signs.
 */
#include <gtest/gtest.h>

#include "cp852.h"

namespace {

TEST(Cp852, UpperHalfIsTheCodePageAsIconvHasIt) {
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(cp852_glyph(code), iconv_character("CP852", code)) << code;
}

TEST(Cp852, LowCodesAreThePcSigns) {
  const char32_t SIGNS[32] = {U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙',
                              U'♂', U'♀', U'♪', U'♫', U'☼', U'►', U'◄', U'↕', U'‼', U'¶', U'§',
                              U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼'};
  for (int code = 0; code < 32; ++code) EXPECT_EQ(cp852_glyph(code), SIGNS[code]) << code;
  EXPECT_EQ(cp852_glyph(127), U'⌂');
  for (int code = 32; code < 127; ++code) EXPECT_EQ(cp852_glyph(code), char32_t(code));
}

TEST(Cp852, EveryGlyphMapsBackToItsCode) {
  // Starts above 32 because codes 0 and 32 share the blank, which can map back to one code alone:
  // 32.
  for (int code = 33; code < 256; ++code) EXPECT_EQ(cp852_code(cp852_glyph(code)), code) << code;
  EXPECT_EQ(cp852_code(U' '), 32);
  EXPECT_EQ(cp852_code(U'€'), -1);
}

TEST(Cp852, PolishNamesRoundTripThroughUtf8) {
  // The literal is split because a hex escape takes in all hex digits that follow, and d and b are
  // such digits.
  std::string typed = "\xAB" "d\xAB" "b\x88o";  // źdźbło
  EXPECT_EQ(cp852_to_utf8(typed), "źdźbło");
  EXPECT_EQ(utf8_to_cp852("źdźbło"), typed);
  // The euro sign has no code in the page and \xff is not valid UTF-8; each becomes one question
  // mark.
  EXPECT_EQ(utf8_to_cp852("a€b\xff"), "a?b?");
  EXPECT_EQ(cp852_to_utf8("\x7f"), "⌂");
  EXPECT_EQ(utf8_to_cp852("⌂"), "\x7f");
  // Control bytes of a name stay themselves, to be shown as glyphs.
  EXPECT_EQ(utf8_to_cp852("\x1b]2;x\x07"), "\x1b]2;x\x07");
}

}  // namespace
