// A real xterm for end-to-end tests: a virtual X display of the test's own
// (Xvfb), and an xterm window on it running one command.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Whether each of the programs is on PATH.
bool programs_installed(const std::vector<std::string>& programs);

// A virtual X display on the first free number; its name is empty where Xvfb
// did not start.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// An xterm at 80 x 25 in the display's top left corner with TERM as term and
// its own options, running a shell command in UTF-8 with the test's own
// colours (none of the environment's COLORTERM and BAZGR_COLOURS); what it
// shows is logged to a file.
class XtermWindow {
 public:
  XtermWindow(const VirtualDisplay& display, const std::string& command, const std::filesystem::path& log,
              const std::string& term = "xterm", const std::vector<std::string>& options = {});
  ~XtermWindow();
  XtermWindow(const XtermWindow&) = delete;
  XtermWindow& operator=(const XtermWindow&) = delete;

  // Waits until the window has shown the text, or shown it `times` times.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                std::size_t times = 1);
  // Presses keys in xdotool's names ("alt+Up", "Escape") into the window,
  // which has the keyboard while the pointer is over it.
  void keys(const std::vector<std::string>& names);
  // Waits for xterm to end, as its command ends; its wait status, or -1 when
  // it was still running at the timeout (and has been stopped).
  int wait_for_end(std::chrono::milliseconds timeout);

 private:
  std::string display_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
};
