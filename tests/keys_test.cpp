/*
 * Feeds the byte sequences terminals send to the key decoder and compares the result with expected
 * console codes, mouse events, modifiers, pasted text and key names. Most tests are tables of
 * named cases run by one parameterized body. KeyDecoder has no clock: bytes go in one at a time,
 * and no_more_input stands for the wait after an Esc running out. TimedKeyDecoder takes the time
 * with the bytes, so the tests of the Esc delay and of quiet pastes pass made-up microseconds and
 * never sleep. A decoder keeps unfinished input between calls, so a new one is made for each
 * stream under test.
 */
#include <gtest/gtest.h>

#include "cp852.h"
#include "keys.h"
#include "scenario.h"

namespace {

// Runs a whole stream through a new decoder, a byte at a time. With then_timeout the closing
// no_more_input settles what is still held: a lone Esc becomes 27, and Esc with '[' becomes Alt+[.
// Without it such input stays inside the decoder and is missing from the result, which is how the
// UTF-8 test below sees that half a character gives nothing yet.
std::vector<int> decode(std::string_view bytes, bool then_timeout = true) {
  KeyDecoder decoder;
  std::vector<int> codes;
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c), codes);
  if (then_timeout) decoder.no_more_input(codes);
  return codes;
}

struct KeyCase {
  const char* name;
  // A std::string and not a C string, because input may hold a zero byte: Esc then Ctrl+Space is
  // built with an explicit length of 2, or it would end at the zero.
  std::string bytes;
  // A plain key is one code, an extended key the pair 0 and its scan code, as {0, 72} for Up. An
  // empty list means the bytes must be taken in without any key coming out.
  std::vector<int> codes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages;
// without it a failure would show the struct as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeySequences : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeySequences, DecodeToConsoleCodes) {
  const KeyCase& c = GetParam();
  // The default timeout matters here: cases such as the lone Esc, Alt+[ and Alt+O are beginnings
  // of longer sequences, and come out only once nothing more follows.
  EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

// In xterm's form the second parameter is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4. So
// "\x1b[1;7A" holds 6, Ctrl and Alt, and as Alt wins the code is Alt+Up, 152, not Ctrl+Up, 141.
// Literals such as "\x1b" "b" are cut in two because a hex escape takes every hex digit after it,
// and \x1bb would be one escape. A new case needs a name that stays distinct after test_name,
// since GoogleTest refuses two parameters of one name in a suite.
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
        KeyCase{"alt esc", "\x1b\x1b", {0, 1}}, KeyCase{"esc then ctrl space", std::string("\x1b\0", 2), {27}},
        KeyCase{"esc then ctrl c", "\x1b\x03", {27, CODE_CTRL_BREAK}}, KeyCase{"ctrl c", "\x03", {CODE_CTRL_BREAK}},
        KeyCase{"ctrl z", "\x1a", {CODE_SUSPEND}}, KeyCase{"ctrl space", std::string(1, '\0'), {}},
        KeyCase{"polish letter", "ę", {169}}, KeyCase{"polish capital", "Ź", {141}},
        KeyCase{"beyond the code page", "€", {}}, KeyCase{"invalid utf-8", "\xff", {}},
        KeyCase{"unknown sequence", "\x1b[99~", {}}, KeyCase{"focus report", "\x1b[I", {}},
        KeyCase{"paste", "ab c", {'a', 'b', ' ', 'c'}},
        KeyCase{"keys in a row", "\x1b[Ax\x1bOB", {0, 72, 'x', 0, 80}},
        // Alt as Esc before the key, as xterm, rxvt-unicode and the rest send it.
        KeyCase{"alt minus", "\x1b-", {0, 130}}, KeyCase{"alt equals", "\x1b=", {0, 131}},
        KeyCase{"alt left bracket", "\x1b[", {0, 26}}, KeyCase{"alt right bracket", "\x1b]", {0, 27}},
        KeyCase{"alt semicolon", "\x1b;", {0, 39}}, KeyCase{"alt apostrophe", "\x1b'", {0, 40}},
        KeyCase{"alt backquote", "\x1b`", {0, 41}}, KeyCase{"alt backslash", "\x1b\\", {0, 43}},
        KeyCase{"alt comma", "\x1b,", {0, 51}}, KeyCase{"alt full stop", "\x1b.", {0, 52}},
        KeyCase{"alt slash", "\x1b/", {0, 53}}, KeyCase{"alt backspace as DEL", "\x1b\x7f", {0, 14}},
        KeyCase{"alt backspace as ^H", "\x1b\x08", {0, 14}}, KeyCase{"alt enter", "\x1b\r", {0, 28}},
        KeyCase{"alt tab", "\x1b\t", {0, 165}}, KeyCase{"alt space", "\x1b ", {' '}},
        KeyCase{"alt shifted 1", "\x1b!", {0, 120}}, KeyCase{"alt shifted comma", "\x1b<", {0, 51}},
        KeyCase{"alt Z", "\x1bZ", {0, 44}}, KeyCase{"alt polish letter", "\x1b\xc4\x85", {165}},
        KeyCase{"alt polish capital", "\x1b\xc5\x81", {157}},
        KeyCase{"alt comma then a key", "\x1b,x", {0, 51, 'x'}},
        KeyCase{"alt left", "\x1b[1;3D", {0, 155}}, KeyCase{"alt right", "\x1b[1;3C", {0, 157}},
        KeyCase{"alt home", "\x1b[1;3H", {0, 151}}, KeyCase{"alt end", "\x1b[1;3F", {0, 159}},
        KeyCase{"alt page up", "\x1b[5;3~", {0, 153}}, KeyCase{"alt page down", "\x1b[6;3~", {0, 161}},
        KeyCase{"alt insert", "\x1b[2;3~", {0, 162}}, KeyCase{"ctrl up", "\x1b[1;5A", {0, 141}},
        KeyCase{"ctrl down", "\x1b[1;5B", {0, 145}}, KeyCase{"ctrl insert", "\x1b[2;5~", {0, 146}},
        KeyCase{"ctrl delete", "\x1b[3;5~", {0, 147}},
        KeyCase{"ctrl tab, modifyOtherKeys", "\x1b[27;5;9~", {0, 148}},
        KeyCase{"ctrl tab, CSI u", "\x1b[9;5u", {0, 148}}, KeyCase{"alt tab, CSI u", "\x1b[9;3u", {0, 165}},
        KeyCase{"shift tab, CSI u", "\x1b[9;2u", {0, 15}}, KeyCase{"ctrl a, CSI u", "\x1b[97;5u", {1}},
        KeyCase{"alt comma, modifyOtherKeys", "\x1b[27;3;44~", {0, 51}},
        KeyCase{"shift F11", "\x1b[23;2~", {0, 135}}, KeyCase{"ctrl F11", "\x1b[23;5~", {0, 137}},
        KeyCase{"alt F11", "\x1b[23;3~", {0, 139}},
        // rxvt-unicode.
        KeyCase{"ctrl home, rxvt", "\x1b[7^", {0, 119}}, KeyCase{"ctrl end, rxvt", "\x1b[8^", {0, 117}},
        KeyCase{"shift home, rxvt", "\x1b[7$", {0, 71}}, KeyCase{"ctrl shift end, rxvt", "\x1b[8@", {0, 117}},
        KeyCase{"ctrl delete, rxvt", "\x1b[3^", {0, 147}}, KeyCase{"shift F12, rxvt", "\x1b[24$", {0, 136}},
        KeyCase{"ctrl F12, rxvt", "\x1b[24^", {0, 138}}, KeyCase{"ctrl shift F11, rxvt", "\x1b[23@", {0, 137}},
        KeyCase{"ctrl up, rxvt", "\x1bOa", {0, 141}}, KeyCase{"ctrl down, rxvt", "\x1bOb", {0, 145}},
        KeyCase{"ctrl right, rxvt", "\x1bOc", {0, 116}}, KeyCase{"ctrl left, rxvt", "\x1bOd", {0, 115}},
        KeyCase{"shift up, rxvt", "\x1b[a", {0, 72}}, KeyCase{"shift left, rxvt", "\x1b[d", {0, 75}},
        KeyCase{"alt up, rxvt", "\x1b\x1b[A", {0, 152}}, KeyCase{"alt down, rxvt", "\x1b\x1bOB", {0, 160}},
        KeyCase{"alt left, rxvt", "\x1b\x1b[D", {0, 155}}, KeyCase{"alt right, rxvt", "\x1b\x1bOC", {0, 157}},
        KeyCase{"alt delete, rxvt", "\x1b\x1b[3~", {0, 163}}, KeyCase{"alt F1, rxvt", "\x1b\x1b[11~", {0, 104}},
        KeyCase{"alt ctrl home, rxvt", "\x1b\x1b[7^", {0, 151}}, KeyCase{"alt F2, linux", "\x1b\x1b[[B", {0, 105}},
        KeyCase{"alt esc then a key", "\x1b\x1bx", {0, 1, 'x'}},
        KeyCase{"rxvt shift key then a key", "\x1b[2$x", {0, 82, 'x'}},
        // The art editor's keys: Ctrl with the F-keys, its Ctrl letters.
        KeyCase{"ctrl F1, rxvt", "\x1b[11^", {0, 94}}, KeyCase{"ctrl F10, rxvt", "\x1b[21^", {0, 103}},
        KeyCase{"ctrl F10", "\x1b[21;5~", {0, 103}}, KeyCase{"ctrl F4", "\x1b[1;5S", {0, 97}},
        KeyCase{"ctrl F2, old screen", "\x1bO5Q", {0, 95}}, KeyCase{"ctrl s", "\x13", {19}},
        KeyCase{"ctrl y", "\x19", {25}}, KeyCase{"alt c", "\x1b" "c", {0, 46}}, KeyCase{"alt v", "\x1bv", {0, 47}},
        // A mouse report gone wrong is dropped whole, none of its bytes typed.
        KeyCase{"mouse report with a minus", "\x1b[<0;-3;5M", {}},
        KeyCase{"mouse report with a letter", "\x1b[<0;3x;5M", {}},
        KeyCase{"mouse report with a minus then a key", "\x1b[<0;-3;5Ma", {'a'}},
        KeyCase{"mouse release with a letter then a key", "\x1b[<0;3x;5mb", {'b'}},
        KeyCase{"mouse report with a negative button", "\x1b[<-1;3;5M", {}},
        KeyCase{"mouse report of four fields then a key", "\x1b[<0;3;5;7Mc", {'c'}},
        KeyCase{"mouse report cut by a key's sequence", "\x1b[<0;3\x1b[A", {0, 72}},
        KeyCase{"endless mouse report then a key", "\x1b[<0;" + std::string(100, 'x') + "Md", {'d'}},
        // xterm's modified keys at the menu, then Esc.
        KeyCase{"xterm modified keys then esc", "\x1b[1;3A\x1b[1;5C\x1b[Z\x1b[18;3~\x1b[1;3H\x1b",
                {0, 152, 0, 116, 0, 15, 0, 110, 0, 151, 27}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return test_name(info.param.name); });

