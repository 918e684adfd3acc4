/*
 * Gives a program a text console on top of a ConsoleFace, which supplies input codes, time and
 * sound and draws the screen. Writes change only the Screen in memory; it is shown when the
 * program waits, asks for a key or ends. Input goes from the face through take_input and
 * queue_code into one queue, from which read_input takes codes with their modifiers and read_key
 * passes on keys alone. Delays and timed reads share one timeline. All of this lives in a single
 * Console object, and calls that reach the face work only while run_console_program has one
 * attached.
 */
#include "console.h"

#include <algorithm>
#include <deque>
#include <random>
#include <utility>
#include <vector>

#include "keys.h"

namespace {

// A wait that follows others within this long continues their timeline, so
// a series of short delays adds up to its total instead of drifting.
constexpr std::int64_t DELAY_TIMELINE_SLACK_US = 20'000;
// key_pressed() asked again and again without a key sleeps this long a time.
constexpr std::int64_t KEY_POLL_SLEEP_US = 20'000;
constexpr std::size_t LINE_LIMIT = 126;

// A code waiting with the modifiers its key came with.
struct QueuedCode {
  int code;
  KeyModifiers modifiers;
};

// An empty run means no task is set. due_us is a time on the face's clock.
struct IdleTask {
  std::int64_t interval_us = 0;
  std::int64_t due_us = 0;
  std::function<void()> run;
};

struct Console {
  ConsoleFace* face = nullptr;
  Screen screen;
  std::deque<QueuedCode> keys;
  KeyModifiers incoming_modifiers;  // told by the face for the key coming next
  KeyModifiers modifiers;           // of the code read last
  std::mt19937 random;
  std::int64_t delay_deadline = 0;
  bool polled_without_key = false;
  bool queue_overflowed = false;  // the bell has rung for the codes dropped
  // Set when the 0 of an extended key found no room, so that its scan code is not queued later as
  // a key of its own.
  bool dropping_scan_code = false;
  bool whole_terminal = false;
  IdleTask idle;
};

Console console;

// Many writes between two waits cost one drawing, since the screen goes to the face only from here
// and from ctrl_break.
void show_if_changed() {
  if (console.screen.changed) {
    console.face->show(console.screen);
    console.screen.changed = false;
  }
}

// The exception unwinds the running program up to run_console_program, which makes it exit code
// 255. Codes behind the break in the same batch are never queued.
void ctrl_break() {
  Screen& s = console.screen;
  s.write_char('^');
  s.write_char('C');
  s.write_line();
  console.face->show(s);
  throw ProgramExit(255);
}

bool resize_queued() {
  return std::any_of(console.keys.begin(), console.keys.end(), [](const QueuedCode& queued) {
    return queued.code == CODE_RESIZE;
  });
}

// The screen takes the size the face gives it; the program is told once.
void follow_resize() {
  if (ScreenSize size = console.face->screen_size(); size != console.screen.size())
    console.screen.resize(size.columns, size.rows);
  // The marker ignores the queue limit, so a full queue cannot hide a resize. Several resizes
  // before the next read leave one marker, and the screen already has the latest size.
  if (!resize_queued()) console.keys.push_back({CODE_RESIZE, {}});
}

// An extended key is queued whole or dropped whole, with its modifiers.
void queue_code(int code) {
  if (code == CODE_RESIZE) return follow_resize();
  // Modifiers arrive as a code ahead of their key; they are kept for that key and not queued
  // themselves.
  if (is_modifiers_code(code)) {
    console.incoming_modifiers = modifiers_of_code(code);
    return;
  }
  KeyModifiers modifiers = is_mouse_code(code) ? mouse_event_of(code).modifiers : console.incoming_modifiers;
  // A 0 leaves the modifiers in place for the scan code after it, so both halves of 0, 72 carry
  // the same ones. Any other code uses them up.
  if (code != 0) console.incoming_modifiers = {};
  if (console.dropping_scan_code) {
    console.dropping_scan_code = false;
    return;
  }
  // A leading 0 asks for room for its scan code too: with one place left it is refused, while an
  // ordinary key still fits.
  std::size_t needed = code == 0 ? 2 : 1;
  if (console.keys.size() + needed <= KEY_QUEUE_LIMIT) {
    console.keys.push_back({code, modifiers});
    return;
  }
  console.dropping_scan_code = code == 0;
  if (!console.queue_overflowed) write_char(7);
  console.queue_overflowed = true;
}

// A wait for a key ends by the idle task's time at the latest.
std::int64_t until_idle_task(std::int64_t timeout_us) {
  // A negative timeout means no limit. With the task due in 3000 us, a timeout of -1 becomes 3000
  // and one of 1000 stays; an overdue task gives 0.
  if (!console.idle.run) return timeout_us;
  std::int64_t left = std::max<std::int64_t>(0, console.idle.due_us - console.face->now_us());
  return timeout_us < 0 ? left : std::min(timeout_us, left);
}

void run_idle_task_when_due() {
  if (!console.idle.run) return;
  std::int64_t now = console.face->now_us();
  if (now < console.idle.due_us) return;
  // The next time is set before the task runs, so a task that itself waits for a key does not
  // start again at once. Counting from now means missed runs are not made up.
  console.idle.due_us = now + console.idle.interval_us;
  std::function<void()> task = console.idle.run;  // the task may take itself away
  task();
}

// Returns whether any code came.
bool take_input(std::int64_t timeout_us, bool for_key) {
  std::vector<int> codes;
  // With for_key false, as in delay_ms, the idle task neither shortens the wait nor runs.
  console.face->wait_for_keys(for_key ? until_idle_task(timeout_us) : timeout_us, for_key, codes);
  // The reader has emptied the queue since the last overflow, so the next one may ring the bell
  // again.
  if (console.keys.empty()) console.queue_overflowed = false;
  for (int code : codes) {
    if (code == CODE_CTRL_BREAK) ctrl_break();
    queue_code(code);
  }
  if (for_key) run_idle_task_when_due();
  return !codes.empty();
}

// What only read_input hands on.
bool not_a_key(int code) { return is_mouse_code(code) || code == CODE_RESIZE || is_pasted(code); }

// Discards from the front only; mouse reports, resizes and pasted codes behind a key stay until
// that key has been read.
void drop_non_keys_ahead() {
  while (!console.keys.empty() && not_a_key(console.keys.front().code)) console.keys.pop_front();
}

}  // namespace

