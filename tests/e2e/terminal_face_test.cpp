// What the terminal face shows and reads on real terminals.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "cp852.h"
#include "palette.h"
#include "pty_program.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

// These tests run the viewer and the editor on terminals of chosen type, size and locale, and
// compare what appears with the pictures written beforehand. TmuxSession shows the result as a
// terminal interprets it, in cells and colours; PtyProgram keeps the raw bytes, for checks on the
// control sequences themselves. In both, a key is sent only after the text that shows the program
// is ready for it, except where typing ahead is the point. In the viewer and the drawing screen at
// 80 columns, canvas column x lies at pane column x + 24 and canvas row y at pane row y.
class TerminalFace : public InTemporaryFolder {};

Picture filled(std::uint16_t colour, std::uint16_t glyph) {
  Picture p;
  for (auto& column : p.cells)
    for (Cell& cell : column) cell = {colour, glyph};
  return p;
}

// The colour a pane shows for a console colour at a depth.
int pane_colour(int colour, ColourDepth depth) {
  if (depth == ColourDepth::COLOURS_24BIT) return RGB_COLOUR | static_cast<int>(vga_rgb(colour));
  return terminal_colour(colour, depth).number;
}

TEST_F(TerminalFace, SixteenColoursBlackAndBlinkOn24Bit256And16ColourTerminals) {
  Picture p = filled(0, 219);
  // Glyph 219 is the full block, so the pane cell's foreground is the colour under test and its
  // background stays colour 0. Colour 0 goes to canvas column 1, which is pane column 25.
  for (int colour = 0; colour < 16; ++colour) p.at(colour + 1, 1) = {static_cast<std::uint16_t>(colour), 219};
  // Adding 16 to a colour makes it blink: 28 must show as foreground 12 with the blink attribute.
  // Canvas column 20 is read back below as pane column 25 + 19.
  p.at(20, 1) = {16 + 12, 178};  // blinking light red
  write_bytes("kolory.rsn", picture_bytes(p));
  // Entries whose only sign of 24-bit colour is terminfo's RGB or Tc.
  std::ofstream("entries.src") << "bazgr-rgb|256 colours and RGB,\n\tRGB, use=tmux-256color,\n"
                               << "bazgr-tc|256 colours and Tc,\n\tTc, use=tmux-256color,\n";
  int status = -1;
  // Without -x, tic drops capabilities it does not know as standard, and the Tc entry would lose
  // the one thing it is there to show.
  run_command({"tic", "-x", "-o", (folder / "terminfo").string(), "entries.src"}, &status);
  ASSERT_EQ(status, 0);
  struct Case {
    const char* term;
    const char* environment;
    ColourDepth depth;
  };
  // The cases also fix which sign wins: BAZGR_COLOURS raises a 16-colour terminal to 24 bits and
  // lowers one with COLORTERM=truecolor to 16, so it overrides both TERM and COLORTERM.
  for (Case c : {Case{"tmux-256color", "", ColourDepth::COLOURS_256},
                 Case{"xterm-16color", "", ColourDepth::COLOURS_16},
                 Case{"tmux-256color", "COLORTERM=truecolor ", ColourDepth::COLOURS_24BIT},
                 Case{"xterm-16color", "XTERM_VERSION='XTerm(390)' ", ColourDepth::COLOURS_256},
                 Case{"xterm-16color", "BAZGR_COLOURS=24bit ", ColourDepth::COLOURS_24BIT},
                 Case{"tmux-256color", "COLORTERM=truecolor BAZGR_COLOURS=16 ", ColourDepth::COLOURS_16},
                 Case{"bazgr-rgb", "TERMINFO=\"$PWD/terminfo\" ", ColourDepth::COLOURS_24BIT},
                 Case{"bazgr-tc", "TERMINFO=\"$PWD/terminfo\" ", ColourDepth::COLOURS_24BIT}}) {
    TmuxSession pane(std::string("TERM=") + c.term + " " + c.environment + BAZGRWJU, folder.string(), 80, 25,
                     c.term);
    ASSERT_TRUE(pane.wait_for_text("kolory.rsn")) << c.term;
    std::vector<std::vector<PaneCell>> cells = pane.cells();
    for (int colour = 0; colour < 16; ++colour) {
      const PaneCell& shown = cells[1][25 + colour];
      EXPECT_EQ(shown.foreground, pane_colour(colour, c.depth)) << c.term << " " << c.environment << colour;
      EXPECT_EQ(shown.background, pane_colour(0, c.depth)) << c.term << " " << c.environment << colour;
      EXPECT_FALSE(shown.blink);
    }
    const PaneCell& blinking = cells[1][25 + 19];
    EXPECT_TRUE(blinking.blink) << c.term;
    EXPECT_EQ(blinking.foreground, pane_colour(12, c.depth)) << c.term;
    // The canvas's black is an explicit black, not the terminal's default.
    EXPECT_EQ(cells[10][40].background, pane_colour(0, c.depth)) << c.term;
  }
}

