/*
 * Runs a virtual X server and xterm windows as child processes, and judges what a window shows by
 * rereading the log xterm writes. The display comes first: its constructor waits for the server to
 * report a number, and the window copies the resulting name for xterm and later for xdotool. Both
 * classes own the process id from start(), and their destructors end and reap it, so a window
 * should go before its display. Waiting for a window's end gives its id up, leaving the destructor
 * nothing to stop.
 */
#include "xterm_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "run_command.h"

namespace {

// Starts a program in the background with no standard streams and no other
// open file but keep_fd; -1 when it could not be.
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
  // Xvfb reports its number through keep_fd, so that one must survive into the new program.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keep_fd) close(fd);
  execvp(args[0], args.data());
  // Unlike exit, this runs none of the parent's exit handlers and flushes none of its copied
  // buffers.
  _exit(127);
}

void stop(pid_t pid) {
  // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
  // neither may get through.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

bool programs_installed(const std::vector<std::string>& programs) {
  // Starting from true lets each check be joined with &&, and an empty list succeeds.
  std::string check = "true";
  for (const std::string& program : programs) check += " && command -v " + program;
  int status = -1;
  run_command({"sh", "-c", check}, &status);
  return status == 0;
}

VirtualDisplay::VirtualDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
               fds[1]);
  // With the parent's copy closed, the read below sees end of file if Xvfb dies, instead of
  // waiting out the timeout.
  close(fds[1]);
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  char c;
  // A busy machine can take several seconds to start it.
  while (poll(&ready, 1, 20'000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(pid_); }

XtermWindow::XtermWindow(const VirtualDisplay& display, const std::string& command, const std::filesystem::path& log,
                         const std::string& term, const std::vector<std::string>& options)
    : display_(display.name()), log_(log) {
  std::vector<std::string> argv = {"env",      "-u",       "COLORTERM", "-u",       "BAZGR_COLOURS",
                                   "LC_ALL=C.UTF-8", "xterm", "-display", display_,  "-geometry",
                                   "80x25+0+0", "-tn",     term,        "-l",       "-lf",
                                   log.string()};
  argv.insert(argv.end(), options.begin(), options.end());
  // This must stay last: xterm takes everything after -e as the command.
  argv.insert(argv.end(), {"-e", "sh", "-c", command});
  pid_ = start(argv);
}

XtermWindow::~XtermWindow() { stop(pid_); }

bool XtermWindow::wait_for(const std::string& text, std::chrono::milliseconds timeout, std::size_t times) {
  auto end = std::chrono::steady_clock::now() + timeout;
  do {
    std::ifstream in(log_, std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    const std::string shown = log.str();
    std::size_t found = 0;
    // The log keeps all earlier output, so a text shown before matches at once; a higher count
    // asks for a new showing.
    for (std::size_t at = shown.find(text); at != std::string::npos && found < times; at = shown.find(text, at + 1))
      ++found;
    if (found == times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void XtermWindow::keys(const std::vector<std::string>& names) {
  std::vector<std::string> argv = {"env", "DISPLAY=" + display_, "xdotool", "mousemove", "40", "40", "key"};
  argv.insert(argv.end(), names.begin(), names.end());
  std::string errors;
  run_command(argv, nullptr, true, &errors);
}

int XtermWindow::wait_for_end(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the id may be given to another process, so the destructor must not signal it.
      pid_ = -1;
      return status;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop(pid_);
  pid_ = -1;
  return -1;
}
