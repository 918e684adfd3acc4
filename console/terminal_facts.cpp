/*
 * Finds out from the environment, the locale and terminfo what the terminal can do, builds the
 * sequence that sets its clipboard, and measures glyph widths by asking the terminal where its
 * cursor went. The terminfo questions rest on cur_term, so gather_terminal_facts sets terminfo up
 * before it collects the rest. Measuring quiets the terminal, writes the probe, reads the reports
 * and restores everything, and only then lets a signal that came meanwhile act. The wake-up pipe
 * and the noted signal are globals because the signal handler must reach them, so only one wait
 * may stand at a time.
 */
#include "terminal_facts.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "charset.h"
#include "glyph_widths.h"
#include "painter.h"

// Last: terminfo's capability names are macros.
#include <curses.h>
#include <term.h>

namespace {

constexpr char CTRL_C = 3;

// A signal that would end the program, come while the terminal's answers are
// awaited: noted, and the wait woken through the pipe.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Read end, then write end. Both are -1 while no wait stands, which the destructor reads as
// nothing to undo.
int interrupt_pipe[2] = {-1, -1};
// Outlives the wait, so that pass_on can read it after the destructor has run.
volatile std::sig_atomic_t interrupting_signal = 0;

// Runs as a signal handler, so it only sets a flag and calls write, which is async-signal-safe.
// The pipe does not block: if it is full the write fails at once, and the bytes already in it wake
// the poll anyway.
void note_interrupt(int sig) {
  interrupting_signal = sig;
  char byte = 0;
  [[maybe_unused]] auto written = write(interrupt_pipe[1], &byte, 1);
}

// Catches the ending signals for the wait, but those ignored (as under
// nohup), and puts back what was there before.
class InterruptibleWait {
 public:
  InterruptibleWait() {
    // Without a pipe no handler is installed, and the signals keep acting as they did before.
    if (pipe2(interrupt_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Cleared before the first handler goes in; afterwards it could wipe out a signal that had
    // just come.
    interrupting_signal = 0;
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) {
      sigaction(ENDING_SIGNALS[i], nullptr, &before_[i]);
      if (before_[i].sa_handler == SIG_IGN) continue;
      struct sigaction noting{};
      noting.sa_handler = note_interrupt;
      sigemptyset(&noting.sa_mask);
      sigaction(ENDING_SIGNALS[i], &noting, nullptr);
    }
  }
  ~InterruptibleWait() {
    if (interrupt_pipe[0] < 0) return;
    // The old handlers return before the pipe closes, so that note_interrupt cannot write to a
    // closed descriptor.
    for (std::size_t i = 0; i < std::size(ENDING_SIGNALS); ++i) sigaction(ENDING_SIGNALS[i], &before_[i], nullptr);
    close(interrupt_pipe[0]);
    close(interrupt_pipe[1]);
    interrupt_pipe[0] = interrupt_pipe[1] = -1;
  }
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;

  // It is -1 when the pipe could not be made; read_cursor_reports then polls the terminal alone.
  int wake_fd() const { return interrupt_pipe[0]; }
  // The signal that came, handled as it would have been without the wait.
  static void pass_on() {
    // Call this only after the wait is destroyed: with note_interrupt still installed, the raised
    // signal would just be noted again.
    if (interrupting_signal) raise(interrupting_signal);
  }

 private:
  struct sigaction before_[std::size(ENDING_SIGNALS)]{};
};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The first of the settings that name the locale's character set, as the C
// library weighs them.
std::string locale_setting() {
  // A variable set but empty is passed over: LC_ALL="" with LANG=pl_PL.UTF-8 gives
  // "LANG=pl_PL.UTF-8".
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (std::string value = environment(name); !value.empty()) return std::string(name) + "=" + value;
  return "";
}

}  // namespace

ColourFacts terminal_colour_facts() {
  ColourFacts facts;
  if (cur_term) {
    facts.terminfo_colours = tigetnum("colors");
    // Entries spell RGB as a flag, a number or a string; Tc is tmux's flag.
    facts.terminfo_rgb =
        tigetflag("RGB") > 0 || tigetnum("RGB") > 0 || !terminfo_string("RGB").empty() || tigetflag("Tc") > 0;
  }
  facts.term = environment("TERM");
  facts.colorterm = environment("COLORTERM");
  facts.xterm = std::getenv("XTERM_VERSION") != nullptr;
  facts.requested = environment("BAZGR_COLOURS");
  return facts;
}

bool xterm_alt_modes_for(std::string_view term) { return term.starts_with("xterm"); }

bool terminfo_places_cursor() {
  return !capability_bytes(terminfo_string("cup")).empty() && !capability_bytes(terminfo_string("clear")).empty();
}

// Exactly "0" turns the reports off; unset, empty or another value leaves them on.
bool mouse_reports_allowed() { return environment("BAZGR_MOUSE") != "0"; }

bool pixel_mouse_asked_for(std::string_view term) { return !term.starts_with("linux") && !term.empty() && term != "dumb"; }

ClipboardWay clipboard_way_for(std::string_view setting, bool in_tmux, bool in_screen, std::string_view term,
                               bool terminfo_ms) {
  // The order of the tests decides. The user's setting beats everything, and tmux comes before the
  // test for screen because TERM inside tmux may well be "screen-256color", which would otherwise
  // give GNU_SCREEN.
  if (setting == "0") return ClipboardWay::TURNED_OFF;
  if (in_tmux) return ClipboardWay::TMUX;
  if (in_screen || term.starts_with("screen")) return ClipboardWay::GNU_SCREEN;
  if (term == "linux" || term.empty() || term == "dumb") return ClipboardWay::NO_TERMINAL;
  if (terminfo_ms) return ClipboardWay::TERMINFO_MS;
  for (std::string_view kin : {"xterm", "alacritty", "foot", "wezterm", "contour"})
    if (term.starts_with(kin)) return ClipboardWay::KNOWN_TERM;
  return ClipboardWay::UNKNOWN_TERM;
}

ClipboardWay clipboard_way() {
  return clipboard_way_for(environment("BAZGR_CLIPBOARD"), !environment("TMUX").empty(), !environment("STY").empty(),
                           environment("TERM"), cur_term && !terminfo_string("Ms").empty());
}

// Each three bytes become four base64 digits, the last group padded with '='. "Hi" is 48 69 hex,
// the group 486900, its six-bit parts 18, 6, 36 and 0; count is 2, so the first three are written
// and the fourth becomes '=': "SGk=". The length is not checked against CLIPBOARD_LARGEST_TEXT
// here.
std::string clipboard_sequence(std::string_view utf8) {
  constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "\033]52;c;";
  for (std::size_t at = 0; at < utf8.size(); at += 3) {
    const std::size_t count = std::min<std::size_t>(3, utf8.size() - at);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < count ? static_cast<unsigned char>(utf8[at + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= count ? DIGITS[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return out + "\033\\";
}

TerminalFacts gather_terminal_facts() {
  TerminalFacts facts;
  int status = 0;
  // With a status to write to, setupterm returns an error for an unknown TERM; with a null pointer
  // there it would end the program.
  facts.terminfo_found =
      cur_term != nullptr || (!environment("TERM").empty() && setupterm(nullptr, STDOUT_FILENO, &status) == OK);
  facts.places_cursor = facts.terminfo_found && terminfo_places_cursor();
  facts.colours = terminal_colour_facts();
  facts.codeset = locale_codeset();
  facts.locale_setting = locale_setting();
  facts.codeset_converted = TerminalCharset(facts.codeset).converts();
  facts.mouse_allowed = mouse_reports_allowed();
  facts.pixel_mouse_asked = facts.mouse_allowed && pixel_mouse_asked_for(facts.colours.term);
  facts.xterm_alt_modes = xterm_alt_modes_for(facts.colours.term);
  facts.escdelay = environment("ESCDELAY");
  facts.clipboard = clipboard_way();
  return facts;
}

std::string ask_position_bytes() {
  std::string ask = capability_bytes(terminfo_string("u7"));
  return ask.empty() ? "\033[6n" : ask;
}

// Two limits run together: each new report renews the patience, but never beyond the limit for the
// whole wait. Other input, such as typed keys, is kept in the result and renews nothing. A count
// of 0 returns at once.
std::string read_cursor_reports(int fd, std::size_t count, int patience_ms, int stop_fd) {
  using Clock = std::chrono::steady_clock;
  std::string bytes;
  auto last = Clock::now() + std::chrono::milliseconds(CURSOR_REPORTS_LONGEST_MS);
  auto next_deadline = [&] { return std::min(last, Clock::now() + std::chrono::milliseconds(patience_ms)); };
  auto deadline = next_deadline();
  for (std::size_t reports = 0; reports < count;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Must be tested before the poll, which takes a negative timeout as waiting for ever.
    if (left <= 0) break;
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    int ready = poll(fds, stop_fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (fds[1].revents & POLLIN)) break;
    char buffer[512];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // No report holds a Ctrl-C: one typed on a raw terminal ends the wait.
    if (std::memchr(buffer, CTRL_C, static_cast<std::size_t>(got))) break;
    // Counted over all the bytes so far, since one report may be split between two reads.
    std::size_t now = count_cursor_reports(bytes);
    if (now > reports) deadline = next_deadline();
    reports = now;
  }
  return bytes;
}

std::vector<int> measure_glyph_widths_in_place(const std::vector<std::string>& glyphs, std::string& why_unknown) {
  std::vector<int> unknown(glyphs.size(), GLYPH_WIDTH_UNKNOWN);
  termios saved;
  const char* name = ttyname(STDIN_FILENO);
  if (!name || tcgetattr(STDIN_FILENO, &saved) != 0) {
    why_unknown = "standard input is not a terminal";
    return unknown;
  }
  // Opened by name for writing, because standard output may be redirected elsewhere.
  int out = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out < 0) {
    why_unknown = std::string("the terminal does not open: ") + std::strerror(errno);
    return unknown;
  }
  // The answers are read as they come, and not shown.
  termios quiet = saved;
  // The reports end without a newline, so line mode would hold them back, and echo would print
  // them on the screen.
  quiet.c_lflag &= ~(ICANON | ECHO);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  std::string answer;
  {
    // Stands before the terminal is changed and goes after it is restored, so a signal caught in
    // between cannot leave it without echo.
    InterruptibleWait wait;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string probe = glyph_width_probe(glyphs, ask_position_bytes());
    std::string wipe = "\r" + capability_bytes(terminfo_string("el"));
    bool written = write(out, probe.data(), probe.size()) == static_cast<ssize_t>(probe.size());
    if (written)
      answer = read_cursor_reports(STDIN_FILENO, glyphs.size(), CURSOR_REPORT_PATIENCE_MS, wait.wake_fd());
    [[maybe_unused]] auto wiped = write(out, wipe.data(), wipe.size());
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    close(out);
  }
  // May not return: the signal's earlier handling is back in place by now.
  InterruptibleWait::pass_on();
  std::vector<int> reported_columns;
  take_cursor_reports(answer, reported_columns);
  if (reported_columns.empty())
    why_unknown = "the terminal did not answer where its cursor is (ESC [ 6 n)";
  else if (reported_columns.size() < glyphs.size())
    why_unknown = "the terminal answered " + std::to_string(reported_columns.size()) + " of " +
                  std::to_string(glyphs.size()) + " questions where its cursor is";
  return widths_from_columns(reported_columns, glyphs.size());
}
