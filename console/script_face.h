// The scripted face of the console, for tests: keys from a list, a virtual
// clock that delays advance at once, tones and bells recorded, the screen
// readable, a terminal of a size the list can change.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "console_face.h"
#include "console.h"
#include "keys.h"
#include "terminal_layout.h"

// Thrown when the program waits for a key and the list has none left.
struct ScriptEnded {};

struct Tone {
  std::int64_t at_us;
  int hz;  // 0 for the end of a tone
};

class ScriptFace : public ConsoleFace {
 public:
  // columns x rows is the terminal's size, which whole-terminal mode takes.
  explicit ScriptFace(std::vector<int> keys, int columns = SCREEN_COLUMNS, int rows = SCREEN_ROWS)
      : keys_(std::move(keys)) {
    size_.follow(columns, rows);
  }

  void show(const Screen&) override { ++shows; }
  void wait_for_keys(std::int64_t timeout_us, bool for_key, std::vector<int>& codes) override;
  std::int64_t now_us() override { return clock_us; }
  void sound(int hz) override { tones.push_back({clock_us, hz}); }
  void set_mouse_reporting(bool on) override { mouse_requests.push_back(on); }
  bool pixel_mouse_reports() override { return pixel_mouse; }
  void ring_bell() override { ++bells; }
  void use_whole_terminal(bool on) override { size_.use(on); }
  ScreenSize screen_size() override { return size_.screen_size(); }
  void take_suspend_key(bool on) override { suspend_key_taken = on; }
  void set_bracketed_paste(bool on) override { paste_requests.push_back(on); }
  bool copy_to_clipboard(const std::string& utf8) override {
    clipboard_texts.push_back(utf8);
    return true;
  }

  std::size_t keys_left() const { return keys_.size() - next_; }

  std::int64_t clock_us = 0;
  std::vector<Tone> tones;
  int bells = 0;
  int shows = 0;
  std::vector<bool> mouse_requests;  // each start (true) or stop (false) asked for
  bool pixel_mouse = false;          // mouse reports tell pixels
  bool suspend_key_taken = false;
  std::vector<bool> paste_requests;        // as mouse_requests, for bracketed paste
  std::vector<std::string> clipboard_texts;  // each text copied to the system's clipboard

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
  WholeTerminalSize size_;
};

struct ScriptRun {
  ProgramExit exit;        // how the program ended, when it did
  bool ran_out_of_keys;    // it was waiting for a key when the list ended
};

ScriptRun run_script(ScriptFace& face, const ConsoleProgram& program);

// In a key list: the signal arrives while the program waits there.
constexpr int script_signal(int signal) { return -1000 - signal; }
// In a key list: no key comes; a timed wait there runs out its time.
constexpr int SCRIPT_NO_KEY = -900;
// In a key list: the terminal takes the size columns x rows (each below 32768).
constexpr int SCRIPT_RESIZE_BASE = -(1 << 30);
constexpr int script_resize(int columns, int rows) { return SCRIPT_RESIZE_BASE - (columns << 15) - rows; }

// Key lists: text gives one code per character; extended keys are 0 and scan.
// A modifiers code in a list comes with the code after it.
std::vector<int> keys_of(std::string_view text);
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b);
std::vector<int> extended_key(int scan);
// A mouse report at a cell of the screen, and at which half of it.
std::vector<int> mouse_report(MouseAction action, MouseButton button, int column, int row,
                              KeyModifiers modifiers = {}, CellHalf half = CellHalf::UNKNOWN);
// A key that came with modifiers: modified_key({.shift = true}, extended_key(SCAN_UP)).
std::vector<int> modified_key(KeyModifiers modifiers, const std::vector<int>& key);
