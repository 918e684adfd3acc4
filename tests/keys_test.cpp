#include <gtest/gtest.h>

#include "keys.h"

namespace {

std::vector<int> decode(std::string_view bytes, bool then_timeout = true) {
  KeyDecoder decoder;
  std::vector<int> codes;
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c), codes);
  if (then_timeout) decoder.no_more_input(codes);
  return codes;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToConsoleCodes) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeySequences,
    ::testing::Values(
        KeyCase{"letter", "a", {'a'}}, KeyCase{"enter", "\r", {13}},
        KeyCase{"backspace as DEL", "\x7f", {8}}, KeyCase{"backspace as ^H", "\x08", {8}},
        KeyCase{"tab", "\t", {9}}, KeyCase{"lone esc", "\x1b", {27}},
        KeyCase{"up", "\x1b[A", {0, 72}}, KeyCase{"down", "\x1b[B", {0, 80}},
        KeyCase{"right", "\x1b[C", {0, 77}}, KeyCase{"left", "\x1b[D", {0, 75}},
        KeyCase{"up, application mode", "\x1bOA", {0, 72}},
        KeyCase{"left, application mode", "\x1bOD", {0, 75}},
        KeyCase{"home", "\x1b[H", {0, 71}}, KeyCase{"end", "\x1b[F", {0, 79}},
        KeyCase{"home, application", "\x1bOH", {0, 71}},
        KeyCase{"home, vt", "\x1b[1~", {0, 71}}, KeyCase{"end, vt", "\x1b[4~", {0, 79}},
        KeyCase{"home, rxvt", "\x1b[7~", {0, 71}}, KeyCase{"insert", "\x1b[2~", {0, 82}},
        KeyCase{"delete", "\x1b[3~", {0, 83}}, KeyCase{"page up", "\x1b[5~", {0, 73}},
        KeyCase{"page down", "\x1b[6~", {0, 81}}, KeyCase{"F1", "\x1bOP", {0, 59}},
        KeyCase{"F4", "\x1bOS", {0, 62}}, KeyCase{"F1, linux", "\x1b[[A", {0, 59}},
        KeyCase{"F5, linux", "\x1b[[E", {0, 63}}, KeyCase{"F5", "\x1b[15~", {0, 63}},
        KeyCase{"F6", "\x1b[17~", {0, 64}}, KeyCase{"F7", "\x1b[18~", {0, 65}},
        KeyCase{"F9", "\x1b[20~", {0, 67}}, KeyCase{"F10", "\x1b[21~", {0, 68}},
        KeyCase{"F11", "\x1b[23~", {0, 133}}, KeyCase{"F12", "\x1b[24~", {0, 134}},
        KeyCase{"shift F1", "\x1b[1;2P", {0, 84}}, KeyCase{"ctrl F1", "\x1b[1;5P", {0, 94}},
        KeyCase{"alt F1", "\x1b[1;3P", {0, 104}}, KeyCase{"shift F12", "\x1b[24;2~", {0, 136}},
        KeyCase{"ctrl F12", "\x1b[24;5~", {0, 138}}, KeyCase{"alt F12", "\x1b[24;3~", {0, 140}},
        KeyCase{"ctrl F7", "\x1b[18;5~", {0, 100}},
        KeyCase{"shift up", "\x1b[1;2A", {0, 72}}, KeyCase{"ctrl left", "\x1b[1;5D", {0, 115}},
        KeyCase{"ctrl right", "\x1b[1;5C", {0, 116}}, KeyCase{"ctrl home", "\x1b[1;5H", {0, 119}},
        KeyCase{"ctrl end", "\x1b[1;5F", {0, 117}}, KeyCase{"ctrl page up", "\x1b[5;5~", {0, 132}},
        KeyCase{"ctrl page down", "\x1b[6;5~", {0, 118}}, KeyCase{"alt up", "\x1b[1;3A", {0, 152}},
        KeyCase{"alt down", "\x1b[1;3B", {0, 160}}, KeyCase{"alt delete", "\x1b[3;3~", {0, 163}},
        KeyCase{"ctrl alt up, alt wins", "\x1b[1;7A", {0, 152}},
        KeyCase{"shift F1, old screen", "\x1bO2P", {0, 84}},
        KeyCase{"shift tab", "\x1b[Z", {0, 15}}, KeyCase{"alt n", "\x1bn", {0, 49}},
        KeyCase{"alt N", "\x1bN", {0, 49}}, KeyCase{"alt b", "\x1b" "b", {0, 48}},
        KeyCase{"alt m", "\x1bm", {0, 50}}, KeyCase{"alt q", "\x1bq", {0, 16}},
        KeyCase{"alt 1", "\x1b" "1", {0, 120}}, KeyCase{"alt 0", "\x1b" "0", {0, 129}},
        KeyCase{"alt O typed alone", "\x1bO", {0, 24}},
        KeyCase{"esc esc", "\x1b\x1b", {27, 27}}, KeyCase{"esc then ctrl space", std::string("\x1b\0", 2), {27}},
        KeyCase{"esc then ctrl c", "\x1b\x03", {27, CODE_CTRL_BREAK}}, KeyCase{"ctrl c", "\x03", {CODE_CTRL_BREAK}},
        KeyCase{"ctrl z", "\x1a", {CODE_SUSPEND}}, KeyCase{"ctrl space", std::string(1, '\0'), {}},
        KeyCase{"polish letter", "ę", {169}}, KeyCase{"polish capital", "Ź", {141}},
        KeyCase{"beyond the code page", "€", {}}, KeyCase{"invalid utf-8", "\xff", {}},
        KeyCase{"unknown sequence", "\x1b[99~", {}}, KeyCase{"focus report", "\x1b[I", {}},
        KeyCase{"paste", "ab c", {'a', 'b', ' ', 'c'}},
        KeyCase{"keys in a row", "\x1b[Ax\x1bOB", {0, 72, 'x', 0, 80}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      std::string name;
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(KeyDecoder, EscWaitsForWhatMayFollow) {
  KeyDecoder decoder;
  std::vector<int> codes;
  decoder.feed(27, codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed('[', codes);
  decoder.feed('1', codes);
  EXPECT_TRUE(decoder.pending());
  decoder.feed('~', codes);
  EXPECT_EQ(codes, (std::vector<int>{0, 71}));
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, SplitUtf8CompletesAcrossFeeds) {
  EXPECT_EQ(decode("\xc4", false), std::vector<int>{});
  EXPECT_EQ(decode("\xc4\x99"), std::vector<int>{169});
  EXPECT_EQ(decode("\xc4"), std::vector<int>{});  // cut short for good
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndInputGoesOn) {
  std::string junk = "\x1b[" + std::string(40, '1') + "xa";  // x ends it
  EXPECT_EQ(decode(junk), (std::vector<int>{'a'}));
}

}  // namespace
