// The locale's character set on the terminal: what the screen's glyphs and
// the programs' texts are written as, and what typed bytes mean.
#pragma once
#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "glyph_table.h"

// A character the set lacks as plain ASCII: + - | for lines and corners,
// # for blocks, the look-alike for code page 437's letters and signs (a for
// à, = for ≡), . for the rest.
char ascii_stand_in(char32_t c);

// The character set LC_CTYPE of the environment names, without changing the
// program's own locale.
std::string locale_codeset();

class TerminalCharset {
 public:
  // UTF-8, and the plain ASCII of the C locale (which tells nothing of the
  // terminal), pass as UTF-8; any other set goes through iconv.
  explicit TerminalCharset(const std::string& codeset);
  ~TerminalCharset();
  TerminalCharset(const TerminalCharset&) = delete;
  TerminalCharset& operator=(const TerminalCharset&) = delete;

  bool converts() const { return to_terminal_ != NO_CONVERSION; }
  // Every code of the code page in the set, a stand-in where the set lacks it.
  GlyphTable glyph_table(CodePage code_page = CodePage::CP852) const;
  // UTF-8 text in the set; C1 controls and invalid bytes become '?'.
  std::string from_utf8(std::string_view text) const;
  // Appends typed bytes as UTF-8. A sequence cut off at the end waits for the
  // rest in the next call; a byte the set does not know is dropped.
  void to_utf8(const unsigned char* bytes, std::size_t count, std::string& out);

 private:
  static inline const iconv_t NO_CONVERSION = reinterpret_cast<iconv_t>(-1);
  iconv_t to_terminal_ = NO_CONVERSION;
  iconv_t from_terminal_ = NO_CONVERSION;
  std::string unfinished_;
};
