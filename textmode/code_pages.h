// Code pages that art from elsewhere comes in.
#pragma once
#include <cstdint>

// The character sets text-mode art is drawn in: 437, the PC's own, for art
// from elsewhere; 852 for our pictures and the programs' texts.
enum class CodePage : std::uint16_t { CP437 = 437, CP852 = 852 };

// The code page 852 code of a code page 437 code's character, or of the glyph
// nearest in shape where code page 852 lacks the character.
std::uint8_t cp852_from_cp437(std::uint8_t code);