struct MouseCase {
  const char* name;
  std::string bytes;
  // Events in the order they must come out; an empty list means the report is dropped without a
  // code. A position is column then row, both from 1, and the modifiers and the cell's half may be
  // left at their defaults.
  std::vector<MouseEvent> events;
};

void PrintTo(const MouseCase& c, std::ostream* out) { *out << c.name; }

class MouseReports : public ::testing::TestWithParam<MouseCase> {};

// Each report is one code, whole, whichever way the bytes came: at once or
// one read of a byte at a time with Esc waits running out between them.
TEST_P(MouseReports, DecodeToOneCodeEach) {
  const MouseCase& c = GetParam();
  std::vector<int> expected;
  // Expected codes are made with mouse_code, so the table does not depend on how an event is
  // packed into an int; the round trip test below checks the packing itself.
  for (const MouseEvent& event : c.events) expected.push_back(mouse_code(event));
  EXPECT_EQ(decode(c.bytes), expected);
  KeyDecoder decoder;
  std::vector<int> split;
  for (char byte : c.bytes) decoder.feed(static_cast<unsigned char>(byte), split);
  decoder.no_more_input(split);
  EXPECT_EQ(split, expected);
  for (int code : expected) EXPECT_TRUE(is_mouse_code(code));
}

constexpr auto PRESS = MouseAction::PRESS, DRAG = MouseAction::DRAG, RELEASE = MouseAction::RELEASE;
// Both wheel directions are expected as the one button WHEEL, so an event does not tell up from
// down. NO_BUTTON is what an X10 release carries, as that protocol does not say which button was
// let go.
constexpr auto LEFT = MouseButton::LEFT, MIDDLE = MouseButton::MIDDLE, RIGHT = MouseButton::RIGHT,
               WHEEL = MouseButton::WHEEL, NO_BUTTON = MouseButton::NONE;