TEST_F(TerminalFace, PaddingOfTheTerminalIsNeverShown) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(5)));
  // The terminfo entries of these old terminals hold delays written as $<n>. A program that sends
  // the strings without processing them would leave "$<" readable on the screen.
  for (const char* term : {"vt100", "vt102"}) {
    TmuxSession pane(std::string("TERM=") + term + " " + BAZGRWJU + "; echo EXIT=$?; sleep 600", folder.string());
    ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1")) << term;
    auto no_padding = [](const std::vector<std::string>& lines) {
      for (const std::string& line : lines)
        if (line.find("$<") != std::string::npos) return false;
      return true;
    };
    EXPECT_TRUE(no_padding(pane.lines())) << term;
    pane.keys({"x"});
    ASSERT_TRUE(pane.wait_for_text("Powtarzać?")) << term;
    pane.keys({"n"});
    ASSERT_TRUE(pane.wait_for_text("EXIT=0")) << term;
    // Checked again after the end because the sequences that restore the terminal can carry delays
    // too.
    EXPECT_TRUE(no_padding(pane.lines())) << term;
  }
}

TEST_F(TerminalFace, EveryGlyphShowsAsItsCharacter) {
  Picture p = filled(15, 32);
  // The codes run 50 to a row: 255 lands in canvas column 6, row 6, and is read back at pane
  // column 30, row 6.
  for (int code = 0; code < 256; ++code) {
    // These four codes are replaced by a blank both in the picture and in the expectation below;
    // the two conditions must stay the same.
    bool control = code == 7 || code == 8 || code == 10 || code == 13;
    p.at(code % 50 + 1, code / 50 + 1) = {15, static_cast<std::uint16_t>(control ? 32 : code)};
  }
  write_bytes("znaki.rsn", picture_bytes(p));
  TmuxSession pane(BAZGRWJU, folder.string());
  ASSERT_TRUE(pane.wait_for_text("znaki.rsn"));
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  for (int code = 0; code < 256; ++code) {
    bool control = code == 7 || code == 8 || code == 10 || code == 13;
    char32_t expected = cp852_glyph(control ? 32 : code);
    int row = code / 50 + 1, column = code % 50 + 25;
    // Stops the test before a short row would be read past its end.
    ASSERT_LT(column, static_cast<int>(cells[row].size()));
    EXPECT_EQ(static_cast<std::uint32_t>(cells[row][column].glyph), static_cast<std::uint32_t>(expected)) << code;
  }
}

TEST_F(TerminalFace, GlyphsShowInALocaleThatIsNotUtf8) {
  write_bytes("a.rsn", picture_bytes(filled(14, 177)));
  // The C locale must still give box drawing and shades, unlike the Latin-2 locale in the last
  // test, where ASCII characters stand in for them.
  TmuxSession pane(std::string("LANG=C LC_ALL=C ") + BAZGRWJU, folder.string());
  ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1"));
  std::vector<std::string> lines = pane.lines();
  EXPECT_EQ(pane_text(lines, 0, 0, 2), U"╔═");
  EXPECT_EQ(pane_text(lines, 3, 4, 2), U"1►");
  EXPECT_EQ(pane_text(lines, 5, 30, 3), U"▒▒▒");
}

