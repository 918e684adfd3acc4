// bazgr --check-terminal on the scripted console: what it shows of the facts,
// colours and glyphs, and its key, mouse and bell tests; and its report.
#include "terminal_check.h"
#include "terminal_facts.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cp852.h"
#include "scenario.h"

namespace {

// Codes as the screen shows them, in UTF-8.
std::string glyphs_of(const std::string& codes) {
  std::string text;
  // A cell is one byte on the screen but may become two or three here, so lengths and positions in
  // the result count bytes, not cells.
  for (unsigned char code : codes) append_utf8(text, cp852_glyph(code));
  return text;
}

// The screen's text from (column, row) as it reads.
std::string shown(int column, int row, int length) { return glyphs_of(screen_text(column, row, length)); }

// Screen text from (column, row) up to the end of the row, without the blanks after it.
std::string row_from(int column, int row) {
  // Columns count from 1, so from column 25 of 80 there are 56 cells left, the last one included.
  std::string text = shown(column, row, SCREEN_COLUMNS - column + 1);
  // On a blank row nothing is found, and npos + 1 wraps round to 0, so the result is empty. Tests
  // rely on that to show that a row was left unwritten.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TerminalFacts xterm_256_facts() {
  TerminalFacts facts;
  // In order: the number of colours in terminfo, whether it has RGB or Tc, TERM, COLORTERM,
  // whether XTERM_VERSION is set, and the user's own choice of depth. Tests take this set of facts
  // and change only what they are about.
  facts.colours = {256, false, "xterm-256color", "", false, ""};
  facts.terminfo_found = true;
  facts.places_cursor = true;
  facts.codeset = "UTF-8";
  facts.locale_setting = "LANG=pl_PL.UTF-8";
  facts.xterm_alt_modes = true;
  facts.pixel_mouse_asked = true;
  return facts;
}

// A key and the bytes a terminal sent for it.
struct TypedKey {
  // As the program reads them: a special key is 0 and then its scan code. Empty for bytes that
  // made no key.
  std::vector<int> codes;
  std::string bytes;
};

// The scripted face with what a terminal face tells besides: how wide the
// terminal draws the glyphs, and the bytes each key came from, noted as the
// key's codes are handed over.
class TerminalScript : public ScriptFace {
 public:
  // The base class gets the codes before this class's own members exist, which is why codes_of is
  // static and works from its argument alone.
  TerminalScript(const std::vector<TypedKey>& keys, std::vector<int> widths)
      : ScriptFace(codes_of(keys)), widths_(std::move(widths)) {
    std::size_t first = 0;
    for (const TypedKey& key : keys) {
      // Each note holds the index of the key's first code. A key without codes takes up no index
      // and so shares that of the key after it.
      notes_.push_back({first, {key.codes, key.bytes}});
      first += key.codes.size();
    }
    total_codes_ = first;
  }

  std::vector<int> glyph_widths(const std::vector<std::uint8_t>& codes) override {
    // Kept so that a test can compare the codes asked about with the glyphs shown.
    measured = codes;
    return widths_;
  }
  void keep_key_bytes(bool on) override { keeping.push_back(on); }
  std::vector<KeyBytes> take_key_bytes() override {
    std::vector<KeyBytes> taken;
    // A note is handed over once the first code of its key has been read. With Up and then F10 the
    // notes start at 0 and 2; after one code has been read only Up's is due. A note without codes
    // comes out together with the next key, just before it. next_note_ moves on past what was
    // taken, so no note is given twice.
    std::size_t handed = total_codes_ - keys_left();
    for (; next_note_ < notes_.size() && notes_[next_note_].first < handed; ++next_note_)
      taken.push_back(notes_[next_note_].second);
    return taken;
  }

  std::vector<std::uint8_t> measured;
  std::vector<bool> keeping;

 private:
  static std::vector<int> codes_of(const std::vector<TypedKey>& keys) {
    std::vector<int> codes;
    for (const TypedKey& key : keys) codes.insert(codes.end(), key.codes.begin(), key.codes.end());
    return codes;
  }