// The button number holds the button in its low two bits, then Shift 4, Alt 8, Ctrl 16, motion 32
// and wheel 64: 42 is 32 + 8 + 2, a right drag with Alt. SGR writes decimal numbers and ends in M
// for a press or m for a release. X10 sends three bytes, each 32 more than its value: '>' is 62,
// column 30, and '%' is 37, row 5, so its largest column is 255 - 32 = 223. Positions past 2047
// are held at 2047, while position 0 drops the report.
INSTANTIATE_TEST_SUITE_P(
    Terminals, MouseReports,
    ::testing::Values(
        MouseCase{"sgr left press", "\x1b[<0;30;5M", {{PRESS, LEFT, 30, 5}}},
        MouseCase{"sgr left release", "\x1b[<0;30;5m", {{RELEASE, LEFT, 30, 5}}},
        MouseCase{"sgr middle press", "\x1b[<1;2;3M", {{PRESS, MIDDLE, 2, 3}}},
        MouseCase{"sgr right press", "\x1b[<2;80;25M", {{PRESS, RIGHT, 80, 25}}},
        MouseCase{"sgr left drag", "\x1b[<32;31;6M", {{DRAG, LEFT, 31, 6}}},
        MouseCase{"sgr right drag", "\x1b[<34;31;6M", {{DRAG, RIGHT, 31, 6}}},
        MouseCase{"sgr wheel up", "\x1b[<64;10;10M", {{PRESS, WHEEL, 10, 10}}},
        MouseCase{"sgr wheel down", "\x1b[<65;10;10M", {{PRESS, WHEEL, 10, 10}}},
        MouseCase{"sgr with ctrl and shift held", "\x1b[<20;7;8M", {{PRESS, LEFT, 7, 8, {.shift = true, .ctrl = true}}}},
        MouseCase{"sgr drag with alt held", "\x1b[<42;7;8M", {{DRAG, RIGHT, 7, 8, {.alt = true}}}},
        MouseCase{"sgr release with all three held", "\x1b[<28;7;8m", {{RELEASE, LEFT, 7, 8, {true, true, true}}}},
        MouseCase{"sgr beyond 223 columns", "\x1b[<0;300;120M", {{PRESS, LEFT, 300, 120}}},
        MouseCase{"sgr beyond the largest position", "\x1b[<0;99999;5M", {{PRESS, LEFT, 2047, 5}}},
        MouseCase{"sgr move without a button", "\x1b[<35;10;10M", {}},
        MouseCase{"sgr extra button", "\x1b[<128;10;10M", {}},
        MouseCase{"sgr at column 0", "\x1b[<0;0;10M", {}},
        MouseCase{"sgr short of a field", "\x1b[<0;10M", {}},
        MouseCase{"x10 left press", "\x1b[M >%", {{PRESS, LEFT, 30, 5}}},
        MouseCase{"x10 right press", "\x1b[M\x22!!", {{PRESS, RIGHT, 1, 1}}},
        MouseCase{"x10 release", "\x1b[M#>%", {{RELEASE, NO_BUTTON, 30, 5}}},
        MouseCase{"x10 left drag", "\x1b[M@?%", {{DRAG, LEFT, 31, 5}}},
        MouseCase{"x10 wheel", "\x1b[M`>%", {{PRESS, WHEEL, 30, 5}}},
        MouseCase{"x10 press with shift held", "\x1b[M$>%", {{PRESS, LEFT, 30, 5, {.shift = true}}}},
        MouseCase{"x10 beyond 95 columns", "\x1b[M \xff%", {{PRESS, LEFT, 223, 5}}},
        MouseCase{"a stroke in one read", "\x1b[<0;30;5M\x1b[<32;35;5M\x1b[<0;35;5m",
                  {{PRESS, LEFT, 30, 5}, {DRAG, LEFT, 35, 5}, {RELEASE, LEFT, 35, 5}}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return test_name(info.param.name); });

TEST(KeyDecoder, MouseReportSplitAcrossReadsIsOneReport) {
  KeyDecoder decoder;
  std::vector<int> codes;
  // The first read stops inside a number: the 4 here and the 2 of the next read must make column
  // 42. Until the closing M nothing may come out, and pending() must say that input is held.
  for (char c : std::string("\x1b[<0;4")) decoder.feed(static_cast<unsigned char>(c), codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.pending());
  for (char c : std::string("2;7M")) decoder.feed(static_cast<unsigned char>(c), codes);
  EXPECT_EQ(codes, (std::vector<int>{mouse_code({PRESS, LEFT, 42, 7})}));
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, MouseCodesRoundTrip) {
  for (MouseAction action : {PRESS, DRAG, RELEASE})
    for (MouseButton button : {LEFT, MIDDLE, RIGHT, WHEEL, NO_BUTTON})
      for (auto [column, row] : {std::pair{1, 1}, {80, 25}, {2047, 2047}, {53, 1000}})
        for (KeyModifiers modifiers : {KeyModifiers{}, KeyModifiers{.shift = true}, KeyModifiers{.ctrl = true},
                                       KeyModifiers{.alt = true}, KeyModifiers{true, true, true}})
          for (CellHalf half : {CellHalf::UNKNOWN, CellHalf::UPPER, CellHalf::LOWER}) {
            // The loops make 3 x 5 x 4 x 5 x 3 = 900 events. Column and row 2047 together fill
            // both position fields, so a field that ran into its neighbour would change the event
            // read back.
            MouseEvent event{action, button, column, row, modifiers, half};
            int code = mouse_code(event);
            EXPECT_TRUE(is_mouse_code(code));
            // Mouse codes and modifier marks travel in the same stream of ints as keys, so no code
            // may pass both tests; a reader tells them apart by value alone.
            EXPECT_FALSE(is_modifiers_code(code));
            EXPECT_EQ(mouse_event_of(code), event);
          }
  // The other way round: special codes, plain keys and a mark with all its modifiers set must not
  // be taken for mouse events.
  for (int key : {CODE_SUSPEND, CODE_CTRL_BREAK, NO_KEY, 0, 27, 255, modifiers_code({true, true, true})})
    EXPECT_FALSE(is_mouse_code(key));
}

constexpr auto UPPER = CellHalf::UPPER, LOWER = CellHalf::LOWER;

// SGR reports in pixels, from 1, on cells 10 pixels wide and 17 high: the
// upper half takes the middle row of an odd height.
class PixelMouseReports : public ::testing::TestWithParam<MouseCase> {};

TEST_P(PixelMouseReports, DecodeToTheCellAndItsHalfSplitAnywhere) {
  const MouseCase& c = GetParam();
  constexpr CellPixels CELL{10, 17};
  std::vector<int> expected;
  for (const MouseEvent& event : c.events) expected.push_back(mouse_code(event));
  for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
    KeyDecoder decoder;
    // Set before the first byte, since a new decoder reads positions as cells; the MouseReports
    // suite above relies on that.
    decoder.use_pixel_reports(CELL);
    std::vector<int> codes;
    for (char byte : c.bytes.substr(0, split)) decoder.feed(static_cast<unsigned char>(byte), codes);
    for (char byte : c.bytes.substr(split)) decoder.feed(static_cast<unsigned char>(byte), codes);
    decoder.no_more_input(codes);
    EXPECT_EQ(codes, expected) << "split at " << split;
  }
}