TEST_F(TerminalFace, SizesShowTheScreenCentredCutOrANotice) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(1)));
  {
    // 80 x 24: rows 1-24, the frame whole.
    TmuxSession pane(BAZGRWJU, folder.string(), 80, 24);
    ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1"));
    std::vector<std::string> lines = pane.lines();
    EXPECT_EQ(pane_text(lines, 0, 0, 1), U"╔");
    EXPECT_EQ(pane_text(lines, 23, 0, 1), U"╚");
  }
  // One column too few, then one row too few: each limit is tested with the other dimension large
  // enough.
  for (auto [columns, rows] : {std::pair{79, 25}, {80, 23}}) {
    TmuxSession pane(BAZGRWJU, folder.string(), columns, rows);
    ASSERT_TRUE(pane.wait_for_text("Potrzebny terminal 80 × 24 (jest " + std::to_string(columns) + " × " +
                                   std::to_string(rows) + ")"));
    pane.resize(100, 30);
    // Enlarged: the whole screen, centred.
    ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
      // The left edge is (100 - 80) / 2 = 10. The top is (30 - 25) / 2 = 2, since the screen is
      // centred as 25 rows although its frame takes 24, rows 2 to 25. The size check comes first
      // because the pane may not have grown yet.
      return lines.size() >= 26 && pane_text(lines, 2, 10, 1) == U"╔" && pane_text(lines, 25, 10, 1) == U"╚";
    }));
    EXPECT_EQ(pane_text(pane.lines(), 3, 15, 12), U"Nazwa pliku:");
  }
}

// On a terminal narrower than the notice's sentences they wrap at blanks,
// whole; a word longer than a row is cut.
TEST_F(TerminalFace, TheSizeNoticeWrapsToANarrowTerminal) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(1)));
  // Rows are joined without the blanks lost at each wrap, so both sides are compared with no
  // blanks at all. Any lost or repeated letter still shows.
  auto without_blanks = [](std::string text) {
    std::erase(text, ' ');
    return text;
  };
  for (auto [columns, rows] : {std::pair{20, 12}, {9, 14}}) {
    TmuxSession pane(BAZGRWJU, folder.string(), columns, rows);
    ASSERT_TRUE(pane.wait_for_text("Potrzebny"));
    // These are the last letters of the notice, so the pane is read once it is complete. At 9
    // columns "kontynuować." is split into "kontynuow" and "ać.", which this text still matches.
    pane.wait_for_text("ać.");
    std::vector<std::string> shown;
    for (const std::string& line : pane.lines())
      if (line.find_first_not_of(' ') != std::string::npos) shown.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    std::string need = "Potrzebny terminal 80 × 24 (jest " + std::to_string(columns) + " × " + std::to_string(rows) + ").";
    std::string text;
    for (const std::string& line : shown) text += line;
    EXPECT_EQ(without_blanks(text), without_blanks(need + "Powiększ okno, aby kontynuować.")) << columns;
    if (columns == 20) {
      // "Potrzebny terminal" takes 18 columns and " 80" would make 21, so the row breaks there.
      // The second row is also 18 wide, and " 12)." would make 23.
      EXPECT_EQ(shown, (std::vector<std::string>{"Potrzebny terminal", "80 × 24 (jest 20 ×", "12).", "Powiększ okno, aby",
                                                 "kontynuować."}));
    }
  }
}

TEST_F(TerminalFace, KeysTypedWhileTheScreenIsTooSmallWaitForIt) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(1)));
  TmuxSession pane(checked_command(BAZGRWJU), folder.string(), 79, 25);
  ASSERT_TRUE(pane.wait_for_text("Potrzebny terminal"));
  pane.keys({"x"});
  pane.keys({"n"});  // would end the viewer at "Powtarzać?"
  // Had the keys been acted on behind the notice, the viewer would have ended within this time.
  // After the resize the same two keys must end it with no further typing.
  EXPECT_FALSE(pane.wait_for_text("EXIT=", std::chrono::milliseconds(700)));
  pane.resize(80, 25);
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("Powtarzać?"));
}

