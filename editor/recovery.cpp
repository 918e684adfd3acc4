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

// Whether path is a regular file holding exactly bytes.
bool file_holds(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  int fd = file_ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info;
  bool same = file_ops.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<std::size_t>(info.st_size) == bytes.size();
  std::vector<std::uint8_t> held(bytes.size());
  for (std::size_t have = 0; same && have < held.size();) {
    ssize_t count = file_ops.read(fd, held.data() + have, held.size() - have);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) same = false;
    have += count > 0 ? static_cast<std::size_t>(count) : 0;
  }
  file_ops.close(fd);
  return same && held == bytes;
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
std::string write_new_copy(const std::vector<std::uint8_t>& bytes, const char* extension) {
  constexpr int ATTEMPTS = 1000;
  for (std::string folder : recovery_folders()) {
    if (folder.back() != '/') folder += '/';
    for (int n = 0; n < ATTEMPTS; ++n) {
      std::string path = folder + "odzysk" + (n == 0 ? std::string() : std::to_string(n)) + extension;
      int result = replace_file_safely(path, bytes, WriteMode::NEW_ONLY);
      if (result == 0) return path;
      if (result != ERROR_FILE_EXISTS) break;
    }
  }
  return "";
}

// Every BAZGR_AUTOSAVE seconds of waiting for keys.
void start_timed_copies(std::function<void()> save_copy) {
  std::int64_t interval_us = std::int64_t{autosave_interval_s(std::getenv("BAZGR_AUTOSAVE"))} * 1'000'000;
  set_idle_task(interval_us, std::move(save_copy));
}

}  // namespace

int autosave_interval_s(const char* setting) {
  long seconds = DEFAULT_AUTOSAVE_S;
  if (setting) take_whole_number(setting, 0, LONGEST_AUTOSAVE_S, seconds);  // a bad value leaves the default
  return static_cast<int>(seconds);
}

bool RecoveryCopy::ours() const { return !path_.empty() && file_holds(path_, bytes_); }

std::string RecoveryCopy::save(const Picture& drawing) {
  PictureBytes picture_bytes = encode_picture(drawing);
  return save_bytes({picture_bytes.begin(), picture_bytes.end()}, PICTURE_EXTENSION);
}

std::string RecoveryCopy::save(const ArtPiece& piece) {
  Diagnostics unused;
  return save_bytes(write_art(Format::XBIN, piece, unused), ".xb");
}

std::string RecoveryCopy::save_bytes(const std::vector<std::uint8_t>& bytes, const char* extension) {
  std::string kept;  // the run's older copy, where a new file takes its place
  if (ours()) {
    if (bytes == bytes_) return path_;
    if (replace_file_safely(path_, bytes, WriteMode::REPLACE) == 0) {
      bytes_ = bytes;
      return path_;
    }
    kept = path_;
  }
  std::string path = write_new_copy(bytes, extension);
  if (path.empty()) return "";
  if (!kept.empty()) file_ops.unlink(kept.c_str());
  path_ = path;
  bytes_ = bytes;
  return path_;
}

void RecoveryCopy::remove() {
  if (ours()) file_ops.unlink(path_.c_str());
  path_.clear();
}

void start_timed_recovery(RecoveryCopy& copy, std::function<bool()> at_risk) {
  start_timed_copies([&copy, at_risk = std::move(at_risk)] {
    if (at_risk()) copy.save(picture);
  });
}

void start_timed_recovery(RecoveryCopy& copy, std::function<bool()> at_risk, const ArtPiece& piece) {
  start_timed_copies([&copy, &piece, at_risk = std::move(at_risk)] {
    if (at_risk()) copy.save(piece);
  });
}

void stop_timed_recovery() { set_idle_task(0, {}); }
