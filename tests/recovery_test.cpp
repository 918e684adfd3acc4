// The recovery copy: its name, its folder, what it may replace and remove,
// and the timed copies of the editor on the scripted face's virtual clock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "drawing_scenario.h"
#include "file_ops.h"
#include "recovery.h"

namespace fs = std::filesystem;

namespace {

struct SettingCase {
  const char* setting;
  int seconds;
};

class AutosaveSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(AutosaveSetting, IsAWholeNumberOfSecondsUpToADayOrElseTheDefault) {
  EXPECT_EQ(autosave_interval_s(GetParam().setting), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Values, AutosaveSetting,
    ::testing::Values(SettingCase{nullptr, 30}, SettingCase{"", 30}, SettingCase{"0", 0}, SettingCase{"1", 1},
                      SettingCase{"30", 30}, SettingCase{"90", 90}, SettingCase{"86400", 86400},
                      SettingCase{"86401", 30}, SettingCase{"-5", 30}, SettingCase{"abc", 30},
                      SettingCase{"1.5", 30}, SettingCase{"5s", 30}, SettingCase{"0x10", 30},
                      SettingCase{"99999999999", 30}, SettingCase{"99999999999999999999999", 30}),
    [](const auto& info) {
      return info.param.setting ? "value_" + test_name(info.param.setting) : std::string("unset");
    });

// The files of the folder, sorted.
std::vector<std::string> entries() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class RecoveryCopyFile : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    here = fs::canonical(folder).string() + "/";
  }
  // Saves the copy of a picture; its name in the folder, or "" where the
  // copy went elsewhere or nowhere.
  std::string save(const Picture& p) {
    std::string path = copy.save(document_of_picture(p));
    return path.starts_with(here) ? path.substr(here.size()) : path;
  }
  std::string here;
  RecoveryCopy copy;
};

TEST_F(RecoveryCopyFile, TakesTheFirstFreeNameAndReplacesOnlyItsOwnFile) {
  write_bytes("odzysk.rsn", picture_bytes(patterned_picture(1)));
  write_bytes("odzysk1.rsn", picture_bytes(patterned_picture(2)));
  EXPECT_EQ(save(patterned_picture(3)), "odzysk2.rsn");
  EXPECT_EQ(save(patterned_picture(4)), "odzysk2.rsn");
  EXPECT_EQ(read_bytes("odzysk2.rsn"), picture_bytes(patterned_picture(4)));
  // The copies of others are kept whole, and no temporary file is left.
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(patterned_picture(1)));
  EXPECT_EQ(read_bytes("odzysk1.rsn"), picture_bytes(patterned_picture(2)));
  EXPECT_EQ(entries(), (std::vector<std::string>{"odzysk.rsn", "odzysk1.rsn", "odzysk2.rsn"}));

  // The run's copy removed: gone; the others stay.
  copy.remove();
  EXPECT_EQ(entries(), (std::vector<std::string>{"odzysk.rsn", "odzysk1.rsn"}));
  // A new run's copy is its own, whatever the earlier run left.
  EXPECT_EQ(save(patterned_picture(5)), "odzysk2.rsn");
  copy = RecoveryCopy{};
  EXPECT_EQ(save(patterned_picture(6)), "odzysk3.rsn");
  EXPECT_EQ(read_bytes("odzysk2.rsn"), picture_bytes(patterned_picture(5)));
  copy.remove();
  EXPECT_EQ(entries(), (std::vector<std::string>{"odzysk.rsn", "odzysk1.rsn", "odzysk2.rsn"}));
}

// Whatever comes in the place of the run's copy is somebody else's: never
// written over, never removed; the run goes on in a new file.
TEST_F(RecoveryCopyFile, AFileInThePlaceOfItsCopyIsNotTheRuns) {
  struct Case {
    const char* what;
    std::function<void()> replace;
  };
  const std::vector<unsigned char> OTHER = picture_bytes(patterned_picture(20));
  for (const Case& c : {Case{"another picture", [&] { write_bytes("odzysk.rsn", OTHER); }},
                        Case{"a shorter file", [&] { write_bytes("odzysk.rsn", {1, 2, 3}); }},
                        Case{"a link to the copy's bytes",
                             [&] {
                               fs::rename("odzysk.rsn", "gdzie.indziej");
                               fs::create_symlink("gdzie.indziej", "odzysk.rsn");
                             }},
                        Case{"a folder", [&] {
                               fs::remove("odzysk.rsn");
                               fs::create_directory("odzysk.rsn");
                             }}}) {
    copy = RecoveryCopy{};
    ASSERT_EQ(save(patterned_picture(21)), "odzysk.rsn") << c.what;
    c.replace();
    std::vector<std::string> before = entries();
    EXPECT_EQ(save(patterned_picture(22)), "odzysk1.rsn") << c.what;
    copy.remove();
    EXPECT_EQ(entries(), before) << c.what;
    if (c.what == std::string("another picture")) {
      EXPECT_EQ(read_bytes("odzysk.rsn"), OTHER);
    }
    fs::remove_all("odzysk.rsn");
    fs::remove_all("gdzie.indziej");
  }
  // A copy that is simply gone is written again under its name.
  copy = RecoveryCopy{};
  ASSERT_EQ(save(patterned_picture(23)), "odzysk.rsn");
  fs::remove("odzysk.rsn");
  EXPECT_EQ(save(patterned_picture(24)), "odzysk.rsn");
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(patterned_picture(24)));
}

