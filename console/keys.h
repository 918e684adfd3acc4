// Terminal input bytes to the console's key codes: an ordinary key is its code
// page 852 code, an extended key is 0 followed by its PC scan code. Mouse
// reports become single codes of their own, at MOUSE_CODE_BASE and above.
#pragma once
#include <string>
#include <vector>

// Codes that are no key, each its own.
constexpr int CODE_CTRL_BREAK = -1;  // Ctrl-C, the console's Ctrl-Break
constexpr int CODE_SUSPEND = -2;     // Ctrl-Z
constexpr int NO_KEY = -3;           // none came in time

// Scan codes of the extended keys the programs bind.
constexpr int SCAN_HOME = 71;
constexpr int SCAN_PAGE_UP = 73;
constexpr int SCAN_END = 79;
constexpr int SCAN_PAGE_DOWN = 81;
constexpr int SCAN_UP = 72;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_DOWN = 80;

enum class MouseAction { PRESS, DRAG, RELEASE };
enum class MouseButton { LEFT, MIDDLE, RIGHT, WHEEL, NONE };

// Column and row count from 1: the terminal's cells out of the decoder, the
// screen's once the terminal face has placed them.
struct MouseEvent {
  MouseAction action;
  MouseButton button;
  int column, row;
  bool operator==(const MouseEvent&) const = default;
};

constexpr int MOUSE_CODE_BASE = 1 << 30;
constexpr int MOUSE_LARGEST_POSITION = 4095;

constexpr bool is_mouse_code(int code) { return code >= MOUSE_CODE_BASE; }
// Positions beyond MOUSE_LARGEST_POSITION are taken as that.
int mouse_code(const MouseEvent& event);
MouseEvent mouse_event_of(int code);

class KeyDecoder {
 public:
  // Takes one byte and appends the codes it completes.
  void feed(unsigned char byte, std::vector<int>& out);
  // A sequence has begun that further bytes could still complete.
  bool pending() const { return !buffer_.empty(); }
  // No byte followed in time: what is buffered stands for itself (a lone Esc).
  void no_more_input(std::vector<int>& out);

 private:
  void decode(std::vector<int>& out, bool final_bytes);

  std::string buffer_;
};
