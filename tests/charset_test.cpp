#include <gtest/gtest.h>

#include <string>

#include "charset.h"
#include "cp852.h"

namespace {

TEST(Charset, StandInsForWhatTheSetLacks) {
  struct Case {
    char32_t c;
    char stand_in;
  };
  for (Case c : {Case{U'─', '-'}, Case{U'═', '-'}, Case{U'│', '|'}, Case{U'║', '|'}, Case{U'╔', '+'},
                 Case{U'┼', '+'}, Case{U'╝', '+'}, Case{U'╥', '+'}, Case{U'█', '#'}, Case{U'▒', '#'},
                 Case{U'▀', '#'}, Case{U'♥', '.'}, Case{U'►', '.'}, Case{U'ł', '.'}})
    EXPECT_EQ(ascii_stand_in(c.c), c.stand_in) << static_cast<std::uint32_t>(c.c);
}

TEST(Charset, Utf8AndTheCLocalePassAsUtf8) {
  for (const char* codeset : {"UTF-8", "ANSI_X3.4-1968", ""}) {
    TerminalCharset charset(codeset);
    EXPECT_FALSE(charset.converts()) << codeset;
    EXPECT_EQ(charset.glyph_table(), utf8_glyph_table()) << codeset;
    std::string typed;
    charset.to_utf8(reinterpret_cast<const unsigned char*>("\xC4\x87x"), 3, typed);
    EXPECT_EQ(typed, "ćx") << codeset;
  }
}

TEST(Charset, Latin2GlyphsAreItsOwnBytesOrStandIns) {
  TerminalCharset charset("ISO-8859-2");
  ASSERT_TRUE(charset.converts());
  GlyphTable glyphs = charset.glyph_table();
  struct Case {
    int code;
    const char* shown;
  };
  for (Case c : {Case{'A', "A"}, Case{0xA5, "\xB1"}, Case{0x86, "\xE6"}, Case{0x88, "\xB3"}, Case{0xC9, "+"},
                 Case{0xCD, "-"}, Case{0xBA, "|"}, Case{0xB1, "#"}, Case{0xDB, "#"}, Case{3, "."}, Case{0, " "}})
    EXPECT_EQ(glyphs[c.code], c.shown) << c.code;
  for (int code = 0; code < 256; ++code)
    for (unsigned char byte : glyphs[code]) EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << code;
}

TEST(Charset, TextIsWrittenInTheSetWithoutControlsOrInvalidBytes) {
  TerminalCharset latin2("ISO-8859-2"), utf8("UTF-8");
  struct Case {
    const char* text;
    const char* latin2;
    const char* utf8;
  };
  for (Case c : {Case{"Potrzebny terminal 80 × 24", "Potrzebny terminal 80 \xD7 24", "Potrzebny terminal 80 × 24"},
                 Case{"Z ♥ od", "Z . od", "Z ♥ od"}, Case{"a\xC2\x9B[2Jb", "a?[2Jb", "a?[2Jb"},
                 Case{"\xFF\xC4x", "??x", "??x"}}) {
    EXPECT_EQ(latin2.from_utf8(c.text), c.latin2) << c.text;
    EXPECT_EQ(utf8.from_utf8(c.text), c.utf8) << c.text;
  }
}

TEST(Charset, TypedBytesArriveAsUtf8EvenWhenCutAcrossReads) {
  TerminalCharset latin2("ISO-8859-2");
  std::string typed;
  latin2.to_utf8(reinterpret_cast<const unsigned char*>("\xB1\xE6\x1B[A"), 5, typed);
  EXPECT_EQ(typed, "ąć\x1B[A");
  // A set of more bytes a character: the first half waits for the second.
  TerminalCharset euc_jp("EUC-JP");
  ASSERT_TRUE(euc_jp.converts());
  typed.clear();
  euc_jp.to_utf8(reinterpret_cast<const unsigned char*>("x\xA4"), 2, typed);
  EXPECT_EQ(typed, "x");
  euc_jp.to_utf8(reinterpret_cast<const unsigned char*>("\xA2y"), 2, typed);
  EXPECT_EQ(typed, "xあy");
}

}  // namespace
