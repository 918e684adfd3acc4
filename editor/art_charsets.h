// The art editor's character sets: F1-F10 put the ten characters of the set
// chosen, Ctrl+F1-Ctrl+F10 choose among ten, as the scene's editors have
// them. Codes are of code page 437, the code page of art from elsewhere.
#pragma once
#include <array>
#include <cstdint>
#include <span>

constexpr int ART_CHARSET_COUNT = 10;
constexpr int ART_CHARSET_SIZE = 10;

using ArtCharset = std::array<std::uint8_t, ART_CHARSET_SIZE>;

// The ten sets: shades and blocks first, then the box lines single and
// double, their crossings, arrows and signs.
std::span<const ArtCharset, ART_CHARSET_COUNT> art_charsets();
// The character F1 + key of set `set` puts, both from 0.
std::uint8_t charset_character(int set, int key);
