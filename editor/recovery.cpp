#include "recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "file_ops.h"
#include "picture.h"
#include "picture_codec.h"
#include "run_time_error.h"

namespace {

// The run's own copy: where it is, which file it is (a file put in its
// place by anyone else is never written over or removed), what it holds.
struct RecoveryCopy {
  std::string path;  // "" until the run has written one
  dev_t device = 0;
  ino_t inode = 0;
  PictureBytes bytes{};
};

RecoveryCopy copy;

bool copy_is_ours() {
  struct stat info;
  return !copy.path.empty() && file_ops.lstat(copy.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         info.st_dev == copy.device && info.st_ino == copy.inode;
}

// The file now at path is the run's copy, holding bytes.
void take_as_copy(const std::string& path, const PictureBytes& bytes) {
  struct stat info;
  if (file_ops.lstat(path.c_str(), &info) != 0) {
    copy = {};
    return;
  }
  copy = {path, info.st_dev, info.st_ino, bytes};
}

// Where a recovery copy may go, the first that takes it: the current folder,
// the home folder, the folder for temporary files.
std::vector<std::string> recovery_folders() {
  std::vector<std::string> folders;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here)) folders.push_back(here);
  const char* home = std::getenv("HOME");
  if (home && *home) folders.push_back(home);
  const char* temporary = std::getenv("TMPDIR");
  folders.push_back(temporary && *temporary ? temporary : "/tmp");
  return folders;
}

// A new file under the first free name; its path, or "".
std::string write_new_copy(const PictureBytes& bytes) {
  constexpr int ATTEMPTS = 1000;
  for (std::string folder : recovery_folders()) {
    if (folder.back() != '/') folder += '/';
    for (int n = 0; n < ATTEMPTS; ++n) {
      std::string path = folder + "odzysk" + (n == 0 ? std::string() : std::to_string(n)) + PICTURE_EXTENSION;
      int result = replace_file_safely(path, bytes, WriteMode::NEW_ONLY);
      if (result == 0) return path;
      if (result != ERROR_FILE_EXISTS) break;
    }
  }
  return "";
}

}  // namespace

int autosave_interval_s(const char* setting) {
  long seconds = DEFAULT_AUTOSAVE_S;
  if (setting && !take_whole_number(setting, 0, LONGEST_AUTOSAVE_S, seconds)) seconds = DEFAULT_AUTOSAVE_S;
  return static_cast<int>(seconds);
}

void forget_recovery_copy() { copy = {}; }

std::string save_recovery_copy() {
  PictureBytes bytes = encode_picture(picture);
  std::string kept;  // the run's older copy, where a new file takes its place
  if (copy_is_ours()) {
    if (bytes == copy.bytes) return copy.path;
    if (replace_file_safely(copy.path, bytes, WriteMode::REPLACE) == 0) {
      take_as_copy(copy.path, bytes);
      return copy.path;
    }
    kept = copy.path;
  }
  std::string path = write_new_copy(bytes);
  if (path.empty()) return "";
  if (!kept.empty()) file_ops.unlink(kept.c_str());
  take_as_copy(path, bytes);
  return path;
}

void start_timed_recovery(std::function<bool()> at_risk) {
  std::int64_t interval_us = std::int64_t{autosave_interval_s(std::getenv("BAZGR_AUTOSAVE"))} * 1'000'000;
  set_idle_task(interval_us, [at_risk = std::move(at_risk)] {
    if (at_risk()) save_recovery_copy();
  });
}

void stop_timed_recovery() { set_idle_task(0, {}); }

void remove_recovery_copy() {
  if (copy_is_ours()) file_ops.unlink(copy.path.c_str());
  copy = {};
}
