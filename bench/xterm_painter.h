// The terminal face's painter for xterm-256color as terminfo describes it
// (setupterm first), counting the bytes it writes: what the benchmarks weigh
// each screen shown by.
#pragma once
#include <cstddef>
#include <string>

#include "glyph_table.h"
#include "painter.h"

struct XtermPainter {
  CodePageGlyphs glyphs{utf8_glyph_table(CodePage::CP852), utf8_glyph_table(CodePage::CP437)};
  Painter painter{terminfo_capabilities(ColourDepth::COLOURS_256), glyphs};
  std::size_t bytes = 0;  // written since the count was last set to 0

  void paint(const Screen& screen) {
    std::string out;
    painter.paint(screen, Placement{}, out);
    bytes += out.size();
  }
};
