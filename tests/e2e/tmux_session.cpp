/*
 * Runs a command in one pane of a private tmux server and lets tests type into it and read its
 * screen. The constructor starts the server on a socket name of its own, and later calls run tmux
 * again with that name. Input goes through send-keys; output comes from capture-pane, either as
 * plain lines or as cells whose escape sequences apply_sgr turns into colours. Nothing reports
 * that the pane has changed, so wait_for polls it, and a test has to wait for a text before it
 * reads cells or sends keys that depend on it. The destructor ends the pane's processes first and
 * the server after them.
 */
#include "tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cp852.h"

std::vector<std::string> make_latin2_locale(const std::string& folder) {
  std::filesystem::create_directory(folder);
  // The directory's name has to match the LC_ALL value returned below, because glibc looks for the
  // locale by that name under LOCPATH.
  std::string locale = folder + "/pl_PL.ISO-8859-2";
  // Starts as a failure, so the locale counts as made only once run_command has stored a 0.
  int made = -1;
  run_command({"localedef", "-i", "pl_PL", "-f", "ISO-8859-2", locale}, &made);
  if (made != 0 || !std::filesystem::exists(locale)) return {};
  // Where the stack is cut short at libc, the leak shows as argz's alone.
  std::ofstream(folder + "/leaks.supp") << "leak:__newlocale\nleak:__argz_add_sep\n";
  return {"LOCPATH=" + folder, "LC_ALL=pl_PL.ISO-8859-2", "LSAN_OPTIONS=suppressions=" + folder + "/leaks.supp"};
}

// The program is put in unquoted, so it may carry arguments or be a subshell. Its exit code is
// saved at once, before stty overwrites $?. EXIT= is printed last: whoever has seen it can expect
// the STTY line to be there too. The final sleep keeps the shell, and with it the pane, alive for
// reading.
std::string checked_command(const std::string& program) {
  return "before=$(stty -g); " + program +
         "; code=$?; after=$(stty -g); "
         "if [ \"$before\" = \"$after\" ]; then echo STTY-SAME; else echo STTY-CHANGED; fi; "
         "echo EXIT=$code; sleep 600";
}

namespace {
// Together with the process id this keeps socket names apart, within one test process and between
// several: process 1234 gets bazgr-e2e-1234-0, then bazgr-e2e-1234-1.
std::atomic<int> sessions{0};
}

TmuxSession::TmuxSession(const std::string& command, const std::string& folder, int columns, int rows,
                         const std::string& term) {
  socket_ = "bazgr-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
  config_ = (std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")) + "/" + socket_ + ".conf";
  // The temporary stream closes at the end of this statement, so the file is complete before tmux
  // reads it. The status line is off because it would take a row from the pane, and remain-on-exit
  // keeps the last screen readable after the command has ended.
  std::ofstream(config_) << "set -g status off\n"
                         << "set -g default-terminal " << term << "\n"
                         << "set -g remain-on-exit on\n"
                         << "set -s escape-time 0\n"
                         << "set -g history-limit 0\n";
  // The pane's colours are the test's own, not those of the terminal the tests run in.
  start({"-f", config_, "new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows),
        "-c", folder, "env", "-u", "COLORTERM", "-u", "XTERM_VERSION", "-u", "BAZGR_COLOURS", "LANG=C.UTF-8",
        "LC_ALL=C.UTF-8", "sh", "-c", command});
}

namespace {

// A process's state letter from /proc, and its process group; '?' when gone.
char process_state(pid_t pid, pid_t* group = nullptr) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return '?';
  // The name in parentheses may hold spaces: the fields after it count from its end.
  std::istringstream after(line.substr(line.rfind(')') + 2));
  char state = '?';
  pid_t parent = 0, process_group = 0;
  // From "1234 (a b) S 7 1230 ..." this reads S, 7 and 1230. A line that can't be parsed leaves
  // the state at '?'.
  after >> state >> parent >> process_group;
  if (group) *group = process_group;
  return state;
}

// T is a process stopped by a signal, t one stopped by a tracer.
bool stopped(pid_t pid) {
  char state = process_state(pid);
  return state == 'T' || state == 't';
}

// Whether a process of the group still runs: one that has ended but is not
// yet reaped is done.
bool group_runs(pid_t group) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // Entries of /proc that are not processes have names that atoi turns into 0, and are passed
    // over.
    pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    // Stays 0 when the process vanishes between the listing and the reading, so it can't match the
    // group asked for.
    pid_t of_group = 0;
    if (pid > 0 && process_state(pid, &of_group) != 'Z' && of_group == group) return true;
  }
  return false;
}

}  // namespace

