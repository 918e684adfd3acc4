/*
 * Runs a console program on a real terminal: run_on_terminal checks the terminal, saves its
 * settings, installs the signal handlers and hands a TerminalConsole to run_console_program.
 * Output goes from show through paint, which compares the screen with what was last painted, into
 * output_ and out by flush. Input comes through wait_for_keys, where bytes pass the decoder and
 * mouse reports are moved to screen positions. Signals that are not fatal set a flag and wake that
 * wait, and handle_signals acts on them. The hold on the terminal is global state, so a fatal
 * signal's handler can undo it without the object.
 */
#include "terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "backend.h"
#include "cp852.h"
#include "keys.h"
#include "palette.h"
#include "program.h"

// Last: terminfo's capability names are macros.
#include <curses.h>
#include <term.h>

namespace {

constexpr int DEFAULT_ESC_DELAY_MS = 25;

// Signal handlers only note the signal and wake the wait; the program acts on
// it in its own flow. Fatal ones restore the terminal and die by the signal.
volatile std::sig_atomic_t pending_quit = 0;  // SIGTERM, SIGHUP, SIGINT, SIGQUIT
volatile std::sig_atomic_t pending_resize = 0;
volatile std::sig_atomic_t pending_suspend = 0;
volatile std::sig_atomic_t pending_continue = 0;
// The read end is polled beside standard input, and handlers write to the other end; -1 until
// run_on_terminal opens it.
int wake_pipe[2] = {-1, -1};
termios saved_termios;
// Set from take_terminal until leave_terminal_now, which does nothing while it is 0.
volatile std::sig_atomic_t terminal_taken = 0;
// What undoes the program's hold on the terminal: attributes, cursor,
// alternate screen. Made before any signal can need it.
char leave_sequence[256];
std::size_t leave_sequence_length = 0;

// Mouse reports: button presses, releases and drags (1002) in SGR's form (1006).
constexpr char MOUSE_REPORTS_ON[] = "\033[?1002h\033[?1006h";
constexpr char MOUSE_REPORTS_OFF[] = "\033[?1006l\033[?1002l";
// What the terminal was last asked for, kept global because leave_terminal_now has to know it
// inside a signal handler.
volatile std::sig_atomic_t mouse_reports_on = 0;

// Async-signal-safe. A terminal left non-blocking by another program makes
// the write wait for room rather than lose what did not fit.
void write_all(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // Waits up to a second for room; if poll reports none, the rest of the bytes is given up.
        pollfd room{STDOUT_FILENO, POLLOUT, 0};
        if (poll(&room, 1, 1000) > 0) continue;
      }
      return;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
}

void wake() {
  if (wake_pipe[1] >= 0) {
    char byte = 0;
    // The pipe is non-blocking, so a full one cannot hang the handler. A lost byte does no harm
    // then, as those already in the pipe wake the wait.
    [[maybe_unused]] auto written = write(wake_pipe[1], &byte, 1);
  }
}

void on_quit_signal(int sig) {
  pending_quit = sig;
  wake();
}
void on_resize(int) {
  pending_resize = 1;
  wake();
}
void on_suspend(int) {
  pending_suspend = 1;
  wake();
}
void on_continue(int) {
  pending_continue = 1;
  wake();
}

// Only async-signal-safe calls from here on.
void leave_terminal_now() {
  if (!terminal_taken) return;
  // Reports are turned off first, so that mouse movements do not reach the shell as typed text.
  // The length leaves out the string's closing zero.
  if (mouse_reports_on) write_all(MOUSE_REPORTS_OFF, sizeof MOUSE_REPORTS_OFF - 1);
  mouse_reports_on = 0;
  write_all(leave_sequence, leave_sequence_length);
  // Keys typed ahead stay for the shell.
  tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
  terminal_taken = 0;
}