TEST_F(TerminalFace, ResizeDuringTheRevealDisturbsNothing) {
  Picture demo = patterned_picture(2);
  write_bytes("BAZGR.DMO", picture_bytes(demo));
  TmuxSession pane(BAZGR, folder.string());
  // The condition never holds, so this is a plain 400 ms pause that lets the reveal get under way
  // before the resize.
  pane.wait_for([](const std::vector<std::string>&) { return false; }, std::chrono::milliseconds(400));
  pane.resize(90, 27);
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  // The screen now starts at column 5, row 1 (0-based).
  for (int row = 1; row <= 21; ++row)
    for (int column = 1; column <= 53; ++column) {
      if (row == 19 && column >= 40 && column <= 46) continue;  // the version stamp
      // The opening picture starts at pane column 14 on an 80-column screen, and centring in 90 x
      // 27 adds 5 columns and 1 row. Canvas cell (1, 1) is thus expected at column 19, row 2.
      ASSERT_EQ(cells[row + 1][column + 13 + 5].glyph, cp852_glyph(demo.at(column, row).glyph)) << column << "," << row;
    }
}

TEST_F(TerminalFace, KeysOfTheTerminalActInTheEditor) {
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(3)));
  TmuxSession pane(BAZGR, folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  pane.keys({"M-n"});  // Alt+N leaves "1" for the menu: a new drawing
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  pane.keys({"Right"});
  // Pane column 28, row 3 is canvas cell (4, 3), the one the cursor has just moved onto: a move
  // paints the cell it arrives at.
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& l) { return pane_text(l, 3, 28, 1) == U"▒"; }));
  pane.keys({"F7"});  // the pen goes up
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& l) { return pane_text(l, 5, 22, 1) == U"▲"; }));
  pane.keys({"F9"});  // clear: the painted cell is gone, the pen down
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& l) {
    return pane_text(l, 3, 28, 1) == U" " && pane_text(l, 5, 22, 1) == U"▼";
  }));
  pane.keys({"C-Home", "Down"});  // Ctrl+Home picks the light shade
  // The cursor kept its place when the canvas was cleared, so Down paints the cell straight below,
  // in the newly chosen shade.
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& l) { return pane_text(l, 4, 28, 1) == U"░"; }));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("Zapisać rysunek?"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("Podaj nazwę pliku:"));
  // A pasted name arrives whole.
  pane.tmux({"set-buffer", "wklejona nazwa"});
  // The paste delivers the whole name in one burst, not key by key, and its blank must survive as
  // part of the file name.
  pane.tmux({"paste-buffer"});
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  EXPECT_TRUE(fs::exists("wklejona nazwa.rsn"));
}

TEST_F(TerminalFace, HangupKeepsTheDrawing) {
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(4)));
  // The sleep keeps the pane's command running after the program ends, so the session does not
  // close with it.
  TmuxSession pane(std::string(BAZGR) + "; sleep 600", folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("(M E N U)"));
  pane.keys({"1"});
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  // Two moves paint canvas cells (4, 3) and (5, 3), pane columns 28 and 29. Both are looked for in
  // the recovered file.
  pane.keys({"Right", "Right"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& l) { return pane_text(l, 3, 29, 1) == U"▒"; }));
  run_command({"kill", "-HUP", pane.program_pid()});
  // Waits up to about 5 seconds, as the file is written by another process after the signal.
  for (int i = 0; i < 100 && !fs::exists("odzysk.rsn"); ++i) usleep(50'000);
  ASSERT_TRUE(fs::exists("odzysk.rsn"));
  Picture recovered;
  load_picture("odzysk.rsn", recovered);
  EXPECT_TRUE((recovered.at(4, 3) == Cell{15, 177}));
  EXPECT_TRUE((recovered.at(5, 3) == Cell{15, 177}));
}

