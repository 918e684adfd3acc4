// Speed of the art readers on files made to be slow: control sequences that
// would each cost a pass over the whole piece, and a font of a piece's own
// whose every glyph is matched to the code page's. Prints rows of bench/run's
// table: the median of RUNS readings of each file.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "art.h"
#include "timing.h"

namespace {

constexpr int RUNS = 5;
constexpr int CLEARS = 10'000;
// Each file read in at most this long: the reference renderer reads the
// first in 20 ms.
constexpr double TARGET_MS = 20;

using Bytes = std::vector<std::uint8_t>;

Bytes repeated(const std::string& start, const std::string& piece, int count) {
  std::string text = start;
  for (int n = 0; n < count; ++n) text += piece;
  return Bytes(text.begin(), text.end());
}

// An XBin with a font of 512 glyphs, each a random pattern, and a cell of
// each.
Bytes xbin_with_random_font() {
  Bytes file = {'X', 'B', 'I', 'N', 0x1A, 0, 2, 1, 0, 16, 0x02 | 0x10};
  std::mt19937 random(512);
  for (int n = 0; n < 512 * 16; ++n) file.push_back(static_cast<std::uint8_t>(random()));
  // Bit 3 of the attribute picks the font's second half.
  for (int glyph = 0; glyph < 512; ++glyph)
    file.insert(file.end(), {static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(glyph < 256 ? 0x07 : 0x0F)});
  return file;
}

struct File {
  std::string what;
  Format format;
  Bytes bytes;
};

// The median milliseconds of reading the file and matching its glyphs to
// the code page's, as every writer but XBin's does.
double median_ms(const File& file) {
  std::vector<double> runs;
  for (int run = 0; run < RUNS; ++run) {
    Clock::time_point start = Clock::now();
    Diagnostics diagnostics;
    try {
      codes_in_code_page(read_art(file.format, file.bytes, diagnostics), diagnostics);
    } catch (const FormatError&) {
      // A file that clears what it drew has no cell: as slow to find out.
    }
    runs.push_back(ms_since(start));
  }
  return percentile(runs, 0.5);
}

}  // namespace

int main() {
  const std::string far_cell = "\x1b[50000Bx";
  const File files[] = {
      {"10,000 ESC[2J after a cell on row 50,000", Format::ANSI, repeated(far_cell, "\x1b[2J", CLEARS)},
      {"a cell on row 50,000 and ESC[2J, 3,000 times", Format::ANSI, repeated("", far_cell + "\x1b[2J", 3000)},
      {"10,000 ESC[2K on row 50,000", Format::ANSI, repeated(far_cell, "\x1b[2K", CLEARS)},
      {"an XBin font of 512 glyphs, none the code page's", Format::XBIN, xbin_with_random_font()},
  };
  for (const File& file : files) {
    const double ms = median_ms(file);
    std::printf("| reading %s (%zu bytes) | %.2f ms | — | ≤ %.0f ms | %s |\n", file.what.c_str(), file.bytes.size(), ms,
                TARGET_MS, ms <= TARGET_MS ? "yes" : "no");
  }
  return 0;
}
