/*
 * Builds a FIFO already holding bytes and keeps both its ends open until destruction.
 */
#include "special_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

FedFifo::FedFifo(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
  reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // The reader must be open first: a non-blocking open for writing fails on a FIFO nobody reads.
  writer_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  EXPECT_GE(writer_, 0);
  EXPECT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

FedFifo::~FedFifo() {
  close(writer_);
  close(reader_);
}
