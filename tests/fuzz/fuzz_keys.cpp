// Any byte stream, with time passing anywhere: the decoder yields only key
// codes, mouse reports and pastes (their characters only between their start
// and their end), every extended key whole, each key with the bytes it came
// from (but a paste's end its quiet time gave), and a face's codes that tell
// the console the same keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "keys.h"

namespace {

// pasting: whether a paste has started and not ended, from one call to the next.
void check(const std::vector<int>& codes, bool& pasting) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (is_pasted(code)) {
      // A paste starts only outside one; its characters and its end come only inside.
      if ((code == CODE_PASTE_START) == pasting) std::abort();
      if (is_paste_code(code) && pasted_character(code) > 0x10FFFF) std::abort();
      if (!is_paste_code(code)) pasting = code == CODE_PASTE_START;
      continue;
    }
    if (pasting) std::abort();
    if (is_mouse_code(code)) {
      MouseEvent event = mouse_event_of(code);
      if (mouse_code(event) != code || event.column < 1 || event.row < 1) std::abort();
      if (event.action == MouseAction::DRAG && event.button == MouseButton::NONE) std::abort();
      continue;
    }
    if (code < CODE_SUSPEND || code > 255) std::abort();
    if (code == 0 && (i + 1 == codes.size() || codes[i + 1] < 1 || codes[i + 1] > 255)) std::abort();
    if (code == 0) {
      ++i;
      key_name(0, codes[i]);
    } else if (code > 0) {
      key_name(code, 0);
    }
  }
}

// What the keys tell: their codes, and the same codes among a face's once
// the modifiers codes are taken off; the bytes of each, no more than came.
std::size_t check(const std::vector<DecodedKey>& keys, bool& pasting) {
  std::size_t bytes = 0;
  for (const DecodedKey& key : keys) {
    if (key.bytes.empty() && key.codes != std::vector<int>{CODE_PASTE_END}) std::abort();
    bytes += key.bytes.size();
    check(key.codes, pasting);
    if (key.codes.size() == 1 && is_mouse_code(key.codes[0]) && mouse_event_of(key.codes[0]).modifiers != key.modifiers)
      std::abort();
    std::vector<int> face, plain;
    append_face_codes(key, face);
    for (int code : face)
      if (!is_modifiers_code(code)) plain.push_back(code);
      else if (modifiers_of_code(code) != key.modifiers) std::abort();
    if (plain != key.codes) std::abort();
  }
  return bytes;
}

}  // namespace

// Even bytes are input; the odd byte after one is how many milliseconds pass
// before the next. An odd count of bytes reads SGR mouse reports as pixels,
// in cells of a size the first byte gives.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TimedKeyDecoder decoder(25'000);
  if (size % 2 == 1) decoder.use_pixel_reports({1 + data[0] % 16, 1 + data[0] / 16});
  bool pasting = false;
  std::int64_t now_us = 0;
  std::size_t fed = 0, taken = 0;
  for (std::size_t i = 0; i < size; i += 2) {
    std::vector<DecodedKey> keys;
    decoder.feed(std::string(1, static_cast<char>(data[i])), now_us, keys);
    ++fed;
    if (i + 1 < size) {
      now_us += std::int64_t{data[i + 1]} * 1000;
      decoder.time_passed(now_us, keys);
    }
    taken += check(keys, pasting);
  }
  std::vector<DecodedKey> keys;
  if (decoder.deadline_us() >= 0) decoder.time_passed(decoder.deadline_us(), keys);
  taken += check(keys, pasting);
  if (decoder.deadline_us() >= 0 || taken > fed || pasting) std::abort();
  return 0;
}
