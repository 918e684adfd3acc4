// The recovery copy: its name, its folder, what it may replace and remove,
// and the timed copies of the editor on the scripted face's virtual clock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>

#include "editor.h"
#include "file_ops.h"
#include "recovery.h"
#include "scenario.h"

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
    forget_recovery_copy();
    here = fs::canonical(folder).string() + "/";
  }
  void TearDown() override {
    file_ops = system_file_ops();
    InTemporaryFolder::TearDown();
  }
  // Saves the copy of a picture; its name in the folder, or "" where the
  // copy went elsewhere or nowhere.
  std::string save(const Picture& p) {
    picture = p;
    std::string path = save_recovery_copy();
    return path.starts_with(here) ? path.substr(here.size()) : path;
  }
  std::string here;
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
  remove_recovery_copy();
  EXPECT_EQ(entries(), (std::vector<std::string>{"odzysk.rsn", "odzysk1.rsn"}));
  // A new run's copy is its own, whatever the earlier run left.
  EXPECT_EQ(save(patterned_picture(5)), "odzysk2.rsn");
  forget_recovery_copy();
  EXPECT_EQ(save(patterned_picture(6)), "odzysk3.rsn");
  EXPECT_EQ(read_bytes("odzysk2.rsn"), picture_bytes(patterned_picture(5)));
  remove_recovery_copy();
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
    forget_recovery_copy();
    ASSERT_EQ(save(patterned_picture(21)), "odzysk.rsn") << c.what;
    c.replace();
    std::vector<std::string> before = entries();
    EXPECT_EQ(save(patterned_picture(22)), "odzysk1.rsn") << c.what;
    remove_recovery_copy();
    EXPECT_EQ(entries(), before) << c.what;
    if (c.what == std::string("another picture")) {
      EXPECT_EQ(read_bytes("odzysk.rsn"), OTHER);
    }
    fs::remove_all("odzysk.rsn");
    fs::remove_all("gdzie.indziej");
  }
  // A copy that is simply gone is written again under its name.
  forget_recovery_copy();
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
  file_ops.rename = [](const char* from, const char* to) {
    steps.push_back("rename");
    return ::rename(from, to);
  };
  file_ops.rename_new = [](const char* from, const char* to) {
    steps.push_back("rename new");
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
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
  file_ops.mkostemps = [](char* pattern, int suffix_length, int flags) {
    std::string_view name(pattern);
    if (name.starts_with(refused) && name.substr(refused.size()).find('/') == std::string_view::npos) {
      errno = ENOSPC;
      return -1;
    }
    return ::mkostemps(pattern, suffix_length, flags);
  };
  file_ops.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
    char link[64], target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    if (length > 0 && std::string_view(target, length).starts_with(refused) &&
        std::string_view(target, length).substr(refused.size()).find('/') == std::string_view::npos) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, bytes, count);
  };
  EXPECT_EQ(save(patterned_picture(41)), "dom/odzysk.rsn");
  file_ops = system_file_ops();
  EXPECT_EQ(read_bytes("dom/odzysk.rsn"), picture_bytes(patterned_picture(41)));
  EXPECT_EQ(entries(), std::vector<std::string>{"dom"});
  remove_recovery_copy();
  EXPECT_TRUE(fs::is_empty("dom"));
  if (home)
    setenv("HOME", saved_home.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
