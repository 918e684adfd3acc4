// Speed figures of both programs, each driven in a pseudo-terminal of
// 80 x 25 that this program opens itself, beside the reference it is judged
// against. Prints one table.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "palette.h"
#include "picture.h"
#include "cp852.h"
#include "timing.h"

namespace fs = std::filesystem;

namespace {

// A program running on the slave side of a pseudo-terminal.
class Pty {
 public:
  // colorterm: COLORTERM for the program, "" for none; environment: more
  // NAME=VALUE settings.
  Pty(const std::vector<std::string>& argv, const fs::path& folder, const char* colorterm = "",
      const std::vector<std::string>& environment = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // Taken before the fork, so every time from the start includes creating the process and
    // loading the program.
    start_ = Clock::now();
    // The child gets the slave side as its controlling terminal and standard streams, already at
    // 80 x 25; master_ is for the parent.
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      // _exit, not exit: the child holds a copy of the bench's stdio buffers, and exit would write
      // them out a second time.
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      // The colours are the pseudo-terminal's, not those of the terminal the bench runs in.
      unsetenv("XTERM_VERSION");
      unsetenv("BAZGR_COLOURS");
      if (*colorterm)
        setenv("COLORTERM", colorterm, 1);
      else
        unsetenv("COLORTERM");
      // putenv keeps the pointer itself, not a copy; the strings outlive their use because the
      // child goes straight on to execv.
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      // There is no PATH search, and the folder has already changed, so argv[0] has to be an
      // absolute path, as main makes it. execv returns only when it fails.
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~Pty() {
    // After a failed fork pid_ is -1, which kill would take as every process it may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Reaps the killed child, so the many runs leave no zombies behind.
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Reads until the output since `from` holds `text`; false after the timeout.
  bool wait_for(const std::string& text, std::size_t from = 0, int timeout_ms = 10000) {
    // One deadline for the whole wait: steady output that lacks the text cannot prolong it, as a
    // fresh timeout for each read would.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Searches all the output since from after each read, so a text split between two reads is
    // still found.
    while (output.find(text, from) == std::string::npos) {
      int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
      if (left <= 0 || !read_some(left)) return false;
    }
    return true;
  }
  // Reads whatever comes within quiet_ms of the last byte.
  void drain(int quiet_ms) {
    // The wait starts anew after each read, so 50 means 50 ms of silence; 0 takes only what is
    // already waiting. It also ends when the program closes its side.
    while (read_some(quiet_ms)) {
    }
  }
  void send(const std::string& bytes) {
    [[maybe_unused]] auto n = write(master_, bytes.data(), bytes.size());
  }
  double started_ms_ago() const { return ms_since(start_); }
  pid_t pid() const { return pid_; }

  // CPU seconds the program has used so far.
  double cpu_seconds() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The program's name stands in parentheses and may itself hold spaces or parentheses, so the
    // fields are counted from the last one.
    std::size_t close_paren = stat.rfind(')');
    std::vector<std::string> fields;
    std::string field;
    for (std::size_t i = close_paren + 2; i < stat.size(); ++i) {
      if (stat[i] == ' ') {
        fields.push_back(field);
        field.clear();
      } else {
        field += stat[i];
      }
    }
    // fields[0] is the third field of the line, the state, so 11 and 12 are the fourteenth and
    // fifteenth: user and system time in clock ticks.
    double ticks = std::atof(fields[11].c_str()) + std::atof(fields[12].c_str());
    return ticks / sysconf(_SC_CLK_TCK);
  }
  // Peak resident memory in KiB.
  long peak_kib() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
    // VmHWM is the highest resident size so far, in kB; atol skips the blanks before the number
    // and stops at the unit. It has to be read while the program is alive.
    for (std::string line; std::getline(in, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
  }

  // The times, in ms from the start, at which output came after a pause of
  // at least quiet_ms (counted from now for the first), until the program
  // ends or none comes for timeout_ms.
  std::vector<double> burst_starts(int quiet_ms, int timeout_ms) {
    std::vector<double> starts;
    double last = started_ms_ago();
    while (read_some(timeout_ms)) {
      double now = started_ms_ago();
      // last moves with every read, so a burst split over several reads counts once. With quiet_ms
      // 20, a call at 60 ms and reads at 100, 101 and 150 ms, the starts are 100 and 150.
      if (now - last >= quiet_ms) starts.push_back(now);
      last = now;
    }
    return starts;
  }

  // Everything read so far. It is only appended to, so a size noted before a key serves both as
  // the start of a search and as the base of a byte count.
  std::string output;

 private:
  bool read_some(int timeout_ms) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, timeout_ms) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    // Once the program has ended, reading the master side fails on Linux instead of giving end of
    // file; both end the callers' loops.
    if (n <= 0) return false;
    output.append(buffer, n);
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point start_;
};

// Waits for a text or ends the benchmark, saying what did not come.
void expect(Pty& pty, const std::string& text, std::size_t from = 0) {
  if (pty.wait_for(text, from)) return;
  // At most the last 400 bytes, with Esc shown as ~ so that the message does not move the cursor
  // or change colours where it is printed.
  std::string tail = pty.output.substr(pty.output.size() > 400 ? pty.output.size() - 400 : 0);
  for (char& c : tail)
    if (c == '\033') c = '~';
  std::fprintf(stderr, "bench: \"%s\" did not come; the output ended with:\n%s\n", text.c_str(), tail.c_str());
  std::exit(1);
}

// From the start-up prompt through the menu to a new drawing.
void into_drawing(Pty& editor) {
  // Each key is sent only once its prompt has come, so none arrives before the program asks for
  // it. The final drain keeps the rest of the first drawing screen out of the measurements that
  // follow.
  expect(editor, "Naci\xC5\x9Bnij");
  editor.send(" ");
  expect(editor, "(M E N U)");
  editor.send("1");
  // The literal is split because c is a hexadecimal digit and would be read as part of the escape
  // \x9B.
  expect(editor, "wyj\xC5\x9B" "cie");
  editor.drain(50);
}

struct Stats {
  double median, spread;  // spread: the half distance between the quartiles
};

// Medians and quartiles keep one slow run from deciding a figure: quartiles of 10 and 14 ms give a
// spread of 2.
Stats stats_of(const std::vector<double>& values) {
  return {percentile(values, 0.5), (percentile(values, 0.75) - percentile(values, 0.25)) / 2};
}

struct Row {
  std::string figure, value, reference, target;
  bool met;
};

// Filled by report and printed by main at the end, so the table on standard output comes out in
// one piece.
std::vector<Row> rows;

void report(const std::string& figure, const std::string& value, const std::string& reference,
            const std::string& target, bool met) {
  // Keeps the row for the table and tells the figure on standard error at once, as progress during
  // the long run.
  rows.push_back({figure, value, reference, target, met});
  std::fprintf(stderr, "  %s: %s\n", figure.c_str(), value.c_str());
}

// Both values go to snprintf as doubles, so a pattern needs %f conversions even for counts; a
// pattern with a single conversion ignores b. Text beyond 127 bytes is cut off.
std::string format(const char* pattern, double a, double b = 0) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

const std::string FRAME_CORNER = "\xE2\x95\x9D";  // ╝, the last cell of the first showing

// The same screen as plain ANSI text: a colour change where the colour
// changes, one glyph a cell, a line end a row.
std::size_t plain_ansi_bytes(const Picture& p, ColourDepth depth) {
  std::string text;
  // No colour is -1, so the first cell writes its colour change; after that the colour carries
  // over the row ends.
  int last = -1;
  auto cell = [&](int colour, std::uint8_t code) {
    if (colour != last) {
      text += "\033[" + sgr_for_attr(colour, depth) + "m";
      last = colour;
    }
    append_utf8(text, cp852_glyph(code));
  };
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 79; ++column) {
      // The picture fills columns 26 to 78 and rows 2 to 23, which are its own columns 1 to 53 and
      // rows 1 to 22. Corners are counted as plain edge glyphs: only the size matters, and each
      // box glyph takes three bytes in UTF-8.
      bool frame = row == 1 || row == 24 || column == 1 || column == 25 || column == 79;
      if (frame)
        cell(7, row == 1 || row == 24 ? 205 : column == 1 || column == 25 || column == 79 ? 186 : ' ');
      else if (column > 25 && row >= 2 && row <= 23)
        cell(p.at(column - 25, row - 1).colour, p.at(column - 25, row - 1).glyph);
      else
        cell(7, ' ');
    }
    text += "\r\n";
  }
  return text.size();
}

