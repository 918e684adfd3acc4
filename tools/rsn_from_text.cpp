// Turns a picture's readable text source into a picture file.
//
// The source holds a "colours:" grid and an optional "shades:" grid, each of
// 22 lines of 53 characters ("#" lines before them are comments). Colours:
//   . black  b blue  g green  d dark grey  l light blue  c light cyan
//   r light red  m light magenta  y yellow  w white
// Shades: "#" or blank full block, ":" light, "+" medium, "%" dark shade.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "picture.h"

namespace {

int colour_of(char c) {
  switch (c) {
    case 'b': return 1;
    case 'g': return 2;
    case 'd': return 8;
    case 'l': return 9;
    case 'c': return 11;
    case 'r': return 12;
    case 'm': return 13;
    case 'y': return 14;
    case 'w': return 15;
    case '.': return 0;
    default: return -1;
  }
}

int glyph_of(char c) {
  switch (c) {
    case '#': case ' ': return 219;
    case ':': return 176;
    case '+': return 177;
    case '%': return 178;
    default: return -1;
  }
}

bool read_grid(std::vector<std::string>& lines, std::size_t& at, const char* title,
               std::vector<std::string>& grid) {
  while (at < lines.size() && (lines[at].empty() || lines[at][0] == '#')) ++at;
  if (at >= lines.size() || lines[at] != title) return false;
  ++at;
  for (int row = 0; row < PICTURE_ROWS && at < lines.size(); ++row, ++at) grid.push_back(lines[at]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rsn_from_text SOURCE.txt PICTURE\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t at = 0;
  std::vector<std::string> colours, shades;
  if (!read_grid(lines, at, "colours:", colours) || colours.size() != PICTURE_ROWS) {
    std::cerr << argv[1] << ": needs a colours: grid of " << PICTURE_ROWS << " lines\n";
    return 1;
  }
  read_grid(lines, at, "shades:", shades);
  Picture picture;
  for (int row = 1; row <= PICTURE_ROWS; ++row)
    for (int column = 1; column <= PICTURE_COLUMNS; ++column) {
      const std::string& colour_line = colours[row - 1];
      char c = column <= static_cast<int>(colour_line.size()) ? colour_line[column - 1] : '.';
      char s = ' ';
      if (row <= static_cast<int>(shades.size()) && column <= static_cast<int>(shades[row - 1].size()))
        s = shades[row - 1][column - 1];
      int colour = colour_of(c), glyph = glyph_of(s);
      if (colour < 0 || glyph < 0) {
        std::cerr << argv[1] << ": row " << row << ", column " << column << ": unknown '" << c
                  << "' or '" << s << "'\n";
        return 1;
      }
      picture.at(column, row) = {static_cast<std::uint16_t>(colour), static_cast<std::uint16_t>(glyph)};
    }
  if (int error = write_picture_file(argv[2], picture)) {
    std::cerr << argv[2] << ": cannot write (error " << error << ")\n";
    return 1;
  }
  return 0;
}
