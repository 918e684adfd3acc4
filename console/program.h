// How a program on the console ends.
#pragma once
#include <functional>
#include <string>
#include <utility>

class ConsoleFace;

// Ends the program: thrown through the program and caught where it was
// started, so that files close and the terminal is restored on the way out.
struct ProgramExit {
  explicit ProgramExit(int code, std::string message = "", int signal = 0)
      : code(code), message(std::move(message)), signal(signal) {}
  int code;
  std::string message;  // printed on standard output after the screen is restored
  std::string notice;   // printed on standard error after that
  int signal = 0;       // the signal that ended the program, if one did
};

// The exit of a program ended by a signal: 128 + its number.
ProgramExit signal_exit(int signal);

// A program on the console: it returns its exit code or ends by ProgramExit.
using ConsoleProgram = std::function<int()>;

// Runs a program on a face until it returns its exit code or ProgramExit ends
// it, and tells how it ended. The console starts afresh: full window, light
// grey on black, cursor home.
ProgramExit run_console_program(ConsoleFace& face, const ConsoleProgram& program);
