/*
 * Plays a list of codes to a console program, each wait for a key taking the next entry: a key,
 * signal, resize or empty wait. At the list's end ScriptEnded unwinds the program to run_script,
 * which reports it.
 */
#include "script_face.h"

void ScriptFace::wait_for_keys(std::int64_t timeout_us, bool for_key, std::vector<int>& codes) {
  if (for_key && next_ == keys_.size()) throw ScriptEnded{};
  // A plain delay takes nothing from the list and only moves the clock.
  int code = for_key ? keys_[next_++] : SCRIPT_NO_KEY;
  // Tested first, since resize codes also lie below the signals' range. For 80 x 25, size is 80 *
  // 32768 + 25 = 2621465, which splits back into 80 and 25.
  if (code <= SCRIPT_RESIZE_BASE) {
    int size = SCRIPT_RESIZE_BASE - code;
    size_.follow(size >> 15, size & 0x7FFF);
    if (size_.take_resize()) codes.push_back(CODE_RESIZE);
    return;
  }
  // -1015 gives signal 15.
  if (code <= script_signal(0)) throw signal_exit(script_signal(0) - code);
  if (code == SCRIPT_NO_KEY) {
    if (timeout_us > 0) clock_us += timeout_us;
    return;
  }
  codes.push_back(code);
  // The pair goes out in one wait, so the key isn't parted from its modifiers.
  if (is_modifiers_code(code) && next_ < keys_.size()) codes.push_back(keys_[next_++]);
}

ScriptRun run_script(ScriptFace& face, const ConsoleProgram& program) {
  try {
    return {run_console_program(face, program), false};
  } catch (const ScriptEnded&) {
    return {ProgramExit(0), true};
  }
}

std::vector<int> keys_of(std::string_view text) {
  std::vector<int> codes;
  for (char c : text) codes.push_back(static_cast<unsigned char>(c));
  return codes;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<int> extended_key(int scan) { return {0, scan}; }

std::vector<int> mouse_report(MouseAction action, MouseButton button, int column, int row, KeyModifiers modifiers,
                              CellHalf half) {
  return {mouse_code({action, button, column, row, modifiers, half})};
}

std::vector<int> modified_key(KeyModifiers modifiers, const std::vector<int>& key) {
  std::vector<int> codes;
  DecodedKey decoded{key, modifiers, ""};
  append_face_codes(decoded, codes);
  return codes;
}
