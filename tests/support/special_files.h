// Files that are not regular files, for the tests of what the programs do
// with them.
#pragma once
#include <filesystem>
#include <vector>

// A FIFO with both its ends held open by the test, the bytes waiting in it:
// a program that opens it never blocks, and reads the bytes if it reads.
class FedFifo {
 public:
  FedFifo(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
  ~FedFifo();
  FedFifo(const FedFifo&) = delete;
  FedFifo& operator=(const FedFifo&) = delete;

 private:
  int reader_ = -1;
  int writer_ = -1;
};
