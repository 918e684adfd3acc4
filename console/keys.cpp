#include "keys.h"

#include <algorithm>
#include <cctype>

#include "cp852.h"

namespace {

constexpr unsigned char ESC = 27;

// The scan codes of one key: plain, with Shift, with Ctrl, with Alt.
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
// Tab alone is the character 9, not an extended key.
constexpr ScanCodes KEY_TAB{-1, 15, 148, 165};

// What Alt with a key of the PC's keyboard gives: the scan code of that key,
// whichever of its two characters Shift would pick.
struct AltKey {
  char key, shifted;
  int scan;
};

constexpr AltKey ALT_KEYS[] = {
    {'a', 'A', 30},  {'b', 'B', 48},  {'c', 'C', 46},  {'d', 'D', 32},   {'e', 'E', 18},
    {'f', 'F', 33},  {'g', 'G', 34},  {'h', 'H', 35},  {'i', 'I', 23},   {'j', 'J', 36},
    {'k', 'K', 37},  {'l', 'L', 38},  {'m', 'M', 50},  {'n', 'N', 49},   {'o', 'O', 24},
    {'p', 'P', 25},  {'q', 'Q', 16},  {'r', 'R', 19},  {'s', 'S', 31},   {'t', 'T', 20},
    {'u', 'U', 22},  {'v', 'V', 47},  {'w', 'W', 17},  {'x', 'X', 45},   {'y', 'Y', 21},
    {'z', 'Z', 44},  {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122},  {'4', '$', 123},
    {'5', '%', 124}, {'6', '^', 125}, {'7', '&', 126}, {'8', '*', 127},  {'9', '(', 128},
    {'0', ')', 129}, {'-', '_', 130}, {'=', '+', 131}, {'[', '{', 26},   {']', '}', 27},
    {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43},  {',', '<', 51},
    {'.', '>', 52},  {'/', '?', 53},  {'\b', 127, 14}, {'\r', '\r', 28}, {'\t', '\t', 165},
    {ESC, ESC, 1}};

void emit_extended(std::vector<int>& out, int scan) {
  if (scan < 0) return;
  out.push_back(0);
  out.push_back(scan);
}

constexpr int SHIFT = 1, ALT = 2, CTRL = 4;

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int modifier_bits(int modifier) { return modifier > 1 ? modifier - 1 : 0; }

// Alt wins as on a PC.
int pick(const ScanCodes& key, int bits) {
  if (bits & ALT) return key.alt;
  if (bits & CTRL) return key.ctrl;
  if (bits & SHIFT) return key.shift;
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

// The numbers of a parameter list, "1;5" gives 1 and 5; a missing one is 1.
struct Parameters {
  int values[3] = {1, 1, 1};
  int count = 0;  // separated fields, even empty ones
};

Parameters parse_parameters(const std::string& text) {
  Parameters p;
  int index = 0, value = 0;
  bool any = false;
  auto end_field = [&] {
    if (index < 3 && any) p.values[index] = value;
    ++index;
    value = 0;
    any = false;
  };
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      end_field();
    }
  }
  end_field();
  p.count = index;
  return p;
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
  if (c == ' ') return out.push_back(' ');
  for (const AltKey& key : ALT_KEYS)
    if (c == static_cast<unsigned char>(key.key) || c == static_cast<unsigned char>(key.shifted))
      return emit_extended(out, key.scan);
  out.push_back(ESC);
  emit_plain(out, c);
}

// A character key with modifiers, as xterm's modifyOtherKeys (CSI 27;m;c~)
// and the "CSI c;m u" form report it.
void emit_modified_character(std::vector<int>& out, int c, int bits) {
  if (c == '\t') {
    if (bits == 0) return out.push_back('\t');
    return emit_extended(out, pick(KEY_TAB, bits));
  }
  if (c < 0 || c > 127) return;
  if (bits & ALT) return emit_alt(out, static_cast<unsigned char>(c));
  if ((bits & CTRL) && std::isalpha(c)) return emit_plain(out, static_cast<unsigned char>(c & 0x1F));
  emit_plain(out, static_cast<unsigned char>(c));
}

