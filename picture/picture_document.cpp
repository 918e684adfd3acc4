/*
 * Converts between the file's pairs of words and the cells of a document. Reading splits the
 * colour word and colour_word joins it again, so bits that mean nothing on the screen survive the
 * way there and back.
 */
#include "picture_document.h"

ArtCell cell_of_words(std::uint16_t colour, std::uint16_t glyph) {
  const auto high = static_cast<std::uint16_t>(colour >> 4);
  // The colour word 0x01A3 gives foreground 3 and high part 0x01A, whose low four bits, 0xA, make
  // the cell blink.
  return {glyph, static_cast<std::uint8_t>(colour & 0x0F), 0, (high & 0x0F) != 0, high};
}

std::uint16_t colour_word(const ArtCell& cell) {
  std::uint16_t high = cell.colour_word_high;
  // A cell made to blink elsewhere blinks in the picture too.
  if (cell.blink && (high & 0x0F) == 0) high |= 1;
  return static_cast<std::uint16_t>(high << 4 | (cell.foreground & 0x0F));
}

ArtPiece cleared_document() {
  ArtPiece document;
  document.columns = PICTURE_COLUMNS;
  document.rows = PICTURE_ROWS;
  document.code_page = CodePage::CP852;
  document.cells.assign(PICTURE_RECORDS, cell_of_words(CLEAR_COLOUR, CLEAR_GLYPH));
  return document;
}

ArtPiece document_of_picture(const Picture& picture) {
  ArtPiece document = cleared_document();
  for (int row = 0; row < PICTURE_ROWS; ++row)
    for (int column = 0; column < PICTURE_COLUMNS; ++column) {
      // Picture::at counts from 1, the document from 0.
      const Cell& cell = picture.at(column + 1, row + 1);
      document.at(column, row) = cell_of_words(cell.colour, cell.glyph);
    }
  return document;
}

Picture picture_of_document(const ArtPiece& document) {
  Picture picture;
  for (int row = 0; row < PICTURE_ROWS; ++row)
    for (int column = 0; column < PICTURE_COLUMNS; ++column) {
      // A smaller document is filled up with cleared cells; a larger one loses what lies outside.
      const bool held = column < document.columns && row < document.rows;
      const ArtCell cell = held ? document.at(column, row) : cell_of_words(CLEAR_COLOUR, CLEAR_GLYPH);
      picture.at(column + 1, row + 1) = {colour_word(cell), cell.code};
    }
  return picture;
}
