// How a program ends: the exception every layer throws to end it, from a
// file that fails to the console's Ctrl-Break.
#pragma once
#include <string>
#include <utility>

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
inline ProgramExit signal_exit(int signal) { return ProgramExit(128 + signal, "", signal); }
