// What the art editor's keys and mouse make of the editor's state: each
// input turns the state into the next, through the tools and the edits that
// both modes share; what needs the file system or a dialog comes back as an
// effect for the editor's loop to carry out. Nothing here draws.
#pragma once
#include <string_view>

#include "editor_state.h"
#include "keys.h"

// CLIPBOARD: the clipboard took a block, for the system's clipboard too.
enum class ArtEffect {
  NONE, SAVE, SAVE_AS, SAUCE, HELP, END, PIECE_SIZE, REPLACE_COLOUR, LETTER_FONT, CLIPBOARD, CHAT
};

// The state an art piece is edited from: the cursor at its top left, light
// grey on black, the first character set.
EditorState art_editor_state(ArtPiece piece);

// A key as read_input gave it (first 0 for an extended key, second its scan
// code), with the modifiers the console told.
ArtEffect art_key(EditorState& state, int first, int second, KeyModifiers modifiers);
// Pasted text typed at the cursor as its keys would type it, as one step, in
// the current colours: a line break is Enter (CR LF one), a character the
// piece's code page lacks is '?', other control characters (Tab among them)
// type nothing. With big letters active it is written in them; with another
// tool, nothing.
void art_paste(EditorState& state, std::u32string_view text);
// A mouse report at a screen cell, on a screen `screen_columns` wide.
void art_mouse(EditorState& state, const MouseEvent& event, int screen_columns);

// Big letters begin at the cursor, none typed yet, in the font chosen last;
// nothing while another tool is active.
void start_big_letters(EditorState& state);

// The code of the piece's code page for a typed code of code page 852, the
// console's, or -1 where the piece's code page lacks the character.
int typed_code(const ArtPiece& piece, int code);
