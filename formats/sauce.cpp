#include "sauce.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "cp852.h"

namespace {

constexpr std::size_t SAUCE_RECORD_BYTES = 128;
constexpr std::size_t COMMENT_LINE_BYTES = 64;
constexpr std::string_view SAUCE_ID = "SAUCE00";
constexpr std::uint8_t END_OF_FILE = 0x1A;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_text(std::vector<std::uint8_t>& out, std::string_view text, std::size_t size, char pad) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(i < text.size() ? text[i] : pad);
}

std::string sauce_text(const std::string& utf8, std::size_t size, const char* name,
                       Diagnostics& diagnostics) {
  std::string text = utf8_to_cp852(utf8);
  if (text.size() > size) {
    diagnostics.warn(std::string("SAUCE ") + name + " cut to " + std::to_string(size) + " characters");
    text.resize(size);
  }
  return text;
}

bool at_id(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  return at + id.size() <= bytes.size() &&
         std::equal(id.begin(), id.end(), bytes.begin() + at);
}

}  // namespace

SaucedBytes split_sauce(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < SAUCE_RECORD_BYTES || !at_id(bytes, bytes.size() - SAUCE_RECORD_BYTES, SAUCE_ID)) {
    std::size_t tail = std::min(bytes.size(), SAUCE_RECORD_BYTES);
    for (std::size_t at = bytes.size() - tail; at < bytes.size(); ++at)
      if (at_id(bytes, at, SAUCE_ID)) throw FormatError("SAUCE record cut short");
    return {bytes, std::nullopt};
  }
  const std::uint8_t* r = bytes.data() + bytes.size() - SAUCE_RECORD_BYTES;
  Sauce sauce;
  sauce.data_type = r[94];
  sauce.file_type = r[95];
  sauce.width = le16(r + 96);
  sauce.height = le16(r + 98);
  std::size_t comment_lines = r[104];
  sauce.flags = r[105];
  const char* font = reinterpret_cast<const char*>(r + 106);
  sauce.font.assign(font, strnlen(font, 22));
  std::size_t end = bytes.size() - SAUCE_RECORD_BYTES;
  std::size_t comments = comment_lines ? 5 + comment_lines * COMMENT_LINE_BYTES : 0;
  if (comments && comments <= end && at_id(bytes, end - comments, "COMNT")) end -= comments;
  return {bytes.first(end), sauce};
}

std::optional<std::uint8_t> sauce_data_type(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < SAUCE_RECORD_BYTES || !at_id(bytes, bytes.size() - SAUCE_RECORD_BYTES, SAUCE_ID))
    return std::nullopt;
  return bytes[bytes.size() - SAUCE_RECORD_BYTES + 94];
}

void append_sauce(std::vector<std::uint8_t>& out, std::size_t data_size, const Sauce& sauce,
                  const SauceFields& fields, Diagnostics& diagnostics) {
  out.push_back(END_OF_FILE);
  put_text(out, SAUCE_ID, SAUCE_ID.size(), ' ');
  put_text(out, sauce_text(fields.title, 35, "title", diagnostics), 35, ' ');
  put_text(out, sauce_text(fields.author, 20, "author", diagnostics), 20, ' ');
  put_text(out, sauce_text(fields.group, 20, "group", diagnostics), 20, ' ');
  put_text(out, fields.date, 8, ' ');
  put_le(out, static_cast<std::uint32_t>(data_size), 4);
  out.push_back(sauce.data_type);
  out.push_back(sauce.file_type);
  put_le(out, sauce.width, 2);
  put_le(out, sauce.height, 2);
  put_le(out, 0, 4);
  out.push_back(0);
  out.push_back(sauce.flags);
  put_text(out, sauce.font, 22, '\0');
}
