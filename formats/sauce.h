// The SAUCE record that art files carry at their end: what the piece is, its
// size, how its colours and font are meant, who made it.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "art.h"

constexpr std::uint8_t SAUCE_CHARACTER = 1;
constexpr std::uint8_t SAUCE_ANSI = 1;
constexpr std::uint8_t SAUCE_BINARY_TEXT = 5;
constexpr std::uint8_t SAUCE_XBIN = 6;
// Bit 7 of an attribute is a bright background, not blink.
constexpr std::uint8_t SAUCE_ICE_COLOURS = 0x01;
constexpr std::uint8_t SAUCE_LETTER_SPACING = 0x06;
constexpr std::uint8_t SAUCE_EIGHT_PIXELS = 0x02;
constexpr std::uint8_t SAUCE_NINE_PIXELS = 0x04;
constexpr std::size_t SAUCE_TITLE_BYTES = 35, SAUCE_NAME_BYTES = 20, SAUCE_COMMENT_BYTES = 64;
constexpr std::size_t SAUCE_MAX_COMMENTS = 255;

// The whole record: what the format reads of it, and the fields a piece keeps.
struct Sauce {
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::uint16_t width = 0;   // TInfo1
  std::uint16_t height = 0;  // TInfo2
  SauceRecord record;
};

struct SaucedBytes {
  std::span<const std::uint8_t> data;
  std::optional<Sauce> sauce;
};

// The file's data apart from its SAUCE record and comments (the end-of-file
// mark before them stays), and the record.
SaucedBytes split_sauce(std::span<const std::uint8_t> bytes);

// The data type of the SAUCE record that ends bytes, if a whole one does.
std::optional<std::uint8_t> sauce_data_type(std::span<const std::uint8_t> bytes);

// Appends the end-of-file mark, the comments and the record for data_size
// bytes of data; texts too long for their fields are cut with a warning.
void append_sauce(std::vector<std::uint8_t>& out, std::size_t data_size, const Sauce& sauce,
                  Diagnostics& diagnostics);

// The flags a piece is written with: its own record's, iCE colours and the
// letter spacing set as the piece has them.
std::uint8_t sauce_flags_of(const ArtPiece& piece);
// What a piece takes from a record: the record, iCE colours and 9-pixel cells.
void take_sauce(ArtPiece& piece, const Sauce& sauce);
