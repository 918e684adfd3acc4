#include "keys.h"
#include "scenario.h"

namespace {

// A program under run_script returns just its exit code, so the line read travels to the test body
// through this variable.
std::string typed_line;

int read_a_line() {
  // The echo has to start in the corner, because the test reads rows 1 and 2 from column 1 as one
  // string.
  goto_xy(1, 1);
  typed_line = read_line();
  return 0;
}

struct LineCase {
  const char* what;
  std::vector<int> keys;
  std::string line;
};

class ReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLine, EditsAndEchoes) {
  const LineCase& c = GetParam();
  // Enter is added here, so the cases list nothing but the typing and the edits before it.
  ScriptFace face(c.keys + std::vector<int>{13});
  // Were the keys to run out before read_line returned, typed_line would still hold the line of an
  // earlier case, so the test stops here.
  ASSERT_FALSE(run_script(face, read_a_line).ran_out_of_keys);
  EXPECT_EQ(typed_line, c.line);
  // What is on screen is what the line holds, and Enter moved to a new row.
  std::string shown = screen_text(1, 1, 80) + screen_text(1, 2, 80);
  EXPECT_EQ(shown.substr(0, c.line.size()), c.line);
  // Beyond the line both rows must be blank: after "kott" and a backspace, a t left in column 4
  // would be found here.
  EXPECT_EQ(shown.find_first_not_of(' ', c.line.size()), std::string::npos);
  EXPECT_EQ(where_x(), 1);
  // A line of 80 characters or more runs on into row 2, so Enter ends in row 3: 126 characters
  // fill 80 cells and 46 more. With 79 the cursor is still in row 1.
  EXPECT_EQ(where_y(), c.line.size() >= 80 ? 3 : 2);
}

// GoogleTest finds this through the type's namespace and names a failing case by its text.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

// The expected lines follow from the counts: 82 letters less 3 backspaces leave 79, the third
// backspace crossing from row 2 back to column 80 of row 1. The extended key's second code, 72, is
// also the letter H, so reading it as typed would give "aHb". The mouse coordinates 13, 65 and 66
// are likewise the codes of Enter, A and B.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLine,
    ::testing::Values(LineCase{"plain", keys_of("kot"), "kot"},
                      LineCase{"backspace", keys_of("kott\b"), "kot"},
                      LineCase{"backspace on empty", keys_of("\b\ba"), "a"},
                      LineCase{"esc clears", keys_of("pies\x1bkot"), "kot"},
                      LineCase{"extended keys ignored", keys_of("a") + extended_key(72) + keys_of("b"), "ab"},
                      LineCase{"control codes ignored", keys_of("a\x01\tb"), "ab"},
                      LineCase{"polish letters", keys_of("\xA9\x98"), "\xA9\x98"},
                      LineCase{"mouse reports ignored",
                               keys_of("a") + mouse_report(MouseAction::PRESS, MouseButton::LEFT, 13, 1) +
                                   mouse_report(MouseAction::RELEASE, MouseButton::LEFT, 65, 66) + keys_of("b"),
                               "ab"},
                      LineCase{"limit of 126", std::vector<int>(130, 'x'), std::string(126, 'x')},
                      LineCase{"backspace over the wrap", std::vector<int>(82, 'y') + keys_of("\b\b\b"),
                               std::string(79, 'y')},
                      LineCase{"esc over the wrap", std::vector<int>(85, 'z') + keys_of("\x1b" "ok"), "ok"}));

TEST(Console, KeyPressedLeavesTheKeyForReadKey) {
  ScriptFace face(keys_of("q"));
  int seen = 0;
  run_script(face, [&] {
    // Polls until the key has arrived. If key_pressed took the key, the read_key below would not
    // get it.
    while (!key_pressed()) {
    }
    seen = read_key();
    return 0;
  });
  EXPECT_EQ(seen, 'q');
}

