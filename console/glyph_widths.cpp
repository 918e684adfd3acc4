/*
 * Builds one probe for a list of glyphs and turns the terminal's replies into widths. Taking and
 * counting reports share one parser, and replies match glyphs by order alone, so columns must be
 * gathered in probe order.
 */
#include "glyph_widths.h"

#include <algorithm>

namespace {

// Capping after each digit keeps value * 10 from overflowing on a long run of digits.
constexpr int LARGEST_COLUMN = 9999;

// The length of the cursor position report at pos, and its column; 0 where
// none starts there.
std::size_t cursor_report_at(std::string_view bytes, std::size_t pos, int& column) {
  if (bytes.substr(pos, 2) != "\033[") return 0;
  std::size_t i = pos + 2;
  int fields = 0;
  for (;;) {
    int value = 0;
    std::size_t digits = 0;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++digits)
      value = std::min(value * 10 + (bytes[i] - '0'), LARGEST_COLUMN);
    // A report cut off by the end of the bytes counts as none.
    if (digits == 0 || i == bytes.size()) return 0;
    ++fields;
    column = value;
    // ESC [12;5R gives length 7 and column 5, the last field read.
    if (fields == 2) return bytes[i] == 'R' ? i + 1 - pos : 0;
    if (bytes[i++] != ';') return 0;
  }
}

}  // namespace

std::string glyph_width_probe(const std::vector<std::string>& glyphs, const std::string& ask_position) {
  std::string probe;
  for (const std::string& glyph : glyphs) probe += "\r" + glyph + ask_position;
  return probe;
}

std::string take_cursor_reports(std::string_view bytes, std::vector<int>& columns) {
  std::string typed;
  for (std::size_t pos = 0; pos < bytes.size();) {
    int column = 0;
    if (std::size_t length = cursor_report_at(bytes, pos, column)) {
      columns.push_back(column);
      pos += length;
    } else {
      // Moves on one byte only, so a report right after a stray Esc is still found.
      typed += bytes[pos++];
    }
  }
  return typed;
}

std::size_t count_cursor_reports(std::string_view bytes) {
  std::vector<int> columns;
  take_cursor_reports(bytes, columns);
  return columns.size();
}

std::vector<int> widths_from_columns(const std::vector<int>& columns, std::size_t count) {
  std::vector<int> widths(count, GLYPH_WIDTH_UNKNOWN);
  // Columns count from 1: a cursor at column 3 means width 2.
  for (std::size_t i = 0; i < count && i < columns.size(); ++i) widths[i] = columns[i] - 1;
  return widths;
}