TEST_F(TerminalFace, NamesAndPicturesCannotReachTheTerminalRaw) {
  // The name holds the sequence that sets a terminal's title, and the picture is filled with code
  // 27, which is Esc. Sent raw, the name would change the title compared at the end.
  write_bytes("\x1b]2;owned\x07.rsn", picture_bytes(filled(15, 27)));
  write_bytes("b.rsn", picture_bytes(filled(12, 155)));
  TmuxSession pane(BAZGRWJU, folder.string());
  std::string title = pane.tmux({"display", "-p", "#{pane_title}"});
  auto shows_name = [](const std::vector<std::string>& lines) {
    // The order of the two files is not assumed, so the name may stand beside 1 or 2 and is looked
    // for before and after moving on. Esc must show as ← and the bell as •, which makes 17
    // characters in all.
    return pane_text(lines, 3, 4, 17) == U"1► ←]2;owned•.rsn" || pane_text(lines, 3, 4, 17) == U"2► ←]2;owned•.rsn";
  };
  ASSERT_TRUE(pane.wait_for_text("1►"));
  bool name_shown = shows_name(pane.lines());
  pane.keys({"x"});
  ASSERT_TRUE(pane.wait_for_text("2►"));
  name_shown = name_shown || shows_name(pane.lines());
  EXPECT_TRUE(name_shown);
  EXPECT_EQ(pane.tmux({"display", "-p", "#{pane_title}"}), title);
  // The program must still be on the alternate screen: nothing in the name or the pictures has
  // switched it back.
  EXPECT_EQ(pane.tmux({"display", "-p", "#{alternate_on}"}), "1\n");
}

TEST_F(TerminalFace, WritesOnlyItsOwnControlSequences) {
  write_bytes("\x1b]2;owned\x07.rsn", picture_bytes(filled(15, 27)));
  write_bytes("b.rsn", picture_bytes(filled(12, 155)));
  PtyProgram run(BAZGRWJU, folder.string());
  run.drain();
  // One x for each of the two pictures, then n to the question whether to repeat.
  run.type("xxn");
  ASSERT_NE(run.wait_for_end(std::chrono::seconds(5)), -1);
  const std::string& out = run.output();
  ASSERT_NE(out.find("Powtarza"), std::string::npos);
  // Walks the output one sequence at a time. Each branch that accepts an escape moves i to its
  // last byte, so parameters and final letters are not examined again as text.
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned char c = out[i];
    if (c == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      // Esc ( B selects the ASCII character set and is the one accepted escape that doesn't start
      // with Esc [.
      if (out[i + 1] == '(') {
        EXPECT_EQ(out[i + 2], 'B') << i;
        i += 2;
        continue;
      }
      ASSERT_EQ(out[i + 1], '[') << "an escape that is not a control sequence at " << i;
      // Skips digits, semicolons and question marks to reach the final byte, which tells what the
      // sequence does.
      std::size_t end = i + 2;
      while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == ';' || out[end] == '?'))
        ++end;
      ASSERT_LT(end, out.size());
      if (out[end] == 's' || out[end] == 'r')  // only xterm's save and restore of the Alt modes
        EXPECT_EQ(out.substr(i + 2, end - i - 2), "?1036;1039") << i;
      else
        EXPECT_TRUE(std::string("HJmhltCDABd").find(out[end]) != std::string::npos) << "CSI ending in " << out[end];
      i = end;
    } else if (c < 0x20) {
      EXPECT_TRUE(c == '\r' || c == '\n' || c == '\a') << "control byte " << int(c) << " at " << i;
    }
  }
  // C1 controls are looked for among decoded characters, because bytes 0x80 to 0x9F also occur in
  // UTF-8 as ordinary continuation bytes.
  std::u32string text = decode_line(out);
  for (char32_t c : text) EXPECT_FALSE(c >= 0x80 && c <= 0x9F) << "C1 control U+" << std::hex << int(c);
}

