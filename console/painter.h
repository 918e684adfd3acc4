// The bytes that show the console's screen on a terminal: worked out from
// what the terminal already shows and what it can be asked, with no I/O.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "glyph_table.h"
#include "palette.h"
#include "screen.h"

// What a terminal can be asked, spelt as terminfo spells it ("" where it can't).
struct TerminalCapabilities {
  std::string cup, sgr0, setaf, setab, bold, blink, civis, cnorm, clear;
  // The cursor waits at the right margin, so the terminal's last cell can be
  // written without scrolling.
  bool xenl = false;
  ColourDepth depth = ColourDepth::COLOURS_8;
};

// A string capability of the terminal terminfo is set up for, "" where it has none.
std::string terminfo_string(const char* name);
// The capabilities of the terminal terminfo is set up for.
TerminalCapabilities terminfo_capabilities(ColourDepth depth);

// Appends a capability as the terminal is sent it: its padding is honoured
// as tputs honours it, never written out as text.
void put_capability(const std::string& capability, std::string& out);
std::string capability_bytes(const std::string& capability);

// Where the screen stands on the terminal, 0-based.
struct Placement {
  int height = SCREEN_ROWS, width = SCREEN_COLUMNS;  // the terminal's size
  int origin_x = 0, origin_y = 0;                    // the screen's top left cell
  bool operator==(const Placement&) const = default;
};

class Painter {
 public:
  Painter(TerminalCapabilities capabilities, CodePageGlyphs glyphs);

  // Appends what turns the terminal's picture into the screen: only the
  // cells that changed since the last paint, in as few bytes as it can; all
  // of them when the screen's mode or size changed. Cells beyond the
  // terminal's edges are left out.
  void paint(const Screen& screen, const Placement& placement, std::string& out);
  // Clears the terminal in its default pen; after it, nothing it shows is known.
  void clear_terminal(std::string& out);
  // Text in the current pen at a terminal position, 0-based.
  void write_text_at(int row, int column, const std::string& text, std::string& out);

  ColourDepth depth() const { return capabilities_.depth; }
  const GlyphTable& glyphs(CodePage code_page) const { return glyphs_.of(code_page); }

 private:
  // How the terminal's own pen stands: colours, bold, blink.
  struct Pen {
    int foreground = -1, background = -1;  // -1: not known
    bool bold = false, blink = false;
    bool operator==(const Pen&) const = default;
  };

  Pen pen_for(std::uint8_t attr) const;
  const GlyphTable& painted_glyphs() const { return glyphs_.of(painted_mode_.code_page); }
  void use_pen(const Pen& pen, std::string& out);
  void put_colour(const std::string& capability, const char* rgb_sgr, int number, std::string& out) const;
  void move_to(int row, int column, std::string& out);
  void bridge_gap(int row, int y, int x, int origin_x, std::string& out);

  TerminalCapabilities capabilities_;
  CodePageGlyphs glyphs_;
  std::size_t painted_index(int column, int row) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(painted_columns_) +
           static_cast<std::size_t>(column - 1);
  }

  std::vector<ScreenCell> painted_;  // the screen's cells as painted, row by row
  int painted_columns_ = 0;
  ScreenMode painted_mode_;
  bool painted_valid_ = false;
  Pen pen_;
  int cursor_row_ = -1, cursor_column_ = -1;
  std::optional<bool> cursor_shown_ = true;  // empty: not known
};

