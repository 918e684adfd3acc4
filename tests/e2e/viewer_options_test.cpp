// The programs' command lines in a real terminal: tmux at 80 x 25.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "art.h"
#include "palette.h"
#include "picture.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

// The tests name their files by relative paths, so they count on the working directory being the
// test's own folder, the same one each TmuxSession is given.
class ViewerOptions : public InTemporaryFolder {
 protected:
  static void write_picture(const fs::path& path, int seed) { write_bytes(path, picture_bytes(patterned_picture(seed))); }
  // Each panel line in turn, one key after each but the last.
  static void expect_panels(TmuxSession& pane, const std::vector<std::string>& panels) {
    // Each text is waited for before the next key goes out, so no key can overtake its panel.
    // Neighbouring panels must differ, or the old one would satisfy the next wait at once. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    for (std::size_t i = 0; i < panels.size(); ++i) {
      if (i > 0) pane.keys({"Space"});
      ASSERT_TRUE(pane.wait_for_text(panels[i])) << panels[i];
    }
  }
  static std::string viewer(const std::string& arguments) { return checked_command(std::string(BAZGRWJU) + " " + arguments); }
};

TEST_F(ViewerOptions, FolderInNaturalOrderThenTheQuestion) {
  fs::create_directory("galeria");
  // Natural order compares the numbers: plain character order would put p10 before p2.
  for (const char* name : {"p10.rsn", "p2.rsn", "p1.rsn"}) write_picture(fs::path("galeria") / name, 1);
  TmuxSession pane(viewer("--sort name galeria"), folder.string());
  expect_panels(pane, {"1► p1.rsn", "2► p2.rsn", "3► p10.rsn"});
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("Powtarzać?"));
  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

TEST_F(ViewerOptions, FilesInTheOrderGivenByTheirNamesAsGivenAndByTime) {
  fs::create_directory("galeria");
  write_picture("galeria/stary.rsn", 1);
  write_picture("nowy.txt", 2);
  // The time is set relative to the other file, so the gap is an hour whatever the clock says and
  // however fast both were written.
  fs::last_write_time("galeria/stary.rsn", fs::last_write_time("nowy.txt") - std::chrono::hours(1));
  {
    // The inner block destroys the first session before the second is made.
    TmuxSession pane(viewer("nowy.txt galeria/stary.rsn"), folder.string());
    expect_panels(pane, {"1► nowy.txt", "2► galeria/stary.rsn"});
  }
  // The older file comes first, the reverse of the command line, so keeping the given order could
  // not pass.
  TmuxSession pane(viewer("--sort time nowy.txt galeria/stary.rsn"), folder.string());
  expect_panels(pane, {"1► galeria/stary.rsn", "2► nowy.txt"});
}

TEST_F(ViewerOptions, LoopStartsAgainAndOnceEndsLeavingTheLastPicture) {
  write_picture("a.rsn", 1);
  {
    // The same file twice: only the number in front tells the two panels apart.
    TmuxSession pane(viewer("--loop a.rsn a.rsn"), folder.string());
    expect_panels(pane, {"1► a.rsn", "2► a.rsn", "1► a.rsn"});
    pane.keys({"Space"});
    ASSERT_TRUE(pane.wait_for_text("2► a.rsn"));
    // A check that something does not appear spends its whole timeout when it passes, hence the
    // short one.
    EXPECT_FALSE(pane.wait_for_text("Powtarzać?", std::chrono::milliseconds(300)));
  }
  TmuxSession pane(viewer("--once a.rsn a.rsn"), folder.string());
  expect_panels(pane, {"1► a.rsn", "2► a.rsn"});
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  EXPECT_TRUE(pane.wait_for_text("2► a.rsn"));
  // A zero timeout looks only at the screen as it is, which is enough once the program has ended.
  EXPECT_FALSE(pane.wait_for_text("Powtarzać?", std::chrono::milliseconds(0)));
}

