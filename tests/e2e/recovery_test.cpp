// The recovery copy of the real editor on a real terminal: what a kill -9
// leaves behind, what a clean end leaves, and the editor in a picture's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <thread>

#include "editor_pane.h"
#include "scenario.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

class RecoveryOnTheTerminal : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(4)));
  }
};

// A cleared picture with cells painted as a new drawing paints them (white ▒),
// at picture columns and rows; on_top_of gives the picture painted on.
std::vector<unsigned char> painted(std::initializer_list<std::pair<int, int>> cells,
                                   const Picture* on_top_of = nullptr) {
  Picture p = on_top_of ? *on_top_of : cleared_picture();
  for (auto [column, row] : cells) p.at(column, row) = {15, 177};
  return picture_bytes(p);
}

// Whether the pane shows the painted ▒ of picture column and row.
auto shows_painted(int column, int row) {
  return [=](const std::vector<std::string>& lines) { return pane_text(lines, row, column + 24, 1) == U"▒"; };
}

bool file_comes_to_hold(const fs::path& path, const std::vector<unsigned char>& bytes,
                        std::chrono::milliseconds timeout) {
  for (auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(20ms))
    if (fs::exists(path) && read_bytes(path) == bytes) return true;
  return false;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// From the drawing to the name of the save dialog, typed and entered.
bool save_as(TmuxSession& pane, const char* name) {
  pane.keys({"Escape"});
  if (!pane.wait_for_text("Zapisać rysunek?")) return false;
  pane.keys({"t"});
  if (!pane.wait_for_text("Podaj nazwę pliku:")) return false;
  pane.text(name);
  pane.keys({"Enter"});
  return true;
}

// As 30 seconds are to the default (tested on the scripted face's clock),
// so 3 are here: a kill 2 intervals and a little into a changed drawing finds
// the drawing as it was 2 intervals in.
TEST_F(RecoveryOnTheTerminal, AKillLeavesTheLastTimedCopyAndAnEarlierCopyWhole) {
  const std::vector<unsigned char> EARLIER = picture_bytes(patterned_picture(5));
  write_bytes("odzysk.rsn", EARLIER);
  TmuxSession pane(std::string("BAZGR_AUTOSAVE=3 ") + BAZGR + "; sleep 600", folder.string());
  auto asked = Clock::now();  // the drawing begins after this
  ASSERT_TRUE(into_new_drawing(pane));
  pane.keys({"Right", "Right"});
  ASSERT_TRUE(pane.wait_for(shows_painted(5, 3)));
  ASSERT_TRUE(file_comes_to_hold("odzysk1.rsn", painted({{4, 3}, {5, 3}}), 10s));
  EXPECT_GE(Clock::now() - asked, 3s);
  pane.keys({"Down"});
  ASSERT_TRUE(pane.wait_for(shows_painted(5, 4)));
  ASSERT_TRUE(file_comes_to_hold("odzysk1.rsn", painted({{4, 3}, {5, 3}, {5, 4}}), 10s));
  auto second_copy = Clock::now();
  EXPECT_GE(second_copy - asked, 6s);
  pane.keys({"Down"});
  ASSERT_TRUE(pane.wait_for(shows_painted(5, 5)));
  run_command({"kill", "-KILL", pane.program_pid()});
  bool third_copy_possible = Clock::now() - second_copy > 2900ms;  // only on a machine slow beyond measure
  std::this_thread::sleep_for(200ms);
  // What came after the last copy is lost; the copy is whole, the other run's
  // copy untouched, and no temporary file is left.
  std::vector<unsigned char> left = read_bytes("odzysk1.rsn");
  if (third_copy_possible) {
    EXPECT_TRUE(left == painted({{4, 3}, {5, 3}, {5, 4}}) || left == painted({{4, 3}, {5, 3}, {5, 4}, {5, 5}}));
  } else {
    EXPECT_EQ(left, painted({{4, 3}, {5, 3}, {5, 4}}));
  }
  EXPECT_EQ(read_bytes("odzysk.rsn"), EARLIER);
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"BAZGR.DMO", "odzysk.rsn", "odzysk1.rsn"}));
}

// At the default of 30 seconds, on the real clock: killed 35 seconds into a
// changed drawing, the editor leaves the drawing as it was 30 seconds in.
TEST_F(RecoveryOnTheTerminal, AKillThirtyFiveSecondsInLeavesTheDrawingOfThirtySecondsIn) {
  TmuxSession pane(std::string("env -u BAZGR_AUTOSAVE ") + BAZGR + "; sleep 600", folder.string());
  ASSERT_TRUE(into_new_drawing(pane));
  auto drawing_began = Clock::now();
  pane.keys({"Right", "Right"});
  ASSERT_TRUE(pane.wait_for(shows_painted(5, 3)));
  ASSERT_TRUE(file_comes_to_hold("odzysk.rsn", painted({{4, 3}, {5, 3}}), 40s));
  EXPECT_GE(Clock::now() - drawing_began, 29s);
  pane.keys({"Down"});
  ASSERT_TRUE(pane.wait_for(shows_painted(5, 4)));
  std::this_thread::sleep_until(drawing_began + 35s);
  run_command({"kill", "-KILL", pane.program_pid()});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(read_bytes("odzysk.rsn"), painted({{4, 3}, {5, 3}}));
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"BAZGR.DMO", "odzysk.rsn"}));
}