// The pane's programs end before their terminal goes: the hang-up that
// closing it sends (SIGHUP, then SIGCONT) can cancel the stop by which a
// sanitizer's leak check halts a program at its exit, leaving it spinning.
TmuxSession::~TmuxSession() {
  // Both ids have to be asked for while the server still runs. The pane's shell leads its own
  // process group, so its pid serves as the group's id as well.
  pid_t group = static_cast<pid_t>(std::atoi(tmux({"display", "-p", "#{pane_pid}"}).c_str()));
  pid_t program = static_cast<pid_t>(std::atoi(program_pid().c_str()));
  // A job stopped by Ctrl-Z takes the termination only once it goes on.
  bool held = (group > 1 && stopped(group)) || (program > 1 && stopped(program));
  // An empty answer from tmux gives 0, and the test for more than 1 keeps that from reaching kill:
  // -0 would signal the tests' own group, and -1 every process it may signal.
  if (group > 1 && kill(-group, SIGTERM) == 0) {
    if (held) kill(-group, SIGCONT);
    // Waits at most 200 times 50 ms, 10 seconds, and then closes the server whatever still runs.
    for (int wait = 0; wait < 200 && group_runs(group); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  tmux({"kill-server"});
  std::remove(config_.c_str());
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
  return run_command(arguments);
}

void TmuxSession::start(std::vector<std::string> arguments) {
  // The socket name is new, so new-session starts a server there, and it is at that start that
  // tmux reads the -f file.
  arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
  run_command(arguments, nullptr, false);
}

std::vector<std::string> TmuxSession::lines() {
  // -N keeps the spaces at the ends of lines, which capture-pane would otherwise trim.
  std::istringstream in(tmux({"capture-pane", "-p", "-N"}));
  std::vector<std::string> result;
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// The names go out in one send-keys, so the program may get them in one burst. Where Escape must
// not merge with the key after it into Alt and that key, they need separate calls.
void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), names.begin(), names.end());
  tmux(arguments);
}

// With -l tmux looks up no key names: "Enter" would be typed as five letters.
void TmuxSession::text(const std::string& literal) { tmux({"send-keys", "-l", literal}); }

bool TmuxSession::wait_for(const std::function<bool(const std::vector<std::string>&)>& condition,
                           std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tried before the clock is read, so a timeout of 0 still takes one look at
    // the pane. Tests use that to check that a text is absent.
    if (condition(lines())) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) {
  return wait_for(
      [&](const std::vector<std::string>& lines) {
        // Lines are searched one by one, so a text that wraps at the pane's edge is not found.
        for (const std::string& line : lines)
          if (line.find(text) != std::string::npos) return true;
        return false;
      },
      timeout);
}

std::pair<int, int> TmuxSession::cursor() {
  std::string out = tmux({"display", "-p", "#{cursor_x} #{cursor_y}"});
  int x = 0, y = 0;
  std::sscanf(out.c_str(), "%d %d", &x, &y);
  return {x, y};
}

