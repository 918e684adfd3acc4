// The programs' one way of failing: a message naming the error and the place
// on standard output, and the error number as the exit code.
#pragma once
#include <string>

constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_PATH_NOT_FOUND = 3;
constexpr int ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr int ERROR_ACCESS_DENIED = 5;
constexpr int ERROR_FILE_EXISTS = 80;
constexpr int ERROR_SHORT_READ = 100;
constexpr int ERROR_SHORT_WRITE = 101;

// Ends the program: "Runtime error NNN at PLACE."
[[noreturn]] void run_time_error(int number, const std::string& place);

// The program's error number for the system's errno after opening or
// creating path. ENOENT means the file (2) or, when its folder is missing
// too, the path (3).
int error_number(int system_errno, const std::string& path);

// A place naming a routine and a file, with control bytes of the name shown as "?".
std::string error_place(const char* routine, const std::string& path);