// A raw-mode echo program: the least any program can do per key.
const char* ECHO_SOURCE = R"(
#include <termios.h>
#include <unistd.h>
int main() {
  termios t;
  tcgetattr(0, &t);
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
  write(1, "ready", 5);
  char c;
  while (read(0, &c, 1) == 1 && c != 'q') write(1, "\xe2\x96\x92", 3);
}
)";

// Sends a key, waits for its answer, then sends the next, so no key queues behind another. The
// first answer missing for 2 s ends the series, and the result then holds fewer than count times.
std::vector<double> key_latencies(Pty& pty, const std::string& key, const std::string& answer, int count,
                                  std::vector<double>* bytes_per_key = nullptr) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    // Answers to earlier keys lie before this point and cannot be taken for this one's.
    std::size_t from = pty.output.size();
    auto start = Clock::now();
    pty.send(key);
    if (!pty.wait_for(answer, from, 2000)) break;
    times.push_back(ms_since(start));
    if (bytes_per_key) {
      // Comes after the time is noted, so collecting the bytes that follow the answer does not
      // lengthen the latency.
      pty.drain(0);
      bytes_per_key->push_back(static_cast<double>(pty.output.size() - from));
    }
  }
  return times;
}

// The viewer's timed advance and a folder of many pictures.
void slideshow_figures(const std::string& bazgrwju, const fs::path& work, int runs) {
  const double DELAY_MS = 50;
  const int PICTURES = 100, MANY = 10000;
  fs::path timed = work / "timed", one = work / "one", many = work / "many";
  for (const fs::path& folder : {timed, one, many}) fs::create_directories(folder);
  fs::copy_file(work / "domek.rsn", one / "domek.rsn");
  char name[32];
  for (int i = 0; i < MANY; ++i) {
    // Padded to five digits, so the order of the names is also the order of the numbers.
    std::snprintf(name, sizeof name, "p%05d.rsn", i);
    // Ten thousand names of one file: the folder is large to list, while the pictures take no
    // further disk space and are all the same to draw.
    fs::create_hard_link(work / "domek.rsn", many / name);
    if (i < PICTURES) fs::create_hard_link(work / "domek.rsn", timed / name);
  }

  // The first picture ends with the frame's corner and each after it is one
  // burst of output; the end's restoring bytes come one delay after the last.
  // The first is seen only at its end: the start is the one that fits the
  // schedule best, the median of shown - k x delay.
  Pty slideshow({bazgrwju, "--delay", "0.05", "--once", "--sort", "name", timed.string()}, work);
  expect(slideshow, FRAME_CORNER);
  std::vector<double> shown{slideshow.started_ms_ago()};
  // Pictures come 50 ms apart, so 20 ms of silence parts two of them without splitting one; a
  // second without output ends the list.
  for (double at : slideshow.burst_starts(20, 1000)) shown.push_back(at);
  std::vector<double> starts, errors;
  // Pictures seen at 30, 81 and 130 ms give starts of 30, 31 and 30; the median is 30 and the
  // errors are 0, 1 and 0.
  for (std::size_t k = 0; k < shown.size(); ++k) starts.push_back(shown[k] - k * DELAY_MS);
  double start = percentile(starts, 0.5);
  for (double s : starts) errors.push_back(std::abs(s - start));
  // 100 pictures and the restoring bytes make 101 bursts. Any other count means that bursts ran
  // together or went missing, so the errors say nothing and the figure is made to fail.
  double worst = shown.size() == PICTURES + 1 ? percentile(errors, 1) : 1e9;
  report("picture k shown at start + k × 0.05 s, 100 pictures: worst error (median)",
         format("%.2f ms (%.2f ms)", worst, percentile(errors, 0.5)), "—", "worst ≤ 5 ms", worst <= 5);

  // Each run starts a new viewer, which the end of the loop body kills, so no two compete for the
  // processor.
  auto first_picture = [&](const fs::path& folder) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
      Pty viewer({bazgrwju, folder.string()}, work);
      expect(viewer, FRAME_CORNER);
      times.push_back(viewer.started_ms_ago());
    }
    return stats_of(times);
  };
  // Both folders show the same picture first, so the difference between the two is the cost of the
  // longer listing.
  Stats of_one = first_picture(one), of_many = first_picture(many);
  report("viewer start to first picture, 10000 pictures", format("%.1f ± %.1f ms", of_many.median, of_many.spread),
         format("one picture %.1f ms", of_one.median), "≤ 1.2 × reference", of_many.median <= 1.2 * of_one.median);

  // Without --loop or --once the viewer asks after the last picture. That question shows that the
  // pass is complete while the process still lives and its peak can be read.
  auto peak_over_pass = [&](const fs::path& folder) {
    Pty viewer({bazgrwju, "--delay", "0.0001", folder.string()}, work);
    return viewer.wait_for("Powtarza\xC4\x87?", 0, 120'000) ? viewer.peak_kib() : LONG_MAX;
  };
  long peak_one = peak_over_pass(one), peak_many = peak_over_pass(many);
  report("peak memory of bazgrwju over a pass of 10000 pictures", format("%.1f MiB", peak_many / 1024.0),
         format("one picture %.1f MiB", peak_one / 1024.0), "≤ reference + 0.25 MiB", peak_many <= peak_one + 256);
}

