/*
 * Turns a picture into the bytes of its file and back. Both ways place records through column_of
 * and row_of, so they agree on the order, though memory holds the cells column by column.
 */
#include "picture_codec.h"

#include <algorithm>

namespace {

// Records count from 0, columns and rows from 1: record 53 is column 1 of row 2.
int column_of(std::size_t record) { return static_cast<int>(record % PICTURE_COLUMNS) + 1; }
int row_of(std::size_t record) { return static_cast<int>(record / PICTURE_COLUMNS) + 1; }

}  // namespace

PictureBytes encode_picture(const Picture& p) {
  PictureBytes bytes;
  for (std::size_t record = 0; record < PICTURE_RECORDS; ++record) {
    const Cell& cell = p.at(column_of(record), row_of(record));
    std::uint8_t* r = bytes.data() + record * RECORD_BYTES;
    r[0] = cell.colour & 0xFF;
    r[1] = cell.colour >> 8;
    r[2] = cell.glyph & 0xFF;
    r[3] = cell.glyph >> 8;
  }
  return bytes;
}

std::size_t decode_picture(std::span<const std::uint8_t> bytes, Picture& p) {
  // A broken last record is dropped: 10 bytes give 2 records.
  std::size_t records = std::min<std::size_t>(bytes.size() / RECORD_BYTES, PICTURE_RECORDS);
  for (std::size_t record = 0; record < records; ++record) {
    const std::uint8_t* r = bytes.data() + record * RECORD_BYTES;
    p.at(column_of(record), row_of(record)) = {static_cast<std::uint16_t>(r[0] | r[1] << 8),
                                               static_cast<std::uint16_t>(r[2] | r[3] << 8)};
  }
  return records;
}
