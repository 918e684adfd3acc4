/*
 * Checks how keys, pointer events and taps in the browser become the codes a terminal would give
 * the program. A key event passes through page_key_codes, and page_key_input puts a code for the
 * held modifiers in front where they count. Pointer events are packed into one number that
 * mouse_event_of can unpack again. The remaining tests cover the descriptions of the drawing keys
 * and the answers that can be tapped in a prompt line.
 */
#include <gtest/gtest.h>

#include "keys.h"
#include "page_keys.h"

namespace {

struct PageKeyCase {
  const char* name;
  PageKey key;
  std::vector<int> codes;
};

void PrintTo(const PageKeyCase& c, std::ostream* out) { *out << c.name; }

// The flags after the key are shift, ctrl, alt and AltGr, in that order, and these helpers fill
// them by position.
PageKey plain(const char* key) { return PageKey{key}; }
PageKey shifted(const char* key) { return PageKey{key, true}; }
PageKey with_ctrl(const char* key) { return PageKey{key, false, true}; }
PageKey with_alt(const char* key) { return PageKey{key, false, false, true}; }
PageKey with_alt_graph(const char* key) { return PageKey{key, false, false, false, true}; }

class PageKeys : public ::testing::TestWithParam<PageKeyCase> {};

TEST_P(PageKeys, GiveTheTerminalsCodes) {
  const PageKeyCase& c = GetParam();
  EXPECT_EQ(page_key_codes(c.key), c.codes) << c.name << ": bytes " << testing::PrintToString(terminal_bytes(c.key));
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardEvents, PageKeys,
    ::testing::Values(
        PageKeyCase{"letter", plain("a"), {'a'}}, PageKeyCase{"capital", shifted("A"), {'A'}},
        PageKeyCase{"digit", plain("7"), {'7'}}, PageKeyCase{"space", plain(" "), {' '}},
        PageKeyCase{"enter", plain("Enter"), {13}}, PageKeyCase{"backspace", plain("Backspace"), {8}},
        PageKeyCase{"tab", plain("Tab"), {9}}, PageKeyCase{"shift tab", shifted("Tab"), {0, 15}},
        PageKeyCase{"lone esc at once", plain("Escape"), {27}},
        PageKeyCase{"up", plain("ArrowUp"), {0, 72}}, PageKeyCase{"down", plain("ArrowDown"), {0, 80}},
        PageKeyCase{"left", plain("ArrowLeft"), {0, 75}}, PageKeyCase{"right", plain("ArrowRight"), {0, 77}},
        PageKeyCase{"shift up as up", shifted("ArrowUp"), {0, 72}},
        PageKeyCase{"ctrl left", with_ctrl("ArrowLeft"), {0, 115}},
        PageKeyCase{"alt down", with_alt("ArrowDown"), {0, 160}},
        PageKeyCase{"home", plain("Home"), {0, 71}}, PageKeyCase{"ctrl home", with_ctrl("Home"), {0, 119}},
        PageKeyCase{"end", plain("End"), {0, 79}}, PageKeyCase{"insert", plain("Insert"), {0, 82}},
        PageKeyCase{"delete", plain("Delete"), {0, 83}}, PageKeyCase{"page up", plain("PageUp"), {0, 73}},
        PageKeyCase{"page down", plain("PageDown"), {0, 81}},
        PageKeyCase{"F1", plain("F1"), {0, 59}}, PageKeyCase{"F4", plain("F4"), {0, 62}},
        PageKeyCase{"F5", plain("F5"), {0, 63}}, PageKeyCase{"F7", plain("F7"), {0, 65}},
        PageKeyCase{"F9", plain("F9"), {0, 67}}, PageKeyCase{"F10", plain("F10"), {0, 68}},
        PageKeyCase{"F11", plain("F11"), {0, 133}}, PageKeyCase{"F12", plain("F12"), {0, 134}},
        PageKeyCase{"shift F1", shifted("F1"), {0, 84}}, PageKeyCase{"ctrl F5", with_ctrl("F5"), {0, 98}},
        PageKeyCase{"alt F12", with_alt("F12"), {0, 140}},
        PageKeyCase{"alt letter", with_alt("b"), {0, 48}}, PageKeyCase{"alt capital", PageKey{"N", true, false, true}, {0, 49}},
        PageKeyCase{"alt digit", with_alt("1"), {0, 120}}, PageKeyCase{"alt enter", with_alt("Enter"), {0, 28}},
        PageKeyCase{"alt backspace", with_alt("Backspace"), {0, 14}},
        PageKeyCase{"ctrl letter", with_ctrl("a"), {1}}, PageKeyCase{"ctrl capital", PageKey{"H", true, true}, {8}},
        PageKeyCase{"ctrl c has no meaning", with_ctrl("c"), {}},
        PageKeyCase{"ctrl z has no meaning", with_ctrl("z"), {}},
        PageKeyCase{"ctrl with a sign", with_ctrl("["), {}},
        PageKeyCase{"polish letter", plain("\u0105"), {0xA5}},
        PageKeyCase{"polish letter by altgr", with_alt_graph("\u017A"), {0xAB}},
        PageKeyCase{"polish capital by altgr", PageKey{"\u0141", true, false, false, true}, {0x9D}},
        PageKeyCase{"polish letter by ctrl and alt", PageKey{"\u015B", false, true, true}, {0x98}},
        PageKeyCase{"polish letter by option as alt", with_alt("\u0119"), {0xA9}},
        PageKeyCase{"letter beyond code page 852", plain("\u00F1"), {}},
        PageKeyCase{"modifier alone", plain("Shift"), {}}, PageKeyCase{"dead key", plain("Dead"), {}},
        PageKeyCase{"unidentified", plain("Unidentified"), {}}, PageKeyCase{"empty", plain(""), {}}));

// The console is told the modifiers the event held, but not those that only
// picked a character through AltGr or Option.
TEST(PageKeys, TellTheConsoleTheirModifiers) {
  const KeyModifiers NONE{}, SHIFT{.shift = true}, CTRL{.ctrl = true}, ALT{.alt = true};
  struct Case {
    const char* name;
    PageKey key;
    KeyModifiers modifiers;
    // What the console gets: the modifiers' code, if any of them counts, then the key's own codes.
    std::vector<int> input;
  };
  // Ctrl wins over Shift in the key's codes: Ctrl+Shift+F10 gives 103, five keys on from the 98 of
  // Ctrl+F5, and only the modifiers' code tells that Shift was held. A key without codes sends
  // nothing at all, so Ctrl+C reports CTRL as its modifiers but has an empty input. Shift still
  // counts for a capital typed with AltGr.
  const Case cases[] = {
      {"letter", plain("a"), NONE, {'a'}},
      {"capital", shifted("A"), SHIFT, {modifiers_code(SHIFT), 'A'}},
      {"shift up", shifted("ArrowUp"), SHIFT, {modifiers_code(SHIFT), 0, 72}},
      {"ctrl left", with_ctrl("ArrowLeft"), CTRL, {modifiers_code(CTRL), 0, 115}},
      {"alt letter", with_alt("b"), ALT, {modifiers_code(ALT), 0, 48}},
      {"ctrl letter", with_ctrl("a"), CTRL, {modifiers_code(CTRL), 1}},
      {"ctrl shift F10", PageKey{"F10", true, true}, {.shift = true, .ctrl = true},
       {modifiers_code({.shift = true, .ctrl = true}), 0, 103}},
      {"polish letter by altgr", with_alt_graph("\u017A"), NONE, {0xAB}},
      {"polish capital by altgr", PageKey{"\u0141", true, false, false, true}, SHIFT, {modifiers_code(SHIFT), 0x9D}},
      {"polish letter by ctrl and alt", PageKey{"\u015B", false, true, true}, NONE, {0x98}},
      {"polish letter by option as alt", with_alt("\u0119"), NONE, {0xA9}},
      {"ctrl c has no meaning", with_ctrl("c"), CTRL, {}},
      {"modifier alone", shifted("Shift"), SHIFT, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(page_key_modifiers(c.key), c.modifiers) << c.name;
    EXPECT_EQ(page_key_input(c.key), c.input) << c.name;
  }
}

// While the art editor runs, Ctrl+Z is its undo and the page's keys of its
// own (Ctrl+S, Ctrl+Y, the F-keys) go to it too, so the browser does nothing
// with them.
TEST(PageKeys, CtrlZIsCode26WhileTheProgramTakesIt) {
  // With the flag set, Ctrl+Z is a bare 26, even with Shift held, and lacks the modifiers' code
  // that Ctrl+S and Ctrl+Y get before their 19 and 25. With the flag off it sends nothing.
  EXPECT_EQ(page_key_input(with_ctrl("z"), true), std::vector<int>{26});
  EXPECT_EQ(page_key_input(PageKey{"Z", true, true}, true), std::vector<int>{26});
  EXPECT_EQ(page_key_input(with_ctrl("z"), false), std::vector<int>{});
  EXPECT_EQ(page_key_input(plain("z"), true), std::vector<int>{'z'});
  const KeyModifiers CTRL{.ctrl = true};
  EXPECT_EQ(page_key_input(with_ctrl("s"), true), (std::vector<int>{modifiers_code(CTRL), 19}));
  EXPECT_EQ(page_key_input(with_ctrl("y"), true), (std::vector<int>{modifiers_code(CTRL), 25}));
  EXPECT_EQ(page_key_input(plain("F5"), true), (std::vector<int>{0, 63}));
  EXPECT_EQ(page_key_input(with_ctrl("F5"), true), (std::vector<int>{modifiers_code(CTRL), 0, 98}));
}

// The button has the browser's number: 0 left, 1 middle, 2 right, 3 back, 4 forward, and -1 for
// none. A code of -1 means that the event is not passed on.
struct PointerCase {
  const char* name;
  PagePointer pointer;
  int button;
  int column, row;
  int code;
};

void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }

class PagePointers : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PagePointers, GiveTheTerminalsMouseCodes) {
  const PointerCase& c = GetParam();
  EXPECT_EQ(page_mouse_code(c.pointer, c.button, c.column, c.row), c.code) << c.name;
}

