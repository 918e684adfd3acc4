#include "terminal_face.h"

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
#include <string_view>
#include <utility>

#include "console_face.h"
#include "charset.h"
#include "cp852.h"
#include "keys.h"
#include "painter.h"
#include "palette.h"
#include "program.h"
#include "terminal_facts.h"
#include "terminal_layout.h"

// Last: terminfo's capability names are macros.
#include <curses.h>
#include <term.h>
// Its macro for the terminfo number would hide Screen::columns().
#undef columns

namespace {

// Once the program is to end, a terminal that takes no more output for this
// long is given up on, so that the end comes.
constexpr int ENDING_WRITE_PATIENCE_MS = 300;
// Cursor position reports owed after the wait for them are looked out for this long.
constexpr std::int64_t LATE_REPORTS_AWAITED_US = 10'000'000;
// xterm's Alt as an Esc before the key (metaSendsEscape, altSendsEscape), not
// as the key with its high bit set; saved first and given back on the way out.
constexpr char XTERM_ESC_META_SAVE[] = "\033[?1036;1039s";
constexpr char XTERM_ESC_META_SET[] = "\033[?1036;1039h";
constexpr char XTERM_ESC_META_RESTORE[] = "\033[?1036;1039r";

// Signal handlers only note the signal and wake the wait; the program acts on
// it in its own flow. Fatal ones restore the terminal and die by the signal.
volatile std::sig_atomic_t pending_quit = 0;
volatile std::sig_atomic_t pending_resize = 0;
volatile std::sig_atomic_t pending_suspend = 0;
volatile std::sig_atomic_t pending_continue = 0;
volatile std::sig_atomic_t ending = 0;
volatile std::sig_atomic_t output_given_up = 0;
int wake_pipe[2] = {-1, -1};
// A non-blocking description of the terminal of the program's own, so that a
// wait for room can watch the wake pipe too.
int output_fd = STDOUT_FILENO;
termios saved_termios;
volatile std::sig_atomic_t terminal_taken = 0;
// What undoes the program's hold on the terminal: attributes, cursor,
// alternate screen. Made before any signal can need it.
char leave_sequence[256];
std::size_t leave_sequence_length = 0;

// A mode the program asks the terminal for while it wants it, and no longer
// on any way out: the sequences that turn it on and off, and whether it is on.
struct AskedMode {
  const char* on;
  const char* off;
  volatile std::sig_atomic_t active;
};
// Mouse reports: button presses, releases and drags (1002) in SGR's form (1006).
AskedMode mouse_reports{"\033[?1002h\033[?1006h", "\033[?1006l\033[?1002l", 0};
// Mouse reports in pixels rather than cells (1016), on top of the above.
AskedMode pixel_mouse_reports_mode{"\033[?1016h", "\033[?1016l", 0};
// Whether the terminal knows pixel reports, and the size of its cells.
constexpr char ASK_PIXEL_MOUSE[] = "\033[?1016$p";
constexpr char ASK_CELL_PIXELS[] = "\033[16t";
constexpr int PIXEL_MOUSE_MODE = 1016;
// Pasted text marked as such (2004).
AskedMode paste_marks{"\033[?2004h", "\033[?2004l", 0};

void drain_wake_pipe() {
  char drain[64];
  while (read(wake_pipe[0], drain, sizeof drain) > 0) {
  }
}

// Async-signal-safe. Waits for room as long as the terminal takes time
// (the signals that woke the wait stay noted for the program's flow).
void write_all(const char* bytes, std::size_t length) {
  while (length > 0 && !output_given_up) {
    ssize_t written = write(output_fd, bytes, length);
    if (written >= 0) {
      bytes += written;
      length -= static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return;
    pollfd fds[2] = {{output_fd, POLLOUT, 0}, {wake_pipe[0], POLLIN, 0}};
    int ready = ending ? poll(fds, 1, ENDING_WRITE_PATIENCE_MS) : poll(fds, 2, -1);
    if (ready == 0) output_given_up = 1;
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
  }
}

void wake() {
  if (wake_pipe[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] auto written = write(wake_pipe[1], &byte, 1);
  }
}

void on_quit_signal(int sig) {
  pending_quit = sig;
  ending = 1;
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

// Async-signal-safe.
void set_mode(AskedMode& mode, bool on) {
  if (on == (mode.active != 0)) return;
  const char* bytes = on ? mode.on : mode.off;
  write_all(bytes, std::strlen(bytes));
  mode.active = on;
}

// Only async-signal-safe calls from here on.
void leave_terminal_now() {
  if (!terminal_taken) return;
  set_mode(pixel_mouse_reports_mode, false);
  set_mode(mouse_reports, false);
  set_mode(paste_marks, false);
  write_all(leave_sequence, leave_sequence_length);
  // Keys typed ahead stay for the shell; output that can't go out is not waited for.
  tcsetattr(STDIN_FILENO, output_given_up ? TCSANOW : TCSADRAIN, &saved_termios);
  terminal_taken = 0;
}

void (*volatile fault_task)() = nullptr;

void on_fatal_signal(int sig) {
  ending = 1;
  leave_terminal_now();
  if (fault_task) fault_task();
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void install_signal_handlers() {
  struct Entry {
    int sig;
    void (*handler)(int);
  };
  // Every signal that would end the program ends it in its own flow.
  const Entry entries[] = {{SIGTERM, on_quit_signal},   {SIGHUP, on_quit_signal},    {SIGINT, on_quit_signal},
                           {SIGQUIT, on_quit_signal},   {SIGUSR1, on_quit_signal},   {SIGUSR2, on_quit_signal},
                           {SIGALRM, on_quit_signal},   {SIGVTALRM, on_quit_signal}, {SIGPROF, on_quit_signal},
                           {SIGXCPU, on_quit_signal},   {SIGPWR, on_quit_signal},    {SIGSYS, on_quit_signal},
                           {SIGTRAP, on_quit_signal},   {SIGWINCH, on_resize},       {SIGTSTP, on_suspend},
                           {SIGCONT, on_continue},      {SIGSEGV, on_fatal_signal},  {SIGBUS, on_fatal_signal},
                           {SIGFPE, on_fatal_signal},   {SIGILL, on_fatal_signal},   {SIGABRT, on_fatal_signal}};
  for (const Entry& entry : entries) {
    struct sigaction action{};
    action.sa_handler = entry.handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = entry.handler == on_fatal_signal ? SA_RESETHAND : SA_RESTART;
    sigaction(entry.sig, &action, nullptr);
  }
  // A file-size limit makes the write fail with EFBIG, which a save reports.
  std::signal(SIGXFSZ, SIG_IGN);
}

// Output through a description of the terminal of the program's own, which
// can be non-blocking without touching the one it shares with the shell.
void open_output() {
  const char* name = ttyname(STDOUT_FILENO);
  int fd = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  if (fd >= 0) output_fd = fd;
}

std::int64_t monotonic_us() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// A terminfo string capability as the terminal is sent it, or "" where the
// terminal has none.
std::string capability(const char* name) { return capability_bytes(terminfo_string(name)); }

// UTF-8 text in lines of at most width characters, broken at blanks, a word
// longer than a line cut.
std::vector<std::string> wrapped(std::string_view text, int width) {
  auto characters = [](std::string_view part) {
    return static_cast<int>(std::count_if(part.begin(), part.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  std::vector<std::string> broken{""};
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    std::string& line = broken.back();
    if (!line.empty() && characters(line) + 1 + characters(word) <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) broken.emplace_back();
    for (std::size_t i = 0; i < word.size(); ++i) {
      bool starts_character = (word[i] & 0xC0) != 0x80;
      if (starts_character && characters(broken.back()) == std::max(1, width)) broken.emplace_back();
      broken.back() += word[i];
    }
  }
  return broken;
}

class TerminalFace : public ConsoleFace {
 public:
  TerminalFace(const TerminalCapabilities& capabilities, TerminalCharset& charset)
      : painter_(capabilities, {charset.glyph_table(CodePage::CP852), charset.glyph_table(CodePage::CP437)}),
        charset_(charset),
        enter_(capability("smcup")),
        leave_(capability("rmcup")),
        bell_(capability("bel")),
        ask_position_(ask_position_bytes()),
        xterm_modes_(xterm_alt_modes_for(std::getenv("TERM"))),
        mouse_allowed_(mouse_reports_allowed()),
        pixel_mouse_to_ask_(mouse_allowed_ && pixel_mouse_asked_for(std::getenv("TERM"))),
        clipboard_allowed_(clipboard_written(clipboard_way())),
        decoder_(std::int64_t{esc_delay_ms(std::getenv("ESCDELAY"))} * 1000) {
    std::string leave = capability_bytes(capabilities.sgr0);
    leave += capability_bytes(capabilities.cnorm);
    if (xterm_modes_) leave += XTERM_ESC_META_RESTORE;
    leave += leave_;
    leave_sequence_length = std::min(leave.size(), sizeof leave_sequence);
    std::memcpy(leave_sequence, leave.data(), leave_sequence_length);
    take_terminal();
  }

  ~TerminalFace() override { leave_terminal_now(); }

  void show(const Screen& screen) override {
    last_ = screen;
    has_last_ = true;
    paint();
  }

  void wait_for_keys(std::int64_t timeout_us, bool, std::vector<int>& codes) override {
    std::int64_t deadline = timeout_us < 0 ? -1 : monotonic_us() + timeout_us;
    for (;;) {
      handle_signals();
      // A resize is told before the keys held while the terminal was too small.
      if (layout_.fits && size_.take_resize()) codes.push_back(CODE_RESIZE);
      if (layout_.fits && !held_.empty()) {
        codes.insert(codes.end(), held_.begin(), held_.end());
        held_.clear();
        held_overflowed_ = false;
      }
      if (!codes.empty()) return;
      std::int64_t now = monotonic_us();
      std::int64_t wait = deadline < 0 ? -1 : std::max<std::int64_t>(0, deadline - now);
      if (std::int64_t esc_deadline = decoder_.deadline_us(); esc_deadline >= 0) {
        std::int64_t esc_wait = std::max<std::int64_t>(0, esc_deadline - now);
        wait = wait < 0 ? esc_wait : std::min(wait, esc_wait);
      }
      pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
      timespec span{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
      int ready = ppoll(fds, 2, wait < 0 ? nullptr : &span, nullptr);
      if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
      std::vector<int> decoded;
      if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char bytes[512];
        ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
          pending_quit = SIGHUP;  // the terminal went away
          ending = 1;
          continue;
        }
        take_typed(std::string_view(reinterpret_cast<char*>(bytes), count > 0 ? static_cast<std::size_t>(count) : 0),
                   decoded);
      } else {
        std::vector<DecodedKey> keys;
        std::vector<int> key_codes;
        decoder_.time_passed(monotonic_us(), keys);
        take_keys(keys, decoded, key_codes);
        if (keeping_key_bytes_) key_bytes_.wait_ran_out(key_codes);
      }
      // A read's keys are held whole or not at all, so no extended key is cut.
      bool room_to_hold = held_.size() + decoded.size() <= KEY_QUEUE_LIMIT;
      for (int code : decoded) {
        code = suspend_key(code);
        if (code == CODE_SUSPEND)
          stop_job();
        else if (code == CODE_CTRL_BREAK || layout_.fits)
          codes.push_back(code);
        else if (!is_mouse_code(code))
          hold(code, room_to_hold);
      }
      if (!codes.empty()) return place_mouse_reports(layout_, codes);
      if (deadline >= 0 && monotonic_us() >= deadline) return;
    }
  }

  std::int64_t now_us() override { return monotonic_us(); }

  void sound(int hz) override {
#ifdef KIOCSOUND
    if (ioctl(STDOUT_FILENO, KIOCSOUND, hz > 0 ? 1193180 / hz : 0) == 0) return;
#endif
    if (hz > 0) ring_bell();
  }

  void ring_bell() override { write_all(bell_.data(), bell_.size()); }

  void set_mouse_reporting(bool on) override {
    mouse_wanted_ = on && mouse_allowed_;
    // Asked once, by a program that wants the mouse.
    if (mouse_wanted_ && std::exchange(pixel_mouse_to_ask_, false)) {
      output_ += ASK_PIXEL_MOUSE;
      flush();
    }
    ask_for_modes();
  }

  bool pixel_mouse_reports() override { return pixel_mouse_reports_mode.active != 0; }

  void set_bracketed_paste(bool on) override {
    paste_wanted_ = on;
    ask_for_modes();
  }

  bool copy_to_clipboard(const std::string& utf8) override {
    if (!clipboard_allowed_ || utf8.size() > CLIPBOARD_LARGEST_TEXT) return false;
    output_ += clipboard_sequence(utf8);
    flush();
    return true;
  }

  // Each glyph written at the start of a row, and the terminal asked where
  // its cursor went; then the screen is painted again whole.
  std::vector<int> glyph_widths(const std::vector<std::uint8_t>& codes) override {
    std::vector<std::string> glyphs;
    for (std::uint8_t code : codes) glyphs.push_back(painter_.glyphs(CodePage::CP852)[code]);
    output_ += glyph_width_probe(glyphs, ask_position_);
    flush();
    std::string answer = read_cursor_reports(STDIN_FILENO, codes.size(), CURSOR_REPORT_PATIENCE_MS, wake_pipe[0]);
    std::vector<int> reported_columns;
    std::string typed = take_cursor_reports(answer, reported_columns);
    late_reports_ = codes.size() - std::min(codes.size(), reported_columns.size());
    late_reports_until_us_ = monotonic_us() + LATE_REPORTS_AWAITED_US;
    handle_signals();
    // Keys typed meanwhile wait for the program's next look.
    std::vector<int> decoded;
    take_typed(typed, decoded);
    for (int code : decoded)
      if (code = suspend_key(code); code != CODE_SUSPEND && !is_mouse_code(code))
        hold(code, held_.size() < KEY_QUEUE_LIMIT);
    redraw_all();
    return widths_from_columns(reported_columns, codes.size());
  }

  void keep_key_bytes(bool on) override {
    keeping_key_bytes_ = on;
    key_bytes_ = KeyByteLog{};
  }

  std::vector<KeyBytes> take_key_bytes() override { return key_bytes_.take(); }

  void use_whole_terminal(bool on) override {
    if (on == size_.on) return;
    size_.use(on);
    layout_ = size_.layout();
    // The program draws the screen afresh at its new size.
    painter_.clear_terminal(output_);
    flush();
  }

  ScreenSize screen_size() override { return size_.screen_size(); }

  void take_suspend_key(bool on) override { suspend_key_taken_ = on; }

  // Gives the terminal back and leaves the last screen on its normal screen.
  void close() {
    leave_terminal_now();
    if (!enter_.empty() && has_last_) print_last_screen();
  }

 private:
  // Ctrl-Z: the whole job stops, as under a shell that runs it in a pipeline
  // or a script, and the shell gets the terminal as it gave it.
  void stop_job() {
    leave_terminal_now();
    std::signal(SIGTSTP, SIG_DFL);
    kill(0, SIGTSTP);
    // Going on after fg: take the terminal back and show it all again.
    install_signal_handlers();
    take_terminal();
    pending_continue = 0;  // the continue that woke us is handled
  }

  // Ctrl+Z as the key itself where the program takes it.
  int suspend_key(int code) const { return code == CODE_SUSPEND && suspend_key_taken_ ? 26 : code; }

  // Acted on once the screen can be seen again; beyond the room, dropped
  // with one ring of the bell, as the console's own queue does.
  void hold(int code, bool room) {
    if (room) {
      held_.push_back(code);
    } else if (!held_overflowed_) {
      ring_bell();
      held_overflowed_ = true;
    }
  }

  // Appends the keys' codes as the console is handed them, each key told its
  // modifiers, and their codes alone to key_codes.
  void take_keys(const std::vector<DecodedKey>& keys, std::vector<int>& decoded, std::vector<int>& key_codes) {
    for (const DecodedKey& key : keys) {
      take_answer(key);
      key_codes.insert(key_codes.end(), key.codes.begin(), key.codes.end());
      append_face_codes(key, decoded);
    }
  }

  // The terminal's answers about pixel mouse reports: asked for only once
  // it says it knows them and the cell's size is known.
  void take_answer(const DecodedKey& key) {
    if (key.mode_report.mode == PIXEL_MOUSE_MODE) {
      // Permanently reset: known, but never on.
      pixel_mouse_known_ = key.mode_report.known() && key.mode_report.state != 4;
      if (pixel_mouse_known_) {
        output_ += ASK_CELL_PIXELS;
        flush();
      }
    }
    if (key.cell_pixels.known()) cell_pixels_ = key.cell_pixels;
    if (key.mode_report.mode == PIXEL_MOUSE_MODE || key.cell_pixels.known()) ask_for_modes();
  }

  // Typed bytes to codes: a read at once, or one byte at a time where the
  // bytes of each key are kept, as the terminal sent them.
  void take_typed(std::string_view bytes, std::vector<int>& decoded) {
    std::int64_t now = monotonic_us();
    std::string typed;
    std::vector<DecodedKey> keys;
    std::vector<int> key_codes;
    if (!keeping_key_bytes_) {
      charset_.to_utf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), typed);
      decoder_.feed(typed, now, keys);
      drop_late_reports(keys, now);
      return take_keys(keys, decoded, key_codes);
    }
    for (char raw : bytes) {
      typed.clear();
      keys.clear();
      key_codes.clear();
      charset_.to_utf8(reinterpret_cast<const unsigned char*>(&raw), 1, typed);
      decoder_.feed(typed, now, keys);
      drop_late_reports(keys, now);
      take_keys(keys, decoded, key_codes);
      key_bytes_.byte_decoded(static_cast<unsigned char>(raw), key_codes, decoder_.deadline_us() >= 0, !typed.empty());
    }
  }

  // Answers to cursor position requests that came after their wait are no
  // keys, though on the first row they read as F3 with modifiers.
  void drop_late_reports(std::vector<DecodedKey>& keys, std::int64_t now) {
    if (now > late_reports_until_us_) late_reports_ = 0;
    for (DecodedKey& key : keys)
      if (key.cursor_report && late_reports_ > 0) {
        key.codes.clear();
        --late_reports_;
      }
  }

  void take_terminal() {
    termios raw = saved_termios;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Keys typed while the program was stopped were typed for it.
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    terminal_taken = 1;
    output_ += enter_;
    if (xterm_modes_) {
      // Saved once: after a stop from outside the terminal still holds ours.
      if (!xterm_modes_saved_) output_ += XTERM_ESC_META_SAVE;
      xterm_modes_saved_ = true;
      output_ += XTERM_ESC_META_SET;
    }
    redraw_all();
    ask_for_modes();
  }

  void ask_for_modes() {
    if (!terminal_taken) return;
    const bool pixels = mouse_wanted_ && pixel_mouse_known_ && cell_pixels_.known();
    if (!pixels) set_mode(pixel_mouse_reports_mode, false);
    set_mode(mouse_reports, mouse_wanted_);
    if (pixels) set_mode(pixel_mouse_reports_mode, true);
    decoder_.use_pixel_reports(pixels ? cell_pixels_ : CellPixels{});
    set_mode(paste_marks, paste_wanted_);
  }

  void layout() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      size_.follow(size.ws_col, size.ws_row);
      // A new size may be a new font: the window's pixels over its cells
      // until the terminal answers again.
      if (size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row)
        cell_pixels_ = {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
      if (pixel_mouse_known_) output_ += ASK_CELL_PIXELS;
      ask_for_modes();
    } else
      size_.follow(std::max(1, tigetnum("cols")), std::max(1, tigetnum("lines")));
    layout_ = size_.layout();
  }

  // The terminal is taken to hold nothing we know of: clear it, paint all.
  void redraw_all() {
    layout();
    painter_.clear_terminal(output_);
    paint();
    flush();
  }

  void handle_signals() {
    if (pending_quit) {
      int sig = pending_quit;
      pending_quit = 0;
      throw signal_exit(sig);
    }
    if (pending_suspend) {
      pending_suspend = 0;
      stop_job();
    }
    if (pending_continue) {
      // Stopped from outside: the shell had the terminal meanwhile.
      pending_continue = 0;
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

  // In the middle rows, each sentence wrapped to the terminal's width.
  void paint_notice() {
    painter_.clear_terminal(output_);
    char need[128];
    std::snprintf(need, sizeof need, "Potrzebny terminal %d × %d (jest %d × %d).", SMALLEST_TERMINAL_COLUMNS,
                  SMALLEST_TERMINAL_ROWS, layout_.placement.width, layout_.placement.height);
    std::vector<std::string> notice = wrapped(need, layout_.placement.width);
    for (std::string& line : wrapped("Powiększ okno, aby kontynuować.", layout_.placement.width))
      notice.push_back(std::move(line));
    int row = std::max(0, (layout_.placement.height - static_cast<int>(notice.size())) / 2);
    for (std::size_t i = 0; i < notice.size() && row < layout_.placement.height; ++i)
      painter_.write_text_at(row++, 0, charset_.from_utf8(notice[i]), output_);
    flush();
  }

  void paint() {
    if (!has_last_) return;
    if (!layout_.fits) return paint_notice();
    painter_.paint(last_, layout_.placement, output_);
    flush();
  }

  void print_last_screen() {
    const ScreenMode& mode = last_.mode();
    auto blank = [&](int row) {
      for (int column = 1; column <= last_.columns(); ++column) {
        const ScreenCell& cell = last_.cell(column, row);
        bool blank_code = cell.code == ' ' || cell.code == 0 || cell.code == 255;
        if (!blank_code || attr_background(cell.attr, mode.ice_colours) != 0) return false;
      }
      return true;
    };
    int last_row = last_.rows();
    while (last_row > 0 && blank(last_row)) --last_row;
    std::string out = colour_text_lines(cells_of_screen(last_, Window{1, 1, last_.columns(), last_row}),
                                        painter_.depth(), painter_.glyphs(mode.code_page), "\r\n");
    write_all(out.data(), out.size());
  }

  Painter painter_;
  TerminalCharset& charset_;
  const std::string enter_, leave_, bell_;
  const std::string ask_position_;  // for a cursor position report
  const bool xterm_modes_;
  bool xterm_modes_saved_ = false;
  const bool mouse_allowed_;  // BAZGR_MOUSE=0 turns mouse reports off
  bool mouse_wanted_ = false;
  bool pixel_mouse_to_ask_;         // the terminal is yet to be asked whether it reports pixels
  bool pixel_mouse_known_ = false;  // it said it does
  CellPixels cell_pixels_;
  const bool clipboard_allowed_;
  bool paste_wanted_ = false;
  std::vector<int> held_;
  bool held_overflowed_ = false;  // the bell has rung for the keys dropped
  TimedKeyDecoder decoder_;
  std::size_t late_reports_ = 0;  // cursor position reports still owed
  std::int64_t late_reports_until_us_ = 0;
  bool keeping_key_bytes_ = false;
  KeyByteLog key_bytes_;
  std::string output_;
  Screen last_;
  bool has_last_ = false;
  WholeTerminalSize size_;
  TerminalLayout layout_;
  bool suspend_key_taken_ = false;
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
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    why = std::string("nieznany terminal TERM=") + term;
    return false;
  }
  if (!terminfo_places_cursor()) {
    why = std::string("terminal TERM=") + term + " nie umie ustawiać kursora";
    return false;
  }
  return true;
}

}  // namespace

void set_fault_task(void (*task)()) { fault_task = task; }

int run_on_terminal(const char* program_name, const ConsoleProgram& program) {
  TerminalCharset charset(locale_codeset());
  std::string why;
  if (!terminal_usable(why)) {
    std::fprintf(stderr, "%s: %s\n", program_name, charset.from_utf8(why).c_str());
    return 1;
  }
  if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0 || tcgetattr(STDIN_FILENO, &saved_termios) != 0) {
    std::fprintf(stderr, "%s: %s\n", program_name, std::strerror(errno));
    return 1;
  }
  install_signal_handlers();
  open_output();
  ProgramExit result(0);
  {
    TerminalFace face(terminfo_capabilities(colour_depth_for(terminal_colour_facts())), charset);
    result = run_console_program(face, program);
    face.close();
  }
  // A terminal that stopped reading would hold the program here for good.
  if (!result.message.empty() && !output_given_up) std::printf("%s\n", charset.from_utf8(result.message).c_str());
  std::fflush(stdout);
  if (!result.notice.empty() && !(output_given_up && isatty(STDERR_FILENO)))
    std::fprintf(stderr, "%s: %s\n", program_name, charset.from_utf8(result.notice).c_str());
  return result.code;
}