// The file's identity, or 0 where there is none.
ino_t inode_of(const fs::path& path) {
  // The number serves as a cheap sign of a new copy: timed_copy_figures takes a change of it as
  // the file having been replaced.
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The timed recovery copy, one a second, as the terminal sees it: no byte,
// and no key kept waiting longer than a frame while painting goes on.
void timed_copy_figures(const std::string& bazgr, const fs::path& work) {
  const std::string PAINTED = "\xE2\x96\x92", MARKER = "\xE2\x86\x91";  // ▒, the colour marker ↑
  fs::path copy = work / "odzysk.rsn";
  // Returns the wait of every painted cell; the callers take the longest. copies receives how many
  // times a new file was seen.
  auto longest_key_wait = [&](const char* autosave, int& copies) {
    // A copy left by an earlier run would otherwise be counted as this one's first.
    fs::remove(copy);
    Pty editor({bazgr}, work, "", {std::string("BAZGR_AUTOSAVE=") + autosave});
    into_drawing(editor);
    // Each pass along the row in a colour of its own, so the picture changes all the time.
    std::vector<double> waits;
    ino_t last = 0;
    copies = 0;
    auto start = Clock::now();
    for (int i = 0; ms_since(start) < 3000; ++i) {
      // 52 arrows and then a colour key: i = 52 sends 1, i = 105 sends 2, and after 9 it starts
      // again at 1.
      bool colour = i % 53 == 52;
      std::size_t from = editor.output.size();
      auto sent = Clock::now();
      editor.send(colour ? std::string(1, static_cast<char>('1' + (i / 53) % 9)) : "\033[C");
      if (!editor.wait_for(colour ? MARKER : PAINTED, from, 2000)) break;
      // Colour keys are answered by the marker, not by a painted cell, so their times stay out.
      if (!colour) waits.push_back(ms_since(sent));
      // A file that has vanished also changes the number, to 0, but adds nothing to copies.
      if (ino_t now = inode_of(copy); now != last) {
        copies += now != 0;
        last = now;
      }
    }
    return waits;
  };
  int copies = 0, no_copies = 0;
  std::vector<double> with = longest_key_wait("1", copies), without = longest_key_wait("0", no_copies);
  double longest = percentile(with, 1), reference = percentile(without, 1);
  // At least two copies must have been seen, or a run that wrote none would pass; the run with 0
  // must have made none, or it would be no reference.
  report("longest key to painted cell, 3 s of painting with a timed copy each second (copies)",
         format("%.2f ms (%.0f)", longest, copies), format("no copies %.2f ms", reference), "≤ 16 ms, a frame",
         longest <= 16 && copies >= 2 && no_copies == 0);

  // Between a painted cell and the copy that holds it, the terminal gets nothing.
  fs::remove(copy);
  Pty editor({bazgr}, work, "", {"BAZGR_AUTOSAVE=1"});
  into_drawing(editor);
  std::size_t bytes = 0;
  const int COPIES = 5;
  int seen = 0;
  for (ino_t last = 0; seen < COPIES; ++seen) {
    std::size_t from = editor.output.size();
    editor.send("\033[C");
    if (!editor.wait_for(PAINTED, from, 2000)) break;
    editor.drain(20);
    // Taken again after the drain: the painted cell's own output lies before it, and what follows
    // can only belong to the wait and the copy.
    from = editor.output.size();
    auto start = Clock::now();
    while (inode_of(copy) == last && ms_since(start) < 3000) usleep(1000);
    if (inode_of(copy) == last) break;
    last = inode_of(copy);
    // Output caused by the copy may come a little after the file appears, so 200 ms of silence are
    // awaited before counting.
    editor.drain(200);
    bytes += editor.output.size() - from;
  }
  // A copy that did not come within 3 s breaks the loop with seen below 5, so silence from an
  // editor that copies nothing does not pass.
  report("bytes written to the terminal by 5 timed copies", format("%.0f", static_cast<double>(bytes)), "—", "0",
         seen == COPIES && bytes == 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench BAZGR BAZGRWJU PLAY_DIR\n");
    return 2;
  }
  // Made absolute because each program is started only after its process has changed to another
  // folder.
  std::string bazgr = fs::absolute(argv[1]), bazgrwju = fs::absolute(argv[2]);
  fs::path play = fs::absolute(argv[3]);
  // The process number keeps two benches running at once out of each other's files.
  fs::path work = fs::temp_directory_path() / ("bazgr-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  // The programs run in this folder and find their pictures there, while what they write stays out
  // of PLAY_DIR.
  fs::copy_file(play / "BAZGR.DMO", work / "BAZGR.DMO");
  fs::copy_file(play / "domek.rsn", work / "domek.rsn");
  Picture domek;
  load_picture((play / "domek.rsn").string(), domek);
  const int RUNS = 7;

  std::fprintf(stderr, "viewer\n");
  {
    std::vector<double> first, bytes;
    double cpu = 0;
    long peak = 0;
    for (int run = 0; run < RUNS; ++run) {
      Pty viewer({bazgrwju}, work);
      expect(viewer, FRAME_CORNER);
      // The time is noted when the last cell arrives; the drain after it only completes the byte
      // count.
      first.push_back(viewer.started_ms_ago());
      viewer.drain(100);
      bytes.push_back(static_cast<double>(viewer.output.size()));
      // The idle measurement takes three seconds, so one run has to do.
      if (run == 0) {
        double before = viewer.cpu_seconds();
        usleep(3'000'000);
        cpu = viewer.cpu_seconds() - before;
        peak = viewer.peak_kib();
      }
    }
    Stats s = stats_of(first);
    report("viewer start to first picture", format("%.1f ± %.1f ms", s.median, s.spread), "—",
           "≤ 20 ms", s.median <= 20);
    // In 256 colours because the viewer runs under xterm-256color with COLORTERM unset; the
    // truecolor run below is compared with 24-bit sequences.
    double reference = static_cast<double>(plain_ansi_bytes(domek, ColourDepth::COLOURS_256));
    Stats b = stats_of(bytes);
    report("bytes written for one whole picture (viewer)", format("%.0f", b.median),
           format("%.0f (plain ANSI text)", reference), "≤ 1.2 × reference", b.median <= 1.2 * reference);
    Pty truecolour({bazgrwju}, work, "truecolor");
    expect(truecolour, FRAME_CORNER);
    truecolour.drain(100);
    double truecolour_reference = static_cast<double>(plain_ansi_bytes(domek, ColourDepth::COLOURS_24BIT));
    double truecolour_bytes = static_cast<double>(truecolour.output.size());
    report("bytes written for one whole picture (viewer), 24-bit colour", format("%.0f", truecolour_bytes),
           format("%.0f (plain ANSI text)", truecolour_reference), "≤ 1.2 × reference",
           truecolour_bytes <= 1.2 * truecolour_reference);
    // cpu is in seconds over a wait of 3 s: 0.03 s is 1 % of a core, the limit.
    report("CPU while the viewer waits for a key, 3 s", format("%.2f %% of a core", cpu / 3 * 100), "—",
           "≤ 1 %", cpu / 3 <= 0.01);
    report("peak memory of bazgrwju", format("%.1f MiB", peak / 1024.0), "—", "≤ 8 MiB", peak <= 8 * 1024);
  }

  std::fprintf(stderr, "slideshow\n");
  slideshow_figures(bazgrwju, work, RUNS);

  std::fprintf(stderr, "editor\n");
  {
    std::vector<double> reveal, grow;
    for (int run = 0; run < RUNS; ++run) {
      Pty editor({bazgr}, work);
      expect(editor, "Naci\xC5\x9Bnij");
      reveal.push_back(editor.started_ms_ago());
      editor.drain(50);
      editor.send(" ");
      expect(editor, "(M E N U)");
      editor.drain(50);
      // Taken after the drain, so the text awaited next must come from the key 2 and not from the
      // menu already shown.
      std::size_t from = editor.output.size();
      auto start = Clock::now();
      editor.send("2");
      expect(editor, "bazgr1):", from);
      grow.push_back(ms_since(start));
    }
    Stats r = stats_of(reveal);
    // The limit comes to about 1201 ms, and for the grow box below to 515 ms.
    report("start-up reveal, wall time", format("%.0f ± %.1f ms", r.median, r.spread), "1166 ms ideal",
           "≤ 1.03 × ideal", r.median <= 1.03 * 1166);
    Stats g = stats_of(grow);
    report("one grow-box animation", format("%.0f ± %.1f ms", g.median, g.spread), "500 ms ideal",
           "≤ 1.03 × ideal", g.median <= 1.03 * 500);

    // Painting: the pen is down from the start; every right arrow paints a ▒.
    Pty editor({bazgr}, work);
    into_drawing(editor);
    // Measured before any arrow is sent, so the cost of painting does not count as idle time.
    double before = editor.cpu_seconds();
    usleep(3'000'000);
    double idle_cpu = editor.cpu_seconds() - before;
    std::vector<double> bytes;
    // With 3000 keys the 99th percentile leaves about 30 slower ones above it, so a few stray
    // delays do not decide it.
    std::vector<double> paint = key_latencies(editor, "\033[C", "\xE2\x96\x92", 3000, &bytes);
    long peak = editor.peak_kib();
    Pty truecolour_editor({bazgr}, work, "truecolor");
    into_drawing(truecolour_editor);
    std::vector<double> truecolour_bytes;
    // Only the bytes are wanted here; the latencies returned are dropped.
    key_latencies(truecolour_editor, "\033[C", "\xE2\x96\x92", 3000, &truecolour_bytes);

    std::string echo_source = (work / "echo.cpp").string(), echo_binary = (work / "echo").string();
    // The unnamed stream is closed at the end of this statement, so the source is wholly on disk
    // before the compiler reads it.
    std::ofstream(echo_source) << ECHO_SOURCE;
    std::string compile = "c++ -O2 -o '" + echo_binary + "' '" + echo_source + "'";
    if (std::system(compile.c_str()) != 0) return 1;
    Pty echo({echo_binary}, work);
    // The echo program writes this after it has set raw mode; a key sent earlier could be held
    // back until a line end or echoed by the terminal itself.
    expect(echo, "ready");
    std::vector<double> echoed = key_latencies(echo, "x", "\xE2\x96\x92", 3000);
    echo.send("q");

    double median = percentile(paint, 0.5), p99 = percentile(paint, 0.99);
    double echo_median = percentile(echoed, 0.5), echo_p99 = percentile(echoed, 0.99);
    // Judged against the echo program, since part of each time is the pseudo-terminal's and the
    // scheduler's; the limit of 1 ms holds even where echoing is slow.
    report("key to painted cell on screen (median, p99)", format("%.3f ms, %.3f ms", median, p99),
           format("echo program %.3f ms, %.3f ms", echo_median, echo_p99),
           "median ≤ 3 × echo and < 1 ms", median <= 3 * echo_median && median < 1);
    // One cursor move, one colour change and one glyph, as a terminal takes them.
    auto report_step_bytes = [](const std::string& figure, const std::vector<double>& bytes, const char* colour) {
      // 8 bytes for the move, 11 for the 256-colour change and 3 for the glyph make 22, so up to
      // 33 pass; in 24-bit colour the change takes 19, which makes 30 and a limit of 45.
      double reference = std::strlen("\033[24;80H") + std::strlen(colour) + 3;
      double sum = 0;
      for (double v : bytes) sum += v;
      Stats b = stats_of(bytes);
      // The mean is shown beside the median but not judged: a few costly steps raise it and leave
      // the median alone.
      report(figure, format("%.0f (mean %.1f)", b.median, sum / bytes.size()), format("%.0f", reference),
             "≤ 1.5 × reference", b.median <= 1.5 * reference);
    };
    report_step_bytes("bytes written per painted step", bytes, "\033[38;5;231m");
    report_step_bytes("bytes written per painted step, 24-bit colour", truecolour_bytes,
                      "\033[38;2;255;255;255m");
    report("CPU while the editor waits for a key, 3 s", format("%.2f %% of a core", idle_cpu / 3 * 100), "—",
           "≤ 1 %", idle_cpu / 3 <= 0.01);
    report("peak memory of bazgr", format("%.1f MiB", peak / 1024.0), "—", "≤ 8 MiB", peak <= 8 * 1024);

    // The end question begins with its beep, the bell, then shows its text.
    std::vector<double> to_bell, to_text;
    for (int run = 0; run < RUNS; ++run) {
      Pty e({bazgr}, work);
      into_drawing(e);
      std::size_t from = e.output.size();
      auto start = Clock::now();
      e.send("\033");
      // Both times run from the same Esc, so the time to the text includes the time to the bell.
      expect(e, "\a", from);
      to_bell.push_back(ms_since(start));
      expect(e, "Zako\xC5\x84" "czy", from);
      to_text.push_back(ms_since(start));
    }
    Stats bell = stats_of(to_bell), text = stats_of(to_text);
    report("lone Esc to the end question's beep", format("%.1f ± %.1f ms", bell.median, bell.spread),
           "the console's Esc wait, 25 ms", "≤ 40 ms", bell.median <= 40);
    report("lone Esc to the end question's text", format("%.1f ± %.1f ms", text.median, text.spread),
           "the Esc wait + the beep's 100 ms", "≤ 140 ms", text.median <= 140);
  }

  std::fprintf(stderr, "timed recovery copy\n");
  timed_copy_figures(bazgr, work);

  std::fprintf(stderr, "about box\n");
  {
    Pty editor({bazgr}, work);
    expect(editor, "Naci\xC5\x9Bnij");
    editor.send(" ");
    expect(editor, "(M E N U)");
    editor.send("6");
    expect(editor, "ENTER - dalej");
    editor.drain(50);
    double before = editor.cpu_seconds();
    usleep(3'000'000);
    double cpu = editor.cpu_seconds() - before;
    report("CPU while the about box waits, 3 s", format("%.2f %% of a core", cpu / 3 * 100), "—", "≤ 1 %",
           cpu / 3 <= 0.01);
  }
  // The blocks above have ended and their Pty destructors have killed the programs, so none still
  // writes into the folder.
  fs::remove_all(work);

  // An unmet target shows only as "no" in its row; the exit code is 0 all the same.
  std::printf("| figure | measured | reference | target | met |\n|---|---|---|---|---|\n");
  for (const Row& row : rows)
    std::printf("| %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.value.c_str(), row.reference.c_str(),
                row.target.c_str(), row.met ? "yes" : "no");
  return 0;
}
