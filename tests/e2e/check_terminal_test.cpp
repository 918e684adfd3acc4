// bazgr --check-terminal on real terminals: its screen in tmux at 80 x 25,
// its report, and glyph widths from a terminal that answers as the test says
// (or not at all).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "palette.h"
#include "pty_program.h"
#include "scenario.h"
#include "tmux_session.h"
#include "xterm_session.h"

namespace fs = std::filesystem;

namespace {

// Runs the terminal check as a separate process and compares what it shows or reports with what
// the terminal around it is known to do. One set of tests reads the full screen and the keys
// pressed on it from a tmux pane; others send the --report output to report.txt and search it
// after the program ends. Glyph widths come from cursor position answers, given by tmux, by xterm,
// by the test itself through a pty, or by nobody. The last test covers option errors and the help
// text.
const std::string CHECK = std::string(BAZGR) + " --check-terminal";

const std::string ASK_POSITION = "\033[6n";
constexpr std::size_t GLYPHS = 45;
// What gives the terminal back: the normal screen, xterm's own Alt.
const std::string LEAVE_SCREEN = "\033[?1049l", XTERM_ALT_RESTORED = "\033[?1036;1039r";

// Counts matches that do not overlap, as each search resumes after the last match. The part must
// not be empty, or the search would never move on.
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class CheckTerminal : public InTemporaryFolder {
 protected:
  // A program for PtyProgram, which runs one without arguments.
  std::string script(const std::string& command) {
    fs::path path = folder / "check.sh";
    std::ofstream(path) << "#!/bin/sh\nexec " << command << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }
  // Waits until the program has asked where the cursor is after each glyph.
  static bool wait_for_probes(PtyProgram& program) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count_of(program.output(), ASK_POSITION) < GLYPHS && std::chrono::steady_clock::now() < deadline)
      program.drain(50);
    return count_of(program.output(), ASK_POSITION) == GLYPHS;
  }
  static std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// A row of the key tester: codes, bytes and name in their columns.
std::u32string key_row(const std::string& codes, const std::string& bytes, const std::string& name) {
  // The padding counts bytes, so codes and bytes must be ASCII and at most 10 and 28 long; a
  // longer one would wrap the unsigned subtraction. The name comes last and may hold any UTF-8.
  // For Up, "0 72" gets 6 spaces and "1b 5b 41" gets 20, so the arrow is the 39th character, the
  // length the test reads.
  std::string row = codes + std::string(10 - codes.size(), ' ') + bytes + std::string(28 - bytes.size(), ' ') + name;
  return decode_line(row);
}

TEST_F(CheckTerminal, TheScreenInTmuxShowsTheTerminalAndItsKeys) {
  TmuxSession pane(checked_command("TERM=tmux-256color " + CHECK), folder.string());
  ASSERT_TRUE(pane.wait_for_text("BAZGR - sprawdzenie terminala"));
  std::vector<std::string> lines = pane.lines();
  // Row and column count from 0. The text is 19 characters and a blank, so a longer TERM value
  // would fail.
  EXPECT_EQ(pane_text(lines, 1, 1, 20), U"TERM: tmux-256color ");
  EXPECT_EQ(pane_text(lines, 2, 1, 36), U"Kolory: 256, bo terminfo: colors=256");
  EXPECT_EQ(pane_text(lines, 8, 24, 42), U"litery ą ć ę ł ń ó ś ź ż Ą Ć Ę Ł Ń Ó Ś Ź Ż");
  // tmux answers where its cursor is, and draws every glyph in one cell.
  EXPECT_EQ(pane_text(lines, 9, 24, 23), U"Każdy w jednej komórce.");
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  // The sixteen colours stand one to a row, on rows 5 to 20, each a full block in its own colour
  // on colour 0.
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(cells[5 + colour][4].glyph, U'█') << colour;
    EXPECT_EQ(cells[5 + colour][4].foreground, terminal_colour(colour, ColourDepth::COLOURS_256).number) << colour;
    EXPECT_EQ(cells[5 + colour][4].background, terminal_colour(0, ColourDepth::COLOURS_256).number) << colour;
  }
  pane.keys({"Up"});
  ASSERT_TRUE(pane.wait_for_text("1b 5b 41"));
  pane.keys({"F10"});
  pane.keys({"M-a"});
  // A left button press and release in SGR form, written as raw bytes; its column 30 and row 12
  // are what the mouse line must show.
  pane.text("\033[<0;30;12M\033[<0;30;12m");
  pane.keys({"d"});
  // The bell count answers the last key sent, so once it shows, one snapshot can be checked for
  // all the input before it.
  ASSERT_TRUE(pane.wait_for_text("(dzwonił 1 raz)"));
  lines = pane.lines();
  EXPECT_EQ(pane_text(lines, 13, 24, 39), key_row("0 72", "1b 5b 41", "↑"));
  EXPECT_EQ(pane_text(lines, 14, 24, 41), key_row("0 68", "1b 5b 32 31 7e", "F10"));
  EXPECT_EQ(pane_text(lines, 15, 24, 43), key_row("0 30", "1b 61", "Alt+A"));
  EXPECT_EQ(pane_text(lines, 21, 24, 33), U"Mysz: lewy, kolumna 30, wiersz 12");
  pane.keys({"Escape"});
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  // The last screen stays, with the keys that never came.
  EXPECT_TRUE(pane.wait_for_text("Koniec: nie dotarły ↓ ← → Enter Backspace F1 F7 F9"));
}

