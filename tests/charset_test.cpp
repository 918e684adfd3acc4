/*
 * Checks the way characters travel between the program and a terminal whose character set may not
 * be UTF-8. Picture codes go out through glyph tables, one for each code page, text goes out
 * through from_utf8, and typed bytes come in through to_utf8. Where the set lacks a character, a
 * look-alike takes its place. The code page tables beneath are checked too, against iconv and by
 * turning glyphs back into codes. Each test makes the objects it needs, so their order doesn't
 * matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "charset.h"
#include "code_pages.h"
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
  // ANSI_X3.4-1968 is the name glibc gives the C locale's set. It and an empty name are handled as
  // UTF-8, not as plain ASCII.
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
  // The same letter has different bytes on the two sides: ą is 0xA5 in code page 852 and 0xB1 in
  // ISO-8859-2.
  for (Case c : {Case{'A', "A"}, Case{0xA5, "\xB1"}, Case{0x86, "\xE6"}, Case{0x88, "\xB3"}, Case{0xC9, "+"},
                 Case{0xCD, "-"}, Case{0xBA, "|"}, Case{0xB1, "#"}, Case{0xDB, "#"}, Case{3, "."}, Case{0, " "}})
    EXPECT_EQ(glyphs[c.code], c.shown) << c.code;
  // Bytes 0x80 to 0x9F are control codes in ISO-8859-2, 0x9B for one starting an escape sequence,
  // so a glyph sent as such a byte could command the terminal. The loop variable is unsigned, or
  // the comparison could miss them.
  for (int code = 0; code < 256; ++code)
    for (unsigned char byte : glyphs[code]) EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << code;
}

TEST(CodePage437, UpperHalfIsTheCodePageAsIconvHasItAndTheLowHalfIsCodePage852s) {
  for (int code = 0; code < 128; ++code) EXPECT_EQ(code_page_glyph(CodePage::CP437, code), cp852_glyph(code)) << code;
  // iconv is a source independent of the program's own table, so a slip in the table can't confirm
  // itself.
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(code_page_glyph(CodePage::CP437, code), iconv_character("CP437", code)) << code;
  for (int code = 0; code < 256; ++code) EXPECT_EQ(code_page_glyph(CodePage::CP852, code), cp852_glyph(code)) << code;
  GlyphTable utf8 = utf8_glyph_table(CodePage::CP437);
  EXPECT_EQ(utf8[0xDD], "▌");
  EXPECT_EQ(utf8[0xB0], "░");
  EXPECT_EQ(utf8[0x85], "à");
  EXPECT_EQ(utf8[3], "♥");
}

TEST(CodePage437, TextInItHasEachCharacterItHoldsAnUnaccentedLetterOrAQuestionMarkForTheRest) {
  for (int code = 1; code < 256; ++code) {
    if (code == 32 || code == 255) continue;  // blanks
    EXPECT_EQ(code_page_code(CodePage::CP437, code_page_glyph(CodePage::CP437, code)), code) << code;
  }
  // The § comes out as 0x15, in the range of the control codes, because the code page has a glyph
  // there; ź loses its accent and × has no counterpart.
  EXPECT_EQ(utf8_to_code_page("kot ▌à§ź×", CodePage::CP437), "kot \xDD\x85\x15z?");
  EXPECT_EQ(utf8_to_code_page("Żółw Łódź", CodePage::CP437), "Z\xA2lw L\xA2" "dz");
  EXPECT_EQ(utf8_to_code_page("kot ▌à§ź", CodePage::CP852), "kot ??\xF5\xAB");
  // Control characters pass unchanged here, unlike in from_utf8, so a caller can't count on this
  // function to remove them.
  EXPECT_EQ(utf8_to_code_page("\x1b]2;x\x07", CodePage::CP437), "\x1b]2;x\x07");
}

TEST(Charset, CodePage437InALatin2SetIsItsBytesOrLookAlikes) {
  TerminalCharset charset("ISO-8859-2");
  GlyphTable cp437 = charset.glyph_table(CodePage::CP437), cp852 = charset.glyph_table();
  struct Case {
    int code;
    const char* shown;
  };
  // Code 0x85 is à, which ISO-8859-2 lacks, so it shows as a plain a; 0x82 is é, which it has at
  // 0xE9.
  for (Case c : {Case{'A', "A"}, Case{0x85, "a"}, Case{0x82, "\xE9"}, Case{0xA4, "n"}, Case{0xE1, "\xDF"},
                 Case{0xF0, "="}, Case{0xF1, "+"}, Case{0xB5, "+"}, Case{0xDD, "#"}, Case{0xCD, "-"}, Case{0xFA, "."},
                 Case{3, "."}})
    EXPECT_EQ(cp437[c.code], c.shown) << c.code;
  // Code page 852's own table is what it always was.
  EXPECT_EQ(cp852, charset.glyph_table(CodePage::CP852));
  EXPECT_EQ(cp852[0xA5], "\xB1");
}

TEST(Charset, TextIsWrittenInTheSetWithoutControlsOrInvalidBytes) {
  TerminalCharset latin2("ISO-8859-2"), utf8("UTF-8");
  struct Case {
    const char* text;
    const char* latin2;
    const char* utf8;
  };
  // C2 9B is valid UTF-8 for a control character and becomes a single question mark; FF and the C4
  // without its second byte become one each, and the x after them is kept.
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
  // The arrow key's escape sequence must come through untouched beside the converted letters.
  latin2.to_utf8(reinterpret_cast<const unsigned char*>("\xB1\xE6\x1B[A"), 5, typed);
  EXPECT_EQ(typed, "ąć\x1B[A");
  // A set of more bytes a character: the first half waits for the second.
  TerminalCharset euc_jp("EUC-JP");
  ASSERT_TRUE(euc_jp.converts());
  typed.clear();
  euc_jp.to_utf8(reinterpret_cast<const unsigned char*>("x\xA4"), 2, typed);
  EXPECT_EQ(typed, "x");
  // あ is A4 A2 in EUC-JP. The object keeps the A4 from the call before, and to_utf8 adds to
  // `typed`, so both calls need the same object and string.
  euc_jp.to_utf8(reinterpret_cast<const unsigned char*>("\xA2y"), 2, typed);
  EXPECT_EQ(typed, "xあy");
}

}  // namespace
