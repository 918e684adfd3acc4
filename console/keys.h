// Terminal input bytes to the console's key codes: an ordinary key is its code
// page 852 code, an extended key is 0 followed by its PC scan code. Mouse
// reports become single codes of their own, at MOUSE_CODE_BASE and above.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Codes that are no key, each its own.
constexpr int CODE_CTRL_BREAK = -1;  // Ctrl-C, the console's Ctrl-Break
constexpr int CODE_SUSPEND = -2;     // Ctrl-Z
constexpr int NO_KEY = -3;           // none came in time
// The screen took the terminal's new size (whole-terminal mode): draw afresh.
constexpr int CODE_RESIZE = -4;

// Scan codes of the extended keys the programs bind.
constexpr int SCAN_HOME = 71;
constexpr int SCAN_PAGE_UP = 73;
constexpr int SCAN_END = 79;
constexpr int SCAN_PAGE_DOWN = 81;
constexpr int SCAN_UP = 72;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_DOWN = 80;

// The Shift, Ctrl and Alt a key or a mouse report came with, as far as the
// terminal tells; a terminal that does not tell gives none.
struct KeyModifiers {
  bool shift = false, ctrl = false, alt = false;
  bool any() const { return shift || ctrl || alt; }
  bool operator==(const KeyModifiers&) const = default;
};

enum class MouseAction { PRESS, DRAG, RELEASE };
enum class MouseButton { LEFT, MIDDLE, RIGHT, WHEEL, NONE };

// Which half of its cell the pointer is in, where the terminal or the page
// tells pixels; UNKNOWN where it tells only the cell.
enum class CellHalf { UNKNOWN, UPPER, LOWER };

// Column and row count from 1: the terminal's cells out of the decoder, the
// screen's once the terminal face has placed them.
struct MouseEvent {
  MouseAction action;
  MouseButton button;
  int column, row;
  KeyModifiers modifiers{};
  CellHalf half = CellHalf::UNKNOWN;
  bool operator==(const MouseEvent&) const = default;
};

// A mouse code holds, from the top, the action and button, the modifiers,
// the half, the row and the column.
constexpr int MOUSE_CODE_BASE = 1 << 27;
constexpr int MOUSE_LARGEST_POSITION = 2047;

constexpr bool is_mouse_code(int code) { return code >= MOUSE_CODE_BASE; }
// Positions beyond MOUSE_LARGEST_POSITION are taken as that.
int mouse_code(const MouseEvent& event);
MouseEvent mouse_event_of(int code);

// Among a face's codes, a modifiers code says what the next key (one code, or
// 0 with its scan code) came with; the console takes it off before the program
// sees the key. A key with no code of these before it came with none.
constexpr int MODIFIERS_CODE_BASE = 1 << 26;
constexpr bool is_modifiers_code(int code) { return code >= MODIFIERS_CODE_BASE && code < MODIFIERS_CODE_BASE + 8; }
int modifiers_code(KeyModifiers modifiers);
KeyModifiers modifiers_of_code(int code);

// Bracketed paste: what the terminal sends between ESC [ 200 ~ and ESC [ 201 ~
// is pasted text and no key. It comes as CODE_PASTE_START, a paste code for
// each character (its Unicode value, control characters among them), and
// CODE_PASTE_END.
constexpr int CODE_PASTE_START = -5;
constexpr int CODE_PASTE_END = -6;
constexpr int PASTE_CODE_BASE = 1 << 25;
constexpr bool is_paste_code(int code) { return code >= PASTE_CODE_BASE && code < MODIFIERS_CODE_BASE; }
constexpr int paste_code(char32_t c) { return PASTE_CODE_BASE + static_cast<int>(c); }
constexpr char32_t pasted_character(int code) { return static_cast<char32_t>(code - PASTE_CODE_BASE); }
// Any code of a paste.
constexpr bool is_pasted(int code) { return is_paste_code(code) || code == CODE_PASTE_START || code == CODE_PASTE_END; }
// The codes of a paste of the text (UTF-8), what cannot stand in UTF-8 left out.
std::vector<int> paste_codes(std::string_view utf8);

// A cell's size in pixels, as the terminal tells it; none while untold.
struct CellPixels {
  int width = 0, height = 0;
  bool known() const { return width > 0 && height > 0; }
  bool operator==(const CellPixels&) const = default;
};

// The terminal's answer about a private mode (ESC [ ? mode ; state $ y):
// state 1 or 2 (set, reset) and 3 or 4 (for good) where it knows the mode,
// 0 where it does not.
struct ModeReport {
  int mode = 0, state = 0;
  bool known() const { return state >= 1 && state <= 4; }
  bool operator==(const ModeReport&) const = default;
};

