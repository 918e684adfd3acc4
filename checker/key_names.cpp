#include "key_names.h"

#include <string_view>

#include "cp852.h"

namespace {

// A key of the PC's keyboard and the scan codes it gives alone (or with
// Shift, which gives the same), with Ctrl and with Alt.
struct NamedKey {
  std::string_view name;
  int plain, ctrl, alt;
};

constexpr NamedKey MOVING_KEYS[] = {{"↑", 72, 141, 152},     {"↓", 80, 145, 160},    {"←", 75, 115, 155},
                                    {"→", 77, 116, 157},     {"Home", 71, 119, 151}, {"End", 79, 117, 159},
                                    {"PgUp", 73, 132, 153},  {"PgDn", 81, 118, 161}, {"Insert", 82, 146, 162},
                                    {"Delete", 83, 147, 163}};

// The function keys' scan codes: alone, with Shift, Ctrl and Alt.
constexpr int FUNCTION_KEY_COUNT = 12;
int function_key_scan(int key, int modifier) {
  if (key < 10) return 59 + key + (modifier == 0 ? 0 : 15 + 10 * modifier);
  return 133 + (key - 10) + 2 * modifier;
}
constexpr const char* MODIFIERS[] = {"", "Shift+", "Ctrl+", "Alt+"};

// Alt with a character key gives the scan code of its place on the keyboard;
// the rows of the keyboard run on in scan code order.
struct KeyboardRow {
  int first_scan;
  std::string_view keys;
};
constexpr KeyboardRow KEYBOARD_ROWS[] = {
    {16, "QWERTYUIOP[]"}, {30, "ASDFGHJKL;'`"}, {43, "\\ZXCVBNM,./"}, {120, "1234567890-="}};

struct OtherKey {
  int scan;
  std::string_view name;
};
constexpr OtherKey OTHER_KEYS[] = {{1, "Alt+Esc"},    {14, "Alt+Backspace"}, {28, "Alt+Enter"},
                                   {15, "Shift+Tab"}, {148, "Ctrl+Tab"},     {165, "Alt+Tab"}};

constexpr std::string_view CONTROL_KEYS[] = {"\\", "]", "^", "_"};  // codes 28 to 31

std::string extended_key_name(int scan) {
  for (const NamedKey& key : MOVING_KEYS) {
    if (scan == key.plain) return std::string(key.name);
    if (scan == key.ctrl) return "Ctrl+" + std::string(key.name);
    if (scan == key.alt) return "Alt+" + std::string(key.name);
  }
  for (int key = 0; key < FUNCTION_KEY_COUNT; ++key)
    for (int modifier = 0; modifier < 4; ++modifier)
      if (scan == function_key_scan(key, modifier)) return MODIFIERS[modifier] + ("F" + std::to_string(key + 1));
  for (const KeyboardRow& row : KEYBOARD_ROWS)
    if (scan >= row.first_scan && scan < row.first_scan + static_cast<int>(row.keys.size()))
      return "Alt+" + std::string(1, row.keys[scan - row.first_scan]);
  for (const OtherKey& key : OTHER_KEYS)
    if (scan == key.scan) return std::string(key.name);
  return "?";
}

std::string character_key_name(int code) {
  switch (code) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    case 32: return "Spacja";
  }
  if (code >= 1 && code <= 26) return "Ctrl+" + std::string(1, static_cast<char>('A' + code - 1));
  if (code >= 28 && code <= 31) return "Ctrl+" + std::string(CONTROL_KEYS[code - 28]);
  if (code > 32 && code < 256) return std::string(1, static_cast<char>(code));
  return "?";
}

}  // namespace

std::string key_name(const std::vector<int>& codes) {
  if (codes.empty()) return "?";
  // The names of extended keys are written here as they read (↑ among them).
  if (codes[0] == 0 && codes.size() > 1) return utf8_to_cp852(extended_key_name(codes[1]));
  return character_key_name(codes[0]);
}

bool is_alt_letter(const std::vector<int>& codes) {
  if (codes.size() != 2 || codes[0] != 0) return false;
  for (const KeyboardRow& row : KEYBOARD_ROWS) {
    int offset = codes[1] - row.first_scan;
    if (offset >= 0 && offset < static_cast<int>(row.keys.size()))
      return row.keys[offset] >= 'A' && row.keys[offset] <= 'Z';
  }
  return false;
}
