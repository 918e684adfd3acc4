#include "safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>

#include "file_ops.h"
#include "run_time_error.h"

namespace {

constexpr char TEMPORARY_PREFIX[] = ".bazgr-";
constexpr char TEMPORARY_SUFFIX[] = ".tmp";
constexpr char TEMPORARY_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TEMPORARY_RANDOM_LETTERS = 6;
using TemporaryName = std::array<char, sizeof TEMPORARY_PREFIX + TEMPORARY_RANDOM_LETTERS + sizeof TEMPORARY_SUFFIX - 1>;
constexpr int TEMPORARY_ATTEMPTS = 100;
// A save takes far less; a temporary file untouched this long is left over.
constexpr time_t STALE_TEMPORARY_S = 60;

// Where the file of a path is: its folder and its name there.
struct Place {
  std::string folder, name;
};

Place place_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Through a link the file it points to is replaced, not the link.
std::string file_behind(const std::string& path) {
  char* real = file_ops.realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  std::free(real);
  return target;
}

// The folder, open: every later step names its files through this one
// descriptor. A folder that can't be read may still take files.
int open_folder(const std::string& folder) {
  int fd = file_ops.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
#ifdef O_PATH
  if (fd < 0 && errno == EACCES) fd = file_ops.open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
#endif
  return fd;
}

// The failure's program error number, errno left at its cause whatever the
// cleaning up after it did.
int failure(int number, int cause) {
  errno = cause;
  return number;
}

// A system call on path failed: its error number, errno kept.
int system_failure(const std::string& path) {
  int cause = errno;
  return failure(cause == EEXIST ? ERROR_FILE_EXISTS : error_number(cause, path), cause);
}

// Closes the folder on every way out of a save.
struct FolderHeld {
  int fd;
  ~FolderHeld() {
    int cause = errno;
    file_ops.close(fd);
    errno = cause;
  }
};

// The cause of a file that is there but is no regular file, or a link that
// took a file's place.
int not_a_file_cause(const struct stat& info) { return S_ISDIR(info.st_mode) ? EISDIR : EINVAL; }

bool is_temporary_name(std::string_view name) {
  std::string_view prefix = TEMPORARY_PREFIX, suffix = TEMPORARY_SUFFIX;
  if (name.size() != prefix.size() + TEMPORARY_RANDOM_LETTERS + suffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  std::string_view random = name.substr(prefix.size(), TEMPORARY_RANDOM_LETTERS);
  return random.find_first_not_of(TEMPORARY_LETTERS) == std::string_view::npos;
}

// A new hidden file in the folder, never ending in a picture's extension,
// held locked while it is written so that no tidying up takes it; its name,
// drawn from seed, in name. Async-signal-safe.
int make_temporary(int folder_fd, std::uint64_t seed, TemporaryName& name) {
  constexpr std::size_t PREFIX = sizeof TEMPORARY_PREFIX - 1, LETTERS = sizeof TEMPORARY_LETTERS - 1;
  std::memcpy(name.data(), TEMPORARY_PREFIX, PREFIX);
  std::memcpy(name.data() + PREFIX + TEMPORARY_RANDOM_LETTERS, TEMPORARY_SUFFIX, sizeof TEMPORARY_SUFFIX);
  for (int attempt = 0; attempt < TEMPORARY_ATTEMPTS; ++attempt) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    std::uint64_t letters = seed >> 16;
    for (std::size_t i = 0; i < TEMPORARY_RANDOM_LETTERS; ++i, letters /= LETTERS)
      name[PREFIX + i] = TEMPORARY_LETTERS[letters % LETTERS];
    int fd = file_ops.openat(folder_fd, name.data(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      [[maybe_unused]] int locked = file_ops.flock(fd, LOCK_EX | LOCK_NB);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Closes a file written; true where the writing and the close went well,
// errno else at the first failure's cause.
bool closed_after(int fd, bool written) {
  int cause = errno;
  bool closed = file_ops.close(fd) == 0;
  if (!written) errno = cause;
  return written && closed;
}

// For a folder that takes no new file: the old file written over from its
// start, never cut short first, so a failure part way leaves a whole-sized
// file. Never through a link that took the file's place.
int write_in_place(int folder_fd, const Place& target, const std::string& path, std::span<const std::uint8_t> bytes) {
  int fd = file_ops.openat(folder_fd, target.name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return errno == ELOOP ? failure(ERROR_ACCESS_DENIED, EINVAL) : system_failure(path);
  struct stat info;
  if (file_ops.fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    file_ops.close(fd);
    return failure(ERROR_ACCESS_DENIED, EINVAL);
  }
  bool written = write_all(fd, bytes) && file_ops.fsync(fd) == 0;
  return closed_after(fd, written) ? 0 : failure(ERROR_SHORT_WRITE, errno);
}

}  // namespace

int replace_file_safely(const std::string& path, std::span<const std::uint8_t> bytes, WriteMode mode) {
  std::string target_path = file_behind(path);
  Place target = place_of(target_path);
  int folder_fd = open_folder(target.folder);
  if (folder_fd < 0) return system_failure(target_path);
  FolderHeld folder{folder_fd};

  struct stat old;
  bool replacing = file_ops.fstatat(folder_fd, target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && mode == WriteMode::NEW_ONLY) return failure(ERROR_FILE_EXISTS, EEXIST);
  mode_t bits;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return failure(ERROR_ACCESS_DENIED, not_a_file_cause(old));
    // A rename ignores the old file's own bits, and root passes access():
    // a file without any write bit is read-only for everyone here.
    if (file_ops.faccessat(folder_fd, target.name.c_str(), W_OK, 0) != 0 || (old.st_mode & 0222) == 0)
      return failure(ERROR_ACCESS_DENIED, EACCES);
    bits = old.st_mode & 07777;
  } else {
    mode_t mask = file_ops.umask(0);
    file_ops.umask(mask);
    bits = 0666 & ~mask;
  }

  std::random_device source;
  std::uint64_t seed = (std::uint64_t{source()} << 32) | source();
  switch (write_by_temporary(folder_fd, target.name.c_str(), bytes, mode, bits, replacing ? &old : nullptr, seed)) {
    case Written::WHOLE:
      return 0;
    case Written::NO_TEMPORARY:
      if (replacing) return write_in_place(folder_fd, target, target_path, bytes);
      return system_failure(target_path);
    case Written::NOT_WHOLE:
      return failure(ERROR_SHORT_WRITE, errno);
    case Written::NOT_RENAMED:
      break;
  }
  return system_failure(target_path);
}

Written write_by_temporary(int folder_fd, const char* name, std::span<const std::uint8_t> bytes, WriteMode mode,
                           mode_t bits, const struct stat* owner, std::uint64_t seed) {
  TemporaryName temporary;
  int fd = make_temporary(folder_fd, seed, temporary);
  if (fd < 0) return Written::NO_TEMPORARY;
  if (owner) {
    // The old owner where we may give it; elsewhere the copy stays ours.
    [[maybe_unused]] int owner_kept = file_ops.fchown(fd, owner->st_uid, owner->st_gid);
  }
  bool written = write_all(fd, bytes) && file_ops.fchmod(fd, bits) == 0 && file_ops.fsync(fd) == 0;
  if (!closed_after(fd, written)) {
    int cause = errno;
    file_ops.unlinkat(folder_fd, temporary.data(), 0);
    errno = cause;
    return Written::NOT_WHOLE;
  }
  auto rename = mode == WriteMode::REPLACE ? file_ops.renameat : file_ops.renameat_new;
  if (rename(folder_fd, temporary.data(), folder_fd, name) != 0) {
    int cause = errno;
    file_ops.unlinkat(folder_fd, temporary.data(), 0);
    errno = cause;
    return Written::NOT_RENAMED;
  }
  file_ops.fsync(folder_fd);
  return Written::WHOLE;
}

int remove_stale_temporary_files(const std::string& folder) {
  int removed = 0;
  DIR* listing = file_ops.opendir(folder.c_str());
  if (!listing) return removed;
  int folder_fd = dirfd(listing);
  time_t now = time(nullptr);
  while (dirent* entry = file_ops.readdir(listing)) {
    if (!is_temporary_name(entry->d_name)) continue;
    struct stat info;
    if (file_ops.fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || now - info.st_mtime < STALE_TEMPORARY_S)
      continue;
    int fd = file_ops.openat(folder_fd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) continue;
    // A save under way holds its file locked.
    if (file_ops.flock(fd, LOCK_EX | LOCK_NB) == 0 && file_ops.unlinkat(folder_fd, entry->d_name, 0) == 0) ++removed;
    file_ops.close(fd);
  }
  closedir(listing);
  return removed;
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
