// How a program on the console ends.
#pragma once
#include <string>

class Backend;

// Ends the program: thrown through the program and caught where it was
// started, so that files close and the terminal is restored on the way out.
struct ProgramExit {
  int code;
  std::string message;  // printed on standard output after the screen is restored
};

// Runs a program on a face until it returns its exit code or ProgramExit ends
// it, and tells how it ended. The console starts afresh: full window, light
// grey on black, cursor home.
ProgramExit run_console_program(Backend& backend, int (*program)());
