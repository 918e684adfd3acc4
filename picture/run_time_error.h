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

// Ends the program: "Runtime error NNN at PLACE.", and the notice, if any,
// on standard error.
[[noreturn]] void run_time_error(int number, const std::string& place, const std::string& notice = "");

// The program's error number for the system's errno after opening or
// creating path. ENOENT means the file (2) or, when its folder is missing
// too, the path (3).
int error_number(int system_errno, const std::string& path);

// A file name fit for the terminal: control characters (C0, DEL and C1, raw
// or in UTF-8) and bytes that are not UTF-8 shown as "?"; letters kept.
std::string shown_name(const std::string& path);
// A place naming a routine and a file, the name as shown_name gives it.
std::string error_place(const char* routine, const std::string& path);