TEST_F(ViewerOptions, DelayAdvancesByItselfAndAKeyStillAtOnce) {
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_picture(name, 1);
  // Taken before the session starts, so the time measured includes tmux's own start. The lower
  // bound is 3 x 0.4 s = 1.2 s; the upper one leaves 2.8 s for everything else.
  auto start = steady_clock::now();
  TmuxSession timed(viewer("--delay 0.4 --once a.rsn b.rsn c.rsn"), folder.string());
  ASSERT_TRUE(timed.wait_for_text("2► b.rsn"));
  ASSERT_TRUE(timed.wait_for_text("3► c.rsn"));
  ASSERT_TRUE(timed.wait_for_text("EXIT=0"));
  // Three pictures of 0.4 s each; tmux and the polling add a little.
  EXPECT_GE(steady_clock::now() - start, std::chrono::milliseconds(1200));
  EXPECT_LT(steady_clock::now() - start, std::chrono::milliseconds(4000));

  // With ten minutes a picture, reaching the second one within 3 s can only be the key's doing.
  TmuxSession keyed(viewer("--delay 600 a.rsn b.rsn"), folder.string());
  ASSERT_TRUE(keyed.wait_for_text("1► a.rsn"));
  keyed.keys({"Space"});
  EXPECT_TRUE(keyed.wait_for_text("2► b.rsn", std::chrono::seconds(3)));
}

TEST_F(ViewerOptions, FifoAndDeviceInTheFolderAreSkippedWithoutWaiting) {
  write_picture("a.rsn", 1);
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here;
  // reading the terminal through the link below would wait for typing.
  ASSERT_EQ(mkfifo("b.rsn", 0644), 0);
  fs::create_symlink("/dev/tty", "c.rsn");
  write_picture("d.rsn", 2);
  TmuxSession pane(viewer("--sort name"), folder.string());
  // d.rsn is number 2, so the skipped entries take no number either.
  expect_panels(pane, {"1► a.rsn", "2► d.rsn"});
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("Powtarzać?"));
}

TEST_F(ViewerOptions, FolderThatCannotBeOpenedEndsWithError4UnderALowDescriptorLimit) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' own checks need descriptors that the limit takes away";
#endif
  // With a picture present, the error cannot come from the folder being empty.
  write_picture("a.rsn", 1);
  // The limit leaves descriptors 0 to 4, three of them the standard streams. The subshell keeps it
  // away from the commands around it, and exec puts the viewer in the subshell's place.
  TmuxSession pane(checked_command("(ulimit -n 5; exec " + std::string(BAZGRWJU) + ")"), folder.string());
  ASSERT_TRUE(pane.wait_for_text("EXIT=4"));
  EXPECT_TRUE(pane.wait_for_text("Runtime error 004 at find_pictures(.)."));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
  EXPECT_FALSE(pane.wait_for_text("Powtarzać?", std::chrono::milliseconds(0)));
}

