#include "painter.h"

#include <algorithm>
#include <utility>

#include "cp852.h"

// Last: terminfo's capability names are macros.
#include <curses.h>
#include <term.h>
// Its macro for the terminfo number would hide Screen::columns().
#undef columns

namespace {

std::string* tputs_output = nullptr;

int append_to_output(int byte) {
  tputs_output->push_back(static_cast<char>(byte));
  return byte;
}

std::string with_parameters(const std::string& pattern, int a, int b = 0) {
  if (pattern.empty()) return "";
  const char* value = tiparm(pattern.c_str(), a, b);
  return value ? value : "";
}

// The colours as xterm-256color sets them, for a terminal that shows more
// colours than its entry says.
constexpr const char* ANSI_SETAF = "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr const char* ANSI_SETAB = "\033[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

}  // namespace

std::string terminfo_string(const char* name) {
  const char* value = tigetstr(name);
  if (!value || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

TerminalCapabilities terminfo_capabilities(ColourDepth depth) {
  TerminalCapabilities capabilities;
  capabilities.cup = terminfo_string("cup");
  capabilities.sgr0 = terminfo_string("sgr0");
  capabilities.setaf = terminfo_string("setaf");
  capabilities.setab = terminfo_string("setab");
  capabilities.bold = terminfo_string("bold");
  capabilities.blink = terminfo_string("blink");
  capabilities.civis = terminfo_string("civis");
  capabilities.cnorm = terminfo_string("cnorm");
  capabilities.clear = terminfo_string("clear");
  int colours_asked = depth == ColourDepth::COLOURS_256 ? 256 : depth == ColourDepth::COLOURS_16 ? 16 : 0;
  if (tigetnum("colors") < colours_asked) {
    capabilities.setaf = ANSI_SETAF;
    capabilities.setab = ANSI_SETAB;
  }
  capabilities.xenl = tigetflag("xenl") > 0;
  capabilities.depth = depth;
  return capabilities;
}

void put_capability(const std::string& capability, std::string& out) {
  if (capability.empty()) return;
  tputs_output = &out;
  tputs(capability.c_str(), 1, append_to_output);
  tputs_output = nullptr;
}

std::string capability_bytes(const std::string& capability) {
  std::string bytes;
  put_capability(capability, bytes);
  return bytes;
}

Painter::Painter(TerminalCapabilities capabilities, CodePageGlyphs glyphs)
    : capabilities_(std::move(capabilities)), glyphs_(std::move(glyphs)) {}

// In the mode of the cells painted.
Painter::Pen Painter::pen_for(std::uint8_t attr) const {
  bool ice = painted_mode_.ice_colours;
  TerminalColour foreground = terminal_colour(attr_foreground(attr), depth());
  return {foreground.number, terminal_background(attr_background(attr, ice), depth()).number, foreground.bold,
          attr_blink(attr, ice)};
}

// At 24 bits the colour goes as SGR's own RGB form: a terminal's setaf may
// take a palette index there instead, as xterm-direct does for the first eight.
void Painter::put_colour(const std::string& capability, const char* rgb_sgr, int number, std::string& out) const {
  if (depth() != ColourDepth::COLOURS_24BIT) return put_capability(with_parameters(capability, number), out);
  out += "\033[";
  out += rgb_sgr;
  out += rgb_sgr_parameters(static_cast<std::uint32_t>(number));
  out += 'm';
}

void Painter::use_pen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  // Bold and blink end only with a reset of the whole pen.
  if ((pen_.bold && !pen.bold) || (pen_.blink && !pen.blink)) {
    put_capability(capabilities_.sgr0, out);
    pen_ = Pen{};
  }
  if (pen.bold && !pen_.bold) put_capability(capabilities_.bold, out);
  if (pen.blink && !pen_.blink) put_capability(capabilities_.blink, out);
  if (pen.foreground != pen_.foreground) put_colour(capabilities_.setaf, "38;2;", pen.foreground, out);
  if (pen.background != pen_.background) put_colour(capabilities_.setab, "48;2;", pen.background, out);
  pen_ = pen;
}

void Painter::move_to(int row, int column, std::string& out) {
  if (row == cursor_row_ && column == cursor_column_) return;
  put_capability(with_parameters(capabilities_.cup, row, column), out);
  cursor_row_ = row;
  cursor_column_ = column;
}

// A few unchanged cells in the current pen cost less to write again than a
// cursor move over them.
void Painter::bridge_gap(int row, int y, int x, int origin_x, std::string& out) {
  constexpr int LONGEST_BRIDGE = 4;
  if (y != cursor_row_ || cursor_column_ < 0 || x <= cursor_column_ || x - cursor_column_ > LONGEST_BRIDGE) return;
  for (int gap = cursor_column_; gap < x; ++gap)
    if (!(pen_for(painted_[painted_index(gap - origin_x + 1, row)].attr) == pen_)) return;
  for (int gap = cursor_column_; gap < x; ++gap) out += painted_glyphs()[painted_[painted_index(gap - origin_x + 1, row)].code];
  cursor_column_ = x;
}

void Painter::paint(const Screen& screen, const Placement& placement, std::string& out) {
  // Another font or attribute mode changes the look of every cell.
  if (screen.mode() != painted_mode_) {
    painted_mode_ = screen.mode();
    painted_valid_ = false;
  }
  if (std::size_t cells = static_cast<std::size_t>(screen.columns()) * static_cast<std::size_t>(screen.rows());
      screen.columns() != painted_columns_ || painted_.size() != cells) {
    painted_columns_ = screen.columns();
    painted_.assign(cells, ScreenCell{});
    painted_valid_ = false;
  }
  int visible_rows = std::min(screen.rows(), placement.height - placement.origin_y);
  int visible_columns = std::min(screen.columns(), placement.width - placement.origin_x);
  for (int row = 1; row <= visible_rows; ++row)
    for (int column = 1; column <= visible_columns; ++column) {
      const ScreenCell& cell = screen.cell(column, row);
      ScreenCell& painted_cell = painted_[painted_index(column, row)];
      if (painted_valid_ && painted_cell == cell) continue;
      int y = placement.origin_y + row - 1, x = placement.origin_x + column - 1;
      // Without the late wrap, the last cell of the terminal would scroll it.
      if (!capabilities_.xenl && y == placement.height - 1 && x == placement.width - 1) continue;
      painted_cell = cell;
      bridge_gap(row, y, x, placement.origin_x, out);
      move_to(y, x, out);
      use_pen(pen_for(cell.attr), out);
      out += painted_glyphs()[cell.code];
      // At the right margin the terminal's cursor is in no certain place.
      cursor_column_ = x + 1 < placement.width ? x + 1 : -1;
    }
  painted_valid_ = true;
  int cursor_row = screen.cursor_row(), cursor_column = screen.cursor_column();
  bool cursor_on_screen = cursor_row <= visible_rows && cursor_column <= visible_columns;
  if (cursor_on_screen)
    move_to(placement.origin_y + cursor_row - 1, placement.origin_x + cursor_column - 1, out);
  if (cursor_shown_ != cursor_on_screen) {
    put_capability(cursor_on_screen ? capabilities_.cnorm : capabilities_.civis, out);
    cursor_shown_ = cursor_on_screen;
  }
}

void Painter::clear_terminal(std::string& out) {
  put_capability(capabilities_.sgr0, out);
  put_capability(capabilities_.clear, out);
  pen_ = Pen{};
  cursor_row_ = cursor_column_ = -1;
  painted_valid_ = false;
  // Whoever had the terminal meanwhile may have shown the cursor again.
  if (cursor_shown_ == false) cursor_shown_.reset();
}

void Painter::write_text_at(int row, int column, const std::string& text, std::string& out) {
  move_to(row, column, out);
  out += text;
  cursor_row_ = cursor_column_ = -1;
}