void emit_mouse(std::vector<int>& out, int flags, int column, int row, bool released) {
  constexpr int MOTION = 32, WHEEL = 64, EXTRA_BUTTONS = 128;
  constexpr MouseButton BUTTONS[4] = {MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT,
                                      MouseButton::NONE};
  if (flags < 0 || (flags & EXTRA_BUTTONS) || column < 1 || row < 1) return;
  MouseButton button = (flags & WHEEL) ? MouseButton::WHEEL : BUTTONS[flags & 3];
  MouseAction action = MouseAction::PRESS;
  if (released || (button == MouseButton::NONE && !(flags & MOTION)))
    action = MouseAction::RELEASE;
  else if (flags & MOTION)
    action = MouseAction::DRAG;
  if (action == MouseAction::DRAG && button == MouseButton::NONE) return;  // a move with no button held
  out.push_back(mouse_code({action, button, column, row}));
}

void emit_sequence(std::vector<int>& out, const std::string& parameters, char final, bool csi, int bits) {
  if (csi && !parameters.empty() && parameters[0] == '<') {
    // SGR mouse report: CSI < flags ; column ; row M (m on release).
    Parameters p = parse_parameters(parameters.substr(1));
    if ((final == 'M' || final == 'm') && p.count == 3)
      emit_mouse(out, p.values[0], p.values[1], p.values[2], final == 'm');
    return;
  }
  if (!parameters.empty() && !std::isdigit(static_cast<unsigned char>(parameters[0])) && parameters[0] != ';')
    return;  // private reports: none is a key
  Parameters p = parse_parameters(parameters);
  switch (final) {
    case '~':
      if (p.values[0] == 27 && p.count == 3)
        return emit_modified_character(out, p.values[2], bits | modifier_bits(p.values[1]));
      [[fallthrough]];
    case '^': case '$': case '@': {
      // rxvt-unicode: ^ for Ctrl, $ for Shift, @ for both.
      int suffix_bits = final == '^' ? CTRL : final == '$' ? SHIFT : final == '@' ? CTRL | SHIFT : 0;
      if (const ScanCodes* key = tilde_key(p.values[0]))
        emit_extended(out, pick(*key, bits | suffix_bits | modifier_bits(p.values[1])));
      return;
    }
    case 'u': return emit_modified_character(out, p.values[0], bits | modifier_bits(p.values[1]));
    case 'Z': return emit_extended(out, pick(KEY_TAB, bits | SHIFT));
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt-unicode's arrows: CSI with Shift, SS3 with Ctrl.
      const ScanCodes* key = letter_key(static_cast<char>(std::toupper(final)));
      return emit_extended(out, pick(*key, bits | (csi ? SHIFT : CTRL)));
    }
  }
  if (const ScanCodes* key = letter_key(final)) {
    // "CSI 1;5A" carries the modifier second, "SS3 5A" first.
    int modifier = p.count > 1 ? p.values[1] : p.values[0];
    emit_extended(out, pick(*key, bits | modifier_bits(modifier)));
  }
}

int utf8_length(unsigned char lead) {
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

constexpr std::size_t LONGEST_SEQUENCE = 32;
constexpr int X10_OFFSET = 32;

bool parameter_byte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }

// The sequence that starts at `start` with ESC [ or ESC O, as codes (with Alt
// when `bits` says so); returns the bytes it took, 0 while it is unfinished.
std::size_t decode_sequence(const std::string& buffer, std::size_t start, int bits, std::vector<int>& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
  bool csi = byte(start + 1) == '[';
  std::size_t i = start + 2;
  if (i == buffer.size()) return 0;
  if (csi && byte(i) == '[') {
    // The Linux console's F1-F5: ESC [ [ A to E.
    if (i + 1 == buffer.size()) return 0;
    unsigned char final = byte(i + 1);
    if (final >= 'A' && final <= 'E') emit_extended(out, pick(FUNCTION_KEYS[final - 'A'], bits));
    return i + 2 - start;
  }
  if (csi && byte(i) == 'M') {
    // X10 mouse report: ESC [ M, then flags, column and row, each plus 32.
    if (buffer.size() < i + 4) return 0;
    emit_mouse(out, byte(i + 1) - X10_OFFSET, byte(i + 2) - X10_OFFSET, byte(i + 3) - X10_OFFSET, false);
    return i + 4 - start;
  }
  while (i < buffer.size() && parameter_byte(byte(i))) ++i;
  if (i == buffer.size()) return 0;
  // rxvt-unicode ends some keys with $, an intermediate byte elsewhere; a
  // malformed sequence is dropped whole.
  if (byte(i) >= 0x20 && byte(i) <= 0x7E)
    emit_sequence(out, buffer.substr(start + 2, i - start - 2), static_cast<char>(byte(i)), csi, bits);
  return i + 1 - start;
}

bool introduces_sequence(unsigned char byte) { return byte == '[' || byte == 'O'; }

}  // namespace

int mouse_code(const MouseEvent& event) {
  int column = std::clamp(event.column, 0, MOUSE_LARGEST_POSITION);
  int row = std::clamp(event.row, 0, MOUSE_LARGEST_POSITION);
  return MOUSE_CODE_BASE | static_cast<int>(event.action) << 27 | static_cast<int>(event.button) << 24 |
         row << 12 | column;
}

MouseEvent mouse_event_of(int code) {
  return {static_cast<MouseAction>((code >> 27) & 3), static_cast<MouseButton>((code >> 24) & 7),
          code & 0xFFF, (code >> 12) & 0xFFF};
}

void KeyDecoder::feed(unsigned char byte, std::vector<int>& out) {
  // An endless parameter list is cut short; its final byte still ends it.
  if (parameter_byte(byte) && buffer_.size() >= LONGEST_SEQUENCE) return;
  buffer_ += static_cast<char>(byte);
  decode(out, false);
}

void KeyDecoder::no_more_input(std::vector<int>& out) { decode(out, true); }

// Takes whole keys off the front of the buffer; with final_bytes nothing more
// is coming, so an unfinished sequence is taken for the keys it starts with.
void KeyDecoder::decode(std::vector<int>& out, bool final_bytes) {
  while (!buffer_.empty()) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    std::size_t size = buffer_.size(), used = 0;
    unsigned char lead = byte(0);
    if (lead == ESC) {
      if (size == 1) {
        if (!final_bytes) return;
        out.push_back(ESC);
        used = 1;
      } else if (introduces_sequence(byte(1))) {
        used = decode_sequence(buffer_, 0, 0, out);
        if (used == 0) {
          if (!final_bytes) return;
          if (size == 2) emit_alt(out, byte(1));
          used = size;  // an unfinished sequence means no key
        }
      } else if (byte(1) == ESC) {
        // Esc before a key's sequence is Alt with that key.
        bool sequence = size > 2 && introduces_sequence(byte(2));
        if (sequence) used = decode_sequence(buffer_, 1, ALT, out);
        if (used > 0) {
          ++used;
        } else if (!final_bytes && (size == 2 || sequence)) {
          return;
        } else if (sequence && size > 3) {
          used = size;  // an unfinished sequence means no key
        } else {
          emit_alt(out, ESC);
          used = 2;
        }
      } else if (byte(1) >= 0x80) {
        used = 1;  // Alt with a letter beyond ASCII is that letter
      } else {
        emit_alt(out, byte(1));
        used = 2;
      }
    } else if (lead >= 0x80) {
      std::size_t length = utf8_length(lead);
      if (length == 0) {
        used = 1;
      } else if (size < length) {
        if (!final_bytes) return;
        used = size;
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