// The copy is flushed before it takes its name, and the folder after, so
// that a power cut leaves the old copy or the new one, whole.
TEST_F(RecoveryCopyFile, FlushesTheFileThenTheFolderAfterTheRename) {
  static std::vector<std::string> steps;
  file_ops.fsync = [](int fd) {
    struct stat info;
    fstat(fd, &info);
    steps.push_back(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file");
    return ::fsync(fd);
  };
  file_ops.renameat = [](int from_folder, const char* from, int to_folder, const char* to) {
    steps.push_back("rename");
    return ::renameat(from_folder, from, to_folder, to);
  };
  file_ops.renameat_new = [](int from_folder, const char* from, int to_folder, const char* to) {
    steps.push_back("rename new");
    return renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
  };
  steps.clear();
  EXPECT_EQ(save(patterned_picture(30)), "odzysk.rsn");
  EXPECT_EQ(save(patterned_picture(31)), "odzysk.rsn");
  // Unchanged: not written again.
  EXPECT_EQ(save(patterned_picture(31)), "odzysk.rsn");
  EXPECT_EQ(steps, (std::vector<std::string>{"fsync file", "rename new", "fsync folder", "fsync file", "rename",
                                             "fsync folder"}));
}

// The current folder takes no more (a full disk): the copy goes to the next
// folder, and the run's older copy, left behind, goes.
TEST_F(RecoveryCopyFile, ACopyThatCanNoLongerBeWrittenMovesToTheNextFolder) {
  const char* home = std::getenv("HOME");
  std::string saved_home = home ? home : "";
  fs::create_directory("dom");
  setenv("HOME", (here + "dom").c_str(), 1);
  ASSERT_EQ(save(patterned_picture(40)), "odzysk.rsn");
  static std::string refused;
  refused = here;
  // Whether a file is right in the folder that is full.
  static auto in_refused = [](std::string_view path) {
    return path.starts_with(refused) && path.substr(refused.size()).find('/') == std::string_view::npos;
  };
  file_ops.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
    if ((flags & O_CREAT) && in_refused(path_of_descriptor(folder_fd) + "/" + name)) {
      errno = ENOSPC;
      return -1;
    }
    return ::openat(folder_fd, name, flags, mode);
  };
  file_ops.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
    if (in_refused(path_of_descriptor(fd))) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, bytes, count);
  };
  EXPECT_EQ(save(patterned_picture(41)), "dom/odzysk.rsn");
  file_ops = system_file_ops();
  EXPECT_EQ(read_bytes("dom/odzysk.rsn"), picture_bytes(patterned_picture(41)));
  EXPECT_EQ(entries(), std::vector<std::string>{"dom"});
  copy.remove();
  EXPECT_TRUE(fs::is_empty("dom"));
  if (home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

// Copies left more than a week ago, in every folder copies go to, are named
// with the command that removes them; newer ones, other names and other
// kinds of file are not.
TEST_F(RecoveryCopyFile, CopiesOlderThanAWeekAreToldOfWithHowToRemoveThem) {
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* name : {"HOME", "TMPDIR"}) {
    const char* value = std::getenv(name);
    saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  fs::create_directory("dom z kotem");
  fs::create_directory("tmp");
  setenv("HOME", (here + "dom z kotem").c_str(), 1);
  setenv("TMPDIR", (here + "tmp/").c_str(), 1);
  EXPECT_EQ(old_recovery_copies_notice(), "");

  constexpr int WEEK_S = 7 * 24 * 60 * 60;
  auto aged = [](const std::string& name, int seconds) {
    if (!fs::is_directory(name)) write_bytes(name, picture_bytes(patterned_picture(50)));
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
  };
  aged("odzysk.rsn", WEEK_S + 60);
  aged("odzysk12.rsn", 2 * WEEK_S);
  aged("odzysk1.rsn", WEEK_S - 60);  // not a week yet
  aged("odzysk01.rsn", 2 * WEEK_S);  // no name a copy takes
  aged("kot.rsn", 2 * WEEK_S);
  fs::create_directory("odzysk2.rsn");
  aged("odzysk2.rsn", 2 * WEEK_S);
  aged("dom z kotem/odzysk3.rsn", 3 * WEEK_S);
  aged("tmp/odzysk.rsn", 3 * WEEK_S);
  EXPECT_EQ(old_recovery_copies_notice(),
            "kopie odzysku starsze ni\u017c tydzie\u0144; niepotrzebne usu\u0144 poleceniem: rm " + here +
                "odzysk.rsn " + here + "odzysk12.rsn '" + here + "dom z kotem/odzysk3.rsn' " + here +
                "tmp/odzysk.rsn");
  // The home folder as the current one is looked at once.
  setenv("HOME", here.c_str(), 1);
  EXPECT_EQ(old_recovery_copies_notice(),
            "kopie odzysku starsze ni\u017c tydzie\u0144; niepotrzebne usu\u0144 poleceniem: rm " + here +
                "odzysk.rsn " + here + "odzysk12.rsn " + here + "tmp/odzysk.rsn");
  for (const auto& [name, value] : saved) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
}

// The picture saved over the run's copy where the folder takes no new file:
// the same file, written in place, is the picture now and stays.
TEST_F(RecoveryCopyFile, APictureSavedInPlaceOverTheCopyIsNotRemoved) {
  ASSERT_EQ(save(patterned_picture(60)), "odzysk.rsn");
  file_ops.openat = [](int folder_fd, const char* name, int flags, mode_t mode) {
    if (flags & O_CREAT) {
      errno = EACCES;
      return -1;
    }
    return ::openat(folder_fd, name, flags, mode);
  };
  ASSERT_EQ(save_picture("odzysk", patterned_picture(60)), 0);
  copy.remove(here + "odzysk.rsn");
  EXPECT_EQ(read_bytes("odzysk.rsn"), picture_bytes(patterned_picture(60)));
  // A picture saved elsewhere leaves the copy to go.
  file_ops = system_file_ops();
  ASSERT_EQ(save(patterned_picture(61)), "odzysk1.rsn");
  copy.remove(here + "kot.rsn");
  EXPECT_EQ(entries(), std::vector<std::string>{"odzysk.rsn"});
}

}  // namespace