TEST_F(CheckTerminal, TheReportInTmuxMeasuresTheGlyphsAndWipesItsRow) {
  // Only standard output goes to the file; standard input is still the pane, so the widths can be
  // measured.
  TmuxSession pane(checked_command("TERM=tmux-256color " + CHECK + " --report > report.txt"), folder.string());
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  std::string report = read_text(folder / "report.txt");
  EXPECT_NE(report.find("colour depth: 256 (terminfo's colors)\n"), std::string::npos) << report;
  // A glyph's row holds its code, code point, the glyph, the bytes sent for it and the cells it
  // took.
  EXPECT_NE(report.find(" 219 U+2588 █  e2 96 88  1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("glyph widths: every glyph one cell\n"), std::string::npos) << report;
  // Nothing of the glyphs written to measure them is left on the pane.
  for (const std::string& line : pane.lines()) EXPECT_EQ(line.find("█"), std::string::npos) << line;
}

TEST_F(CheckTerminal, TheReportTellsTheDepthAndTheLocaleItFound) {
  const std::vector<std::string> latin2 = make_latin2_locale((folder / "locales").string());
  if (latin2.empty()) GTEST_SKIP() << "localedef could not make pl_PL.ISO-8859-2";
  // Variables of the test's own environment that could decide the colour depth or the locale are
  // removed first. env wants its options before the assignments, and the program after both.
  std::vector<std::string> command{"env",
                                   "-u",
                                   "XTERM_VERSION",
                                   "-u",
                                   "BAZGR_COLOURS",
                                   "-u",
                                   "LANG",
                                   "-u",
                                   "LC_CTYPE",
                                   "TERM=xterm-256color",
                                   "COLORTERM=truecolor"};
  command.insert(command.end(), latin2.begin(), latin2.end());
  command.insert(command.end(), {BAZGR, "--check-terminal", "--report"});
  int status = -1;
  std::string report = run_command(command, &status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Written in the locale's set: ą is Latin-2's b1, and the full block,
  // which Latin-2 lacks, is sent as #.
  for (const char* line :
       {"TERM: xterm-256color\n", "terminfo: colors 256, RGB or Tc no\n", "COLORTERM: truecolor\n",
        "colour depth: 24bit (COLORTERM=truecolor)\n", "locale: LC_ALL=pl_PL.ISO-8859-2\n",
        "character set: ISO-8859-2, the terminal is written and read in it\n", " 165 U+0105 \xB1  b1  unknown\n",
        " 219 U+2588 #  23  unknown\n", "glyph widths: 45 unknown: standard input is not a terminal\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
  // --colours overrides what was found, as BAZGR_COLOURS does.
  report =
      run_command({"env", "-u", "XTERM_VERSION", "-u", "BAZGR_COLOURS", "TERM=xterm-256color", "COLORTERM=truecolor",
                   "LC_ALL=C.UTF-8", BAZGR, "--colours", "16", "--check-terminal", "--report"});
  // COLORTERM still says truecolor here, so 16 shows that the option wins over it.
  EXPECT_NE(report.find("colour depth: 16 (BAZGR_COLOURS or --colours)\n"), std::string::npos) << report;
  EXPECT_NE(report.find("character set: UTF-8, the terminal is written and read in UTF-8\n"), std::string::npos)
      << report;
}

// The report where the programs would not start: TERM unset, or dumb.
TEST_F(CheckTerminal, TheReportSaysWhenTheTerminalHasNoUsableDescription) {
  for (const std::vector<std::string>& term : {std::vector<std::string>{"-u", "TERM"}, {"TERM=dumb"}}) {
    std::vector<std::string> command{"env", "-u", "BAZGR_COLOURS"};
    command.insert(command.end(), term.begin(), term.end());
    command.insert(command.end(), {"LC_ALL=C.UTF-8", BAZGR, "--check-terminal", "--report"});
    int status = -1;
    std::string report = run_command(command, &status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << term.back();
    EXPECT_NE(report.find("terminal: no usable terminal description, so bazgr and bazgrwju do not start here"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("colour depth: none, without a usable terminal description\n"), std::string::npos) << report;
  }
}

TEST_F(CheckTerminal, ATerminalThatSaysAGlyphIsWideHasItMarkedWide) {
  PtyProgram check(script(CHECK + " --report > report.txt"), folder.string(), {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(check.wait_for("\r\xE2\x96\x88\033[6n"));  // the full block first
  ASSERT_TRUE(wait_for_probes(check));
  std::string answers = "\033[5;3R";  // two cells wide
  for (std::size_t i = 1; i < GLYPHS; ++i) answers += "\033[5;2R";
  check.send(answers);
  int status = check.wait_for_end(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The row is wiped after the glyphs written on it.
  EXPECT_NE(check.output().find("\r\033[K"), std::string::npos);
  std::string report = read_text(folder / "report.txt");
  EXPECT_NE(report.find(" 219 U+2588 █  e2 96 88  2 WIDE\n"), std::string::npos) << report;
  EXPECT_NE(report.find(" 176 U+2591 ░  e2 96 91  1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("glyph widths: 1 not one cell\n"), std::string::npos) << report;
}

TEST_F(CheckTerminal, ATerminalThatDoesNotAnswerLeavesTheWidthsUnknownWithoutAHang) {
  auto start = std::chrono::steady_clock::now();
  PtyProgram report_run(script(CHECK + " --report > report.txt"), folder.string(), {"LC_ALL=C.UTF-8"});
  int status = report_run.wait_for_end(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The limit is for the whole run, not for a glyph: waiting even 100 ms for each of the 45 would
  // take 4.5 seconds and fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  std::string report = read_text(folder / "report.txt");
  EXPECT_NE(report.find("glyph widths: 45 unknown: the terminal did not answer where its cursor is"), std::string::npos)
      << report;
  // The screen comes up all the same, and says so.
  PtyProgram screen(script(CHECK), folder.string(), {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(screen.wait_for("Szeroko\xC5\x9B\xC4\x87 nieznana", std::chrono::seconds(4)));
  screen.type("\033");
  // The pause keeps the two Escapes apart, as ESC bytes arriving together could be taken for one
  // key sequence.
  screen.drain(100);
  screen.type("\033");
  status = screen.wait_for_end(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A terminal that answers where its cursor is slowly, each answer just in
// time for the next: a signal or a Ctrl-C ends the wait and the check at
// once, and the terminal is given back, while the answers go on coming.
TEST_F(CheckTerminal, TheWaitForASlowTerminalEndsOnASignalOrCtrlC) {
  struct Case {
    const char* name;
    int sig;          // sent, or typed as Ctrl-C where 0
    int exit_code;
  };
  for (const Case& c : {Case{"SIGTERM", SIGTERM, 128 + SIGTERM}, Case{"SIGHUP", SIGHUP, 128 + SIGHUP},
                        Case{"Ctrl-C", 0, 255}}) {
    PtyProgram check(script(CHECK), folder.string(), {"LC_ALL=C.UTF-8"});
    ASSERT_TRUE(wait_for_probes(check)) << c.name;
    auto answer_slowly = [&check](int answers) {
      for (int i = 0; i < answers && check.wait_for_end(std::chrono::milliseconds(400)) == -1; ++i)
        check.send("\033[25;2R");
    };
    answer_slowly(2);
    if (c.sig)
      check.signal(c.sig);
    else
      check.send("\x03");
    auto interrupted = std::chrono::steady_clock::now();
    int status = -1;
    for (int i = 0; i < 20 && status == -1; ++i) {
      check.send("\033[25;2R");
      status = check.wait_for_end(std::chrono::milliseconds(400));
    }
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::milliseconds(1500)) << c.name;
    std::string output = check.output();
    EXPECT_NE(output.find(LEAVE_SCREEN), std::string::npos) << c.name;
    EXPECT_NE(output.find(XTERM_ALT_RESTORED), std::string::npos) << c.name;
  }
}

// Ctrl-C while the report waits for the terminal's answers: the terminal is
// given back as it was (canonical, echoing), its row wiped, and the report
// ends by the signal, as a program does, without a report.
TEST_F(CheckTerminal, CtrlCDuringTheReportGivesTheTerminalBack) {
  PtyProgram report(script("sh -c 'trap \"stty -a > stty.txt; exit 130\" INT; " + CHECK +
                           " --report > report.txt; echo \"exit $?\" > status.txt'"),
                    folder.string(), {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(wait_for_probes(report));
  report.send("\x03");
  int status = report.wait_for_end(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::string stty = read_text(folder / "stty.txt");
  EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
  EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
  EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
  EXPECT_NE(report.output().find("\r\033[K"), std::string::npos);
  EXPECT_EQ(read_text(folder / "report.txt"), "");
}

// Answers that come after the wait for them are no keys, though one on the
// first row reads as F3 with modifiers; keys typed after them are.
TEST_F(CheckTerminal, LateCursorReportsAreNoKeys) {
  PtyProgram check(script(CHECK), folder.string(), {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(check.wait_for("Szeroko\xC5\x9B\xC4\x87 nieznana", std::chrono::seconds(6)));
  std::size_t before_reports = check.output().size();
  check.send("\033[25;2R\033[1;2R");
  check.drain(100);
  check.send("\033[1;5R");
  check.drain(100);
  check.type("x");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (check.output().find("120", before_reports) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    check.drain(50);
  check.drain(200);
  std::string shown = check.output().substr(before_reports);
  EXPECT_NE(shown.find("120"), std::string::npos) << shown;  // x
  EXPECT_NE(shown.find("bez klawisza"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("F3"), std::string::npos) << shown;
  check.type("\033");
  check.drain(100);
  check.type("\033");
  int status = check.wait_for_end(std::chrono::seconds(5));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// xterm with -cjk_width draws the glyphs of ambiguous width (blocks, lines,
// arrows, some Polish letters) two cells wide, as East Asian fonts do.
TEST_F(CheckTerminal, InXtermDrawingAmbiguousGlyphsWideTheyAreMarkedWide) {
  if (!programs_installed({"Xvfb", "xterm"})) GTEST_SKIP() << "no Xvfb and xterm here";
  // Declared before the window, so it is destroyed after it and the xterm never outlives its
  // display.
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XtermWindow window(display, CHECK + " --report > report.txt", folder / "xterm.log", "xterm", {"-cjk_width"});
  int status = window.wait_for_end(std::chrono::seconds(30));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string report = read_text(folder / "report.txt");
  // xterm sets XTERM_VERSION for the program it runs, which is where the depth comes from. The
  // letter ą stays one cell wide, so the option does not simply widen everything.
  for (const char* line : {"colour depth: 256 (XTERM_VERSION: xterm itself)\n", " 219 U+2588 █  e2 96 88  2 WIDE\n",
                           " 205 U+2550 ═  e2 95 90  2 WIDE\n", " 165 U+0105 ą  c4 85  1\n"})
    EXPECT_NE(report.find(line), std::string::npos) << line << report;
  // The number of wide glyphs is left open; only the kind of summary is checked.
  EXPECT_NE(report.find(" not one cell\n"), std::string::npos) << report;
}

TEST_F(CheckTerminal, ItsOptionsGoTogetherAndOpenNoPicture) {
  struct Case {
    std::vector<std::string> arguments;
    const char* error;
  };
  for (const Case& c :
       {Case{{"--report"}, "bazgr: --report goes with --check-terminal; try 'bazgr --help'\n"},
        Case{{"--check-terminal", "a.rsn"}, "bazgr: --check-terminal opens no picture; try 'bazgr --help'\n"}}) {
    std::vector<std::string> argv{BAZGR};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    int status = -1;
    std::string errors;
    // A refused command line leaves standard output empty; the message goes to standard error and
    // the exit status is 2.
    EXPECT_EQ(run_command(argv, &status, true, &errors), "");
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(errors, c.error);
  }
  std::string help = run_command({BAZGR, "--help"});
  EXPECT_NE(help.find("  --check-terminal show what was found of the terminal"), std::string::npos) << help;
  EXPECT_NE(help.find("  --report         with --check-terminal"), std::string::npos) << help;
}

}  // namespace
