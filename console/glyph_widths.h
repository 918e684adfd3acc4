// How many cells a terminal draws a glyph across, as the terminal itself
// tells: each glyph is written at the start of a row and the terminal is asked
// where its cursor went (a cursor position report, ESC [ row ; column R).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

constexpr int GLYPH_WIDTH_UNKNOWN = -1;

// The bytes that ask for each glyph's width in turn: a carriage return, the
// glyph, and ask_position (terminfo's u7, ESC [ 6 n).
std::string glyph_width_probe(const std::vector<std::string>& glyphs, const std::string& ask_position);
// The columns of the whole cursor position reports among the bytes, in order;
// returns the other bytes, which were typed.
std::string take_cursor_reports(std::string_view bytes, std::vector<int>& columns);
// The complete cursor position reports among the bytes.
std::size_t count_cursor_reports(std::string_view bytes);
// The widths of count glyphs from the columns reported after each; those no
// report came for are unknown.
std::vector<int> widths_from_columns(const std::vector<int>& columns, std::size_t count);
