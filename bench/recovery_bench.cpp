// The cost of one timed recovery copy: the editor's writer replacing the
// run's own copy of a changed picture (a new file beside it, flushed, renamed
// over it, the folder flushed), 200 times in a folder of the temporary files'
// disk, beside the least a durable write of the same bytes costs. Prints the
// row of bench/run's table.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "picture.h"
#include "picture_codec.h"
#include "picture_document.h"
#include "recovery.h"
#include "timing.h"

namespace fs = std::filesystem;

namespace {

constexpr int WRITES = 200;

// The drawing changed by one cell, as between two timed copies.
void change_drawing(ArtPiece& drawing, int i) {
  drawing.at(i % PICTURE_COLUMNS, i / PICTURE_COLUMNS % PICTURE_ROWS) =
      cell_of_words(static_cast<std::uint16_t>(1 + i % 15), 219);
}

}  // namespace

int main() {
  fs::path work = fs::temp_directory_path() / ("bazgr-recovery-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  ArtPiece drawing = cleared_document();
  RecoveryCopy copy;
  std::vector<double> copies, plain;
  for (int i = 0; i < WRITES; ++i) {
    change_drawing(drawing, i);
    auto start = Clock::now();
    if (copy.save(drawing).empty()) {
      std::fprintf(stderr, "recovery_bench: the copy could not be written in %s\n", work.c_str());
      return 1;
    }
    copies.push_back(ms_since(start));

    PictureBytes bytes = encode_picture(picture_of_document(drawing));
    start = Clock::now();
    int fd = open("plain.rsn", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                   fsync(fd) == 0;
    if (fd >= 0) close(fd);
    if (!written) return 1;
    plain.push_back(ms_since(start));
  }
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(work);
  double median = percentile(copies, 0.5), p99 = percentile(copies, 0.99);
  std::printf("| one timed recovery copy, 200 of a changed picture (median, p99) | %.2f ms, %.2f ms | "
              "write + fsync of one file %.2f ms, %.2f ms | p99 ≤ 16 ms, a frame | %s |\n",
              median, p99, percentile(plain, 0.5), percentile(plain, 0.99), p99 <= 16 ? "yes" : "no");
  return 0;
}
