/*
 * Checks that FIGlet, toilet and TheDraw fonts are read correctly and that words written with them
 * give the expected cells. The tests build small fonts in memory, pass them through a reader and
 * write_in_letters, and use drawn() to flatten the block to text where its shape matters. Damaged
 * or unsupported fonts must end in FormatError. The last test reads installed fonts and is skipped
 * when they are absent.
 */
#include "letter_fonts.h"
#include "letter_font_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The block as rows of text: a transparent cell '.', others their code.
std::string drawn(const LetterBlock& block) {
  // Cells lie row after row, so a cell's index is row * columns + column. A drawn space comes out
  // as ' ' and an absent cell as '.', which lets the expected strings tell the two apart.
  std::string out;
  for (int row = 0; row < block.rows; ++row) {
    for (int column = 0; column < block.columns; ++column) {
      const auto& cell = block.cells[static_cast<std::size_t>(row) * block.columns + column];
      out += cell ? static_cast<char>(cell->code) : '.';
    }
    out += '\n';
  }
  return out;
}

// B's blank top left lets it move under A's right edge, until the two touch.
TEST(FigletFont, LettersMoveTogetherUntilTheyTouch) {
  LetterFont font = read_figlet_font(bytes_of(small_figlet_font()), CodePage::CP437);
  EXPECT_EQ(drawn(write_in_letters(font, U"AB")), "/\\B\n||B\n");
  // A hard blank is a blank cell, never moved over; a character the font lacks is left out.
  EXPECT_EQ(drawn(write_in_letters(font, U"A A\u263A")), "/\\ /\\\n|| ||\n");
}

TEST(FigletFont, ToiletFontsAreUtf8InTheCodePage) {
  std::string font = "tlf2a$ 1 1 2 0 0\n";
  // Letters carry no code here: their order from 32 to 126 says which is which, so none may be
  // left out. X fills 2 cells and Y 1, hence 3 columns; the others are empty.
  for (char32_t c = 32; c <= 126; ++c) font += c == 'X' ? "\u2588\u2592@@\n" : c == 'Y' ? "\u263A@@\n" : "@@\n";
  LetterFont read = read_figlet_font(bytes_of(font), CodePage::CP437);
  LetterBlock block = write_in_letters(read, U"XY");
  EXPECT_EQ(block.columns, 3);
  EXPECT_EQ(block.cells[0]->code, 219);
  EXPECT_EQ(block.cells[1]->code, 177);
  EXPECT_EQ(block.cells[2]->code, 1);
  EXPECT_FALSE(block.cells[0]->attr);
}

// Fonts in the wild end their rows with spaces or CR LF after the end mark.
TEST(FigletFont, SpacesAndCarriageReturnsAfterTheEndMarkAreNoPartOfTheLetter) {
  for (const char* after : {" ", "\r", "  \r"}) {
    std::string font;
    for (char c : small_figlet_font()) {
      // The extra text goes before every newline, so the header line gets it as well as the
      // letters' rows.
      if (c == '\n') font += after;
      font += c;
    }
    LetterFont read = read_figlet_font(bytes_of(font), CodePage::CP437);
    EXPECT_EQ(drawn(write_in_letters(read, U"AB")), "/\\B\n||B\n") << testing::PrintToString(after);
  }
}

TEST(FigletFont, CodeTaggedLettersAfterTheRequiredOnes) {
  std::string font = small_figlet_font();
  // The format requires seven more letters after code 126. Empty two-row ones fill those places,
  // or the tagged letter would be taken for one of them.
  for (int i = 0; i < 7; ++i) font += "@\n@@\n";
  font += "0x141  LATIN CAPITAL LETTER L WITH STROKE\nL/@\nL_@@\n";
  LetterFont read = read_figlet_font(bytes_of(font), CodePage::CP852);
  EXPECT_EQ(drawn(write_in_letters(read, U"\u0141")), "L/\nL_\n");
}

struct BadFont {
  const char* name;
  std::string bytes;
};