// --- the timed copies of the editor ------------------------------------------

namespace {

const std::vector<int> NO_KEY_COMES = {SCRIPT_NO_KEY};
// The virtual clock when the drawing loop starts: the start-up reveal.
constexpr std::int64_t DRAWING_STARTS_US = 1'166'000;
constexpr std::int64_t SECOND_US = 1'000'000;

class TimedCopy : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    if (const char* value = std::getenv("BAZGR_AUTOSAVE")) saved_setting = value;
    unsetenv("BAZGR_AUTOSAVE");
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(99)));
  }
  void TearDown() override {
    if (saved_setting)
      setenv("BAZGR_AUTOSAVE", saved_setting->c_str(), 1);
    else
      unsetenv("BAZGR_AUTOSAVE");
    InTemporaryFolder::TearDown();
  }
  // Past the start-up prompt into a new drawing, then the keys. A run whose
  // keys run out ends as a kill would end it: nothing of the program's own
  // runs after the last key.
  ScriptRun draw(const std::vector<int>& keys) {
    face = std::make_unique<ScriptFace>(keys_of(" 1") + keys);
    editor = std::make_unique<EditorRun>();
    return run_script(*face, [this] { return run_editor(*editor); });
  }
  std::vector<unsigned char> drawing_bytes() const {
    return picture_bytes(picture_of_document(editor->state.document));
  }
  // The picture with cells painted (the brush and colour the drawing starts
  // with) at picture columns and rows.
  static std::vector<unsigned char> painted(std::initializer_list<std::pair<int, int>> cells) {
    Picture p = cleared_picture();
    for (auto [column, row] : cells) p.at(column, row) = {15, 177};
    return picture_bytes(p);
  }
  std::unique_ptr<ScriptFace> face;
  std::unique_ptr<EditorRun> editor;
  std::optional<std::string> saved_setting;
};

