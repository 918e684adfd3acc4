/*
 * Fills the table of system calls that picture files go through, mostly with the C library's own
 * functions and with small wrappers where a signature or a platform needs one.
 */
#include "file_ops.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// open and openat take a variable argument list, so they don't fit the table's pointers; the
// wrappers always pass a mode.
int system_open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int system_openat(int folder_fd, const char* name, int flags, mode_t mode) {
  return ::openat(folder_fd, name, flags, mode);
}

int system_renameat_new(int from_folder, const char* from, int to_folder, const char* to) {
#ifdef __EMSCRIPTEN__
  // The page's file system has no renameat2; nothing else runs while the
  // program does, so looking first is as safe.
  struct stat info;
  if (::fstatat(to_folder, to, &info, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(from_folder, from, to_folder, to);
#else
  return renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
#endif
}

}  // namespace

FileOps system_file_ops() {
  // Filled by position: the order must be that of FileOps' members, and swapping two of one type,
  // such as stat and lstat, would still compile.
  return {system_open, system_openat, ::read,    ::write,    ::fsync,    ::close,   ::renameat,
          system_renameat_new,        ::stat,    ::lstat,    ::fstat,    ::faccessat, ::fchmod,
          ::fchown,    ::unlinkat,    ::flock,   ::realpath, ::umask,    ::opendir, ::readdir,
          ::fstatat};
}

FileOps file_ops = system_file_ops();
