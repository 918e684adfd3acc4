#include "terminal_console.h"

#include <algorithm>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<linux/kd.h>)
#include <linux/kd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <clocale>
#include <string>

#include "backend.h"
#include "cp852.h"
#include "keys.h"
#include "palette.h"
#include "program.h"

// Last: terminfo's names are macros.
#include <curses.h>
#include <term.h>

namespace {

constexpr int DEFAULT_ESC_DELAY_MS = 25;

// Signal handlers only note the signal and wake the wait; the program acts on
// it in its own flow. Fatal ones restore the terminal and die by the signal.
volatile std::sig_atomic_t pending_quit = 0;  // SIGTERM, SIGHUP, SIGINT, SIGQUIT
volatile std::sig_atomic_t pending_resize = 0;
volatile std::sig_atomic_t pending_continue = 0;
int wake_pipe[2] = {-1, -1};
termios saved_termios;
bool termios_saved = false;
// Sequences that undo what the program did to the terminal: attributes, the
// hidden cursor, the alternate screen. Filled before any signal can use it.
char emergency_reset[256];
std::size_t emergency_reset_length = 0;

void wake() {
  if (wake_pipe[1] >= 0) {
    char byte = 0;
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
void on_continue(int) {
  pending_continue = 1;
  wake();
}

void on_fatal_signal(int sig) {
  if (termios_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
  [[maybe_unused]] auto written = write(STDOUT_FILENO, emergency_reset, emergency_reset_length);
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void install_signal_handlers() {
  struct Entry {
    int sig;
    void (*handler)(int);
  };
  const Entry entries[] = {{SIGTERM, on_quit_signal}, {SIGHUP, on_quit_signal},
                           {SIGINT, on_quit_signal},  {SIGQUIT, on_quit_signal},
                           {SIGWINCH, on_resize},     {SIGCONT, on_continue},
                           {SIGSEGV, on_fatal_signal}, {SIGBUS, on_fatal_signal},
                           {SIGFPE, on_fatal_signal}, {SIGILL, on_fatal_signal},
                           {SIGABRT, on_fatal_signal}};
  for (const Entry& entry : entries) {
    struct sigaction action{};
    action.sa_handler = entry.handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = entry.handler == on_fatal_signal ? SA_RESETHAND : SA_RESTART;
    sigaction(entry.sig, &action, nullptr);
  }
}

void append_emergency(const char* sequence) {
  if (!sequence || sequence == reinterpret_cast<const char*>(-1)) return;
  std::size_t length = std::strlen(sequence);
  if (emergency_reset_length + length >= sizeof emergency_reset) return;
  std::memcpy(emergency_reset + emergency_reset_length, sequence, length);
  emergency_reset_length += length;
}

bool utf8_locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

std::string to_utf8(char32_t c) {
  char buffer[8];
  mbstate_t state{};
  std::size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(c), &state);
  return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(buffer, length);
}

class TerminalConsole : public Backend {
 public:
  explicit TerminalConsole(ColourDepth depth, bool alternate_screen)
      : depth_(depth), alternate_screen_(alternate_screen) {
    const char* delay = std::getenv("ESCDELAY");
    esc_delay_us_ = std::int64_t{delay && *delay ? std::atoi(delay) : DEFAULT_ESC_DELAY_MS} * 1000;
    define_colours();
    for (int code = 0; code < 256; ++code) glyphs_[code] = static_cast<wchar_t>(cp852_glyph(code));
    layout();
  }

  void show(const Screen& screen) override {
    last_ = screen;
    has_last_ = true;
    paint();
  }

  void wait_for_keys(std::int64_t timeout_us, bool, std::vector<int>& codes) override {
    std::int64_t deadline = timeout_us < 0 ? -1 : monotonic_us() + timeout_us;
    for (;;) {
      handle_signals();
      std::int64_t now = monotonic_us();
      std::int64_t wait = deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - now);
      if (decoder_.pending()) {
        std::int64_t esc_wait = std::max<std::int64_t>(0, esc_deadline_ - now);
        wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      timespec span{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      int ready = ppoll(fds, 2, wait < 0 ? nullptr : &span, nullptr);
      if (ready > 0 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
      }
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char bytes[512];
        ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
          pending_quit = SIGHUP;  // the terminal went away
          continue;
        }
        for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[i], codes);
        if (decoder_.pending()) esc_deadline_ = monotonic_us() + esc_delay_us_;
      } else if (decoder_.pending() && monotonic_us() >= esc_deadline_) {
        decoder_.no_more_input(codes);
      }
      if (!codes.empty()) return;
      if (deadline >= 0 && monotonic_us() >= deadline) return;
    }
  }

  std::int64_t now_us() override { return monotonic_us(); }

  void sound(int hz) override {
#ifdef KIOCSOUND
    if (ioctl(STDOUT_FILENO, KIOCSOUND, hz > 0 ? 1193180 / hz : 0) == 0) return;
#endif
    if (hz > 0) ::beep();
  }

  void suspend() override {
    raise(SIGTSTP);  // ncurses leaves the screen, stops, and restores it on return
    redraw_all();
  }

  // Leaves curses and puts the last screen on the normal screen, as it was.
  void close() {
    endwin();
    if (alternate_screen_ && has_last_) print_last_screen();
    std::fflush(stdout);
  }

 private:
  void define_colours() {
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 16; ++foreground) {
        int pair = pair_number(foreground, background);
        if (pair <= 0) continue;
        init_pair(pair, terminal_colour(foreground, depth_).number,
                  terminal_colour(background, depth_).number);
      }
  }

  // On 8 colours the bright half shares pairs with the dark half; a pair for
  // a colour on itself is never needed (such a cell shows as a blank).
  int pair_number(int foreground, int background) const {
    if (depth_ != ColourDepth::COLOURS_8) return 1 + background * 16 + foreground;
    int number = background * 8 + (foreground & 7);
    return number == background * 9 ? -1 : number;
  }

  void layout() {
    getmaxyx(stdscr, rows_, columns_);
    fits_ = columns_ >= SCREEN_COLUMNS && rows_ >= SCREEN_ROWS - 1;
    origin_x_ = fits_ ? (columns_ - SCREEN_COLUMNS) / 2 : 0;
    origin_y_ = rows_ > SCREEN_ROWS ? (rows_ - SCREEN_ROWS) / 2 : 0;
  }

  void redraw_all() {
    layout();
    erase();
    clearok(curscr, TRUE);
    painted_valid_ = false;
    paint();
  }

  void handle_signals() {
    if (pending_quit) {
      int sig = pending_quit;
      pending_quit = 0;
      throw ProgramExit{128 + sig, ""};
    }
    if (pending_resize) {
      pending_resize = 0;
      winsize size{};
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resizeterm(size.ws_row, size.ws_col);
      redraw_all();
    }
    if (pending_continue) {
      pending_continue = 0;
      redraw_all();
    }
  }

  void paint_notice() {
    erase();
    char line[128];
    std::snprintf(line, sizeof line, "Potrzebny terminal 80 × 25 (jest %d × %d)", columns_, rows_);
    int row = rows_ / 2, column = std::max(0, (columns_ - 42) / 2);
    mvaddstr(row, column, line);
    mvaddstr(row + 1, column, "Powiększ okno, aby kontynuować.");
    refresh();
  }

  void set_cell(int row, int column, const ScreenCell& cell) {
    int foreground = cell.attr & 15, background = (cell.attr >> 4) & 7;
    wchar_t text[2] = {glyphs_[cell.code], 0};
    attr_t attrs = A_NORMAL;
    if (cell.attr & ATTR_BLINK) attrs |= A_BLINK;
    int pair = pair_number(foreground, background);
    if (pair < 0) {
      text[0] = L' ';
      pair = pair_number((background + 1) & 7, background);
    } else if (terminal_colour(foreground, depth_).bold) {
      attrs |= A_BOLD;
    }
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
    mvadd_wch(origin_y_ + row - 1, origin_x_ + column - 1, &cc);
  }

  void paint() {
    if (!has_last_) return;
    if (!fits_) return paint_notice();
    int visible_rows = std::min(SCREEN_ROWS, rows_);
    for (int row = 1; row <= visible_rows; ++row)
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        if (painted_valid_ && painted_[row - 1][column - 1] == cell) continue;
        painted_[row - 1][column - 1] = cell;
        set_cell(row, column, cell);
      }
    painted_valid_ = true;
    int cursor_row = last_.cursor_row(), cursor_column = last_.cursor_column();
    if (cursor_row <= visible_rows) {
      move(origin_y_ + cursor_row - 1, origin_x_ + cursor_column - 1);
      curs_set(1);
    } else {
      curs_set(0);
    }
    refresh();
  }