TEST_F(TerminalFace, WithoutATerminalItSaysWhyAndEndsAtOnce) {
  struct Case {
    const char* how;
    std::string command;
  };
  for (const Case& c : {Case{"input not a terminal", std::string(BAZGR) + " < /dev/null 2> err.txt > out.txt"},
                        Case{"output not a terminal", std::string(BAZGRWJU) + " > out.txt 2> err.txt"},
                        Case{"TERM=dumb", std::string("TERM=dumb ") + BAZGR + " > out.txt 2> err.txt"},
                        Case{"TERM unknown", std::string("TERM=no-such-terminal ") + BAZGRWJU + " > out.txt 2> err.txt"},
                        Case{"TERM unset", std::string("unset TERM; ") + BAZGRWJU + " > out.txt 2> err.txt"}}) {
    // Files left by the previous case must not answer for this one.
    fs::remove("err.txt");
    fs::remove("out.txt");
    TmuxSession pane(c.command + "; echo EXIT=$?; sleep 600", folder.string());
    ASSERT_TRUE(pane.wait_for_text("EXIT=1", std::chrono::seconds(1))) << c.how;
    std::ifstream err("err.txt");
    std::string first, second;
    std::getline(err, first);
    EXPECT_FALSE(first.empty()) << c.how;
    // The second read has to fail: the reason is exactly one line, with nothing after it.
    EXPECT_FALSE(std::getline(err, second)) << c.how << ": " << second;
    EXPECT_EQ(fs::file_size("out.txt"), 0u) << c.how;
  }
}

// xterm sends Alt as an Esc before the key while the program runs; its own
// setting comes back on the way out.
TEST_F(TerminalFace, XtermAltSendsEscWhileTheProgramRuns) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(6)));
  const std::string save_and_set = "\033[?1036;1039s\033[?1036;1039h", restore = "\033[?1036;1039r";
  struct Case {
    const char* way_out;
    std::string keys;
    int signal;
  };
  // Ctrl-Z on a terminal of no shell with job control goes on at once.
  for (const Case& c : {Case{"end", "xn", 0}, Case{"sigterm", "", SIGTERM}, Case{"ctrl-c", "\x03", 0},
                        Case{"ctrl-z then end", "\x1axn", 0}, Case{"stopped from outside", "", SIGSTOP}}) {
    PtyProgram run(BAZGRWJU, folder.string());
    ASSERT_TRUE(run.wait_for("BAZGRWJU 0.0.1")) << c.way_out;
    run.type(c.keys);
    // SIGSTOP can't be caught, so the program gets no chance to restore the modes before it stops.
    // It can act only after SIGCONT, and the keys that end it are typed after that.
    if (c.signal == SIGSTOP) {
      run.signal(SIGSTOP);
      usleep(100'000);
      run.signal(SIGCONT);
      run.drain(200);
      run.type("xn");
    } else if (c.signal) {
      run.signal(c.signal);
    }
    ASSERT_NE(run.wait_for_end(std::chrono::seconds(5)), -1) << c.way_out;
    const std::string& out = run.output();
    // The first save is compared with the last restore, because a run that was stopped and
    // continued may set the modes more than once.
    std::size_t set = out.find(save_and_set), restored = out.rfind(restore);
    ASSERT_NE(set, std::string::npos) << c.way_out;
    // Saved once only, so that what is given back is the terminal's own.
    EXPECT_EQ(out.find("\033[?1036;1039s", set + 1), std::string::npos) << c.way_out;
    EXPECT_LT(set, out.find("BAZGRWJU 0.0.1")) << c.way_out;
    ASSERT_NE(restored, std::string::npos) << c.way_out;
    // The last restore must follow the last time the modes were set, or the terminal would be left
    // with the program's setting.
    EXPECT_GT(restored, out.rfind("\033[?1036;1039h")) << c.way_out;
  }
  // Other terminals are not asked.
  PtyProgram run(BAZGRWJU, folder.string(), {"TERM=tmux-256color"});
  ASSERT_TRUE(run.wait_for("BAZGRWJU 0.0.1"));
  EXPECT_EQ(run.output().find("1036"), std::string::npos);
}

