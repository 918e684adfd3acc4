// The text console both programs are written against: an 80 x 25 screen with
// windows, a cursor, 16 colours and blink, code page 852, key codes with
// extended keys as 0 + scan code, millisecond waits and a speaker. Like the
// VGA it can load the code page 437 font and show bit 7 of the attribute as
// a bright background (iCE colours) instead of blink. Beyond the VGA, the
// screen can take the terminal's whole size.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console_face.h"
#include "keys.h"
#include "program.h"
#include "screen.h"

void set_window(int left, int top, int right, int bottom);
void clear_window();
void goto_xy(int x, int y);
int where_x();
int where_y();
void set_text_color(int colour);
void set_text_background(int colour);
void write_char(std::uint8_t code);
// Shows a code as its glyph even where it would be a control code.
void write_glyph(std::uint8_t code);
void write_text(std::string_view text);
void write_number(long number);
void write_line();
// Writes text starting at (x, y) of the window.
void write_at(int x, int y, std::string_view text);
// Writes the same code count times.
void write_run(int count, std::uint8_t code);
// A cell straight into the screen at (column, row) of the whole screen, as a
// write to video memory: window, cursor and attribute stay.
void put_cell(int column, int row, const ScreenCell& cell);
// The code page every code on screen shows in; 852 at start.
void set_code_page(CodePage code_page);
// Bit 7 of the attribute as a bright background instead of blink; off at start.
void set_ice_colours(bool on);
// On: the screen takes the terminal's size and follows it, standing at the
// terminal's top left; a terminal too small for 80 x 24 shows the size notice
// until it is enlarged, the screen keeping its size meanwhile. Off: the
// 80 x 25 screen centred, as at start. A change of mode starts the screen
// afresh: blank, full window, cursor home.
void use_whole_terminal(bool on);
int screen_columns();
int screen_rows();
// On: Ctrl+Z comes as key code 26 instead of suspending the program; off
// (as at start) it suspends.
void take_suspend_key(bool on);
// Mouse reports and CODE_RESIZE never come out of read_key, key_pressed or
// read_line: they are dropped there.
int read_key();
bool key_pressed();
// Like read_key, but a mouse report comes out too, as a code is_mouse_code
// tells from keys (see keys.h), and CODE_RESIZE once after the screen took
// another size in whole-terminal mode (blank, full window, cursor home).
int read_input();
// The Shift, Ctrl and Alt of the key (or mouse report) whose codes read_key
// or read_input gave last, both codes of an extended key alike, as the PC's
// keyboard flags told them; none where the face was not told.
KeyModifiers key_modifiers();
// Asks the terminal for mouse reports, or stops asking.
void set_mouse_reporting(bool on);
// The terminal reports the mouse in pixels: a report tells the half of its cell.
bool pixel_mouse_reports();
// Asks the terminal to mark pasted text as a paste, or stops asking; a paste
// comes out of read_input only (keys.h), never out of read_key.
void set_bracketed_paste(bool on);
// The system's clipboard set to the text (UTF-8), where the terminal lets
// the program; tells whether it was.
bool copy_to_clipboard(const std::string& utf8);
std::string read_line();
void delay_ms(int ms);
void sound_on(int hz);
void sound_off();
void beep();
void randomize();
int random_below(int n);

// What the face knows of the terminal (see ConsoleFace); a face without one
// knows no widths and no bytes.
std::vector<int> glyph_widths(const std::vector<std::uint8_t>& codes);
void keep_key_bytes(bool on);
std::vector<KeyBytes> take_key_bytes();

// The screen as it stands, for the faces and for tests.
const Screen& screen();

// Where a yes/no question beeps: before its text, or after it at the start
// of the next row.
enum class QuestionBeep { NONE, BEFORE_TEXT, AFTER_TEXT };

// A question and its "(t)ak / (n)ie": the text at (x, y) of the window in
// colour, the answer in answer_colour at (answer_x, answer_y), or right after
// the text where answer_x is 0.
struct YesNoQuestion {
  int x, y;
  std::string_view text;
  int colour;
  int answer_x = 0, answer_y = 0;
  int answer_colour = 15;
  QuestionBeep beep = QuestionBeep::NONE;
  bool escape_means_no = false;
};

// Shows the question and takes codes until one of t, T, n, N comes (and
// Esc, as no, where it is allowed); true for yes. Other codes are ignored.
bool ask_yes_no(const YesNoQuestion& question);

// The next key code, or NO_KEY when none comes within timeout_us. Timed
// waits and delays that follow each other keep one timeline, so that a
// series of them does not drift.
int read_key_within(std::int64_t timeout_us);
// Like read_key_within, but mouse reports and CODE_RESIZE come out too, as
// from read_input.
int read_input_within(std::int64_t timeout_us);

// A task run while the program waits for a key: each wait for a key ends by
// the task's time, and a wait that reaches it runs the task, which is then
// due interval_us later. The first run is interval_us after it is set. An
// interval of 0 or less, or an empty task, takes it away. The task must
// neither draw nor wait; delays never run it.
void set_idle_task(std::int64_t interval_us, std::function<void()> task);
