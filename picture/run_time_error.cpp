/*
 * Turns failures into the ProgramExit that ends the program. error_number maps an errno to the
 * program's own number, error_place names the routine and the file, and run_time_error joins both
 * into the message and throws.
 */
#include "run_time_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "program_exit.h"
#include "cp852.h"

void run_time_error(int number, const std::string& place, const std::string& notice) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", number);
  ProgramExit exit(number, "Runtime error " + std::string(text) + " at " + place + ".");
  exit.notice = notice;
  // Being an exception, it unwinds the callers, so their destructors run but plain descriptors
  // must be closed beforehand.
  throw exit;
}

namespace {

bool folder_exists(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  // A bare name lies in the current folder, taken as there; "/a" lies in "/".
  if (slash == std::string::npos) return true;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int error_number(int system_errno, const std::string& path) {
  switch (system_errno) {
    case ENOENT:
      return folder_exists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    default:  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY and all the rest
      return ERROR_ACCESS_DENIED;
  }
}

std::string shown_name(const std::string& path) {
  std::string shown;
  for (std::size_t pos = 0; pos < path.size();) {
    char32_t c;
    std::size_t length = decode_utf8(path, pos, c);
    // Each such character or bad sequence becomes one "?", so a line break in a name can't split
    // the message.
    bool control = c == UTF8_INVALID || c < 0x20 || (c >= 0x7F && c <= 0x9F);
    shown += control ? std::string("?") : path.substr(pos, length);
    pos += length;
  }
  return shown;
}

std::string error_place(const char* routine, const std::string& path) {
  return std::string(routine) + "(" + shown_name(path) + ")";
}
