/*
 * Holds the converters to exact results: the font and code page mapping, how a format is told from
 * a name or contents, round trips, golden bytes, the readers case by case, damaged input, and art
 * kept at its own size. The usual path is that helpers build a file in memory, read_format or
 * read_art turns it into a Picture or an ArtPiece, and the test compares cells, sizes and the
 * warnings gathered in Diagnostics. Positions given to at() count from 1 in a Picture and from 0
 * in an ArtPiece. PLAY_DIR and FORMATS_FIXTURES name folders of real files that some of the tests
 * read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "code_pages.h"
#include "cp852.h"
#include "formats.h"
#include "glyph_match.h"
#include "palette.h"
#include "sauce.h"
#include "scenario.h"
#include "vga_font.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Reader = std::function<Picture(std::span<const std::uint8_t>, Diagnostics&)>;

// A string literal becomes a view that ends at its first NUL, so text with a NUL inside has to
// come as a std::string built with its length, as the NUL case of CursorMovesAndColours does.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A SAUCE record as another program writes one.
Bytes sauce_record(std::uint8_t data_type, std::uint8_t file_type, std::uint16_t width, std::uint8_t flags,
                   const std::string& font) {
  // The result is 129 bytes: the end-of-file mark 0x1A, then the 128 bytes of the record. Tests
  // that want the record without its mark therefore start at begin() + 1, and offsets into the
  // record need 1 added.
  Bytes out;
  Diagnostics ignored;
  Sauce sauce{data_type, file_type, width, 0, {}};
  sauce.record.flags = flags;
  sauce.record.font = font;
  append_sauce(out, 0, sauce, ignored);
  return out;
}

Bytes with_sauce(std::string_view text, std::uint16_t width, std::uint8_t flags = 0,
                 const std::string& font = "IBM VGA 852") {
  // Adds 129 bytes to the text, mark and record, which the tests that need a file of an exact size
  // subtract beforehand.
  Bytes out = bytes_of(text);
  Bytes record = sauce_record(SAUCE_CHARACTER, SAUCE_ANSI, width, flags, font);
  out.insert(out.end(), record.begin(), record.end());
  return out;
}

// The picture of each format's reader, as the converter makes it.
Reader picture_reader(Format format) {
  // The format is captured by value because the returned reader lives on after this function's
  // parameter is gone.
  return [format](std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
    return read_format(format, bytes, diagnostics);
  };
}
// These have the signature of read_rsn, so one table of cases can hold readers of the art formats
// and of the picture file side by side.
const Reader ansi_picture = picture_reader(Format::ANSI), xbin_picture = picture_reader(Format::XBIN),
             bin_picture = picture_reader(Format::BIN);

Picture read_ansi_text(std::string_view text, Diagnostics& diagnostics) {
  Bytes bytes = bytes_of(text);
  return ansi_picture(bytes, diagnostics);
}

// Appends whole pieces until the size is reached, so the result may run past it by up to one byte
// less than a piece; the extra piece.size() in the reserve covers that. The piece must not be
// empty, or the loop would make no progress. For example, "a\x07" up to 160 bytes is 80 cells of
// binary text.
Bytes repeated(std::string_view piece, std::size_t size) {
  Bytes out;
  out.reserve(size + piece.size());
  while (out.size() < size) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

Bytes concatenated(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Looks for part of a message, so a test can check the words that matter without fixing the counts
// or names around them. Tests that care about the exact wording or number compare the warnings
// vector itself.
bool any_warning_has(const Diagnostics& diagnostics, std::string_view part) {
  for (const std::string& warning : diagnostics.warnings)
    if (warning.find(part) != std::string::npos) return true;
  return false;
}

int lit_pixels(const GlyphRows& rows) {
  int lit = 0;
  for (std::uint8_t row : rows) lit += std::popcount(row);
  return lit;
}

// The end is exclusive, as in 0x2500 to 0x2580 for the line-drawing characters and 0x2580 to
// 0x25A0 for the blocks, so the two ranges meet without sharing a character.
bool in_block(char32_t c, char32_t first, char32_t end) { return c >= first && c < end; }

}  // namespace

// The font -------------------------------------------------------------------

TEST(VgaFont, OnlyTheBlankCodesAreBlank) {
  for (int code = 0; code < 256; ++code) {
    // Comparing the two truths checks both ways: these three codes have no lit pixel, and a glyph
    // elsewhere that came out blank would fail as well.
    bool blank = code == 0 || code == ' ' || code == 0xFF;
    EXPECT_EQ(lit_pixels(vga_font()[code]) == 0, blank) << code;
  }
}

TEST(VgaFont, DifferentCharactersHaveDifferentGlyphs) {
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b) {
      char32_t ca = cp852_glyph(a), cb = cp852_glyph(b);
      // Pairs that may share a glyph: the same character at two codes, the space and the no-break
      // space, the hyphen and the soft hyphen. One order is enough, since a is the lower code and
      // the plain space and hyphen come before their special forms.
      bool same_looking = ca == cb || (ca == U' ' && cb == U'\u00A0') || (ca == U'-' && cb == U'\u00AD');
      if (!same_looking) {
        EXPECT_NE(vga_font()[a], vga_font()[b]) << a << " and " << b;
      }
    }
}

TEST(VgaFont, BlocksAndShadesAreTheVgaShapes) {
  // The upper half block is the rows above the lower one: together the full block.
  const GlyphRows &full = vga_font()[219], &upper = vga_font()[223], &lower = vga_font()[220];
  // The split between the halves is measured from the font, not assumed: the full rows at the top
  // of the upper half are counted, 7 or 8 of them, and the lower half must then fill exactly the
  // rest.
  int upper_rows = 0;
  while (upper_rows < GLYPH_HEIGHT && upper[upper_rows] == 0xFF) ++upper_rows;
  EXPECT_GE(upper_rows, 7);
  EXPECT_LE(upper_rows, 8);
  for (int row = 0; row < GLYPH_HEIGHT; ++row) {
    EXPECT_EQ(full[row], 0xFF);
    EXPECT_EQ(upper[row], row < upper_rows ? 0xFF : 0) << row;
    EXPECT_EQ(lower[row], row < upper_rows ? 0 : 0xFF) << row;
  }
  // A glyph has 8 x 16 = 128 pixels, so the light, medium and dark shades light a quarter, a half
  // and three quarters of them: 32, 64 and 96.
  EXPECT_EQ(lit_pixels(vga_font()[176]), 32);
  EXPECT_EQ(lit_pixels(vga_font()[177]), 64);
  EXPECT_EQ(lit_pixels(vga_font()[178]), 96);
}

// Compares the shapes and not the codes: glyphs that look alike, such as the blank ones at 0, 32
// and 255, may be found under one another's code.
TEST(VgaFont, NearestGlyphOfAFontGlyphLooksTheSame) {
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(vga_font()[nearest_glyph(vga_font()[code], vga_font())], vga_font()[code]) << code;
}

TEST(Cp437, SameCharactersKeepTheirCodeTheRestGoToALikeShape) {
  // The lower half must map to itself, control codes included, or plain text and the glyphs below
  // 32 would change on the way.
  for (int code = 0; code < 128; ++code) EXPECT_EQ(cp852_from_cp437(code), code);
  for (int code = 128; code < 256; ++code) {
    char32_t c = iconv_character("CP437", code);
    // Negative where code page 852 lacks the character; then the test asks just for a likeness, a
    // line-drawing character for a line and a block or shade for a block.
    int same = cp852_code(c);
    char32_t got = cp852_glyph(cp852_from_cp437(code));
    // The no-break space is the one character of the upper half that may turn out blank; a visible
    // character must not vanish.
    if (c != U'\u00A0') {
      EXPECT_GT(lit_pixels(vga_font()[cp852_from_cp437(code)]), 0) << code;
    }
    if (same >= 0) {
      EXPECT_EQ(cp852_from_cp437(code), same) << code;
    } else if (in_block(c, 0x2500, 0x2580)) {
      EXPECT_TRUE(in_block(got, 0x2500, 0x2580)) << code;
    } else if (in_block(c, 0x2580, 0x25A0)) {
      EXPECT_TRUE(in_block(got, 0x2580, 0x25A0)) << code;
    }
  }
  // Picked substitutes for characters that code page 852 lacks. For example 0x85 is à in code page
  // 437 and goes to ă, 0xB5 is ╡ and goes to ┤, and the left half block 0xDD goes to the medium
  // shade, as there is no half block of that kind to take.
  struct Case {
    std::uint8_t cp437;
    char32_t shown;
  } cases[] = {{0x85, U'ă'}, {0x8A, U'ě'}, {0x88, U'é'}, {0xA4, U'ń'}, {0xA5, U'Ň'}, {0xF2, U'>'},
               {0xB5, U'┤'}, {0xB8, U'┐'}, {0xD5, U'┌'}, {0xD6, U'╔'}, {0xD8, U'┼'}, {0xDD, U'▒'},
               {0xF0, U'='}, {0xFA, U'.'}};
  for (const Case& c : cases) EXPECT_EQ(cp852_glyph(cp852_from_cp437(c.cp437)), c.shown) << int(c.cp437);
}

// Names ----------------------------------------------------------------------

TEST(FormatNames, ExtensionsAndNames) {
  // Case does not matter, and the extension must belong to the last part of the path after a name:
  // "kot.ans/x" has its dot in a folder, and ".ans" is a name without an extension, so neither
  // tells a format.
  struct Case {
    const char* name;
    std::optional<Format> format;
  } cases[] = {{"kot.rsn", Format::RSN}, {"BAZGR.DMO", Format::RSN},  {"a/b.c/kot.ANS", Format::ANSI},
               {"kot.xb", Format::XBIN}, {"kot.bin", Format::BIN},    {"kot.png", Format::PNG},
               {"kot.txt", Format::TEXT}, {"kot", std::nullopt},      {".ans", std::nullopt},
               {"kot.ans/x", std::nullopt}, {"kot.xbin", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(format_from_extension(c.name), c.format) << c.name;
  for (Format format : {Format::RSN, Format::ANSI, Format::XBIN, Format::BIN, Format::PNG, Format::TEXT})
    EXPECT_EQ(format_from_name(format_name(format)), format);
  EXPECT_EQ(format_from_name("XB"), Format::XBIN);
  EXPECT_EQ(format_from_name("jpg"), std::nullopt);
}

TEST(FormatNames, ContentsTellTheFormatWhereTheNameDoesNot) {
  // An XBin id padded with zeros to the length of a picture file. Both signs apply, and the id has
  // to win over the size.
  Bytes xbin_picture_size = bytes_of("XBIN\x1a");
  xbin_picture_size.resize(PICTURE_FILE_BYTES);
  Bytes bin = repeated("a\x07", 160);
  // For binary text the record's file type holds half the width, so 80 here means 160 columns.
  Bytes bin_sauce = sauce_record(SAUCE_BINARY_TEXT, 80, 0, 0, "");
  bin.insert(bin.end(), bin_sauce.begin(), bin_sauce.end());
  // Without its last byte the file no longer ends in a full record of 128 bytes, so nothing says
  // binary text and the contents fall back to ANSI.
  Bytes bin_sauce_cut = bin;
  bin_sauce_cut.pop_back();
  // A SAUCE record outranks the size of the file. Both cases of the picture file's size come to
  // PICTURE_FILE_BYTES exactly: 129 bytes less of text where the record has its end-of-file mark,
  // 128 less where it has been dropped. A change to either count would make the size differ, and
  // the case would no longer test the precedence.
  struct Case {
    const char* what;
    Bytes bytes;
    Format format;
  } cases[] = {{"XBin id", bytes_of("XBIN\x1a\x35\0\x16\0\x10\0"), Format::XBIN},
               {"XBin id before the picture's size", xbin_picture_size, Format::XBIN},
               {"the picture file's size", Bytes(PICTURE_FILE_BYTES, 0), Format::RSN},
               {"binary text by its SAUCE record", bin, Format::BIN},
               {"a record cut short is no record", bin_sauce_cut, Format::ANSI},
               {"ANSI art with its SAUCE record", with_sauce("\x1b[31mx", 80), Format::ANSI},
               {"ANSI art of the picture file's size", with_sauce(std::string(PICTURE_FILE_BYTES - 129, 'x'), 80),
                Format::ANSI},
               {"binary text of the picture file's size, its record without the end-of-file mark",
                concatenated({repeated("a\x07", PICTURE_FILE_BYTES - 128),
                              Bytes(bin_sauce.begin() + 1, bin_sauce.end())}),
                Format::BIN},
               {"anything else", bytes_of("XBI"), Format::ANSI},
               {"nothing", Bytes{}, Format::ANSI}};
  for (const Case& c : cases) EXPECT_EQ(format_of_contents(c.bytes), c.format) << c.what;
}

// Round trips ----------------------------------------------------------------

namespace {

// carries_controls tells whether the format keeps the glyphs 9, 10, 13, 26 and 27. In ANSI art
// these bytes move the cursor, end the file or start a sequence, so they can't stand for glyphs
// there.
struct ArtFormat {
  Format format;
  bool carries_controls;
};
constexpr ArtFormat ART_FORMATS[] = {{Format::ANSI, false}, {Format::XBIN, true}, {Format::BIN, true}};

// Wants the same cells back and no warning on either side, so the picture must hold just what the
// three formats can carry. Writer and reader get their own Diagnostics, which tells the two apart
// when one of them warns.
void expect_round_trip(const Picture& picture, const std::string& name) {
  for (const ArtFormat& art : ART_FORMATS) {
    Diagnostics written, read;
    Bytes bytes = write_format(art.format, picture, {}, written);
    Picture back = read_format(art.format, bytes, read);
    EXPECT_TRUE(back == picture) << name << " through " << format_name(art.format);
    // front() is reached only when the expectation fails, that is when there is a warning to show;
    // googletest does not evaluate the message otherwise.
    EXPECT_TRUE(written.warnings.empty()) << name << ": " << written.warnings.front();
    EXPECT_TRUE(read.warnings.empty()) << name << ": " << read.warnings.front();
  }
}

}  // namespace

TEST(RoundTrip, TheDemoAndTheGalleryComeBackCellForCell) {
  int pictures = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(PLAY_DIR)) {
    std::optional<Format> format = format_from_extension(entry.path().string());
    // A name without a known extension gives an empty optional, which differs from RSN too, so
    // such files are passed over.
    if (format != Format::RSN) continue;
    Bytes file = read_bytes(entry.path());
    Diagnostics diagnostics;
    Picture picture = read_rsn(file, diagnostics);
    Bytes again = write_rsn(picture, diagnostics);
    // Stricter than equal pictures: the bytes written must be the file's own.
    EXPECT_EQ(again, file);
    expect_round_trip(picture, entry.path().filename().string());
    ++pictures;
  }
  // Keeps the test from passing on an empty or wrong folder, where the loop would compare nothing.
  EXPECT_GE(pictures, 2);
}

TEST(RoundTrip, EveryGlyphInEveryColourComesBack) {
  // Each of the 256 glyphs in each of the 32 colours, spread over several pictures.
  for (int first = 0; first < 256 * 32; first += PICTURE_RECORDS) {
    Picture picture = cleared_picture();
    // There are 256 x 32 = 8192 pairs and 53 x 22 = 1166 cells to a picture, so it takes 8
    // pictures; the eighth holds the last 30 pairs and stays cleared after them.
    for (int i = 0; i < PICTURE_RECORDS && first + i < 256 * 32; ++i) {
      int n = first + i;
      // The pair number n splits into colour n / 256 and glyph n % 256: n = 300 is glyph 44 in
      // colour 1. Colours 16 to 31 are the blinking ones.
      picture.cells[i % PICTURE_COLUMNS][i / PICTURE_COLUMNS] = {static_cast<std::uint16_t>(n / 256),
                                                                  static_cast<std::uint16_t>(n % 256)};
    }
    for (const ArtFormat& art : ART_FORMATS) {
      Diagnostics diagnostics;
      Bytes bytes = write_format(art.format, picture, {}, diagnostics);
      Picture back = read_format(art.format, bytes, diagnostics);
      for (int column = 1; column <= PICTURE_COLUMNS; ++column)
        for (int row = 1; row <= PICTURE_ROWS; ++row) {
          Cell cell = picture.at(column, row);
          // The five codes that ANSI art uses as controls come back from it as spaces in the same
          // colour. Other low codes, such as 0 or 7, have to survive.
          bool control = cell.glyph == 9 || cell.glyph == 10 || cell.glyph == 13 || cell.glyph == 26 || cell.glyph == 27;
          if (!art.carries_controls && control) cell.glyph = ' ';
          ASSERT_EQ(back.at(column, row), cell) << format_name(art.format) << " " << column << "," << row;
        }
    }
  }
}

TEST(RoundTrip, PatternedPicturesComeBack) {
  // The seeds are fixed, so a failure can be repeated from the seed in its message.
  // patterned_picture must keep to glyphs that ANSI art can carry.
  for (int seed = 1; seed <= 20; ++seed) expect_round_trip(patterned_picture(seed), "seed " + std::to_string(seed));
}

// Words no art format carries -----------------------------------------------

TEST(Writers, WordsTheFormatsCantCarryAreReportedAndWrittenAsShown) {
  Picture picture = cleared_picture();
  picture.at(3, 1) = {300, 'A'};   // shows as colour 44: 12, blinking
  picture.at(4, 1) = {40, 'B'};    // 8, blinking
  picture.at(5, 1) = {4, 0x141};   // shows glyph 0x41
  for (const ArtFormat& art : ART_FORMATS) {
    Diagnostics written, read;
    Bytes bytes = write_format(art.format, picture, {}, written);
    // Must stop here on another count, as the lines below index both warnings. Colour words are
    // reported first, then glyph words, each with its count and its first place.
    ASSERT_EQ(written.warnings.size(), 2u) << format_name(art.format);
    EXPECT_NE(written.warnings[0].find("2 colour words above 31 (first 300 at column 3, row 1)"), std::string::npos)
        << written.warnings[0];
    EXPECT_NE(written.warnings[1].find("1 glyph words above 255 (first 321 at column 5, row 1)"), std::string::npos)
        << written.warnings[1];
    Picture back = read_format(art.format, bytes, read);
    // The word 300 keeps its low byte, 300 - 256 = 44. Its low four bits are 12, and being above
    // 15 it blinks, so it reads back as 16 + 12 = 28. In the same way 40 becomes 16 + 8 = 24, and
    // glyph 321 becomes 321 - 256 = 65, 'A'.
    EXPECT_EQ(back.at(3, 1), (Cell{28, 'A'}));
    EXPECT_EQ(back.at(4, 1), (Cell{24, 'B'}));
    EXPECT_EQ(back.at(5, 1), (Cell{4, 'A'}));
  }
  // The picture file stores whole 16-bit words, so the same picture passes through it unchanged
  // and without a warning.
  Diagnostics diagnostics;
  Bytes rsn = write_rsn(picture, diagnostics);
  EXPECT_TRUE(read_rsn(rsn, diagnostics) == picture);
  EXPECT_TRUE(diagnostics.warnings.empty());
}

TEST(Writers, SauceTextsAreCodePage852AndCutToTheirFields) {
  Diagnostics diagnostics;
  // The author is 25 characters for a field of 20. The title is 12 characters but 17 bytes in
  // UTF-8, so it shows whether the padding is counted after the change to code page 852: 12 + 23
  // spaces fill the field of 35.
  SauceFields fields{"Żółw na łące", std::string(25, 'a'), "Grupa", "20261222"};
  Bytes bytes = write_format(Format::ANSI, cleared_picture(), fields, diagnostics);
  ASSERT_EQ(diagnostics.warnings, std::vector<std::string>{"SAUCE author cut to 20 characters"});
  // The record is the last 128 bytes. Its text fields follow one another without a gap: 7 + 35 =
  // 42 for the author, 42 + 20 = 62 for the group, 62 + 20 = 82 for the date.
  std::string record(bytes.end() - 128, bytes.end());
  EXPECT_EQ(record.substr(0, 7), "SAUCE00");
  EXPECT_EQ(record.substr(7, 35), utf8_to_cp852("Żółw na łące") + std::string(23, ' '));
  EXPECT_EQ(record.substr(42, 20), std::string(20, 'a'));
  EXPECT_EQ(record.substr(62, 20), "Grupa" + std::string(15, ' '));
  EXPECT_EQ(record.substr(82, 8), "20261222");
  EXPECT_EQ(bytes[bytes.size() - 129], 0x1A);
  SaucedBytes split = split_sauce(bytes);
  ASSERT_TRUE(split.sauce);
  EXPECT_EQ(split.sauce->width, PICTURE_COLUMNS);
  EXPECT_EQ(split.sauce->height, PICTURE_ROWS);
  EXPECT_EQ(split.sauce->record.font, "IBM VGA 852");
  EXPECT_EQ(split.sauce->record.flags, 0);
}

// Golden files: the writers' bytes for a small picture, SAUCE included.
TEST(Writers, GoldenFiles) {
  Picture picture = cleared_picture();
  const char* word = "Bazgr";
  // Puts the five letters in columns 2 to 6 of the first row, in colours 9 to 13, so that the
  // colour changes at each letter.
  for (int i = 0; i < 5; ++i) picture.at(2 + i, 1) = {static_cast<std::uint16_t>(9 + i), static_cast<std::uint16_t>(word[i])};
  picture.at(1, 2) = {20, 219};  // blinking red block
  picture.at(2, 2) = {4, 0xA5};  // ą
  picture.at(53, 2) = {15, 178};
  // Fills the last row up to its last column, so the golden files also fix what the writers do at
  // the bottom right corner.
  for (int column = 1; column <= PICTURE_COLUMNS; ++column) picture.at(column, 22) = {2, 176};
  SauceFields fields{"Próba", "Ala", "Bazgr", "20261222"};
  struct Case {
    Format format;
    const char* file;
  } cases[] = {{Format::ANSI, "golden.ans"}, {Format::XBIN, "golden.xb"}, {Format::BIN, "golden.bin"},
               {Format::RSN, "golden.rsn"}};
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    Bytes expected = read_bytes(fs::path(FORMATS_FIXTURES) / c.file);
    ASSERT_FALSE(expected.empty()) << c.file;
    // Round trips can't see a change that writer and reader share; comparing with stored bytes
    // can. A deliberate change to a writer's encoding therefore needs new golden files, and the
    // next line checks that the readers still take them.
    EXPECT_EQ(write_format(c.format, picture, fields, diagnostics), expected) << c.file;
    EXPECT_TRUE(read_format(c.format, expected, diagnostics) == picture) << c.file;
    EXPECT_TRUE(diagnostics.warnings.empty());
  }
}

// Reading ANSI art -----------------------------------------------------------

TEST(AnsiReader, CursorMovesAndColours) {
  // Cells hold VGA colours, where red is 4 and blue is 1, while the sequences count red as 1 and
  // blue as 4. So "1;31" is 4 + 8 = 12 for bold and "5;34" is 1 + 16 = 17 for blink. Colours
  // outside the 16 go to the nearest: cube colour 21 is 0000FF and lands on 0000AA, colour 1; grey
  // 244 is 808080, 42 a part from AAAAAA and 43 from 555555, so it is 7.
  struct Case {
    const char* what;
    std::string text;
    int column, row;
    // A blank on a background is expected as the full block, 219, in the background's colour,
    // because a cell of a Picture has one colour word and is drawn on black.
    Cell cell;
  } cases[] = {
      {"plain text is light grey", "A", 1, 1, {7, 'A'}},
      {"bold is bright", "\x1b[1;31mA", 1, 1, {12, 'A'}},
      {"blink", "\x1b[5;34mB", 1, 1, {17, 'B'}},
      {"bright foreground", "\x1b[92mC", 1, 1, {10, 'C'}},
      {"reset", "\x1b[1;5;33m\x1b[0mD", 1, 1, {7, 'D'}},
      {"bold off", "\x1b[1;36m\x1b[22mE", 1, 1, {3, 'E'}},
      {"256 colours: the 16", "\x1b[38;5;9mF", 1, 1, {12, 'F'}},
      {"256 colours: the cube", "\x1b[38;5;21mF", 1, 1, {1, 'F'}},
      {"256 colours: a grey background", "\x1b[48;5;244m ", 1, 1, {7, 219}},
      {"24-bit colour", "\x1b[38;2;0;0;170mG", 1, 1, {1, 'G'}},
      {"a blank on a background is a block", "\x1b[44m ", 1, 1, {1, 219}},
      {"inverse", "\x1b[7m ", 1, 1, {7, 219}},
      {"cursor position", "\x1b[3;5HX", 5, 3, {7, 'X'}},
      {"cursor position without numbers", "ab\x1b[HX", 1, 1, {7, 'X'}},
      {"forward", "\x1b[10CX", 11, 1, {7, 'X'}},
      {"back", "abcd\x1b[2DX", 3, 1, {7, 'X'}},
      {"down and up", "\x1b[5B\x1b[2AX", 1, 4, {7, 'X'}},
      {"up stops at the top", "\x1b[9AX", 1, 1, {7, 'X'}},
      {"back stops at the left", "\x1b[99DX", 1, 1, {7, 'X'}},
      {"save and restore", "ab\x1b[s\x1b[5;5Hc\x1b[uX", 3, 1, {7, 'X'}},
      {"carriage return", "abc\rX", 1, 1, {7, 'X'}},
      {"line feed", "abc\nX", 1, 2, {7, 'X'}},
      {"CR LF", "abc\r\nX", 1, 2, {7, 'X'}},
      {"private modes are ignored", "\x1b[?7hX", 1, 1, {7, 'X'}},
      {"a broken sequence is left out", "\x1b[1\rX", 1, 1, {7, 'X'}},
      {"a sequence broken by another", "\x1b[5\x1b[34mX", 1, 1, {1, 'X'}},
      {"NUL is a blank glyph", std::string("\0X", 2), 1, 1, {7, 0}},
      {"code page 437 by default", "\x85", 1, 1, {7, 0xC7}},
      {"erase in line", "abc\r\x1b[K", 2, 1, {CLEAR_COLOUR, CLEAR_GLYPH}},
      {"clear screen", "abc\x1b[2JX", 1, 1, {7, 'X'}},
      {"end of file mark", "a\x1b[5;5H\x1a" "X", 5, 5, {CLEAR_COLOUR, CLEAR_GLYPH}},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    Picture picture = read_ansi_text(c.text, diagnostics);
    EXPECT_EQ(picture.at(c.column, c.row), c.cell) << c.what;
  }
}

TEST(AnsiReader, SauceWidthFontAndIceColours) {
  Diagnostics diagnostics;
  // The record's width of 10 wraps the line, so the eleventh character, 'a', starts row 2 and
  // column 11 stays clear.
  Picture narrow = ansi_picture(with_sauce("0123456789ab", 10), diagnostics);
  EXPECT_EQ(narrow.at(1, 2), (Cell{7, 'a'}));
  EXPECT_EQ(narrow.at(11, 1), (Cell{CLEAR_COLOUR, CLEAR_GLYPH}));

  // The font name in the record picks the code page. Byte 0x85 stays as it is under "IBM VGA 852";
  // under "IBM VGA" it is read as code page 437 and becomes 0xC7, ă.
  EXPECT_EQ(ansi_picture(with_sauce("\x85", 80), diagnostics).at(1, 1), (Cell{7, 0x85}));
  EXPECT_EQ(ansi_picture(with_sauce("\x85", 80, 0, "IBM VGA"), diagnostics).at(1, 1), (Cell{7, 0xC7}));
  // Has to come before the next read, which adds a warning to the same Diagnostics: an unknown
  // font name is reported and the art read as code page 437.
  EXPECT_TRUE(diagnostics.warnings.empty());
  EXPECT_EQ(ansi_picture(with_sauce("\x85", 80, 0, "Amiga Topaz 1"), diagnostics).at(1, 1), (Cell{7, 0xC7}));
  EXPECT_TRUE(any_warning_has(diagnostics, "font \"Amiga Topaz 1\" not known"));

  Diagnostics ice;
  // With iCE colours blink is a bright background.
  EXPECT_EQ(ansi_picture(with_sauce("\x1b[5;44m ", 80, SAUCE_ICE_COLOURS), ice).at(1, 1), (Cell{9, 219}));
  // Black counts as well: background 0 with blink becomes 8, dark grey, so the blank turns into a
  // visible block.
  EXPECT_EQ(ansi_picture(with_sauce("\x1b[5;40m ", 80, SAUCE_ICE_COLOURS), ice).at(1, 1), (Cell{8, 219}));
  EXPECT_TRUE(ice.warnings.empty());
}

TEST(Sauce, CommentLinesAreNoPartOfTheData) {
  Bytes record = sauce_record(SAUCE_CHARACTER, SAUCE_ANSI, 10, 0, "IBM VGA 852");
  // Byte 104 of the record is its number of comment lines, here 2; the 1 steps over the
  // end-of-file mark. Comment lines are 64 bytes long, which makes the 128 bytes after "COMNT"
  // below.
  record[1 + 104] = 2;
  Bytes comments = concatenated({bytes_of("COMNT"), Bytes(128, 'c')});
  // The text brings its own end-of-file mark, so the one in front of the record is dropped. The
  // data that comes back still ends in the mark: split_sauce takes off the comments and the
  // record, not the mark.
  Bytes file = concatenated({bytes_of("AB\x1a"), comments, Bytes(record.begin() + 1, record.end())});
  SaucedBytes split = split_sauce(file);
  ASSERT_TRUE(split.sauce);
  EXPECT_EQ(split.sauce->width, 10);
  EXPECT_EQ(Bytes(split.data.begin(), split.data.end()), bytes_of("AB\x1a"));
  EXPECT_FALSE(split_sauce(bytes_of("no record here")).sauce);
}

TEST(AnsiReader, WhatThePictureCantHoldIsReported) {
  Diagnostics wide;
  // The X's fill 60 columns of row 1, CR LF leads to row 2 and 30 more line feeds to row 32, hence
  // 60 x 32. The size reported is that of what was drawn, not the 80 columns of the screen.
  Picture picture = read_ansi_text(std::string(60, 'X') + "\r\n" + std::string(30, '\n') + "Y", wide);
  EXPECT_EQ(picture.at(53, 1), (Cell{7, 'X'}));
  EXPECT_EQ(wide.warnings, std::vector<std::string>{"picture of 60 x 32 cells cropped to 53 x 22"});

  Diagnostics blank_beyond;
  // Spaces on black and empty lines beyond the edge lose nothing, so they must not raise a
  // warning.
  read_ansi_text(std::string(53, 'X') + std::string(20, ' ') + "\r\n\r\n", blank_beyond);
  EXPECT_TRUE(blank_beyond.warnings.empty());

  Diagnostics background;
  EXPECT_EQ(read_ansi_text("\x1b[31;44mAB", background).at(2, 1), (Cell{4, 'B'}));
  EXPECT_EQ(background.warnings, std::vector<std::string>{"2 cells on a coloured background drawn on black"});
}

// Reading XBin ---------------------------------------------------------------

namespace {

// The 11 bytes of the header: the id with its 0x1A, width and height with the low byte first, the
// font height at byte 9, the flags last. The flag bits used in these tests are 0x01 palette, 0x02
// font, 0x04 compressed, 0x08 no blinking and 0x10 a font of 512 glyphs. Palette, font and cells
// follow in that order.
Bytes xbin_header(std::uint16_t width, std::uint16_t height, std::uint8_t flags) {
  return {'X', 'B', 'I', 'N', 0x1A, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8), 16, flags};
}

}  // namespace

TEST(XbinReader, PaletteFontAndRuns) {
  // A palette with red and blue swapped, and a font with A and B swapped.
  Bytes file = xbin_header(3, 1, 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    int shown = colour == 1 ? 4 : colour == 4 ? 1 : colour;
    // XBin keeps 6 bits a part, in the order red, green, blue, so the 8-bit value loses its two
    // lowest bits: 0xAA is stored as 42.
    for (int shift : {16, 8, 0}) file.push_back(static_cast<std::uint8_t>((vga_rgb(shown) >> shift & 0xFF) >> 2));
  }
  for (int code = 0; code < 256; ++code) {
    const GlyphRows& glyph = vga_font()[code == 'A' ? 'B' : code == 'B' ? 'A' : code];
    file.insert(file.end(), glyph.begin(), glyph.end());
  }
  // The top two bits of a run byte give its kind and the other six its length less one. 0xC0 | 1
  // is two cells of 'A' in attribute 1, and 0x01 is a plain run of two pairs while 0x00 is one of
  // a single pair, here 'C' in attribute 4.
  file.insert(file.end(), {0xC0 | 1, 'A', 0x01, 0x00, 'C', 0x04});
  Diagnostics diagnostics;
  Picture picture = xbin_picture(file, diagnostics);
  // What counts is how the cell looks, not its numbers: the file's colour 1 is drawn red, which is
  // 4, and its 'A' has the shape of a B.
  EXPECT_EQ(picture.at(1, 1), (Cell{4, 'B'}));
  EXPECT_EQ(picture.at(2, 1), (Cell{4, 'B'}));
  EXPECT_EQ(picture.at(3, 1), (Cell{1, 'C'}));
  EXPECT_EQ(picture.at(4, 1), (Cell{CLEAR_COLOUR, CLEAR_GLYPH}));
  EXPECT_EQ(diagnostics.warnings.size(), 2u);
  EXPECT_TRUE(any_warning_has(diagnostics, "palette differs"));
  EXPECT_TRUE(any_warning_has(diagnostics, "font differs from the VGA code page 852 font in 2 glyphs"));
}

TEST(XbinReader, EveryKindOfRunAndTheNonBlinkFlag) {
  // Runs fill row 1 with 2 + 3 + 3 = 8 cells and row 2 with one run of 8. With the flag 0x08 the
  // top bit of attribute 0x9E is a bright background, not blink, so its letters are colour 14 and
  // not 30.
  Bytes file = xbin_header(8, 2, 0x04 | 0x08);
  file.insert(file.end(), {0x01, 'a', 0x07, 'b', 0x1F,   // two pairs
                           0x40 | 2, 'c', 0x01, 0x02, 0x03,   // one code, three attributes
                           0x80 | 2, 0x9E, 'x', 'y', 'z',     // one attribute, three codes
                           0xC0 | 7, ' ', 0x40});              // eight cells alike, the whole second row
  Diagnostics diagnostics;
  Picture picture = xbin_picture(file, diagnostics);
  EXPECT_EQ(picture.at(1, 1), (Cell{7, 'a'}));
  EXPECT_EQ(picture.at(2, 1), (Cell{15, 'b'}));
  EXPECT_EQ(picture.at(4, 1), (Cell{2, 'c'}));
  EXPECT_EQ(picture.at(6, 1), (Cell{14, 'x'}));
  EXPECT_EQ(picture.at(8, 1), (Cell{14, 'z'}));
  EXPECT_EQ(picture.at(8, 2), (Cell{4, 219}));
  // The four are 'b' on blue and the three letters of attribute 0x9E. The row of blanks on red is
  // not counted, since it can be shown exactly as red blocks.
  EXPECT_EQ(diagnostics.warnings, std::vector<std::string>{"4 cells on a coloured background drawn on black"});
}

TEST(XbinReader, FontsOf512GlyphsAndOfOtherHeights) {
  // The second 256 glyphs all Z, picked by bit 3 of the attribute.
  Bytes wide = xbin_header(2, 1, 0x12);
  for (int glyph = 0; glyph < 512; ++glyph) {
    const GlyphRows& rows = vga_font()[glyph < 256 ? glyph : 'Z'];
    wide.insert(wide.end(), rows.begin(), rows.end());
  }
  // Attribute 0x0F has bit 3 set, so it takes 'A' from the second half of the font, where the
  // shape is a Z. The bit is then spent on the choice of glyph and the colour is 7, not 15.
  wide.insert(wide.end(), {'A', 0x07, 'A', 0x0F});
  Diagnostics diagnostics;
  Picture picture = xbin_picture(wide, diagnostics);
  EXPECT_EQ(picture.at(1, 1), (Cell{7, 'A'}));
  EXPECT_EQ(picture.at(2, 1), (Cell{7, 'Z'}));
  // The first 256 glyphs are the VGA's. Of the second 256, all Z, the one in Z's own place
  // matches, which leaves 255.
  EXPECT_TRUE(any_warning_has(diagnostics, "font differs from the VGA code page 852 font in 255 glyphs"));

  // An 8-row font: its A a full block, the rest blank.
  Bytes short_font = xbin_header(2, 1, 0x02);
  // Byte 9 of the header is the font height, so a glyph now takes 8 bytes and the font 256 x 8 =
  // 2048.
  short_font[9] = 8;
  for (int glyph = 0; glyph < 256; ++glyph) short_font.insert(short_font.end(), 8, glyph == 'A' ? 0xFF : 0x00);
  short_font.insert(short_font.end(), {'A', 0x0E, 'B', 0x0E});
  picture = xbin_picture(short_font, diagnostics);
  // Shapes 8 rows high have to be matched with glyphs of 16 rows: the filled one becomes the full
  // block, and the empty one becomes glyph 0.
  EXPECT_EQ(picture.at(1, 1), (Cell{14, 219}));
  EXPECT_EQ(picture.at(2, 1), (Cell{14, 0}));

  // The flag of 512 glyphs without a font: bit 3 is the bright foreground.
  Bytes no_font = xbin_header(2, 1, 0x10);
  no_font.insert(no_font.end(), {'A', 0x0F, 'B', 0x07});
  picture = xbin_picture(no_font, diagnostics);
  EXPECT_EQ(picture.at(1, 1), (Cell{15, 'A'}));
  EXPECT_EQ(picture.at(2, 1), (Cell{7, 'B'}));
}

// Reading binary text --------------------------------------------------------

TEST(BinReader, WidthFromTheSauceRecordOr160) {
  Bytes cells;
  for (int i = 0; i < 6; ++i) cells.insert(cells.end(), {static_cast<std::uint8_t>('a' + i), 0x0E});
  Bytes file = cells;
  // A file type of 2 means 4 columns, so six cells make a row of four and a row of two, with 'e'
  // first in row 2. Read without the record, the same cells share one row of 160.
  Bytes record = sauce_record(SAUCE_BINARY_TEXT, 2, 0, 0, "IBM VGA 852");
  file.insert(file.end(), record.begin(), record.end());
  Diagnostics diagnostics;
  Picture narrow = bin_picture(file, diagnostics);
  EXPECT_EQ(narrow.at(4, 1), (Cell{14, 'd'}));
  EXPECT_EQ(narrow.at(1, 2), (Cell{14, 'e'}));
  Picture wide = bin_picture(cells, diagnostics);
  EXPECT_EQ(wide.at(6, 1), (Cell{14, 'f'}));
  EXPECT_TRUE(diagnostics.warnings.empty());
}

// Damaged input --------------------------------------------------------------

constexpr std::size_t FIFTY_MB = 50u << 20;

TEST(DamagedInput, EachGivesOneClearMessage) {
  // The mark and record take 129 bytes, so the case that drops the last 40 still has the id of a
  // record to find, but not its end.
  Bytes sauce = sauce_record(SAUCE_CHARACTER, SAUCE_ANSI, 53, 0, "IBM VGA 852");
  Bytes wide_sauce = sauce_record(SAUCE_CHARACTER, SAUCE_ANSI, 65535, 0, "");
  Diagnostics written;
  // The case below keeps 4200 bytes of this file. Header, palette and font take 11 + 48 + 4096 =
  // 4155, so the cut falls 45 bytes into the compressed cells. A writer that made the file shorter
  // than 4200 bytes would break the case.
  Bytes full_xbin = write_format(Format::XBIN, cleared_picture(), {}, written);
  // Some literals below are split, as in "A\x07" "B", because a hex escape takes in the hex digits
  // after it and would swallow the letter. In the warning on broken sequences, "byte 0" is a
  // position but "by byte 10" is the value of the line feed that broke the first one.
  struct Case {
    const char* what;
    Reader reader;
    Bytes bytes;
    // At most one of the two is set in a case. An error means the reader must throw a FormatError,
    // a warning means it must return and have said so, and neither means it must read the bytes
    // without a word.
    const char* error;    // what the message says, or
    const char* warning;  // a warning of a picture read
  } cases[] = {
      {"a SAUCE record cut short", ansi_picture, concatenated({bytes_of("A"), Bytes(sauce.begin(), sauce.end() - 40)}),
       "SAUCE record cut short", nullptr},
      {"a SAUCE record of 65535 columns", ansi_picture, concatenated({bytes_of("A"), wide_sauce}),
       "SAUCE record claims 65535 columns, more than 4096", nullptr},
      {"a compressed XBin body cut short", xbin_picture, concatenated({xbin_header(53, 22, 0x04), {0xC0 | 63, 'A'}}),
       "XBin compressed body cut short", nullptr},
      {"our XBin cut short", xbin_picture, Bytes(full_xbin.begin(), full_xbin.begin() + 4200),
       "XBin compressed body cut short", nullptr},
      {"an XBin palette cut short", xbin_picture, concatenated({xbin_header(53, 22, 0x01), Bytes(20)}),
       "XBin palette cut short", nullptr},
      {"an XBin font cut short", xbin_picture, concatenated({xbin_header(53, 22, 0x02), Bytes(4000)}),
       "XBin font cut short", nullptr},
      {"an XBin header cut short", xbin_picture, bytes_of("XBIN\x1a\x35"), "XBin header cut short", nullptr},
      {"an XBin of no cells", xbin_picture, xbin_header(0, 22, 0), "XBin picture of 0 x 22 cells", nullptr},
      {"no XBin at all", xbin_picture, Bytes(100), "not an XBin file", nullptr},
      {"a picture file cut short", read_rsn, Bytes(4000), "picture file cut short: 4000 of 4664 bytes", nullptr},
      {"binary text of nothing", bin_picture, Bytes{}, "binary text without a single cell", nullptr},
      {"an escape sequence running on", ansi_picture,
       concatenated({bytes_of("A\x1b["), repeated("1;", 1000), bytes_of("mB")}), nullptr,
       "1 escape sequences longer than 256 bytes (first at byte 1) left out"},
      {"an escape sequence running on to the end", ansi_picture,
       concatenated({bytes_of("A\x1b["), repeated("1;", 1000)}), nullptr,
       "escape sequence at byte 1 cut off by the end of the file, left out"},
      {"an escape sequence cut off", ansi_picture, bytes_of("AB\x1b[1;3"), nullptr,
       "escape sequence at byte 2 cut off by the end of the file, left out"},
      {"ANSI art of nothing", ansi_picture, Bytes{}, "ANSI art without a single cell", nullptr},
      {"ANSI art of controls alone", ansi_picture, bytes_of("\x1b[31m\r\n\x1a" "AB"), "ANSI art without a single cell",
       nullptr},
      {"escape sequences broken by controls", ansi_picture, bytes_of("\x1b[1\nX\x1b[\x1b[31mY"), nullptr,
       "2 escape sequences broken off (first at byte 0, by byte 10) left out"},
      {"endless cursor moves", ansi_picture,
       concatenated({repeated("\x1b[999999999B\x1b[99999999C\x1b[2A\x1b[1;1H", FIFTY_MB / 10), bytes_of("X")}),
       nullptr, nullptr},
      {"a cell far below", ansi_picture, bytes_of("\x1b[999999999BX"), nullptr,
       "art of 80 x 1048577 cells cut to its first 52428 rows"},
      {"NUL bytes as ANSI art", ansi_picture, Bytes(100000), nullptr, nullptr},
      {"NUL bytes as binary text", bin_picture, Bytes(100000), nullptr, nullptr},
      {"NUL bytes as a picture file", read_rsn, Bytes(PICTURE_FILE_BYTES), nullptr, nullptr},
      {"a picture file with bytes after it", read_rsn, Bytes(5000), nullptr, "336 bytes after the picture left out"},
      {"binary text ending in half a cell", bin_picture, bytes_of("A\x07" "B"), nullptr, "ends in half a cell"},
      {"50 MB of ANSI art", ansi_picture, repeated("\x1b[1;33mA", FIFTY_MB), nullptr, "cropped to 53 x 22"},
      {"50 MB of binary text", bin_picture, repeated("A\x0e", FIFTY_MB), nullptr, "cropped to 53 x 22"},
      {"50 MB of XBin runs", xbin_picture, concatenated({xbin_header(65535, 65535, 0x04), repeated("\xff" "A\x0e", FIFTY_MB)}),
       "XBin compressed body cut short", nullptr},
  };
  // The large cases are about cost as much as result. In the 50 MB of XBin runs, 0xFF starts a run
  // of 64 cells in 3 bytes, about 1.1 thousand million cells in total, against the 4.3 thousand
  // million that 65535 x 65535 asks for; so the body is reported as cut short.
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    try {
      c.reader(c.bytes, diagnostics);
      // Reached only when the reader returned, so a case that expects an error fails here.
      // Exceptions other than FormatError are not caught below and fail the test.
      EXPECT_EQ(c.error, nullptr) << c.what << ": read without an error";
      if (c.warning) {
        EXPECT_TRUE(any_warning_has(diagnostics, c.warning)) << c.what;
      } else {
        EXPECT_TRUE(diagnostics.warnings.empty()) << c.what << ": " << diagnostics.warnings.front();
      }
    } catch (const FormatError& error) {
      // Has to be an ASSERT: the search two lines down would otherwise be given a null pointer.
      ASSERT_NE(c.error, nullptr) << c.what << ": " << error.what();
      EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos) << c.what;
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

// Art as it is ----------------------------------------------------------------

namespace {

// The file name must have an extension that format_from_extension knows, since its result is used
// without a check. Warnings are left to the caller, who passes the Diagnostics.
ArtPiece fixture_piece(const char* file, Diagnostics& diagnostics) {
  return read_art(*format_from_extension(file), read_bytes(fs::path(FORMATS_FIXTURES) / file), diagnostics);
}

}  // namespace

TEST(AnsiReader, TabsLineStartsAndColumns) {
  // Tab stops lie 8 columns apart: 1, 9, 17 and so on. After "abc" the next is 9; after eight
  // letters the cursor already stands on 9 and goes on to 17. After 78 letters it is in column 79,
  // the next stop would be 81, and it halts at column 80.
  struct Case {
    const char* what;
    std::string text;
    int column, row;  // from 1, where X lands
  } cases[] = {
      {"a tab from the first column", "\tX", 9, 1},
      {"a tab to the next stop", "abc\tX", 9, 1},
      {"a tab on a stop", "abcdefgh\tX", 17, 1},
      {"a tab stops at the last column", std::string(78, 'a') + "\tX", 80, 1},
      {"next line", "abc\x1b[EX", 1, 2},
      {"three lines down", "abc\x1b[3EX", 1, 4},
      {"to a column", "abcdef\x1b[3GX", 3, 1},
      {"to the first column", "abcdef\x1b[GX", 1, 1},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    Bytes bytes = bytes_of(c.text);
    ArtPiece piece = read_art(Format::ANSI, bytes, diagnostics);
    // The table counts from 1 as the sequences do, while an ArtPiece counts from 0.
    EXPECT_EQ(piece.at(c.column - 1, c.row - 1).code, 'X') << c.what;
    EXPECT_TRUE(diagnostics.warnings.empty()) << c.what;
  }
}

TEST(ArtPieces, AnsiArtIsReadAtItsOwnSizeInItsCodePage) {
  Diagnostics diagnostics;
  // Yellow with bold is 6 + 8 = 14, and blue with blink under iCE colours is 1 + 8 = 9, with no
  // blink left in the cell. The two line feeds lead from row 1 to row 3, and the width of 100
  // comes from the record, not from the text.
  Bytes bytes = with_sauce("\x1b[1;5;33;44m\xdb\xb0\r\n\n\x1b[0mA", 100, SAUCE_ICE_COLOURS | SAUCE_NINE_PIXELS, "IBM VGA");
  ArtPiece piece = read_art(Format::ANSI, bytes, diagnostics);
  EXPECT_TRUE(diagnostics.warnings.empty());
  EXPECT_EQ(piece.columns, 100);
  EXPECT_EQ(piece.rows, 3);
  EXPECT_EQ(piece.code_page, CodePage::CP437);
  EXPECT_TRUE(piece.ice_colours);
  EXPECT_TRUE(piece.nine_pixel_cells);
  // Codes stay in the art's own code page here; the change to code page 852 belongs to the making
  // of a Picture.
  EXPECT_EQ(piece.at(0, 0), (ArtCell{0xDB, 14, 9, false}));
  EXPECT_EQ(piece.at(1, 0), (ArtCell{0xB0, 14, 9, false}));
  EXPECT_EQ(piece.at(2, 0), BLANK_ART_CELL);
  EXPECT_EQ(piece.at(0, 2), (ArtCell{'A', 7, 0, false}));
  EXPECT_EQ(piece.sauce.font, "IBM VGA");
}

TEST(ArtPieces, ArtToArtKeepsEveryCellSizeFlagAndSauceField) {
  for (const char* file : {"tall.ans", "wide.bin", "ice.ans", "nine.ans", "vga_font.xb", "own_font.xb"}) {
    Diagnostics read;
    const ArtPiece piece = fixture_piece(file, read);
    for (const ArtFormat& art : ART_FORMATS) {
      SCOPED_TRACE(std::string(file) + " through " + std::string(format_name(art.format)));
      Diagnostics written, read_back;
      Bytes bytes = write_art(art.format, piece, written);
      ArtPiece back = read_art(art.format, bytes, read_back);
      // Only XBin carries a font and a palette of the piece's own.
      ArtPiece expected = piece;
      // The fixture with a font of its own can't pass through ANSI or binary text unchanged, so
      // the writer's warning is what is checked and the comparisons below are skipped for it.
      if (art.format != Format::XBIN && piece.font) {
        EXPECT_TRUE(any_warning_has(written, "font differs from the VGA code page 437 font"));
        continue;
      }
      EXPECT_TRUE(written.warnings.empty()) << written.warnings.front();
      EXPECT_TRUE(read_back.warnings.empty()) << read_back.warnings.front();
      EXPECT_EQ(back.columns, expected.columns);
      EXPECT_EQ(back.rows, expected.rows);
      EXPECT_TRUE(back.cells == expected.cells);
      EXPECT_EQ(back.ice_colours, expected.ice_colours);
      EXPECT_EQ(back.nine_pixel_cells, expected.nine_pixel_cells);
      EXPECT_EQ(back.code_page, expected.code_page);
      EXPECT_EQ(back.sauce.title, expected.sauce.title);
      EXPECT_EQ(back.sauce.author, expected.sauce.author);
      EXPECT_EQ(back.sauce.group, expected.sauce.group);
      EXPECT_EQ(back.sauce.date, expected.sauce.date);
      EXPECT_EQ(back.sauce.comments, expected.sauce.comments);
      // The flags are held against those worked out from the piece's own iCE colours and cell
      // width, not against the flags in the record it was read with.
      EXPECT_EQ(back.sauce.flags, sauce_flags_of(expected));
      if (art.format == Format::XBIN) {
        EXPECT_TRUE(back.font == expected.font);
        EXPECT_TRUE(back.palette == expected.palette);
      }
    }
  }
}

TEST(ArtPieces, AnXbinWithAKnownFontIsThatCodePageAndKeepsEveryLetter) {
  Diagnostics diagnostics;
  ArtPiece piece = fixture_piece("tall.ans", diagnostics);
  // The piece is in code page 437 and the XBin carries that font. The reader has to recognise it,
  // set the code page and leave the font empty; a font that is kept would count as the piece's
  // own.
  Bytes xbin = write_art(Format::XBIN, piece, diagnostics);
  ArtPiece back = read_art(Format::XBIN, xbin, diagnostics);
  EXPECT_EQ(back.code_page, CodePage::CP437);
  EXPECT_FALSE(back.font);
  // The letters the code page 852 font draws otherwise: M, W, 0, Z, f, ▌, ▐.
  for (int code : {int{'M'}, int{'W'}, int{'0'}, int{'Z'}, int{'f'}, 0xDD, 0xDE}) {
    piece.at(0, 0) = {static_cast<std::uint16_t>(code), 15, 0, false};
    Diagnostics shown;
    Picture picture = canvas_picture(read_art(Format::XBIN, write_art(Format::XBIN, piece, shown), shown), shown);
    // Expects the letter by its code and not by its nearest shape. These glyphs differ between the
    // two fonts, so a match by shape could turn one letter into another.
    EXPECT_EQ(picture.at(1, 1).glyph, cp852_from_cp437(static_cast<std::uint8_t>(code))) << code;
    EXPECT_FALSE(any_warning_has(shown, "font differs")) << code;
  }
}

TEST(ArtPieces, APictureIsTheTopLeftOfThePieceWithWhatItCantShowTold) {
  struct Case {
    // The sizes in the messages reach to the last cell that is not blank. Twenty-three line feeds
    // put the Y in row 24, hence 1 x 24. In the last case the 93 characters wrap at column 80, but
    // what lies beyond the picture is blank and nothing is said.
    const char* what;
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"cut in width", std::string(60, 'X'), {"picture of 60 x 1 cells cut to its first 53 columns"}},
      {"cut in height", std::string(23, '\n') + "Y", {"picture of 1 x 24 cells cut to its first 22 rows"}},
      {"cut in both", std::string(60, 'X') + std::string(30, '\n') + "Y",
       {"picture of 60 x 31 cells cropped to 53 x 22"}},
      {"blank beyond", std::string(53, 'X') + std::string(40, ' ') + "\r\n" + std::string(30, ' '), {}},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    read_ansi_text(c.text, diagnostics);
    EXPECT_EQ(diagnostics.warnings, c.warnings) << c.what;
  }
}

TEST(ArtPieces, BlackHalvesOnABackgroundBecomeTheBackgroundsHalves) {
  // A cell has one colour on black, so a black half on a background is turned round: a black lower
  // half, 0xDC, on grey is a grey upper half, 223 in colour 7. That fails with a second visible
  // colour, with blink or with a letter; those keep their own colour and glyph, lose the
  // background and are reported.
  struct Case {
    const char* what;
    std::string text;
    Cell cell;
    bool warned;
  } cases[] = {
      {"lower half in black on grey", "\x1b[30;47m\xdc", {7, 223}, false},
      {"upper half in black on blue", "\x1b[30;44m\xdf", {1, 220}, false},
      {"full block in black", "\x1b[30;42m\xdb", {0, 219}, false},
      {"lower half in red on grey", "\x1b[31;47m\xdc", {4, 220}, true},
      {"blinking black half on grey", "\x1b[5;30;47m\xdc", {16, 220}, true},
      {"a letter on grey", "\x1b[30;47mA", {0, 'A'}, true},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    EXPECT_EQ(read_ansi_text(c.text, diagnostics).at(1, 1), c.cell) << c.what;
    EXPECT_EQ(any_warning_has(diagnostics, "on a coloured background"), c.warned) << c.what;
  }
}

TEST(ArtPieces, TheReadersLimitsCutWithAWarning) {
  Diagnostics diagnostics;
  // Three bytes to a row, so this is ART_MAX_ROWS + 10 rows. At 80 columns the limit on cells
  // comes first, and the piece keeps ART_MAX_CELLS / 80 = 52428 rows.
  Bytes tall = repeated("X\r\n", 3 * (ART_MAX_ROWS + 10));
  ArtPiece piece = read_art(Format::ANSI, tall, diagnostics);
  EXPECT_EQ(piece.rows, ART_MAX_CELLS / 80);
  EXPECT_TRUE(any_warning_has(diagnostics, "cut to its first 52428 rows"));
}

TEST(ArtPieces, AClearOfTheScreenStartsThePieceAgainAtNoHeight) {
  // A hundred clears after a cell in row 50001: clearing again has to leave a piece of no height,
  // whatever was drawn before.
  const std::string clears = [] {
    std::string text;
    for (int n = 0; n < 100; ++n) text += "\x1b[2J";
    return text;
  }();
  struct Case {
    const char* what;
    std::string text;
    int rows;
    ArtCell top_left;
  } cases[] = {
      {"three rows, then one", "a\r\nb\r\nc\x1b[2JX", 1, {'X', 7, 0, false}},
      {"a cell far down, then a row", "\x1b[50000Bx" + clears + "Y", 1, {'Y', 7, 0, false}},
      {"a cell beyond the rows kept, then a row", "\x1b[60000Bx\x1b[2JY", 1, {'Y', 7, 0, false}},
      {"drawn again lower down", "abc\x1b[2J\x1b[3;2HZ", 3, BLANK_ART_CELL},
      {"the cursor goes home", "\x1b[5;5Hq\x1b[2J\x1b[44m ", 1, {' ', 7, 1, false}},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    ArtPiece piece = read_art(Format::ANSI, bytes_of(c.text), diagnostics);
    EXPECT_EQ(piece.rows, c.rows) << c.what;
    EXPECT_EQ(piece.at(0, 0), c.top_left) << c.what;
    // Row 60001 lies beyond the 52428 rows kept, yet the clear removes that cell, so the warning
    // about cut rows must go with it.
    EXPECT_TRUE(diagnostics.warnings.empty()) << c.what;
  }
  Diagnostics diagnostics;
  // After a clear with nothing drawn the piece has no cell, which is an error as it is for an
  // empty file.
  EXPECT_THROW(read_art(Format::ANSI, bytes_of("abc\r\n\x1b[2J"), diagnostics), FormatError);
}

TEST(ArtPieces, APaletteGoesIntoAnsiArtAsTwentyFourBitColoursAndComesBack) {
  // Every colour on the foreground and on an iCE background, in a palette of
  // its own but for grey, and a colour of the palette no cell shows.
  ArtPiece piece;
  piece.columns = 16;
  piece.rows = 2;
  piece.ice_colours = true;
  for (int colour = 0; colour < 16; ++colour) piece.cells.push_back({219, static_cast<std::uint8_t>(colour), 0, false});
  for (int colour = 0; colour < 16; ++colour)
    piece.cells.push_back({'A', static_cast<std::uint8_t>(15 - colour), static_cast<std::uint8_t>(colour), false});
  std::array<std::uint32_t, 16> palette = vga_palette();
  // Steps that keep the 16 colours apart without a carry between the parts: colour 15 is 3C78F0 +
  // 030201 = 3F7AF1. Colour 7 stays the VGA's grey, so colours that were changed and one that was
  // not are both in the palette.
  for (int colour = 0; colour < 16; ++colour)
    if (colour != 7) palette[colour] = 0x040810 * static_cast<std::uint32_t>(colour) + 0x030201;
  piece.palette = palette;
  // Shows colours 1 and 0 alone, yet its whole palette is expected back, so the writer also has to
  // pass on the colours that no cell uses.
  ArtPiece one_colour = piece;
  one_colour.columns = 1;
  one_colour.rows = 1;
  one_colour.cells = {{219, 1, 0, false}};
  for (const ArtPiece& written : {piece, one_colour}) {
    Diagnostics diagnostics;
    ArtPiece back = read_art(Format::ANSI, write_art(Format::ANSI, written, diagnostics), diagnostics);
    EXPECT_TRUE(diagnostics.warnings.empty()) << diagnostics.warnings.front();
    EXPECT_TRUE(back.palette == written.palette);
    EXPECT_TRUE(back.cells == written.cells);
  }
  Diagnostics xbin;
  write_art(Format::XBIN, piece, xbin);
  // The lowest parts, such as the 01 of colour 0, have bits below the six that XBin keeps, so the
  // palette can't be stored exactly and the writer must say so.
  EXPECT_EQ(xbin.warnings, std::vector<std::string>{"palette colours rounded to the 6 bits a part that XBin holds"});
  Diagnostics binary;
  write_art(Format::BIN, piece, binary);
  EXPECT_EQ(binary.warnings, std::vector<std::string>{"palette differs from the VGA's: binary text has none, left out"});
}

TEST(AnsiReader, TwentyFourBitColoursAreAPaletteWhereOneHoldsThem) {
  // The sequence that ends in t gives 24-bit colour: 1 for the foreground or 0 for the background,
  // then red, green and blue. The colour set just before it tells which of the 16 it stands for:
  // bold blue is 9, so "1;1;2;3" makes entry 9 010203. If 9 also appears in a second shade or as
  // itself, no palette can hold both, and there is a warning instead of a palette.
  struct Case {
    const char* what;
    std::string text;
    std::optional<std::uint32_t> light_blue;  // colour 9 of the palette read; none without a palette
    bool warned;
  } cases[] = {
      {"after the colour's own sequence", "\x1b[1;34m\x1b[1;1;2;3tX", 0x010203, false},
      {"on the background, with iCE colours", "\x1b[5;44m\x1b[0;1;2;3t ", 0x010203, false},
      {"two colours for one of the 16", "\x1b[1;34m\x1b[1;1;2;3tX\x1b[1;34m\x1b[1;9;9;9tY", std::nullopt, true},
      {"a colour of the 16 shown as its own too", "\x1b[1;34m\x1b[1;1;2;3tX\x1b[1;34mY", std::nullopt, true},
      {"no 24-bit colour", "\x1b[1;34mX", std::nullopt, false},
      {"a sequence of another length", "\x1b[1;34m\x1b[1;1;2tX", std::nullopt, false},
  };
  for (const Case& c : cases) {
    Diagnostics diagnostics;
    // The iCE flag matters to the background case: there blink and blue make background 9, the
    // same entry that bold blue makes on the foreground.
    ArtPiece piece = read_art(Format::ANSI, with_sauce(c.text, 80, SAUCE_ICE_COLOURS, "IBM VGA"), diagnostics);
    EXPECT_EQ(piece.palette ? std::optional((*piece.palette)[9]) : std::nullopt, c.light_blue) << c.what;
    EXPECT_EQ(any_warning_has(diagnostics, "24-bit colours more than a palette of 16 holds"), c.warned) << c.what;
  }
}