// The cursor starts at picture column 3, row 3: Right paints (4, 3), Down then (4, 4).
TEST_F(TimedCopy, EveryThirtySecondsOfWaitingTheDrawingIsCopiedToTheSameFile) {
  ScriptRun result = draw(RIGHT + NO_KEY_COMES + DOWN);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(face->clock_us, DRAWING_STARTS_US + 30 * SECOND_US);
  // Killed after the copy: the copy holds the drawing as it was at 30 s.
  EXPECT_EQ(read_bytes("odzysk.rsn"), painted({{4, 3}}));
  EXPECT_EQ(drawing_bytes(), painted({{4, 3}, {4, 4}}));

  result = draw(RIGHT + NO_KEY_COMES + DOWN + NO_KEY_COMES + UP);
  ASSERT_TRUE(result.ran_out_of_keys);
  EXPECT_EQ(face->clock_us, DRAWING_STARTS_US + 60 * SECOND_US);
  EXPECT_EQ(read_bytes("odzysk1.rsn"), painted({{4, 3}, {4, 4}}));
  // The first run's copy, left as a kill leaves it, is not this run's: kept whole.
  EXPECT_EQ(read_bytes("odzysk.rsn"), painted({{4, 3}}));
}

TEST_F(TimedCopy, TheSettingSetsTheIntervalOrTurnsTheCopiesOff) {
  struct Case {
    const char* setting;
    std::int64_t copy_at_us;  // -1: no copy, and no time passes while no key comes
  };
  for (const Case& c : {Case{"5", 5 * SECOND_US}, Case{"0", -1}, Case{"abc", 30 * SECOND_US},
                        Case{"-5", 30 * SECOND_US}, Case{"86401", 30 * SECOND_US}}) {
    setenv("BAZGR_AUTOSAVE", c.setting, 1);
    ASSERT_TRUE(draw(RIGHT + NO_KEY_COMES).ran_out_of_keys) << c.setting;
    if (c.copy_at_us < 0) {
      EXPECT_EQ(face->clock_us, DRAWING_STARTS_US) << c.setting;
      EXPECT_FALSE(fs::exists("odzysk.rsn")) << c.setting;
    } else {
      EXPECT_EQ(face->clock_us, DRAWING_STARTS_US + c.copy_at_us) << c.setting;
      EXPECT_EQ(read_bytes("odzysk.rsn"), painted({{4, 3}})) << c.setting;
    }
    fs::remove("odzysk.rsn");
  }
}

TEST_F(TimedCopy, NothingIsWrittenWithNothingAtRiskOrNothingNew) {
  static int renames;
  file_ops.renameat = [](int from_folder, const char* from, int to_folder, const char* to) {
    ++renames;
    return ::renameat(from_folder, from, to_folder, to);
  };
  file_ops.renameat_new = [](int from_folder, const char* from, int to_folder, const char* to) {
    ++renames;
    return renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
  };
  struct Case {
    const char* what;
    std::vector<int> keys;
    int writes;
  };
  for (const Case& c :
       {Case{"at the menu", keys_of(" ") + NO_KEY_COMES + NO_KEY_COMES, 0},
        Case{"moving with the pen up", keys_of(" 1a") + RIGHT + NO_KEY_COMES + NO_KEY_COMES, 0},
        Case{"painted, then undone", keys_of(" 1") + RIGHT + keys_of("u") + NO_KEY_COMES, 0},
        Case{"unchanged since the copy", keys_of(" 1") + RIGHT + NO_KEY_COMES + NO_KEY_COMES + NO_KEY_COMES, 1}}) {
    renames = 0;
    face = std::make_unique<ScriptFace>(c.keys);
    ASSERT_TRUE(run_script(*face, bazgr_main).ran_out_of_keys) << c.what;
    EXPECT_EQ(renames, c.writes) << c.what;
    fs::remove("odzysk.rsn");
  }
}