TEST(FigletFont, BadFontsSayWhatIsWrong) {
  const BadFont cases[] = {
      {"not_a_font", "hello\n"},
      {"no_numbers", "flf2a$ 2\n"},
      {"too_tall", "flf2a$ 99 2 4 0 0\n"},
      {"comments_past_the_end", "flf2a$ 2 2 4 0 50\n"},
      {"cut_short", "flf2a$ 2 2 4 0 0\n/\\@\n||@@\n"},
  };
  for (const BadFont& c : cases) EXPECT_THROW(read_figlet_font(bytes_of(c.bytes), CodePage::CP437), FormatError) << c.name;
}

TEST(TheDrawFont, BlockAndColourFontsOfOneFile) {
  std::vector<std::uint8_t> file = thedraw_file({
      {"BLOCKY", 1, 1, {{'I', {1, 2, 219, 13, 223, 0}}, {'T', {3, 2, 223, 219, 223, 13, ' ', 219, 0}}}},
      {"COLOURS", 2, 0, {{'O', {2, 1, 219, 0x1C, 220, 0x8E, 0}}}},
  });
  std::vector<LetterFont> fonts = read_thedraw_fonts(file);
  ASSERT_EQ(fonts.size(), 2u);
  EXPECT_EQ(fonts[0].name, "BLOCKY");
  // T's second row holds a space and 219 in a letter 3 wide: the space is a drawn cell, while the
  // third, never given, stays transparent. One blank column of spacing parts T from I.
  EXPECT_EQ(drawn(write_in_letters(fonts[0], U"TI T")),
            "\xDF\xDB\xDF.\xDB.....\xDF\xDB\xDF\n"
            " \xDB..\xDF..... \xDB.\n");
  LetterBlock coloured = write_in_letters(fonts[1], U"O");
  ASSERT_EQ(coloured.columns, 2);
  // 0x1C is colour 12 on 1; the 7 and 0 passed in don't count, as the cell has its own attribute.
  // The top bit of 0x8E means blinking when the last argument is false (14 on 0) and a bright
  // background when it is true (14 on 8).
  EXPECT_EQ(letter_art_cell(*coloured.cells[0], 7, 0, false), (ArtCell{219, 12, 1, false}));
  EXPECT_EQ(letter_art_cell(*coloured.cells[1], 7, 0, false), (ArtCell{220, 14, 0, true}));
  EXPECT_EQ(letter_art_cell(*coloured.cells[1], 7, 0, true), (ArtCell{220, 14, 8, false}));
  // A block font's cells take the writer's colours.
  EXPECT_EQ(letter_art_cell(*write_in_letters(fonts[0], U"I").cells[0], 4, 2, false), (ArtCell{219, 4, 2, false}));
}

TEST(TheDrawFont, BadFilesSayWhatIsWrong) {
  // Outline fonts, type 0, are refused as a kind. The next file's letter lacks the 0 that closes
  // its data.
  std::vector<std::uint8_t> outline = thedraw_file({{"LINES", 0, 1, {{'A', {1, 1, 'A', 0}}}}});
  std::vector<std::uint8_t> cut = thedraw_file({{"CUT", 1, 1, {{'A', {2, 1, 219, 219}}}}});
  std::vector<std::uint8_t> beyond = thedraw_file({{"FAR", 1, 1, {{'A', {1, 1, 219, 0}}}}});
  beyond[20 + 25] = 0x40;  // A's offset past the block
  std::vector<std::uint8_t> none = thedraw_file({});
  for (const auto& bytes : {bytes_of("TheDraw FONTS file"), outline, cut, beyond, none})
    EXPECT_THROW(read_thedraw_fonts(bytes), FormatError);
}

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The fonts Debian's figlet and toilet-fonts packages install, one plain and
// one in a zip archive.
TEST(InstalledFonts, ReadAndWrite) {
  for (const char* path : {"/usr/share/figlet/standard.flf", "/usr/share/figlet/ascii12.tlf"}) {
    std::vector<std::uint8_t> bytes = file_bytes(path);
    // A file that can't be opened also reads as empty. Skipping leaves the whole test, so when the
    // first font is missing the second is not tried.
    if (bytes.empty()) GTEST_SKIP() << path << " is not installed (tools/install-deps installs it)";
    LetterFont font = read_figlet_font(bytes, CodePage::CP437);
    EXPECT_GE(font.letters.size(), 95u) << path;
    LetterBlock block = write_in_letters(font, U"Hi");
    EXPECT_EQ(block.rows, font.height) << path;
    EXPECT_GT(block.columns, 2) << path;
  }
}

}  // namespace