const Screen& screen() { return console.screen; }

void set_window(int left, int top, int right, int bottom) {
  console.screen.set_window(left, top, right, bottom);
}
void clear_window() { console.screen.clear_window(); }
void goto_xy(int x, int y) { console.screen.goto_xy(x, y); }
int where_x() { return console.screen.where_x(); }
int where_y() { return console.screen.where_y(); }
void set_text_color(int colour) { console.screen.set_text_color(colour); }
void set_text_background(int colour) { console.screen.set_text_background(colour); }

void write_char(std::uint8_t code) {
  if (console.screen.write_char(code)) console.face->ring_bell();
}

void write_glyph(std::uint8_t code) { console.screen.put_glyph(code); }

void write_text(std::string_view text) {
  for (char c : text) write_char(static_cast<std::uint8_t>(c));
}

void write_number(long number) { write_text(std::to_string(number)); }

void write_line() { console.screen.write_line(); }

void write_at(int x, int y, std::string_view text) {
  goto_xy(x, y);
  write_text(text);
}

void write_run(int count, std::uint8_t code) {
  for (int i = 0; i < count; ++i) write_char(code);
}

void put_cell(int column, int row, const ScreenCell& cell) { console.screen.put_cell(column, row, cell); }
void set_code_page(CodePage code_page) { console.screen.set_code_page(code_page); }
void set_ice_colours(bool on) { console.screen.set_ice_colours(on); }

int read_input() {
  while (console.keys.empty()) {
    show_if_changed();
    // May return without a queued code, for example when the idle task was due, hence the loop.
    take_input(-1, true);
  }
  auto [code, modifiers] = console.keys.front();
  console.keys.pop_front();
  console.modifiers = modifiers;
  console.polled_without_key = false;
  return code;
}

