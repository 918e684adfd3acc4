#include "file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int system_rename_new(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
  // The page's file system has no renameat2; nothing else runs while the
  // program does, so looking first is as safe.
  if (::access(to, F_OK) == 0) {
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
  return {system_open, ::read,   ::write,      ::fsync,  ::close,  ::rename, system_rename_new, ::stat,
          ::lstat,     ::fstat,  ::access,     ::mkostemps, ::fchmod, ::fchown, ::unlink, ::realpath,
          ::umask,     ::opendir, ::readdir, ::fstatat};
}

FileOps file_ops = system_file_ops();
