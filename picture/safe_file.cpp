#include "safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "file_ops.h"
#include "run_time_error.h"

namespace {

constexpr char TEMPORARY_SUFFIX[] = ".tmp";

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Through a link the file it points to is replaced, not the link.
std::string file_behind(const std::string& path) {
  char* real = file_ops.realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  std::free(real);
  return target;
}

void sync_folder(const std::string& folder) {
  int fd = file_ops.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  file_ops.fsync(fd);
  file_ops.close(fd);
}

// For a folder that takes no new file: the old file written over from its
// start, never cut short first, so a failure part way leaves a whole-sized file.
int write_in_place(const std::string& target, std::span<const std::uint8_t> bytes) {
  int fd = file_ops.open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return error_number(errno, target);
  struct stat info;
  if (file_ops.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file_ops.close(fd);
    return ERROR_ACCESS_DENIED;
  }
  bool ok = write_all(fd, bytes) && file_ops.fsync(fd) == 0;
  ok = file_ops.close(fd) == 0 && ok;
  return ok ? 0 : ERROR_SHORT_WRITE;
}

}  // namespace

int replace_file_safely(const std::string& path, std::span<const std::uint8_t> bytes, WriteMode mode) {
  std::string target = file_behind(path);
  struct stat old;
  bool replacing = file_ops.stat(target.c_str(), &old) == 0;
  if (replacing && mode == WriteMode::NEW_ONLY) return ERROR_FILE_EXISTS;
  mode_t bits;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return ERROR_ACCESS_DENIED;
    // A rename ignores the old file's own bits, and root passes access():
    // a file without any write bit is read-only for everyone here.
    if (file_ops.access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0) return ERROR_ACCESS_DENIED;
    bits = old.st_mode & 07777;
  } else {
    mode_t mask = file_ops.umask(0);
    file_ops.umask(mask);
    bits = 0666 & ~mask;
  }

  std::string folder = folder_of(target);
  // Hidden, and never ending in the picture's own extension.
  std::string temporary = folder + "/.bazgr-XXXXXX" + TEMPORARY_SUFFIX;
  int fd = file_ops.mkostemps(temporary.data(), sizeof TEMPORARY_SUFFIX - 1, O_CLOEXEC);
  if (fd < 0) return replacing ? write_in_place(target, bytes) : error_number(errno, target);
  if (replacing) {
    // The old owner where we may give it; elsewhere the copy stays ours.
    [[maybe_unused]] int owner_kept = file_ops.fchown(fd, old.st_uid, old.st_gid);
  }
  bool ok = write_all(fd, bytes) && file_ops.fchmod(fd, bits) == 0 && file_ops.fsync(fd) == 0;
  ok = file_ops.close(fd) == 0 && ok;
  if (!ok) {
    file_ops.unlink(temporary.c_str());
    return ERROR_SHORT_WRITE;
  }
  auto rename = mode == WriteMode::REPLACE ? file_ops.rename : file_ops.rename_new;
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int number = errno == EEXIST ? ERROR_FILE_EXISTS : error_number(errno, target);
    file_ops.unlink(temporary.c_str());
    return number;
  }
  sync_folder(folder);
  return 0;
}

WholeFile read_whole_file(int fd) {
  WholeFile file;
  std::vector<std::uint8_t> block(1 << 16);
  for (;;) {
    ssize_t count = file_ops.read(fd, block.data(), block.size());
    if (count == 0) return file;
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      file.error = errno;
      return file;
    }
    if (file.bytes.size() + static_cast<std::size_t>(count) > LARGEST_INPUT_FILE) {
      file.too_large = true;
      return file;
    }
    file.bytes.insert(file.bytes.end(), block.begin(), block.begin() + count);
  }
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t count = file_ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count == 0) errno = ENOSPC;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}
