// Bytes typed on a terminal of a locale's set, cut into reads anywhere: what
// reaches the key decoder is always whole, valid UTF-8. And the same bytes as
// console codes, their glyphs written in the set: each at least one byte, and
// never a C1 control in ISO-8859-2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "charset.h"
#include "cp852.h"

namespace {

void check_utf8(const std::string& text) {
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos += decode_utf8(text, pos, c);
    if (c == UTF8_INVALID) std::abort();
  }
}

}  // namespace

// The first byte picks the set (the last one iconv lacks); the bytes after it
// are typed, a byte 0xFF ending each read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const SETS[] = {"ISO-8859-2", "EUC-JP", "GB18030", "UTF-8", "NO-SUCH-SET"};
  const bool latin2 = data[0] % 5 == 0;
  TerminalCharset charset(SETS[data[0] % 5]);
  std::string typed;
  std::size_t read_start = 1;
  for (std::size_t i = 1; i <= size; ++i) {
    if (i < size && data[i] != 0xFF) continue;
    std::string converted;
    charset.to_utf8(data + read_start, i - read_start, converted);
    if (charset.converts()) check_utf8(converted);
    typed += converted;
    read_start = i + 1;
  }
  std::string shown = charset.from_utf8(typed);
  for (unsigned char byte : shown)
    if (byte >= 0x80 && byte <= 0x9F && latin2) std::abort();
  for (std::size_t i = 1; i < size; ++i) {
    std::string glyph;
    append_utf8(glyph, cp852_glyph(data[i]));
    std::string written = charset.from_utf8(glyph);
    if (written.empty()) std::abort();
    for (unsigned char byte : written)
      if (byte >= 0x80 && byte <= 0x9F && latin2) std::abort();
  }
  return 0;
}