// With pixels counted from 1, the column is (x - 1) / 10 + 1 and the row (y - 1) / 17 + 1, and a
// remainder of y - 1 below 9 is the upper half. For 795;420 that is 794 / 10 = 79, column 80, and
// 419 / 17 = 24 with 11 left, row 25, lower half. Pixels run far past 2047, so the limit on
// positions must apply to the cell and not to the pixel: 5000;8000 is still cell 500, 471. X10
// reports cannot carry pixels and stay in cells.
INSTANTIATE_TEST_SUITE_P(
    Terminals, PixelMouseReports,
    ::testing::Values(
        MouseCase{"top left pixel", "\x1b[<0;1;1M", {{PRESS, LEFT, 1, 1, {}, UPPER}}},
        MouseCase{"last pixel of the upper half", "\x1b[<0;10;9M", {{PRESS, LEFT, 1, 1, {}, UPPER}}},
        MouseCase{"first pixel of the lower half", "\x1b[<0;11;10M", {{PRESS, LEFT, 2, 1, {}, LOWER}}},
        MouseCase{"last pixel of the cell", "\x1b[<0;20;17M", {{PRESS, LEFT, 2, 1, {}, LOWER}}},
        MouseCase{"next row", "\x1b[<32;21;18M", {{DRAG, LEFT, 3, 2, {}, UPPER}}},
        MouseCase{"right release with shift", "\x1b[<6;795;420m", {{RELEASE, RIGHT, 80, 25, {.shift = true}, LOWER}}},
        MouseCase{"beyond four thousand pixels", "\x1b[<0;5000;8000M", {{PRESS, LEFT, 500, 471, {}, LOWER}}},
        MouseCase{"pixel 0", "\x1b[<0;0;5M", {}},
        MouseCase{"a drag down the lower halves", "\x1b[<0;31;14M\x1b[<32;31;31M\x1b[<32;31;48M\x1b[<0;31;48m",
                  {{PRESS, LEFT, 4, 1, {}, LOWER},
                   {DRAG, LEFT, 4, 2, {}, LOWER},
                   {DRAG, LEFT, 4, 3, {}, LOWER},
                   {RELEASE, LEFT, 4, 3, {}, LOWER}}},
        MouseCase{"x10 reports stay cells", "\x1b[M >%", {{PRESS, LEFT, 30, 5}}}),
    [](const ::testing::TestParamInfo<MouseCase>& info) { return test_name(info.param.name); });

TEST(KeyDecoder, CellReportsAgainOnceThePixelSizeIsUnknown) {
  KeyDecoder decoder;
  decoder.use_pixel_reports({10, 20});
  // An empty size turns pixel reports off again. Had the 10 by 20 cell stayed in force, 30;5 would
  // be read as column 3, row 1, so the expected 30, 5 shows the switch.
  decoder.use_pixel_reports({});
  std::vector<int> codes;
  for (char byte : std::string("\x1b[<0;30;5M")) decoder.feed(static_cast<unsigned char>(byte), codes);
  EXPECT_EQ(codes, (std::vector<int>{mouse_code({PRESS, LEFT, 30, 5})}));
}

// Esc may be a key or the start of a sequence, so the decoder may not give 27 at once. Each
// further byte keeps the question open until '~' ends the sequence as Home.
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
  // Without a timeout the first byte is only held. The last line has the same bytes and the same
  // empty result for another reason: once input is over, half a character is thrown away and not
  // given as a code of its own.
  EXPECT_EQ(decode("\xc4", false), std::vector<int>{});
  EXPECT_EQ(decode("\xc4\x99"), std::vector<int>{169});
  EXPECT_EQ(decode("\xc4"), std::vector<int>{});  // cut short for good
}

TEST(KeyDecoder, EscBeforeASequenceWaitsForItsEnd) {
  KeyDecoder decoder;
  std::vector<int> codes;
  // Two Escs alone would be Alt+Esc, {0, 1}, but rxvt also sends Alt as an Esc before a whole
  // sequence. The second Esc therefore may not settle anything; here the end makes it Alt+Home,
  // {0, 151}.
  for (char c : std::string("\x1b\x1b[1")) decoder.feed(static_cast<unsigned char>(c), codes);
  EXPECT_TRUE(codes.empty());
  EXPECT_TRUE(decoder.pending());
  decoder.feed('~', codes);
  EXPECT_EQ(codes, (std::vector<int>{0, 151}));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndInputGoesOn) {
  // Giving up at some length is not enough: the decoder must go on swallowing up to the sequence's
  // final byte, or the digits left over and the x would be typed as keys.
  std::string junk = "\x1b[" + std::string(40, '1') + "xa";  // x ends it
  EXPECT_EQ(decode(junk), (std::vector<int>{'a'}));
}

// What the decoder tells of each key beside its codes: the modifiers and the bytes.
std::vector<DecodedKey> decode_keys(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  for (char c : bytes) decoder.feed(static_cast<unsigned char>(c), keys);
  // Without this a key still waiting, such as a lone Esc or Alt+Esc, would be missing from the
  // list.
  decoder.no_more_input(keys);
  return keys;
}

// The answers about pixel reports are no keys, their last letters neither;
// a key right after one still comes.
TEST(KeyDecoder, TerminalAnswersAboutPixelReports) {
  struct Case {
    std::string bytes;
    ModeReport mode;
    CellPixels cell;
    bool known;
  };
  // In a mode answer the second number is the state, and 0 means the terminal does not know the
  // mode, hence known is false. The size answer gives height before width, while CellPixels is
  // width first: "6;17;9t" is {9, 17}. The flag speaks of the mode report alone, so it is false
  // for the size answers, which carry none.
  for (const Case& c : {Case{"\x1b[?1016;2$y", {1016, 2}, {}, true}, Case{"\x1b[?1016;1$y", {1016, 1}, {}, true},
                        Case{"\x1b[?1016;0$y", {1016, 0}, {}, false}, Case{"\x1b[?1016;4$y", {1016, 4}, {}, true},
                        Case{"\x1b[6;17;9t", {}, {9, 17}, false}, Case{"\x1b[6;0;9t", {}, {9, 0}, false}}) {
    // The added 'a' shows both that the answer's last letter was not typed and that the next key
    // is not lost. The size is asserted, not just expected, because both elements are indexed
    // below.
    std::vector<DecodedKey> keys = decode_keys(c.bytes + "a");
    ASSERT_EQ(keys.size(), 2u) << c.bytes;
    EXPECT_TRUE(keys[0].codes.empty()) << c.bytes;
    EXPECT_EQ(keys[0].mode_report, c.mode) << c.bytes;
    EXPECT_EQ(keys[0].mode_report.known(), c.known) << c.bytes;
    EXPECT_EQ(keys[0].cell_pixels, c.cell) << c.bytes;
    EXPECT_EQ(keys[1].codes, std::vector<int>{'a'}) << c.bytes;
  }
  // A size with a zero in it is kept as reported but counts as unknown, so callers must ask
  // known() before dividing by it.
  EXPECT_FALSE(decode_keys("\x1b[6;0;9t")[0].cell_pixels.known());
}