// Saved, declined at the question, or undone: the run's copy goes; any other
// end leaves it; another's copy stays whole whatever comes.
TEST_F(TimedCopy, ACleanEndRemovesTheRunsCopyAndOnlyThat) {
  const std::vector<unsigned char> EARLIER = picture_bytes(patterned_picture(7));
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool copy_left;
    bool saved = false;
  };
  for (bool earlier : {false, true}) {
    for (const Case& c : {Case{"saved", RIGHT + NO_KEY_COMES + ESC + keys_of("tkot\r"), false, true},
                          Case{"save declined", RIGHT + NO_KEY_COMES + ESC + keys_of("n"), false},
                          Case{"undone", RIGHT + NO_KEY_COMES + keys_of("u") + ESC, false},
                          Case{"ended at the end question", RIGHT + NO_KEY_COMES + ESC + keys_of("nt"), false},
                          Case{"killed in the drawing", RIGHT + NO_KEY_COMES, true},
                          Case{"killed at the save question", RIGHT + ESC + NO_KEY_COMES, true}}) {
      std::string what = std::string(c.what) + (earlier ? ", with an earlier copy" : "");
      if (earlier) write_bytes("odzysk.rsn", EARLIER);
      ScriptRun result = draw(c.keys);
      EXPECT_TRUE(result.ran_out_of_keys || result.exit.code == 0) << what;
      const char* own = earlier ? "odzysk1.rsn" : "odzysk.rsn";
      EXPECT_EQ(fs::exists(own), c.copy_left) << what;
      if (c.copy_left) {
        EXPECT_EQ(read_bytes(own), painted({{4, 3}})) << what;
      }
      if (earlier) {
        EXPECT_EQ(read_bytes("odzysk.rsn"), EARLIER) << what;
      }
      if (c.saved) {
        EXPECT_EQ(read_bytes("kot.rsn"), painted({{4, 3}})) << what;
      }
      for (const char* name : {"odzysk.rsn", "odzysk1.rsn", "kot.rsn"}) fs::remove(name);
    }
  }
}

// The ways out the editor sees write to the same file as the timed copies.
TEST_F(TimedCopy, ASignalAfterATimedCopyReplacesThatCopy) {
  const std::vector<unsigned char> EARLIER = picture_bytes(patterned_picture(8));
  for (bool earlier : {false, true}) {
    if (earlier) write_bytes("odzysk.rsn", EARLIER);
    ScriptRun result = draw(RIGHT + NO_KEY_COMES + DOWN + std::vector<int>{script_signal(SIGHUP)});
    EXPECT_EQ(result.exit.code, 128 + SIGHUP);
    std::string own = earlier ? "odzysk1.rsn" : "odzysk.rsn";
    EXPECT_EQ(result.exit.notice, "niezapisany rysunek zachowano w pliku " + (fs::canonical(folder) / own).string());
    EXPECT_EQ(read_bytes(own), painted({{4, 3}, {4, 4}})) << earlier;
    if (earlier) {
      EXPECT_EQ(read_bytes("odzysk.rsn"), EARLIER);
    }
    EXPECT_FALSE(fs::exists(earlier ? "odzysk2.rsn" : "odzysk1.rsn")) << earlier;
    fs::remove(own);
  }
}

// Saved under the copy's own name, the picture is the file now: it stays,
// whether the run's copy was the first or a later name.
TEST_F(TimedCopy, APictureSavedUnderTheCopysNameStays) {
  const std::vector<unsigned char> EARLIER = picture_bytes(patterned_picture(9));
  for (bool earlier : {false, true}) {
    if (earlier) write_bytes("odzysk.rsn", EARLIER);
    std::string own = earlier ? "odzysk1" : "odzysk";
    ScriptRun result = draw(RIGHT + NO_KEY_COMES + ESC + keys_of("t" + own + "\rt"));
    ASSERT_TRUE(result.ran_out_of_keys) << own;
    EXPECT_EQ(screen_text(36, 14, static_cast<int>(20 + own.size())), "Plik zapisano jako: " + own) << own;
    EXPECT_EQ(read_bytes(own + ".rsn"), painted({{4, 3}})) << own;
    if (earlier) {
      EXPECT_EQ(read_bytes("odzysk.rsn"), EARLIER);
    }
    fs::remove("odzysk.rsn");
    fs::remove("odzysk1.rsn");
  }
}

// Declined at the save question, the drawing is given up: a signal or
// Ctrl-Break at the end question writes no copy of it.
TEST_F(TimedCopy, ADeclinedDrawingReachesNoCopyWhateverEndsTheRun) {
  for (int end : {script_signal(SIGHUP), script_signal(SIGTERM), CODE_CTRL_BREAK}) {
    for (const std::vector<int>& before : {RIGHT + NO_KEY_COMES, RIGHT}) {
      ScriptRun result = draw(before + ESC + keys_of("n") + std::vector<int>{end});
      EXPECT_FALSE(result.ran_out_of_keys) << end;
      EXPECT_NE(result.exit.code, 0) << end;
      EXPECT_EQ(result.exit.notice, "") << end;
      EXPECT_EQ(entries(), std::vector<std::string>{"BAZGR.DMO"}) << end;
    }
  }
}

}  // namespace
