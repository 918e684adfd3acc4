#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "file_ops.h"
#include "keys.h"
#include "scenario.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

class Viewer : public InTemporaryFolder {
 public:
  // Picture files in the order the folder lists them.
  static std::vector<std::string> listed_order_of(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder);
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".rsn") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

 protected:
  static std::vector<std::string> listed_order() { return listed_order_of("."); }

  ScriptRun run(std::vector<int> keys) {
    face = std::make_unique<ScriptFace>(std::move(keys));
    return run_script(*face, bazgrwju_main);
  }

  void expect_picture_on_canvas(const Picture& p) {
    for (int row = 1; row <= 22; ++row)
      for (int column = 1; column <= 53; ++column) {
        ASSERT_EQ(code_at(column + 25, row + 1), p.at(column, row).glyph) << column << "," << row;
        ASSERT_EQ(attr_at(column + 25, row + 1), p.at(column, row).colour) << column << "," << row;
      }
  }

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
    int name_column = 5 + number_text.size() + 2;
    EXPECT_EQ(screen_text(name_column, 4, name.size()), name);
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
  ScriptRun result = run(keys_of("xx") + keys_of("q\x1bt") + keys_of("x"));
  ASSERT_TRUE(result.ran_out_of_keys);
  // Other keys at the question are ignored; "t" started a new pass.
  expect_panel(2, listed_order()[1]);
  EXPECT_EQ(picture_count, 2);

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
  std::size_t short_at = std::find(order.begin(), order.end(), "c.rsn") - order.begin();
  ScriptRun result = run(std::vector<int>(short_at, ' '));
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 100);
  EXPECT_EQ(result.exit.message, "Runtime error 100 at load_picture(c.rsn).");
  EXPECT_EQ(picture_count, static_cast<int>(short_at + 1));
}

TEST_F(Viewer, ExtendedKeyShowsTwoPictures) {
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_bytes(name, picture_bytes(patterned_picture(14)));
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

class RecordingFace : public ScriptFace {
 public:
  using ScriptFace::ScriptFace;
  void show(const Screen& s) override {
    ScriptFace::show(s);
    if (picture_count != 0 && (shown.empty() || shown.back().number != picture_count || shown.back().name != panel_name())) {
      shown.push_back({picture_count, panel_name(), clock_us});
      if (on_show) on_show();
    }
  }
  static std::string panel_name() {
    int column = picture_count < 10 ? 8 : 9;
    std::string name = screen_text(column, 4, 25 - column);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  std::vector<ShownPicture> shown;
  std::function<void()> on_show;
};

class Slideshow : public InTemporaryFolder {
 protected:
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
  void TearDown() override {
    file_ops = system_file_ops();
    InTemporaryFolder::TearDown();
  }
  static void write_picture(const std::string& name, int seed) { write_bytes(name, picture_bytes(patterned_picture(seed))); }

  SlideshowOptions options;
  std::unique_ptr<RecordingFace> face;
};

TEST_F(Slideshow, SortsByNaturalNameOrByTimeOldestFirst) {
  const std::vector<std::string> names = {"p10.rsn", "P2.rsn", "p1.rsn", "p03.rsn"};
  auto now = fs::file_time_type::clock::now();
  for (std::size_t i = 0; i < names.size(); ++i) {
    write_picture(names[i], i);
    fs::last_write_time(names[i], now - std::chrono::hours(i));
  }
  options.order = PictureOrder::NAME;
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
  options.files = {"sub/b.rsn", "obraz.txt", "./bez"};
  ScriptRun result = run(std::vector<int>(2, ' '));
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"sub/b.rsn", "obraz.txt", "./bez"}));
  EXPECT_TRUE(picture == last);

  options.order = PictureOrder::NAME;
  ASSERT_TRUE(run(std::vector<int>(3, ' ')).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{"./bez", "obraz.txt", "sub/b.rsn"}));
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(Slideshow, FolderShowsItsPicturesByTheirNames) {
  fs::create_directory("galeria");
  Picture kot = patterned_picture(4);
  write_bytes("galeria/kot.rsn", picture_bytes(kot));
  write_picture("galeria/.ukryty.rsn", 5);
  write_picture("tutaj.rsn", 6);
  for (const char* folder : {"galeria", "galeria/"}) {
    options.folder = folder;
    ASSERT_TRUE(run(keys_of(" ")).ran_out_of_keys) << folder;
    EXPECT_EQ(names_shown(), std::vector<std::string>{"kot.rsn"}) << folder;
    EXPECT_TRUE(picture == kot) << folder;
    EXPECT_TRUE(asked_to_repeat()) << folder;
  }
}

