#include "picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "console.h"
#include "file_ops.h"
#include "run_time_error.h"

Picture picture;

namespace {

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int system_rename_new(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
  // The page's file system has no renameat2; nothing else runs while the
  // program does, so looking first is as safe.
  if (access(to, F_OK) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
#else
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#endif
}

}  // namespace

FileOps system_file_ops() {
  return {system_open, ::read, ::write, ::fsync, ::close, ::rename, system_rename_new};
}

FileOps file_ops = system_file_ops();

void clear_picture() {
  for (auto& column : picture.cells)
    for (Cell& cell : column) cell = {CLEAR_COLOUR, CLEAR_GLYPH};
}

void set_cell(int column, int row, std::uint16_t colour, std::uint16_t glyph) {
  picture.at(column, row) = {colour, glyph};
}

namespace {

// Opens a picture file for reading; -1 with errno set when it does not open.
// A folder opens on this system but is no file to read.
int open_picture_file(const std::string& path) {
  int fd = file_ops.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    file_ops.close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

// Reads the records in file order into the picture, each one as it comes; a
// file that ends early leaves the records before it in place.
void read_picture_records(int fd, const std::string& path) {
  unsigned char bytes[PICTURE_FILE_BYTES];
  std::size_t have = 0;
  while (have < sizeof bytes) {
    ssize_t count = file_ops.read(fd, bytes + have, sizeof bytes - have);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    have += static_cast<std::size_t>(count);
  }
  for (std::size_t record = 0; record < have / RECORD_BYTES; ++record) {
    const unsigned char* r = bytes + record * RECORD_BYTES;
    picture.at(record % PICTURE_COLUMNS + 1, record / PICTURE_COLUMNS + 1) = {
        static_cast<std::uint16_t>(r[0] | r[1] << 8), static_cast<std::uint16_t>(r[2] | r[3] << 8)};
  }
  bool complete = have == sizeof bytes;
  bool closed = file_ops.close(fd) == 0;
  if (!complete) run_time_error(ERROR_SHORT_READ, error_place("load_picture", path));
  if (!closed) run_time_error(error_number(errno, path), error_place("load_picture", path));
}

std::string folder_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the target that is hidden and never ends in ".rsn".
std::string temporary_name(const std::string& folder) {
  static std::mt19937 random{std::random_device{}()};
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = folder + "/.bazgr-";
  for (int i = 0; i < 10; ++i) name += LETTERS[random() % (sizeof LETTERS - 1)];
  return name + ".tmp";
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void load_picture(const std::string& path) {
  int fd = open_picture_file(path);
  if (fd < 0) run_time_error(error_number(errno, path), error_place("load_picture", path));
  read_picture_records(fd, path);
}

bool try_load_picture(const std::string& path) {
  int fd = open_picture_file(path);
  if (fd < 0) return false;
  read_picture_records(fd, path);
  return true;
}

bool picture_file_opens(const std::string& path) {
  int fd = open_picture_file(path);
  if (fd < 0) return false;
  file_ops.close(fd);
  return true;
}

int write_picture_file(const std::string& path, WriteMode mode) {
  // Through a link the file it points to is replaced, not the link.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  mode_t bits;
  struct stat old;
  bool replacing = stat(target.c_str(), &old) == 0;
  if (replacing && mode == WriteMode::NEW_ONLY) return ERROR_FILE_EXISTS;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return ERROR_ACCESS_DENIED;
    // A rename ignores the old file's own bits, and root passes access():
    // a file without any write bit is read-only for everyone here.
    if (access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0) return ERROR_ACCESS_DENIED;
    bits = old.st_mode & 07777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    bits = 0666 & ~mask;
  }

  std::string folder = folder_of(target);
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporary_name(folder);
    fd = file_ops.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return error_number(errno, target);

  unsigned char bytes[PICTURE_FILE_BYTES];
  for (int record = 0; record < PICTURE_RECORDS; ++record) {
    const Cell& cell = picture.at(record % PICTURE_COLUMNS + 1, record / PICTURE_COLUMNS + 1);
    unsigned char* r = bytes + record * RECORD_BYTES;
    r[0] = cell.colour & 0xFF;
    r[1] = cell.colour >> 8;
    r[2] = cell.glyph & 0xFF;
    r[3] = cell.glyph >> 8;
  }
  std::size_t done = 0;
  while (done < sizeof bytes) {
    ssize_t count = file_ops.write(fd, bytes + done, sizeof bytes - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  if (replacing) {
    // The old owner where we may give it; elsewhere the copy stays ours.
    [[maybe_unused]] int owner_kept = fchown(fd, old.st_uid, old.st_gid);
  }
  bool ok = done == sizeof bytes && fchmod(fd, bits) == 0 && file_ops.fsync(fd) == 0;
  ok = file_ops.close(fd) == 0 && ok;
  if (!ok) {
    unlink(temporary.c_str());
    return ERROR_SHORT_WRITE;
  }
  auto rename = mode == WriteMode::REPLACE ? file_ops.rename : file_ops.rename_new;
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int number = errno == EEXIST ? ERROR_FILE_EXISTS : error_number(errno, target);
    unlink(temporary.c_str());
    return number;
  }
  sync_folder(folder);
  return 0;
}

int save_picture(const std::string& name) { return write_picture_file(name + PICTURE_EXTENSION); }

void render_picture(int offset, int delay) {
  for (int row = 1; row <= PICTURE_ROWS; ++row) {
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = picture.at(column, row);
      goto_xy(column + offset, row + 1);
      set_text_color(cell.colour & 0xFF);
      write_char(cell.glyph & 0xFF);
      delay_ms(delay);
    }
    write_line();
  }
}

void draw_frame() {
  auto border = [](std::uint8_t left, std::uint8_t middle, std::uint8_t right) {
    write_char(left);
    write_run(23, 205);
    write_char(middle);
    write_run(53, 205);
    write_char(right);
    write_line();
  };
  set_text_color(7);
  border(201, 203, 187);
  for (int row = 0; row < PICTURE_ROWS; ++row) {
    write_char(186);
    write_line();
  }
  for (int column : {25, 79})
    for (int row = 2; row <= 23; ++row) {
      goto_xy(column, row);
      write_char(186);
    }
  goto_xy(1, 24);
  border(200, 202, 188);
}
