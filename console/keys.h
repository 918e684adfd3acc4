// Terminal input bytes to the console's key codes: an ordinary key is its code
// page 852 code, an extended key is 0 followed by its PC scan code.
#pragma once
#include <string>
#include <vector>

constexpr int CODE_CTRL_BREAK = -1;    // Ctrl-C, the console's Ctrl-Break
constexpr int CODE_SUSPEND = -2;  // Ctrl-Z

// Scan codes of the extended keys the programs bind.
constexpr int SCAN_UP = 72;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_DOWN = 80;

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
