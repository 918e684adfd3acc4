// The help screen of the drawing loop: every key in a box over the screen.
#pragma once
#include <string>
#include <vector>

// One line of the help: the names of the keys that do the same and what they
// do, in code page 852.
struct HelpLine {
  std::string keys, description;
  bool operator==(const HelpLine&) const = default;
};

// The key table as the help lists it: neighbouring rows with the same
// description share a line.
std::vector<HelpLine> help_lines();

// Shows the help until a key comes, which does nothing else (both codes of an
// extended key are taken), then puts the screen back exactly as it was.
void help_screen();