TEST_F(ViewerOptions, EditorOpensThePictureGivenOrSaysAtOnceWhyNot) {
  fs::copy_file(fs::path(PLAY_DIR) / "BAZGR.DMO", "BAZGR.DMO");
  write_picture("kot.rsn", 3);
  {
    TmuxSession pane(checked_command(std::string(BAZGR) + " kot.rsn"), folder.string());
    ASSERT_TRUE(pane.wait_for_text("Naciśnij dowolny klawisz"));
    pane.keys({"Space"});
    ASSERT_TRUE(pane.wait_for_text("kolory:"));
    // A picture named on the command line leads straight to drawing, without the menu. The drawing
    // screen is already up, so no waiting is needed.
    EXPECT_FALSE(pane.wait_for_text("(M E N U)", std::chrono::milliseconds(0)));
    pane.keys({"Escape"});
    ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  }
  // kot.rsn exists, but the name is taken as given: no extension is added, and the message repeats
  // it unchanged.
  TmuxSession pane(checked_command(std::string(BAZGR) + " kot"), folder.string());
  ASSERT_TRUE(pane.wait_for_text("EXIT=2"));
  std::vector<std::string> lines = pane.lines();
  // Being on the very first line shows that nothing was printed before the message.
  EXPECT_EQ(lines[0], "bazgr: Runtime error 002 at load_picture(kot).");
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

TEST_F(ViewerOptions, ColoursOptionOfEitherProgramOverridesWhatTheTerminalSays) {
  // Every cell is the full block (219 in code page 437) in colour 6, so whichever picture cell is
  // sampled has that foreground.
  Picture brown;
  for (auto& column : brown.cells)
    for (Cell& cell : column) cell = {6, 219};
  write_bytes("braz.rsn", picture_bytes(brown));
  write_bytes("BAZGR.DMO", picture_bytes(brown));
  const int exact_brown = RGB_COLOUR | static_cast<int>(vga_rgb(6));
  {
    TmuxSession pane(std::string(BAZGRWJU) + " --colours 24bit", folder.string());
    ASSERT_TRUE(pane.wait_for_text("braz.rsn"));
    // Indices are row, then column, from zero: this is row 2, column 26 of the screen.
    EXPECT_EQ(pane.cells()[1][25].foreground, exact_brown);
  }
  {
    // The environment announces 24-bit colour and the option must win over it. This run also
    // covers the spelling with an equals sign.
    TmuxSession pane("COLORTERM=truecolor " + std::string(BAZGRWJU) + " --colours=256", folder.string());
    ASSERT_TRUE(pane.wait_for_text("braz.rsn"));
    EXPECT_EQ(pane.cells()[1][25].foreground, terminal_colour(6, ColourDepth::COLOURS_256).number);
  }
  TmuxSession pane(std::string(BAZGR) + " --colours 24bit", folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij dowolny klawisz"));
  // The demo stands at columns 15-67.
  EXPECT_EQ(pane.cells()[1][14].foreground, exact_brown);
}

// A tall piece of code page 437 art with iCE colours: its glyphs and bright
// backgrounds reach the terminal exactly, and the keys scroll it.
TEST_F(ViewerOptions, TallArtScrollsAndShowsItsBackgroundsAndCodePage437GlyphsExactly) {
  ArtPiece tall;
  tall.columns = 80;
  tall.rows = 60;
  tall.ice_colours = true;
  // One cell for each place, 80 x 60 = 4800, has to exist before at() can set single ones.
  tall.cells.assign(80 * 60, ArtCell{' ', 7, 0, false});
  // at() takes column, then row, while the pane's cells() is indexed by row, then column. Each
  // entry is glyph, foreground, background.
  tall.at(0, 0) = {0xDD, 14, 9, false};   // ▌ yellow on light blue
  tall.at(5, 40) = {0xD5, 15, 12, false};  // ╒ white on light red
  tall.at(3, 10) = {0xDE, 0, 14, false};   // ▐ black on yellow
  Diagnostics unused;
  std::vector<std::uint8_t> bytes = write_art(Format::BIN, tall, unused);
  write_bytes("wysoki.bin", {bytes.begin(), bytes.end()});
  struct Case {
    const char* colours;
    int yellow, light_blue, light_red;
  };
  // The terminal's eight colours swap the red and blue bits of the picture's numbering: yellow 14
  // darkens to 6 and becomes 3, light blue 9 to 1 and becomes 4, light red 12 to 4 and becomes 1.
  for (Case c : {Case{"24bit", RGB_COLOUR | 0xFFFF55, RGB_COLOUR | 0x5555FF, RGB_COLOUR | 0xFF5555},
                 // Eight colours have no bright backgrounds: the same colour dark (yellow is brown).
                 Case{"8", 3, 4, 1}}) {
    SCOPED_TRACE(c.colours);
    TmuxSession pane(viewer(std::string("--once --colours ") + c.colours + " wysoki.bin"), folder.string());
    ASSERT_TRUE(pane.wait_for_text("1► wysoki.bin"));
    // Of the 25 rows the last holds the line, which leaves 24 for the art.
    EXPECT_TRUE(pane.wait_for_text("↕1-24/60"));
    PaneCell corner = pane.cells()[0][0];
    EXPECT_EQ(corner.glyph, U'▌');
    EXPECT_EQ(corner.foreground, c.yellow);
    EXPECT_EQ(corner.background, c.light_blue);
    // With iCE colours the attribute bit that would mean blinking makes the background bright
    // instead.
    EXPECT_FALSE(corner.blink);
    pane.keys({"PageDown"});
    ASSERT_TRUE(pane.wait_for_text("↕25-48/60"));
    // A page is 24 rows, so row 40 of the art, counted from zero, is now at screen row 16.
    PaneCell mark = pane.cells()[40 - 24][5];
    EXPECT_EQ(mark.glyph, U'╒');
    EXPECT_EQ(mark.background, c.light_red);
    pane.keys({"Down"});
    ASSERT_TRUE(pane.wait_for_text("↕26-49/60"));
    EXPECT_EQ(pane.cells()[40 - 25][5].glyph, U'╒');
    pane.keys({"End"});
    // The last full view starts at row 60 - 24 + 1 = 37.
    ASSERT_TRUE(pane.wait_for_text("↕37-60/60"));
    pane.keys({"Home"});
    ASSERT_TRUE(pane.wait_for_text("↕1-24/60"));
    EXPECT_EQ(pane.cells()[0][0].glyph, U'▌');
    pane.keys({"Space"});
    ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
    EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
    // The screen left on the terminal is the piece in its own glyphs and colours.
    std::vector<std::string> lines = pane.lines();
    // The mark at column 3 of art row 10 is found by its text, three blanks and the glyph, because
    // its row on the screen left behind is not assumed.
    auto row = std::find_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("   ▐"); });
    ASSERT_NE(row, lines.end());
    EXPECT_EQ(pane.cells()[row - lines.begin()][3].background, c.yellow);
  }
}