// An extended key takes two calls: the first returns 0, the second the scan code.
int read_key() {
  for (;;)
    if (int code = read_input(); !not_a_key(code)) return code;
}

// The first question does not wait; after one that found no key, the next sleeps up to
// KEY_POLL_SLEEP_US, so a program polling in a loop does not keep the processor busy. The key
// itself stays queued for read_key.
bool key_pressed() {
  drop_non_keys_ahead();
  if (console.keys.empty()) {
    show_if_changed();
    bool came = take_input(console.polled_without_key ? KEY_POLL_SLEEP_US : 0, true);
    // Mouse reports alone tell nothing of keys: look again, without waiting.
    for (drop_non_keys_ahead(); came && console.keys.empty(); drop_non_keys_ahead())
      came = take_input(0, true);
  }
  console.polled_without_key = console.keys.empty();
  return !console.keys.empty();
}

KeyModifiers key_modifiers() { return console.modifiers; }

void set_mouse_reporting(bool on) { console.face->set_mouse_reporting(on); }

bool pixel_mouse_reports() { return console.face->pixel_mouse_reports(); }

void set_bracketed_paste(bool on) { console.face->set_bracketed_paste(on); }

bool copy_to_clipboard(const std::string& utf8) { return console.face->copy_to_clipboard(utf8); }

void use_whole_terminal(bool on) {
  if (on == console.whole_terminal) return;
  console.whole_terminal = on;
  console.face->use_whole_terminal(on);
  // The size is taken over right here, after the face has switched, so resize markers from before
  // would only tell the program old news.
  std::erase_if(console.keys, [](const QueuedCode& queued) { return queued.code == CODE_RESIZE; });
  ScreenSize size = console.face->screen_size();
  console.screen.resize(size.columns, size.rows);
}

int screen_columns() { return console.screen.columns(); }
int screen_rows() { return console.screen.rows(); }

void take_suspend_key(bool on) { console.face->take_suspend_key(on); }

std::vector<int> glyph_widths(const std::vector<std::uint8_t>& codes) { return console.face->glyph_widths(codes); }
void keep_key_bytes(bool on) { console.face->keep_key_bytes(on); }
std::vector<KeyBytes> take_key_bytes() { return console.face->take_key_bytes(); }

std::string read_line() {
  std::string line;
  // Takes the last echoed code off the screen, up a row where the line wrapped.
  auto rub_out = [] {
    if (where_x() > 1) {
      write_char(8);
      write_char(' ');
      write_char(8);
    } else if (where_y() > 1) {
      // At column 1 the last code stands at the end of the row above: in a window 40 wide, from
      // column 1 of row 5 the blank goes to column 40 of row 4. Writing it moves the cursor, so
      // goto_xy is needed again.
      int last_column = console.screen.window().width(), row = where_y() - 1;
      goto_xy(last_column, row);
      write_char(' ');
      goto_xy(last_column, row);
    }
  };
  for (;;) {
    int code = read_key();
    if (code == 0) {
      read_key();  // the scan code of an extended key
    } else if (code == 13) {
      write_line();
      return line;
    } else if (code == 8) {
      if (!line.empty()) {
        line.pop_back();
        rub_out();
      }
    } else if (code == 27) {
      // Rubs out code by code, so a line that wrapped over several rows is cleared too.
      for (; !line.empty(); line.pop_back()) rub_out();
    } else if (code >= 32 && line.size() < LINE_LIMIT) {
      line += static_cast<char>(code);
      write_char(static_cast<std::uint8_t>(code));
    }
  }
}

// The end of a wait of wait_us on the timeline of the waits before it.
std::int64_t extend_timeline(std::int64_t now, std::int64_t wait_us) {
  // With the last deadline at 1,000,000 and now at 1,005,000, a wait of 10,000 ends at 1,010,000,
  // making up the 5,000 lost. At 1,030,000 the slack is exceeded and the wait counts from now,
  // ending at 1,040,000.
  if (console.delay_deadline + DELAY_TIMELINE_SLACK_US < now) console.delay_deadline = now;
  return console.delay_deadline += wait_us;
}

