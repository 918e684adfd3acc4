// The art editor: a piece of art of any size edited as it is, in the
// terminal's whole screen, with the scene's keys (art_keys.h), saved back to
// its own file in its own format.
#pragma once
#include <string>

#include "art.h"
#include "editor_state.h"
#include "recovery.h"

// The art editor's run: the editor's state in the art mode, and the file the
// piece is kept in.
struct ArtEditor {
  EditorState state;
  std::string path;  // as given, UTF-8
  Format format = Format::ANSI;
  RecoveryCopy recovery;
};

// The editor for a piece read from path, or new there, kept in format.
ArtEditor art_editor_for(ArtPiece piece, std::string path, Format format);

// Edits until Esc ends it (asking first whether to save a changed piece);
// returns the exit code. A way out in the middle (a signal, Ctrl-C) leaves
// a changed piece in the recovery copy, named on standard error.
int run_art_editor(ArtEditor& editor);
