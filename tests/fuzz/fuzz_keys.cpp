// Any byte stream, with the Esc wait running out anywhere: the decoder yields
// only key codes and mouse reports, and every extended key whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "keys.h"

namespace {

void check(const std::vector<int>& codes) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    int code = codes[i];
    if (is_mouse_code(code)) {
      MouseEvent event = mouse_event_of(code);
      if (mouse_code(event) != code || event.column < 1 || event.row < 1) std::abort();
      if (event.action == MouseAction::DRAG && event.button == MouseButton::NONE) std::abort();
      continue;
    }
    if (code < CODE_SUSPEND || code > 255) std::abort();
    if (code == 0 && (i + 1 == codes.size() || codes[i + 1] < 1 || codes[i + 1] > 255)) std::abort();
    if (code == 0) ++i;
  }
}

}  // namespace

// Even bytes are input; the low bit of the odd byte after one says that no
// more input came in time.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  for (std::size_t i = 0; i < size; i += 2) {
    std::vector<int> codes;
    decoder.feed(data[i], codes);
    if (i + 1 < size && (data[i + 1] & 1)) decoder.no_more_input(codes);
    check(codes);
  }
  std::vector<int> codes;
  decoder.no_more_input(codes);
  check(codes);
  if (decoder.pending()) std::abort();
  return 0;
}