  void print_last_screen() {
    int last_row = SCREEN_ROWS;
    auto blank = [&](int row) {
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        if (cell.code != ' ' && cell.code != 0 && cell.code != 255) return false;
        if ((cell.attr & 0x70) != 0) return false;
      }
      return true;
    };
    while (last_row > 0 && blank(last_row)) --last_row;
    std::string out;
    for (int row = 1; row <= last_row; ++row) {
      std::uint8_t attr = 0xFF;
      for (int column = 1; column <= SCREEN_COLUMNS; ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        if (cell.attr != attr) {
          attr = cell.attr;
          out += "\033[" + sgr_for_attr(attr, depth_) + "m";
        }
        out += to_utf8(glyphs_[cell.code]);
      }
      out += "\033[0m\n";
    }
    std::fputs(out.c_str(), stdout);
  }

  ColourDepth depth_;
  bool alternate_screen_;
  std::int64_t esc_delay_us_;
  std::int64_t esc_deadline_ = 0;
  KeyDecoder decoder_;
  wchar_t glyphs_[256];
  Screen last_;
  bool has_last_ = false;
  ScreenCell painted_[SCREEN_ROWS][SCREEN_COLUMNS];
  bool painted_valid_ = false;
  int rows_ = 0, columns_ = 0, origin_x_ = 0, origin_y_ = 0;
  bool fits_ = false;
};

