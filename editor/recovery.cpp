/*
 * Keeps a drawing's recovery copy on disk by two routes. In ordinary running, an idle task calls
 * save, which encodes the drawing, replaces the run's own file or takes a free name, and remembers
 * the path, bytes, device and inode that ours() later checks before the file is replaced or
 * removed. For a crash, start_timed_recovery fills one global record, from which the fault handler
 * writes the drawing using fixed buffers. Both routes hold on to the caller's copy and drawing
 * without owning them, so stop_timed_recovery has to run before either is destroyed.
 */
#include "recovery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "file_ops.h"
#include "picture.h"
#include "picture_codec.h"
#include "picture_document.h"
#include "run_time_error.h"
#include "safe_file.h"

namespace {

// Whether path is the regular file device and inode name, holding exactly bytes.
bool file_holds(const std::string& path, dev_t device, ino_t inode, const std::vector<std::uint8_t>& bytes) {
  // O_NOFOLLOW refuses a symbolic link put under the name, and O_NONBLOCK keeps the open from
  // hanging where a pipe has been put there.
  int fd = file_ops.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat info;
  bool same = file_ops.fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == device &&
              info.st_ino == inode && static_cast<std::size_t>(info.st_size) == bytes.size();
  std::vector<std::uint8_t> held(bytes.size());
  // A read may return fewer bytes than asked, so it repeats until the buffer is full. An
  // interrupted read is retried; an error, or an end of file before the expected size, counts as a
  // different file.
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
  // Gives one to three folders, none an empty string, though the same folder may appear twice. The
  // current folder is left out where getcwd fails, and an empty HOME or TMPDIR counts as unset.
  std::vector<std::string> folders;
  char here[PATH_MAX];
  if (getcwd(here, sizeof here)) folders.push_back(here);
  const char* home = std::getenv("HOME");
  if (home && *home) folders.push_back(home);
  const char* temporary = std::getenv("TMPDIR");
  folders.push_back(temporary && *temporary ? temporary : "/tmp");
  return folders;
}

constexpr const char* ART_COPY_EXTENSION = ".xb";

// odzysk.rsn, odzysk1.rsn, odzysk2.rsn, ... (.xb for art)
std::string copy_name(int n, const char* extension) {
  return "odzysk" + (n == 0 ? std::string() : std::to_string(n)) + extension;
}

// Accepts just the numbering copy_name makes: odzysk.rsn and odzysk12.rsn pass, odzysk0.rsn and
// odzysk07.rsn do not. The size test comes before the subtraction below, which would otherwise
// wrap round.
bool is_recovery_copy_name(std::string_view name) {
  std::string_view stem = "odzysk", extension = PICTURE_EXTENSION;
  if (!name.starts_with(stem) || !name.ends_with(extension) || name.size() < stem.size() + extension.size())
    return false;
  std::string_view number = name.substr(stem.size(), name.size() - stem.size() - extension.size());
  return number.empty() || (number[0] != '0' && number.find_first_not_of("0123456789") == std::string_view::npos);
}

// A path as the shell takes it back: quoted where it holds anything but
// letters, digits and a few marks.
std::string shell_word(const std::string& path) {
  if (path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+,@%") ==
      std::string::npos)
    return path;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A new file under the first free name; its path, or "".
std::string write_new_copy(const std::vector<std::uint8_t>& bytes, const char* extension) {
  constexpr int ATTEMPTS = 1000;
  for (std::string folder : recovery_folders()) {
    if (folder.back() != '/') folder += '/';
    for (int n = 0; n < ATTEMPTS; ++n) {
      std::string path = folder + copy_name(n, extension);
      int result = replace_file_safely(path, bytes, WriteMode::NEW_ONLY);
      if (result == 0) return path;
      // Only a taken name is worth another number; any other failure would meet the next name too,
      // so the next folder is tried.
      if (result != ERROR_FILE_EXISTS) break;
    }
  }
  return "";
}

}  // namespace

// Starting from the default makes a null setting and a bad one end alike, at 30. The upper limit
// of 86,400 fits an int.
int autosave_interval_s(const char* setting) {
  long seconds = DEFAULT_AUTOSAVE_S;
  if (setting) take_whole_number(setting, 0, LONGEST_AUTOSAVE_S, seconds);  // a bad value leaves the default
  return static_cast<int>(seconds);
}

bool RecoveryCopy::ours() const { return !path_.empty() && file_holds(path_, device_, inode_, bytes_); }

std::string RecoveryCopy::save(const ArtPiece& drawing) {
  std::vector<std::uint8_t> bytes;
  if (art_) {
    Diagnostics unused;
    bytes = write_art(Format::XBIN, drawing, unused);
  } else {
    PictureBytes picture_bytes = encode_picture(picture_of_document(drawing));
    bytes.assign(picture_bytes.begin(), picture_bytes.end());
  }
  std::string kept;  // the run's older copy, where a new file takes its place
  std::string path;
  if (ours()) {
    if (bytes == bytes_) return path_;
    // Where the replacement fails, path stays empty and a new name is tried below, with the older
    // file remembered in kept.
    if (replace_file_safely(path_, bytes, WriteMode::REPLACE) == 0) path = path_;
    kept = path_;
  }
  if (path.empty()) path = write_new_copy(bytes, art_ ? ART_COPY_EXTENSION : PICTURE_EXTENSION);
  struct stat info;
  // Where the copy just written can't be looked at, no file is taken for it.
  if (path.empty() || file_ops.lstat(path.c_str(), &info) != 0) return "";
  // The older copy goes only once the new one is written and looked at, so a failure before this
  // leaves it in place. Where the file was replaced under its own name, kept equals path and
  // nothing is removed.
  if (!kept.empty() && kept != path) file_ops.unlinkat(AT_FDCWD, kept.c_str(), 0);
  path_ = path;
  bytes_ = bytes;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  return path_;
}

// Files are compared by device and inode, not by name, and stat follows links, so a saved path
// that reaches the copy by another name still spares it.
void RecoveryCopy::remove(const std::string& saved) {
  struct stat info;
  bool saved_over = !saved.empty() && file_ops.stat(saved.c_str(), &info) == 0 && info.st_dev == device_ &&
                    info.st_ino == inode_;
  if (!saved_over && ours()) file_ops.unlinkat(AT_FDCWD, path_.c_str(), 0);
  path_.clear();
}

// With no path, ours() is false, so the next save goes to write_new_copy, which passes over the
// name this file still holds.
void RecoveryCopy::keep() { path_.clear(); }

std::string old_recovery_copies_notice() {
  constexpr time_t WEEK_S = 7 * 24 * 60 * 60;
  time_t now = time(nullptr);
  std::set<std::string> folders;
  std::string removal;
  for (const std::string& folder : recovery_folders()) {
    char* real = file_ops.realpath(folder.c_str(), nullptr);
    if (!real) continue;
    std::string canonical = real;
    std::free(real);
    // Two of the folders may be one, as when the editor is started in the home folder; the
    // resolved path lets each be listed once.
    if (!folders.insert(canonical).second) continue;
    DIR* listing = file_ops.opendir(canonical.c_str());
    if (!listing) continue;
    std::vector<std::string> names;
    while (dirent* entry = file_ops.readdir(listing)) {
      struct stat info;
      if (is_recovery_copy_name(entry->d_name) &&
          file_ops.fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(info.st_mode) && now - info.st_mtime > WEEK_S)
        names.push_back(entry->d_name);
    }
    closedir(listing);
    // readdir gives names in no set order; sorting keeps the notice the same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      removal += " " + shell_word(shown_name((canonical == "/" ? "" : canonical) + "/" + name));
  }
  if (removal.empty()) return "";
  return "kopie odzysku starsze ni\u017c tydzie\u0144; niepotrzebne usu\u0144 poleceniem: rm" + removal;
}

namespace {

// What the handler of a fault signal needs, made ready while a drawing lasts:
// after a fault only async-signal-safe calls may follow, and a handler has no
// way to the editor's state but a record of its own.
struct FaultCopy {
  volatile std::sig_atomic_t armed = 0;
  const RecoveryCopy* copy = nullptr;
  const ArtPiece* drawing = nullptr;
  std::function<bool()> at_risk;
  // One slot for each folder recovery_folders can return; a fourth folder there would need a
  // larger array here.
  std::array<std::array<char, PATH_MAX>, 3> folders{};
  std::size_t folder_count = 0;
};
FaultCopy fault_copy;

// Text appended to a buffer of fixed size, cut where it is full. Async-signal-safe.
struct FixedText {
  std::array<char, 2 * PATH_MAX> text{};
  std::size_t length = 0;