struct ModifierCase {
  const char* name;
  std::string bytes;
  // What the codes alone cannot tell: Up and Shift+Up are both {0, 72}, and only this field keeps
  // them apart.
  KeyModifiers modifiers;
};

void PrintTo(const ModifierCase& c, std::ostream* out) { *out << c.name; }

class KeyModifierStates : public ::testing::TestWithParam<ModifierCase> {};

TEST_P(KeyModifierStates, ComeWithTheKey) {
  const ModifierCase& c = GetParam();
  std::vector<DecodedKey> keys = decode_keys(c.bytes);
  // The whole input must make exactly one key; an Esc prefix taken as a key of its own would make
  // two.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].bytes, c.bytes);
  // A dropped sequence also gives a DecodedKey, one without codes, so a non-empty list is what
  // proves that a key was recognised.
  EXPECT_FALSE(keys[0].codes.empty());
  EXPECT_EQ(keys[0].modifiers, c.modifiers);
}

// Where the fields are not named, as in {true, true, false}, their order is Shift, Ctrl, Alt.
constexpr KeyModifiers NONE{}, SHIFT{.shift = true}, CTRL{.ctrl = true}, ALT{.alt = true};

// Parameters again carry 1 plus the sum: 6 is Shift and Ctrl, 8 is all three. rxvt has its own
// marks: a last '$' for Shift, '^' for Ctrl and '@' for both, a small letter after "\x1b[" for
// Shift and after "\x1bO" for Ctrl, and an Esc in front for Alt.
INSTANTIATE_TEST_SUITE_P(
    Terminals, KeyModifierStates,
    ::testing::Values(
        ModifierCase{"letter", "a", NONE}, ModifierCase{"up", "\x1b[A", NONE}, ModifierCase{"f7", "\x1b[18~", NONE},
        ModifierCase{"lone esc", "\x1b", NONE}, ModifierCase{"shift up", "\x1b[1;2A", SHIFT},
        ModifierCase{"shift left, old screen", "\x1bO2D", SHIFT}, ModifierCase{"ctrl right", "\x1b[1;5C", CTRL},
        ModifierCase{"alt home", "\x1b[1;3H", ALT}, ModifierCase{"ctrl shift down", "\x1b[1;6B", {true, true, false}},
        ModifierCase{"ctrl alt up", "\x1b[1;7A", {false, true, true}},
        ModifierCase{"all three on F5", "\x1b[15;8~", {true, true, true}}, ModifierCase{"shift tab", "\x1b[Z", SHIFT},
        ModifierCase{"shift F10", "\x1b[21;2~", SHIFT}, ModifierCase{"shift up, rxvt", "\x1b[a", SHIFT},
        ModifierCase{"ctrl up, rxvt", "\x1bOa", CTRL}, ModifierCase{"shift home, rxvt", "\x1b[7$", SHIFT},
        ModifierCase{"ctrl delete, rxvt", "\x1b[3^", CTRL}, ModifierCase{"ctrl shift end, rxvt", "\x1b[8@", {true, true, false}},
        ModifierCase{"alt up, rxvt", "\x1b\x1b[A", ALT}, ModifierCase{"alt shift up, rxvt", "\x1b\x1b[a", {true, false, true}},
        ModifierCase{"alt letter", "\x1bx", ALT}, ModifierCase{"alt space", "\x1b ", ALT},
        ModifierCase{"alt polish letter", "\x1b\xc4\x85", ALT}, ModifierCase{"alt esc", "\x1b\x1b", ALT},
        ModifierCase{"ctrl a, CSI u", "\x1b[97;5u", CTRL}, ModifierCase{"ctrl tab, modifyOtherKeys", "\x1b[27;5;9~", CTRL},
        ModifierCase{"shift tab, CSI u", "\x1b[9;2u", SHIFT},
        ModifierCase{"mouse with ctrl", "\x1b[<16;3;4M", CTRL}),
    [](const ::testing::TestParamInfo<ModifierCase>& info) { return test_name(info.param.name); });

TEST(KeyDecoder, EachKeyKeepsTheBytesItCameFrom) {
  // Eight pieces with nothing between them. The broken mouse report and the unknown sequence must
  // still appear, with empty codes, so that the bytes of all the keys joined together give back
  // the input.
  std::vector<DecodedKey> keys = decode_keys("\x1b[Ax\x1b[<0;-3;5M\xc4\x99\x1b[99~\x1b,y\x1bOB");
  std::vector<DecodedKey> expected = {{{0, 72}, NONE, "\x1b[A"},
                                      {{'x'}, NONE, "x"},
                                      {{}, NONE, "\x1b[<0;-3;5M"},
                                      {{169}, NONE, "\xc4\x99"},
                                      {{}, NONE, "\x1b[99~"},
                                      {{0, 51}, ALT, "\x1b,"},
                                      {{'y'}, NONE, "y"},
                                      {{0, 80}, NONE, "\x1bOB"}};
  EXPECT_EQ(keys, expected);
}

// A cursor position report is marked as one; on the first row it is also
// the key it reads as, F3 with modifiers, which only the face can tell apart.
TEST(KeyDecoder, MarksCursorPositionReports) {
  std::vector<DecodedKey> keys = decode_keys("\x1b[25;2R\x1b[1;2R\x1b[1;5R\x1bOR\x1b[R\x1b[2;3;4R");
  // "25;2R" can only be a report and has no codes. "1;2R" is both, a report and Shift+F3, {0, 86}.
  // Without parameters, or with three of them, R is no report: the last one reads as Alt+F3, {0,
  // 106}, its Alt coming from the second number, 3.
  std::vector<DecodedKey> expected = {{{}, NONE, "\x1b[25;2R", true},   {{0, 86}, SHIFT, "\x1b[1;2R", true},
                                      {{0, 96}, CTRL, "\x1b[1;5R", true}, {{0, 61}, NONE, "\x1bOR"},
                                      {{0, 61}, NONE, "\x1b[R"},          {{0, 106}, ALT, "\x1b[2;3;4R"}};
  EXPECT_EQ(keys, expected);
}

