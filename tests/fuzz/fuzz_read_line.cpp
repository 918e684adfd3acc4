// Any key codes and mouse reports into an edited line: it holds at most 126
// printable codes, and what it shows is what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console.h"
#include "keys.h"
#include "script_face.h"

namespace {

std::string line;

int read_one_line() {
  goto_xy(1, 1);
  line = read_line();
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The byte 0xFE stands for a mouse report at a place the next byte picks.
  std::vector<int> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != 0xFE) {
      keys.push_back(data[i]);
    } else if (i + 1 < size) {
      ++i;
      keys.push_back(mouse_code({static_cast<MouseAction>(data[i] % 3), static_cast<MouseButton>(data[i] % 5),
                                 data[i] % 80 + 1, data[i] % 25 + 1}));
    }
  }
  keys.push_back(13);
  ScriptFace face(keys);
  line = "?";
  ScriptRun run = run_script(face, read_one_line);
  if (run.ran_out_of_keys) return 0;  // Enter was taken as an extended key's scan code
  if (line.size() > 126) std::abort();
  for (unsigned char c : line)
    if (c < 32) std::abort();
  // The line was echoed from column 1 of row 1 on and ended with a new row.
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) shown += static_cast<char>(screen().cell(i % 80 + 1, i / 80 + 1).code);
  if (shown != line) std::abort();
  return 0;
}