TEST_F(RecoveryOnTheTerminal, ASavedDrawingLeavesNoCopy) {
  TmuxSession pane(std::string("BAZGR_AUTOSAVE=1 ") + BAZGR + "; sleep 600", folder.string());
  ASSERT_TRUE(into_new_drawing(pane));
  pane.keys({"Right"});
  ASSERT_TRUE(file_comes_to_hold("odzysk.rsn", painted({{4, 3}}), 10s));
  ASSERT_TRUE(save_as(pane, "kot"));
  ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"BAZGR.DMO", "kot.rsn"}));
  EXPECT_EQ(read_bytes("kot.rsn"), painted({{4, 3}}));
}

// Given a picture elsewhere, the editor saves, opens and keeps its copy in
// the picture's folder, and shows the demo of the folder it was started in.
TEST_F(RecoveryOnTheTerminal, WithAPictureTheEditorWorksInThePicturesFolder) {
  fs::create_directory("inny");
  const Picture kot = patterned_picture(6);
  write_bytes("inny/kot.rsn", picture_bytes(kot));
  write_bytes("inny/BAZGR.DMO", {1, 2, 3});  // no demo: showing it would end the program
  TmuxSession pane(std::string(BAZGR) + " inny/kot.rsn; sleep 600", folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  pane.keys({"Right"});
  ASSERT_TRUE(pane.wait_for(shows_painted(4, 3)));
  ASSERT_TRUE(save_as(pane, "kot"));
  ASSERT_TRUE(pane.wait_for_text("Plik istnieje! Nadpisać?"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  EXPECT_EQ(read_bytes("inny/kot.rsn"), painted({{4, 3}}, &kot));
  EXPECT_FALSE(fs::exists("kot.rsn"));

  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("(M E N U)"));
  pane.keys({"2"});
  ASSERT_TRUE(pane.wait_for_text("bazgr1):"));
  pane.text("kot");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("kolory:"));
  pane.keys({"Down"});
  ASSERT_TRUE(pane.wait_for(shows_painted(3, 4)));
  run_command({"kill", "-HUP", pane.program_pid()});
  ASSERT_TRUE(file_comes_to_hold("inny/odzysk.rsn", painted({{4, 3}, {3, 4}}, &kot), 10s));
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"BAZGR.DMO", "inny"}));
}

// Sets a file's times to seconds ago.
void age(const fs::path& path, int seconds) {
  auto when = fs::file_time_type::clock::now() - std::chrono::seconds(seconds);
  fs::last_write_time(path, when);
}