// The expected codes come from mouse_code(), so these cases check which action and button an event
// turns into, not how the number is packed. A move becomes a drag when a button is held and is
// dropped when none is.
INSTANTIATE_TEST_SUITE_P(
    PointerEvents, PagePointers,
    ::testing::Values(
        PointerCase{"left press", PagePointer::DOWN, 0, 30, 5,
                    mouse_code({MouseAction::PRESS, MouseButton::LEFT, 30, 5})},
        PointerCase{"right drag", PagePointer::MOVE, 2, 78, 23,
                    mouse_code({MouseAction::DRAG, MouseButton::RIGHT, 78, 23})},
        PointerCase{"middle release", PagePointer::UP, 1, 1, 1,
                    mouse_code({MouseAction::RELEASE, MouseButton::MIDDLE, 1, 1})},
        PointerCase{"move with no button", PagePointer::MOVE, -1, 10, 10, -1},
        PointerCase{"back button", PagePointer::DOWN, 3, 10, 10, -1},
        PointerCase{"forward button", PagePointer::UP, 4, 10, 10, -1}));

// Column 80 and row 25 are the last cell of the usual text screen, where a field too narrow for
// its value would lose bits. Position, modifiers and the half of the cell must come back from the
// packed number.
TEST(PagePointers, APressAtTheCornerDecodesBackWithItsModifiers) {
  EXPECT_EQ(mouse_event_of(page_mouse_code(PagePointer::DOWN, 0, 80, 25)),
            (MouseEvent{MouseAction::PRESS, MouseButton::LEFT, 80, 25}));
  EXPECT_EQ(mouse_event_of(page_mouse_code(PagePointer::UP, 2, 80, 25, {true, false, true})),
            (MouseEvent{MouseAction::RELEASE, MouseButton::RIGHT, 80, 25, {true, false, true}}));
  for (CellHalf half : {CellHalf::UPPER, CellHalf::LOWER})
    EXPECT_EQ(mouse_event_of(page_mouse_code(PagePointer::MOVE, 0, 80, 25, {}, half)),
              (MouseEvent{MouseAction::DRAG, MouseButton::LEFT, 80, 25, {}, half}));
}

