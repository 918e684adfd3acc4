#include "recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The run's own copy: where it is and what it holds. A file that holds
// anything else is not the run's, whoever put it there, and is never
// written over or removed.
struct RecoveryCopy {
  std::string path;  // "" until the run has written one
  PictureBytes bytes{};
};

RecoveryCopy copy;

// Whether path is a regular file holding exactly bytes.
bool file_holds(const std::string& path, const PictureBytes& bytes) {
  int fd = file_ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info;
  bool same = file_ops.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == PICTURE_FILE_BYTES;
  PictureBytes held;
  for (std::size_t have = 0; same && have < held.size();) {
    ssize_t count = file_ops.read(fd, held.data() + have, held.size() - have);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) same = false;
    have += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  file_ops.close(fd);
  return same && held == bytes;
}

bool copy_is_ours() { return !copy.path.empty() && file_holds(copy.path, copy.bytes); }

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
  if (setting) take_whole_number(setting, 0, LONGEST_AUTOSAVE_S, seconds);  // a bad value leaves the default
  return static_cast<int>(seconds);
}

void forget_recovery_copy() { copy = {}; }

std::string save_recovery_copy() {
  PictureBytes bytes = encode_picture(picture);
  std::string kept;  // the run's older copy, where a new file takes its place
  if (copy_is_ours()) {
    if (bytes == copy.bytes) return copy.path;
    if (replace_file_safely(copy.path, bytes, WriteMode::REPLACE) == 0) {
      copy.bytes = bytes;
      return copy.path;
    }
    kept = copy.path;
  }
  std::string path = write_new_copy(bytes);
  if (path.empty()) return "";
  if (!kept.empty()) file_ops.unlink(kept.c_str());
  copy = {path, bytes};
  return path;
}

std::string recovery_copy_path() { return copy.path; }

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
