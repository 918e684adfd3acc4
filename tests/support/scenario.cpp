/*
 * Gives tests a folder of their own, ways to read the screen and files, and pictures to start
 * from. The fixture moves the process into a new folder before each test and puts the folder and
 * the file operations back afterwards. Picture bytes are made here separately, so tests can
 * compare a saved file with them.
 */
#include "scenario.h"

#include <cctype>
#include <fstream>
#include <random>

#include "file_ops.h"

void InTemporaryFolder::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "bazgr-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X's in the string itself.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  folder = pattern;
  std::filesystem::current_path(folder);
}

void InTemporaryFolder::TearDown() {
  file_ops = system_file_ops();
  // The process leaves the folder before it is removed. The owner's rights are added back first,
  // since a test may have taken them away.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(folder, ignored);
}

std::string screen_text(int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(screen().cell(column + i, row).code);
  return text;
}

std::uint8_t attr_at(int column, int row) { return screen().cell(column, row).attr; }
std::uint8_t code_at(int column, int row) { return screen().cell(column, row).code; }

std::string path_of_descriptor(int fd) {
  std::error_code unknown;
  // Reads the link Linux keeps for each open descriptor; on failure the path is empty.
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), unknown).string();
}

std::vector<unsigned char> picture_bytes(const Picture& p) {
  std::vector<unsigned char> bytes;
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const Cell& cell = p.at(column, row);
      // The cells go row by row, though memory holds them by columns: four bytes each, colour
      // before glyph, low byte first.
      for (std::uint16_t word : {cell.colour, cell.glyph}) {
        bytes.push_back(word & 0xFF);
        bytes.push_back(word >> 8);
      }
    }
  return bytes;
}

void write_bytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string test_name(std::string_view words) {
  std::string name;
  // isalnum is undefined for negative values, which plain char can give for bytes above 127.
  for (char c : words) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

Picture cleared_picture() {
  Picture p;
  for (auto& column : p.cells)
    for (Cell& cell : column) cell = {CLEAR_COLOUR, CLEAR_GLYPH};
  return p;
}

Picture patterned_picture(int seed) {
  std::mt19937 random(seed);
  Picture p;
  for (auto& column : p.cells)
    for (Cell& cell : column) {
      // Ordinary colours and glyphs: none of the control codes.
      static constexpr std::uint16_t GLYPHS[] = {219, 176, 177, 178};
      // Braces are evaluated left to right, so the colour is drawn before the glyph and a seed
      // repeats its picture.
      cell = {static_cast<std::uint16_t>(random() % 16), GLYPHS[random() % 4]};
    }
  return p;
}
