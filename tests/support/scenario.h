// Running programs on the scripted face in a folder of their own, and
// reading what they left on screen and on disk.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"
#include "picture.h"
#include "picture_document.h"
#include "picture_screen.h"
#include "script_face.h"

// Each test runs in a fresh temporary folder, removed afterwards; system calls
// a test made fail through the file-operations table are the real ones again.
class InTemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path folder;

 private:
  std::filesystem::path previous_;
};

// The text of screen row `row` from column `from` for `length` cells, as codes.
std::string screen_text(int column, int row, int length);
std::uint8_t attr_at(int column, int row);
std::uint8_t code_at(int column, int row);

// The path of the file or folder an open descriptor stands for.
std::string path_of_descriptor(int fd);

// Picture files written by hand.
std::vector<unsigned char> picture_bytes(const Picture& p);
void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> read_bytes(const std::filesystem::path& path);
// A picture whose every cell differs, from a seed.
Picture patterned_picture(int seed);
// A picture of cleared cells only, as a new drawing starts.
Picture cleared_picture();

// A table case's words as the name of its test: letters and digits kept,
// anything else an underscore.
std::string test_name(std::string_view words);