// On a terminal other than 80 x 25 the art fills it but for its last row,
// which holds the line, and follows each resize; too small, the size notice
// until it is enlarged; the picture after it is on the centred 80 x 25 screen.
TEST_F(ViewerOptions, ArtFillsTheTerminalAndFollowsItsResizes) {
  ArtPiece big;
  // Larger than the terminal both ways, so the line has a column range and a row range to show.
  big.columns = 200;
  big.rows = 100;
  big.cells.assign(200 * 100, ArtCell{' ', 7, 0, false});
  // Column 110 is in view only while the terminal is wide; the x below sits on row 38, the last
  // one that a 40-row terminal leaves for the art.
  big.at(110, 30) = {0xDB, 12, 0, false};  // █ light red
  big.at(0, 38) = {'x', 15, 1, false};
  Diagnostics unused;
  std::vector<std::uint8_t> bytes = write_art(Format::BIN, big, unused);
  write_bytes("duzy.bin", {bytes.begin(), bytes.end()});
  write_picture("potem.rsn", 1);
  TmuxSession pane(viewer("--once --colours 24bit duzy.bin potem.rsn"), folder.string(), 120, 40);
  ASSERT_TRUE(pane.wait_for_text("\u21941-120/200 \u21951-39/100"));
  std::vector<std::string> lines = pane.lines();
  EXPECT_TRUE(lines[39].starts_with("1\u25ba duzy.bin")) << lines[39];
  EXPECT_EQ(pane.cells()[30][110].foreground, RGB_COLOUR | 0xFF5555);
  EXPECT_EQ(pane.cells()[38][0].glyph, U'x');
  pane.resize(90, 30);
  ASSERT_TRUE(pane.wait_for_text("\u21941-90/200 \u21951-29/100"));
  EXPECT_TRUE(pane.lines()[29].starts_with("1\u25ba duzy.bin"));
  pane.keys({"PageDown"});
  // A page is now 29 rows: from 1 to 30, and 30 + 29 - 1 = 58.
  ASSERT_TRUE(pane.wait_for_text("\u219530-58/100"));
  pane.keys({"Right"});
  ASSERT_TRUE(pane.wait_for_text("\u21942-91/200"));
  pane.resize(60, 20);
  ASSERT_TRUE(pane.wait_for_text("Potrzebny terminal 80 \u00d7 24 (jest 60 \u00d7 20)."));
  pane.resize(120, 40);
  // The view keeps its place.
  ASSERT_TRUE(pane.wait_for_text("\u21942-121/200 \u219530-68/100"));
  // The view starts at column 2 and row 30, offsets 1 and 29 from zero, so the block at (110, 30)
  // is at row 1, column 109 of the screen.
  EXPECT_EQ(pane.cells()[30 - 29][110 - 1].foreground, RGB_COLOUR | 0xFF5555);
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("Nazwa pliku:"));
  // The description's screen, centred: its frame's corner at (20, 7).
  EXPECT_EQ(pane.cells()[7][20].glyph, U'\u2554');
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

}  // namespace
