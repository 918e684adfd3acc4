/*
 * Takes the SAUCE record off the end of a file's bytes and puts one on. split_sauce works
 * backwards from the end, first the fixed-size record and then the comment block its line count
 * announces, and returns what is left as data. append_sauce writes the same layout forwards, so
 * the field sizes and their order must agree between the two. sauce_flags_of and take_sauce carry
 * the flags between a piece and its record, one for writing and the other after reading.
 */
#include "sauce.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t SAUCE_RECORD_BYTES = 128;
constexpr std::size_t COMMENT_ID_BYTES = 5;
constexpr std::string_view SAUCE_ID = "SAUCE00";
constexpr std::string_view COMMENT_ID = "COMNT";
constexpr std::uint8_t END_OF_FILE = 0x1A;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Lowest byte first, as le16 reads them: 80 in two bytes is 0x50, 0x00.
void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The field's bytes, or its first size with a warning.
void put_text(std::vector<std::uint8_t>& out, std::string_view text, std::size_t size, char pad, const char* name,
              Diagnostics& diagnostics) {
  // A null name, as given for the ids, turns the warning off.
  if (text.size() > size && name) {
    diagnostics.warn(std::string("SAUCE ") + name + " cut to " + std::to_string(size) + " characters");
  }
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? text[i] : pad);
}

// A text field without the blanks and NULs that pad it.
std::string field(const std::uint8_t* start, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(start), size);
  // The cut at the first NUL comes before the blanks are stripped, so that blanks in front of the
  // NUL go too: "AB", a blank, NUL, "CD" gives "AB".
  text.resize(strnlen(text.c_str(), size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool at_id(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  return at + id.size() <= bytes.size() && std::equal(id.begin(), id.end(), bytes.begin() + at);
}

}  // namespace

SaucedBytes split_sauce(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < SAUCE_RECORD_BYTES || !at_id(bytes, bytes.size() - SAUCE_RECORD_BYTES, SAUCE_ID)) {
    // With no record at its proper place, an id anywhere in the last 128 bytes means one that lost
    // its end. That is an error, as its remains would otherwise be read as art.
    std::size_t tail = std::min(bytes.size(), SAUCE_RECORD_BYTES);
    for (std::size_t at = bytes.size() - tail; at < bytes.size(); ++at)
      if (at_id(bytes, at, SAUCE_ID)) throw FormatError("SAUCE record cut short");
    return {bytes, std::nullopt};
  }
  // Offsets count from the record's start: the id takes 7 bytes, the title 35 up to 42, the two
  // names 20 each up to 82, the date 8 up to 90. The data size at 90 is not read; the data's end
  // follows from the length of the bytes.
  const std::uint8_t* r = bytes.data() + bytes.size() - SAUCE_RECORD_BYTES;
  Sauce sauce;
  sauce.record.title = field(r + 7, SAUCE_TITLE_BYTES);
  sauce.record.author = field(r + 42, SAUCE_NAME_BYTES);
  sauce.record.group = field(r + 62, SAUCE_NAME_BYTES);
  sauce.record.date = field(r + 82, 8);
  sauce.data_type = r[94];
  sauce.file_type = r[95];
  sauce.width = le16(r + 96);
  sauce.height = le16(r + 98);
  std::size_t comment_lines = r[104];
  sauce.record.flags = r[105];
  sauce.record.font = field(r + 106, 22);
  std::size_t end = bytes.size() - SAUCE_RECORD_BYTES;
  std::size_t comments = comment_lines ? COMMENT_ID_BYTES + comment_lines * SAUCE_COMMENT_BYTES : 0;
  // Two comment lines take 5 + 2 * 64 = 133 bytes right before the record. If they don't fit or
  // the id is not there, the count is ignored and those bytes stay data.
  if (comments && comments <= end && at_id(bytes, end - comments, COMMENT_ID)) {
    end -= comments;
    for (std::size_t line = 0; line < comment_lines; ++line)
      sauce.record.comments.push_back(
          field(bytes.data() + end + COMMENT_ID_BYTES + line * SAUCE_COMMENT_BYTES, SAUCE_COMMENT_BYTES));
  }
  // The data is a view into the caller's bytes, which must outlive it; the record's texts are
  // copies.
  return {bytes.first(end), sauce};
}

