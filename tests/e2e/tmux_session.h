// A real terminal for end-to-end tests: a tmux server of the test's own,
// one pane of a given size running one command, read back cell by cell.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "run_command.h"

// Makes the locale pl_PL.ISO-8859-2 in a folder of its own with localedef,
// and returns the settings that choose it (LOCPATH, LC_ALL, and for the
// sanitizers the leak of LOCPATH that glibc's newlocale makes suppressed);
// none where it can't be made.
std::vector<std::string> make_latin2_locale(const std::string& folder);

// A shell command that runs a program and afterwards prints STTY-SAME when
// the terminal modes came back as they were, and EXIT= with its exit code.
std::string checked_command(const std::string& program);

// Added to a 24-bit colour to tell it from the xterm colour numbers.
constexpr int RGB_COLOUR = 1 << 24;

struct PaneCell {
  char32_t glyph = U' ';
  int foreground = -1;  // xterm colour number, RGB_COLOUR | 0xRRGGBB, -1 for the default
  int background = -1;
  bool bold = false;
  bool blink = false;
};

class TmuxSession {
 public:
  TmuxSession(const std::string& command, const std::string& folder, int columns = 80,
              int rows = 25, const std::string& term = "tmux-256color");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Lines of the pane as text, UTF-8.
  std::vector<std::string> lines();
  // The cells of the pane with their colours.
  std::vector<std::vector<PaneCell>> cells();
  // send-keys with tmux's key names ("Up", "Escape", "F7") or literal text.
  void keys(const std::vector<std::string>& names);
  void text(const std::string& literal);
  // Waits until the condition holds on the pane's lines; false on timeout.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The pane's cursor, 0-based.
  std::pair<int, int> cursor();
  void resize(int columns, int rows);
  // The process the pane's shell runs.
  std::string program_pid();
  std::string tmux(std::vector<std::string> arguments);

 private:
  void start(std::vector<std::string> arguments);
  std::string socket_;
  std::string config_;
};

// The code points of one UTF-8 line.
std::u32string decode_line(const std::string& line);
// The pane text of a row from a column, as code points.
std::u32string pane_text(const std::vector<std::string>& lines, int row, int column, int length);