  FixedText& operator<<(const char* more) {
    // One byte is kept back for the closing null, so the text stays a valid C string even when
    // cut.
    for (; *more && length + 1 < text.size(); ++more) text[length++] = *more;
    text[length] = 0;
    return *this;
  }
  FixedText& operator<<(unsigned number) {
    char digits[12];
    std::size_t count = 0;
    // Digits come out lowest first, so 507 is gathered as 7, 0, 5 and then reversed. The do loop
    // lets 0 give one digit.
    do digits[count++] = static_cast<char>('0' + number % 10);
    while ((number /= 10) != 0);
    char reversed[12];
    for (std::size_t i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = 0;
    return *this << reversed;
  }
};

// Async-signal-safe: the folder opened and the bytes written to name there.
Written write_in_folder(const char* folder, const char* name, const PictureBytes& bytes, WriteMode mode) {
  int folder_fd = file_ops.open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder_fd < 0) return Written::NO_TEMPORARY;
  // The umask can be read only by setting it, so it is put back at once. A mask of 022 then gives
  // the file mode 0644.
  mode_t mask = file_ops.umask(0);
  file_ops.umask(mask);
  Written written = write_by_temporary(folder_fd, name, bytes, mode, 0666 & ~mask, nullptr,
                                       static_cast<std::uint64_t>(getpid()));
  file_ops.close(folder_fd);
  return written;
}

}  // namespace

void write_recovery_copy_at_fault() {
  // armed is tested first because the pointers and at_risk are unset until a drawing has started.
  if (!fault_copy.armed || fault_copy.copy->art_ || !fault_copy.at_risk()) return;
  const RecoveryCopy& copy = *fault_copy.copy;
  PictureBytes bytes = encode_picture(picture_of_document(*fault_copy.drawing));
  FixedText path;
  bool kept = false;
  if (copy.ours()) {
    path << copy.path_.c_str();
    char* slash = std::strrchr(path.text.data(), '/');
    if (slash) {
      *slash = 0;
      // The path is split in place at its last slash, which is put back afterwards for the notice.
      // For a copy directly in the root, such as /odzysk.rsn, the folder part would be empty, so
      // "/" is passed instead.
      kept = write_in_folder(slash == path.text.data() ? "/" : path.text.data(), slash + 1, bytes,
                             WriteMode::REPLACE) == Written::WHOLE;
      *slash = '/';
    }
  }
  // Reached with kept still false when the run has no copy of its own or replacing it failed. As
  // in write_new_copy, a taken name leads to the next number and any other failure to the next
  // folder.
  for (std::size_t f = 0; f < fault_copy.folder_count && !kept; ++f) {
    constexpr unsigned ATTEMPTS = 1000;
    for (unsigned n = 0; n < ATTEMPTS && !kept; ++n) {
      FixedText name;
      name << "odzysk";
      if (n > 0) name << n;
      name << PICTURE_EXTENSION;
      Written written = write_in_folder(fault_copy.folders[f].data(), name.text.data(), bytes, WriteMode::NEW_ONLY);
      if (written == Written::WHOLE) {
        // path may still hold the own copy that could not be replaced, so it is emptied before the
        // new name goes in.
        path = {};
        path << fault_copy.folders[f].data() << "/" << name.text.data();
        kept = true;
      } else if (written != Written::NOT_RENAMED || errno != EEXIST) {
        break;
      }
    }
  }
  FixedText notice;
  notice << "bazgr: " << (kept ? KEPT_NOTICE : NOT_KEPT_NOTICE);
  if (kept) {
    // Control characters of the name stay off the terminal.
    for (std::size_t i = 0; i < path.length; ++i)
      if (static_cast<unsigned char>(path.text[i]) < 32 || path.text[i] == 127) path.text[i] = '?';
    notice << path.text.data();
  }
  notice << "\n";
  [[maybe_unused]] ssize_t told = write(STDERR_FILENO, notice.text.data(), notice.length);
}

void start_timed_recovery(RecoveryCopy& copy, const ArtPiece& drawing, std::function<bool()> at_risk) {
  // Disarmed while the record is filled and armed again at the end, so that a handler running in
  // between finds 0 and returns.
  fault_copy.armed = 0;
  fault_copy.copy = &copy;
  fault_copy.drawing = &drawing;
  // Copied here, since the idle task below moves the parameter away.
  fault_copy.at_risk = at_risk;
  fault_copy.folder_count = 0;
  for (std::string folder : recovery_folders()) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // A path of PATH_MAX characters or more would leave no room for its closing null in the slot,
    // so that folder is skipped.
    if (folder.size() >= PATH_MAX) continue;
    std::memcpy(fault_copy.folders[fault_copy.folder_count++].data(), folder.c_str(), folder.size() + 1);
  }
  fault_copy.armed = 1;
  // Microseconds need 64 bits: a day is 86,400,000,000. An interval of 0 still leaves the fault
  // handler armed.
  std::int64_t interval_us = std::int64_t{autosave_interval_s(std::getenv("BAZGR_AUTOSAVE"))} * 1'000'000;
  set_idle_task(interval_us, [&copy, &drawing, at_risk = std::move(at_risk)] {
    if (at_risk()) copy.save(drawing);
  });
}

// Ends both routes and drops the references the idle task held. The copy on disk is untouched;
// remove or keep decides what becomes of it.
void stop_timed_recovery() {
  fault_copy.armed = 0;
  set_idle_task(0, {});
}