void on_fatal_signal(int sig) {
  leave_terminal_now();
  // With the default action back, the raised signal ends the process as soon as this handler
  // returns, and the parent sees the true cause of death.
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void install_signal_handlers() {
  struct Entry {
    int sig;
    void (*handler)(int);
  };
  const Entry entries[] = {{SIGTERM, on_quit_signal},  {SIGHUP, on_quit_signal},
                           {SIGINT, on_quit_signal},   {SIGQUIT, on_quit_signal},
                           {SIGWINCH, on_resize},      {SIGTSTP, on_suspend},
                           {SIGCONT, on_continue},     {SIGSEGV, on_fatal_signal},
                           {SIGBUS, on_fatal_signal},  {SIGFPE, on_fatal_signal},
                           {SIGILL, on_fatal_signal},  {SIGABRT, on_fatal_signal}};
  for (const Entry& entry : entries) {
    struct sigaction action{};
    action.sa_handler = entry.handler;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets interrupted reads and writes go on by themselves. ppoll is not restarted by
    // it, and the wake pipe covers a signal that comes just before the wait.
    action.sa_flags = entry.handler == on_fatal_signal ? SA_RESETHAND : SA_RESTART;
    sigaction(entry.sig, &action, nullptr);
  }
}

std::int64_t monotonic_us() {
  timespec now;
  // This clock does not jump when the date is set, so deadlines worked out from it hold.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// A terminfo string capability, or "" where the terminal has none.
std::string capability(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
  // capability.
  if (!value || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

std::string with_parameters(const std::string& pattern, int a, int b = 0) {
  if (pattern.empty()) return "";
  // The result is copied into a string because tiparm uses its own buffer again on the next call.
  const char* value = tiparm(pattern.c_str(), a, b);
  return value ? value : "";
}

// How the terminal's own pen stands: colours, bold, blink.
struct Pen {
  int foreground = -1, background = -1;  // -1: not known
  bool bold = false, blink = false;
  bool operator==(const Pen&) const = default;
};

// Holds a model of what the terminal shows (painted_, pen_ and the cursor fields), and each of
// them must follow what is sent or later paints go wrong. The constructor takes the terminal at
// once, so terminfo, saved_termios and the wake pipe have to be ready before it.
class TerminalConsole : public Backend {
 public:
  TerminalConsole(ColourDepth depth)
      : depth_(depth),
        enter_(capability("smcup")),
        leave_(capability("rmcup")),
        reset_(capability("sgr0")),
        clear_(capability("clear")),
        cursor_to_(capability("cup")),
        cursor_shown_(capability("cnorm")),
        cursor_hidden_(capability("civis")),
        foreground_(capability("setaf")),
        background_(capability("setab")),
        bold_(capability("bold")),
        blink_(capability("blink")),
        bell_(capability("bel")),
        wraps_late_(tigetflag("xenl") > 0),
        mouse_allowed_(!std::getenv("BAZGR_MOUSE") || std::strcmp(std::getenv("BAZGR_MOUSE"), "0") != 0) {
    const char* delay = std::getenv("ESCDELAY");
    // ESCDELAY is in milliseconds and kept in microseconds: 25 becomes 25000. Unset or empty takes
    // the default.
    esc_delay_us_ = std::int64_t{delay && *delay ? std::atoi(delay) : DEFAULT_ESC_DELAY_MS} * 1000;
    // Every code as its glyph: no byte of the screen reaches the terminal raw.
    for (int code = 0; code < 256; ++code) append_utf8(glyphs_[code], cp852_glyph(code));
    std::string leave = reset_;
    leave += cursor_shown_;
    leave += leave_;
    // The bytes are copied to a plain array because a signal handler cannot build strings. This
    // comes before take_terminal, which is what makes them needed.
    leave_sequence_length = std::min(leave.size(), sizeof leave_sequence);
    std::memcpy(leave_sequence, leave.data(), leave_sequence_length);
    take_terminal();
  }

  // Covers an exit by exception; after close it finds terminal_taken at 0 and does nothing.
  ~TerminalConsole() override { leave_terminal_now(); }

  void show(const Screen& screen) override {
    // The copy lets a resize or a continue repaint without the program's help, and close print the
    // screen at the end.
    last_ = screen;
    has_last_ = true;
    paint();
  }

  void wait_for_keys(std::int64_t timeout_us, bool, std::vector<int>& codes) override {
    // A negative timeout waits without limit, while 0 looks once at what is there and returns.
    std::int64_t deadline = timeout_us < 0 ? -1 : monotonic_us() + timeout_us;
    for (;;) {
      // Flags are read before each wait. A signal that comes between this and ppoll has left a
      // byte in the pipe, so ppoll returns at once and the next round sees the flag.
      handle_signals();
      std::int64_t now = monotonic_us();
      std::int64_t wait = deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - now);
      if (decoder_.pending()) {
        // An unfinished sequence shortens the wait to its own deadline, even when the caller would
        // wait for ever.
        std::int64_t esc_wait = std::max<std::int64_t>(0, esc_deadline_ - now);
        wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      // Microseconds split into seconds and nanoseconds: 1'234'567 gives 1 s and 234'567'000 ns.
      // For an endless wait the span is not used.
      timespec span{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      int ready = ppoll(fds, 2, wait < 0 ? nullptr : &span, nullptr);
      if (ready > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        // Empties the pipe, as a byte left in it would end the next wait too; the read fails once
        // nothing is left, which stops the loop.
        while (read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
      }
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char bytes[512];
        ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        // With VMIN at 1, a read of no bytes means the end of input. It is treated like a hangup,
        // which handle_signals throws on the next round.
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
          pending_quit = SIGHUP;  // the terminal went away
          continue;
        }
        for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[i], codes);
        // Each read that leaves a sequence unfinished starts the delay anew.
        if (decoder_.pending()) esc_deadline_ = monotonic_us() + esc_delay_us_;
      } else if (decoder_.pending() && monotonic_us() >= esc_deadline_) {
        decoder_.no_more_input(codes);
      }
      if (!codes.empty()) return place_mouse_reports(codes);
      if (deadline >= 0 && monotonic_us() >= deadline) return;
    }
  }

  std::int64_t now_us() override { return monotonic_us(); }

  void sound(int hz) override {
#ifdef KIOCSOUND
    // The ioctl takes the length of a period rather than a pitch: 440 Hz becomes 2711, and 0 stops
    // the tone. Where it fails, a tone's start rings the terminal's bell and its end sends
    // nothing.
    if (ioctl(STDOUT_FILENO, KIOCSOUND, hz > 0 ? 1193180 / hz : 0) == 0) return;
#endif
    if (hz > 0) write_all(bell_.data(), bell_.size());
  }

  void suspend() override {
    leave_terminal_now();
    // The installed handler would only set a flag; the default action is what really stops the
    // process, inside raise. The lines after raise run once it is continued.
    std::signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Going on after fg: take the terminal back and show it all again.
    install_signal_handlers();
    take_terminal();
    pending_continue = 0;  // the continue that woke us is handled
  }

  void set_mouse_reporting(bool on) override {
    // The wish is stored apart from the terminal's state, so take_terminal can ask for reports
    // again after a suspend.
    mouse_wanted_ = on && mouse_allowed_;
    ask_for_mouse_reports();
  }

  // Gives the terminal back and leaves the last screen on its normal screen.
  void close() {
    leave_terminal_now();
    // Without an alternate screen the last picture is still on the terminal and needs no second
    // printing.
    if (!enter_.empty() && has_last_) print_last_screen();
  }

 private:
  void take_terminal() {
    // Starts from the saved settings, so taking the terminal again gives the same result as the
    // first time.
    termios raw = saved_termios;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // Without ISIG, Ctrl-C and Ctrl-Z arrive as bytes for the decoder instead of raising signals;
    // without ICANON, keys come without waiting for Enter.
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    // Set before the enter sequence is sent by redraw_all, so a fatal signal from here on gives
    // the terminal back.
    terminal_taken = 1;
    output_ += enter_;
    redraw_all();
    ask_for_mouse_reports();
  }

  void ask_for_mouse_reports() {
    if (!terminal_taken || mouse_wanted_ == (mouse_reports_on != 0)) return;
    if (mouse_wanted_)
      write_all(MOUSE_REPORTS_ON, sizeof MOUSE_REPORTS_ON - 1);
    else
      write_all(MOUSE_REPORTS_OFF, sizeof MOUSE_REPORTS_OFF - 1);
    mouse_reports_on = mouse_wanted_;
  }

  // From the terminal's cells to the screen's; a report off the screen is dropped.
  void place_mouse_reports(std::vector<int>& codes) const {
    // Packs the list in place: kept never passes the code being read, so nothing unread is
    // overwritten.
    std::size_t kept = 0;
    for (int code : codes) {
      if (is_mouse_code(code)) {
        MouseEvent event = mouse_event_of(code);
        // On a terminal 100 columns wide the origin is 10, so a report at column 11 becomes screen
        // column 1.
        event.column -= origin_x_;
        event.row -= origin_y_;
        if (!fits_ || event.column < 1 || event.column > SCREEN_COLUMNS || event.row < 1 ||
            event.row > std::min(SCREEN_ROWS, rows_))
          continue;
        code = mouse_code(event);
      }
      codes[kept++] = code;
    }
    codes.resize(kept);
  }

  void layout() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows_ = size.ws_row;
      columns_ = size.ws_col;
    } else {
      // tigetnum is negative where the terminal does not tell, hence the floor of 1.
      rows_ = std::max(1, tigetnum("lines"));
      columns_ = std::max(1, tigetnum("cols"));
    }
    // One row short is accepted: on 24 rows the screen's bottom row is not painted. At 100 × 30
    // the screen's origin is column 10, row 2, counted from 0.
    fits_ = columns_ >= SCREEN_COLUMNS && rows_ >= SCREEN_ROWS - 1;
    origin_x_ = fits_ ? (columns_ - SCREEN_COLUMNS) / 2 : 0;
    origin_y_ = rows_ > SCREEN_ROWS ? (rows_ - SCREEN_ROWS) / 2 : 0;
  }

  // The terminal is taken to hold nothing we know of: clear it, paint all.
  void redraw_all() {
    layout();
    output_ += reset_ + clear_;
    // The model is dropped along with the picture, so paint sends each cell, colour and position
    // again.
    pen_ = Pen{};
    cursor_row_ = cursor_column_ = -1;
    painted_valid_ = false;
    paint();
    flush();
  }

  void handle_signals() {
    if (pending_quit) {
      // Copied before the flag is cleared, because the exit needs the signal's number. The throw
      // leaves the wait and passes through the program.
      int sig = pending_quit;
      pending_quit = 0;
      throw signal_exit(sig);
    }
    if (pending_suspend) {
      pending_suspend = 0;
      suspend();
    }
    if (pending_continue) {
      // Stopped from outside: the shell had the terminal meanwhile.
      pending_continue = 0;
      // take_terminal measures and repaints anyway, so a waiting resize is already covered.
      pending_resize = 0;
      take_terminal();
    }
    if (pending_resize) {
      pending_resize = 0;
      redraw_all();
    }
  }

  void flush() {
    write_all(output_.data(), output_.size());
    output_.clear();
  }

  void move_to(int row, int column) {
    if (row == cursor_row_ && column == cursor_column_) return;
    // The cup capability takes the row first, both counted from 0.
    output_ += with_parameters(cursor_to_, row, column);
    cursor_row_ = row;
    cursor_column_ = column;
  }

  // A few unchanged cells in the current pen cost less to write again than
  // a cursor move over them.
  void bridge_gap(int row, int y, int x) {
    constexpr int LONGEST_BRIDGE = 4;
    if (y != cursor_row_ || cursor_column_ < 0 || x <= cursor_column_ || x - cursor_column_ > LONGEST_BRIDGE)
      return;
    // These cells were just passed as unchanged, so painted_ tells what the terminal shows there.
    // With the cursor at 12 and x at 15, cells 12 to 14 are written again if their pens match.
    for (int gap = cursor_column_; gap < x; ++gap)
      if (!(pen_for(painted_[row - 1][gap - origin_x_].attr) == pen_)) return;
    for (int gap = cursor_column_; gap < x; ++gap) output_ += glyphs_[painted_[row - 1][gap - origin_x_].code];
    cursor_column_ = x;
  }

  void use_pen(const Pen& pen) {
    if (pen == pen_) return;
    if ((pen_.bold && !pen.bold) || (pen_.blink && !pen.blink)) {
      output_ += reset_;
      // The reset drops the colours as well, so they become unknown here and both are sent again
      // below.
      pen_ = Pen{};
    }
    if (pen.bold && !pen_.bold) output_ += bold_;
    if (pen.blink && !pen_.blink) output_ += blink_;
    if (pen.foreground != pen_.foreground) output_ += with_parameters(foreground_, pen.foreground);
    if (pen.background != pen_.background) output_ += with_parameters(background_, pen.background);
    pen_ = pen;
  }

  Pen pen_for(std::uint8_t attr) const {
    // Attribute 0x9E splits into foreground 14, background 1 and blink. The background has three
    // bits, so it stays in the dark half and needs no bold.
    TerminalColour foreground = terminal_colour(attr & 15, depth_);
    return {foreground.number, terminal_colour((attr >> 4) & 7, depth_).number, foreground.bold,
            (attr & ATTR_BLINK) != 0};
  }

  void paint_notice() {
    output_ += reset_ + clear_;
    pen_ = Pen{};
    char line[128];
    std::snprintf(line, sizeof line, "Potrzebny terminal 80 × 25 (jest %d × %d).", columns_, rows_);
    int row = rows_ / 2;
    // The two lines stand around the middle: on 20 rows they go to rows 9 and 10, counted from 0.
    output_ += with_parameters(cursor_to_, std::max(0, row - 1), 0) + line;
    output_ += with_parameters(cursor_to_, row, 0) + "Powiększ okno, aby kontynuować.";
    cursor_row_ = cursor_column_ = -1;
    flush();
  }

  void paint() {
    // Before the first show there is nothing to paint, and taking the terminal only clears it.
    if (!has_last_) return;
    if (!fits_) return paint_notice();
    int visible_rows = std::min(SCREEN_ROWS, rows_);
    for (int row = 1; row <= visible_rows; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        if (painted_valid_ && painted_[row - 1][column - 1] == cell) continue;
        int y = origin_y_ + row - 1, x = origin_x_ + column - 1;
        // Without the late wrap, the last cell of the terminal would scroll it.
        if (!wraps_late_ && y == rows_ - 1 && x == columns_ - 1) continue;
        // Recorded only for a cell that is really sent, as later paints skip what matches.
        painted_[row - 1][column - 1] = cell;
        bridge_gap(row, y, x);
        move_to(y, x);
        use_pen(pen_for(cell.attr));
        output_ += glyphs_[cell.code];
        // At the right margin the terminal's cursor is in no certain place.
        cursor_column_ = x + 1 < columns_ ? x + 1 : -1;
      }
    painted_valid_ = true;
    int cursor_row = last_.cursor_row(), cursor_column = last_.cursor_column();
    // On a short terminal the cursor may be in a row that is not painted; it is hidden then rather
    // than shown in a wrong place.
    bool cursor_on_screen = cursor_row <= visible_rows;
    if (cursor_on_screen) move_to(origin_y_ + cursor_row - 1, origin_x_ + cursor_column - 1);
    if (cursor_on_screen != cursor_shown_now_) {
      output_ += cursor_on_screen ? cursor_shown_ : cursor_hidden_;
      cursor_shown_now_ = cursor_on_screen;
    }
    flush();
  }

  void print_last_screen() {
    auto blank = [&](int row) {
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        // Codes 0 and 255 look empty like a space, but a background colour makes even an empty
        // cell worth printing.
        if ((cell.code != ' ' && cell.code != 0 && cell.code != 255) || (cell.attr & 0x70) != 0)
          return false;
      }
      return true;
    };
    int last_row = SCREEN_ROWS;
    while (last_row > 0 && blank(last_row)) --last_row;
    std::string out;
    for (int row = 1; row <= last_row; ++row) {
      std::uint8_t attr = 0;
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        // Colours are sent only where the attribute changes; column 1 always sends them, as the
        // line before ended with a reset.
        if (column == 1 || cell.attr != attr) {
          attr = cell.attr;
          out += "\033[" + sgr_for_attr(attr, depth_) + "m";
        }
        out += glyphs_[cell.code];
      }
      // Resetting before the line break keeps a background colour from spilling into the next
      // line.
      out += "\033[0m\r\n";
    }
    write_all(out.data(), out.size());
  }

  ColourDepth depth_;
  const std::string enter_, leave_, reset_, clear_, cursor_to_, cursor_shown_, cursor_hidden_,
      foreground_, background_, bold_, blink_, bell_;
  const bool wraps_late_;
  const bool mouse_allowed_;  // BAZGR_MOUSE=0 turns mouse reports off
  bool mouse_wanted_ = false;
  std::int64_t esc_delay_us_;
  std::int64_t esc_deadline_ = 0;
  KeyDecoder decoder_;
  std::string glyphs_[256];
  std::string output_;
  Screen last_;
  bool has_last_ = false;
  ScreenCell painted_[SCREEN_ROWS][SCREEN_COLUMNS];
  bool painted_valid_ = false;
  Pen pen_;
  int cursor_row_ = -1, cursor_column_ = -1;
  bool cursor_shown_now_ = true;
  int rows_ = 0, columns_ = 0, origin_x_ = 0, origin_y_ = 0;
  bool fits_ = false;
};