// Checks that a terminal is there and able; says why not otherwise.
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
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    why = std::string("nieznany terminal TERM=") + term;
    return false;
  }
  const char* cup = tigetstr("cup");
  bool can_position = cup && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  if (!can_position) {
    why = std::string("terminal TERM=") + term + " nie umie ustawiać kursora";
    return false;
  }
  return true;
}

}  // namespace

int run_on_terminal(const char* program_name, int (*program)()) {
  std::setlocale(LC_ALL, "");
  if (!utf8_locale()) std::setlocale(LC_CTYPE, "C.UTF-8");
  std::string why;
  if (!terminal_usable(why)) {
    std::fprintf(stderr, "%s: %s\n", program_name, why.c_str());
    return 1;
  }
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "%s: %s\n", program_name, std::strerror(errno));
    return 1;
  }
  termios_saved = tcgetattr(STDIN_FILENO, &saved_termios) == 0;
  install_signal_handlers();  // before ncurses, which then keeps its own away

  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (!terminal) {
    std::fprintf(stderr, "%s: nie można przygotować terminala\n", program_name);
    return 1;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  append_emergency("\033[0m");
  append_emergency(tigetstr("cnorm"));
  append_emergency(tigetstr("rmcup"));
  append_emergency("\r\n");
  start_color();
  const char* smcup = tigetstr("smcup");
  bool alternate_screen = smcup && smcup != reinterpret_cast<const char*>(-1) && *smcup;
  ColourDepth depth = COLORS >= 256 && COLOR_PAIRS > 128   ? ColourDepth::COLOURS_256
                      : COLORS >= 16 && COLOR_PAIRS > 128 ? ColourDepth::COLOURS_16
                                                          : ColourDepth::COLOURS_8;
  ProgramExit result{0, ""};
  {
    TerminalConsole console(depth, alternate_screen);
    result = run_console_program(console, program);
    console.close();
  }
  delscreen(terminal);
  if (termios_saved) tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_termios);
  if (!result.message.empty()) std::printf("%s\n", result.message.c_str());
  std::fflush(stdout);
  return result.code;
}
