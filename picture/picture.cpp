/*
 * Opens picture files, reads their records into a Picture and passes encoded pictures on to be
 * written. Loading takes two steps: open_picture gives a descriptor or an error, then
 * read_picture_records reads, decodes and closes. try_load_picture returns false only for a failed
 * open; a failure in the reading ends the program there too.
 */
#include "picture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "file_ops.h"
#include "picture_codec.h"
#include "run_time_error.h"

namespace {

// Reads the records in file order into the picture; a file that ends early
// leaves the records before it in place.
void read_picture_records(int fd, const std::string& path, Picture& picture) {
  PictureBytes bytes;
  std::size_t have = 0;
  while (have < bytes.size()) {
    ssize_t count = file_ops.read(fd, bytes.data() + have, bytes.size() - have);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    have += static_cast<std::size_t>(count);
  }
  decode_picture(std::span(bytes).first(have), picture);
  bool complete = have == bytes.size();
  // Closed before either error is reported, as run_time_error does not return; a short read is
  // reported ahead of a failed close.
  bool closed = file_ops.close(fd) == 0;
  if (!complete) run_time_error(ERROR_SHORT_READ, error_place("load_picture", path));
  if (!closed) run_time_error(error_number(errno, path), error_place("load_picture", path));
}

}  // namespace

OpenedPicture open_picture(const std::string& path) {
  OpenedPicture file;
  file.fd = file_ops.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  struct stat info;
  if (file.fd < 0) {
    // Saved before stat, which may change errno. With no descriptor to ask, the kind of file has
    // to be looked up by name.
    file.error = errno;
    file.not_a_file = file_ops.stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    return file;
  }
  if (file_ops.fstat(file.fd, &info) != 0) {
    file.error = errno;
  } else {
    // The one way out with an open descriptor, which the caller then has to pass on for reading
    // and closing.
    if (S_ISREG(info.st_mode)) return file;
    file.not_a_file = true;
    // The calls succeeded, so errno holds no cause; EACCES stands in for one.
    file.error = EACCES;
  }
  file_ops.close(file.fd);
  file.fd = -1;
  return file;
}

void load_opened_picture(const OpenedPicture& file, const std::string& path, Picture& picture) {
  if (file.fd < 0)
    run_time_error(error_number(file.error, path), error_place("load_picture", path),
                   file.not_a_file ? shown_name(path) + " nie jest zwyk\u0142ym plikiem" : "");
  read_picture_records(file.fd, path, picture);
}

void load_picture(const std::string& path, Picture& picture) {
  load_opened_picture(open_picture(path), path, picture);
}

bool try_load_picture(const std::string& path, Picture& picture) {
  OpenedPicture file = open_picture(path);
  if (file.fd < 0) return false;
  read_picture_records(file.fd, path, picture);
  return true;
}

bool name_exists(const std::string& path) {
  struct stat info;
  // lstat looks at the link itself, so a link pointing nowhere still counts as a name taken.
  return file_ops.lstat(path.c_str(), &info) == 0;
}

bool is_folder(const std::string& path) {
  struct stat info;
  return file_ops.stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int write_picture_file(const std::string& path, const Picture& picture, WriteMode mode) {
  return replace_file_safely(path, encode_picture(picture), mode);
}

int save_picture(const std::string& name, const Picture& picture) {
  return write_picture_file(name + PICTURE_EXTENSION, picture);
}
