// The picture file's records and reading and writing them (the programs
// work on the picture as a document: picture_document.h).
#pragma once
#include <cstdint>
#include <string>

#include "safe_file.h"

constexpr int PICTURE_COLUMNS = 53;
constexpr int PICTURE_ROWS = 22;
constexpr int PICTURE_RECORDS = PICTURE_COLUMNS * PICTURE_ROWS;
constexpr int RECORD_BYTES = 4;
constexpr int PICTURE_FILE_BYTES = PICTURE_RECORDS * RECORD_BYTES;
constexpr const char* PICTURE_EXTENSION = ".rsn";

constexpr std::uint16_t CLEAR_COLOUR = 0;
constexpr std::uint16_t CLEAR_GLYPH = 219;

struct Cell {
  std::uint16_t colour = 0;
  std::uint16_t glyph = 0;
  bool operator==(const Cell&) const = default;
};

struct Picture {
  Cell cells[PICTURE_COLUMNS][PICTURE_ROWS];
  // Column 1..53, row 1..22.
  Cell& at(int column, int row) { return cells[column - 1][row - 1]; }
  const Cell& at(int column, int row) const { return cells[column - 1][row - 1]; }
  bool operator==(const Picture&) const = default;
};

// A picture file opened for reading. Opening never waits (a FIFO with no
// writer), and anything but a regular file (a folder, a FIFO, a device) does
// not open: such a file is no picture.
struct OpenedPicture {
  int fd = -1;
  int error = 0;  // errno where it did not open
  bool not_a_file = false;
};
OpenedPicture open_picture(const std::string& path);
// Reads an opened picture file into `picture` and closes it; one that did
// not open, or any failure, ends the program as load_picture does.
void load_opened_picture(const OpenedPicture& file, const std::string& path, Picture& picture);

// Reads a picture file into `picture`; any failure ends the program, and a
// name that is no regular file ends it with error 5 at once. A file cut short
// leaves the records before its end read.
void load_picture(const std::string& path, Picture& picture);
// Like load_picture, but a file that does not open, or is not a regular
// file, only returns false.
bool try_load_picture(const std::string& path, Picture& picture);
// Whether anything at all has that name: a file of any kind, or a link.
bool name_exists(const std::string& path);
// Whether the name is a folder, or a link to one; a name that can't be looked
// at (too long, a loop of links) is none.
bool is_folder(const std::string& path);
// Writes the picture to path as replace_file_safely does; returns 0 or the
// error number of the failure.
int write_picture_file(const std::string& path, const Picture& picture, WriteMode mode = WriteMode::REPLACE);
// Writes the picture to name + ".rsn" as write_picture_file does.
int save_picture(const std::string& name, const Picture& picture);
