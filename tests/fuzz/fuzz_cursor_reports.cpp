// Any bytes as the terminal's answer to the check's questions where its
// cursor is (ESC [ row ; column R): the reader takes them off a pipe until it
// has as many reports as asked for, a Ctrl-C comes or the bytes end, and what
// it read is the bytes from their start; the reports found among them are counted alike
// each way, each column no larger than the largest, and the widths are one
// for each glyph asked about.
//
// The same bytes also make an answer of whole reports between typed bytes
// (the first byte a report's column, the next how many typed bytes follow,
// none of them an escape): the reports come out with those columns, in order,
// and the typed bytes alone are left.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "glyph_widths.h"
#include "terminal_facts.h"

namespace {

constexpr int LARGEST_COLUMN = 9999;
constexpr int PATIENCE_MS = 1000;
constexpr char CTRL_C = 0x03;

// The reader on the bytes in a pipe whose writer is gone: it never waits.
std::string read_from_pipe(const std::string& bytes, std::size_t count) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
  // A pipe holds 64 KiB; the fuzzer's inputs are smaller.
  if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(ends[1]);
  std::string read = read_cursor_reports(ends[0], count, PATIENCE_MS);
  close(ends[0]);
  return read;
}

void check_any_answer(const std::string& bytes, std::size_t asked) {
  const std::string read = read_from_pipe(bytes, asked);
  if (bytes.compare(0, read.size(), read) != 0) std::abort();
  std::vector<int> columns;
  const std::string typed = take_cursor_reports(read, columns);
  if (count_cursor_reports(read) != columns.size()) std::abort();
  // Short of the reports asked for, it stops early only at a Ctrl-C.
  if (read.size() < bytes.size() && columns.size() < asked && read.find(CTRL_C) == std::string::npos) std::abort();
  if (typed.size() > read.size() || (columns.empty() && typed != read)) std::abort();
  for (int column : columns)
    if (column < 0 || column > LARGEST_COLUMN) std::abort();
  const std::vector<int> widths = widths_from_columns(columns, asked);
  if (widths.size() != asked) std::abort();
  for (std::size_t i = 0; i < asked; ++i)
    if (widths[i] != (i < columns.size() ? columns[i] - 1 : GLYPH_WIDTH_UNKNOWN)) std::abort();
}

void check_made_answer(const std::uint8_t* data, std::size_t size) {
  std::string answer, typed;
  std::vector<int> columns;
  for (std::size_t at = 0; at + 2 <= size;) {
    const int column = 1 + data[at] * 37 % LARGEST_COLUMN;
    answer += "\033[" + std::to_string(data[at + 1]) + ";" + std::to_string(column) + "R";
    columns.push_back(column);
    std::size_t typed_bytes = data[at + 1] % 8;
    at += 2;
    for (; typed_bytes > 0 && at < size; --typed_bytes, ++at)
      if (data[at] != 0x1B) {
        answer += static_cast<char>(data[at]);
        typed += static_cast<char>(data[at]);
      }
  }
  std::vector<int> found;
  if (take_cursor_reports(answer, found) != typed || found != columns) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  check_any_answer(std::string(data + 1, data + size), data[0] % 16);
  check_made_answer(data, size);
  return 0;
}
