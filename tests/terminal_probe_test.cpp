// What the terminal face tells a check of the terminal: the bytes each key
// came from, and glyph widths from cursor position reports.
#include <gtest/gtest.h>

#include "glyph_widths.h"
#include "key_bytes.h"
#include "keys.h"
#include "scenario.h"

namespace {

// Bytes as one read brings them to the face, then the Esc wait running out.
std::vector<KeyBytes> keys_with_bytes(std::string_view bytes) {
  KeyDecoder decoder;
  KeyByteLog log;
  std::vector<int> codes;
  for (char byte : bytes) {
    // The decoder appends to codes, so whatever lies past the old size is what this byte
    // completed. The span is made after feed, since growing the vector may move its storage.
    std::size_t before = codes.size();
    decoder.feed(static_cast<unsigned char>(byte), codes);
    // Bytes without codes wait in the log while the decoder is pending: for Esc [ A the codes 0,
    // 72 come with the last byte, and all three bytes are then logged as theirs.
    log.byte_decoded(static_cast<unsigned char>(byte), std::span(codes).subspan(before), decoder.pending(), true);
  }
  std::size_t before = codes.size();
  // A lone Esc stays undecided as long as more bytes could follow. Ending the input settles it,
  // and wait_ran_out then ties the late code to the byte that was waiting.
  decoder.no_more_input(codes);
  log.wait_ran_out(std::span(codes).subspan(before));
  return log.take();
}

struct BytesCase {
  const char* name;
  std::string bytes;
  std::vector<KeyBytes> keys;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the
// object's raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

class KeyBytesOfEachKey : public ::testing::TestWithParam<BytesCase> {};

TEST_P(KeyBytesOfEachKey, AreTheBytesItCameFrom) { EXPECT_EQ(keys_with_bytes(GetParam().bytes), GetParam().keys); }

// A sequence that is no key still gets an entry, with empty codes, so that its bytes are not
// counted to the key after it: the b behind Esc [99~ has only its own byte.
INSTANTIATE_TEST_SUITE_P(
    Reads, KeyBytesOfEachKey,
    ::testing::Values(BytesCase{"a letter", "a", {{{'a'}, "a"}}},
                      BytesCase{"keys in one read",
                                "a\x1b[A\x1bOP\r",
                                {{{'a'}, "a"}, {{0, 72}, "\x1b[A"}, {{0, 59}, "\x1bOP"}, {{13}, "\r"}}},
                      BytesCase{"a lone Esc once its wait ran out", "\x1b", {{{27}, "\x1b"}}},
                      BytesCase{"Alt as Esc before a letter", "\x1bx", {{{0, 45}, "\x1bx"}}},
                      BytesCase{"Alt with a key's sequence", "\x1b\x1b[A", {{{0, 152}, "\x1b\x1b[A"}}},
                      BytesCase{"a letter of two bytes", "\xC4\x85", {{{165}, "\xC4\x85"}}},
                      BytesCase{"a modified key", "\x1b[1;5C", {{{0, 116}, "\x1b[1;5C"}}},
                      BytesCase{"a sequence that is no key", "\x1b[99~b", {{{}, "\x1b[99~"}, {{'b'}, "b"}}},
                      BytesCase{"a mouse report",
                                "\x1b[<0;3;4M",
                                {{{mouse_code({MouseAction::PRESS, MouseButton::LEFT, 3, 4})}, "\x1b[<0;3;4M"}}},
                      BytesCase{"Esc and a key beyond ASCII", "\x1b\xC4\x85", {{{165}, "\x1b\xC4\x85"}}}),
    [](const ::testing::TestParamInfo<BytesCase>& info) { return test_name(info.param.name); });

TEST(KeyBytes, ABytePartOfACharacterStillToComeWaitsForIt) {
  KeyByteLog log;
  log.byte_decoded(0xB1, {}, false, false);  // iconv holds it back
  const int code = 165;
  // The code arrives with the second byte, though the decoder was not pending after the first.
  // Only the last argument, false for 0xB1, tells the log to keep that byte for this key.
  log.byte_decoded(0xB2, std::span(&code, 1), false, true);
  EXPECT_EQ(log.take(), (std::vector<KeyBytes>{{{165}, "\xB1\xB2"}}));
  EXPECT_TRUE(log.take().empty());
}

TEST(KeyBytes, KeysNobodyTakesAreForgottenOldestFirst) {
  KeyByteLog log;
  for (int i = 0; i < 300; ++i) {
    int code = 'a' + i % 26;
    log.byte_decoded(static_cast<unsigned char>(code), std::span(&code, 1), false, true);
  }
  // Of 300 keys the log keeps the last 256, so the first 44 are gone. The front is number 44, an
  // 's' (44 % 26 = 18), and the back number 299, an 'n' (299 % 26 = 13).
  std::vector<KeyBytes> kept = log.take();
  ASSERT_EQ(kept.size(), 256u);
  EXPECT_EQ(kept.front().codes, std::vector<int>{'a' + 44 % 26});
  EXPECT_EQ(kept.back().codes, std::vector<int>{'a' + 299 % 26});
}

TEST(GlyphWidths, TheProbeWritesEachGlyphAtTheStartOfARowAndAsks) {
  // The carriage return puts each glyph in column 1, so the column reported after it is the
  // glyph's width plus 1.
  EXPECT_EQ(glyph_width_probe({"\xE2\x96\x88", "#"}, "\x1b[6n"), "\r\xE2\x96\x88\x1b[6n\r#\x1b[6n");
}

TEST(GlyphWidths, ReportsAreTakenOutOfWhatWasTyped) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> columns;
    std::string typed;
  };
  // A report needs two numbers and a final R; other bytes pass through in their order. A huge
  // column is held at 9999 rather than overflowing an int.
  for (const Case& c :
       {Case{"two reports", "\x1b[12;2R\x1b[12;3R", {2, 3}, ""},
        Case{"keys between", "a\x1b[1;2Rb\x1b[A\x1b[1;3R", {2, 3}, "ab\x1b[A"},
        Case{"a report cut off", "\x1b[1;2R\x1b[1;", {2}, "\x1b[1;"},
        Case{"one number is no report", "\x1b[5R", {}, "\x1b[5R"},
        Case{"another final byte", "\x1b[1;5A", {}, "\x1b[1;5A"}, Case{"no digits", "\x1b[;R", {}, "\x1b[;R"},
        Case{"an endless column", "\x1b[1;99999999999R", {9999}, ""}}) {
    std::vector<int> columns;
    EXPECT_EQ(take_cursor_reports(c.bytes, columns), c.typed) << c.name;
    EXPECT_EQ(columns, c.columns) << c.name;
    EXPECT_EQ(count_cursor_reports(c.bytes), c.columns.size()) << c.name;
  }
}

TEST(GlyphWidths, ComeFromTheColumnsAndAreUnknownWhereNoReportCame) {
  // Columns less 1 give the widths 1, 2 and 0. The fourth glyph has no report and must not be
  // mistaken for one of width 0.
  EXPECT_EQ(widths_from_columns({2, 3, 1}, 4), (std::vector<int>{1, 2, 0, GLYPH_WIDTH_UNKNOWN}));
  EXPECT_EQ(widths_from_columns({}, 2), (std::vector<int>{GLYPH_WIDTH_UNKNOWN, GLYPH_WIDTH_UNKNOWN}));
}

}  // namespace