TEST(PageDrawingKeys, TheKeyRowsKeysAreDescribedByTheEditorsTable) {
  struct Case {
    const char* key;
    std::optional<PageDrawingKey> expected;
  };
  // The number is the colour a key picks, or -1 if it picks none. 0 can't stand for none, because
  // it is black, the eraser's colour.
  const Case cases[] = {
      {"3", PageDrawingKey{"kolor jasnobłękitny", 11}},
      {"0", PageDrawingKey{"gumka (kolor czarny)", 0}},
      {"q", PageDrawingKey{"pędzel █", -1}},
      {"J", PageDrawingKey{"blok: lustro góra-dół", -1}},
      {"ArrowUp", PageDrawingKey{"kursor w górę", -1}},
      {"F1", PageDrawingKey{"ta pomoc", -1}},
      {"Enter", PageDrawingKey{"narysuj kształt / połóż blok", -1}},
      // End is 0, 79 ("O"), which starts no tool; Backspace and t do nothing while drawing.
      {"End", std::nullopt},
      {"Backspace", std::nullopt},
      {"t", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<PageDrawingKey> found = page_drawing_key(c.key);
    // Both sides must agree on having a value before either is read. When both are empty there is
    // nothing more to compare.
    ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.key;
    if (!found) continue;
    EXPECT_EQ(found->description, c.expected->description) << c.key;
    EXPECT_EQ(found->colour, c.expected->colour) << c.key;
  }
}

}  // namespace