TEST(KeyDecoder, FaceCodesTellEachKeyItsModifiers) {
  auto face_codes = [](const DecodedKey& key) {
    std::vector<int> codes;
    append_face_codes(key, codes);
    return codes;
  };
  const int MARK_SHIFT = modifiers_code(SHIFT), MARK_ALT = modifiers_code(ALT);
  EXPECT_EQ(face_codes({{0, 72}, NONE, ""}), (std::vector<int>{0, 72}));
  EXPECT_EQ(face_codes({{0, 72}, SHIFT, ""}), (std::vector<int>{MARK_SHIFT, 0, 72}));
  // The mark stands before each key and not just once at the front, so a reader taking one key at
  // a time meets it again. It never falls between 0 and the scan code, which would break the pair.
  EXPECT_EQ(face_codes({{'a', 0, 45}, ALT, ""}), (std::vector<int>{MARK_ALT, 'a', MARK_ALT, 0, 45}));
  // A mouse code already holds its modifiers, so no mark goes before it although the key says Alt.
  int mouse = mouse_code({PRESS, LEFT, 3, 4, ALT});
  EXPECT_EQ(face_codes({{mouse}, ALT, ""}), (std::vector<int>{mouse}));
  for (KeyModifiers modifiers : {NONE, SHIFT, CTRL, ALT, KeyModifiers{true, true, true}}) {
    // Even the mark for no modifiers is a valid mark that reads back as none, although
    // append_face_codes leaves it out.
    EXPECT_TRUE(is_modifiers_code(modifiers_code(modifiers)));
    EXPECT_EQ(modifiers_of_code(modifiers_code(modifiers)), modifiers);
  }
  for (int key : {0, 27, 255, NO_KEY, CODE_CTRL_BREAK}) EXPECT_FALSE(is_modifiers_code(key));
}

struct NameCase {
  // The two codes of a key as read: for a plain key the first is the key and the second 0, for an
  // extended key the first is 0 and the second the scan code.
  int first, second;
  KeyModifiers modifiers;
  const char* name;  // UTF-8
};

TEST(KeyNames, NameEveryKeyTheProgramsRead) {
  // Modifiers come from the codes and the given state together, and none is named twice: {0, 116}
  // is Ctrl+→ with or without CTRL, while {0, 141} with ALT becomes Ctrl+Alt+↑. Shift is not named
  // on a character, as 'A' already shows it. Codes that stand for no known key, such as {0, 200},
  // NO_KEY and 300, give an empty name.
  const NameCase cases[] = {
      {0, 72, NONE, "↑"}, {0, 72, SHIFT, "Shift+↑"}, {0, 80, NONE, "↓"}, {0, 75, NONE, "←"},
      {0, 77, NONE, "→"}, {0, 116, NONE, "Ctrl+→"}, {0, 116, CTRL, "Ctrl+→"}, {0, 141, NONE, "Ctrl+↑"},
      {0, 141, ALT, "Ctrl+Alt+↑"}, {0, 152, NONE, "Alt+↑"}, {0, 71, NONE, "Home"}, {0, 151, NONE, "Alt+Home"},
      {0, 79, NONE, "End"}, {0, 73, NONE, "PgUp"}, {0, 81, NONE, "PgDn"}, {0, 118, NONE, "Ctrl+PgDn"},
      {0, 82, NONE, "Insert"}, {0, 147, NONE, "Ctrl+Delete"}, {0, 163, NONE, "Alt+Delete"}, {0, 59, NONE, "F1"},
      {0, 65, NONE, "F7"}, {0, 68, NONE, "F10"}, {0, 84, NONE, "Shift+F1"}, {0, 103, NONE, "Ctrl+F10"},
      {0, 110, NONE, "Alt+F7"}, {0, 113, NONE, "Alt+F10"}, {0, 93, NONE, "Shift+F10"}, {0, 93, SHIFT, "Shift+F10"},
      {0, 133, NONE, "F11"}, {0, 134, NONE, "F12"}, {0, 136, NONE, "Shift+F12"}, {0, 139, NONE, "Alt+F11"},
      {0, 140, NONE, "Alt+F12"}, {0, 15, NONE, "Shift+Tab"}, {0, 148, NONE, "Ctrl+Tab"}, {0, 165, NONE, "Alt+Tab"},
      {0, 16, NONE, "Alt+Q"}, {0, 45, NONE, "Alt+X"}, {0, 49, NONE, "Alt+N"}, {0, 50, NONE, "Alt+M"},
      {0, 120, NONE, "Alt+1"}, {0, 131, NONE, "Alt+="}, {0, 26, NONE, "Alt+["}, {0, 41, NONE, "Alt+`"},
      {0, 14, NONE, "Alt+Backspace"}, {0, 28, NONE, "Alt+Enter"}, {0, 1, NONE, "Alt+Esc"}, {'a', 0, NONE, "a"},
      {'A', 0, SHIFT, "A"}, {'7', 0, NONE, "7"}, {'~', 0, NONE, "~"}, {1, 0, NONE, "Ctrl+A"},
      {1, 0, CTRL, "Ctrl+A"}, {26, 0, NONE, "Ctrl+Z"}, {28, 0, NONE, "Ctrl+\\"}, {31, 0, NONE, "Ctrl+_"},
      {8, 0, NONE, "Backspace"}, {9, 0, NONE, "Tab"}, {13, 0, NONE, "Enter"}, {27, 0, NONE, "Esc"},
      {32, 0, NONE, "Spacja"}, {169, 0, NONE, "ę"}, {165, 0, NONE, "ą"}, {0, 200, NONE, ""}, {0, 0, NONE, ""},
      {NO_KEY, 0, NONE, ""}, {300, 0, NONE, ""}};
  for (const NameCase& c : cases)
    EXPECT_EQ(key_name(c.first, c.second, c.modifiers), utf8_to_cp852(c.name)) << c.first << "," << c.second;
}

TEST(KeyNames, AltLettersAreTheLettersOfTheKeyboardRows) {
  // The first and last scan code of each letter row: 16 to 25, 30 to 38 and 44 to 50. The codes
  // refused below include the neighbours 26, 39, 43 and 51, so a row stretched by one is noticed.
  // There {30, 0} and {'a', 30} also fail, since a scan code counts only in second place after a
  // 0.
  for (int scan : {16, 25, 30, 38, 44, 50}) EXPECT_TRUE(is_alt_letter(0, scan)) << scan;
  for (auto [first, second] :
       {std::pair{0, 26}, {0, 39}, {0, 43}, {0, 51}, {0, 120}, {0, 72}, {30, 0}, {0, 0}, {'a', 30}})
    EXPECT_FALSE(is_alt_letter(first, second)) << first << "," << second;
}

