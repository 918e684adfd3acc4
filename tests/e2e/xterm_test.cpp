// Keys as a real xterm sends them, on a virtual X display, typed with
// xdotool; where xterm, Xvfb or xdotool is missing the tests say so and skip.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

bool tools_installed() {
  int status = -1;
  run_command({"sh", "-c", "command -v xterm && command -v Xvfb && command -v xdotool"}, &status);
  return status == 0;
}

// Starts a program in the background; -1 when it could not be.
pid_t start(const std::vector<std::string>& argv, int keep_fd = -1) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  execvp(args[0], args.data());
  _exit(127);
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A virtual X display of the test's own, on the first free number.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                 fds[1]);
    close(fds[1]);
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c;
    while (poll(&ready, 1, 5000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() { stop(pid_); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// An xterm at 80 x 25 in the display's top left corner, running a command
// with TERM as given; what it shows is logged to a file.
class XtermWindow {
 public:
  XtermWindow(const VirtualDisplay& display, const std::string& term, const std::string& command,
              const fs::path& log)
      : display_(display.name()), log_(log) {
    pid_ = start({"xterm", "-display", display_, "-geometry", "80x25+0+0", "-tn", term, "-l", "-lf", log.string(),
                  "-e", "sh", "-c", command});
  }
  ~XtermWindow() { stop(pid_); }
  XtermWindow(const XtermWindow&) = delete;
  XtermWindow& operator=(const XtermWindow&) = delete;

  // Waits until the window has shown the text.
  bool wait_for(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    do {
      std::ifstream in(log_, std::ios::binary);
      std::stringstream shown;
      shown << in.rdbuf();
      if (shown.str().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  // Presses keys in xdotool's names ("alt+Up", "Escape") into the window,
  // which has the keyboard while the pointer is over it.
  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> argv = {"env", "DISPLAY=" + display_, "xdotool", "mousemove", "40", "40", "key"};
    argv.insert(argv.end(), names.begin(), names.end());
    std::string errors;
    run_command(argv, nullptr, true, &errors);
  }

 private:
  std::string display_;
  fs::path log_;
  pid_t pid_ = -1;
};

class Xterm : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    if (!tools_installed()) GTEST_SKIP() << "xterm, Xvfb and xdotool are not all installed (tools/install-deps xterm)";
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(9)));
  }
};

// Modified keys at the menu, which do nothing there, leave the decoder
// waiting for nothing: the first Esc ends the program.
TEST_F(Xterm, EscAtTheMenuActsAtOnceAfterModifiedKeys) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  for (const char* term : {"xterm", "xterm-256color"}) {
    XtermWindow window(display, term, BAZGR, folder / (std::string(term) + ".log"));
    ASSERT_TRUE(window.wait_for("Naci")) << term;
    window.keys({"space"});
    ASSERT_TRUE(window.wait_for("(M E N U)")) << term;
    window.keys({"alt+Up", "ctrl+Right", "shift+Tab", "alt+F7", "alt+Home", "Escape"});
    // The sign-off's first letters.
    EXPECT_TRUE(window.wait_for("Dzi", std::chrono::seconds(3))) << term;
  }
}

// xterm is asked for Alt as an Esc before the key: Alt+N at the prompt leaves
// "1" for the menu, a new drawing.
TEST_F(Xterm, AltWithALetterIsAnAltKey) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XtermWindow window(display, "xterm", BAZGR, folder / "xterm.log");
  ASSERT_TRUE(window.wait_for("Naci"));
  window.keys({"alt+n"});
  EXPECT_TRUE(window.wait_for("kolory:"));
}

}  // namespace