TEST(PageTaps, OnAnAnswerPressItsKey) {
  const std::string line = "   Powtarza\x86? (t)ak / (n)ie  (x) ()  ";
  // A byte of the line is one screen cell, the \x86 included, so the place find() returns is also
  // the number of the tapped cell, counted from 0.
  auto at = [&line](std::string_view part, int offset = 0) { return static_cast<int>(line.find(part)) + offset; };
  struct Tap {
    int at;
    char key;
  };
  // An answer reaches from its opening bracket to the end of its word: in "(t)ak" offsets 0 to 4
  // press t, while -1, the space before it, presses nothing, shown as 0. Empty brackets, text
  // outside the answers and places before or past the line give 0 too.
  for (Tap tap : {Tap{at("(t)ak"), 't'}, Tap{at("(t)ak", 2), 't'}, Tap{at("(t)ak", 4), 't'}, Tap{at("(n)ie", 1), 'n'},
                  Tap{at("(x)", 1), 'x'}, Tap{at("/"), 0}, Tap{at("(t)ak", -1), 0}, Tap{at("Powtarza"), 0},
                  Tap{at("()"), 0}, Tap{-1, 0}, Tap{static_cast<int>(line.size()), 0}})
    EXPECT_EQ(tapped_answer(line, tap.at), tap.key) << "at " << tap.at;
  // Here the answer touches the start or the end of the line, with no character beyond it to mark
  // its edge.
  EXPECT_EQ(tapped_answer("(t)ak", 0), 't');
  EXPECT_EQ(tapped_answer("(n)", 2), 'n');
}
