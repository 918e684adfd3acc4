// Drawing mirrored: what is drawn on one side of the piece's centre lines is
// drawn on the other side too, each glyph as its mirror image, so that a
// shape drawn once comes out symmetric.
#pragma once
#include <cstdint>

#include "art_edit.h"

enum class Mirror { LEFT_RIGHT, TOP_BOTTOM };

// Which centre lines drawing is mirrored about: none, the vertical one
// (left to right), or both (four ways).
enum class Symmetry { NONE, LEFT_RIGHT, FOUR_WAYS };

// The code that shows the mirror image of one (◄ for ►, ┌ for ┐, ▄ for ▀,
// ...), or the code itself; a picture's high byte stays.
std::uint16_t mirrored_code(std::uint16_t code, Mirror mirror);

// The edit with what it draws drawn at the mirrored places too, each place
// once: its own cells first and as they are, then their mirror images where
// it writes nothing itself. With `pixels` (half-block pixels), a cell of
// half blocks mirrors the halves it changes onto the cell it mirrors to,
// which keeps its other half, as the pixels themselves would be drawn.
Edit mirrored_edit(const ArtPiece& piece, const Edit& edit, Symmetry symmetry, bool pixels);