// The decoder on a clock: bytes at given times, then the clock at `until`.
struct TimedCase {
  const char* name;
  int esc_delay_ms;
  // Reads in order of time, each with the moment its bytes arrive. Several reads may share a
  // moment, which matters when the delay is 0.
  std::vector<std::pair<int, std::string>> bytes_at_ms;
  int until_ms;
  std::vector<int> codes;
};

void PrintTo(const TimedCase& c, std::ostream* out) { *out << c.name; }

class TimedKeys : public ::testing::TestWithParam<TimedCase> {};

TEST_P(TimedKeys, GiveCodesWhenTheirTimeComes) {
  const TimedCase& c = GetParam();
  // Cases are in milliseconds and the decoder counts microseconds; widening before the
  // multiplication keeps the product from being computed in int.
  TimedKeyDecoder decoder(std::int64_t{c.esc_delay_ms} * 1000);
  std::vector<DecodedKey> keys;
  // No time_passed is called between the reads, so feed itself must first settle what ran out
  // before the new bytes came: Esc at 0 and x at 30 with a delay of 25 must give 27 and 'x', not
  // Alt+X.
  for (const auto& [at_ms, bytes] : c.bytes_at_ms) decoder.feed(bytes, std::int64_t{at_ms} * 1000, keys);
  // Only this call can bring out a key that no later byte follows, such as a lone Esc at the end.
  decoder.time_passed(std::int64_t{c.until_ms} * 1000, keys);
  std::vector<int> codes;
  for (const DecodedKey& key : keys) codes.insert(codes.end(), key.codes.begin(), key.codes.end());
  EXPECT_EQ(codes, c.codes);
}

// The bounds are exact: at 24 ms the Esc is still held, at 25 it is given. Each byte starts the
// wait anew, so '[' at 20 is due at 20 + 25 = 45, not at 25. With a delay of 0, bytes of the same
// moment still join into one sequence, while a byte 1 ms later finds the Esc already given.
INSTANTIATE_TEST_SUITE_P(
    Clock, TimedKeys,
    ::testing::Values(
        TimedCase{"lone esc before its time", 25, {{0, "\x1b"}}, 24, {}},
        TimedCase{"lone esc at its time", 25, {{0, "\x1b"}}, 25, {27}},
        TimedCase{"esc then its sequence in time", 25, {{0, "\x1b"}, {10, "[A"}}, 100, {0, 72}},
        TimedCase{"esc then a letter in time is alt", 25, {{0, "\x1b"}, {24, "x"}}, 100, {0, 45}},
        TimedCase{"esc then a letter too late", 25, {{0, "\x1b"}, {30, "x"}}, 100, {27, 'x'}},
        TimedCase{"the wait counts from the last byte", 25, {{0, "\x1b"}, {20, "["}}, 44, {}},
        TimedCase{"the last byte's wait runs out", 25, {{0, "\x1b"}, {20, "["}}, 45, {0, 26}},
        TimedCase{"two escs apart", 25, {{0, "\x1b"}, {100, "\x1b"}}, 200, {27, 27}},
        TimedCase{"unfinished sequence is no key", 25, {{0, "\x1b[1;"}}, 30, {}},
        TimedCase{"no delay", 0, {{0, "\x1b"}}, 0, {27}},
        TimedCase{"no delay, bytes of one moment", 0, {{5, "\x1b"}, {5, "["}, {5, "A"}}, 5, {0, 72}},
        TimedCase{"no delay, a byte later", 0, {{5, "\x1b"}, {6, "x"}}, 6, {27, 'x'}},
        TimedCase{"a long delay", 1000, {{0, "\x1b"}, {999, "x"}}, 2000, {0, 45}},
        TimedCase{"xterm's modified keys at the menu, then esc", 25,
                  {{0, "\x1b[1;3A"}, {300, "\x1b[1;5C"}, {600, "\x1b[Z"}, {900, "\x1b[18;3~"}, {1200, "\x1b[1;3H"},
                   {1500, "\x1b"}},
                  1525, {0, 152, 0, 116, 0, 15, 0, 110, 0, 151, 27}}),
    [](const ::testing::TestParamInfo<TimedCase>& info) { return test_name(info.param.name); });

