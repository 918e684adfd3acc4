// The system calls picture files go through; tests put failing ones in their
// place to see every failure handled.
#pragma once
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
};

extern FileOps file_ops;
// The operating system's own calls.
FileOps system_file_ops();
