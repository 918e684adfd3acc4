// Any bytes as a client's frame and as a server's: the reader refuses or
// takes them without fault, and what it takes the writer writes so that the
// reader takes it back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol.h"

namespace {

// The room the frame is read against comes from its first byte: small or
// wide, with or without iCE colours.
RoomBounds room_of(std::uint8_t byte) {
  return {1 + (byte & 0x3F) * 31, 1 + (byte >> 6) * 20, (byte & 0x40) != 0};
}

template <class Read>
void read_back(std::string_view frame, const RoomBounds& room, Read read) {
  auto first = read(frame, room);
  const Message* message = std::get_if<Message>(&first);
  if (!message) return;
  auto again = read(write_message(*message), room);
  const Message* same = std::get_if<Message>(&again);
  if (!same || !(*same == *message)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  RoomBounds room = room_of(data[0]);
  std::string_view frame(reinterpret_cast<const char*>(data + 1), size - 1);
  read_back(frame, room, read_client_message);
  read_back(frame, room, read_server_message);
  return 0;
}
