// Any bytes as a terminal capability, as the painter sends it: the padding
// that tputs honours is never sent as text, and nothing is sent that the
// capability does not hold, in its order. A capability of text and padding
// alone ($<N>, $<N*>, $<N/>) is its text.
//
// The first byte picks the terminal whose terminfo is set up, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "painter.h"
// Last: its capability macros (columns, lines, ...) would clash with the names above.
#include <curses.h>
#include <term.h>

namespace {

// Terminals whose padding tputs leaves out without waiting: on xterm it
// sleeps for it, which no fuzzer can wait for.
const char* const TERMINALS[] = {"linux", "vt100", "ansi"};

// Whether every byte of part is in whole, in order.
bool within(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : part) {
    at = whole.find(c, at);
    if (at == std::string::npos) return false;
    ++at;
  }
  return true;
}

// Text and padding from the bytes: each byte below 0xE0 text (a dollar sign
// as an at sign), each above the padding of that many milliseconds, with
// "*" or "/" by its lowest bits.
void check_text_and_padding(const std::string& bytes) {
  std::string capability, text;
  for (unsigned char byte : bytes) {
    if (byte < 0xE0) {
      const char c = byte == '$' ? '@' : static_cast<char>(byte);
      if (c == '\0') continue;
      capability += c;
      text += c;
    } else {
      capability += "$<" + std::to_string(byte - 0xE0) + (byte & 1 ? "*" : "") + (byte & 2 ? "/" : "") + ">";
    }
  }
  if (capability_bytes(capability) != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // Each terminal's description read once, for all the inputs.
  static TERMINAL* set_up[std::size(TERMINALS)] = {};
  const std::size_t terminal = data[0] % (std::size(TERMINALS) + 1);
  if (terminal < std::size(TERMINALS) && !set_up[terminal]) {
    set_curterm(nullptr);
    int status = 0;
    setupterm(TERMINALS[terminal], -1, &status);
    set_up[terminal] = cur_term;
  }
  set_curterm(terminal < std::size(TERMINALS) ? set_up[terminal] : nullptr);
  // A capability is a C string: it ends at its first NUL.
  const std::string capability(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string as_c_string = capability.substr(0, capability.find('\0'));
  std::string sent = "before";
  put_capability(as_c_string, sent);
  if (sent.compare(0, 6, "before") != 0 || !within(sent.substr(6), as_c_string)) std::abort();
  if (sent.substr(6) != capability_bytes(as_c_string)) std::abort();
  check_text_and_padding(capability);
  return 0;
}
