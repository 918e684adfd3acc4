// Code page 852, the console's character set, against Unicode.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr char32_t UTF8_INVALID = 0xFFFFFFFF;

// The character a code shows as on screen.
char32_t cp852_glyph(std::uint8_t code);
// The code of a character as typed or named, or -1 when code page 852 lacks it.
int cp852_code(char32_t unicode);

// The character that the C library's iconv gives for a code of an 8-bit code
// page such as "CP437", or 0 where it gives none.
char32_t iconv_character(const char* code_page, std::uint8_t code);

void append_utf8(std::string& out, char32_t c);
// Text in code page 852 to UTF-8, for names on disk: control codes stay
// control characters.
std::string cp852_to_utf8(std::string_view text);
// UTF-8 text as the codes code_of gives, "?" where it gives -1.
std::string utf8_to_codes(std::string_view text, int (*code_of)(char32_t));
// UTF-8 names to code page 852, "?" for what it cannot hold.
std::string utf8_to_cp852(std::string_view text);
// One character of UTF-8 at pos: stores it (or UTF8_INVALID) and returns its length.
std::size_t decode_utf8(std::string_view text, std::size_t pos, char32_t& out);
