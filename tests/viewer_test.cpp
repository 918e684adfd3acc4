#include <dirent.h>

#include "keys.h"
#include "scenario.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

class Viewer : public InTemporaryFolder {
 protected:
  // Picture files in the order the folder lists them.
  static std::vector<std::string> listed_order() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".rsn") names.push_back(name);
    }
    closedir(dir);
    return names;
  }

  ScriptRun run(std::vector<int> keys) {
    console = std::make_unique<ScriptConsole>(std::move(keys));
    return run_script(*console, bazgrwju_main);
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

  std::unique_ptr<ScriptConsole> console;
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

}  // namespace
