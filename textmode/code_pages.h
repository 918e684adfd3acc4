// The code pages of the text mode, each the font the VGA has loaded: the
// codes 1-31 and 127 show as the PC's signs and 32-126 as ASCII in both.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The character sets text-mode art is drawn in: 437, the PC's own, for art
// from elsewhere; 852 for our pictures and the programs' texts.
enum class CodePage : std::uint16_t { CP437 = 437, CP852 = 852 };

// The character a code of the code page shows as on screen; 0 is a blank.
char32_t code_page_glyph(CodePage code_page, std::uint8_t code);
// The code of a character in the code page, or -1 when it lacks it; control
// characters stand for themselves.
int code_page_code(CodePage code_page, char32_t unicode);
// UTF-8 text in the code page, "?" for what it cannot hold; a letter of code
// page 852 that code page 437 lacks is its letter without the accent there.
std::string utf8_to_code_page(std::string_view text, CodePage code_page);

// The code page 852 code of a code page 437 code's character, or of the glyph
// nearest in shape where code page 852 lacks the character.
std::uint8_t cp852_from_cp437(std::uint8_t code);
