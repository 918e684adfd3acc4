// Writing a whole file so that a failure at any step leaves the old one as it was.
#pragma once
#include <cstdint>
#include <span>
#include <string>

enum class WriteMode { REPLACE, NEW_ONLY };

// Writes bytes to path safely (a new file beside it, flushed, renamed over;
// the old file's permission bits and, where allowed, owner kept); NEW_ONLY
// never replaces an existing file. A file in a folder that takes no new file
// is written over in place instead. Returns 0 or the program's error number
// (picture/run_time_error.h).
int replace_file_safely(const std::string& path, std::span<const std::uint8_t> bytes, WriteMode mode);
