#include "keys.h"

#include <cstring>

#include "cp852.h"

namespace {

constexpr unsigned char ESC = 27;

// The scan codes of one key: plain (Shift gives the same), with Ctrl, with Alt.
struct ScanCodes {
  int plain, shift, ctrl, alt;
};

constexpr ScanCodes KEY_UP{72, 72, 141, 152};
constexpr ScanCodes KEY_DOWN{80, 80, 145, 160};
constexpr ScanCodes KEY_RIGHT{77, 77, 116, 157};
constexpr ScanCodes KEY_LEFT{75, 75, 115, 155};
constexpr ScanCodes KEY_HOME{71, 71, 119, 151};
constexpr ScanCodes KEY_END{79, 79, 117, 159};
constexpr ScanCodes KEY_INSERT{82, 82, 146, 162};
constexpr ScanCodes KEY_DELETE{83, 83, 147, 163};
constexpr ScanCodes KEY_PAGE_UP{73, 73, 132, 153};
constexpr ScanCodes KEY_PAGE_DOWN{81, 81, 118, 161};
constexpr ScanCodes FUNCTION_KEYS[12] = {
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106},  {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140}};

// Alt with a letter gives the scan code of the letter's key.
constexpr int ALT_LETTERS[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void emit_extended(std::vector<int>& out, int scan) {
  out.push_back(0);
  out.push_back(scan);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl); Alt wins as on a PC.
int pick(const ScanCodes& key, int modifier) {
  int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 2) return key.alt;
  if (bits & 4) return key.ctrl;
  if (bits & 1) return key.shift;
  return key.plain;
}

const ScanCodes* letter_key(char final) {
  switch (final) {
    case 'A': return &KEY_UP;
    case 'B': return &KEY_DOWN;
    case 'C': return &KEY_RIGHT;
    case 'D': return &KEY_LEFT;
    case 'H': return &KEY_HOME;
    case 'F': return &KEY_END;
    case 'P': return &FUNCTION_KEYS[0];
    case 'Q': return &FUNCTION_KEYS[1];
    case 'R': return &FUNCTION_KEYS[2];
    case 'S': return &FUNCTION_KEYS[3];
    default: return nullptr;
  }
}

const ScanCodes* tilde_key(int number) {
  switch (number) {
    case 1: case 7: return &KEY_HOME;
    case 2: return &KEY_INSERT;
    case 3: return &KEY_DELETE;
    case 4: case 8: return &KEY_END;
    case 5: return &KEY_PAGE_UP;
    case 6: return &KEY_PAGE_DOWN;
    case 11: case 12: case 13: case 14: case 15: return &FUNCTION_KEYS[number - 11];
    case 17: case 18: case 19: case 20: case 21: return &FUNCTION_KEYS[number - 12];
    case 23: case 24: return &FUNCTION_KEYS[number - 13];
    default: return nullptr;
  }
}

// Parameters of a control sequence: "1;5" gives 1 and 5; a missing one is 1.
void parse_parameters(const std::string& text, int& first, int& modifier) {
  first = 1;
  modifier = 1;
  int index = 0, value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 9999) value = 9999;
      any = true;
    } else if (c == ';') {
      if (index == 0 && any) first = value;
      if (index == 1 && any) modifier = value;
      ++index;
      value = 0;
      any = false;
    }
  }
  if (index == 0 && any) first = value;
  if (index == 1 && any) modifier = value;
}

void emit_sequence(std::vector<int>& out, const std::string& parameters, char final) {
  int first, modifier;
  parse_parameters(parameters, first, modifier);
  if (final == '~') {
    if (const ScanCodes* key = tilde_key(first)) emit_extended(out, pick(*key, modifier));
  } else if (final == 'Z') {
    emit_extended(out, 15);  // Shift+Tab
  } else if (const ScanCodes* key = letter_key(final)) {
    // "CSI 1;5A" carries the modifier second, "SS3 5A" first.
    emit_extended(out, pick(*key, parameters.find(';') == std::string::npos ? first : modifier));
  }
}

