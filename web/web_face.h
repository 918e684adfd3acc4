// The console's face in a web page: the screen drawn on the page's canvas in
// its mode's VGA font and colours, keys from its keyboard events, tones from
// WebAudio, time from the page's clock. Waiting yields to the page through
// Asyncify. In whole-terminal mode the screen takes as many cells as the
// page's window holds (80 x 24 at least) and follows the window's size.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "console_face.h"
#include "terminal_layout.h"

class WebFace : public ConsoleFace {
 public:
  void show(const Screen& screen) override;
  // Ends the program as a termination would, when the page asked for it.
  void wait_for_keys(std::int64_t timeout_us, bool for_key, std::vector<int>& codes) override;
  std::int64_t now_us() override;
  void sound(int hz) override;
  void set_mouse_reporting(bool on) override;
  void ring_bell() override;
  void use_whole_terminal(bool on) override;
  void take_suspend_key(bool on) override;
  void set_bracketed_paste(bool on) override;
  bool copy_to_clipboard(const std::string& utf8) override;
  ScreenSize screen_size() override { return size_.screen_size(); }

  // What the page asks for when it goes out of sight, run at the program's
  // next wait: keeping a drawing not saved.
  std::function<void()> keep_unsaved;

 private:
  // Takes the size in cells the page's window has room for.
  void follow_window();
  // Whether the screen is to take another size, once for each change.
  bool resized();

  std::vector<std::uint8_t> shown_cells_;  // code and attribute of each cell, row by row
  WholeTerminalSize size_;
};

// The codes of a key event or a paste, for the program to take at its next wait.
void queue_page_codes(const std::vector<int>& codes);
// The program on the console is to end, keeping what a termination keeps.
void request_program_stop();
// The program is to keep what it would lose if the page went, at its next wait.
void request_keeping();
// Whether the program takes Ctrl+Z as a key (code 26) instead of leaving it
// to the page.
bool suspend_key_taken();
// A program starts: keys and a stop asked for before it are not its own.
void forget_page_input();
