// How a program on the console ends.
#pragma once
#include <functional>

#include "program_exit.h"

class ConsoleFace;

// A program on the console: it returns its exit code or ends by ProgramExit.
using ConsoleProgram = std::function<int()>;

// Runs a program on a face until it returns its exit code or ProgramExit ends
// it, and tells how it ended. The console starts afresh: the 80 x 25 screen,
// full window, light grey on black, cursor home, Ctrl+Z suspending.
ProgramExit run_console_program(ConsoleFace& face, const ConsoleProgram& program);