void emit_plain(std::vector<int>& out, unsigned char c) {
  switch (c) {
    case 0: return;  // Ctrl+Space would read as the start of an extended key
    case 3: out.push_back(CODE_CTRL_BREAK); return;
    case 26: out.push_back(CODE_SUSPEND); return;
    case 127: out.push_back(8); return;
    default: out.push_back(c);
  }
}

void emit_alt(std::vector<int>& out, unsigned char c) {
  if (c >= 'a' && c <= 'z') return emit_extended(out, ALT_LETTERS[c - 'a']);
  if (c >= 'A' && c <= 'Z') return emit_extended(out, ALT_LETTERS[c - 'A']);
  if (c >= '1' && c <= '9') return emit_extended(out, 120 + (c - '1'));
  if (c == '0') return emit_extended(out, 129);
  if (c == '-') return emit_extended(out, 130);
  if (c == '=') return emit_extended(out, 131);
  if (c == 127 || c == 8) return emit_extended(out, 14);
  if (c == 13) return emit_extended(out, 28);
  out.push_back(ESC);
  emit_plain(out, c);
}

int utf8_length(unsigned char lead) {
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

constexpr std::size_t LONGEST_SEQUENCE = 32;

}  // namespace

void KeyDecoder::feed(unsigned char byte, std::vector<int>& out) {
  // An endless parameter list is cut short; its final byte still ends it.
  bool parameter = byte >= 0x20 && byte <= 0x3F;
  if (parameter && buffer_.size() >= LONGEST_SEQUENCE) return;
  buffer_ += static_cast<char>(byte);
  decode(out, false);
}

void KeyDecoder::no_more_input(std::vector<int>& out) { decode(out, true); }

// Takes whole keys off the front of the buffer; with final_bytes nothing more
// is coming, so an unfinished sequence is taken for the keys it starts with.
void KeyDecoder::decode(std::vector<int>& out, bool final_bytes) {
  while (!buffer_.empty()) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    std::size_t used = 0;
    unsigned char lead = byte(0);
    if (lead == ESC) {
      if (buffer_.size() == 1) {
        if (!final_bytes) return;
        out.push_back(ESC);
        used = 1;
      } else if (byte(1) == '[' || byte(1) == 'O') {
        bool csi = byte(1) == '[';
        std::size_t i = 2;
        if (csi && buffer_.size() > 2 && byte(2) == '[') {
          // The Linux console's F1-F5: ESC [ [ A to E.
          if (buffer_.size() > 3) {
            unsigned char final = byte(3);
            if (final >= 'A' && final <= 'E') emit_extended(out, FUNCTION_KEYS[final - 'A'].plain);
            used = 4;
          }
        } else {
          while (i < buffer_.size() && byte(i) >= 0x20 && byte(i) <= 0x3F) ++i;
          if (i < buffer_.size()) {
            if (byte(i) >= 0x40 && byte(i) <= 0x7E)
              emit_sequence(out, buffer_.substr(2, i - 2), static_cast<char>(byte(i)));
            used = i + 1;  // a malformed sequence is dropped whole
          }
        }
        if (used == 0) {
          if (!final_bytes) return;
          if (buffer_.size() == 2) {
            emit_alt(out, byte(1));
            used = 2;
          } else {
            used = buffer_.size();  // an unfinished sequence means no key
          }
        }
      } else if (byte(1) == ESC) {
        out.push_back(ESC);
        used = 1;
      } else if (byte(1) >= 0x80) {
        out.push_back(ESC);  // Esc then a letter beyond ASCII
        used = 1;
      } else {
        emit_alt(out, byte(1));
        used = 2;
      }
    } else if (lead >= 0x80) {
      std::size_t length = utf8_length(lead);
      if (length == 0) {
        used = 1;
      } else if (buffer_.size() < length) {
        if (!final_bytes) return;
        used = buffer_.size();
      } else {
        char32_t c;
        used = decode_utf8(buffer_, 0, c);
        int code = c == UTF8_INVALID ? -1 : cp852_code(c);
        if (code >= 0x80) out.push_back(code);
      }
    } else {
      emit_plain(out, lead);
      used = 1;
    }
    buffer_.erase(0, used);
  }
}
