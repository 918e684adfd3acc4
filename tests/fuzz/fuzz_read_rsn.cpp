#include "format_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_format_reader(Format::RSN, data, size);
  return 0;
}
