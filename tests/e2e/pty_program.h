// A program on a pseudo-terminal of the test's own, for what tmux hides: the
// exact bytes written, a terminal that stops reading, an 8-bit terminal.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class PtyProgram {
 public:
  // Starts the program in the folder with extra "NAME=value" settings on a
  // terminal of the given size; TERM is xterm-256color unless set there.
  PtyProgram(const std::string& program, const std::string& folder,
             const std::vector<std::string>& environment = {}, int columns = 80, int rows = 25);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // Reads what the program writes until it is quiet for quiet_ms.
  void drain(int quiet_ms = 300);
  // Reads until the output holds the bytes; false on timeout.
  bool wait_for(const std::string& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Types bytes one at a time, each read before the next comes.
  void type(const std::string& bytes);
  // Sends bytes in one write, as a key's sequence comes.
  void send(const std::string& bytes);
  void resize(int columns, int rows);
  void signal(int sig);
  // Waits for the program to end, reading on if `reading`; its wait status,
  // or -1 when it did not end in time.
  int wait_for_end(std::chrono::milliseconds timeout, bool reading = true);

  const std::string& output() const { return output_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};