TEST_F(Slideshow, DelayShowsPictureKAtStartPlusKDelaysAndAKeyAtOnce) {
  for (int i = 0; i < 100; ++i) write_picture("p" + std::to_string(i) + ".rsn", i);
  options.delay_us = 50'000;
  ScriptRun result = run(std::vector<int>(100, SCRIPT_NO_KEY));
  ASSERT_TRUE(result.ran_out_of_keys);
  ASSERT_EQ(face->shown.size(), 100u);
  std::int64_t start = face->shown[0].at_us;
  for (int k = 0; k < 100; ++k) ASSERT_EQ(face->shown[k].at_us - start, k * 50'000) << k;
  EXPECT_TRUE(asked_to_repeat());

  // A key brings the next at once; the time runs on from there.
  result = run({SCRIPT_NO_KEY, ' ', SCRIPT_NO_KEY, ' ', ' ', SCRIPT_NO_KEY});
  ASSERT_TRUE(result.ran_out_of_keys);
  std::vector<std::int64_t> times;
  for (const ShownPicture& s : face->shown) times.push_back(s.at_us - face->shown[0].at_us);
  EXPECT_EQ(times, (std::vector<std::int64_t>{0, 50'000, 50'000, 100'000, 100'000, 100'000, 150'000}));
}

TEST_F(Slideshow, LoopStartsAgainWithoutAskingAndOnceEndsOnTheLastPicture) {
  write_picture("a.rsn", 1);
  write_picture("b.rsn", 2);
  std::vector<std::string> order = Viewer::listed_order_of(".");
  options.after_last = AfterLastPicture::LOOP;
  ASSERT_TRUE(run(std::vector<int>(4, ' ')).ran_out_of_keys);
  EXPECT_EQ(names_shown(), (std::vector<std::string>{order[0], order[1], order[0], order[1], order[0]}));
  EXPECT_EQ(face->shown[2].number, 1);
  EXPECT_FALSE(asked_to_repeat());

  options.after_last = AfterLastPicture::END;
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
  EXPECT_EQ(face->clock_us - face->shown[0].at_us, 500'000);
}

TEST_F(Slideshow, NoPicturesEndAtOnceOrAskWhenLoopingWouldSpin) {
  options.after_last = AfterLastPicture::END;
  ScriptRun result = run({});
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 0);
  options.after_last = AfterLastPicture::LOOP;
  ASSERT_TRUE(run({}).ran_out_of_keys);
  EXPECT_TRUE(asked_to_repeat());
}

TEST_F(Slideshow, NonFilesAreSkippedAlsoWhenSwappedInAfterTheListing) {
  for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) write_picture(name, 1);
  ASSERT_EQ(mkfifo("fifo.rsn", 0644), 0);
  fs::create_symlink("/dev/null", "urzadzenie.rsn");
  for (PictureOrder order : {PictureOrder::AS_LISTED, PictureOrder::NAME}) {
    options.order = order;
    // The second picture, listed already, is swapped for a FIFO while the
    // first is on screen.
    std::vector<std::string> pictures;
    for (const std::string& name : Viewer::listed_order_of("."))
      if (name == "a.rsn" || name == "b.rsn" || name == "c.rsn") pictures.push_back(name);
    if (order == PictureOrder::NAME) pictures = {"a.rsn", "b.rsn", "c.rsn"};
    face = std::make_unique<RecordingFace>(std::vector<int>(2, ' '));
    face->on_show = [&] {
      if (face->shown.size() != 1) return;
      fs::remove(pictures[1]);
      ASSERT_EQ(mkfifo(pictures[1].c_str(), 0644), 0);
    };
    ScriptRun result = run_script(*face, [this] { return run_slideshow(options); });
    ASSERT_TRUE(result.ran_out_of_keys);
    EXPECT_EQ(names_shown(), (std::vector<std::string>{pictures[0], pictures[2]}));
    EXPECT_TRUE(asked_to_repeat());
    for (const ShownPicture& s : face->shown) {
      EXPECT_NE(s.name, "fifo.rsn");
      EXPECT_NE(s.name, "urzadzenie.rsn");
    }
    for (const char* name : {"a.rsn", "b.rsn", "c.rsn"}) {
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
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  ScriptRun result = run_script(*face, [this] { return run_slideshow(options); });
  for (int fd : taken) close(fd);
  EXPECT_FALSE(result.ran_out_of_keys);
  EXPECT_EQ(result.exit.code, 4);
  EXPECT_EQ(result.exit.message, "Runtime error 004 at find_pictures(.).");
  EXPECT_FALSE(asked_to_repeat());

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
  file_ops = system_file_ops();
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
  EXPECT_LE(names_shown().size(), 3u);
}

}  // namespace
