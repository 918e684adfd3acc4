/*
 * Runs the whole editor on scripted keys and checks what is left: the text screen, the session's
 * state, the tones and clock, and the files in the test's folder. run feeds keys from the start-up
 * prompt on, while draw feeds them from a fresh empty drawing on. A result that ran out of keys
 * means the program was still waiting for input, so the screen shows that moment; otherwise the
 * exit code, message and notice tell how it ended. Failing disks and folders are played by
 * replacing single calls in file_ops. The later fixtures put signals among the keys and look for
 * the rescued copy of the drawing.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <map>

#include "drawing_scenario.h"
#include "file_ops.h"
#include "special_files.h"

namespace fs = std::filesystem;

namespace {

class Editor : public Drawing {
 protected:
  // The demo at screen columns 15-67, but where the version stamp, the menu
  // or the start-up prompt stand over it.
  void expect_demo_on_screen() {
    for (int row = 1; row <= 22; ++row)
      for (int column = 1; column <= 53; ++column) {
        // The demo stands 14 columns right and 1 row down from its own coordinates, so its last
        // cell (53, 22) is at screen (67, 23).
        int x = column + 14, y = row + 1;
        if (x >= 54 && x <= 60 && y == 20) continue;
        // The menu's and the prompt's cells are left out only when these are really on the screen,
        // told by the "(" of the menu's title and the first letter of the prompt. Otherwise the
        // demo must show there too.
        if (x >= 59 && y >= 4 && y <= 9 && code_at(67, 4) == '(') continue;
        if (x >= 21 && x <= 60 && y == 23 && code_at(21, 23) == 'N') continue;
        // ASSERT leaves only this helper, after the first wrong cell; the calling test goes on
        // with its next line.
        ASSERT_EQ(code_at(column + 14, row + 1), demo.at(column, row).glyph) << column << "," << row;
      }
  }
  // Looks at the screen, not at the picture. A new drawing shows spaces here although its picture
  // holds black full blocks, whereas opening a picture draws its blocks, so a cleared picture that
  // was drawn is not blank in this sense.
  bool canvas_blank() {
    for (int row = 2; row <= 23; ++row)
      for (int column = 26; column <= 78; ++column)
        if (code_at(column, row) != ' ') return false;
    return true;
  }
  int tones_of(int hz) {
    int count = 0;
    for (const Tone& tone : face->tones) count += tone.hz == hz;
    return count;
  }
};

// --- start-up, menu, about box, sign-off -----------------------------------

TEST_F(Editor, StartUpRevealsTheDemoSlowlyAndWaitsForAKey) {
  ScriptRun result = run({});
  ASSERT_TRUE(result.ran_out_of_keys);
  // The face's clock counts microseconds of scripted time, so the 1166 ms of the slow reveal can
  // be checked exactly without the test waiting for them.
  EXPECT_EQ(face->clock_us, 1166 * 1000);
  expect_demo_on_screen();
  EXPECT_EQ(screen_text(54, 20, 7), "0.0.6.5");
  EXPECT_EQ(attr_at(54, 20), 0x60);  // black on brown
  EXPECT_EQ(screen_text(21, 23, 40), "Naci\x98nij dowolny klawisz aby kontynuowa\x86");
  // The prompt's colour isn't fixed; the test takes whatever isn't black, 0, and stays within the
  // 15 other text colours.
  int colour = attr_at(21, 23);
  EXPECT_GE(colour, 1);
  EXPECT_LE(colour, 15);
}

TEST_F(Editor, MenuHangsOverTheDemo) {
  ScriptRun result = run(keys_of(" "));
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_demo_on_screen();
  EXPECT_EQ(screen_text(62, 4, 17), "\xC4\xC4\xC4\xC4\xC4(M E N U)\xC4\xC4\xBF");
  EXPECT_EQ(code_at(78, 5), 179);
  EXPECT_EQ(code_at(78, 6), 179);
  EXPECT_EQ(screen_text(61, 7, 18), "Nowy Rysunek (1)\xC4\xB4");
  EXPECT_EQ(screen_text(59, 8, 20), "Otw\xA2rz Rysunek (2)\xC4\xB4");
  EXPECT_EQ(screen_text(66, 9, 13), "Wyjd\xAB [ESC]\xC4\xD9");
  EXPECT_EQ(attr_at(61, 7), 14);
  // The key to press stands out in its own colour. "Nowy Rysunek (1)" starts at column 61, so its
  // digit is at 75 and the closing bracket at 76 is back in 14. In the last entry the letters of
  // ESC start at 73.
  EXPECT_EQ(attr_at(75, 7), 13);
  EXPECT_EQ(attr_at(76, 7), 14);
  EXPECT_EQ(attr_at(75, 8), 11);
  EXPECT_EQ(attr_at(73, 9), 12);
  EXPECT_EQ(attr_at(76, 9), 14);
  EXPECT_EQ(where_x(), 1);
  EXPECT_EQ(where_y(), 1);
}

TEST_F(Editor, EscAtTheMenuSignsOffAndEndsAtOnce) {
  ScriptRun result = run(keys_of(" ") + ESC);
  ASSERT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_EQ(screen_text(4, 21, 10), "Dzi\xA9kujemy");
  EXPECT_EQ(attr_at(4, 21), 12);
  // The heart is code 3 of the screen's character set. The find allows it to be anywhere in the 20
  // columns, as the place isn't the point here.
  EXPECT_NE(screen_text(7, 23, 20).find('\x03'), std::string::npos);
  // No demo after it: the menu is still there.
  EXPECT_EQ(screen_text(67, 4, 9), "(M E N U)");
}

TEST_F(Editor, KeysOtherThanTheMenusAreIgnoredThere) {
  // The arrow key arrives as 0 and then 72, two codes the menu must both pass over, besides the
  // letter, the digit it doesn't offer and Enter.
  ScriptRun result = run(keys_of(" x3\r") + extended_key(72));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(67, 4, 9), "(M E N U)");
}

TEST_F(Editor, AboutBoxGrowsWithRisingTonesAndWaitsWithoutTakingTheKey) {
  ScriptRun result = run(keys_of(" 6"));
  ASSERT_TRUE(result.ran_out_of_keys);
  std::vector<int> rising;
  // Keeps the tones of the growing box alone: the beep of 1000 Hz and the 0 that silences the
  // speaker are left out. The rest rise in multiples of 231, from 1 to 5 times.
  for (const Tone& tone : face->tones)
    if (tone.hz > 200 && tone.hz != 1000) rising.push_back(tone.hz);
  EXPECT_EQ(rising, (std::vector<int>{231, 462, 693, 924, 1155}));
  // The last tone is 0, so the sound is off while the box waits.
  EXPECT_EQ(face->tones.back().hz, 0);
  // Light grey box from screen column 15 to 58, rows 8 to 18.
  EXPECT_EQ(attr_at(15, 8) & 0x70, 0x70);
  EXPECT_EQ(attr_at(58, 18) & 0x70, 0x70);
  EXPECT_NE(attr_at(14, 8) & 0x70, 0x70);
  EXPECT_EQ(code_at(16, 8), 1);
  EXPECT_EQ(code_at(57, 8), 1);
  EXPECT_EQ(code_at(16, 18), 1);
  EXPECT_EQ(code_at(57, 18), 1);
  EXPECT_EQ(screen_text(26, 9, 16), "   BAZGR 0.0.6.5");
  // The literal is split because "c" is a hex digit: written together, the escape would swallow it
  // and no longer be the one character meant. The same split is used wherever such a letter
  // follows an escape.
  EXPECT_EQ(screen_text(22, 17, 29), "ENTER - dalej / ESC - zako\xE4" "cz");
  EXPECT_EQ(attr_at(22, 17), 0x70);
  EXPECT_EQ(screen_text(34, 12, 17), "bazgr.example.org");
  EXPECT_EQ(attr_at(22, 11), 0x70);
  EXPECT_EQ(attr_at(30, 11), 0x7C);  // the nickname
}

TEST_F(Editor, AboutBoxTwiceThenEscEndsTheProgram) {
  // The box waits for a key but leaves it to the menu. The second 6 closes the first box and opens
  // another, and ESC closes that one and ends the program. If the box took its key, the 6 would be
  // lost and the top tone would sound once, not twice.
  ScriptRun result = run(keys_of(" 6") + keys_of("6") + ESC);
  ASSERT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_EQ(tones_of(1155), 2);
  EXPECT_EQ(screen_text(4, 21, 10), "Dzi\xA9kujemy");
}

TEST_F(Editor, EnterAfterTheAboutBoxIsIgnoredByTheMenuAndOneStartsADrawing) {
  ScriptRun result = run(keys_of(" 6\r1"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(8, 2, 5), "BAZGR");
  EXPECT_TRUE(canvas_blank());
}

TEST_F(Editor, AltNAtTheStartUpPromptChoosesNewDrawing) {
  // Alt+N arrives as 0 and then 49. The prompt takes the 0 as its key, and the 49 left over is the
  // character "1", which the menu reads as a new drawing.
  ScriptRun result = run(extended_key(49));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(8, 2, 5), "BAZGR");
  EXPECT_TRUE(canvas_blank());
}

TEST_F(Editor, MissingOrShortDemoStopsBeforeAnyDrawing) {
  struct Case {
    std::vector<unsigned char> demo;
    int code;
    bool remove;
  };
  std::vector<unsigned char> short_demo = picture_bytes(demo);
  short_demo.resize(4000);
  // A missing demo ends with code 2 and one cut to 4000 bytes with code 100. The file is removed
  // before each case, so the missing case really finds nothing there.
  for (const Case& c : {Case{{}, 2, true}, Case{short_demo, 100, false}}) {
    fs::remove("BAZGR.DMO");
    if (!c.remove) write_bytes("BAZGR.DMO", c.demo);
    ScriptRun result = run({});
    EXPECT_FALSE(result.ran_out_of_keys);
    EXPECT_EQ(result.exit.code, c.code);
    char expected[64];
    // The code is printed with three digits, so 2 appears as 002.
    std::snprintf(expected, sizeof expected, "Runtime error %03d at load_picture(BAZGR.DMO).", c.code);
    EXPECT_EQ(result.exit.message, expected);
  }
}

TEST_F(Editor, DemoThatIsNotARegularFileEndsWithError5AtOnce) {
  fs::remove("BAZGR.DMO");
  // The FIFO is given the bytes of a whole picture, so the refusal can't be put down to bad
  // contents: what counts is the kind of file. The code is 5, apart from the 2 of a missing file.
  FedFifo fifo("BAZGR.DMO", picture_bytes(demo));
  ScriptRun result = run({});
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 5);
  EXPECT_EQ(result.exit.message, "Runtime error 005 at load_picture(BAZGR.DMO).");
  EXPECT_EQ(result.exit.notice, "BAZGR.DMO nie jest zwyk\u0142ym plikiem");
}

// The sign-off's first line is typed a character at a time; the second comes
// whole, 1500 ms after the first is done.
TEST_F(Editor, SignOffTypesTheFirstLineAndWritesTheSecondAtOnce) {
  struct Shown {
    std::int64_t at_us;
    std::string first, second;
  };
  // Notes both sign-off rows and the time at each showing, as the final screen alone couldn't tell
  // how the text got there. The base class's show runs first, so the face has done its own part
  // before the note is made.
  class Watching : public ScriptFace {
   public:
    using ScriptFace::ScriptFace;
    void show(const Screen& screen) override {
      ScriptFace::show(screen);
      shown.push_back({clock_us, screen_text(4, 21, 47), screen_text(7, 23, 20)});
    }
    std::vector<Shown> shown;
  };
  const std::string FIRST = "Dzi\xA9kujemy za wsp\xA2lne bazgranie. Do zobaczenia!";
  const std::string SECOND = "Z \x03 od dru\xBEyny BAZGR";
  Watching watching(keys_of(" ") + ESC);
  ScriptRun result = run_script(watching, bazgr_main);
  ASSERT_EQ(result.exit.code, 0);
  int partial_first = 0;
  std::int64_t first_done_us = -1;
  std::string second_before;
  for (const Shown& shown : watching.shown) {
    // Until the first three letters of the first line stand, the second row still holds what was
    // there before. It is remembered, so that the first change of that row can be told from the
    // old contents.
    if (shown.first.substr(0, 3) != FIRST.substr(0, 3)) {
      second_before = shown.second;
      continue;
    }
    if (shown.first != FIRST) ++partial_first;
    if (shown.first == FIRST && first_done_us < 0) first_done_us = shown.at_us;
    // The first change of the second row must already be the complete text, which shows that it
    // isn't typed letter by letter. Only this first change is judged; the loop then stops.
    if (shown.second != second_before) {
      EXPECT_EQ(shown.second, SECOND);
      EXPECT_GE(shown.at_us - first_done_us, 1500 * 1000);
      break;
    }
  }
  // Showings of an unfinished first line prove the typing. Had it been written in one go, there
  // would be none.
  EXPECT_GT(partial_first, 10);
  EXPECT_EQ(screen_text(7, 23, 20), SECOND);
}

// --- the side panel and the drawing loop -----------------------------------

TEST_F(Editor, NewDrawingShowsFramePanelAndEmptyCanvas) {
  ScriptRun result = draw({});
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(code_at(1, 1), 201);
  EXPECT_EQ(code_at(25, 1), 203);
  EXPECT_TRUE(canvas_blank());
  for (int column = 1; column <= 53; ++column)
    for (int row = 1; row <= 22; ++row) ASSERT_TRUE((picture().at(column, row) == Cell{0, 219}));
  // Title letters in their colours, then the version.
  const int TITLE[] = {9, 12, 11, 13, 14};
  EXPECT_EQ(screen_text(8, 2, 13), "BAZGR 0.0.6.5");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attr_at(8 + i, 2), TITLE[i]);
  EXPECT_EQ(attr_at(13, 2), 15);
  EXPECT_EQ(screen_text(2, 4, 21), "  p\xA9" "dzle: q\xDB w\xB0 e\xB2 r\xB1");
  EXPECT_EQ(screen_text(2, 6, 22), "  kolory: 123456789 a\x1F");
  const int DIGITS[] = {1, 2, 11, 12, 13, 14, 15, 8, 9};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(attr_at(12 + i, 6), DIGITS[i]) << i;
  EXPECT_EQ(attr_at(21, 6), 9);
  EXPECT_EQ(attr_at(22, 6), 15);
  EXPECT_EQ(attr_at(23, 6), 15);
  EXPECT_EQ(screen_text(2, 8, 11), "   gumka: 0");
  EXPECT_EQ(screen_text(2, 10, 11), " wyczy\x98\x86: c");
  EXPECT_EQ(screen_text(2, 12, 13), " wyj\x98" "cie: ESC");
  EXPECT_EQ(screen_text(12, 7, 9), "      \x18  ");
  EXPECT_EQ(attr_at(18, 7), 15);
  EXPECT_EQ(where_x(), 28);
  EXPECT_EQ(where_y(), 4);
}

TEST_F(Editor, WalkWithThePenDownPaintsTheCellsMovedOnto) {
  ScriptRun result = draw(RIGHT + RIGHT + DOWN);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(session().picture_modified);
  // Start (28, 4) is picture cell (3, 3); painted: (4, 3), (5, 3), (5, 4).
  const Cell PAINT{15, 177};
  // The cell the cursor starts on stays untouched: only cells moved onto are painted.
  EXPECT_TRUE(picture().at(3, 3) == (Cell{0, 219}));
  EXPECT_TRUE(picture().at(4, 3) == PAINT);
  EXPECT_TRUE(picture().at(5, 3) == PAINT);
  EXPECT_TRUE(picture().at(5, 4) == PAINT);
  EXPECT_EQ(code_at(28, 4), ' ');
  for (auto [column, row] : {std::pair{29, 4}, {30, 4}, {30, 5}}) {
    EXPECT_EQ(code_at(column, row), 177);
    EXPECT_EQ(attr_at(column, row), 15);
  }
  // The screen's cursor stands right of the painted cell, cursor_x names it.
  EXPECT_EQ(session().cursor_x(), 30);
  EXPECT_EQ(session().cursor_y(), 5);
  EXPECT_EQ(where_x(), 31);
  EXPECT_EQ(where_y(), 5);
}

TEST_F(Editor, WalkWithThePenUpChangesNothing) {
  ScriptRun result = draw(keys_of("a") + RIGHT + DOWN + LEFT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_TRUE(canvas_blank());
  // The pen's sign on the panel is 30 in dark grey when the pen is up, against 31 in white when it
  // is down.
  EXPECT_EQ(code_at(23, 6), 30);
  EXPECT_EQ(attr_at(23, 6), 8);
  // With nothing painted, the screen's cursor stands on the cell itself and not one column to its
  // right.
  EXPECT_EQ(where_x(), 28);
  EXPECT_EQ(where_y(), 5);
}

TEST_F(Editor, CanvasWrapsAtItsEdgesPaintingTheLandingCell) {
  // Up twice from row 4 lands on row 2, once more on row 23.
  ScriptRun result = draw(keys_of("a") + UP + UP + keys_of("a") + UP);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(session().cursor_y(), 23);
  EXPECT_TRUE(picture().at(3, 22) == (Cell{15, 177}));
  EXPECT_EQ(code_at(28, 23), 177);
  // Right from column 78 lands on 26; the step onto 78 paints too.
  result = draw(keys_of("a") + times(49, RIGHT) + keys_of("a") + RIGHT + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(session().cursor_x(), 26);
  EXPECT_TRUE(picture().at(53, 3) == (Cell{15, 177}));
  EXPECT_TRUE(picture().at(1, 3) == (Cell{15, 177}));
  EXPECT_EQ(code_at(78, 4), 177);
  EXPECT_EQ(code_at(26, 4), 177);
  // Down from 23 and left from 26.
  result = draw(keys_of("a") + times(19, DOWN) + times(2, LEFT) + keys_of("a") + DOWN + LEFT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(session().cursor_x(), 78);
  EXPECT_EQ(session().cursor_y(), 2);
  EXPECT_TRUE(picture().at(53, 1) == (Cell{15, 177}));
  EXPECT_TRUE(picture().at(1, 1) == (Cell{15, 177}));
}

TEST_F(Editor, PaintingOnColumn78LeavesTheCursorOnTheFrame) {
  ScriptRun result = draw(keys_of("a") + times(49, RIGHT) + keys_of("a") + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(session().cursor_x(), 78);
  // The screen's cursor goes one column right of a painted cell and doesn't wrap with the canvas,
  // so after column 78 it is at 79.
  EXPECT_EQ(where_x(), 79);
}

TEST_F(Editor, ColourKeysMoveTheMarkerAndPaintInTheirColour) {
  struct Case {
    char key;
    int colour, column;
  };
  for (Case c : {Case{'1', 1, 12}, Case{'2', 2, 13}, Case{'3', 11, 14}, Case{'4', 12, 15},
                 Case{'5', 13, 16}, Case{'6', 14, 17}, Case{'7', 15, 18}, Case{'8', 8, 19},
                 Case{'9', 9, 20}}) {
    ScriptRun result = draw(keys_of(std::string(1, c.key)) + RIGHT);
    ASSERT_TRUE(result.ran_out_of_keys);
    EXPECT_EQ(session().current_colour, c.colour);
    for (int column = 12; column <= 20; ++column)
      EXPECT_EQ(code_at(column, 7), column == c.column ? 24 : 219) << c.key << " " << column;
    EXPECT_EQ(attr_at(c.column, 7), 15);
    EXPECT_EQ(code_at(14, 8), 219);
    EXPECT_TRUE(picture().at(4, 3) == (Cell{static_cast<std::uint16_t>(c.colour), 177})) << c.key;
    EXPECT_EQ(attr_at(29, 4), c.colour);
  }
}

TEST_F(Editor, EraserShowsItsArrowAndPaintsBlack) {
  ScriptRun result = draw(keys_of("0") + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(code_at(14, 8), 27);
  EXPECT_EQ(attr_at(14, 8), 15);
  for (int column = 12; column <= 20; ++column) {
    EXPECT_EQ(code_at(column, 7), 219);
    EXPECT_EQ(attr_at(column, 7), 0);
  }
  // The eraser is colour 0 with the current brush, so the cell becomes {0, 177} and not the {0,
  // 219} of an empty picture. It looks the same on the screen but counts as a change.
  EXPECT_TRUE(picture().at(4, 3) == (Cell{0, 177}));
  EXPECT_TRUE(session().picture_modified);
  // Any colour afterwards takes the arrow away again.
  result = draw(keys_of("05"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(code_at(14, 8), 219);
  EXPECT_EQ(code_at(16, 7), 24);
}

TEST_F(Editor, BrushKeysAreLowerCaseOnly) {
  struct Case {
    const char* keys;
    int brush;
  };
  // 177 is also the brush a drawing starts with, so r is tried after q, where its effect can be
  // seen. qR shows the reverse: the capital leaves 219 in place.
  for (Case c : {Case{"q", 219}, Case{"w", 176}, Case{"e", 178}, Case{"qr", 177}, Case{"Q", 177},
                 Case{"W", 177}, Case{"E", 177}, Case{"qR", 219}, Case{"hkmp", 177}}) {
    ScriptRun result = draw(keys_of(c.keys) + RIGHT);
    ASSERT_TRUE(result.ran_out_of_keys);
    EXPECT_EQ(session().current_brush, c.brush) << c.keys;
    EXPECT_EQ(picture().at(4, 3).glyph, c.brush) << c.keys;
  }
}

TEST_F(Editor, ClearRedrawsThePanelWithTheMarkerUnderSevenAndKeepsTheColour) {
  // Colour 12 paints one cell, the pen goes up, and the clear follows. The last step then paints
  // only if the clear has put the pen down again.
  ScriptRun result = draw(keys_of("4") + RIGHT + keys_of("a") + keys_of("c") + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(session().pen_down);
  EXPECT_EQ(code_at(23, 6), 31);
  EXPECT_EQ(code_at(18, 7), 24);  // under 7 although the colour is 12
  EXPECT_EQ(code_at(15, 7), ' ');
  EXPECT_EQ(session().current_colour, 12);
  // The pen came down: the step after the clear painted, nothing else is left.
  EXPECT_TRUE(picture().at(4, 3) == (Cell{0, 219}));
  EXPECT_TRUE(picture().at(5, 3) == (Cell{12, 177}));
  EXPECT_EQ(code_at(29, 4), ' ');
  EXPECT_EQ(code_at(30, 4), 177);
  // The eraser does not survive a clear.
  result = draw(keys_of("0C") + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  // Colour 0 goes back to 15 after a clear, whereas 12 above was kept. The capital C clears just
  // as the small one does.
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_TRUE(picture().at(4, 3) == (Cell{15, 177}));
}

TEST_F(Editor, ExtendedKeysActAsTheCharactersOfTheirScanCodes) {
  struct Case {
    std::vector<int> key;
    const char* what;
  };
  // F7 flips the pen, F9 clears, Ctrl+Home picks the light shade, Alt+B, N, M pick 0, 1, 2.
  ScriptRun result = draw(extended_key(65) + RIGHT);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_FALSE(session().pen_down);
  EXPECT_FALSE(session().picture_modified);
  result = draw(extended_key(67));
  ASSERT_TRUE(result.ran_out_of_keys);
  // The canvas was empty before, so the mark of a modified picture is the only trace that F9, 67
  // or "C", has cleared it.
  EXPECT_TRUE(session().picture_modified);
  result = draw(extended_key(119) + RIGHT);
  EXPECT_EQ(picture().at(4, 3).glyph, 176);
  for (auto [scan, colour] : {std::pair{48, 0}, {49, 1}, {50, 2}}) {
    result = draw(extended_key(scan));
    EXPECT_EQ(session().current_colour, colour) << scan;
  }
  // Typing the capital letters of the scan codes moves the cursor too.
  result = draw(keys_of("MP"));
  // M is 77, the scan code of the right arrow, and P is 80, that of the down arrow. The cursor
  // thus goes one column right and one row down from (28, 4).
  EXPECT_EQ(session().cursor_x(), 29);
  EXPECT_EQ(session().cursor_y(), 5);
}

// --- the end of a drawing: save offer and end question ---------------------

TEST_F(Editor, EscAtOnceOffersNoSaveAndAsksToEnd) {
  ScriptRun result = draw(ESC);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_FALSE(session().picture_modified);
  EXPECT_EQ(screen_text(4, 17, 18), "Zako\xE4" "czy\x86 program?");
  EXPECT_EQ(attr_at(4, 17), 15);
  EXPECT_EQ(screen_text(6, 18, 13), "(t)ak / (n)ie");
  // This is where the save question would stand; its 16 columns must be empty.
  EXPECT_EQ(screen_text(5, 14, 16), std::string(16, ' '));
}

TEST_F(Editor, ClearThenEscStillOffersToSave) {
  // A clear counts as a change even on a drawing that was empty, so the question comes all the
  // same.
  ScriptRun result = draw(keys_of("c") + ESC);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(5, 14, 16), "Zapisa\x86 rysunek?");
  EXPECT_EQ(attr_at(5, 14), 12);
  EXPECT_EQ(screen_text(6, 15, 13), "(t)ak / (n)ie");
  EXPECT_EQ(attr_at(6, 15), 15);
}

TEST_F(Editor, RoadOfOneDrawing) {
  // After the three painted steps ESC ends the drawing. The save question passes over x and ESC
  // and takes t, the name follows up to Enter, and the last t agrees to end the program.
  ScriptRun result = draw(keys_of("2") + RIGHT + RIGHT + keys_of("q6") + DOWN + ESC + keys_of("x\x1bt") +
                          keys_of("kot\r") + keys_of("t"));
  ASSERT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  // Built by hand from an empty picture, not taken from the session, so that an error in painting
  // and in saving can't cancel out.
  Picture expected = cleared_picture();
  expected.at(4, 3) = {2, 177};
  expected.at(5, 3) = {2, 177};
  expected.at(5, 4) = {14, 219};
  EXPECT_EQ(read_bytes("kot.rsn"), picture_bytes(expected));
  // The program ends on the demo alone, the sign-off cleared away.
  expect_demo_on_screen();
  EXPECT_EQ(screen_text(1, 21, 14), std::string(14, ' '));
  EXPECT_EQ(screen_text(1, 23, 14), std::string(14, ' '));
}

TEST_F(Editor, SaveDialogAsksForANameAndSaysWhereItSaved) {
  ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of("obraz\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(fs::exists("obraz.rsn"));
  // The box: screen columns 29-72, rows 8-18, drawn in white.
  EXPECT_EQ(code_at(30, 8), 218);
  EXPECT_EQ(code_at(71, 8), 191);
  EXPECT_EQ(code_at(30, 18), 192);
  EXPECT_EQ(code_at(71, 18), 217);
  EXPECT_EQ(code_at(71, 12), 179);
  EXPECT_EQ(attr_at(30, 8), 15);
  EXPECT_EQ(screen_text(38, 10, 19), "Podaj nazw\xA9 pliku: ");
  EXPECT_EQ(code_at(43, 12), 26);
  EXPECT_EQ(screen_text(45, 12, 5), "obraz");
  EXPECT_EQ(screen_text(36, 14, 29), "Plik zapisano jako: obraz.rsn");
  // "Plik zapisano jako: " takes 20 columns from 36, so the file's name starts at 56. Its colour
  // may be anything from 1 to 14.
  int colour = attr_at(56, 14);
  EXPECT_GE(colour, 1);
  EXPECT_LE(colour, 14);
  EXPECT_EQ(screen_text(4, 17, 18), "Zako\xE4" "czy\x86 program?");
}

TEST_F(Editor, SaveDeclinedWritesNothing) {
  ScriptRun result = draw(RIGHT + ESC + keys_of("\x1bn"));
  ASSERT_TRUE(result.ran_out_of_keys);
  // The one entry counted is the demo, so the folder holds neither a picture nor a leftover of
  // one. ESC is no answer to the question; only the n after it is.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_EQ(screen_text(4, 17, 18), "Zako\xE4" "czy\x86 program?");
}

TEST_F(Editor, ExistingFileIsOverwrittenOnlyAfterYes) {
  Picture old = patterned_picture(5);
  write_bytes("kot.rsn", picture_bytes(old));
  ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of("kot\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(32, 13, 38), "Plik istnieje! Nadpisa\x86? (t)ak / (n)ie");
  EXPECT_EQ(attr_at(32, 13), 12);

  // "n": the message row and the entry are blanked and a new name is asked.
  result = draw(RIGHT + ESC + keys_of("t") + keys_of("kot\rn"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(31, 13, 40), std::string(40, ' '));
  EXPECT_EQ(screen_text(45, 12, 20), std::string(20, ' '));
  EXPECT_EQ(read_bytes("kot.rsn"), picture_bytes(old));

  // The same name given a second time must be asked about again. Only the t after it lets the new
  // picture replace the old bytes.
  result = draw(RIGHT + ESC + keys_of("t") + keys_of("kot\rnkot\rt"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(read_bytes("kot.rsn"), picture_bytes(picture()));
  EXPECT_EQ(picture().at(4, 3).glyph, 177);
  EXPECT_EQ(screen_text(36, 14, 27), "Plik zapisano jako: kot.rsn");
  EXPECT_EQ(attr_at(36, 14), 12);  // the colour the warning left
}

// Any name that is there is asked about: a file that can't be read (mode
// 0222, its reads refused even for root), a FIFO, a link to nothing.
TEST_F(Editor, EveryExistingNameIsAskedAboutBeforeTheSave) {
  write_bytes("zapis.rsn", picture_bytes(patterned_picture(12)));
  fs::permissions("zapis.rsn", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  FedFifo fifo("rura.rsn", picture_bytes(patterned_picture(13)));
  fs::create_symlink("nigdzie.rsn", "link.rsn");
  file_ops.open = [](const char* path, int flags, mode_t mode) {
    // O_RDONLY is 0, so it can't be tested as a bit; the access mode has to be masked out and
    // compared. The demo's name doesn't end in .rsn, so it can still be read and the program
    // starts.
    if ((flags & O_ACCMODE) == O_RDONLY && std::string_view(path).ends_with(".rsn")) {
      errno = EACCES;
      return -1;
    }
    return ::open(path, flags, mode);
  };
  for (const char* name : {"zapis", "rura", "link"}) {
    ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of(name) + ENTER);
    ASSERT_TRUE(result.ran_out_of_keys) << name;
    EXPECT_EQ(screen_text(32, 13, 38), "Plik istnieje! Nadpisa\x86? (t)ak / (n)ie") << name;
    result = draw(RIGHT + ESC + keys_of("t") + keys_of(name) + ENTER + keys_of("n"));
    ASSERT_TRUE(result.ran_out_of_keys) << name;
    EXPECT_EQ(screen_text(45, 12, 20), std::string(20, ' ')) << name;
  }
  file_ops = system_file_ops();
  // The owner's right to read is added back for the comparison below. The old bytes must be
  // unchanged, and nothing may have been created through the link's missing target.
  fs::permissions("zapis.rsn", fs::perms::owner_read, fs::perm_options::add);
  EXPECT_EQ(read_bytes("zapis.rsn"), picture_bytes(patterned_picture(12)));
  EXPECT_FALSE(fs::exists("nigdzie.rsn"));

  // Yes over the FIFO: refused as any failed save, and the FIFO stays.
  ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of("rura\rt"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(32, 13, 24), "Nie mo\xBEna zapisa\x86 pliku!");
  EXPECT_TRUE(fs::is_fifo("rura.rsn"));
}

TEST_F(Editor, EmptyNameIsRefusedAndAskedAgain) {
  ScriptRun result = draw(RIGHT + ESC + keys_of("t\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  // After 311 ms the message is blanked again and the arrow waits for a name.
  EXPECT_EQ(screen_text(45, 12, 17), std::string(17, ' '));
  EXPECT_EQ(code_at(43, 12), 26);
  // The name typed was empty, so Enter alone brings the second beep.
  EXPECT_EQ(tones_of(1000), 2);  // the save question's beep and the refusal's
  result = draw(RIGHT + ESC + keys_of("t\rdalej\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(fs::exists("dalej.rsn"));
  EXPECT_FALSE(fs::exists(".rsn"));
}

// Typed names arrive in the screen's character set and become UTF-8 file names: \xAB is ź and \x88
// is ł. The extension is added without looking at what was typed, so kot.rsn becomes kot.rsn.rsn,
// and 126 letters still get it uncut.
TEST_F(Editor, NamesKeepTheirLettersAndTheExtensionIsAlwaysAdded) {
  struct Case {
    std::string typed;
    std::string file;
  };
  for (const Case& c : {Case{"\xAB" "d\xAB" "b\x88o", "źdźbło.rsn"}, Case{"kot.rsn", "kot.rsn.rsn"},
                        Case{"dwa s\x88owa", "dwa słowa.rsn"}, Case{std::string(126, 'x'), std::string(126, 'x') + ".rsn"}}) {
    ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of(c.typed + "\r"));
    ASSERT_TRUE(result.ran_out_of_keys);
    EXPECT_TRUE(fs::exists(c.file)) << c.file;
  }
}

TEST_F(Editor, FailedSaveKeepsTheDrawingAndAsksAgain) {
  fs::create_directory("folder.rsn");
  write_bytes("locked.rsn", picture_bytes(patterned_picture(6)));
  fs::permissions("locked.rsn", fs::perms::owner_read);
  struct Case {
    std::string keys;
    const char* what;
  };
  // The folder and the read-only file exist, so their keys go on with a t for the question about
  // overwriting. The name in a missing folder isn't there, so no such question comes and Enter is
  // enough.
  for (const Case& c : {Case{"brak/x\r", "a missing folder"}, Case{"folder\rt", "a folder"},
                        Case{"locked\rt", "a read-only file"}}) {
    ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of(c.keys));
    ASSERT_TRUE(result.ran_out_of_keys) << c.what;
    EXPECT_EQ(screen_text(32, 13, 24), "Nie mo\xBEna zapisa\x86 pliku!") << c.what;
    EXPECT_EQ(attr_at(32, 13), 12);
    // Another name asked for, and the drawing is still there.
    result = draw(RIGHT + ESC + keys_of("t") + keys_of(c.keys) + keys_of("t") + keys_of("inny\r"));
    ASSERT_TRUE(result.ran_out_of_keys) << c.what;
    EXPECT_EQ(read_bytes("inny.rsn"), picture_bytes(picture())) << c.what;
    EXPECT_EQ(picture().at(4, 3).glyph, 177);
    // Removed so that the next round isn't asked whether to overwrite it, which would upset the
    // order of its keys.
    fs::remove("inny.rsn");
  }
  EXPECT_EQ(read_bytes("locked.rsn"), picture_bytes(patterned_picture(6)));
  EXPECT_FALSE(fs::exists("brak"));
}

TEST_F(Editor, FullDiskKeepsTheOldFileAndLeavesNoTemporary) {
  Picture old = patterned_picture(7);
  write_bytes("kot.rsn", picture_bytes(old));
  // Each write fails as on a full disk. The old kot.rsn must come through whole even though
  // overwriting it was agreed to, so it can't be emptied before the new bytes are safely written.
  file_ops.write = [](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  ScriptRun result = draw(RIGHT + ESC + keys_of("t") + keys_of("kot\rt"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(32, 13, 24), "Nie mo\xBEna zapisa\x86 pliku!");
  EXPECT_EQ(read_bytes("kot.rsn"), picture_bytes(old));
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before the comparison.
  // Any temporary file left behind would show up as an extra name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"BAZGR.DMO", "kot.rsn"}));
}

TEST_F(Editor, NoAtTheEndQuestionBringsBackTheDemoAndMenu) {
  // The first n declines the save. At the end question x is passed over, and the second n leads
  // back to the menu.
  ScriptRun result = draw(RIGHT + ESC + keys_of("n") + keys_of("xn"));
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_demo_on_screen();
  EXPECT_EQ(screen_text(67, 4, 9), "(M E N U)");
  // The drawing of that pass is given up: nothing keeps it any more.
  EXPECT_FALSE(editor->holds_unsaved_drawing());
}

// --- the open dialog ---------------------------------------------------------

TEST_F(Editor, OpenDialogLoadsAndShowsAPicture) {
  Picture kot = patterned_picture(8);
  write_bytes("kot.rsn", picture_bytes(kot));
  ScriptRun result = run(keys_of(" 2kot\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(picture() == kot);
  for (int row = 1; row <= 22; ++row)
    for (int column = 1; column <= 53; ++column)
      ASSERT_EQ(code_at(column + 25, row + 1), kot.at(column, row).glyph);
  EXPECT_EQ(screen_text(8, 2, 5), "BAZGR");
  // Opening a picture leaves the same starting state as a new drawing: colour 15 and the cursor at
  // (28, 4), which is picture cell (3, 3).
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_EQ(where_x(), 28);
  EXPECT_EQ(where_y(), 4);
}

TEST_F(Editor, PictureGivenAtTheStartIsDrawnOnAfterThePromptThenTheMenuAsAlways) {
  const Picture given = patterned_picture(8);
  auto run_opening = [&](std::vector<int> keys) {
    face = std::make_unique<ScriptFace>(std::move(keys));
    editor = std::make_unique<EditorRun>();
    // The editor gets a pointer, so given must outlive the run. face and editor are replaced in
    // the fixture itself, because picture and session have to tell about this run.
    editor->picture_at_start = &given;
    return run_script(*face, [&] { return run_editor(*editor); });
  };
  ScriptRun result = run_opening({});
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_demo_on_screen();
  EXPECT_EQ(code_at(21, 23), 'N');

  result = run_opening(keys_of(" "));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(picture() == given);
  for (int row = 1; row <= 22; ++row)
    for (int column = 1; column <= 53; ++column)
      ASSERT_EQ(code_at(column + 25, row + 1), given.at(column, row).glyph);
  EXPECT_EQ(screen_text(8, 2, 5), "BAZGR");
  EXPECT_EQ(session().current_colour, 15);
  EXPECT_EQ(where_x(), 28);
  EXPECT_EQ(where_y(), 4);

  // Unchanged, it is not offered for saving; "no" to the end goes to the menu.
  result = run_opening(keys_of(" ") + ESC + keys_of("n"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(67, 4, 9), "(M E N U)");
  expect_demo_on_screen();
  // Started again without a picture, the editor shows the menu first.
  ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys);
  EXPECT_EQ(screen_text(67, 4, 9), "(M E N U)");
}

TEST_F(Editor, OpenDialogAsksInAGrowingBox) {
  ScriptRun result = run(keys_of(" 2"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(code_at(16, 8), 218);
  EXPECT_EQ(code_at(57, 18), 217);
  EXPECT_EQ(attr_at(16, 8), 14);
  EXPECT_EQ(screen_text(22, 10, 32), "Podaj nazw\xA9 pliku (np. bazgr1): ");
  EXPECT_EQ(code_at(27, 12), 26);
  EXPECT_EQ(attr_at(27, 12), 15);
  EXPECT_EQ(where_x(), 15);
  EXPECT_EQ(where_y(), 5);
  // The box takes 500 ms to grow, on top of the 1166 ms of the start-up.
  EXPECT_EQ(face->clock_us, (1166 + 500) * 1000);
  EXPECT_EQ(code_at(60, 12), demo.at(46, 11).glyph);  // the demo beside the box is still there
}

TEST_F(Editor, OpenMissingFileThenNoStartsOnACleanPicture) {
  ScriptRun result = run(keys_of(" 2brak\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(26, 15, 21), "NIE MA TAKIEGO PLIKU!");
  EXPECT_EQ(attr_at(26, 15), 12);
  EXPECT_EQ(screen_text(24, 16, 24), "Powtarza\x86? (t)ak / (n)ie");
  EXPECT_EQ(attr_at(24, 16), 14);
  // ESC counts as no here, unlike at the save question, where it is passed over. Each of the three
  // answers ends the asking and starts a drawing on a cleared picture.
  for (const char* answer : {"n", "\x1b", "N"}) {
    result = run(keys_of(" 2brak\r") + keys_of(answer));
    ASSERT_TRUE(result.ran_out_of_keys);
    // The cleared picture is drawn: black full blocks.
    for (int row = 2; row <= 23; ++row)
      for (int column = 26; column <= 78; ++column) {
        ASSERT_EQ(code_at(column, row), 219);
        ASSERT_EQ(attr_at(column, row), 0);
      }
    for (int column = 1; column <= 53; ++column)
      for (int row = 1; row <= 22; ++row) ASSERT_TRUE((picture().at(column, row) == Cell{0, 219}));
  }
}

TEST_F(Editor, OpenOfAFifoOrADeviceSaysThereIsNoSuchFile) {
  FedFifo fifo("rura.rsn", picture_bytes(patterned_picture(14)));
  // A device like this gives zero bytes without end, so its contents could fill a picture. It must
  // be turned down by its kind, even when reached through a link with a proper name.
  fs::create_symlink("/dev/zero", "zera.rsn");
  for (const char* name : {"rura", "zera"}) {
    ScriptRun result = run(keys_of(" 2") + keys_of(name) + ENTER);
    ASSERT_TRUE(result.ran_out_of_keys) << name;
    EXPECT_EQ(screen_text(26, 15, 21), "NIE MA TAKIEGO PLIKU!") << name;
    // The FIFO offers a whole picture, which must not have been taken in behind the message.
    EXPECT_FALSE(picture() == patterned_picture(14)) << name;
  }
}

TEST_F(Editor, OpenRetryWithAGoodName) {
  Picture kot = patterned_picture(9);
  write_bytes("kot.rsn", picture_bytes(kot));
  // At the question whether to try again x is passed over, and t asks for another name.
  ScriptRun result = run(keys_of(" 2brak\rxt") + keys_of("kot\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(picture() == kot);
}

TEST_F(Editor, OpenShortFileEndsWithError100) {
  std::vector<unsigned char> bytes = picture_bytes(patterned_picture(10));
  bytes.resize(100);
  write_bytes("krotki.rsn", bytes);
  ScriptRun result = run(keys_of(" 2krotki\r"));
  // The code has nothing to do with the 100 bytes left in the file: the demo cut to 4000 bytes
  // ends with 100 as well. Unlike a missing name, a short file isn't asked about again but ends
  // the program.
  EXPECT_EQ(result.exit.code, 100);
  EXPECT_EQ(result.exit.message, "Runtime error 100 at load_picture(krotki.rsn).");
}

TEST_F(Editor, OpenFindsPolishNamesAndReadOnlyFiles) {
  Picture p = patterned_picture(11);
  write_bytes("źdźbło.rsn", picture_bytes(p));
  fs::permissions("źdźbło.rsn", fs::perms::owner_read);
  ScriptRun result = run(keys_of(" 2\xAB" "d\xAB" "b\x88o\r"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_TRUE(picture() == p);
}

}  // namespace

// --- a hangup or termination with a drawing not saved -----------------------

namespace {

class Recovery : public Editor {
 protected:
  // The notice naming the copy kept in the test's folder.
  std::string kept_in(const char* name) {
    // The notice gives the full path with links resolved, so the folder is made canonical before
    // the name is joined to it.
    return "niezapisany rysunek zachowano w pliku " + (fs::canonical(folder) / name).string();
  }
};

TEST_F(Recovery, HangupWhileDrawingKeepsTheDrawingInANewFile) {
  write_bytes("odzysk.rsn", picture_bytes(patterned_picture(30)));
  // The signal is placed among the keys, so it strikes exactly when the script reaches it, here
  // after two painted cells. The second is (4, 4) in colour 13, chosen by digit 5.
  ScriptRun result = draw(RIGHT + keys_of("5") + DOWN + std::vector<int>{script_signal(SIGHUP)});
  ASSERT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 128 + SIGHUP);
  // odzysk.rsn is taken, so the copy goes to the next name, odzysk1.rsn, and the file already
  // there keeps its bytes.
  EXPECT_EQ(result.exit.notice, kept_in("odzysk1.rsn"));
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(patterned_picture(30)));
  std::vector<unsigned char> saved = read_bytes("odzysk1.rsn");
  EXPECT_EQ(saved, picture_bytes(picture()));
  EXPECT_EQ(picture().at(4, 4).colour, 13);
}

TEST_F(Recovery, TerminationInTheSaveDialogKeepsTheDrawing) {
  // The signal comes in the middle of typing a name. The unfinished name plays no part: the copy
  // goes to odzysk.rsn, and the exit code is 128 + 15 = 143.
  ScriptRun result = draw(RIGHT + ESC + keys_of("tpo\xB3") + std::vector<int>{script_signal(SIGTERM)});
  EXPECT_EQ(result.exit.code, 128 + SIGTERM);
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(picture()));
}

TEST_F(Recovery, NothingIsWrittenWhenNoDrawingIsAtRisk) {
  struct Case {
    const char* what;
    std::vector<int> keys;
  };
  const std::vector<int> HANGUP = {script_signal(SIGHUP)};
  // A drawing is at risk only while it has changes that were neither saved nor given up. The cases
  // are without a drawing, with the pen up, after a save, and after both questions were answered
  // with n.
  for (const Case& c : {Case{"at the menu", keys_of(" ") + HANGUP},
                        Case{"unchanged drawing", keys_of(" 1") + keys_of("a") + RIGHT + HANGUP},
                        Case{"after saving it", keys_of(" 1") + RIGHT + ESC + keys_of("tzapisany\r") + HANGUP},
                        Case{"after the demo replaced it", keys_of(" 1") + RIGHT + ESC + keys_of("nn") + HANGUP}}) {
    ScriptRun result = run(c.keys);
    EXPECT_EQ(result.exit.code, 128 + SIGHUP) << c.what;
    EXPECT_EQ(result.exit.notice, "") << c.what;
    EXPECT_FALSE(fs::exists("odzysk.rsn")) << c.what;
  }
}

TEST_F(Recovery, EverySignalThatEndsTheProgramKeepsTheDrawing) {
  for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                     SIGPWR, SIGSYS, SIGTRAP}) {
    ScriptRun result = draw(RIGHT + keys_of("6") + DOWN + std::vector<int>{script_signal(signal)});
    EXPECT_EQ(result.exit.code, 128 + signal) << signal;
    EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(picture())) << signal;
    EXPECT_EQ(result.exit.notice, kept_in("odzysk.rsn"));
    // Without this the next signal's copy would be named odzysk1.rsn, and the comparison would
    // read the old one.
    fs::remove("odzysk.rsn");
  }
}

TEST_F(Recovery, CtrlBreakEndsWith255KeepingTheDrawing) {
  ScriptRun result = draw(RIGHT + std::vector<int>{CODE_CTRL_BREAK});
  EXPECT_EQ(result.exit.code, 255);
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(picture()));
  EXPECT_EQ(result.exit.notice, kept_in("odzysk.rsn"));
  // The only way out of a save dialog whose every name fails.
  fs::remove("odzysk.rsn");
  // The save fails when the finished file is to be renamed into place. The rescue copy must still
  // succeed while this call fails, so it may not depend on renameat.
  file_ops.renameat = [](int, const char*, int, const char*) {
    errno = ENOSPC;
    return -1;
  };
  result = draw(RIGHT + ESC + keys_of("tpe\xB3na\r ") + std::vector<int>{CODE_CTRL_BREAK});
  EXPECT_EQ(result.exit.code, 255);
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(picture()));
}

// The current folder can't take the copy: $HOME, then $TMPDIR or /tmp do.
class RecoveryElsewhere : public Recovery {
 protected:
  void SetUp() override {
    Recovery::SetUp();
    // A variable that isn't set gets no entry, and TearDown takes a missing entry as the order to
    // unset it again. An empty value would be a different thing.
    for (const char* name : {"HOME", "TMPDIR"})
      if (const char* value = std::getenv(name)) saved_environment[name] = value;
    here = fs::canonical(folder).string() + "/";
    file_ops.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
      // Only opens that create a file in the current folder are refused; the rest go to the real
      // call, so reading there and creating elsewhere still work. The slash is added on both sides
      // so that the two paths compare equal.
      if ((flags & O_CREAT) && path_of_descriptor(folder_fd) + "/" == here) {
        errno = refusal;
        return -1;
      }
      return ::openat(folder_fd, name, flags, mode);
    };
  }
  void TearDown() override {
    for (const char* name : {"HOME", "TMPDIR"}) {
      auto saved = saved_environment.find(name);
      if (saved == saved_environment.end())
        unsetenv(name);
      else
        setenv(name, saved->second.c_str(), 1);
    }
    Recovery::TearDown();
  }
  // An empty text stands for a variable that isn't set, which lets the cases below write "" for
  // that.
  static void set_or_unset(const char* name, const std::string& value) {
    if (value.empty())
      unsetenv(name);
    else
      setenv(name, value.c_str(), 1);
  }
  std::map<std::string, std::string> saved_environment;
  // here and refusal are static because the replacement in SetUp captures nothing and could not
  // reach ordinary members.
  static inline std::string here;
  static inline int refusal = 0;
};

TEST_F(RecoveryElsewhere, CopyGoesToTheFirstFolderThatTakesIt) {
  std::string base = fs::canonical(folder).string();
  fs::create_directory("dom");
  fs::create_directory("tymczasowy");
  struct Case {
    int refusal;  // why the current folder takes no file
    std::string home, temporary, expected_folder;
  };
  // In turn: HOME takes the copy; HOME names a folder that doesn't exist, so TMPDIR does; HOME is
  // unset and TMPDIR ends in a slash, which must not be doubled in the path; and with neither set
  // the copy goes to /tmp.
  for (const Case& c : {Case{EROFS, base + "/dom", base + "/tymczasowy", base + "/dom"},
                        Case{ENOSPC, base + "/brak", base + "/tymczasowy", base + "/tymczasowy"},
                        Case{ENOENT, "", base + "/tymczasowy/", base + "/tymczasowy"},
                        Case{EACCES, "", "", "/tmp"}}) {
    refusal = c.refusal;
    set_or_unset("HOME", c.home);
    set_or_unset("TMPDIR", c.temporary);
    ScriptRun result = draw(RIGHT + keys_of("5") + DOWN + std::vector<int>{script_signal(SIGHUP)});
    const std::string PREFIX = "niezapisany rysunek zachowano w pliku ";
    // ASSERT is needed, as the path is cut out by the length of this prefix, and substr throws
    // when the text is shorter than that.
    ASSERT_TRUE(result.exit.notice.starts_with(PREFIX)) << result.exit.notice;
    fs::path copy = result.exit.notice.substr(PREFIX.size());
    EXPECT_EQ(copy.parent_path(), c.expected_folder) << c.refusal;
    // Only the start of the name is checked, since a folder like /tmp may already hold such a file
    // and the copy would then get a number.
    EXPECT_TRUE(copy.filename().string().starts_with("odzysk")) << copy;
    EXPECT_EQ(read_bytes(copy), picture_bytes(picture())) << copy;
    fs::remove(copy);
  }
  // The demo and the two folders made above: no copy, whole or partial, was left in the current
  // folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3);

  // A TMPDIR that is set replaces /tmp, so with both variables naming a missing folder no place is
  // left. The exit code still tells the signal, and only the notice says that the drawing could
  // not be kept.
  set_or_unset("HOME", base + "/brak");
  set_or_unset("TMPDIR", base + "/brak");
  ScriptRun result = draw(RIGHT + keys_of("5") + DOWN + std::vector<int>{script_signal(SIGTERM)});
  EXPECT_EQ(result.exit.code, 128 + SIGTERM);
  EXPECT_EQ(result.exit.notice, "nie uda\u0142o si\u0119 zachowa\u0107 niezapisanego rysunku");
}

}  // namespace
