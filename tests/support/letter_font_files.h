// Letter fonts built in the tests, as bytes of their files.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A FIGlet font of two rows with the letters ' ', 'A' and 'B' (and empty
// others), its end marks '@', its hard blank '$'.
std::string small_figlet_font(const char* signature = "flf2a");

// A TheDraw font file: its id, then each font's header, offsets and letters.
struct MadeFont {
  std::string name;
  int type;  // 1 block, 2 colour
  int spacing;
  std::vector<std::pair<char, std::vector<std::uint8_t>>> letters;  // each: width, height, cells, 0
};
std::vector<std::uint8_t> thedraw_file(const std::vector<MadeFont>& fonts);