TEST(Console, ReadKeyDropsMouseReportsAndReadInputKeepsThemInOrder) {
  const int PRESS = mouse_report(MouseAction::PRESS, MouseButton::LEFT, 3, 4)[0],
            DRAG = mouse_report(MouseAction::DRAG, MouseButton::LEFT, 5, 4)[0];
  // The reads below go through this list in order: 'a' past a PRESS, the DRAG, then 0 and 72 as
  // the two codes of one extended key, 'b' past two reports, and 'c'.
  ScriptFace face({PRESS, 'a', DRAG, 0, 72, PRESS, DRAG, 'b', PRESS, 'c'});
  std::vector<int> seen;
  bool pressed_before_b = false, pressed_before_c = false;
  ScriptRun run = run_script(face, [&] {
    seen.push_back(read_key());
    seen.push_back(read_input());
    seen.push_back(read_input());
    seen.push_back(read_key());
    pressed_before_b = key_pressed();
    seen.push_back(read_key());
    // The last PRESS is gone after this call: the read_input that follows gives 'c', so
    // key_pressed itself drops the mouse reports ahead of a key.
    pressed_before_c = key_pressed();
    seen.push_back(read_input());
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  EXPECT_EQ(seen, (std::vector<int>{'a', DRAG, 0, 72, 'b', 'c'}));
  EXPECT_TRUE(pressed_before_b);
  EXPECT_TRUE(pressed_before_c);
}

// The modifiers are those of the key read last, both codes of an extended key
// alike; keys and mouse reports the face told nothing of come with none, and
// neither key_pressed nor a dropped mouse report changes them.
TEST(Console, KeyModifiersAreThoseOfTheKeyReadLast) {
  const KeyModifiers NONE{}, SHIFT{.shift = true}, CTRL_ALT{.ctrl = true, .alt = true};
  ScriptFace face(modified_key(SHIFT, extended_key(SCAN_UP)) + keys_of("a") + modified_key(CTRL_ALT, keys_of("b")) +
                  mouse_report(MouseAction::PRESS, MouseButton::LEFT, 3, 4, SHIFT) + keys_of("c") +
                  mouse_report(MouseAction::DRAG, MouseButton::LEFT, 3, 5, CTRL_ALT) +
                  modified_key(SHIFT, extended_key(SCAN_DOWN)));
  std::vector<std::pair<int, KeyModifiers>> seen;
  bool shift_kept_by_key_pressed = false;
  run_script(face, [&] {
    // Four codes from three keys: 0 and SCAN_UP of the extended key, then 'a' and 'b'.
    for (int i = 0; i < 4; ++i) {
      int code = read_key();
      seen.push_back({code, key_modifiers()});
    }
    int mouse = read_input();
    // Stores 1 or -1 for the mouse code, so the expected list need not hold its number.
    seen.push_back({is_mouse_code(mouse) ? 1 : -1, key_modifiers()});
    // The order inside the braces matters and is guaranteed left to right: the key is read before
    // its modifiers are asked for.
    seen.push_back({read_key(), key_modifiers()});
    int first = read_key();  // Down, after a dropped mouse report
    seen.push_back({first, key_modifiers()});
    // The second code of Down is still waiting here, so this looks at a key without reading it.
    key_pressed();
    shift_kept_by_key_pressed = key_modifiers() == SHIFT;
    seen.push_back({read_key(), key_modifiers()});
    return 0;
  });
  std::vector<std::pair<int, KeyModifiers>> expected = {
      {0, SHIFT}, {SCAN_UP, SHIFT}, {'a', NONE}, {'b', CTRL_ALT}, {1, SHIFT}, {'c', NONE}, {0, SHIFT}, {SCAN_DOWN, SHIFT}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(shift_kept_by_key_pressed);
}

// Hands out a flood of codes at every look during a delay, its clock a
// millisecond further each time; once the program waits for a key, nothing.
class FloodFace : public ConsoleFace {
 public:
  struct Drained {};
  void show(const Screen&) override {}
  void wait_for_keys(std::int64_t, bool for_key, std::vector<int>& codes) override {
    // The program under test loops without end, so the way out of it is an exception from the wait
    // for a key.
    if (for_key) throw Drained{};
    // Each round adds two keys, a plain 'x' and the extended pair 0, 72, so one look offers 3,000
    // codes.
    for (int i = 0; i < 1000; ++i) codes.insert(codes.end(), {'x', 0, 72});
  }
  // Time moves by being asked for, which lets a delay end although nothing really waits.
  std::int64_t now_us() override { return clock_us += 1000; }
  void sound(int) override {}
  void ring_bell() override { ++bells; }
  std::int64_t clock_us = 0;
  int bells = 0;
};

TEST(Console, KeyQueueKeepsAFewThousandCodesAndRingsOnceWhenItOverflows) {
  FloodFace flood;
  std::vector<int> kept;
  EXPECT_THROW(run_console_program(flood,
                                   [&] {
                                     delay_ms(50);  // about 150,000 codes offered
                                     // The vector lives outside the lambda, so the codes read
                                     // before the exception remain to be checked.
                                     for (;;) kept.push_back(read_key());
                                     // Not reached, but it gives the lambda its int result.
                                     return 0;
                                   }),
               FloodFace::Drained);
  EXPECT_EQ(flood.bells, 1);
  EXPECT_GE(kept.size(), 4000u);
  EXPECT_LE(kept.size(), 4096u);
  // What was kept is whole keys: every 0 followed by its scan code.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (kept[i] == 0) {
      // Stops before the next line would read past the end, should a lone 0 have been kept last.
      ASSERT_LT(i + 1, kept.size());
      EXPECT_EQ(kept[++i], 72);
    } else {
      EXPECT_EQ(kept[i], 'x');
    }
  }
}

TEST(Console, BeepIsAThousandHertzForAHundredMilliseconds) {
  ScriptFace face({});
  run_script(face, [] {
    beep();
    sound_on(18);  // too low for the speaker
    return 0;
  });
  // Two tones are the beep's start and its end, where 0 Hz is silence; sound_on(18) must add no
  // third.
  ASSERT_EQ(face.tones.size(), 2u);
  EXPECT_EQ(face.tones[0].hz, 1000);
  EXPECT_EQ(face.tones[1].hz, 0);
  EXPECT_EQ(face.tones[1].at_us - face.tones[0].at_us, 100'000);
}

TEST(Console, TimedKeyWaitGivesAKeyAtOnceOrNoKeyAtItsTimeOnTheDelaysTimeline) {
  // At 30 ms a wait, the five timed reads give no key at 30,000, then 'x', 0 and 72 without time
  // passing, and no key at 60,000. The delay adds 10,000, and read_key skips the remaining no-key
  // to reach 'y'.
  ScriptFace face({SCRIPT_NO_KEY, 'x', 0, 72, SCRIPT_NO_KEY, SCRIPT_NO_KEY, 'y'});
  std::vector<std::pair<int, std::int64_t>> got;
  ScriptRun run = run_script(face, [&] {
    for (int i = 0; i < 5; ++i) got.push_back({read_key_within(30'000), face.clock_us});
    delay_ms(10);
    // NO_KEY is a filler here; the entry records the time after the delay.
    got.push_back({NO_KEY, face.clock_us});
    // Without a time limit a script's no-key is passed over.
    got.push_back({read_key(), face.clock_us});
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  // A key starts the timeline afresh from its time; the delay goes on from there.
  EXPECT_EQ(got, (std::vector<std::pair<int, std::int64_t>>{
                     {NO_KEY, 30'000}, {'x', 30'000}, {0, 30'000}, {72, 30'000}, {NO_KEY, 60'000},
                     {NO_KEY, 70'000}, {'y', 70'000}}));
}

TEST(Console, RandomBelowStaysInRange) {
  ScriptFace face({});
  std::vector<int> drawn;
  run_script(face, [&] {
    randomize();
    for (int i = 0; i < 2000; ++i) drawn.push_back(random_below(14));
    return 0;
  });
  for (int value : drawn) {
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 14);
  }
  // Both ends of the range must turn up. With 2000 draws from 14 values each is expected about 143
  // times, so a miss points to a wrong range and not to chance.
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), 13), 0);
  EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0), 0);
}

TEST(Console, CtrlBreakWritesItAtTheCursorAndEndsWith255) {
  ScriptFace face({CODE_CTRL_BREAK});
  ScriptRun run = run_script(face, [] {
    goto_xy(10, 5);
    read_key();
    return 0;
  });
  // The lambda would have returned 0, so 255 shows that read_key did not come back to it.
  EXPECT_EQ(run.exit.code, 255);
  EXPECT_EQ(screen_text(10, 5, 2), "^C");
  EXPECT_EQ(where_x(), 1);
  EXPECT_EQ(where_y(), 6);
}

}  // namespace

namespace {

TEST(Console, ShowsTheScreenOnlyWhenTheProgramWaits) {
  ScriptFace face(keys_of("xy"));
  int shows_before_key = 0, shows_after_delays = 0;
  run_script(face, [&] {
    // Five hundred changes with no wait between them must not reach the face; the read_key after
    // the loop shows them all at once.
    for (int i = 0; i < 500; ++i) {
      write_char('a');
      delay_ms(0);  // no wait at all
    }
    read_key();
    shows_before_key = face.shows;
    read_key();  // nothing changed since: nothing to show
    // Here the program does wait after each change, so three more showings join the first: 1 + 3 =
    // 4.
    for (int i = 0; i < 3; ++i) {
      write_char('b');
      delay_ms(5);
    }
    shows_after_delays = face.shows;
    return 0;
  });
  EXPECT_EQ(shows_before_key, 1);
  EXPECT_EQ(shows_after_delays, 4);
}

// Whole-terminal mode on a scripted terminal of 120 x 40: the screen takes
// its size and follows each resize it can take, telling read_input once; the
// keys' readers pass the news over; off, the screen is 80 x 25 again.
TEST(Console, AWholeTerminalScreenFollowsTheTerminalsSize) {
  ScriptFace face({'a', script_resize(100, 30), 'b', script_resize(60, 20), 'c', script_resize(91, 31), 'd',
                   script_resize(100, 50), 'e', script_resize(110, 50), 'f', script_resize(120, 50), 'g'},
                  120, 40);
  std::vector<std::pair<int, ScreenSize>> seen;
  auto note = [&](int code) { seen.push_back({code, {screen_columns(), screen_rows()}}); };
  ScriptRun run = run_script(face, [&] {
    note(0);
    use_whole_terminal(true);
    note(0);
    write_text("x");
    put_cell(120, 40, {'y', 0x1F});
    note(read_input());  // a
    note(read_input());  // the resize
    EXPECT_EQ(screen().cell(1, 1).code, ' ');
    EXPECT_EQ(screen().window().right, 100);
    note(read_input());  // b; too small: no news
    note(read_input());  // c
    note(read_input());  // the resize
    note(read_input());  // d
    note(read_key());    // e, the resize passed over
    note(key_pressed() ? read_key() : -1);  // f, the resize passed over
    use_whole_terminal(false);
    note(read_input());  // g: with the mode off no resize is told
    return 0;
  });
  EXPECT_FALSE(run.ran_out_of_keys);
  using Seen = std::vector<std::pair<int, ScreenSize>>;
  EXPECT_EQ(seen, (Seen{{0, {80, 25}},
                        {0, {120, 40}},
                        {'a', {120, 40}},
                        {CODE_RESIZE, {100, 30}},
                        {'b', {100, 30}},
                        {'c', {100, 30}},
                        {CODE_RESIZE, {91, 31}},
                        {'d', {91, 31}},
                        {'e', {100, 50}},
                        {'f', {110, 50}},
                        {'g', {80, 25}}}));
}

TEST(Console, WithoutWholeTerminalModeTheScreenStays80By25) {
  ScriptFace face({script_resize(100, 30), 'a'}, 120, 40);
  std::vector<int> seen;
  run_script(face, [&] {
    seen = {read_input(), screen_columns(), screen_rows()};
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{'a', 80, 25}));
}

// A timed wait passes over what is no key and still ends at its time.
TEST(Console, TimedKeyWaitPassesOverResizesAndMouseReports) {
  for (int code : {script_resize(100, 30), mouse_report(MouseAction::PRESS, MouseButton::LEFT, 3, 4)[0]}) {
    ScriptFace face({code, SCRIPT_NO_KEY, code, 'k'}, 120, 40);
    std::vector<int> seen;
    ScriptRun run = run_script(face, [&] {
      use_whole_terminal(true);
      seen.push_back(read_key_within(30'000));
      seen.push_back(read_key_within(30'000));
      return 0;
    });
    EXPECT_FALSE(run.ran_out_of_keys);
    EXPECT_EQ(seen, (std::vector<int>{NO_KEY, 'k'}));
    EXPECT_EQ(face.clock_us, 30'000);
  }
}

TEST(Console, TheProgramTakesTheSuspendKeyOrLeavesIt) {
  ScriptFace face({});
  std::vector<bool> taken;
  run_script(face, [&] {
    take_suspend_key(true);
    taken.push_back(face.suspend_key_taken);
    take_suspend_key(false);
    taken.push_back(face.suspend_key_taken);
    return 0;
  });
  EXPECT_EQ(taken, (std::vector<bool>{true, false}));
}

// A face that showed a program in its own modes shows the next one on the
// 80 x 25 screen, Ctrl+Z suspending again.
TEST(Console, TheNextProgramOnAFaceStartsInTheConsolesOwnModes) {
  ScriptFace face({'a', script_resize(100, 30), 'b'}, 120, 40);
  run_script(face, [] {
    use_whole_terminal(true);
    take_suspend_key(true);
    return read_input();
  });
  EXPECT_TRUE(face.suspend_key_taken);
  std::vector<int> seen;
  run_script(face, [&] {
    seen = {screen_columns(), screen_rows(), read_input(), screen_columns()};
    return 0;
  });
  EXPECT_EQ(seen, (std::vector<int>{80, 25, 'b', 80}));
  EXPECT_FALSE(face.suspend_key_taken);
}

}  // namespace
