/*
 * Runs the picture show from scripted keys to finished screen and checks what a user would see. A
 * test writes pictures or art into a temporary folder, hands a scripted face its keys and waits,
 * and lets an entry point of the program or run_slideshow work until it exits or the keys run out.
 * The checks then read what the run left behind: the screen, picture_count and the face's own
 * record of what was shown and when. That state is shared, so files and options come before a run,
 * and its checks come before the next one. Some tests also swap entries of file_ops to make system
 * calls fail.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "art.h"
#include "art_view.h"
#include "file_ops.h"
#include "keys.h"
#include "scenario.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

// Whether the canvas shows the picture: each cell's glyph in its colour.
bool canvas_shows(const Picture& shown) {
  // Positions in a picture count from 1, and canvas_x and canvas_y turn them into screen places.
  // The masks compare only the low eight bits, so a value held in a wider or signed type still
  // matches the screen's code.
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = shown.at(column, row);
      if (code_at(canvas_x(column), canvas_y(row)) != (cell.glyph & 0xFF) ||
          attr_at(canvas_x(column), canvas_y(row)) != (cell.colour & 0xFF))
        return false;
    }
  return true;
}

// Fixture for the whole program as bazgrwju_main runs it, without options. Pictures appear in the
// folder's own order, which the file system decides, so tests work out the expected order with
// listed_order instead of writing it down. listed_order_of is public because the Slideshow tests
// use it too.
class Viewer : public InTemporaryFolder {
 public:
  // Picture files in the order the folder lists them.
  static std::vector<std::string> listed_order_of(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // Asking for more than four characters keeps substr's start from wrapping below zero and
      // leaves out a file called just ".rsn". Only the lower-case ending counts here, and folders
      // or pipes with that ending are listed as well, so tests that have such entries filter the
      // result.
      if (name.size() > 4 && name.substr(name.size() - 4) == ".rsn") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

 protected:
  static std::vector<std::string> listed_order() { return listed_order_of("."); }

  // The face is a member so that it outlives the run and can still be looked at afterwards; a
  // second run in the same test replaces it and starts the program afresh.
  ScriptRun run(std::vector<int> keys) {
    face = std::make_unique<ScriptFace>(std::move(keys));
    return run_script(*face, bazgrwju_main);
  }

  // The offsets are written out rather than taken from canvas_x and canvas_y, so a change to those
  // helpers can't hide a moved canvas. Picture cell 1,1 belongs at screen column 26, row 2, and
  // cell 53,22 at column 78, row 23. An ASSERT here leaves only this helper; the calling test goes
  // on.
  void expect_picture_on_canvas(const Picture& p) {
    for (int row = 1; row <= 22; ++row)
      for (int column = 1; column <= 53; ++column) {
        ASSERT_EQ(code_at(column + 25, row + 1), p.at(column, row).glyph) << column << "," << row;
        ASSERT_EQ(attr_at(column + 25, row + 1), p.at(column, row).colour) << column << "," << row;
      }
  }

  // Checks the left panel around the canvas: frame, program name, label, number and file name. The
  // frame is sampled at two cells, its top left corner and a cell of the side at column 25.
  void expect_panel(int number, const std::string& name) {
    EXPECT_EQ(code_at(1, 1), 201);
    EXPECT_EQ(code_at(25, 12), 186);
    EXPECT_EQ(screen_text(5, 23, 14), "BAZGRWJU 0.0.1");
    EXPECT_EQ(attr_at(5, 23), 0x07);
    EXPECT_EQ(screen_text(6, 2, 12), "Nazwa pliku:");
    EXPECT_EQ(attr_at(6, 2), 0x0F);
    std::string number_text = std::to_string(number);
    EXPECT_EQ(screen_text(5, 4, number_text.size() + 2), number_text + "\x10 ");
    EXPECT_EQ(attr_at(5, 4), 0x0F);
    // The name follows the number, the \x10 mark and a blank: it starts at column 8 after a
    // one-digit number and at column 9 after a two-digit one.
    int name_column = 5 + number_text.size() + 2;
    EXPECT_EQ(screen_text(name_column, 4, name.size()), name);
    // The name's colour may differ between runs of the show, so just its range of 1 to 14 is
    // checked, and that the whole name has the colour of its first letter.
    int colour = attr_at(name_column, 4);
    EXPECT_GE(colour, 1);
    EXPECT_LE(colour, 14);
    for (std::size_t i = 1; i < name.size(); ++i) EXPECT_EQ(attr_at(name_column + i, 4), colour);
  }

  std::unique_ptr<ScriptFace> face;
};

TEST_F(Viewer, ShowsEachPictureInTheFrameWithItsNumberAndName) {
  std::map<std::string, Picture> pictures = {
      {"kot.rsn", patterned_picture(1)}, {"pies.rsn", patterned_picture(2)}, {"ryba.rsn", patterned_picture(3)}};
  for (auto& [name, p] : pictures) write_bytes(name, picture_bytes(p));
  std::vector<std::string> order = listed_order();
  ASSERT_EQ(order.size(), 3u);
  for (std::size_t shown = 0; shown < order.size(); ++shown) {
    // With n keys the show stops waiting on picture n + 1, so the first round uses no key at all.
    // Running out of keys proves the program was still waiting there and had not ended.
    ScriptRun result = run(std::vector<int>(shown, ' '));
    ASSERT_TRUE(result.ran_out_of_keys);
    expect_panel(shown + 1, order[shown]);
    expect_picture_on_canvas(pictures[order[shown]]);
    EXPECT_EQ(picture_count, static_cast<int>(shown + 1));
  }
}

TEST_F(Viewer, AfterTheLastPictureAsksToRepeat) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(4)));
  write_bytes("b.rsn", picture_bytes(patterned_picture(5)));
  // The two x pass both pictures and bring the question, q and Esc leave it standing, t starts
  // again at picture 1, and the last x moves to picture 2, where the keys run out.
  ScriptRun result = run(keys_of("xx") + keys_of("q\x1bt") + keys_of("x"));
  ASSERT_TRUE(result.ran_out_of_keys);
  // Other keys at the question are ignored; "t" started a new pass.
  expect_panel(2, listed_order()[1]);
  EXPECT_EQ(picture_count, 2);

  // Capital letters answer the question too: T starts the second pass, two more keys bring the
  // question back, and N ends the program with code 0.
  result = run(keys_of("xxT") + keys_of("xx") + keys_of("N"));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_EQ(screen_text(8, 14, 10), "Powtarza\x86?");
  EXPECT_EQ(screen_text(6, 16, 13), "(t)ak / (n)ie");
  EXPECT_EQ(attr_at(8, 14), 0x0F);
  // The question stands over the last picture, which stays.
  expect_panel(2, listed_order()[1]);
}

TEST_F(Viewer, EmptyFolderAsksAtOnceOnTheClearedScreen) {
  // The question must come before any key is read. The t makes the program search the still empty
  // folder once more and ask again, which is where the keys run out.
  ScriptRun result = run(keys_of("t"));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(screen_text(8, 14, 10), "Powtarza\x86?");
  EXPECT_EQ(screen_text(1, 1, 80), std::string(80, ' '));
  // Searched again after "t": a picture that appeared is found.
  write_bytes("nowy.rsn", picture_bytes(patterned_picture(6)));
  result = run(keys_of("t"));
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_panel(1, "nowy.rsn");
  EXPECT_EQ(run(keys_of("n")).exit.code, 0);
}

TEST_F(Viewer, FindsAnyCaseOfTheExtensionAndSkipsFoldersHiddenAndOtherFiles) {
  write_bytes("A.RSN", picture_bytes(patterned_picture(7)));
  write_bytes("b.Rsn", picture_bytes(patterned_picture(8)));
  write_bytes(".ukryty.rsn", picture_bytes(patterned_picture(9)));
  write_bytes("notatki.txt", {1, 2, 3});
  write_bytes("rsn", {1, 2, 3});
  fs::create_directory("katalog.rsn");
  // A link counts by what it leads to: the one to A.RSN is a third picture, while the one whose
  // target is missing is passed over without an error.
  fs::create_symlink("A.RSN", "link.rsn");
  fs::create_symlink("missing", "broken.rsn");
  // Three pictures: two files and the link to one; then the question.
  ScriptRun result = run(keys_of("   "));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(picture_count, 3);
  EXPECT_EQ(screen_text(8, 14, 10), "Powtarza\x86?");
}

TEST_F(Viewer, ReadOnlyPictureShows) {
  Picture p = patterned_picture(10);
  write_bytes("tylko.rsn", picture_bytes(p));
  // With nothing but the owner's read permission, an open that also asked for writing would be
  // refused for an ordinary user.
  fs::permissions("tylko.rsn", fs::perms::owner_read);
  ScriptRun result = run({});
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_picture_on_canvas(p);
}

TEST_F(Viewer, ShortPictureEndsWithError100AfterThoseBeforeIt) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(11)));
  write_bytes("b.rsn", picture_bytes(patterned_picture(12)));
  std::vector<unsigned char> bytes = picture_bytes(patterned_picture(13));
  bytes.resize(4663);
  write_bytes("c.rsn", bytes);
  std::vector<std::string> order = listed_order();
  // The place of the cut file depends on the folder's order. At index 2 two spaces lead up to it;
  // at index 0 no key is needed and the error comes at once.
  std::size_t short_at = std::find(order.begin(), order.end(), "c.rsn") - order.begin();
  ScriptRun result = run(std::vector<int>(short_at, ' '));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 100);
  EXPECT_EQ(result.exit.message, "Runtime error 100 at load_picture(c.rsn).");
  // The count goes up before the file is loaded, so the failing picture is already counted: index
  // 2 gives 3.
  EXPECT_EQ(picture_count, static_cast<int>(short_at + 1));
}

TEST_F(Viewer, ExtendedKeyShowsTwoPictures) {
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_bytes(name, picture_bytes(patterned_picture(14)));
  // An extended key arrives as two codes, and on a picture each code counts as a key of its own.
  // From picture 1 the two codes therefore lead to picture 3.
  ScriptRun result = run(extended_key(80));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(picture_count, 3);
}

TEST_F(Viewer, NameMovesRightAfterTheTenthPicture) {
  for (int i = 0; i < 10; ++i)
    write_bytes("p" + std::to_string(i) + ".rsn", picture_bytes(patterned_picture(i)));
  ScriptRun result = run(std::vector<int>(9, ' '));
  ASSERT_TRUE(result.ran_out_of_keys);
  expect_panel(10, listed_order()[9]);
  EXPECT_EQ(code_at(9, 4), 'p');  // one column right of where a one-digit number puts it
}

TEST_F(Viewer, NamesAreShownInTheCodePageWithControlBytesAsGlyphs) {
  write_bytes("źdźbło.rsn", picture_bytes(patterned_picture(15)));
  write_bytes("\x1b]2;x\x07\n.rsn", picture_bytes(patterned_picture(16)));
  std::vector<std::string> order = listed_order();
  for (std::size_t shown = 0; shown < 2; ++shown) {
    ASSERT_TRUE(run(std::vector<int>(shown, ' ')).ran_out_of_keys);
    // The name is UTF-8 on disk but takes one screen cell per letter, so the expected length is 10
    // for the first name. The literal is split because d and b are hex digits and would otherwise
    // be read as part of the \xAB before them. The control bytes of the other name must reach the
    // cells as codes and not act on the terminal.
    std::string expected = order[shown] == "źdźbło.rsn" ? "\xAB" "d\xAB" "b\x88o.rsn" : "\x1b]2;x\x07\n.rsn";
    EXPECT_EQ(screen_text(8, 4, expected.size()), expected);
  }
}

TEST_F(Viewer, CtrlBreakEndsWith255AfterWritingIt) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(17)));
  ScriptRun result = run({CODE_CTRL_BREAK});
  EXPECT_EQ(result.exit.code, 255);
  EXPECT_EQ(screen_text(1, 24, 2), "^C");
}

// --- options: what, in which order, how long, and after the last ------------

TEST(NaturalOrder, DigitsCompareAsNumbersLettersRegardlessOfCase) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Runs of digits compare by value, so p2 comes before p10 and x9y before x10, whatever follows
  // the number. Case matters only to break a tie: Kot before kot. Equal values with different
  // zeros are ordered too, p2 before p02. The two longest numbers don't fit a signed 64-bit
  // integer, so the comparison can't rest on converting them to one. The reversed pairs and the
  // equal one check that this is a strict order, as sorting requires.
  for (const Case& c : {Case{"p2.rsn", "p10.rsn", true}, {"p10.rsn", "p2.rsn", false},
                        {"img9", "img10", true}, {"a", "B", true}, {"B", "a", false},
                        {"kot", "Kot", false}, {"Kot", "kot", true}, {"p2", "p02", true},
                        {"p02", "p2", false}, {"p02", "p3", true}, {"x", "x1", true}, {"x1", "x", false},
                        {"1", "a", true}, {"x9y", "x10", true}, {"same", "same", false},
                        {"p99999999999999999999", "p100000000000000000000", true},
                        {"p0", "p", false}, {"p", "p0", true}})
    EXPECT_EQ(natural_less(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// Each picture as it first reaches the screen: its number, its name and the
// time on the console's clock.
struct ShownPicture {
  int number;
  std::string name;
  std::int64_t at_us;
  bool operator==(const ShownPicture&) const = default;
};

// Keeps a log of the pictures shown, because the screen left at the end of a run tells only of the
// last one.
class RecordingFace : public ScriptFace {
 public:
  using ScriptFace::ScriptFace;
  void show(const Screen& s) override {
    ScriptFace::show(s);
    // A picture may be drawn several times, so an entry is added only when the number or the name
    // differs from the last entry. Until the first picture the count is 0 and nothing is logged.
    // The same picture shown twice in a row under the same number would make one entry.
    if (picture_count != 0 && (shown.empty() || shown.back().number != picture_count || shown.back().name != panel_name())) {
      shown.push_back({picture_count, panel_name(), clock_us});
      // Called after the entry is in the log, so a hook can tell from shown.size() which picture
      // has just appeared.
      if (on_show) on_show();
    }
  }
  static std::string panel_name() {
    int column = picture_count < 10 ? 8 : 9;
    // Reads up to column 24, as column 25 is the side of the frame. For a one-digit number that is
    // 17 cells, from column 8 on.
    std::string name = screen_text(column, 4, 25 - column);
    // On a blank panel find_last_not_of returns npos, and npos + 1 is 0, so the result is an empty
    // name.
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  std::vector<ShownPicture> shown;
  std::function<void()> on_show;
};

class Slideshow : public InTemporaryFolder {
 protected:
  // Calls run_slideshow directly, so a test sets options first and then runs. The options are kept
  // between runs of one test, and what an earlier step set still holds until it is changed or
  // options is replaced.
  ScriptRun run(std::vector<int> keys) {
    face = std::make_unique<RecordingFace>(std::move(keys));
    return run_script(*face, [this] { return run_slideshow(options); });
  }
  std::vector<std::string> names_shown() const {
    std::vector<std::string> names;
    for (const ShownPicture& s : face->shown) names.push_back(s.name);
    return names;
  }
  bool asked_to_repeat() { return screen_text(8, 14, 10) == "Powtarza\x86?"; }
  static void write_picture(const std::string& name, int seed) { write_bytes(name, picture_bytes(patterned_picture(seed))); }

  SlideshowOptions options;
  std::unique_ptr<RecordingFace> face;
};

TEST_F(Slideshow, SortsByNaturalNameOrByTimeOldestFirst) {
  const std::vector<std::string> names = {"p10.rsn", "P2.rsn", "p1.rsn", "p03.rsn"};
  auto now = fs::file_time_type::clock::now();
  // The times are set by hand because files written so quickly could share one. Each file is an
  // hour older than the one before it: p10.rsn is the newest and p03.rsn, three hours back, the
  // oldest.
  for (std::size_t i = 0; i < names.size(); ++i) {
    write_picture(names[i], i);
    fs::last_write_time(names[i], now - std::chrono::hours(i));
  }
  options.order = PictureOrder::NAME;
  // Four pictures take three keys to reach the last and a fourth to bring the question.
  ASSERT_TRUE(run(std::vector<int>(4, ' ')).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"p1.rsn", "P2.rsn", "p03.rsn", "p10.rsn"}));
  EXPECT_TRUE(asked_to_repeat());

  options.order = PictureOrder::TIME;
  ASSERT_TRUE(run(std::vector<int>(4, ' ')).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"p03.rsn", "p1.rsn", "P2.rsn", "p10.rsn"}));

  options.order = PictureOrder::AS_LISTED;
  ASSERT_TRUE(run(std::vector<int>(4, ' ')).ran_out_of_keys);
  std::vector<std::string> listed;
  for (const std::string& name : Viewer::listed_order_of(".")) listed.push_back(name);
  EXPECT_EQ(names_shown(), listed);
}

TEST_F(Slideshow, NamedFilesShowInTheOrderGivenWithTheirNamesAsGiven) {
  fs::create_directory("sub");
  Picture last = patterned_picture(3);
  write_picture("sub/b.rsn", 1);
  write_picture("obraz.txt", 2);
  write_bytes("bez", picture_bytes(last));
  // Files that are named need no .rsn ending. The two keys below stop on the third, so its canvas
  // can be compared.
  options.files = {"sub/b.rsn", "obraz.txt", "./bez"};
  ScriptRun result = run(std::vector<int>(2, ' '));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"sub/b.rsn", "obraz.txt", "./bez"}));
  EXPECT_TRUE(canvas_shows(last));

  options.order = PictureOrder::NAME;
  ASSERT_TRUE(run(std::vector<int>(3, ' ')).ran_out_of_keys);
  // The names are sorted as they were given, path and all: "./bez" starts with a dot and comes
  // first. Sorted by the last part alone, b.rsn would come before bez.
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"./bez", "obraz.txt", "sub/b.rsn"}));
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(Slideshow, FolderShowsItsPicturesByTheirNames) {
  fs::create_directory("galeria");
  Picture kot = patterned_picture(4);
  write_bytes("galeria/kot.rsn", picture_bytes(kot));
  write_picture("galeria/.ukryty.rsn", 5);
  write_picture("tutaj.rsn", 6);
  // A slash after the folder must make no difference. The picture in the current folder must not
  // appear, nor the hidden one inside galeria.
  for (const char* folder : {"galeria", "galeria/"}) {
    options.folder = folder;
    ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys) << folder;
    EXPECT_EQ(names_shown(), std::vector<std::string>{"kot.rsn"}) << folder;
    EXPECT_TRUE(canvas_shows(kot)) << folder;
    EXPECT_TRUE(asked_to_repeat()) << folder;
  }
}

TEST_F(Slideshow, DelayShowsPictureKAtStartPlusKDelaysAndAKeyAtOnce) {
  for (int i = 0; i < 100; ++i) write_picture("p" + std::to_string(i) + ".rsn", i);
  options.delay_us = 50'000;
  // SCRIPT_NO_KEY stands for a wait that runs its full time without a key. Of the 100 waits, 99
  // bring the next picture and the last one brings the question.
  ScriptRun result = run(std::vector<int>(100, SCRIPT_NO_KEY));
  ASSERT_TRUE(result.ran_out_of_keys);
  ASSERT_EQ(face->shown.size(), 100u);
  std::int64_t start = face->shown[0].at_us;
  // The times must match exactly: picture k is due k delays after the first, so any time added per
  // picture would pile up and show by the end.
  for (int k = 0; k < 100; ++k) ASSERT_EQ(face->shown[k].at_us - start, k * 50'000) << k;
  EXPECT_TRUE(asked_to_repeat());

  // A key brings the next at once; the time runs on from there.
  result = run({SCRIPT_NO_KEY, ' ', SCRIPT_NO_KEY, ' ', ' ', SCRIPT_NO_KEY});
  ASSERT_TRUE(result.ran_out_of_keys);
  std::vector<std::int64_t> times;
  for (const ShownPicture& s : face->shown) times.push_back(s.at_us - face->shown[0].at_us);
  // Seven pictures for six script entries: a full wait brings the second at 50,000, a space the
  // third at the same moment, a wait the fourth at 100,000, two spaces the fifth and sixth at
  // once, and a last wait the seventh at 150,000.
  EXPECT_EQ(times, (std::vector<std::int64_t>{0, 50'000, 50'000, 100'000, 100'000, 100'000, 150'000}));
}

TEST_F(Slideshow, LoopStartsAgainWithoutAskingAndOnceEndsOnTheLastPicture) {
  write_picture("a.rsn", 1);
  write_picture("b.rsn", 2);
  std::vector<std::string> order = Viewer::listed_order_of(".");
  options.after_last = AfterLastPicture::LOOP;
  ASSERT_TRUE(run(std::vector<int>(4, ' ')).ran_out_of_keys);
  // Four keys over two pictures make five showings, and the third is number 1 again, as the count
  // starts anew with each pass.
  EXPECT_EQ(names_shown(), (std::vector<std::string>{order[0], order[1], order[0], order[1], order[0]}));
  EXPECT_EQ(face->shown[2].number, 1);
  EXPECT_FALSE(asked_to_repeat());

  options.after_last = AfterLastPicture::END;
  // The first space brings the second picture and the second ends the show with code 0. The panel
  // must still name that picture, since nothing is cleared on the way out.
  ScriptRun result = run(keys_of("  "));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{order[0], order[1]}));
  EXPECT_EQ(RecordingFace::panel_name(), order[1]);
  EXPECT_FALSE(asked_to_repeat());

  // With a delay, the last picture too stays its time before the end.
  options.delay_us = 250'000;
  result = run({SCRIPT_NO_KEY, SCRIPT_NO_KEY});
  EXPECT_FALSE(result.ran_out_of_keys);
  // Two pictures at 250,000 each: the show ends 500,000 after the first appeared.
  EXPECT_EQ(face->clock_us - face->shown[0].at_us, 500'000);
}

TEST_F(Slideshow, NoPicturesEndAtOnceOrAskWhenLoopingWouldSpin) {
  options.after_last = AfterLastPicture::END;
  ScriptRun result = run({});
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  // A loop over no pictures would never reach a wait for a key, so the program asks its question
  // instead, and the script runs out there.
  options.after_last = AfterLastPicture::LOOP;
  ASSERT_TRUE(run({}).ran_out_of_keys);
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(Slideshow, NonFilesAreSkippedAlsoWhenSwappedInAfterTheListing) {
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_picture(name, 1);
  // Opening a FIFO for reading normally waits until someone writes to it, so a show that opened
  // this one plainly would hang. The link below leads to a device, which is no regular file
  // either.
  ASSERT_EQ(mkfifo("fifo.rsn", 0644), 0);
  fs::create_symlink("/dev/null", "urzadzenie.rsn");
  // Both orders are tried because the folder's own order is read as the show goes on, while
  // sorting needs the whole list before the first picture.
  for (PictureOrder order : {PictureOrder::AS_LISTED, PictureOrder::NAME}) {
    options.order = order;
    // The second picture, listed already, is swapped for a FIFO while the
    // first is on screen.
    std::vector<std::string> pictures;
    for (const std::string& name : Viewer::listed_order_of("."))
      if (name == "a.rsn" || name == "b.rsn" || name == "c.rsn") pictures.push_back(name);
    if (order == PictureOrder::NAME) pictures = {"a.rsn", "b.rsn", "c.rsn"};
    // The face is made here and not through run, which would start the show before the hook could
    // be set.
    face = std::make_unique<RecordingFace>(std::vector<int>(2, ' '));
    face->on_show = [&] {
      // Acts just once, when the first picture has been logged. Later pictures find more than one
      // entry and leave the files alone.
      if (face->shown.size() != 1) return;
      fs::remove(pictures[1]);
      ASSERT_EQ(mkfifo(pictures[1].c_str(), 0644), 0);
    };
    ScriptRun result = run_script(*face, [this] { return run_slideshow(options); });
    ASSERT_TRUE(result.ran_out_of_keys);
    // The first key must pass over the swapped file straight to the third picture, and the second
    // key brings the question.
    EXPECT_EQ(names_shown(), (std::vector<std::string>{pictures[0], pictures[2]}));
    EXPECT_TRUE(asked_to_repeat());
    for (const ShownPicture& s : face->shown) {
      EXPECT_NE(s.name, "fifo.rsn");
      EXPECT_NE(s.name, "urzadzenie.rsn");
    }
    for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) {
      // One of the names is a FIFO now. It has to be removed before writing, as a write into it
      // would not make a regular file again.
      fs::remove(name);
      write_picture(name, 1);
    }
  }
  // Named on the command line, they are skipped as well.
  options = SlideshowOptions{};
  options.files = {"fifo.rsn", "a.rsn", "urzadzenie.rsn", "."};
  ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys);
  EXPECT_EQ(names_shown(), std::vector<std::string>{"a.rsn"});
  EXPECT_TRUE(asked_to_repeat());

  // Swapped at the last moment, as the picture is being opened.
  options = SlideshowOptions{};
  options.order = PictureOrder::NAME;
  // Swaps b.rsn for a FIFO inside the open call itself, after any check made by name beforehand.
  // Only a look at the opened file can then tell that it is no picture. Once swapped, the name is
  // no longer a regular file, so the swap happens one time.
  file_ops.open = [](const char* path, int flags, mode_t mode) {
    if (std::string_view(path) == "b.rsn" && fs::is_regular_file(path)) {
      fs::remove(path);
      if (mkfifo(path, 0644) != 0) return -1;
    }
    return ::open(path, flags, mode);
  };
  ASSERT_TRUE(run(keys_of("  ")).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"a.rsn", "c.rsn"}));
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(Slideshow, NamedFileThatDoesNotOpenEndsWithItsErrorOnItsTurn) {
  write_picture("a.rsn", 1);
  // A named picture that is missing ends the show, but not before its turn: a.rsn is shown first,
  // and the key after it leads to error 2. The count is then 2, as it goes up before the load.
  options.files = {"a.rsn", "brak.rsn"};
  ScriptRun result = run(keys_of(" "));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 2);
  EXPECT_EQ(result.exit.message, "Runtime error 002 at load_picture(brak.rsn).");
  EXPECT_EQ(picture_count, 2);
}

TEST_F(Slideshow, FolderThatCannotBeReadEndsWithItsError) {
  write_picture("a.rsn", 1);
  ASSERT_TRUE(run({}).ran_out_of_keys);
  EXPECT_EQ(names_shown(), std::vector<std::string>{"a.rsn"});
  // No descriptor left, as under a low "ulimit -n".
  face = std::make_unique<RecordingFace>(std::vector<int>{});
  std::vector<int> taken;
  // Opens files until the process has no descriptor left. errno is checked right after the loop,
  // before another call can change it.
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  ScriptRun result = run_script(*face, [this] { return run_slideshow(options); });
  // The descriptors are given back before the checks, so that reporting a failure or making the
  // next run has some to use.
  for (int fd : taken) close(fd);
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 4);
  EXPECT_EQ(result.exit.message, "Runtime error 004 at find_pictures(.).");
  EXPECT_FALSE(asked_to_repeat());

  // A file given as the folder is a different error from having no descriptor left: code 3 instead
  // of 4, both reported at find_pictures.
  options.folder = "a.rsn";
  result = run({});
  EXPECT_EQ(result.exit.code, 3);
  EXPECT_EQ(result.exit.message, "Runtime error 003 at find_pictures(a.rsn).");
}

// The folder is read through the file-operations table: a listing that
// fails part way ends the pass with its error after the pictures before it;
// an entry that can't be looked at is no picture.
TEST_F(Slideshow, FolderReadFailingPartWayEndsWithItsErrorAndUnreadableEntriesAreSkipped) {
  options.order = PictureOrder::NAME;
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_picture(name, 1);
  // The hook below captures nothing, so its counter needs static storage. A static keeps its value
  // between runs of the test in one process, hence the reset.
  static int entries_read;
  entries_read = 0;
  file_ops.fstatat = [](int folder, const char* name, struct stat* info, int flags) {
    if (std::string_view(name) == "b.rsn") {
      errno = EACCES;
      return -1;
    }
    return ::fstatat(folder, name, info, flags);
  };
  ASSERT_TRUE(run(keys_of("  ")).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"a.rsn", "c.rsn"}));

  options.order = PictureOrder::AS_LISTED;
  // Puts the real calls back first, so that b.rsn can be looked at again and only the listing
  // fails.
  file_ops = system_file_ops();
  // Gives out three entries and fails at the fourth. readdir returns null both at the end and on
  // an error, and errno alone tells them apart. The return type is spelled out because nullptr and
  // the pointer from ::readdir would not deduce to one type.
  file_ops.readdir = [](DIR* folder) -> dirent* {
    if (++entries_read > 3) {
      errno = EIO;
      return nullptr;
    }
    return ::readdir(folder);
  };
  ScriptRun result = run(std::vector<int>(5, ' '));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 5);
  EXPECT_EQ(result.exit.message, "Runtime error 005 at find_pictures(.).");
  // The three entries may include "." and "..", depending on the folder's order, so the number of
  // pictures shown can be anything up to three.
  EXPECT_LE(names_shown().size(), 3u);
}

// --- art: whole pieces at the top left, scrolled ------------------------------

// A piece whose cells tell where they stand: column 0 holds the row's number
// as its code, row 0 three times the column's; every colour on every
// background, the bright ones with iCE colours.
ArtPiece patterned_art(int columns, int rows, bool ice_colours, const std::string& title = "") {
  ArtPiece piece;
  piece.columns = columns;
  piece.rows = rows;
  piece.ice_colours = ice_colours;
  piece.sauce.title = title;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      // Without iCE colours a background has 8 values, with them 16. The cell in row 5, column 10
      // has code 35, foreground 15 and background 25 % 16 = 9, or 25 % 8 = 1 without them. Cells
      // are added row by row, the order in which at is expected to find them.
      auto background = static_cast<std::uint8_t>((row * 3 + column) % (ice_colours ? 16 : 8));
      piece.cells.push_back({static_cast<std::uint16_t>((row + column * 3) % 256),
                             static_cast<std::uint8_t>((row + column) % 16), background, false});
    }
  return piece;
}

// The writer's diagnostics are dropped. A cell lost in writing would show up later, when
// expect_view compares the screen with the piece in memory.
void write_art_file(const std::string& path, Format format, const ArtPiece& piece) {
  Diagnostics unused;
  std::vector<std::uint8_t> bytes = write_art(format, piece, unused);
  write_bytes(path, {bytes.begin(), bytes.end()});
}

// Each time the screen shows anew: which picture, the code at the top left
// (the row of a patterned piece's view, or the frame's corner) and when.
struct ShownView {
  int number;
  int top_left_code;
  std::int64_t at_us;
  bool operator==(const ShownView&) const = default;
};

class ViewFace : public ScriptFace {
 public:
  using ScriptFace::ScriptFace;
  void show(const Screen& s) override {
    ScriptFace::show(s);
    ShownView view{picture_count, s.cell(1, 1).code, clock_us};
    // A view is told from the one before by its picture number and corner code. A patterned piece
    // changes its corner code by 1 per row and by 3 per column, so each single scroll step is
    // logged, while a redraw in place is not. Unlike RecordingFace, this also logs a screen shown
    // before the first picture.
    if (shown.empty() || shown.back().number != view.number || shown.back().top_left_code != view.top_left_code)
      shown.push_back(view);
  }
  std::vector<ShownView> shown;
};

class ArtSlideshow : public InTemporaryFolder {
 protected:
  // On a terminal of columns x rows.
  ScriptRun run(std::vector<int> keys, int columns = SCREEN_COLUMNS, int rows = SCREEN_ROWS) {
    face = std::make_unique<ViewFace>(std::move(keys), columns, rows);
    return run_script(*face, [this] { return run_slideshow(options); });
  }
  // The piece's cells from (left, top) on every row of the screen but its
  // last, blanks beyond it.
  static void expect_view(const ArtPiece& piece, int left, int top) {
    ASSERT_EQ(screen().mode(), (ScreenMode{piece.code_page, piece.ice_colours}));
    // The last row is left out because it holds the line with name and place. On 80 x 25 that
    // leaves 24 rows for the piece.
    for (int row = 1; row < screen().rows(); ++row)
      for (int column = 1; column <= screen().columns(); ++column) {
        // The screen counts from 1, the piece from 0: with top at 2, screen row 1 shows the
        // piece's row 2.
        int x = left + column - 1, y = top + row - 1;
        ScreenCell expected{' ', 0x07};
        if (x < piece.columns && y < piece.rows)
          expected = {static_cast<std::uint8_t>(piece.at(x, y).code), art_attr(piece.at(x, y))};
        ASSERT_EQ(screen().cell(column, row), expected) << column << "," << row;
      }
  }
  static std::string line_text() { return screen_text(1, screen().rows(), screen().columns()); }
  // In a patterned piece at the left edge the corner code is the row at the top, so the result
  // reads as the list of tops the view passed through. In a view moved sideways, three times the
  // left column is added, modulo 256.
  std::vector<int> tops_of(int number) const {
    std::vector<int> tops;
    for (const ShownView& view : face->shown)
      if (view.number == number) tops.push_back(view.top_left_code);
    return tops;
  }
  bool asked_to_repeat() { return screen_text(8, 14, 10) == "Powtarza\x86?"; }

  SlideshowOptions options;
  std::unique_ptr<ViewFace> face;
};

TEST_F(ArtSlideshow, APieceShowsWholeAtTheTopLeftInItsCodePageAndIceColoursWithItsLine) {
  // 80 x 24 is the largest piece that fits an 80 x 25 screen without scrolling.
  ArtPiece piece = patterned_art(80, 24, true, "Tytu\x88 i \xDD");
  write_art_file("obraz.bin", Format::BIN, piece);
  options.files = {"obraz.bin"};
  ASSERT_TRUE(run({}).ran_out_of_keys);
  expect_view(piece, 0, 0);
  EXPECT_EQ(screen().mode(), (ScreenMode{CodePage::CP437, true}));
  // The name, then the title's own bytes; it fits, so no place is shown.
  std::string line = line_text();
  // Number, mark and blank take 3 cells, the name 9, two blanks 2 and the title 9, which makes 23;
  // seven blanks fill up to 30. That puts the name at column 4 and the title at column 15, where
  // the colours are checked below.
  EXPECT_EQ(line.substr(0, 30), std::string("1\x10 obraz.bin  Tytu\x88 i \xDD") + std::string(7, ' '));
  EXPECT_EQ(line.substr(30), std::string(50, ' '));
  EXPECT_EQ(attr_at(1, 25), 0x0F);
  int name_colour = attr_at(4, 25);
  EXPECT_GE(name_colour, 1);
  EXPECT_LE(name_colour, 14);
  EXPECT_EQ(attr_at(15, 25), 0x07);
  EXPECT_EQ(screen().cursor_column(), 80);
  EXPECT_EQ(screen().cursor_row(), 25);
  EXPECT_EQ(picture_count, 1);
}

TEST_F(ArtSlideshow, EveryArtFormatInAnyCaseOfItsExtensionAndTheCodePageItsRecordNames) {
  struct Case {
    const char* name;
    Format format;
    CodePage code_page;
  };
  for (Case c : {Case{"A.XB", Format::XBIN, CodePage::CP437}, Case{"b.Bin", Format::BIN, CodePage::CP437},
                 Case{"c.ans", Format::ANSI, CodePage::CP437}, Case{"nasz.ans", Format::ANSI, CodePage::CP852}}) {
    ArtPiece piece = patterned_art(40, 10, false);
    piece.code_page = c.code_page;
    // ANSI art carries no control codes: its cells are letters here.
    if (c.format == Format::ANSI)
      for (ArtCell& cell : piece.cells) cell.code = static_cast<std::uint16_t>('A' + cell.code % 26);
    write_art_file(c.name, c.format, piece);
    options.files = {c.name};
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(run({}).ran_out_of_keys);
    expect_view(piece, 0, 0);
  }
}

TEST_F(ArtSlideshow, ScrollKeysMoveTheViewWithinThePieceAndAnyOtherKeyGoesOn) {
  ArtPiece tall = patterned_art(80, 60, true);
  write_art_file("wysoki.bin", Format::BIN, tall);
  write_bytes("potem.rsn", picture_bytes(patterned_picture(1)));
  options.files = {"wysoki.bin", "potem.rsn"};
  const std::vector<int> DOWN = extended_key(SCAN_DOWN), UP = extended_key(SCAN_UP);
  // 60 rows with 24 in view leave tops from 0 to 36. Here an extended key counts as one step, not
  // two, so DOWN twice gives 2.
  ASSERT_TRUE(run(DOWN + DOWN).ran_out_of_keys);
  expect_view(tall, 0, 2);
  // The place ends before the cursor's column.
  EXPECT_EQ(line_text().substr(66), "     \x12" "3-26/60 ");
  struct Case {
    std::vector<int> keys;
    int top;
  };
  // The view stops at the edges: two pages down would be 48 but stay at 36, and a page up from
  // there gives 12. DOWN at the end and UP at the start change nothing and do not go on to the
  // next picture.
  for (const Case& c : {Case{DOWN + UP + UP, 0}, Case{extended_key(SCAN_PAGE_DOWN), 24},
                        Case{extended_key(SCAN_PAGE_DOWN) + extended_key(SCAN_PAGE_DOWN), 36},
                        Case{extended_key(SCAN_END) + DOWN + extended_key(SCAN_PAGE_UP), 12},
                        Case{extended_key(SCAN_END) + extended_key(SCAN_HOME), 0},
                        // The piece is no wider than the screen: nothing to the side.
                        Case{extended_key(SCAN_RIGHT) + DOWN + extended_key(SCAN_LEFT), 1}}) {
    ASSERT_TRUE(run(c.keys).ran_out_of_keys);
    expect_view(tall, 0, c.top);
    EXPECT_EQ(picture_count, 1);
  }
  ASSERT_TRUE(run(extended_key(SCAN_END)).ran_out_of_keys);
  // The place gives the first and last visible row, counted from 1, and then the height. It is set
  // to the right, so a longer one has fewer blanks before it. The literal is split after \x12
  // because the digit behind it would be read as part of the escape.
  EXPECT_EQ(line_text().substr(66), "    \x12" "37-60/60 ");
  // A key, or an extended key that does not scroll, goes on once.
  for (const std::vector<int>& keys : {DOWN + keys_of("x"), DOWN + extended_key(59)}) {
    ASSERT_TRUE(run(keys).ran_out_of_keys);
    EXPECT_EQ(picture_count, 2);
    EXPECT_EQ(screen().mode(), ScreenMode{});
    EXPECT_EQ(code_at(1, 1), 201);
  }
}

TEST_F(ArtSlideshow, AWidePieceScrollsSidewaysAndShowsBothPlaces) {
  ArtPiece wide = patterned_art(160, 30, false);
  write_art_file("szeroki.bin", Format::BIN, wide);
  options.files = {"szeroki.bin"};
  ASSERT_TRUE(run(extended_key(SCAN_RIGHT) + extended_key(SCAN_RIGHT) + extended_key(SCAN_DOWN)).ran_out_of_keys);
  expect_view(wide, 2, 1);
  // Left 2 and top 1 read as columns 3 to 82 of 160 and rows 2 to 25 of 30.
  EXPECT_EQ(line_text().substr(56), "     \x1d" "3-82/160 \x12" "2-25/30 ");
  // END goes to the bottom right corner, 160 - 80 = 80 and 30 - 24 = 6, and HOME undoes both
  // directions.
  ASSERT_TRUE(run(extended_key(SCAN_END)).ran_out_of_keys);
  expect_view(wide, 80, 6);
  ASSERT_TRUE(run(extended_key(SCAN_END) + extended_key(SCAN_HOME)).ran_out_of_keys);
  expect_view(wide, 0, 0);
}

// On a piece that fits, any key goes on to the next, an extended key once;
// on a picture an extended key's two codes show two pictures, as always.
TEST_F(ArtSlideshow, APieceThatFitsGoesOnAtAnyKeyAnExtendedKeyOnce) {
  write_art_file("maly.xb", Format::XBIN, patterned_art(40, 10, false));
  write_art_file("caly.bin", Format::BIN, patterned_art(80, 24, false));
  for (int i = 0; i < 3; ++i) write_bytes("p" + std::to_string(i) + ".rsn", picture_bytes(patterned_picture(i)));
  for (const char* first : {"maly.xb", "caly.bin"}) {
    // Several pictures follow so that a key counted twice would show: its second code would pass
    // p0.rsn and the count would be 3 instead of 2.
    options.files = {first, "p0.rsn", "p1.rsn", "p2.rsn"};
    for (int scan : {SCAN_DOWN, SCAN_RIGHT, SCAN_END, SCAN_PAGE_DOWN, 59}) {
      ASSERT_TRUE(run(extended_key(scan)).ran_out_of_keys);
      EXPECT_EQ(picture_count, 2) << first << " " << scan;
    }
    ASSERT_TRUE(run(keys_of("x")).ran_out_of_keys);
    EXPECT_EQ(picture_count, 2);
    options.files = {first, "p0.rsn", "p1.rsn", "p2.rsn", first};
    // The first extended key leaves the piece for p0.rsn as one key. The second falls on a
    // picture, where its two codes pass p0.rsn and p1.rsn, so the show stands on p2.rsn, number 4.
    ASSERT_TRUE(run(extended_key(SCAN_DOWN) + extended_key(SCAN_DOWN)).ran_out_of_keys);
    EXPECT_EQ(picture_count, 4) << first;
  }
  // Nothing scrolls, so the line tells no place.
  options.files = {"maly.xb"};
  ASSERT_TRUE(run({}).ran_out_of_keys);
  EXPECT_EQ(line_text(), "1\x10 maly.xb" + std::string(70, ' '));
}

TEST_F(ArtSlideshow, DelayShowsTheTopThenScrollsARowAtATimeAndShowsTheBottom) {
  ArtPiece tall = patterned_art(80, 60, true);
  write_art_file("wysoki.bin", Format::BIN, tall);
  write_bytes("potem.rsn", picture_bytes(patterned_picture(1)));
  options.files = {"wysoki.bin", "potem.rsn"};
  options.delay_us = 240'000;
  // One wait leaves the top, 35 waits of a row each lead from top 1 to top 36, one more ends the
  // stay at the bottom, and the last is the picture's own: 38 in all.
  ASSERT_TRUE(run(std::vector<int>(38, SCRIPT_NO_KEY)).ran_out_of_keys);
  std::vector<int> tops = tops_of(1);
  std::vector<int> expected_tops(37);
  for (int top = 0; top <= 36; ++top) expected_tops[top] = top;
  EXPECT_EQ(tops, expected_tops);
  // The top the delay, each row 1/24 of it, the bottom the delay.
  std::int64_t start = face->shown[0].at_us;
  for (const ShownView& view : face->shown) {
    if (view.number == 1 && view.top_left_code > 0) {
      // Top 1 comes after the full delay of 240,000 and each later row 10,000 after the one
      // before, so top 36 comes at 590,000.
      EXPECT_EQ(view.at_us - start, 240'000 + (view.top_left_code - 1) * 10'000) << view.top_left_code;
    }
  }
  ASSERT_EQ(face->shown.back().number, 2);
  EXPECT_EQ(face->shown.back().at_us - start, 240'000 + 35 * 10'000 + 240'000);
  // The picture after it stays its delay as always, then the question.
  EXPECT_TRUE(asked_to_repeat());

  // A scroll key moves the view meanwhile; another key goes on at once.
  ASSERT_TRUE(run(std::vector<int>{SCRIPT_NO_KEY, SCRIPT_NO_KEY} + extended_key(SCAN_HOME) + keys_of(" ")).ran_out_of_keys);
  // Two waits scroll to top 2, HOME goes back to 0, and the space leaves the piece before its
  // scrolling is done.
  EXPECT_EQ(tops_of(1), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_EQ(picture_count, 2);
}

TEST_F(ArtSlideshow, DelayGoesOverAWidePieceAScreensWidthAtATimeEachFromTheTop) {
  struct Case {
    int columns, rows;
    std::vector<int> lefts;  // of the bands, each shown from its top to its bottom
  };
  // 200 columns: bands at 0, 80 and, the last, at the right edge's 120.
  const Case cases[] = {{200, 26, {0, 80, 120}}, {160, 10, {0, 80}}};
  write_bytes("potem.rsn", picture_bytes(patterned_picture(1)));
  options.files = {"szeroki.bin", "potem.rsn"};
  options.delay_us = 240'000;
  for (const Case& c : cases) {
    write_art_file("szeroki.bin", Format::BIN, patterned_art(c.columns, c.rows, false));
    std::vector<int> corners;
    // Lists the expected corner codes. At 200 x 26 the tops are 0 to 2 in each band: 0, 1, 2, then
    // 240 to 242 for left 80, then 104 to 106 for left 120, as 360 % 256 is 104. At 160 x 10
    // nothing scrolls down, and the "top == 0" keeps the one view of each band.
    for (int left : c.lefts)
      for (int top = 0; top <= c.rows - (SCREEN_ROWS - 1) || top == 0; ++top) corners.push_back((top + 3 * left) % 256);
    // One wait for each view, and one more for the picture that follows, after which the question
    // comes.
    ASSERT_TRUE(run(std::vector<int>(corners.size() + 1, SCRIPT_NO_KEY)).ran_out_of_keys) << c.columns;
    EXPECT_EQ(tops_of(1), corners) << c.columns;
    EXPECT_EQ(face->shown.back().number, 2) << c.columns;
    EXPECT_TRUE(asked_to_repeat()) << c.columns;
  }
}

TEST_F(ArtSlideshow, OnceEndsOnThePieceAndLoopStartsAgainAndTheQuestionComesOnTheOwnScreen) {
  ArtPiece piece = patterned_art(80, 30, true);
  write_art_file("a.bin", Format::BIN, piece);
  options.files = {"a.bin"};
  options.after_last = AfterLastPicture::END;
  ScriptRun result = run(keys_of(" "));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  expect_view(piece, 0, 0);

  options.after_last = AfterLastPicture::LOOP;
  // The space leaves the only piece of the show, so the loop brings it back, at its top and not
  // where it had been scrolled to.
  ASSERT_TRUE(run(extended_key(SCAN_DOWN) + keys_of(" ")).ran_out_of_keys);
  EXPECT_EQ(tops_of(1), (std::vector<int>{0, 1, 0}));
  expect_view(piece, 0, 0);

  // Asked, the question stands on the cleared screen in the console's own mode.
  options.after_last = AfterLastPicture::ASK;
  ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys);
  EXPECT_TRUE(asked_to_repeat());
  EXPECT_EQ(screen().mode(), ScreenMode{});
  EXPECT_EQ(screen_text(1, 1, 80), std::string(80, ' '));
  EXPECT_EQ(screen_text(1, 25, 80), std::string(80, ' '));
}

TEST_F(ArtSlideshow, ANamedFolderShowsItsArtAmongItsPicturesWithoutOneOnlyThePictures) {
  fs::create_directory("galeria");
  write_art_file("galeria/p2.ans", Format::ANSI, patterned_art(10, 2, false));
  write_bytes("galeria/p10.rsn", picture_bytes(patterned_picture(1)));
  write_art_file("galeria/p1.XB", Format::XBIN, patterned_art(10, 2, false));
  write_art_file("galeria/.ukryty.bin", Format::BIN, patterned_art(10, 2, false));
  write_bytes("galeria/notatki.txt", {1, 2, 3});
  options.folder = "galeria";
  options.order = PictureOrder::NAME;
  options.art_in_folder = true;
  ASSERT_TRUE(run(keys_of("   ")).ran_out_of_keys);
  EXPECT_TRUE(asked_to_repeat());
  std::vector<int> numbers, corners;
  // There are three views for three files: the question stands over the framed p10.rsn without
  // changing its corner, so it adds no fourth.
  for (const ShownView& view : face->shown) numbers.push_back(view.number), corners.push_back(view.top_left_code);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
  // p1 and p2 whole at the top left, p10 in the frame.
  EXPECT_EQ(corners[2], 201);
  EXPECT_NE(corners[0], 201);

  // The folder's own order reads it as it goes, art too; without the
  // folder named, only its pictures.
  options.order = PictureOrder::AS_LISTED;
  ASSERT_TRUE(run(keys_of("   ")).ran_out_of_keys);
  EXPECT_EQ(picture_count, 3);
  fs::current_path("galeria");
  options = SlideshowOptions{};
  ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys);
  EXPECT_EQ(face->shown.size(), 1u);
  EXPECT_TRUE(asked_to_repeat());
  // bazgrwju_folder_main takes the art of the current folder as well, so the same folder that gave
  // one picture with default options now gives three.
  ASSERT_TRUE(run_script(*(face = std::make_unique<ViewFace>(keys_of("   "))), bazgrwju_folder_main).ran_out_of_keys);
  EXPECT_EQ(picture_count, 3);
  EXPECT_TRUE(asked_to_repeat());
  fs::current_path(folder);
}

TEST_F(ArtSlideshow, ThePagesFolderShowsAnUploadedPieceOnceAsArtAndOtherPicturesAsTheyAre) {
  // An upload keeps kot.ANS and the kot.rsn made of it; pies.rsn and kot2.rsn have no art.
  write_art_file("kot.ANS", Format::ANSI, patterned_art(10, 2, false));
  write_bytes("kot.rsn", picture_bytes(patterned_picture(1)));
  write_bytes("kot2.rsn", picture_bytes(patterned_picture(2)));
  write_bytes("pies.rsn", picture_bytes(patterned_picture(3)));
  // Three keys pass three showings and bring the question. kot.rsn is left out because kot.ANS has
  // the same name before the extension; kot2.rsn merely starts alike and stays.
  ASSERT_TRUE(run_script(*(face = std::make_unique<ViewFace>(keys_of("   "))), bazgrwju_folder_main).ran_out_of_keys);
  EXPECT_EQ(picture_count, 3);
  EXPECT_TRUE(asked_to_repeat());
  // The first screen of each: two pictures in their frame, and the piece.
  std::map<int, int> corner_of;
  // try_emplace keeps the first view of each number. The question may clear the screen after a
  // piece of art and so log a second view under the same number, which must not replace the first.
  for (const ShownView& view : face->shown)
    if (view.number > 0) corner_of.try_emplace(view.number, view.top_left_code);
  ASSERT_EQ(corner_of.size(), 3u);
  EXPECT_EQ(std::count_if(corner_of.begin(), corner_of.end(), [](auto shown) { return shown.second == 201; }), 2);

  // The folder named on the command line shows all four.
  options.art_in_folder = true;
  ASSERT_TRUE(run(keys_of("    ")).ran_out_of_keys);
  EXPECT_EQ(picture_count, 4);
  EXPECT_TRUE(asked_to_repeat());
}

// A piece that does not read takes its turn as a line saying why, and the
// show goes on; what is no file is skipped.
TEST_F(ArtSlideshow, ArtThatCannotBeReadTakesItsTurnAsALineSayingWhyAndTheShowGoesOn) {
  write_bytes("pusty.ans", {});
  write_art_file("dobry.bin", Format::BIN, patterned_art(10, 2, false));
  write_bytes("ogromny.bin", {});
  // Larger than any art the readers take: not read on without end.
  fs::resize_file("ogromny.bin", (16 << 20) + 1);
  write_bytes("potem.rsn", picture_bytes(patterned_picture(1)));
  ASSERT_EQ(mkfifo("fifo.ans", 0644), 0);
  struct Case {
    const char* name;
    std::string line;
  };
  // The codes of Polish letters are followed by \x63 for c, since a plain c is a hex digit and
  // would run into the escape before it.
  const Case cases[] = {
      {"pusty.ans", "  tej grafiki nie da si\xA9 pokaza\x86 ("},
      {"brak.xb", "  nie ma takiego pliku"},
      {"brak/a.bin", "  nie ma takiej \x98\x63ie\xBEki"},
      {"ogromny.bin", "  plik wi\xA9kszy ni\xBE 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The FIFO comes first and is skipped without being counted, so the piece that can't be read
    // is number 1.
    options.files = {"fifo.ans", c.name, "dobry.bin", "potem.rsn"};
    ASSERT_TRUE(run({}).ran_out_of_keys);
    EXPECT_EQ(picture_count, 1);
    std::string start = "1\x10 " + std::string(c.name);
    EXPECT_EQ(line_text().substr(0, start.size() + c.line.size()), start + c.line);
    // Two blanks part the name from the message, so the message starts three columns after the
    // last letter of the name: for brak.xb, which ends at column 10, at column 13.
    EXPECT_EQ(attr_at(static_cast<int>(start.size()) + 3, 25), 0x0C);
    EXPECT_EQ(screen().mode(), ScreenMode{});
    EXPECT_EQ(screen_text(1, 1, 80), std::string(80, ' '));
    ScriptRun result = run(keys_of("  "));
    EXPECT_TRUE(result.ran_out_of_keys);
    EXPECT_EQ(picture_count, 3);
    EXPECT_EQ(code_at(1, 1), 201);
  }

  // A read that fails.
  options.files = {"dobry.bin"};
  // Every read fails, though the open succeeds. The return type is given because a plain -1 would
  // make the lambda return int.
  file_ops.read = [](int, void*, size_t) -> ssize_t {
    errno = EIO;
    return -1;
  };
  ScriptRun result = run({});
  // The real calls are put back before the checks.
  file_ops = system_file_ops();
  EXPECT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(line_text().substr(0, 26), "1\x10 dobry.bin  b\x88\xA5\x64 odczytu");
}

// ASCII art, a text file named .asc, is art as the converter reads it, in a
// folder and when named.
TEST_F(ArtSlideshow, AscFilesAreArt) {
  fs::create_directory("galeria");
  write_bytes("galeria/Napis.ASC", {'A', 'b', '\r', '\n', ' ', 'c'});
  write_bytes("galeria/p1.rsn", picture_bytes(patterned_picture(1)));
  options.folder = "galeria";
  options.order = PictureOrder::NAME;
  options.art_in_folder = true;
  ASSERT_TRUE(run({}).ran_out_of_keys);
  // The carriage return and line feed end the first row, and the blank that starts the second is
  // kept as a cell.
  EXPECT_EQ(screen_text(1, 1, 2), "Ab");
  EXPECT_EQ(screen_text(1, 2, 2), " c");
  EXPECT_EQ(line_text().substr(0, 12), "1\x10 Napis.ASC");
  options = SlideshowOptions{};
  options.files = {"./galeria/Napis.ASC"};
  ASSERT_TRUE(run({}).ran_out_of_keys);
  EXPECT_EQ(screen_text(1, 1, 2), "Ab");
  EXPECT_EQ(picture_count, 1);
}

// The art takes the terminal's whole size, but for its last row, and follows
// each resize, the view staying where it stood as far as the piece allows;
// pictures keep the 80 x 25 screen.
TEST_F(ArtSlideshow, ArtFillsTheTerminalAndFollowsItsResizes) {
  ArtPiece big = patterned_art(300, 100, false);
  write_art_file("duzy.xb", Format::XBIN, big);
  write_bytes("potem.rsn", picture_bytes(patterned_picture(1)));
  options.files = {"duzy.xb", "potem.rsn"};
  const std::vector<int> PAGE_DOWN = extended_key(SCAN_PAGE_DOWN), RIGHT = extended_key(SCAN_RIGHT);
  // The terminal shows 39 rows of the piece above its line, so a page down leads to top 39, and
  // RIGHT to left 1.
  ASSERT_TRUE(run(PAGE_DOWN + RIGHT, 120, 40).ran_out_of_keys);
  EXPECT_EQ(screen().size(), (ScreenSize{120, 40}));
  expect_view(big, 1, 39);
  EXPECT_EQ(line_text().substr(98), "\x1d" "2-121/300 \x12" "40-78/100 ");
  EXPECT_EQ(screen().cursor_column(), 120);
  EXPECT_EQ(screen().cursor_row(), 40);
  // Smaller: the view keeps its place; too small: nothing changes until it is
  // enlarged; at the bottom right and then larger, the view keeps the corner.
  ASSERT_TRUE(run(PAGE_DOWN + RIGHT + std::vector<int>{script_resize(100, 30)}, 120, 40).ran_out_of_keys);
  EXPECT_EQ(screen().size(), (ScreenSize{100, 30}));
  expect_view(big, 1, 39);
  // 60 x 10 is too small and leaves the 100 x 30 view in force. That is why the second page down
  // moves by 29 rows, from 39 to 68.
  ASSERT_TRUE(run(PAGE_DOWN + std::vector<int>{script_resize(100, 30), script_resize(60, 10)} + PAGE_DOWN, 120, 40)
                  .ran_out_of_keys);
  expect_view(big, 0, 39 + 29);
  // At 120 x 40 END leads to left 180 and top 61. The larger view reaches past the piece from
  // there, so it moves back to 300 - 200 = 100 and 100 - 59 = 41.
  ASSERT_TRUE(run(extended_key(SCAN_END) + std::vector<int>{script_resize(200, 60)}, 120, 40).ran_out_of_keys);
  expect_view(big, 100, 41);
  // The next picture on the description's screen, and the art again at the
  // terminal's size.
  options.files = {"duzy.xb", "potem.rsn", "duzy.xb"};
  ASSERT_TRUE(run(keys_of(" "), 120, 40).ran_out_of_keys);
  EXPECT_EQ(screen().size(), ScreenSize{});
  EXPECT_EQ(code_at(1, 1), 201);
  ASSERT_TRUE(run(keys_of("  "), 120, 40).ran_out_of_keys);
  EXPECT_EQ(screen().size(), (ScreenSize{120, 40}));
  expect_view(big, 0, 0);
  // The question after the last comes on the description's screen.
  ASSERT_TRUE(run(keys_of("   "), 120, 40).ran_out_of_keys);
  EXPECT_EQ(screen().size(), ScreenSize{});
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(ArtSlideshow, UnderADelayAResizeShowsThePieceAfreshAndTheDelayGoesOn) {
  ArtPiece tall = patterned_art(80, 60, true);
  write_art_file("wysoki.bin", Format::BIN, tall);
  options.files = {"wysoki.bin"};
  options.delay_us = 240'000;
  // The first wait scrolls to top 1, the resize keeps it there, and the second wait goes on to top
  // 2. A show that began again at the resize would end at top 1.
  ASSERT_TRUE(run({SCRIPT_NO_KEY, script_resize(100, 40), SCRIPT_NO_KEY}, 80, 25).ran_out_of_keys);
  EXPECT_EQ(screen().size(), (ScreenSize{100, 40}));
  expect_view(tall, 0, 2);
}

TEST(ArtLine, ANameTooLongIsCutBeforeThePlaceAndTheCursorsColumn) {
  // The grid is 100 rows high and viewed from row 76, so the line has a place to show, and the
  // name is longer than the whole screen. run_script provides the screen that draw_art_line draws
  // on.
  ShownArt art{CellGrid{80, 100, std::vector<ScreenCell>(8000), false}, {}, std::string(100, 'n'), "", 7, 3, ""};
  ScriptFace face({});
  run_script(face, [&] {
    draw_art_line(art, ArtView{0, 76});
    return 0;
  });
  std::string place = "\x12" "77-100/100 ";
  // Of the 80 columns the number part takes 3, the place 12 and one blank parts name and place,
  // which leaves 64 letters. The place ends in a blank, so the cursor's column 80 stays empty.
  EXPECT_EQ(screen_text(1, 25, 80), "7\x10 " + std::string(80 - 3 - 1 - place.size(), 'n') + " " + place);
  EXPECT_EQ(attr_at(80, 25), 0x07);
}

}  // namespace
