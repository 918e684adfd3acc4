// The system calls picture files go through; tests put failing ones in their
// place to see every failure handled.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  // Like rename, but fails with EEXIST where `to` is there already.
  int (*rename_new)(const char* from, const char* to);
  int (*stat)(const char* path, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  int (*fstat)(int fd, struct stat* info);
  int (*access)(const char* path, int how);
  // Makes and opens a new file of a name from the pattern, its last
  // suffix_length characters kept and the six X's before them filled in.
  int (*mkostemps)(char* pattern, int suffix_length, int flags);
  int (*fchmod)(int fd, mode_t bits);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*unlink)(const char* path);
  char* (*realpath)(const char* path, char* resolved);
  mode_t (*umask)(mode_t mask);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* folder);
  int (*fstatat)(int folder_fd, const char* name, struct stat* info, int flags);
};

extern FileOps file_ops;
// The operating system's own calls.
FileOps system_file_ops();