void delay_ms(int ms) {
  if (ms <= 0) return;
  show_if_changed();
  std::int64_t now = console.face->now_us();
  // When the program is behind its timeline by more than ms, the new deadline has already passed
  // and the loop below does not wait at all.
  extend_timeline(now, std::int64_t{ms} * 1000);
  // Keys typed meanwhile are queued; Ctrl-C acts at once.
  for (; now < console.delay_deadline; now = console.face->now_us())
    take_input(console.delay_deadline - now, false);
}

void sound_on(int hz) {
  // A lower pitch is ignored and does not silence a tone already sounding; sound_off does that.
  if (hz >= 19) console.face->sound(hz);
}
void sound_off() { console.face->sound(0); }

void beep() {
  sound_on(1000);
  delay_ms(100);
  sound_off();
}

void randomize() { console.random.seed(static_cast<unsigned>(console.face->now_us())); }

int random_below(int n) {
  // The distribution needs an upper bound of at least 0, so n must be 1 or more beyond this point.
  if (n <= 0) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(console.random);
}

ProgramExit run_console_program(ConsoleFace& face, const ConsoleProgram& program) {
  // Nothing carries over from an earlier program, neither queued keys nor the idle task. The
  // generator is back at its default seed too, so without randomize() the random numbers repeat
  // from run to run.
  console = Console{};
  console.face = &face;
  // A face may have shown another program before, in its own modes.
  face.use_whole_terminal(false);
  face.take_suspend_key(false);
  // Takes the face away however the function is left, also by an exception other than ProgramExit,
  // which passes through to the caller.
  struct Detach {
    ~Detach() { console.face = nullptr; }
  } detach;
  ProgramExit result(0);
  try {
    result.code = program();
  } catch (ProgramExit& exit) {
    result = std::move(exit);
  }
  // What the program wrote after its last wait has not been shown yet; this must happen while the
  // face is still attached.
  show_if_changed();
  return result;
}

bool ask_yes_no(const YesNoQuestion& question) {
  set_text_color(question.colour);
  goto_xy(question.x, question.y);
  if (question.beep == QuestionBeep::BEFORE_TEXT) beep();
  write_text(question.text);
  // An answer_x of 0 puts the choices right behind the question in its colour; otherwise they have
  // their own place and colour.
  if (question.answer_x == 0) {
    write_text(" (t)ak / (n)ie");
  } else {
    if (question.beep == QuestionBeep::AFTER_TEXT) {
      write_line();
      beep();
    }
    set_text_color(question.answer_colour);
    write_at(question.answer_x, question.answer_y, "(t)ak / (n)ie");
  }
  for (;;) {
    switch (read_key()) {
      case 't': case 'T': return true;
      case 'n': case 'N': return false;
      case 27:
        if (question.escape_means_no) return false;
    }
  }
}

namespace {

// Returns NO_KEY at the deadline. A code already queued is returned without waiting, even when the
// time is up. With keys_only, other codes are dropped after each wait, so moving the mouse does
// not end it.
int read_within(std::int64_t timeout_us, bool keys_only) {
  auto drop = [keys_only] {
    if (keys_only) drop_non_keys_ahead();
  };
  show_if_changed();
  std::int64_t now = console.face->now_us();
  std::int64_t deadline = extend_timeline(now, timeout_us);
  for (drop(); console.keys.empty(); now = console.face->now_us()) {
    if (now >= deadline) return NO_KEY;
    take_input(deadline - now, true);
    drop();
  }
  // A code starts the timeline afresh from when it came.
  console.delay_deadline = now;
  // The queue holds a code here, so this returns at once and also sets what key_modifiers() tells.
  return read_input();
}

}  // namespace

int read_key_within(std::int64_t timeout_us) { return read_within(timeout_us, true); }
int read_input_within(std::int64_t timeout_us) { return read_within(timeout_us, false); }

// The task runs from inside waits and polls for keys, first after one full interval. An interval
// of 0 or less, or an empty task, removes the current one.
void set_idle_task(std::int64_t interval_us, std::function<void()> task) {
  if (interval_us <= 0 || !task) {
    console.idle = {};
    return;
  }
  console.idle = {interval_us, console.face->now_us() + interval_us, std::move(task)};
}
