// The bytes each key came from, for a key tester: the terminal face notes
// them beside the codes its decoder gives. DecodedKey's bytes cannot serve:
// they are what the decoder was fed, the typed bytes after the locale's
// conversion to UTF-8 and without what an overlong sequence lost; these are
// the bytes as the terminal sent them, which only the face sees, converting
// and decoding them one at a time.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct KeyBytes {
  std::vector<int> codes;  // as the console queues them; none for bytes that made no key
  std::string bytes;       // as the terminal sent them
  bool operator==(const KeyBytes&) const = default;
};

class KeyByteLog {
 public:
  // A byte from the terminal, after the decoder was fed what it stands for:
  // the codes that gave, whether the decoder waits for more, and whether the
  // byte stood for any character yet (part of one may still be to come).
  void byte_decoded(unsigned char byte, std::span<const int> codes, bool pending, bool stood_for_character);
  // Codes the decoder gave without a new byte: a lone Esc once its wait ran out.
  void wait_ran_out(std::span<const int> codes);
  // The keys noted since the last call.
  std::vector<KeyBytes> take();

 private:
  void note(std::span<const int> codes, std::size_t byte_count);

  std::string unclaimed_;  // bytes of the key still coming
  std::vector<KeyBytes> keys_;
};
