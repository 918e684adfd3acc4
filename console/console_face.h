// What a console face provides: showing the screen, key codes, time, sound.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "glyph_widths.h"
#include "key_bytes.h"
#include "screen.h"

// As a PC's keyboard buffer, the console holds so many codes waiting and
// drops the rest; a face holding codes back holds no more.
constexpr std::size_t KEY_QUEUE_LIMIT = 4096;

class ConsoleFace {
 public:
  virtual ~ConsoleFace() = default;
  // Makes the screen visible as it stands.
  virtual void show(const Screen& screen) = 0;
  // Waits up to timeout_us (-1: without end, 0: only looks) for input and
  // appends the codes that came, CODE_CTRL_BREAK among them; returns
  // as soon as any came. for_key tells a wait for a key from a timed delay.
  virtual void wait_for_keys(std::int64_t timeout_us, bool for_key, std::vector<int>& codes) = 0;
  // A monotonic clock in microseconds.
  virtual std::int64_t now_us() = 0;
  // Starts a tone (0 stops it).
  virtual void sound(int hz) = 0;
  // Starts or stops the terminal's mouse reports; codes come as keys do.
  virtual void set_mouse_reporting(bool) {}
  // Mouse reports come in pixels, each telling the half of its cell.
  virtual bool pixel_mouse_reports() { return false; }
  // Rings the terminal's bell, for code 7.
  virtual void ring_bell() = 0;
  // On: the screen fills the terminal from its top left, and every change
  // of the terminal's size the screen can take comes as CODE_RESIZE among
  // the codes. Off: the 80 x 25 screen as the description has it.
  virtual void use_whole_terminal(bool) {}
  // The size the screen is to have now.
  virtual ScreenSize screen_size() { return {}; }
  // On: Ctrl+Z comes as code 26 instead of suspending the program.
  virtual void take_suspend_key(bool) {}
  // On: pasted text comes as a paste (keys.h), not as keys typed, where the
  // face can tell the two apart.
  virtual void set_bracketed_paste(bool) {}
  // Sets the system's clipboard to the text (UTF-8) where the face can and
  // may; tells whether it did.
  virtual bool copy_to_clipboard(const std::string&) { return false; }

  // What only a face on a real terminal knows, for a check of the terminal.
  // The cells the terminal draws each code's glyph across, as it tells.
  virtual std::vector<int> glyph_widths(const std::vector<std::uint8_t>& codes) {
    return std::vector<int>(codes.size(), GLYPH_WIDTH_UNKNOWN);
  }
  // Starts or stops noting the bytes each key came from.
  virtual void keep_key_bytes(bool) {}
  // The keys noted since the last call, with their bytes.
  virtual std::vector<KeyBytes> take_key_bytes() { return {}; }
};
