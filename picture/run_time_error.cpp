#include "run_time_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "console.h"

void run_time_error(int number, const std::string& place) {
  char text[16];
  std::snprintf(text, sizeof text, "%03d", number);
  throw ProgramExit(number, "Runtime error " + std::string(text) + " at " + place + ".");
}

namespace {

bool folder_exists(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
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

std::string error_place(const char* routine, const std::string& path) {
  std::string place = std::string(routine) + "(";
  for (unsigned char c : path) place += c < 32 || c == 127 ? '?' : static_cast<char>(c);
  return place + ")";
}