TEST(TimedKeyDecoder, TellsWhenWhatWaitsIsDue) {
  TimedKeyDecoder decoder(25'000);
  std::vector<DecodedKey> keys;
  // -1 means that nothing is waiting and no timer is needed; a finished sequence, as in the next
  // read, leaves it so.
  EXPECT_EQ(decoder.deadline_us(), -1);
  decoder.feed("\x1b[A", 1'000, keys);
  EXPECT_EQ(decoder.deadline_us(), -1);
  decoder.feed("\x1b", 2'000, keys);
  // The moment of the last byte plus the delay: 2,000 + 25,000. The '[' at 10,000 then moves it on
  // to 35,000, and time_passed at exactly that moment must settle the key as Alt+[.
  EXPECT_EQ(decoder.deadline_us(), 27'000);
  decoder.feed("[", 10'000, keys);
  EXPECT_EQ(decoder.deadline_us(), 35'000);
  decoder.time_passed(35'000, keys);
  EXPECT_EQ(decoder.deadline_us(), -1);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].codes, (std::vector<int>{0, 26}));
}

TEST(EscDelay, IsANumberOfMillisecondsUpToASecond) {
  // The whole text must be digits and the value at most 1000; anything else gives the default of
  // 25, not the nearest allowed value, so 1001 is 25 and not 1000. Leading zeros are fine, but
  // signs, spaces and units are not. The eleven-digit number is too large for a 32-bit int and
  // must be refused, not wrapped into range.
  const std::pair<const char*, int> cases[] = {
      {nullptr, 25}, {"", 25}, {"0", 0}, {"10", 10}, {"007", 7}, {"1000", 1000}, {"1001", 25}, {"abc", 25},
      {"-5", 25}, {"99999999999", 25}, {"25ms", 25}, {" 5", 25}, {"+5", 25}, {"5 ", 25}, {"1e3", 25}};
  // The null pointer, which stands for a setting that is not there, may not be streamed as a C
  // string, hence the word in its place.
  for (auto [value, ms] : cases) EXPECT_EQ(esc_delay_ms(value), ms) << (value ? value : "unset");
}

}  // namespace

namespace {

// --- bracketed paste ---------------------------------------------------------------

std::vector<int> pasted(std::u32string_view text) {
  std::vector<int> codes;
  // A pasted character gets a code of its own, different from the key of the same value: pasted
  // 'c' is paste_code('c'), typed 'c' is just 'c'. That lets a program insert the text without
  // obeying it as commands.
  for (char32_t c : text) codes.push_back(paste_code(c));
  return codes;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  // The first argument is already a copy, so it is extended and returned while the caller's
  // vectors stay as they were.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Keys before and after a paste holding what would be keys, a character of
// two bytes, an Esc, a sequence of keys and one that begins as the paste's
// end but is not.
const std::string PASTE_STREAM = "a\x1b[200~c\r\n\xC5\xBC\x1b[A\x1b[20x\x1b[201~c";
// Within the marks nothing is a key: "\x1b[A" stays three characters, not Up, and carriage return
// and line feed stay two codes. "\x1b[20x" shares its first four bytes with the end mark, so the
// decoder must hold them and, at the x, hand them back as text. The two bytes C5 BC make the one
// code for U+017C. The last 'c' comes after the end and is a plain key again.
const std::vector<int> PASTE_CODES = std::vector<int>{'a', CODE_PASTE_START} +
                                     pasted(U"c\r\n\u017C\x1b[A\x1b[20x") +
                                     std::vector<int>{CODE_PASTE_END, 'c'};

std::vector<int> codes_of(const std::vector<DecodedKey>& keys) {
  std::vector<int> codes;
  for (const DecodedKey& key : keys) codes.insert(codes.end(), key.codes.begin(), key.codes.end());
  return codes;
}

TEST(BracketedPaste, IsTextBetweenItsMarksSplitAnywhere) {
  EXPECT_EQ(decode(PASTE_STREAM), PASTE_CODES);
  // Two reads, split at every byte, the second within the Esc delay of the first.
  for (std::size_t split = 0; split <= PASTE_STREAM.size(); ++split) {
    TimedKeyDecoder decoder(25'000);
    std::vector<DecodedKey> keys;
    decoder.feed(std::string_view(PASTE_STREAM).substr(0, split), 0, keys);
    // 20 ms is inside the 25 ms delay, so an Esc that ends the first read is still joined with
    // what follows. Beyond it, a split in the opening mark would rightly be read as keys. The
    // first and last splits also make one of the reads empty, which must change nothing.
    decoder.feed(std::string_view(PASTE_STREAM).substr(split), 20'000, keys);
    decoder.time_passed(100'000, keys);
    EXPECT_EQ(codes_of(keys), PASTE_CODES) << "split at " << split;
  }
}

TEST(BracketedPaste, ItsEndSplitAcrossReadsLongAfterTheEscDelayStillEndsIt) {
  TimedKeyDecoder decoder(25'000);
  std::vector<DecodedKey> keys;
  decoder.feed("\x1b[200~x\x1b[2", 0, keys);
  // Far past the Esc delay, yet the held "\x1b[2" must come out neither as a key nor as text,
  // since inside a paste only the longer quiet time counts. The test needs PASTE_QUIET_US not to
  // have run out by the second read at 600 ms.
  decoder.time_passed(500'000, keys);
  EXPECT_EQ(codes_of(keys), (std::vector<int>{CODE_PASTE_START, paste_code('x')}));
  decoder.feed("01~\x1b[A", 600'000, keys);
  EXPECT_EQ(codes_of(keys), (std::vector<int>{CODE_PASTE_START, paste_code('x'), CODE_PASTE_END, 0, 72}));
}

TEST(BracketedPaste, APasteWhoseEndIsLostEndsOnceQuiet) {
  TimedKeyDecoder decoder(25'000);
  std::vector<DecodedKey> keys;
  decoder.feed("\x1b[200~q\x1b[20", 0, keys);
  // The last bytes came at 0, so the deadline is the quiet time itself.
  EXPECT_EQ(decoder.deadline_us(), PASTE_QUIET_US);
  decoder.time_passed(PASTE_QUIET_US, keys);
  // The bytes held as a possible end mark turn out to be text and must be given before the end
  // code; dropping them would lose pasted characters. The decoder supplies the missing end itself,
  // so a reader always sees the paste closed and is not left in it.
  EXPECT_EQ(codes_of(keys), std::vector<int>{CODE_PASTE_START} + pasted(U"q\x1b[20") + std::vector<int>{CODE_PASTE_END});
  keys.clear();
  decoder.feed("q", PASTE_QUIET_US + 1, keys);
  EXPECT_EQ(codes_of(keys), std::vector<int>{'q'}) << "keys are keys again";
}

TEST(BracketedPaste, HoldsNothingBackHoweverLongAndDropsWhatIsNoUtf8) {
  KeyDecoder decoder;
  std::vector<int> codes;
  for (char c : std::string("\x1b[200~")) decoder.feed(static_cast<unsigned char>(c), codes);
  for (int i = 0; i < 100'000; ++i) {
    decoder.feed('z', codes);
    // One code for the start and i + 1 characters so far. Asserting stops at the first failure,
    // where an expectation could repeat its message up to 100,000 times.
    ASSERT_EQ(codes.size(), static_cast<std::size_t>(i) + 2) << "each character out as it came";
  }
  // FF never occurs in UTF-8 and 80 cannot begin a character, so both vanish. C5 begins a
  // character of two bytes and is held: the count stays at 1 + 100,000 until BC completes it.
  for (char c : std::string("\xFF\x80\xC5")) decoder.feed(static_cast<unsigned char>(c), codes);
  EXPECT_EQ(codes.size(), 100'001u) << "bytes of no character dropped, a character's first byte waiting";
  for (char c : std::string("\xBC\x1b[201~")) decoder.feed(static_cast<unsigned char>(c), codes);
  EXPECT_EQ(codes.back(), CODE_PASTE_END);
  // The completed character must stand right before the end code, which shows that the invalid
  // bytes did not spoil the one after them.
  EXPECT_EQ(codes[codes.size() - 2], paste_code(U'\u017C'));
  EXPECT_FALSE(decoder.pending());
}

TEST(BracketedPaste, CodesAreNoKeysNoMouseAndNoModifiers) {
  for (int code : pasted(U"\0a\u017C\U0010FFFF") + std::vector<int>{CODE_PASTE_START, CODE_PASTE_END}) {
    EXPECT_TRUE(is_pasted(code));
    EXPECT_FALSE(is_mouse_code(code));
    EXPECT_FALSE(is_modifiers_code(code));
  }
  // U+10FFFF is the last code point of Unicode and needs 21 bits, so reading it back shows that
  // the code has room for any character.
  EXPECT_EQ(pasted_character(paste_code(U'\U0010FFFF')), U'\U0010FFFF');
  // Keys, the resize code and a full modifier mark lie outside the range of pasted codes, so a
  // test for pasted input cannot swallow them.
  for (int key : {0, 27, 255, CODE_RESIZE, modifiers_code({true, true, true})}) EXPECT_FALSE(is_pasted(key));
}

}  // namespace