// A terminal that stopped reading: the program's output waits for room, yet
// a quit signal still ends it, also with the notice of a recovery copy to give.
TEST_F(TerminalFace, QuitSignalEndsTheProgramWhileOutputIsBlocked) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(7)));
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(8)));
  for (bool editor : {false, true}) {
    PtyProgram run(editor ? BAZGR : BAZGRWJU, folder.string());
    if (editor) {
      ASSERT_TRUE(run.wait_for("Naciśnij"));
      run.type(" ");
      ASSERT_TRUE(run.wait_for("(M E N U)"));
      run.type("1");
      ASSERT_TRUE(run.wait_for("kolory:"));
      // Right paints a cell, which gives the editor unsaved work to rescue when the signal comes.
      run.send("\033[C");  // a changed drawing
    } else {
      ASSERT_TRUE(run.wait_for("BAZGRWJU 0.0.1"));
    }
    run.drain(100);
    // Each size change repaints the whole screen, until the terminal's buffer is full.
    for (int i = 0; i < 60; ++i) {
      // The width alternates between 81 and 80, so each call is a real change of size. Nothing
      // reads the output meanwhile, which lets it pile up.
      run.resize(i % 2 ? 80 : 81, 25);
      usleep(10'000);
    }
    run.signal(SIGTERM);
    int status = run.wait_for_end(std::chrono::seconds(3), false);
    ASSERT_NE(status, -1) << "still running, editor: " << editor;
    ASSERT_TRUE(WIFEXITED(status));
    // The program has to exit by itself with 128 + 15 = 143; being killed by the signal would fail
    // the WIFEXITED check above.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
  }
}

// Under an 8-bit locale the terminal is written and read in its own set:
// no byte of the UTF-8 of the glyphs, ASCII stand-ins where the set lacks one,
// and Latin-2 letters typed arrive as those letters.
TEST_F(TerminalFace, AnEightBitLocaleIsWrittenAndReadInItsOwnSet) {
  const std::vector<std::string> latin2 = make_latin2_locale((folder / "locales").string());
  if (latin2.empty()) GTEST_SKIP() << "localedef could not make pl_PL.ISO-8859-2";
  write_bytes("a.rsn", picture_bytes(filled(14, 177)));
  {
    PtyProgram viewer(BAZGRWJU, folder.string(), latin2);
    ASSERT_TRUE(viewer.wait_for("BAZGRWJU 0.0.1"));
    viewer.type("x");
    ASSERT_TRUE(viewer.wait_for("Powtarza\xE6?"));  // ć in Latin-2
    viewer.type("n");
    ASSERT_NE(viewer.wait_for_end(std::chrono::seconds(5)), -1);
    const std::string& out = viewer.output();
    for (std::size_t i = 0; i < out.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(out[i]);
      // Latin-2 has its letters from 0xA0 up, so a byte in this range would be a control or a
      // piece of UTF-8.
      ASSERT_FALSE(c >= 0x80 && c <= 0x9F) << "byte " << int(c) << " at " << i;
    }
    EXPECT_NE(out.find("+----"), std::string::npos);  // the frame's corner and line
    EXPECT_NE(out.find("####"), std::string::npos);   // the shade
    EXPECT_EQ(out.find("\xE2\x95"), std::string::npos);  // UTF-8 of the box drawing
  }
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(8)));
  PtyProgram editor(BAZGR, folder.string(), latin2);
  ASSERT_TRUE(editor.wait_for("Naci\xB6nij"));
  editor.type(" ");
  ASSERT_TRUE(editor.wait_for("(M E N U)"));
  editor.type("1");
  ASSERT_TRUE(editor.wait_for("kolory:"));
  editor.send("\033[C");  // Right draws a cell
  editor.type("\033");
  ASSERT_TRUE(editor.wait_for("Zapisa\xE6 rysunek?"));
  editor.type("t");
  ASSERT_TRUE(editor.wait_for("Podaj nazw\xEA pliku:"));
  editor.type("\xB1\xE6x\r");  // ą, ć and x in Latin-2
  // The literal is split because c is a hexadecimal digit: written in one piece, the escape would
  // read on into "czy".
  ASSERT_TRUE(editor.wait_for("Zako\xF1" "czy\xE6 program?"));
  // The letters typed as Latin-2 bytes must name the file in UTF-8, as spelled here.
  EXPECT_TRUE(fs::exists(folder / "ąćx.rsn"));
}

}  // namespace
