#include "keys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <utility>

#include "cp852.h"

namespace {

constexpr unsigned char ESC = 27;

// The scan codes of one key: plain, with Shift, with Ctrl, with Alt.
struct ScanCodes {
  int plain, shift, ctrl, alt;
  const char* name;
};

// Names as a key tester shows them; the arrows are their signs (UTF-8 here).
constexpr ScanCodes KEY_UP{72, 72, 141, 152, "↑"};
constexpr ScanCodes KEY_DOWN{80, 80, 145, 160, "↓"};
constexpr ScanCodes KEY_RIGHT{77, 77, 116, 157, "→"};
constexpr ScanCodes KEY_LEFT{75, 75, 115, 155, "←"};
constexpr ScanCodes KEY_HOME{71, 71, 119, 151, "Home"};
constexpr ScanCodes KEY_END{79, 79, 117, 159, "End"};
constexpr ScanCodes KEY_INSERT{82, 82, 146, 162, "Insert"};
constexpr ScanCodes KEY_DELETE{83, 83, 147, 163, "Delete"};
constexpr ScanCodes KEY_PAGE_UP{73, 73, 132, 153, "PgUp"};
constexpr ScanCodes KEY_PAGE_DOWN{81, 81, 118, 161, "PgDn"};
constexpr ScanCodes FUNCTION_KEYS[12] = {
    {59, 84, 94, 104, "F1"},    {60, 85, 95, 105, "F2"},    {61, 86, 96, 106, "F3"},
    {62, 87, 97, 107, "F4"},    {63, 88, 98, 108, "F5"},    {64, 89, 99, 109, "F6"},
    {65, 90, 100, 110, "F7"},   {66, 91, 101, 111, "F8"},   {67, 92, 102, 112, "F9"},
    {68, 93, 103, 113, "F10"},  {133, 135, 137, 139, "F11"}, {134, 136, 138, 140, "F12"}};
// Tab alone is the character 9, not an extended key.
constexpr ScanCodes KEY_TAB{-1, 15, 148, 165, "Tab"};
constexpr const ScanCodes* NAMED_KEYS[] = {&KEY_UP,     &KEY_DOWN,   &KEY_RIGHT,   &KEY_LEFT,      &KEY_HOME,
                                           &KEY_END,    &KEY_INSERT, &KEY_DELETE,  &KEY_PAGE_UP,   &KEY_PAGE_DOWN,
                                           &KEY_TAB};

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

constexpr int SHIFT = 1, ALT = 2, CTRL = 4;

KeyModifiers modifiers_of_bits(int bits) { return {(bits & SHIFT) != 0, (bits & CTRL) != 0, (bits & ALT) != 0}; }

int bits_of_modifiers(KeyModifiers modifiers) {
  return (modifiers.shift ? SHIFT : 0) | (modifiers.alt ? ALT : 0) | (modifiers.ctrl ? CTRL : 0);
}

void emit_extended(DecodedKey& key, int scan, int bits = 0) {
  if (scan < 0) return;
  key.codes.push_back(0);
  key.codes.push_back(scan);
  key.modifiers = modifiers_of_bits(bits);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int modifier_bits(int modifier) { return modifier > 1 ? modifier - 1 : 0; }

// Alt wins as on a PC.
int pick(const ScanCodes& key, int bits) {
  if (bits & ALT) return key.alt;
  if (bits & CTRL) return key.ctrl;
  if (bits & SHIFT) return key.shift;
  return key.plain;
}

void emit_picked(DecodedKey& key, const ScanCodes& codes, int bits) { emit_extended(key, pick(codes, bits), bits); }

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

Parameters parse_parameters(std::string_view text) {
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

void emit_plain(DecodedKey& key, unsigned char c) {
  switch (c) {
    case 0: return;  // Ctrl+Space would read as the start of an extended key
    case 3: key.codes.push_back(CODE_CTRL_BREAK); return;
    case 26: key.codes.push_back(CODE_SUSPEND); return;
    case 127: key.codes.push_back(8); return;
    default: key.codes.push_back(c);
  }
}

void emit_alt(DecodedKey& key, unsigned char c) {
  if (c == ' ') {
    key.codes.push_back(' ');
    key.modifiers.alt = true;
    return;
  }
  for (const AltKey& alt_key : ALT_KEYS)
    if (c == static_cast<unsigned char>(alt_key.key) || c == static_cast<unsigned char>(alt_key.shifted))
      return emit_extended(key, alt_key.scan, ALT);
  key.codes.push_back(ESC);
  emit_plain(key, c);
}

// A character key with modifiers, as xterm's modifyOtherKeys (CSI 27;m;c~)
// and the "CSI c;m u" form report it.
void emit_modified_character(DecodedKey& key, int c, int bits) {
  if (c == '\t') {
    if (bits == 0) return key.codes.push_back('\t');
    return emit_picked(key, KEY_TAB, bits);
  }
  if (c < 0 || c > 127) return;
  if (bits & ALT) emit_alt(key, static_cast<unsigned char>(c));
  else if ((bits & CTRL) && std::isalpha(c)) emit_plain(key, static_cast<unsigned char>(c & 0x1F));
  else emit_plain(key, static_cast<unsigned char>(c));
  if (!key.codes.empty()) key.modifiers = modifiers_of_bits(bits);
}

void emit_mouse(DecodedKey& key, int flags, int column, int row, bool released, CellPixels pixels = {}) {
  constexpr int MOUSE_SHIFT = 4, MOUSE_ALT = 8, MOUSE_CTRL = 16, MOTION = 32, WHEEL = 64, EXTRA_BUTTONS = 128;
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
  KeyModifiers modifiers{(flags & MOUSE_SHIFT) != 0, (flags & MOUSE_CTRL) != 0, (flags & MOUSE_ALT) != 0};
  MouseEvent event{action, button, column, row, modifiers};
  key.codes.push_back(mouse_code(pixels.known() ? mouse_event_of_pixels(event, pixels) : event));
  key.modifiers = modifiers;
}

void emit_sequence(DecodedKey& key, std::string_view parameters, char final, bool csi, int bits) {
  if (!parameters.empty() && !std::isdigit(static_cast<unsigned char>(parameters[0])) && parameters[0] != ';')
    return;  // private reports: none is a key
  Parameters p = parse_parameters(parameters);
  switch (final) {
    case '~':
      if (p.values[0] == 27 && p.count == 3)
        return emit_modified_character(key, p.values[2], bits | modifier_bits(p.values[1]));
      [[fallthrough]];
    case '^': case '$': case '@': {
      // rxvt-unicode: ^ for Ctrl, $ for Shift, @ for both.
      int suffix_bits = final == '^' ? CTRL : final == '$' ? SHIFT : final == '@' ? CTRL | SHIFT : 0;
      if (const ScanCodes* codes = tilde_key(p.values[0]))
        emit_picked(key, *codes, bits | suffix_bits | modifier_bits(p.values[1]));
      return;
    }
    case 'u': return emit_modified_character(key, p.values[0], bits | modifier_bits(p.values[1]));
    case 'Z': return emit_picked(key, KEY_TAB, bits | SHIFT);
    case 'a': case 'b': case 'c': case 'd': {
      // rxvt-unicode's arrows: CSI with Shift, SS3 with Ctrl.
      const ScanCodes* codes = letter_key(static_cast<char>(std::toupper(final)));
      return emit_picked(key, *codes, bits | (csi ? SHIFT : CTRL));
    }
  }
  if (final == 't' && csi && p.count == 3 && p.values[0] == 6) {
    key.cell_pixels = {p.values[2], p.values[1]};
    return;
  }
  if (final == 'R' && csi && p.count == 2) {
    // A key's row is always 1; a report names any.
    key.cursor_report = true;
    if (p.values[0] != 1) return;
  }
  if (const ScanCodes* codes = letter_key(final)) {
    // "CSI 1;5A" carries the modifier second, "SS3 5A" first.
    int modifier = p.count > 1 ? p.values[1] : p.values[0];
    emit_picked(key, *codes, bits | modifier_bits(modifier));
  }
}

int utf8_length(unsigned char lead) {
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

constexpr std::size_t LONGEST_SEQUENCE = 32;
constexpr std::string_view PASTE_BEGINS = "\x1b[200~", PASTE_ENDS = "\x1b[201~";
constexpr int X10_OFFSET = 32;

bool parameter_byte(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }

bool starts_sgr_mouse_report(const std::string& buffer, std::size_t start) {
  return buffer.compare(start, 3, "\x1b[<") == 0;
}

// An SGR mouse report from `fields` on: flags ; column ; row, then M (m on
// release). One that goes wrong is dropped whole, up to its M or m, or up to
// an Esc, which begins what comes next. Returns where it ends, 0 while it is
// unfinished.
std::size_t decode_sgr_mouse_report(const std::string& buffer, std::size_t fields, CellPixels pixels,
                                    DecodedKey& key) {
  std::size_t end = buffer.find_first_of("Mm\x1b", fields);
  if (end == std::string::npos) return 0;
  if (buffer[end] == ESC) return end;
  std::string_view text(buffer.data() + fields, end - fields);
  Parameters p = parse_parameters(text);
  if (text.find_first_not_of("0123456789;") == std::string_view::npos && p.count == 3)
    emit_mouse(key, p.values[0], p.values[1], p.values[2], buffer[end] == 'm', pixels);
  return end + 1;
}

// The sequence that starts at `start` with ESC [ or ESC O, as a key (with Alt
// when `bits` says so); returns the bytes it took, 0 while it is unfinished.
std::size_t decode_sequence(const std::string& buffer, std::size_t start, int bits, CellPixels pixels,
                            DecodedKey& key) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
  bool csi = byte(start + 1) == '[';
  std::size_t i = start + 2;
  if (i == buffer.size()) return 0;
  if (csi && byte(i) == '[') {
    // The Linux console's F1-F5: ESC [ [ A to E.
    if (i + 1 == buffer.size()) return 0;
    unsigned char final = byte(i + 1);
    if (final >= 'A' && final <= 'E') emit_picked(key, FUNCTION_KEYS[final - 'A'], bits);
    return i + 2 - start;
  }
  if (csi && byte(i) == 'M') {
    // X10 mouse report: ESC [ M, then flags, column and row, each plus 32.
    if (buffer.size() < i + 4) return 0;
    emit_mouse(key, byte(i + 1) - X10_OFFSET, byte(i + 2) - X10_OFFSET, byte(i + 3) - X10_OFFSET, false);
    return i + 4 - start;
  }
  if (csi && byte(i) == '<') {
    std::size_t end = decode_sgr_mouse_report(buffer, i + 1, pixels, key);
    return end == 0 ? 0 : end - start;
  }
  while (i < buffer.size() && parameter_byte(byte(i))) ++i;
  if (i == buffer.size()) return 0;
  if (csi && byte(i) == '$' && byte(start + 2) == '?') {
    // A private mode's report ends in $ y; the y is no key.
    if (i + 1 == buffer.size()) return 0;
    if (byte(i + 1) != 'y') return i + 1 - start;
    Parameters p = parse_parameters(std::string_view(buffer).substr(start + 3, i - start - 3));
    if (p.count == 2) key.mode_report = {p.values[0], p.values[1]};
    return i + 2 - start;
  }
  // rxvt-unicode ends some keys with $, an intermediate byte elsewhere; a
  // malformed sequence is dropped whole.
  if (byte(i) >= 0x20 && byte(i) <= 0x7E)
    emit_sequence(key, std::string_view(buffer).substr(start + 2, i - start - 2), static_cast<char>(byte(i)), csi,
                  bits);
  return i + 1 - start;
}

bool introduces_sequence(unsigned char byte) { return byte == '[' || byte == 'O'; }

// The character of UTF-8 at `start`, as its code page 852 code where it has
// one; returns the bytes it took, 0 while it is unfinished.
std::size_t decode_character(const std::string& buffer, std::size_t start, bool final_bytes, DecodedKey& key) {
  std::size_t length = utf8_length(static_cast<unsigned char>(buffer[start]));
  if (length == 0) return 1;
  if (buffer.size() - start < length) return final_bytes ? buffer.size() - start : 0;
  char32_t c;
  std::size_t used = decode_utf8(buffer, start, c);
  int code = c == UTF8_INVALID ? -1 : cp852_code(c);
  if (code >= 0x80) key.codes.push_back(code);
  return used;
}

// A key's name, the modifiers its codes tell, and those its name leaves out.
struct KeyName {
  std::string text;
  int told = 0, left_out = 0;
};

KeyName scan_code_name(int scan) {
  auto in = [scan](const ScanCodes& codes) -> std::optional<KeyName> {
    for (int with : {0, SHIFT, CTRL, ALT})
      if (pick(codes, with) == scan) return KeyName{utf8_to_cp852(codes.name), with};
    return std::nullopt;
  };
  for (const ScanCodes* codes : NAMED_KEYS)
    if (auto name = in(*codes)) return *name;
  for (const ScanCodes& codes : FUNCTION_KEYS)
    if (auto name = in(codes)) return *name;
  for (const AltKey& alt_key : ALT_KEYS) {
    if (alt_key.scan != scan) continue;
    switch (alt_key.key) {
      case '\b': return {"Backspace", ALT};
      case '\r': return {"Enter", ALT};
      case ESC: return {"Esc", ALT};
      // Letters as their keys are marked.
      default: return {std::string(1, static_cast<char>(std::toupper(alt_key.key))), ALT};
    }
  }
  return {};
}

KeyName character_name(int code) {
  switch (code) {
    case 8: return {"Backspace"};
    case 9: return {"Tab"};
    case 13: return {"Enter"};
    case 27: return {"Esc"};
    case 32: return {"Spacja"};
  }
  if (code < 0 || code > 255) return {};
  if (code < 32) return {std::string(1, static_cast<char>('@' + code)), CTRL};
  // A character shows its Shift itself.
  return {std::string(1, static_cast<char>(code)), 0, SHIFT};
}

void append_codes(const std::vector<DecodedKey>& keys, std::vector<int>& out) {
  for (const DecodedKey& key : keys) out.insert(out.end(), key.codes.begin(), key.codes.end());
}

}  // namespace

int mouse_code(const MouseEvent& event) {
  int column = std::clamp(event.column, 0, MOUSE_LARGEST_POSITION);
  int row = std::clamp(event.row, 0, MOUSE_LARGEST_POSITION);
  int kind = static_cast<int>(event.action) * 5 + static_cast<int>(event.button);
  return (kind + 1) << 27 | bits_of_modifiers(event.modifiers) << 24 | static_cast<int>(event.half) << 22 | row << 11 |
         column;
}

MouseEvent mouse_event_of(int code) {
  int kind = (code >> 27) - 1;
  return {static_cast<MouseAction>(kind / 5), static_cast<MouseButton>(kind % 5), code & 0x7FF, (code >> 11) & 0x7FF,
          modifiers_of_bits((code >> 24) & 7), static_cast<CellHalf>((code >> 22) & 3)};
}

MouseEvent mouse_event_of_pixels(MouseEvent pixels, CellPixels cell) {
  const int x = pixels.column - 1, y = pixels.row - 1;
  pixels.column = x / cell.width + 1;
  pixels.row = y / cell.height + 1;
  pixels.half = y % cell.height < (cell.height + 1) / 2 ? CellHalf::UPPER : CellHalf::LOWER;
  return pixels;
}

int modifiers_code(KeyModifiers modifiers) { return MODIFIERS_CODE_BASE | bits_of_modifiers(modifiers); }

KeyModifiers modifiers_of_code(int code) { return modifiers_of_bits(code & 7); }

std::vector<int> paste_codes(std::string_view utf8) {
  std::vector<int> codes{CODE_PASTE_START};
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t c;
    at += decode_utf8(utf8, at, c);
    if (c != UTF8_INVALID) codes.push_back(paste_code(c));
  }
  codes.push_back(CODE_PASTE_END);
  return codes;
}

void append_face_codes(const DecodedKey& key, std::vector<int>& codes) {
  for (std::size_t i = 0; i < key.codes.size(); ++i) {
    int code = key.codes[i];
    if (key.modifiers.any() && !is_mouse_code(code)) codes.push_back(modifiers_code(key.modifiers));
    codes.push_back(code);
    if (code == 0 && i + 1 < key.codes.size()) codes.push_back(key.codes[++i]);
  }
}

bool is_alt_letter(int first, int second) {
  if (first != 0) return false;
  for (const AltKey& alt_key : ALT_KEYS)
    if (alt_key.scan == second) return alt_key.key >= 'a' && alt_key.key <= 'z';
  return false;
}

std::string key_name(int first, int second, KeyModifiers modifiers) {
  KeyName name = first == 0 ? scan_code_name(second) : character_name(first);
  if (name.text.empty()) return "";
  int bits = (bits_of_modifiers(modifiers) | name.told) & ~name.left_out;
  std::string prefix;
  if (bits & CTRL) prefix += "Ctrl+";
  if (bits & ALT) prefix += "Alt+";
  if (bits & SHIFT) prefix += "Shift+";
  return prefix + name.text;
}

void KeyDecoder::feed(unsigned char byte, std::vector<DecodedKey>& out) {
  if (pasting_) return paste_byte(byte, out);
  // An endless sequence is cut short; the byte that ends it still ends it.
  if (buffer_.size() >= LONGEST_SEQUENCE) {
    bool mouse_report = starts_sgr_mouse_report(buffer_, 0) || starts_sgr_mouse_report(buffer_, 1);
    if (mouse_report ? byte != 'M' && byte != 'm' && byte != ESC : parameter_byte(byte)) return;
  }
  buffer_ += static_cast<char>(byte);
  decode(out, false);
}

void KeyDecoder::no_more_input(std::vector<DecodedKey>& out) {
  if (pasting_) return end_paste(out);
  decode(out, true);
}

// A paste's byte: each whole character out as its paste code, until the end.
void KeyDecoder::paste_byte(unsigned char byte, std::vector<DecodedKey>& out) {
  pasted_ += static_cast<char>(byte);
  while (pasting_ && !pasted_.empty()) {
    DecodedKey key;
    std::size_t used = 1;
    const unsigned char lead = static_cast<unsigned char>(pasted_[0]);
    if (lead == ESC && PASTE_ENDS.starts_with(pasted_)) {
      if (pasted_.size() < PASTE_ENDS.size()) return;
      key.codes.push_back(CODE_PASTE_END);
      pasting_ = false;
      used = pasted_.size();
    } else if (lead < 0x80) {
      key.codes.push_back(paste_code(lead));
    } else if (std::size_t length = utf8_length(lead); length > 0) {
      // A byte that cannot stand in UTF-8 is dropped.
      if (pasted_.size() < length) return;
      char32_t c;
      used = decode_utf8(pasted_, 0, c);
      if (c != UTF8_INVALID) key.codes.push_back(paste_code(c));
    }
    key.bytes = pasted_.substr(0, used);
    pasted_.erase(0, used);
    out.push_back(std::move(key));
  }
}

// What waits stands for itself, then the paste ends.
void KeyDecoder::end_paste(std::vector<DecodedKey>& out) {
  DecodedKey key;
  for (char byte : pasted_)
    if (static_cast<unsigned char>(byte) < 0x80) key.codes.push_back(paste_code(static_cast<unsigned char>(byte)));
  key.codes.push_back(CODE_PASTE_END);
  key.bytes = std::exchange(pasted_, {});
  pasting_ = false;
  out.push_back(std::move(key));
}

void KeyDecoder::feed(unsigned char byte, std::vector<int>& out) {
  std::vector<DecodedKey> keys;
  feed(byte, keys);
  append_codes(keys, out);
}

void KeyDecoder::no_more_input(std::vector<int>& out) {
  std::vector<DecodedKey> keys;
  no_more_input(keys);
  append_codes(keys, out);
}

// Takes whole keys off the front of the buffer; with final_bytes nothing more
// is coming, so an unfinished sequence is taken for the keys it starts with.
void KeyDecoder::decode(std::vector<DecodedKey>& out, bool final_bytes) {
  while (!buffer_.empty()) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(buffer_[i]); };
    std::size_t size = buffer_.size(), used = 0;
    DecodedKey key;
    unsigned char lead = byte(0);
    if (lead == ESC) {
      if (size == 1) {
        if (!final_bytes) return;
        key.codes.push_back(ESC);
        used = 1;
      } else if (introduces_sequence(byte(1))) {
        used = decode_sequence(buffer_, 0, 0, pixel_cell_, key);
        if (used == PASTE_BEGINS.size() && buffer_.starts_with(PASTE_BEGINS)) {
          key.codes.push_back(CODE_PASTE_START);
          pasting_ = true;
        }
        if (used == 0) {
          if (!final_bytes) return;
          if (size == 2) emit_alt(key, byte(1));
          used = size;  // an unfinished sequence means no key
        }
      } else if (byte(1) == ESC) {
        // Esc before a key's sequence is Alt with that key.
        bool sequence = size > 2 && introduces_sequence(byte(2));
        if (sequence) used = decode_sequence(buffer_, 1, ALT, pixel_cell_, key);
        if (used > 0) {
          ++used;
        } else if (!final_bytes && (size == 2 || sequence)) {
          return;
        } else if (sequence && size > 3) {
          used = size;  // an unfinished sequence means no key
        } else {
          emit_alt(key, ESC);
          used = 2;
        }
      } else if (byte(1) >= 0x80) {
        // Alt with a letter beyond ASCII is that letter.
        used = decode_character(buffer_, 1, final_bytes, key);
        if (used == 0) return;
        ++used;
        if (!key.codes.empty()) key.modifiers.alt = true;
      } else {
        emit_alt(key, byte(1));
        used = 2;
      }
    } else if (lead >= 0x80) {
      used = decode_character(buffer_, 0, final_bytes, key);
      if (used == 0) return;
    } else {
      emit_plain(key, lead);
      used = 1;
    }
    key.bytes = buffer_.substr(0, used);
    buffer_.erase(0, used);
    out.push_back(std::move(key));
    if (pasting_) {
      for (char rest : std::exchange(buffer_, {})) paste_byte(static_cast<unsigned char>(rest), out);
      return;
    }
  }
}

int esc_delay_ms(const char* value) {
  if (!value) return DEFAULT_ESC_DELAY_MS;
  std::string_view text(value);
  int ms = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || ms < 0 ||
      ms > LONGEST_ESC_DELAY_MS)
    return DEFAULT_ESC_DELAY_MS;
  return ms;
}

void TimedKeyDecoder::feed(std::string_view bytes, std::int64_t now_us, std::vector<DecodedKey>& out) {
  // Bytes of the same moment belong together, even with no delay at all.
  if (decoder_.pending() && now_us > deadline_us_) decoder_.no_more_input(out);
  for (char byte : bytes) decoder_.feed(static_cast<unsigned char>(byte), out);
  deadline_us_ = now_us + (decoder_.pasting() ? PASTE_QUIET_US : esc_delay_us_);
}

void TimedKeyDecoder::time_passed(std::int64_t now_us, std::vector<DecodedKey>& out) {
  if (decoder_.pending() && now_us >= deadline_us_) decoder_.no_more_input(out);
}
