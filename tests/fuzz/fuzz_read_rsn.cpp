// Any bytes as a picture file, as the converter reads one; and what it reads
// converted to each art format and back.
#include "format_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_format_reader(Format::RSN, data, size);
  if (size < PICTURE_FILE_BYTES) return 0;
  Diagnostics diagnostics;
  check_art_writers(read_rsn(std::span<const std::uint8_t>(data, size), diagnostics));
  return 0;
}
