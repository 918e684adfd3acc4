#include "charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cp852.h"

namespace {

// Lines of every weight and dash, drawn as - or |.
constexpr std::u32string_view HORIZONTAL_LINES = U"─━═┄┅┈┉╌╍";
constexpr std::u32string_view VERTICAL_LINES = U"│┃║┆┇┊┋╎╏";

// An empty name, which locale_codeset gives when the locale cannot be loaded, passes too.
bool passes_as_utf8(const std::string& codeset) {
  for (const char* name : {"UTF-8", "utf8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"})
    if (strcasecmp(codeset.c_str(), name) == 0) return true;
  return codeset.empty();
}

// Code page 437's letters and signs that code page 852 lacks, as the ASCII
// that looks most like each.
constexpr std::pair<char32_t, char> CP437_LOOK_ALIKES[] = {
    {U'à', 'a'}, {U'å', 'a'}, {U'æ', 'a'}, {U'ª', 'a'}, {U'Å', 'A'}, {U'Æ', 'A'}, {U'ê', 'e'}, {U'è', 'e'},
    {U'ï', 'i'}, {U'ì', 'i'}, {U'ò', 'o'}, {U'º', 'o'}, {U'û', 'u'}, {U'ù', 'u'}, {U'ÿ', 'y'}, {U'ñ', 'n'},
    {U'Ñ', 'N'}, {U'¢', 'c'}, {U'£', 'L'}, {U'¥', 'Y'}, {U'₧', 'P'}, {U'ƒ', 'f'}, {U'¿', '?'}, {U'¡', '!'},
    {U'⌐', '-'}, {U'½', '/'}, {U'¼', '/'}, {U'α', 'a'}, {U'Γ', 'G'}, {U'π', 'n'}, {U'Σ', 'E'}, {U'σ', 'o'},
    {U'µ', 'u'}, {U'τ', 't'}, {U'Φ', 'O'}, {U'Θ', 'O'}, {U'Ω', 'O'}, {U'δ', 'd'}, {U'∞', '8'}, {U'φ', 'o'},
    {U'ε', 'e'}, {U'∩', 'n'}, {U'≡', '='}, {U'±', '+'}, {U'≥', '>'}, {U'≤', '<'}, {U'⌠', '|'}, {U'⌡', '|'},
    {U'≈', '~'}, {U'∙', '.'}, {U'·', '.'}, {U'√', 'v'}, {U'ⁿ', 'n'}, {U'²', '2'}};

}  // namespace

// The order matters: both line lists lie mostly within the box-drawing range tested after them, so
// ═ becomes '-' and only corners and crossings such as ╬ reach '+'.
char ascii_stand_in(char32_t c) {
  for (auto [character, look_alike] : CP437_LOOK_ALIKES)
    if (c == character) return look_alike;
  if (HORIZONTAL_LINES.find(c) != std::u32string_view::npos) return '-';
  if (VERTICAL_LINES.find(c) != std::u32string_view::npos) return '|';
  if (c >= 0x2500 && c <= 0x257F) return '+';
  if (c >= 0x2580 && c <= 0x259F) return '#';
  return '.';
}

std::string locale_codeset() {
  locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (environment == static_cast<locale_t>(0)) return "";
  // Copied into a string before freelocale, which may invalidate the text nl_langinfo_l points to.
  std::string codeset = nl_langinfo_l(CODESET, environment);
  freelocale(environment);
  return codeset;
}

TerminalCharset::TerminalCharset(const std::string& codeset) {
  if (passes_as_utf8(codeset)) return;
  to_terminal_ = iconv_open(codeset.c_str(), "UTF-8");
  from_terminal_ = iconv_open("UTF-8", codeset.c_str());
  // Both directions or neither: converts() looks at to_terminal_ alone, so a half-open pair must
  // not remain.
  if (to_terminal_ == NO_CONVERSION || from_terminal_ == NO_CONVERSION) {
    // A set iconv does not know: UTF-8 is the best guess left.
    if (to_terminal_ != NO_CONVERSION) iconv_close(to_terminal_);
    if (from_terminal_ != NO_CONVERSION) iconv_close(from_terminal_);
    to_terminal_ = from_terminal_ = NO_CONVERSION;
  }
}

TerminalCharset::~TerminalCharset() {
  if (to_terminal_ != NO_CONVERSION) iconv_close(to_terminal_);
  if (from_terminal_ != NO_CONVERSION) iconv_close(from_terminal_);
}

GlyphTable TerminalCharset::glyph_table(CodePage code_page) const {
  GlyphTable glyphs;
  for (int code = 0; code < 256; ++code) {
    std::string glyph;
    append_utf8(glyph, code_page_glyph(code_page, code));
    glyphs[code] = from_utf8(glyph);
  }
  return glyphs;
}

std::string TerminalCharset::from_utf8(std::string_view text) const {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    std::size_t length = decode_utf8(text, pos, c);
    std::string_view character = text.substr(pos, length);
    pos += length;
    if (c == UTF8_INVALID || (c >= 0x80 && c <= 0x9F)) {
      out += '?';
    } else if (!converts() || c < 0x80) {
      out += character;
    } else {
      char converted[8];
      char* in = const_cast<char*>(character.data());
      std::size_t in_left = character.size();
      char* put = converted;
      std::size_t room = sizeof converted;
      // Returns the descriptor to its initial state, so a failed character cannot affect the next
      // one.
      iconv(to_terminal_, nullptr, nullptr, nullptr, nullptr);
      // On failure the buffer is ignored: with ISO-8859-2, which lacks à, the output is 'a'.
      if (iconv(to_terminal_, &in, &in_left, &put, &room) == static_cast<std::size_t>(-1))
        out += ascii_stand_in(c);
      else
        out.append(converted, put);
    }
  }
  return out;
}

void TerminalCharset::to_utf8(const unsigned char* bytes, std::size_t count, std::string& out) {
  if (!converts()) {
    out.append(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  unfinished_.append(reinterpret_cast<const char*>(bytes), count);
  // Points into unfinished_, which must therefore stay unchanged until the loop ends.
  char* in = unfinished_.data();
  std::size_t in_left = unfinished_.size();
  while (in_left > 0) {
    char converted[256];
    char* put = converted;
    std::size_t room = sizeof converted;
    std::size_t result = iconv(from_terminal_, &in, &in_left, &put, &room);
    // Appended before the result is checked, because iconv also delivers what it converted ahead
    // of an error. After E2BIG the loop simply goes on with an empty buffer.
    out.append(converted, put);
    if (result != static_cast<std::size_t>(-1)) continue;
    if (errno == EILSEQ) {
      // Skips a single byte and tries again from the next, so one bad byte does not take good ones
      // with it.
      ++in;
      --in_left;
    } else if (errno != E2BIG) {
      break;  // EINVAL: the rest of a character is still to come
    }
  }
  // Keeps just the unread tail: a lone first byte of a two-byte character leaves in_left at 1,
  // nothing is erased, and the next call completes it.
  unfinished_.erase(0, unfinished_.size() - in_left);
}
