/*
 * Translates the console's 16 colours into what a terminal of a given depth understands.
 * colour_choice_for settles the depth from what is known of the terminal; terminal_colour and
 * terminal_background then turn a colour into a number for that depth, and sgr_for_attr joins the
 * two into one parameter string. Where a palette has no exact match, the smallest squared RGB
 * distance decides.
 */
#include "palette.h"

#include <array>
#include <climits>
#include <utility>

#include "text_cell.h"

namespace {

constexpr std::uint32_t VGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The console counts blue, green, cyan, red; ANSI counts red, green, yellow, blue.
constexpr int CONSOLE_TO_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Read in both directions, by colour_depth_named and colour_depth_name, so that a name and its
// depth stay in step.
constexpr std::pair<std::string_view, ColourDepth> COLOUR_DEPTH_NAMES[] = {
    {"8", ColourDepth::COLOURS_8},
    {"16", ColourDepth::COLOURS_16},
    {"256", ColourDepth::COLOURS_256},
    {"24bit", ColourDepth::COLOURS_24BIT}};

int channel(std::uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

// The sum of squares is at most 3 * 255 * 255 = 195075, well inside an int, and comparing needs no
// root.
int distance(std::uint32_t a, std::uint32_t b) {
  int total = 0;
  for (int shift : {16, 8, 0}) {
    int d = channel(a, shift) - channel(b, shift);
    total += d * d;
  }
  return total;
}

}  // namespace

std::uint32_t vga_rgb(int console_colour) { return VGA_PALETTE[console_colour & 15]; }

std::uint32_t xterm_256_rgb(int number) {
  if (number >= 232) {
    std::uint32_t grey = 8 + 10 * (number - 232);
    return grey << 16 | grey << 8 | grey;
  }
  static constexpr std::uint32_t LEVELS[6] = {0, 95, 135, 175, 215, 255};
  // The cube counts 36 for a red step, 6 for a green and 1 for a blue: 214 leaves 198, steps 5, 3
  // and 0, which is 255, 175, 0. Numbers below 16 must not come here, as they would give a
  // negative index.
  int cube = number - 16;
  return LEVELS[cube / 36] << 16 | LEVELS[cube / 6 % 6] << 8 | LEVELS[cube % 6];
}

int nearest_vga(std::uint32_t rgb) {
  int best = 0, best_distance = INT_MAX;
  for (int colour = 0; colour < 16; ++colour) {
    int d = distance(rgb, VGA_PALETTE[colour]);
    if (d < best_distance) {
      best = colour;
      best_distance = d;
    }
  }
  return best;
}

// The cube and the greys compete: 0xAAAAAA is 75 away from cube colour 145 (175 in each channel)
// but 12 from grey 248 (168 in each), so 248 wins. Of equals the lowest number stays.
int nearest_xterm_256(std::uint32_t rgb) {
  int best = 16, best_distance = INT_MAX;
  for (int number = 16; number < 256; ++number) {
    int d = distance(rgb, xterm_256_rgb(number));
    if (d < best_distance) {
      best = number;
      best_distance = d;
    }
  }
  return best;
}

TerminalColour terminal_colour(int console_colour, ColourDepth depth) {
  console_colour &= 15;
  switch (depth) {
    case ColourDepth::COLOURS_24BIT:
      return {static_cast<int>(VGA_PALETTE[console_colour]), false};
    case ColourDepth::COLOURS_256: {
      // Worked out once: the painter asks for every changed cell.
      static const std::array<int, 16> NEAREST = [] {
        std::array<int, 16> nearest{};
        for (int colour = 0; colour < 16; ++colour) nearest[colour] = nearest_xterm_256(VGA_PALETTE[colour]);
        return nearest;
      }();
      return {NEAREST[console_colour], false};
    }
    case ColourDepth::COLOURS_16:
      // Bright red, 12, is ANSI 1 plus 8 for the bright half: 9.
      return {CONSOLE_TO_ANSI[console_colour & 7] + (console_colour & 8), false};
    case ColourDepth::COLOURS_8:
      break;
  }
  return {CONSOLE_TO_ANSI[console_colour & 7], console_colour >= 8};
}

// Bold brightens only the foreground.
TerminalColour terminal_background(int console_colour, ColourDepth depth) {
  return {terminal_colour(console_colour, depth).number, false};
}

std::string sgr_for_attr(std::uint8_t attr, ColourDepth depth, bool ice_colours) {
  TerminalColour fg = terminal_colour(attr_foreground(attr), depth);
  TerminalColour bg = terminal_background(attr_background(attr, ice_colours), depth);
  // The leading 0 clears bold and blink left by the text before, so each string stands by itself.
  // Attribute 0x1E gives "0;93;44" at 16 colours and "0;1;33;44" at 8.
  std::string sgr = "0";
  if (fg.bold) sgr += ";1";
  if (attr_blink(attr, ice_colours)) sgr += ";5";
  auto add = [&sgr](const char* prefix, int number) {
    sgr += prefix;
    sgr += std::to_string(number);
  };
  if (depth == ColourDepth::COLOURS_24BIT) {
    // At this depth number holds the whole RGB value, not a palette index.
    sgr += ";38;2;" + rgb_sgr_parameters(fg.number);
    sgr += ";48;2;" + rgb_sgr_parameters(bg.number);
  } else if (depth == ColourDepth::COLOURS_256) {
    add(";38;5;", fg.number);
    add(";48;5;", bg.number);
  } else {
    add(";", fg.number < 8 ? 30 + fg.number : 90 + fg.number - 8);
    add(";", bg.number < 8 ? 40 + bg.number : 100 + bg.number - 8);
  }
  return sgr;
}

std::string rgb_sgr_parameters(std::uint32_t rgb) {
  return std::to_string(channel(rgb, 16)) + ";" + std::to_string(channel(rgb, 8)) + ";" +
         std::to_string(channel(rgb, 0));
}

std::optional<ColourDepth> colour_depth_named(std::string_view name) {
  for (auto [depth_name, depth] : COLOUR_DEPTH_NAMES)
    if (name == depth_name) return depth;
  return std::nullopt;
}

std::string_view colour_depth_name(ColourDepth depth) {
  for (auto [name, named] : COLOUR_DEPTH_NAMES)
    if (depth == named) return name;
  return "";
}

ColourChoice colour_choice_for(const ColourFacts& facts) {
  using enum ColourSource;
  // An unknown or empty name yields no depth, and the terminal's own facts decide.
  if (std::optional<ColourDepth> requested = colour_depth_named(facts.requested)) return {*requested, REQUESTED};
  if (facts.terminfo_rgb) return {ColourDepth::COLOURS_24BIT, TERMINFO_RGB};
  if (facts.term.ends_with("-direct")) return {ColourDepth::COLOURS_24BIT, DIRECT_ENTRY};
  if (facts.colorterm == "truecolor" || facts.colorterm == "24bit") return {ColourDepth::COLOURS_24BIT, COLORTERM};
  if (facts.xterm) return {ColourDepth::COLOURS_256, XTERM};
  if (facts.terminfo_colours >= 256) return {ColourDepth::COLOURS_256, TERMINFO_COLOURS};
  // Counts in between round down, 88 to 16 colours; an unknown count, -1, ends up at 8.
  if (facts.terminfo_colours >= 16) return {ColourDepth::COLOURS_16, TERMINFO_COLOURS};
  return {ColourDepth::COLOURS_8, TERMINFO_COLOURS};
}

ColourDepth colour_depth_for(const ColourFacts& facts) { return colour_choice_for(facts).depth; }