  std::vector<int> widths_;
  std::vector<std::pair<std::size_t, KeyBytes>> notes_;  // from the code it starts at
  std::size_t next_note_ = 0;
  std::size_t total_codes_ = 0;
};

const TypedKey ESCAPE{{27}, "\x1b"};

// One width for each glyph the program lists, in the same order, so a test can change a single
// entry.
std::vector<int> widths_of_one() { return std::vector<int>(program_glyph_codes().size(), 1); }

class TerminalCheck : public InTemporaryFolder {
 protected:
  ScriptRun run(const std::vector<TypedKey>& keys, std::vector<int> widths = widths_of_one(),
                const TerminalFacts& facts = xterm_256_facts()) {
    // The face is kept in the fixture because tests read its records after the run has ended. Each
    // run makes a new one, so nothing carries over from an earlier run in the same test.
    face = std::make_unique<TerminalScript>(keys, std::move(widths));
    return run_script(*face, [&] { return check_terminal(facts); });
  }
  // Runs on the plain scripted face, which notes no bytes for its keys and gives no glyph widths;
  // the screen then says that both are unknown.
  ScriptRun run_plain(std::vector<int> keys, const TerminalFacts& facts = xterm_256_facts()) {
    plain_face = std::make_unique<ScriptFace>(std::move(keys));
    return run_script(*plain_face, [&] { return check_terminal(facts); });
  }
  std::unique_ptr<TerminalScript> face;
  std::unique_ptr<ScriptFace> plain_face;
};

TEST_F(TerminalCheck, ShowsTheFactsTheColoursAndTheGlyphsAndEndsAtEscTwice) {
  ScriptRun result = run({ESCAPE, ESCAPE});
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_EQ(row_from(2, 1), "BAZGR - sprawdzenie terminala                                  Esc Esc: koniec");
  // The high four bits are the background and the low four the foreground, here bright white on
  // blue.
  EXPECT_EQ(attr_at(1, 1), 0x1F);
  EXPECT_EQ(row_from(2, 2), "TERM: xterm-256color                    Znaki: UTF-8");
  EXPECT_EQ(row_from(2, 3), "Kolory: 256, bo terminfo: colors=256");
  EXPECT_EQ(row_from(2, 4), "Mysz: raporty SGR (1002, 1006)          Alt: Esc przed klawiszem (1036, 1039)");
  // Each colour as a picture's cell: a full block on black, and its name.
  const char* names[16] = {"czarny",        "niebieski",      "zielony",      "turkusowy",
                           "czerwony",      "purpurowy",      "brązowy",      "jasnoszary",
                           "ciemnoszary",   "jasnoniebieski", "jasnozielony", "jasnoturkusowy",
                           "jasnoczerwony", "jasnopurpurowy", "żółty",        "biały"};
  for (int colour = 0; colour < 16; ++colour) {
    int row = 6 + colour;
    // Numbers are set to the right in two cells, so those below 10 have a blank in front. The
    // sixteen colours fill rows 6 to 21.
    EXPECT_EQ(row_from(2, row).substr(0, 2), (colour < 10 ? " " : "") + std::to_string(colour));
    EXPECT_EQ(screen_text(5, row, 2), "\xDB\xDB") << colour;
    // The attribute equals the colour's number only while the background is black.
    EXPECT_EQ(attr_at(5, row), colour) << colour;
    std::string name = shown(8, row, 14);
    EXPECT_EQ(name.substr(0, name.find_last_not_of(' ') + 1), names[colour]);
  }
  EXPECT_EQ(row_from(25, 7), "bloki  █ ░ ▒ ▓    znaki  ☺ ♥ ► ↑ → ← ▲ ▼");
  EXPECT_EQ(row_from(25, 8), "ramki  ╔ ╦ ╗ ║ ═ ╚ ╩ ╝ ┌ ┐ └ ┘ ─ │ ┤");
  EXPECT_EQ(row_from(25, 9), "litery ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż");
  EXPECT_EQ(row_from(25, 10), "Każdy w jednej komórce.");
  // The glyphs measured are those shown, in their order.
  std::vector<std::uint8_t> listed = program_glyph_codes();
  EXPECT_EQ(face->measured, listed);
  EXPECT_EQ(listed.size(), 45u);
  // Mouse reports and the noting of key bytes are both turned on once and off again at the end.
  EXPECT_EQ(face->mouse_requests, (std::vector<bool>{true, false}));
  EXPECT_EQ(face->keeping, (std::vector<bool>{true, false}));
  // Esc is not among the missing keys, because the two that ended the run count as having arrived.
  EXPECT_EQ(row_from(2, 24), "Koniec: nie dotarły ↑ ↓ ← → Enter Backspace F1 F7 F9 F10 Alt+litera");
  EXPECT_EQ(attr_at(2, 24), 12);
}

TEST_F(TerminalCheck, TheFactsSayWhyTheColoursAreWhatTheyAre) {
  struct Case {
    const char* name;
    ColourFacts colours;
    const char* shown;
  };
  // Each case shows one reason for the depth, and some show which reason wins: TERM=kitty-direct
  // gives 24 bits though terminfo says 8, and the user's 16 stands though COLORTERM says
  // truecolor. -1 means that terminfo gives no number of colours.
  for (const Case& c :
       {Case{"terminfo", {8, false, "linux", "", false, ""}, "Kolory: 8 (jasne pogrubione), bo terminfo: colors=8"},
        Case{"no colours",
             {-1, false, "vt100", "", false, ""},
             "Kolory: 8 (jasne pogrubione), bo terminfo nie podaje kolorów"},
        Case{"RGB", {256, true, "tmux-256color", "", false, ""}, "Kolory: 24 bity, bo terminfo ma RGB lub Tc"},
        Case{"direct", {8, false, "kitty-direct", "", false, ""}, "Kolory: 24 bity, bo TERM=kitty-direct"},
        Case{"COLORTERM",
             {256, false, "xterm-256color", "truecolor", false, ""},
             "Kolory: 24 bity, bo COLORTERM=truecolor"},
        Case{"xterm", {8, false, "xterm", "", true, ""}, "Kolory: 256, bo XTERM_VERSION: to xterm"},
        Case{"override",
             {256, false, "xterm-256color", "truecolor", false, "16"},
             "Kolory: 16, bo BAZGR_COLOURS=16 lub --colours"}}) {
    TerminalFacts facts = xterm_256_facts();
    facts.colours = c.colours;
    run_plain(keys_of("\x1b\x1b"), facts);
    EXPECT_EQ(row_from(2, 3), c.shown) << c.name;
  }
}

TEST_F(TerminalCheck, TheFactsOfCharactersMouseAndAlt) {
  TerminalFacts facts = xterm_256_facts();
  facts.codeset = "ISO-8859-2";
  facts.codeset_converted = true;
  facts.mouse_allowed = false;
  facts.xterm_alt_modes = false;
  facts.terminfo_found = false;
  facts.colours.term = "nowy-terminal";
  run_plain(keys_of("\x1b\x1b"), facts);
  EXPECT_EQ(row_from(2, 2), "TERM: nowy-terminal (brak w terminfo)   Znaki: ISO-8859-2 (nie UTF-8)");
  EXPECT_EQ(row_from(2, 4), "Mysz: wyłączona (BAZGR_MOUSE=0)         Alt: jak go wysyła terminal");
  // The same fact stands twice, among the facts at the top and where clicks are shown.
  EXPECT_EQ(row_from(25, 22), "Mysz: wyłączona (BAZGR_MOUSE=0)");
  facts.codeset = "ANSI_X3.4-1968";
  // Without conversion the line says that UTF-8 is sent all the same, whatever the locale names.
  facts.codeset_converted = false;
  run_plain(keys_of("\x1b\x1b"), facts);
  EXPECT_EQ(row_from(42, 2), "Znaki: ANSI_X3.4-1968 (wysyłamy UTF-8)");
}

TEST_F(TerminalCheck, TellsWhetherACopySetsTheSystemsClipboard) {
  TerminalFacts facts = xterm_256_facts();
  facts.clipboard = ClipboardWay::KNOWN_TERM;
  run_plain(keys_of("\x1b\x1b"), facts);
  // The blanks at the end of the expected text show that the message stops there and that nothing
  // is left over from a longer one. The text is plain ASCII, so 20 bytes are 20 cells.
  EXPECT_EQ(row_from(2, 22).substr(0, 20), "Schowek: OSC 52     ");
  EXPECT_EQ(row_from(2, 23).substr(0, 20), "TERM=xterm-256color ");
  facts.clipboard = ClipboardWay::TMUX;
  run_plain(keys_of("\x1b\x1b"), facts);
  EXPECT_EQ(row_from(2, 23).substr(0, 11), "przez tmux ");
  facts.clipboard = ClipboardWay::NO_TERMINAL;
  facts.colours.term = "linux";
  run_plain(keys_of("\x1b\x1b"), facts);
  EXPECT_EQ(row_from(2, 22).substr(0, 13), "Schowek: nie ");
  EXPECT_EQ(row_from(2, 23).substr(0, 11), "TERM=linux ");
  std::string report = terminal_report(facts, utf8_glyph_table(), widths_of_one(), "");
  EXPECT_NE(report.find("clipboard: not on this terminal, which would show OSC 52 as text\n"), std::string::npos)
      << report;
}

struct ClipboardCase {
  const char* name;
  const char* setting;
  bool in_tmux, in_screen;
  const char* term;
  bool terminfo_ms;
  ClipboardWay way;
};

TEST(ClipboardWay, IsOsc52OnlyWhereTheTerminalReadsIt) {
  // The cases also fix the order of the checks. A setting of "0" beats everything, tmux beats GNU
  // screen, and both beat TERM. GNU screen and the Linux console are recognised before Ms is
  // looked at, so an entry that has Ms does not change the answer for them. Ms then decides for a
  // terminal the program does not know by name.
  const ClipboardCase cases[] = {
      {"xterm", "", false, false, "xterm-256color", false, ClipboardWay::KNOWN_TERM},
      {"foot", "", false, false, "foot", false, ClipboardWay::KNOWN_TERM},
      {"an entry with Ms", "", false, false, "mlterm", true, ClipboardWay::TERMINFO_MS},
      {"tmux, whatever TERM says", "", true, false, "screen-256color", false, ClipboardWay::TMUX},
      {"tmux inside GNU screen", "", true, true, "tmux-256color", false, ClipboardWay::TMUX},
      {"GNU screen", "", false, true, "screen", true, ClipboardWay::GNU_SCREEN},
      {"screen's TERM", "", false, false, "screen.xterm-256color", false, ClipboardWay::GNU_SCREEN},
      {"Linux console", "", false, false, "linux", true, ClipboardWay::NO_TERMINAL},
      {"no TERM", "", false, false, "", false, ClipboardWay::NO_TERMINAL},
      {"dumb", "", false, false, "dumb", false, ClipboardWay::NO_TERMINAL},
      {"unknown", "", false, false, "vt220", false, ClipboardWay::UNKNOWN_TERM},
      {"turned off", "0", true, false, "xterm", true, ClipboardWay::TURNED_OFF},
      {"any other setting", "1", false, false, "xterm", false, ClipboardWay::KNOWN_TERM},
  };
  for (const ClipboardCase& c : cases)
    EXPECT_EQ(clipboard_way_for(c.setting, c.in_tmux, c.in_screen, c.term, c.terminfo_ms), c.way) << c.name;
}

TEST(ClipboardSequence, IsOsc52WithTheTextInBase64) {
  // Base64 turns three bytes into four letters and fills up the last group: one byte ends in "==",
  // two in "=". The shaded block is three bytes in UTF-8, so with 'b' and the newline there are
  // five bytes and one "=". The last case has bytes above 127, which must not be taken as negative
  // numbers.
  const std::pair<std::string, std::string> cases[] = {
      {"", "\x1b]52;c;\x1b\\"},
      {"a", "\x1b]52;c;YQ==\x1b\\"},
      {"ab", "\x1b]52;c;YWI=\x1b\\"},
      {"abc", "\x1b]52;c;YWJj\x1b\\"},
      {"\u2591b\n", "\x1b]52;c;4paRYgo=\x1b\\"},
      {"\xFF\xFE\xFD", "\x1b]52;c;//79\x1b\\"},
  };
  for (const auto& [text, sequence] : cases) EXPECT_EQ(clipboard_sequence(text), sequence) << text;
}

TEST_F(TerminalCheck, GlyphsNotDrawnInOneCellAreMarked) {
  std::vector<std::uint8_t> listed = program_glyph_codes();
  std::vector<int> widths = widths_of_one();
  // The code must be in the list; for one that is not, the index would lie past the end of the
  // widths.
  auto index_of = [&](std::uint8_t code) { return std::find(listed.begin(), listed.end(), code) - listed.begin(); };
  widths[index_of(219)] = 2;  // █ drawn two cells wide
  widths[index_of(165)] = 0;  // ą not drawn at all
  run({ESCAPE, ESCAPE}, widths);
  EXPECT_EQ(row_from(25, 10), "Na czerwono: nie w jednej komórce (2).");
  // "bloki" and two blanks take columns 25 to 31, so the full block is at 32 and the next glyph at
  // 34. 0x4E is yellow on red.
  EXPECT_EQ(attr_at(32, 7), 0x4E);    // █
  EXPECT_EQ(attr_at(34, 7), 15);      // ░
  EXPECT_EQ(attr_at(32, 9), 0x4E);    // ą
  // Only the background is compared: the red must not spill onto the blank beside a marked glyph.
  EXPECT_EQ(attr_at(33, 9) >> 4, 0);  // the blank after it
  EXPECT_EQ(attr_at(34, 9), 15);      // ć
}

TEST_F(TerminalCheck, AFaceThatCannotMeasureSaysTheWidthsAreUnknown) {
  run_plain(keys_of("\x1b\x1b"));
  EXPECT_EQ(row_from(25, 10), "Szerokość nieznana: terminal nie podał, gdzie kursor.");
  // An unknown width is no fault of the glyph, so it keeps its usual white.
  EXPECT_EQ(attr_at(32, 7), 15);
}

TEST_F(TerminalCheck, EachKeyShowsItsCodesItsBytesAndItsName) {
  // Seven entries for six rows, so Up, the first, has scrolled away by the end. The literal for
  // Alt+A is split because "\x1ba" would be read as one hexadecimal escape.
  ScriptRun result = run({{{0, 72}, "\x1b[A"},
                          {{0, 68}, "\x1b[21~"},
                          {{}, "\x1b[99~"},
                          {{0, 30},
                           "\x1b"
                           "a"},
                          {{'d'}, "d"},
                          {{190}, "\xC5\xBC"},
                          {{0, 116}, "\x1b[1;5C"}});
  // No two Escs were sent, so the run ends for want of keys and the screen is read as it stood at
  // that moment.
  EXPECT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(row_from(25, 12), "Klawisze: naciśnij dowolny");
  EXPECT_EQ(row_from(25, 13), "kody      bajty                       klawisz");
  // The latest six, the oldest first; bytes that made no key come before the
  // key read after them.
  EXPECT_EQ(row_from(25, 14), "0 68      1b 5b 32 31 7e              F10");
  // Bytes without codes get a dash and a name in bright red, so that they stand out.
  EXPECT_EQ(row_from(25, 15), "-         1b 5b 39 39 7e              bez klawisza");
  EXPECT_EQ(attr_at(63, 15), 12);
  EXPECT_EQ(row_from(25, 16), "0 30      1b 61                       Alt+A");
  EXPECT_EQ(row_from(25, 17), "100       64                          d");
  // The program reads one code, 190, while the terminal sent the letter as two bytes of UTF-8.
  EXPECT_EQ(row_from(25, 18), "190       c5 bc                       ż");
  EXPECT_EQ(row_from(25, 19), "0 116     1b 5b 31 3b 35 43           Ctrl+→");
  // Up is off the list although its row has gone, and F10 and Alt with a letter came too. Ctrl+→
  // is a key of its own, so → is still missing.
  EXPECT_EQ(row_from(25, 20), "Jeszcze nie było: ↓ ← → Esc Enter Backspace F1 F7 F9");
  EXPECT_EQ(row_from(25, 21), "");
  // d rang the bell as beep does.
  EXPECT_EQ(row_from(25, 23), "Dzwonek: naciśnij d (dzwonił 1 raz)");
  ASSERT_EQ(face->tones.size(), 2u);
  // The bell is a tone of 1000 Hz and then silence 100 ms later.
  EXPECT_EQ(face->tones[0].hz, 1000);
  EXPECT_EQ(face->tones[1].hz, 0);
  EXPECT_EQ(face->tones[1].at_us - face->tones[0].at_us, 100'000);
}

TEST_F(TerminalCheck, LongBytesAreCutAndKeysWithoutNotedBytesShowAQuestionMark) {
  run({{{0, 72}, "\x1b[1;1;1;1;1;1A"}});
  // The sequence has 14 bytes; eight are shown and the other six only counted.
  EXPECT_EQ(row_from(25, 14), "0 72      1b 5b 31 3b 31 3b 31 3b +6  ↑");
  run_plain(extended_key(72));
  EXPECT_EQ(row_from(25, 14), "0 72      ?                           ↑");
}

TEST_F(TerminalCheck, AScanCodeNoKeyGivesIsNamedWithAQuestionMark) {
  // The key still gets its row with its codes; only the name is unknown.
  run_plain(extended_key(200));
  EXPECT_EQ(row_from(25, 14), "0 200     ?                           ?");
}

TEST_F(TerminalCheck, WhenEveryNeededKeyCameTheEndSaysSo) {
  std::vector<TypedKey> keys;
  // The four arrows, Enter, Backspace, F1, F7, F9, F10 and one Alt with a letter: all that is
  // needed but Esc.
  for (std::vector<int> codes : std::vector<std::vector<int>>{
           {0, 72}, {0, 80}, {0, 75}, {0, 77}, {13}, {8}, {0, 59}, {0, 65}, {0, 67}, {0, 68}, {0, 44}})
    keys.push_back({codes, "?"});
  ScriptRun result = run(keys);
  EXPECT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(row_from(25, 20), "Jeszcze nie było: Esc");
  // This one key both counts as the missing Esc and ends the check, so the list is full and the
  // closing line is drawn in the same run.
  keys.push_back({{0, 1}, "\x1b\x1b"});  // two Escs at once are Alt+Esc
  result = run(keys);
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(row_from(25, 20), "Dotarły wszystkie potrzebne klawisze.");
  EXPECT_EQ(row_from(2, 24), "Koniec: dotarły wszystkie potrzebne klawisze.");
  // Bright green when all arrived, against the bright red 12 of the line that lists missing keys.
  EXPECT_EQ(attr_at(2, 24), 10);
}

TEST_F(TerminalCheck, OnlyTwoEscsInARowEndIt) {
  EXPECT_TRUE(run_plain(keys_of("\x1b"
                                "a\x1b"
                                "b\x1b"))
                  .ran_out_of_keys);
  // The closing line is drawn only when the check is ended, not when the keys run out.
  EXPECT_EQ(row_from(2, 24), "");
  // Alt+Esc ends it even after a single Esc. In the next line Up breaks the first pair, and the
  // two Escs that follow end it.
  EXPECT_FALSE(run_plain(keys_of("\x1b") + extended_key(1)).ran_out_of_keys);
  EXPECT_FALSE(run_plain(keys_of("\x1b") + extended_key(72) + keys_of("\x1b\x1b")).ran_out_of_keys);
}

TEST_F(TerminalCheck, AClickShowsItsCellAndMarksIt) {
  ScriptRun result = run_plain(mouse_report(MouseAction::PRESS, MouseButton::LEFT, 30, 12) +
                               mouse_report(MouseAction::RELEASE, MouseButton::NONE, 30, 12));
  EXPECT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(row_from(25, 22), "Mysz: lewy, kolumna 30, wiersz 12");
  EXPECT_EQ(attr_at(30, 12), 0x4E);
  EXPECT_EQ(shown(30, 12, 1), "s");  // the cell keeps what it shows: Klawi(s)ze
  // The last press is the one shown, and the wheel counts as a press. The mark moves with it: the
  // corner cell clicked first has its own attribute back, while (1, 1) stays marked after the key
  // x.
  run_plain(mouse_report(MouseAction::PRESS, MouseButton::RIGHT, 80, 25) +
            mouse_report(MouseAction::DRAG, MouseButton::RIGHT, 2, 2) +
            mouse_report(MouseAction::PRESS, MouseButton::WHEEL, 1, 1) + keys_of("x"));
  EXPECT_EQ(row_from(25, 22), "Mysz: kółko, kolumna 1, wiersz 1");
  EXPECT_EQ(attr_at(1, 1), 0x4E);
  EXPECT_EQ(attr_at(80, 25), 0x07);
  // Mouse reports are no keys.
  EXPECT_EQ(row_from(25, 14), "120       ?                           x");
  EXPECT_EQ(row_from(25, 15), "");
}

TEST_F(TerminalCheck, SaysWhenTheMouseReportsPixels) {
  // The face is made here rather than by run_plain, because pixel_mouse must be set before the run
  // starts.
  plain_face = std::make_unique<ScriptFace>(std::vector<int>{27, 27});
  plain_face->pixel_mouse = true;
  run_script(*plain_face, [] { return check_terminal(xterm_256_facts()); });
  EXPECT_EQ(row_from(2, 4), "Mysz: raporty SGR w pikselach (1016)    Alt: Esc przed klawiszem (1036, 1039)");
}

TEST_F(TerminalCheck, CtrlCEndsItAsAnywhere) {
  ScriptRun result = run_plain({CODE_CTRL_BREAK});
  EXPECT_EQ(result.exit.code, 255);
}

TEST(TerminalReport, TellsTheDepthTheCharacterSetAndTheWidths) {
  TerminalFacts facts = xterm_256_facts();
  facts.colours.colorterm = "truecolor";
  facts.codeset = "ISO-8859-2";
  facts.locale_setting = "LC_ALL=pl_PL.ISO-8859-2";
  facts.codeset_converted = true;
  GlyphTable glyphs = utf8_glyph_table();
  std::vector<int> widths = widths_of_one();
  // Widths go by position in the glyph list: the first two are codes 219 and 176 and the last is
  // 189, which is how they show up in the report lines below. Two widths other than one and one
  // unknown give the counts in the summary line.
  widths[0] = 2;
  widths[1] = 0;
  widths.back() = GLYPH_WIDTH_UNKNOWN;
  std::string report = terminal_report(facts, glyphs, widths, "the terminal answered 44 of 45");
  // The glyph bytes are those of the table passed in, here UTF-8, although the facts name
  // ISO-8859-2. At 24 bits a colour is sent as its exact RGB value.
  for (const char* line :
       {"TERM: xterm-256color\n", "terminfo: colors 256, RGB or Tc no\n", "COLORTERM: truecolor\n",
        "colour depth: 24bit (COLORTERM=truecolor)\n", "locale: LC_ALL=pl_PL.ISO-8859-2\n",
        "character set: ISO-8859-2, the terminal is written and read in it\n",
        "Alt: xterm asked for Esc before the key (modes 1036 and 1039)\n",
        "mouse: reports asked for (modes 1002 and 1006), in pixels (1016) where the terminal says it has them\n",
        "   6 brown          #AA5500  RGB #AA5500\n",
        " 219 U+2588 █  e2 96 88  2 WIDE\n", " 176 U+2591 ░  e2 96 91  0 NONE\n", " 177 U+2592 ▒  e2 96 92  1\n",
        " 165 U+0105 ą  c4 85  1\n", " 189 U+017B Ż  c5 bb  unknown\n",
        "glyph widths: 2 not one cell, 1 unknown: the terminal answered 44 of 45\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

TEST(TerminalReport, TellsWhyTheWidthsAreUnknownAndTheColoursAtEachDepth) {
  TerminalFacts facts = xterm_256_facts();
  std::vector<int> unknown(program_glyph_codes().size(), GLYPH_WIDTH_UNKNOWN);
  std::string report = terminal_report(facts, utf8_glyph_table(), unknown, "standard input is not a terminal");
  EXPECT_NE(report.find(" 219 U+2588 █  e2 96 88  unknown\n"), std::string::npos) << report;
  EXPECT_NE(report.find("glyph widths: 45 unknown: standard input is not a terminal\n"), std::string::npos) << report;
  EXPECT_NE(report.find("colour depth: 256 (terminfo's colors)\n"), std::string::npos) << report;
  // With 256 colours the report gives the number in the terminal's palette in place of the RGB
  // value.
  EXPECT_NE(report.find("   6 brown          #AA5500  colour 130\n"), std::string::npos) << report;
  // TERM comes from the environment and may hold control characters. The report writes '?' for the
  // escape, so printing the report cannot clear the screen.
  facts.colours = {8, false, "linux\x1b[2J", "", false, ""};
  facts.pixel_mouse_asked = false;
  report = terminal_report(facts, utf8_glyph_table(), widths_of_one(), "");
  EXPECT_NE(report.find("mouse: reports asked for (modes 1002 and 1006), in cells: TERM is not asked for pixels\n"),
            std::string::npos)
      << report;
  // Mouse reports turned off take the place of the line about cells or pixels.
  facts.mouse_allowed = false;
  report = terminal_report(facts, utf8_glyph_table(), widths_of_one(), "");
  EXPECT_NE(report.find("TERM: linux?[2J\n"), std::string::npos) << report;
  // With 8 colours a bright one is its dark twin in bold. 14 - 8 = 6 is red with green, and
  // terminals number those bits the other way round, which gives 3.
  EXPECT_NE(report.find("  14 yellow         #FFFF55  colour 3 bold\n"), std::string::npos) << report;
  EXPECT_NE(report.find("mouse: not asked for (BAZGR_MOUSE=0)\n"), std::string::npos) << report;
  // With no odd widths there is nothing to explain, so the empty reason adds no text.
  EXPECT_NE(report.find("glyph widths: every glyph one cell\n"), std::string::npos) << report;
}

// No terminfo entry, or one that cannot place the cursor (dumb): the programs
// would not start, so no depth is made up and no colour is listed.
TEST(TerminalReport, SaysWhenThereIsNoUsableTerminalDescription) {
  struct Case {
    const char* term;
    bool found, places_cursor;
    const char* terminfo_line;
  };
  for (const Case& c : {Case{"", false, false, "terminfo: none, TERM is unset\n"},
                        Case{"nosuch", false, false, "terminfo: no entry for TERM\n"},
                        Case{"dumb", true, false,
                             "terminfo: the entry for TERM cannot place the cursor (cup) or clear the screen "
                             "(clear)\n"}}) {
    TerminalFacts facts = xterm_256_facts();
    // An entry that is found may still give 0 colours; -1 stands for no number at all.
    facts.colours = {c.found ? 0 : -1, false, c.term, "", false, ""};
    facts.terminfo_found = c.found;
    facts.places_cursor = c.places_cursor;
    std::string report = terminal_report(facts, utf8_glyph_table(), widths_of_one(), "");
    // The glyph widths are reported even here, since they do not depend on the terminal's
    // description.
    for (const char* line :
         {c.terminfo_line,
          "terminal: no usable terminal description, so bazgr and bazgrwju do not start here (each says why and "
          "ends with exit code 1; bazgrconv needs none): set TERM to the terminal's name, such as xterm-256color, "
          "tmux-256color or linux\n",
          "colour depth: none, without a usable terminal description\n",
          "colours: none sent, without a usable terminal description\n", "glyph widths: every glyph one cell\n"})
      EXPECT_NE(report.find(line), std::string::npos) << c.term << ": " << line << report;
    // These texts must be absent: a depth of 8 would be a guess, and " black " with its blanks
    // would come from the list of colours.
    EXPECT_EQ(report.find("colour depth: 8"), std::string::npos) << report;
    EXPECT_EQ(report.find(" black "), std::string::npos) << report;
  }
}

}  // namespace
