// The 16 colours of the text console as a terminal can show them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ColourDepth { COLOURS_256, COLOURS_16, COLOURS_8, COLOURS_24BIT };

// How one console colour is asked of the terminal: a colour number (at 24 bits
// the RGB value itself), and for the bright half on an 8-colour terminal, bold.
struct TerminalColour {
  int number;
  bool bold;
};

TerminalColour terminal_colour(int console_colour, ColourDepth depth);
// How a background colour 0-15 is asked of the terminal: an 8-colour one,
// which has no bright backgrounds, gets the nearest it has, the same colour
// dark (as a VGA shows bit 7 without iCE colours).
TerminalColour terminal_background(int console_colour, ColourDepth depth);
// The xterm-256 colour nearest to an RGB colour, among the 240 a theme leaves alone.
int nearest_xterm_256(std::uint32_t rgb);
std::uint32_t vga_rgb(int console_colour);
// The RGB of an xterm-256 colour of the cube or the greys (16-255).
std::uint32_t xterm_256_rgb(int number);
// The console colour whose VGA colour is nearest to an RGB colour.
int nearest_vga(std::uint32_t rgb);
// SGR parameters for a cell's attribute, for text written without ncurses;
// with iCE colours bit 7 is a bright background.
std::string sgr_for_attr(std::uint8_t attr, ColourDepth depth, bool ice_colours = false);
// "r;g;b" in decimal, as SGR 38;2 and 48;2 take it.
std::string rgb_sgr_parameters(std::uint32_t rgb);

// What is known of a terminal's colours.
struct ColourFacts {
  int terminfo_colours = -1;   // terminfo's colors
  bool terminfo_rgb = false;   // terminfo's RGB or Tc
  std::string term;            // TERM
  std::string colorterm;       // COLORTERM
  bool xterm = false;          // XTERM_VERSION is set: xterm itself
  std::string requested;       // BAZGR_COLOURS
};

// The depth a BAZGR_COLOURS value names: 8, 16, 256 or 24bit.
std::optional<ColourDepth> colour_depth_named(std::string_view name);
// The name BAZGR_COLOURS gives the depth.
std::string_view colour_depth_name(ColourDepth depth);
// The fact that decided a terminal's depth, in the order they are weighed.
enum class ColourSource { REQUESTED, TERMINFO_RGB, DIRECT_ENTRY, COLORTERM, XTERM, TERMINFO_COLOURS };

struct ColourChoice {
  ColourDepth depth;
  ColourSource source;
};

// The most colours the terminal shows, and why; a valid BAZGR_COLOURS overrides.
ColourChoice colour_choice_for(const ColourFacts& facts);
ColourDepth colour_depth_for(const ColourFacts& facts);
