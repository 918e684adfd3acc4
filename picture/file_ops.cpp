#include "file_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int system_rename_new(const char* from, const char* to) {
  return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

}  // namespace

FileOps system_file_ops() {
  return {system_open, ::read,   ::write,      ::fsync,  ::close,  ::rename, system_rename_new, ::stat,
          ::lstat,     ::fstat,  ::access,     ::mkostemps, ::fchmod, ::fchown, ::unlink};
}

FileOps file_ops = system_file_ops();
