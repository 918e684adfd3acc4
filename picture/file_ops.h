// The system calls picture files go through; tests put failing ones in their
// place to see every failure handled.
#pragma once
#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  // The *at calls name a file within a folder open as folder_fd, so that a
  // link put in the place of the folder's name later changes nothing.
  int (*openat)(int folder_fd, const char* name, int flags, mode_t mode);
  ssize_t (*read)(int fd, void* buffer, size_t count);
  ssize_t (*write)(int fd, const void* buffer, size_t count);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*renameat)(int from_folder, const char* from, int to_folder, const char* to);
  // Like renameat, but fails with EEXIST where `to` is there already.
  int (*renameat_new)(int from_folder, const char* from, int to_folder, const char* to);
  int (*stat)(const char* path, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  int (*fstat)(int fd, struct stat* info);
  int (*faccessat)(int folder_fd, const char* name, int how, int flags);
  int (*fchmod)(int fd, mode_t bits);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*unlinkat)(int folder_fd, const char* name, int flags);
  int (*flock)(int fd, int operation);
  char* (*realpath)(const char* path, char* resolved);
  mode_t (*umask)(mode_t mask);
  DIR* (*opendir)(const char* path);
  dirent* (*readdir)(DIR* folder);
  int (*fstatat)(int folder_fd, const char* name, struct stat* info, int flags);
};

extern FileOps file_ops;
// The operating system's own calls.
FileOps system_file_ops();
