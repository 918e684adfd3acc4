/*
 * Puts together small FIGlet and TheDraw font files in memory, so that a test knows each letter
 * the font holds.
 */
#include "letter_font_files.h"

std::string small_figlet_font(const char* signature) {
  std::string font = std::string(signature) + "$ 2 2 4 0 1\nA font made for a test\n";
  // FIGlet letters are known by their position alone, so all 95 from blank to '~' are written, the
  // empty ones too.
  for (char32_t c = 32; c <= 126; ++c) {
    if (c == 'A')
      font += "/\\@\n||@@\n";
    else if (c == 'B')
      font += " B@\n B@@\n";
    else if (c == ' ')
      font += "$@\n$@@\n";
    else
      font += "@\n@@\n";
  }
  return font;
}

std::vector<std::uint8_t> thedraw_file(const std::vector<MadeFont>& fonts) {
  std::string id = "\x13TheDraw FONTS file\x1A";
  std::vector<std::uint8_t> out(id.begin(), id.end());
  for (const MadeFont& font : fonts) {
    std::vector<std::uint8_t> block;
    // One offset for each character from '!' to '~'; 0xFFFF marks a letter the font lacks.
    std::vector<std::uint16_t> offsets(94, 0xFFFF);
    for (const auto& [c, data] : font.letters) {
      offsets[c - '!'] = static_cast<std::uint16_t>(block.size());
      block.insert(block.end(), data.begin(), data.end());
    }
    out.insert(out.end(), {0x55, 0xAA, 0x00, 0xFF, static_cast<std::uint8_t>(font.name.size())});
    std::string name = font.name;
    // The name is padded or cut to 12 bytes, but its length byte is not cut, so names must fit.
    name.resize(12, '\0');
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), {0, 0, 0, 0, static_cast<std::uint8_t>(font.type), static_cast<std::uint8_t>(font.spacing),
                           static_cast<std::uint8_t>(block.size()), static_cast<std::uint8_t>(block.size() >> 8)});
    for (std::uint16_t offset : offsets) out.insert(out.end(), {static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset >> 8)});
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

