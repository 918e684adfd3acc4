// The console's face for users: a real terminal through ncursesw.
#pragma once
#include "program.h"

// Runs a program on the terminal of standard input and output and returns its
// exit code. Without a usable terminal it says why on standard error and
// returns 1. On every way out the terminal is restored and the last screen
// is left on it; a ProgramExit message follows on standard output.
int run_on_terminal(const char* program_name, const ConsoleProgram& program);

// A routine for the handler of a fault signal (SEGV, bus error, FPE, illegal
// instruction, abort) to run after the terminal is restored and before the
// program dies of it; it may make async-signal-safe calls only.
void set_fault_task(void (*task)());
