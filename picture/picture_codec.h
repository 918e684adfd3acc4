// The picture file format: records of a colour word and a glyph word, both
// little-endian, column by column along each row from the top left.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "picture.h"

using PictureBytes = std::array<std::uint8_t, PICTURE_FILE_BYTES>;

PictureBytes encode_picture(const Picture& p);
// Decodes the whole records of bytes (at most PICTURE_RECORDS) into p in file
// order, leaving the rest; returns how many.
std::size_t decode_picture(std::span<const std::uint8_t> bytes, Picture& p);
