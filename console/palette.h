// The 16 colours of the text console as a terminal can show them.
#pragma once
#include <cstdint>
#include <string>

enum class ColourDepth { COLOURS_256, COLOURS_16, COLOURS_8 };

// How one console colour is asked of the terminal: a colour number, and for
// the bright half on an 8-colour terminal, bold.
struct TerminalColour {
  int number;
  bool bold;
};

TerminalColour terminal_colour(int console_colour, ColourDepth depth);
// The xterm-256 colour nearest to an RGB colour, among the 240 a theme leaves alone.
int nearest_xterm_256(std::uint32_t rgb);
std::uint32_t vga_rgb(int console_colour);
// SGR parameters for a cell's attribute, for text written without ncurses.
std::string sgr_for_attr(std::uint8_t attr, ColourDepth depth);
