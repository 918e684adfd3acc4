/*
 * Turns text between Unicode and code page 852, with one table of 256 characters behind both
 * directions. A code finds its character by index; a character finds its code by binary search in
 * a sorted copy of the table. UTF-8 is read and written one character at a time, and utf8_to_codes
 * takes the look-up as a function, so the same loop can serve another character set. The iconv
 * look-up stands apart and does not touch the table.
 */
#include "cp852.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Codes 128-255 as code page 852 defines them; 1-31 and 127 as the signs a PC
// shows for them in text mode; 0 as a blank.
constexpr std::array<char32_t, 256> CP852_TO_UNICODE = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

struct ReverseEntry {
  char32_t unicode;
  std::uint8_t code;
};

// Sorts the table by character for the binary search in cp852_code. Two characters occur twice,
// the blank (0 and 32) and § (21 and 245); the higher code comes first among equals and the search
// stops at the first, so § gives 245.
std::array<ReverseEntry, 256> make_reverse() {
  std::array<ReverseEntry, 256> reverse{};
  for (int code = 0; code < 256; ++code)
    reverse[code] = {CP852_TO_UNICODE[code], static_cast<std::uint8_t>(code)};
  std::sort(reverse.begin(), reverse.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) {
              // § is both a PC sign (21) and a letter of the code page (245): typed, it is the letter.
              return a.unicode != b.unicode ? a.unicode < b.unicode : a.code > b.code;
            });
  return reverse;
}

// Filled while the program starts, so another file's static initialiser cannot count on it being
// ready for cp852_code.
const std::array<ReverseEntry, 256> UNICODE_TO_CP852 = make_reverse();

}  // namespace

// The size of c picks the length: 0x2302 takes three bytes, E2 8C 82. Nothing is checked here, so
// UTF8_INVALID must be caught before the call.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t cp852_glyph(std::uint8_t code) { return CP852_TO_UNICODE[code]; }

char32_t iconv_character(const char* code_page, std::uint8_t code) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would use up the four
  // bytes of out.
  iconv_t cd = iconv_open("UTF-32LE", code_page);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(code)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1, out_left = 4;
  std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1)) return 0;
  // Takes the low byte first whatever the machine's own order; the top byte is widened before the
  // shift, as 24 places could run into the sign of an int.
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
}

int cp852_code(char32_t unicode) {
  // Control characters have no glyph of their own: they stand for themselves.
  if (unicode < 0x20) return static_cast<int>(unicode);
  // The table holds ⌂ at 127, not U+007F, so the search would miss it.
  if (unicode == 0x7F) return 0x7F;
  // The blank is both 0 and 32; text means 32.
  if (unicode == 0x20) return 0x20;
  auto it = std::lower_bound(
      UNICODE_TO_CP852.begin(), UNICODE_TO_CP852.end(), unicode,
      [](const ReverseEntry& entry, char32_t value) { return entry.unicode < value; });
  if (it == UNICODE_TO_CP852.end() || it->unicode != unicode) return -1;
  return it->code;
}

std::string cp852_to_utf8(std::string_view text) {
  std::string out;
  for (unsigned char code : text) {
    // Codes below 32 pass as they are, a line feed staying 0x0A, though the table has signs for
    // them.
    if (code < 0x7F)
      out += static_cast<char>(code);
    else
      append_utf8(out, CP852_TO_UNICODE[code]);  // 127 is typed as ⌂
  }
  return out;
}

// pos must lie inside text. Malformed or cut-off bytes are passed over one at a time, so the
// caller moves on and can pick up at the next good character.
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) {
    out = UTF8_INVALID;
    return 1;
  }
  // The mask keeps the lead byte's own bits: for length 3 it is 0x0F, and E2 gives 2.
  char32_t value = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      out = UTF8_INVALID;
      return 1;
    }
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  // Refuses a character written longer than it needs, such as C0 80 for 0, along with surrogates
  // and values past 0x10FFFF. The full length is still returned, so such a sequence becomes a
  // single "?" in utf8_to_codes.
  static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < SMALLEST[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    value = UTF8_INVALID;
  out = value;
  return length;
}

std::string utf8_to_codes(std::string_view text, int (*code_of)(char32_t)) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c;
    pos += decode_utf8(text, pos, c);
    int code = c == UTF8_INVALID ? -1 : code_of(c);
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

std::string utf8_to_cp852(std::string_view text) { return utf8_to_codes(text, cp852_code); }
