// bazgr --check-terminal: one screen on the programs' own console that shows
// what was found of the terminal, the 16 colours and the programs' glyphs as
// the terminal draws them, and tests its keys, mouse and bell; Esc twice ends
// it. --report gives the same findings as text for a bug report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "glyph_table.h"
#include "terminal_facts.h"

// Every code the editor, the viewer, the dialogs and the frame show of
// themselves, in the order the screen and the report list them.
std::vector<std::uint8_t> program_glyph_codes();

// The screen, until Esc twice (or Alt+Esc, which is Esc twice in quick
// succession on a terminal); returns 0.
int check_terminal(const TerminalFacts& facts);

// The findings as plain English text in UTF-8: the facts, the colours, each
// glyph with the bytes it is sent as (glyphs) and its width in cells (widths,
// in the order of program_glyph_codes; why_unknown where they are unknown).
std::string terminal_report(const TerminalFacts& facts, const GlyphTable& glyphs, const std::vector<int>& widths,
                            const std::string& why_unknown);