// Sets up terminfo for the terminal on standard output; says why it can't.
bool terminal_usable(std::string& why) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    why = "standardowe wejście i wyjście muszą być terminalem";
    return false;
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    why = "nie ustawiono zmiennej TERM";
    return false;
  }
  int status = 0;
  // Given a status pointer, setupterm returns an error; with null it would print its own message
  // and exit.
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    why = std::string("nieznany terminal TERM=") + term;
    return false;
  }
  // Painting cannot do without these two, while the others may be empty and then send nothing.
  if (capability("cup").empty() || capability("clear").empty()) {
    why = std::string("terminal TERM=") + term + " nie umie ustawiać kursora";
    return false;
  }
  return true;
}

ColourDepth colour_depth() {
  // A terminal that does not tell gives a negative number and gets 8 colours; 88 colours count as
  // 16.
  int colours = tigetnum("colors");
  if (colours >= 256) return ColourDepth::COLOURS_256;
  if (colours >= 16) return ColourDepth::COLOURS_16;
  return ColourDepth::COLOURS_8;
}

}  // namespace

int run_on_terminal(const char* program_name, int (*program)()) {
  std::string why;
  if (!terminal_usable(why)) {
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
    return 1;
  }
  // The settings are saved before anything alters them, and the pipe exists before a handler can
  // write to it.
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0 || tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
    std::fprintf(stderr, "%s: %s\n", program_name, std::strerror(errno));
    return 1;
  }
  install_signal_handlers();
  ProgramExit result(0);
  {
    // The block ends the console's life before the messages below, so they land on the normal
    // screen.
    TerminalConsole console(colour_depth());
    result = run_console_program(console, program);
    console.close();
  }
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  // Flushed first, so the message comes before the notice when both streams go to the same
  // terminal.
  std::fflush(stdout);
  if (!result.notice.empty()) std::fprintf(stderr, "%s: %s\n", program_name, result.notice.c_str());
  return result.code;
}
