// The editor's dialogs that talk to the file system by name.
#pragma once
#include <cstdint>

#include "art.h"
#include "recovery.h"

struct BoxCorners {
  std::uint8_t top_left, top_right, bottom_left, bottom_right;
};

constexpr BoxCorners LINE_CORNERS = {218, 191, 192, 217};  // ┌ ┐ └ ┘
constexpr BoxCorners SMILE_CORNERS = {1, 1, 1, 1};         // ☺

// A box growing from the screen's middle in five steps to rows 8-18.
void grow_box(int left, int right, bool black_background);
void draw_dialog_box(const BoxCorners& corners);
// Asks for a name and reads that picture file into the document.
void open_dialog(ArtPiece& document);
// Offers to save the document as a picture file under a name asked for. Where a
// name can't be written the dialog tells why and asks for another, which may
// name another folder, or lets the user go on without saving: the drawing is
// then left in its recovery copy, named on the screen. The copy of a drawing
// saved goes, unless the picture was saved over it.
void save_dialog(RecoveryCopy& recovery, const ArtPiece& document);
