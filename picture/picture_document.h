// The picture as a document: a 53 x 22 piece of code page 852 whose
// backgrounds stay black, each cell keeping both of its file words whole, so
// that a picture read and written back is the same bytes whatever its words
// hold. The editor, the viewer, the page and the converter work on the
// document; the file's records (picture.h) are only read and written.
#pragma once
#include <cstdint>

#include "art.h"
#include "picture.h"

// The cell of a colour word and a glyph word: the glyph word its code, the
// colour word's low four bits its foreground, the rest kept (bits 4-7 blink).
ArtCell cell_of_words(std::uint16_t colour, std::uint16_t glyph);
// The colour word a document cell holds.
std::uint16_t colour_word(const ArtCell& cell);

// A new drawing: every cell cleared.
ArtPiece cleared_document();
ArtPiece document_of_picture(const Picture& picture);
// The top left 53 x 22 cells of the document as the file's records; cells
// the document lacks are cleared.
Picture picture_of_document(const ArtPiece& document);
