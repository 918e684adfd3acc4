// The SAUCE record that ANSI art files carry at their end: what the picture
// is, its size, how its colours and font are meant.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats.h"

constexpr std::uint8_t SAUCE_CHARACTER = 1;
constexpr std::uint8_t SAUCE_ANSI = 1;
constexpr std::uint8_t SAUCE_BINARY_TEXT = 5;
constexpr std::uint8_t SAUCE_XBIN = 6;
// Bit 7 of an attribute is a bright background, not blink.
constexpr std::uint8_t SAUCE_ICE_COLOURS = 0x01;
constexpr const char* SAUCE_FONT = "IBM VGA 852";

struct Sauce {
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint8_t flags = 0;
  std::string font;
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

// Appends the end-of-file mark and the record for data_size bytes of data.
void append_sauce(std::vector<std::uint8_t>& out, std::size_t data_size, const Sauce& sauce,
                  const SauceFields& fields, Diagnostics& diagnostics);
