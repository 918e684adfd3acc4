// Any file bytes: a picture of at least 4664 bytes loads exactly its first
// 4664, a shorter one ends with error 100 after the whole records it has; a
// whole picture encodes back to the bytes it was loaded from.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "picture.h"
#include "picture_codec.h"
#include "program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = memfd_create("picture", 0);
  if (fd < 0) return 0;
  for (std::size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  Picture picture{};
  int code = 0;
  try {
    load_picture(path, picture);
  } catch (const ProgramExit& exit) {
    code = exit.code;
  }
  close(fd);
  if ((size >= PICTURE_FILE_BYTES) != (code == 0)) std::abort();
  if (code != 0 && code != 100) std::abort();
  std::size_t records = std::min<std::size_t>(size / RECORD_BYTES, PICTURE_RECORDS);
  for (std::size_t record = 0; record < PICTURE_RECORDS; ++record) {
    const Cell& cell = picture.at(record % PICTURE_COLUMNS + 1, record / PICTURE_COLUMNS + 1);
    const std::uint8_t* r = data + record * RECORD_BYTES;
    Cell expected = record < records ? Cell{static_cast<std::uint16_t>(r[0] | r[1] << 8),
                                            static_cast<std::uint16_t>(r[2] | r[3] << 8)}
                                     : Cell{};
    if (!(cell == expected)) std::abort();
  }
  if (code == 0 && std::memcmp(encode_picture(picture).data(), data, PICTURE_FILE_BYTES) != 0) std::abort();
  return 0;
}
