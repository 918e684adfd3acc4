/*
 * Forks a child onto a new pseudo-terminal and gathers all that is read from it in output_, which
 * only grows and is searched from its start. Reading happens only in drain, which the waiting and
 * typing methods call, so between calls the child's output stays in the terminal's buffer. Once
 * wait_for_end has reaped the child, pid_ is -1 and the destructor skips its kill, so signals
 * belong before that.
 */
#include "pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <thread>

PtyProgram::PtyProgram(const std::string& program, const std::string& folder,
                       const std::vector<std::string>& environment, int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    // Comes after setenv, so a TERM among the settings wins; putenv keeps the pointer, which stays
    // valid until execl.
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    execl(program.c_str(), program.c_str(), nullptr);
    // _exit keeps the forked copy from running the tests' exit handlers.
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtyProgram::drain(int quiet_ms) {
  pollfd fd{master_, POLLIN, 0};
  char buffer[65536];
  while (poll(&fd, 1, quiet_ms) > 0) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    // After a hangup poll keeps reporting the terminal ready, so without this the loop would never
    // end.
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
}

bool PtyProgram::wait_for(const std::string& bytes, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (output_.find(bytes) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    drain(20);
  }
  return true;
}

void PtyProgram::type(const std::string& bytes) {
  for (char key : bytes) send(std::string(1, key));
}

void PtyProgram::send(const std::string& bytes) {
  [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
  drain(100);
}

void PtyProgram::resize(int columns, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProgram::signal(int sig) { kill(pid_, sig); }

int PtyProgram::wait_for_end(std::chrono::milliseconds timeout, bool reading) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // Picks up what the child wrote just before it ended.
      drain(50);
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    if (reading)
      drain(20);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