// The pixel position of an SGR report in pixel mode (from 1) as the cell it
// falls on and the half of it.
MouseEvent mouse_event_of_pixels(MouseEvent pixels, CellPixels cell);

// One key as the decoder took it off the bytes: its codes (none for a
// sequence that is no key; two keys where an Esc stood before a byte that
// makes no Alt key), the modifiers it came with, the bytes it came from as
// the decoder was fed them (a key tester's bytes as sent: KeyByteLog), and
// whether it may be a cursor position report.
struct DecodedKey {
  std::vector<int> codes;
  KeyModifiers modifiers;
  std::string bytes;
  // ESC [ row ; column R: a cursor position report, a key (F3 with
  // modifiers) only on the first row.
  bool cursor_report = false;
  // Answers to the face's questions, no key: ESC [ ? mode ; state $ y and
  // ESC [ 6 ; height ; width t.
  ModeReport mode_report{};
  CellPixels cell_pixels{};
  bool operator==(const DecodedKey&) const = default;
};

// The codes of decoded keys as a face hands them on: a modifiers code before
// each key that came with any.
void append_face_codes(const DecodedKey& key, std::vector<int>& codes);

// The key's name for the codes read_key gives, in code page 852 ("↑",
// "Shift+F10", "Alt+X", "Ctrl+A", "Enter", "Spacja", "ą"), with the modifiers
// the codes do not already tell before it; second counts only where first is
// 0. Empty for a scan code that is no key's.
std::string key_name(int first, int second, KeyModifiers modifiers = {});
// Alt with a letter of the PC's keyboard, A to Z: 0 and the letter's scan code.
bool is_alt_letter(int first, int second);

class KeyDecoder {
 public:
  // Takes one byte and appends the keys it completes.
  void feed(unsigned char byte, std::vector<DecodedKey>& out);
  // A sequence has begun that further bytes could still complete, or a
  // paste has that its end has not.
  bool pending() const { return !buffer_.empty() || pasting_; }
  bool pasting() const { return pasting_; }
  // No byte followed in time: what is buffered stands for itself (a lone
  // Esc); a paste ends there.
  void no_more_input(std::vector<DecodedKey>& out);
  // The same, for the codes alone.
  void feed(unsigned char byte, std::vector<int>& out);
  void no_more_input(std::vector<int>& out);
  // SGR mouse reports tell pixels (the terminal's pixel mode) in cells of
  // this size; cells again when it is unknown.
  void use_pixel_reports(CellPixels cell) { pixel_cell_ = cell; }

 private:
  void decode(std::vector<DecodedKey>& out, bool final_bytes);
  void paste_byte(unsigned char byte, std::vector<DecodedKey>& out);
  void end_paste(std::vector<DecodedKey>& out);

  std::string buffer_;
  CellPixels pixel_cell_;
  bool pasting_ = false;
  // A paste's bytes of a character, or of what may be its end, still coming:
  // never more than a few, however long the paste.
  std::string pasted_;
};

// A lone Esc waits this long for a key's sequence to follow, unless ESCDELAY
// says otherwise.
constexpr int DEFAULT_ESC_DELAY_MS = 25;
constexpr int LONGEST_ESC_DELAY_MS = 1000;

// ESCDELAY's milliseconds: a number from 0 to LONGEST_ESC_DELAY_MS, anything
// else (none, empty, not a number, out of range) the default.
int esc_delay_ms(const char* value);

// A paste that has sent nothing for this long has ended, its end lost: a
// terminal sends a paste at once, and keys are never read as pasted for long.
constexpr std::int64_t PASTE_QUIET_US = 1'000'000;

// The decoder on the terminal's clock: what stays unfinished for the Esc delay
// after its last byte stands for itself, so a lone Esc is Esc; a paste waits
// PASTE_QUIET_US for its next byte.
class TimedKeyDecoder {
 public:
  explicit TimedKeyDecoder(std::int64_t esc_delay_us) : esc_delay_us_(esc_delay_us) {}
  // Bytes that came at now_us; what waited beyond its time before them
  // stands for itself first.
  void feed(std::string_view bytes, std::int64_t now_us, std::vector<DecodedKey>& out);
  // When what waits stands for itself unless more comes; -1 while none waits.
  std::int64_t deadline_us() const { return decoder_.pending() ? deadline_us_ : -1; }
  // No byte came up to now_us.
  void time_passed(std::int64_t now_us, std::vector<DecodedKey>& out);
  void use_pixel_reports(CellPixels cell) { decoder_.use_pixel_reports(cell); }

 private:
  KeyDecoder decoder_;
  std::int64_t esc_delay_us_;
  std::int64_t deadline_us_ = 0;
};