std::string TmuxSession::program_pid() {
  std::string shell = tmux({"display", "-p", "#{pane_pid}"});
  // Drops the newline tmux ends with. For empty output find_last_not_of gives npos, and npos + 1
  // is 0, so that works too.
  shell.erase(shell.find_last_not_of('\n') + 1);
  std::string child = run_command({"pgrep", "-P", shell});
  // The first child if there are several, an empty string if there is none.
  return child.substr(0, child.find('\n'));
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::u32string decode_line(const std::string& line) {
  std::u32string result;
  for (std::size_t pos = 0; pos < line.size();) {
    char32_t c;
    // Moves on by the bytes consumed, so the loop relies on decode_utf8 taking at least one.
    pos += decode_utf8(line, pos, c);
    result += c;
  }
  return result;
}

// Columns count code points, which agrees with the screen while a glyph fills one cell. A row
// outside the capture gives an empty text; a short row is padded with spaces, so that substr stays
// in range.
std::u32string pane_text(const std::vector<std::string>& lines, int row, int column, int length) {
  if (row < 0 || row >= static_cast<int>(lines.size())) return U"";
  std::u32string line = decode_line(lines[row]);
  while (static_cast<int>(line.size()) < column + length) line += U' ';
  return line.substr(column, length);
}

namespace {

// Applies the parameters of one colour sequence to the pen from left to right: "1;38;5;14" makes
// it bold with foreground 14. Codes not handled here change nothing.
void apply_sgr(const std::string& parameters, PaneCell& pen) {
  std::vector<int> numbers;
  std::stringstream in(parameters);
  for (std::string item; std::getline(in, item, ';');) numbers.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
  // ESC[m has no parameters and means the same as ESC[0m, a full reset.
  if (numbers.empty()) numbers.push_back(0);
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    int n = numbers[i];
    if (n == 0) {
      pen = PaneCell{};
    } else if (n == 1) {
      pen.bold = true;
    } else if (n == 5) {
      pen.blink = true;
    } else if (n == 22) {
      pen.bold = false;
    } else if (n == 25) {
      pen.blink = false;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      (n == 38 ? pen.foreground : pen.background) = numbers[i + 2];
      // Steps over the 5 and the colour number, which would otherwise be taken for codes of their
      // own: 5 would switch blinking on.
      i += 2;
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      (n == 38 ? pen.foreground : pen.background) =
          RGB_COLOUR | numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4];
      // Steps over 2 and the three components: 38;2;170;85;0 has set RGB_COLOUR | 0xAA5500.
      i += 4;
    } else if (n >= 30 && n <= 37) {
      pen.foreground = n - 30;
    } else if (n >= 90 && n <= 97) {
      // The bright colours are numbers 8 to 15: 93 becomes 11.
      pen.foreground = n - 90 + 8;
    } else if (n >= 40 && n <= 47) {
      pen.background = n - 40;
    } else if (n >= 100 && n <= 107) {
      pen.background = n - 100 + 8;
    } else if (n == 39) {
      pen.foreground = -1;
    } else if (n == 49) {
      pen.background = -1;
    }
  }
}

}  // namespace

std::vector<std::vector<PaneCell>> TmuxSession::cells() {
  std::istringstream in(tmux({"capture-pane", "-p", "-e", "-N"}));
  std::vector<std::vector<PaneCell>> rows;
  // Lives across the lines, because colours set in one row stay in force in the next until a
  // sequence changes them.
  PaneCell pen;
  for (std::string line; std::getline(in, line);) {
    std::vector<PaneCell> row;
    for (std::size_t pos = 0; pos < line.size();) {
      if (line[pos] == '\033' && pos + 1 < line.size() && line[pos + 1] == '[') {
        std::size_t end = line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", pos + 2);
        // A sequence without its closing letter ends the row here; the cells before it are kept.
        if (end == std::string::npos) break;
        // Of the sequences only those ending in m change the pen; others are skipped without
        // making a cell.
        if (line[end] == 'm') apply_sgr(line.substr(pos + 2, end - pos - 2), pen);
        pos = end + 1;
        continue;
      }
      char32_t c;
      pos += decode_utf8(line, pos, c);
      PaneCell cell = pen;
      cell.glyph = c;
      row.push_back(cell);
    }
    rows.push_back(row);
  }
  return rows;
}
