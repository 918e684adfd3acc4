// The fonts big letters are written in, found by name: a FIGlet or TOIlet
// font of the system's figlet folder by its name ("standard", "future"), or
// a font file by its path (.flf, .tlf, or a TheDraw .tdf, "#2" after its name
// taking the file's second font).
#pragma once
#include <optional>
#include <string>

#include "letter_fonts.h"

// The big letters' font before one is chosen.
constexpr const char* DEFAULT_LETTER_FONT = "standard";

struct LetterFontFound {
  std::optional<LetterFont> font;
  std::string why;  // when there is none: in a few words of Polish (UTF-8)
};

// The font of that name or path (UTF-8), its characters put in the code page,
// named as asked for.
LetterFontFound find_letter_font(const std::string& name, CodePage code_page);
