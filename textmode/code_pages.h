// Code pages that art from elsewhere comes in.
#pragma once
#include <cstdint>

// The code page 852 code of a code page 437 code's character, or of the glyph
// nearest in shape where code page 852 lacks the character.
std::uint8_t cp852_from_cp437(std::uint8_t code);