// At the start, in its folder: the temporary file of a save killed part way
// goes, and copies a week old are told of on standard error, before the
// screen is taken, which is the same as without them.
TEST_F(RecoveryOnTheTerminal, AtTheStartStaleTemporaryFilesGoAndOldCopiesAreToldOf) {
  constexpr int WEEK_S = 7 * 24 * 60 * 60;
  std::string here = fs::canonical(folder).string();
  fs::create_directory("dom");
  fs::create_directory("czysty");
  write_bytes("czysty/BAZGR.DMO", picture_bytes(patterned_picture(4)));
  write_bytes(".bazgr-Zabity.tmp", {1, 2, 3});
  age(".bazgr-Zabity.tmp", 120);
  write_bytes("odzysk.rsn", painted({{4, 3}}));
  age("odzysk.rsn", WEEK_S + 60);
  write_bytes("dom/odzysk4.rsn", painted({{5, 3}}));
  age("dom/odzysk4.rsn", 2 * WEEK_S);
  std::string environment = "HOME=" + here + "/dom TMPDIR=" + here + "/dom ";
  TmuxSession pane(environment + BAZGR + " 2>" + here + "/bledy.txt; sleep 600", folder.string());
  TmuxSession clean("HOME=" + here + "/czysty TMPDIR=" + here + "/czysty " + BAZGR + " 2>/dev/null; sleep 600",
                    (folder / "czysty").string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  ASSERT_TRUE(clean.wait_for_text("Naciśnij"));
  EXPECT_FALSE(fs::exists(".bazgr-Zabity.tmp"));
  std::ifstream errors(here + "/bledy.txt");
  std::string told((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
  EXPECT_EQ(told, "bazgr: kopie odzysku starsze niż tydzień; niepotrzebne usuń poleceniem: rm " + here +
                      "/odzysk.rsn " + here + "/dom/odzysk4.rsn\n");
  EXPECT_EQ(pane.lines(), clean.lines());
  // Told of, never removed.
  EXPECT_EQ(read_bytes("odzysk.rsn"), painted({{4, 3}}));
  EXPECT_EQ(read_bytes("dom/odzysk4.rsn"), painted({{5, 3}}));
}

// A fault (SEGV, bus error, FPE, illegal instruction, abort) keeps the
// drawing as any other signal does: in the run's own copy, replaced where a
// timed copy was written, and named on standard error.
TEST_F(RecoveryOnTheTerminal, AFaultKeepsTheDrawingInTheRunsCopy) {
  struct Case {
    int signal;
    bool timed_copy_first;
  };
  const std::vector<unsigned char> EARLIER = picture_bytes(patterned_picture(5));
  std::string here = fs::canonical(folder).string();
  for (const Case& c : {Case{SIGSEGV, true}, Case{SIGBUS, false}, Case{SIGABRT, true}, Case{SIGFPE, false},
                        Case{SIGILL, false}}) {
    write_bytes("odzysk.rsn", EARLIER);
    std::string autosave = c.timed_copy_first ? "BAZGR_AUTOSAVE=1 " : "BAZGR_AUTOSAVE=0 ";
    TmuxSession pane(autosave + BAZGR + " 2>" + here + "/bledy.txt; echo EXIT=$?; sleep 600", folder.string());
    ASSERT_TRUE(into_new_drawing(pane)) << c.signal;
    pane.keys({"Right"});
    ASSERT_TRUE(pane.wait_for(shows_painted(4, 3))) << c.signal;
    if (c.timed_copy_first) {
      ASSERT_TRUE(file_comes_to_hold("odzysk1.rsn", painted({{4, 3}}), 10s)) << c.signal;
    }
    pane.keys({"Down"});
    ASSERT_TRUE(pane.wait_for(shows_painted(4, 4))) << c.signal;
    run_command({"kill", "-" + std::to_string(c.signal), pane.program_pid()});
    ASSERT_TRUE(pane.wait_for_text("EXIT=" + std::to_string(128 + c.signal))) << c.signal;
    EXPECT_EQ(read_bytes("odzysk1.rsn"), painted({{4, 3}, {4, 4}})) << c.signal;
    EXPECT_EQ(read_bytes("odzysk.rsn"), EARLIER) << c.signal;
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"BAZGR.DMO", "bledy.txt", "odzysk.rsn", "odzysk1.rsn"}))
        << c.signal;
    std::ifstream errors(here + "/bledy.txt");
    std::string told((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    // The first line; the shell may tell of the signal after it.
    EXPECT_EQ(told.substr(0, told.find('\n') + 1),
              "bazgr: niezapisany rysunek zachowano w pliku " + here + "/odzysk1.rsn\n")
        << c.signal;
    fs::remove("odzysk1.rsn");
  }
}

// In a folder the user may not write, the save box says why; the user who
// gives up on the save goes on with the drawing in its recovery copy in
// $HOME, named on the screen. Root may write anywhere, so root runs the
// editor as nobody.
TEST_F(RecoveryOnTheTerminal, AReadOnlyFolderLetsTheUserLeaveTheSaveWithTheDrawingKept) {
  std::string here = fs::canonical(folder).string();
  fs::create_directory("shut");
  fs::create_directory("dom");
  write_bytes("shut/BAZGR.DMO", picture_bytes(patterned_picture(4)));
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions("shut", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions("dom", fs::perms::all);
  struct Reopened {  // so that the folder can be removed, whatever the test's end
    ~Reopened() { fs::permissions("shut", fs::perms::owner_all, fs::perm_options::add); }
  } reopened;
  std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  TmuxSession pane("HOME=" + here + "/dom TMPDIR=" + here + "/dom " + as_user + BAZGR + "; sleep 600",
                   (folder / "shut").string());
  ASSERT_TRUE(into_new_drawing(pane));
  pane.keys({"Right"});
  ASSERT_TRUE(pane.wait_for(shows_painted(4, 3)));
  ASSERT_TRUE(save_as(pane, "kot"));
  ASSERT_TRUE(pane.wait_for_text("Brak prawa zapisu w tym miejscu."));
  EXPECT_TRUE(pane.wait_for_text("Spróbować innej nazwy? (t)ak / (n)ie"));
  pane.keys({"n"});
  ASSERT_TRUE(pane.wait_for_text("Rysunek został w pliku odzysku:"));
  EXPECT_EQ(read_bytes("dom/odzysk.rsn"), painted({{4, 3}}));
  pane.keys({"Space"});
  ASSERT_TRUE(pane.wait_for_text("Zakończyć program?"));
  pane.keys({"t"});
  ASSERT_TRUE(pane.wait_for_text("Do zobaczenia"));
  EXPECT_EQ(entries(folder / "shut"), std::vector<std::string>{"BAZGR.DMO"});
  EXPECT_EQ(read_bytes("dom/odzysk.rsn"), painted({{4, 3}}));
}

}  // namespace
