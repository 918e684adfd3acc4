/*
 * Turns a page's key, pointer and tap events into what the console understands. A key first
 * becomes text: terminal_bytes() spells it as an escape sequence, a control byte or the character
 * itself, and page_key_codes() runs those bytes through a KeyDecoder. page_key_input() joins the
 * codes with the modifiers still worth reporting, while page_drawing_key() looks the codes of a
 * bare key up in the editor's table. The functions here keep nothing between calls.
 */
#include "page_keys.h"

#include "cp852.h"
#include "drawing_keys.h"
#include "keys.h"

namespace {

constexpr char ESC = '\x1b';
constexpr int CTRL_Z = 26;

// Both forms are held because one does not follow from the other: plain F1 is ESC O P, but
// Shift+F1 is ESC [ 1 ; 2 P.
struct NamedKey {
  const char* name;
  const char* plain;   // the sequence without modifiers
  const char* prefix;  // with modifiers: prefix, ";", the modifier, final
  char final;
};

// xterm's sequences, as the decoder's table knows them.
constexpr NamedKey NAMED_KEYS[] = {
    {"ArrowUp", "\x1b[A", "\x1b[1", 'A'},     {"ArrowDown", "\x1b[B", "\x1b[1", 'B'},
    {"ArrowRight", "\x1b[C", "\x1b[1", 'C'},  {"ArrowLeft", "\x1b[D", "\x1b[1", 'D'},
    {"Home", "\x1b[H", "\x1b[1", 'H'},        {"End", "\x1b[F", "\x1b[1", 'F'},
    {"Insert", "\x1b[2~", "\x1b[2", '~'},     {"Delete", "\x1b[3~", "\x1b[3", '~'},
    {"PageUp", "\x1b[5~", "\x1b[5", '~'},     {"PageDown", "\x1b[6~", "\x1b[6", '~'},
    {"F1", "\x1bOP", "\x1b[1", 'P'},          {"F2", "\x1bOQ", "\x1b[1", 'Q'},
    {"F3", "\x1bOR", "\x1b[1", 'R'},          {"F4", "\x1bOS", "\x1b[1", 'S'},
    {"F5", "\x1b[15~", "\x1b[15", '~'},       {"F6", "\x1b[17~", "\x1b[17", '~'},
    {"F7", "\x1b[18~", "\x1b[18", '~'},       {"F8", "\x1b[19~", "\x1b[19", '~'},
    {"F9", "\x1b[20~", "\x1b[20", '~'},       {"F10", "\x1b[21~", "\x1b[21", '~'},
    {"F11", "\x1b[23~", "\x1b[23", '~'},      {"F12", "\x1b[24~", "\x1b[24", '~'},
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int modifier_parameter(const PageKey& key) {
  // Ctrl+Shift gives 1 + 1 + 4 = 6. AltGr is not counted.
  return 1 + (key.shift ? 1 : 0) + (key.alt ? 2 : 0) + (key.ctrl ? 4 : 0);
}

std::string named_key_bytes(const NamedKey& named, const PageKey& key) {
  int modifier = modifier_parameter(key);
  // 1 means no modifier, which takes the short form; Ctrl+ArrowUp has 5 and becomes ESC [ 1 ; 5 A.
  if (modifier == 1) return named.plain;
  return std::string(named.prefix) + ";" + std::to_string(modifier) + named.final;
}

// The character of a key whose value is one character; UTF8_INVALID for any other.
char32_t single_character(const PageKey& key) {
  char32_t c;
  // The character must use up the whole value: "ą" does with its two bytes, "Shift" does not, as
  // its S is one byte of five.
  if (decode_utf8(key.key, 0, c) != key.key.size()) return UTF8_INVALID;
  return c;
}

// AltGr, which some systems report as Ctrl and Alt together, types a
// character; so does Option, reported as Alt, where it gives a letter beyond
// ASCII.
bool typed_through_alt(const PageKey& key, char32_t c) {
  // Alt giving "a" stays an Alt combination, while Alt giving "ą" (U+0105) counts as typing.
  return key.alt_graph || (key.ctrl && key.alt) || (key.alt && !key.ctrl && c >= 0x80);
}

// A key whose value is one character: the character typed, Ctrl with a
// letter, or Alt with a character.
std::string character_bytes(const PageKey& key) {
  char32_t c = single_character(key);
  if (c == UTF8_INVALID) return "";
  // Tested before Ctrl, or an "ą" reported with Ctrl and Alt would be dropped below as no ASCII
  // letter.
  if (typed_through_alt(key, c) || (!key.ctrl && !key.alt)) return key.key;
  bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (key.ctrl) {
    if (!letter || c == 'c' || c == 'C' || c == 'z' || c == 'Z') return "";
    // Keeps the low five bits, so "a" (0x61) and "A" (0x41) both give 1.
    return std::string(1, static_cast<char>(c & 0x1F));
  }
  return ESC + key.key;
}

}  // namespace

std::string terminal_bytes(const PageKey& key) {
  for (const NamedKey& named : NAMED_KEYS)
    if (key.key == named.name) return named_key_bytes(named, key);
  if (key.key == "Enter") return key.alt ? "\x1b\r" : "\r";
  if (key.key == "Backspace") return key.alt ? "\x1b\x7f" : "\x7f";
  if (key.key == "Tab") return key.shift ? "\x1b[Z" : "\t";
  if (key.key == "Escape") return std::string(1, ESC);
  // Names of several characters that matched nothing above, such as "Shift", come out empty here.
  return character_bytes(key);
}

int page_mouse_code(PagePointer pointer, int button, int column, int row, KeyModifiers modifiers, CellHalf half) {
  constexpr MouseButton BUTTONS[] = {MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT};
  if (button < 0 || button > 2) return -1;
  // In PagePointer's order, since its value is the index.
  constexpr MouseAction ACTIONS[] = {MouseAction::PRESS, MouseAction::DRAG, MouseAction::RELEASE};
  return mouse_code({ACTIONS[static_cast<int>(pointer)], BUTTONS[button], column, row, modifiers, half});
}

std::vector<int> page_key_codes(const PageKey& key) {
  KeyDecoder decoder;
  std::vector<int> codes;
  // Through unsigned char, so that UTF-8 bytes from 0x80 up do not reach the decoder as negative
  // numbers.
  for (char byte : terminal_bytes(key)) decoder.feed(static_cast<unsigned char>(byte), codes);
  decoder.no_more_input(codes);  // the event is the whole key: a lone Esc is Esc at once
  return codes;
}

KeyModifiers page_key_modifiers(const PageKey& key) {
  char32_t c = single_character(key);
  // Shift is still reported; named keys are not single characters and keep all three.
  if (c != UTF8_INVALID && typed_through_alt(key, c)) return {key.shift, false, false};
  return {key.shift, key.ctrl, key.alt};
}

std::vector<int> page_key_input(const PageKey& key, bool suspend_key_taken) {
  // Answered before the usual route, where terminal_bytes() gives nothing for Ctrl+Z. With Alt
  // also held it counts as a typed character instead.
  if (suspend_key_taken && key.ctrl && !key.alt && (key.key == "z" || key.key == "Z")) return {CTRL_Z};
  std::vector<int> codes;
  append_face_codes(DecodedKey{page_key_codes(key), page_key_modifiers(key), ""}, codes);
  return codes;
}

std::optional<PageDrawingKey> page_drawing_key(const std::string& key) {
  std::vector<int> codes = page_key_codes(PageKey{key});
  const DrawingKey* found = nullptr;
  if (codes.size() == 1) found = drawing_key(codes[0], false, true);
  // A leading 0 marks a two-code key, looked up by its second code; any other number of codes
  // finds nothing.
  if (codes.size() == 2 && codes[0] == 0) found = drawing_key(codes[1], true, true);
  if (!found) return std::nullopt;
  return PageDrawingKey{cp852_to_utf8(found->description),
                        found->action == DrawingAction::CHOOSE_COLOUR ? found->value : -1};
}

char tapped_answer(std::string_view line, int at) {
  auto ends_word = [](char c) { return c == ' ' || c == '/'; };
  if (at < 0 || at >= static_cast<int>(line.size()) || ends_word(line[at])) return 0;
  std::size_t start = line.find_last_of(" /", at);
  start = start == std::string_view::npos ? 0 : start + 1;
  // In "(t)ak / (n)ie" a tap at 10 finds the space at 7, so the word starts at 8 and "(n)ie"
  // answers n. With no separator after it, substr stops at the line's end.
  std::string_view word = line.substr(start, line.find_first_of(" /", at) - start);
  if (word.size() < 3 || word[0] != '(' || word[2] != ')' || ends_word(word[1])) return 0;
  return word[1];
}
