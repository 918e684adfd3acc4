// Whole files: written so that a failure at any step leaves the old one as it
// was, and read through to their end.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class WriteMode { REPLACE, NEW_ONLY };

// Writes bytes to path safely (a new file beside it, flushed, renamed over;
// the old file's permission bits and, where allowed, owner kept); NEW_ONLY
// never replaces an existing file. A file in a folder that takes no new file
// is written over in place instead. Returns 0 or the program's error number
// (picture/run_time_error.h), errno then telling the cause: EISDIR or EINVAL
// where the name is a folder or other file that is no regular file (or a link
// that took the file's place), EEXIST for NEW_ONLY, else the system's own.
// The folder is looked up once: a link put in the place of its name, or of
// the file's, while the save is under way changes nothing.
int replace_file_safely(const std::string& path, std::span<const std::uint8_t> bytes, WriteMode mode);

// The steps of a safe replacement, with nothing but async-signal-safe calls,
// for a program dying of a fault as well: bytes to a new temporary file in
// the folder open as folder_fd (its name drawn from seed), given bits and,
// where owner is given, its owner, flushed, renamed to name as mode says,
// the folder flushed. How far it came; errno tells the cause of a failure,
// after which no temporary file is left.
enum class Written { WHOLE, NO_TEMPORARY, NOT_WHOLE, NOT_RENAMED };
Written write_by_temporary(int folder_fd, const char* name, std::span<const std::uint8_t> bytes, WriteMode mode,
                           mode_t bits, const struct stat* owner, std::uint64_t seed);

// Removes the temporary files an interrupted save left in the folder (one
// killed part way): ours, untouched for a minute, held by no save under way.
// Returns how many went.
int remove_stale_temporary_files(const std::string& folder);

// Writes all of bytes to an open file; false, with errno set, where a write
// fails or takes nothing.
bool write_all(int fd, std::span<const std::uint8_t> bytes);

// Far above any picture or piece of art, even ANSI art full of escapes.
constexpr std::size_t LARGEST_INPUT_FILE = 16 << 20;

struct WholeFile {
  std::vector<std::uint8_t> bytes;
  int error = 0;           // errno of a read that failed
  bool too_large = false;  // more than LARGEST_INPUT_FILE bytes
  bool read() const { return error == 0 && !too_large; }
};

// Reads an open file to its end (it stays open).
WholeFile read_whole_file(int fd);