std::optional<std::uint8_t> sauce_data_type(std::span<const std::uint8_t> bytes) {
  // Unlike split_sauce this doesn't throw for a record cut short, so it can be used to guess a
  // format.
  if (bytes.size() < SAUCE_RECORD_BYTES || !at_id(bytes, bytes.size() - SAUCE_RECORD_BYTES, SAUCE_ID))
    return std::nullopt;
  return bytes[bytes.size() - SAUCE_RECORD_BYTES + 94];
}

void append_sauce(std::vector<std::uint8_t>& out, std::size_t data_size, const Sauce& sauce,
                  Diagnostics& diagnostics) {
  const SauceRecord& record = sauce.record;
  out.push_back(END_OF_FILE);
  std::size_t lines = std::min(record.comments.size(), SAUCE_MAX_COMMENTS);
  if (record.comments.size() > lines)
    diagnostics.warn("SAUCE comments cut to " + std::to_string(SAUCE_MAX_COMMENTS) + " lines");
  if (lines) put_text(out, COMMENT_ID, COMMENT_ID_BYTES, ' ', nullptr, diagnostics);
  for (std::size_t line = 0; line < lines; ++line)
    put_text(out, record.comments[line], SAUCE_COMMENT_BYTES, ' ', "comment line", diagnostics);
  put_text(out, SAUCE_ID, SAUCE_ID.size(), ' ', nullptr, diagnostics);
  put_text(out, record.title, SAUCE_TITLE_BYTES, ' ', "title", diagnostics);
  put_text(out, record.author, SAUCE_NAME_BYTES, ' ', "author", diagnostics);
  put_text(out, record.group, SAUCE_NAME_BYTES, ' ', "group", diagnostics);
  put_text(out, record.date, 8, ' ', "date", diagnostics);
  put_le(out, static_cast<std::uint32_t>(data_size), 4);
  out.push_back(sauce.data_type);
  out.push_back(sauce.file_type);
  put_le(out, sauce.width, 2);
  put_le(out, sauce.height, 2);
  // Fills bytes 100 to 103, which split_sauce skips.
  put_le(out, 0, 4);
  // Fits the byte because the lines were limited to 255 above.
  out.push_back(static_cast<std::uint8_t>(lines));
  out.push_back(record.flags);
  // Padded with NULs where the other texts take blanks; field strips both. It ends the record at
  // 106 + 22 = 128 bytes.
  put_text(out, record.font, 22, '\0', "font", diagnostics);
}

std::uint8_t sauce_flags_of(const ArtPiece& piece) {
  std::uint8_t flags = piece.sauce.flags & ~SAUCE_ICE_COLOURS;
  if (piece.ice_colours) flags |= SAUCE_ICE_COLOURS;
  std::uint8_t spacing = flags & SAUCE_LETTER_SPACING;
  // The piece decides whether cells are 9 pixels wide; otherwise the record's own spacing stays,
  // unless it claims 9. Flags 0x05 on a piece with neither iCE colours nor wide cells become 0x02.
  if (piece.nine_pixel_cells) spacing = SAUCE_NINE_PIXELS;
  else if (spacing == SAUCE_NINE_PIXELS) spacing = SAUCE_EIGHT_PIXELS;
  return static_cast<std::uint8_t>((flags & ~SAUCE_LETTER_SPACING) | spacing);
}

void take_sauce(ArtPiece& piece, const Sauce& sauce) {
  piece.sauce = sauce.record;
  piece.ice_colours = sauce.record.flags & SAUCE_ICE_COLOURS;
  // Both spacing bits are compared, so 0x06 does not count as 9 pixels.
  piece.nine_pixel_cells = (sauce.record.flags & SAUCE_LETTER_SPACING) == SAUCE_NINE_PIXELS;
}
