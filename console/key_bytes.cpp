#include "key_bytes.h"

#include <utility>

namespace {

// Noted keys nobody takes are forgotten beyond this many, the oldest first.
constexpr std::size_t KEPT_KEYS = 256;

}  // namespace

void KeyByteLog::note(std::span<const int> codes, std::size_t byte_count) {
  if (keys_.size() == KEPT_KEYS) keys_.erase(keys_.begin());
  keys_.push_back({{codes.begin(), codes.end()}, unclaimed_.substr(0, byte_count)});
  unclaimed_.erase(0, byte_count);
}

void KeyByteLog::byte_decoded(unsigned char byte, std::span<const int> codes, bool pending, bool stood_for_character) {
  unclaimed_ += static_cast<char>(byte);
  if (!codes.empty())
    // A decoder still waiting waits on this byte: it begins the next key.
    note(codes, pending ? unclaimed_.size() - 1 : unclaimed_.size());
  else if (!pending && stood_for_character)
    note(codes, unclaimed_.size());  // taken whole without a key
}

void KeyByteLog::wait_ran_out(std::span<const int> codes) {
  if (!codes.empty()) note(codes, unclaimed_.size());
}

std::vector<KeyBytes> KeyByteLog::take() { return std::exchange(keys_, {}); }
