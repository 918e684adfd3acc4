// The art editor as the command line starts it (art_editor.h has the rest).
#pragma once
#include <string>

#include "art.h"

// Edits the piece, read from path or new there, kept in format, on the
// console; returns the exit code.
int art_editor_main(ArtPiece piece, const std::string& path, Format format);
