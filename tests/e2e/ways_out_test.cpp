// Every way out of the programs gives the terminal back as it was.
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <filesystem>

#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

struct WayOut {
  const char* name;
  bool editor;
  // tmux key names after the first screen, each with a text that shows it was
  // taken (so that Esc and the next key never arrive together as Alt+key).
  std::vector<std::pair<std::string, std::string>> keys;
  int signal;                     // sent to the program after the keys, when not 0
  int exit_code;
  const char* left_on_screen;     // a text of the last screen, or of the message after it
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class WaysOut : public InTemporaryFolder, public ::testing::WithParamInterface<WayOut> {};

TEST_P(WaysOut, RestoreTheTerminal) {
  const WayOut& way = GetParam();
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(1)));
  write_bytes("a.rsn", picture_bytes(patterned_picture(2)));
  std::vector<unsigned char> short_picture = picture_bytes(patterned_picture(3));
  short_picture.resize(10);
  if (std::string(way.name) == "run-time error") write_bytes("b.rsn", short_picture);
  TmuxSession pane(checked_command(way.editor ? BAZGR : BAZGRWJU), folder.string());
  ASSERT_TRUE(pane.wait_for_text(way.editor ? "Naciśnij" : "BAZGRWJU"));
  for (const auto& [key, shown] : way.keys) {
    pane.keys({key});
    if (!shown.empty()) {
      ASSERT_TRUE(pane.wait_for_text(shown)) << way.name << ": " << key;
    }
  }
  if (way.signal) run_command({"kill", "-" + std::to_string(way.signal), pane.program_pid()});
  ASSERT_TRUE(pane.wait_for_text("EXIT=" + std::to_string(way.exit_code), std::chrono::seconds(20)))
      << way.name;
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME")) << way.name;
  EXPECT_TRUE(pane.wait_for_text(way.left_on_screen)) << way.name;
  EXPECT_EQ(pane.tmux({"display", "-p", "#{alternate_on} #{cursor_flag}"}), "0 1\n") << way.name;
  // What the shell prints afterwards is in the terminal's own colours.
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  for (const auto& row : cells)
    if (!row.empty() && row[0].glyph == U'E' && row.size() > 4 && row[4].glyph == U'=') {
      EXPECT_EQ(row[0].foreground, -1) << way.name;
      EXPECT_EQ(row[0].background, -1) << way.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, WaysOut,
    ::testing::Values(
        WayOut{"viewer end", false, {{"x", "Powtarzać?"}, {"n", ""}}, 0, 0, "Powtarzać?"},
        WayOut{"editor end", true,
               {{"Space", "(M E N U)"}, {"1", "kolory:"}, {"Escape", "Zakończyć"}, {"t", ""}}, 0, 0, "▓"},
        WayOut{"esc at the menu", true, {{"Space", "(M E N U)"}, {"Escape", ""}}, 0, 0, "(M E N U)"},
        WayOut{"run-time error", false, {{"x", ""}}, 0, 100, "Runtime error 100 at load_picture(b.rsn)."},
        WayOut{"ctrl-c", false, {{"C-c", ""}}, 0, 255, "^C"},
        WayOut{"sigterm", false, {}, SIGTERM, 128 + SIGTERM, "BAZGRWJU"},
        WayOut{"sighup", true, {{"Space", "(M E N U)"}}, SIGHUP, 128 + SIGHUP, "(M E N U)"},
        WayOut{"sigint", false, {}, SIGINT, 128 + SIGINT, "BAZGRWJU"},
        WayOut{"sigquit", true, {{"Space", "(M E N U)"}}, SIGQUIT, 128 + SIGQUIT, "(M E N U)"},
        WayOut{"sigusr1", false, {}, SIGUSR1, 128 + SIGUSR1, "BAZGRWJU"},
        WayOut{"sigusr2", false, {}, SIGUSR2, 128 + SIGUSR2, "BAZGRWJU"},
        WayOut{"sigalrm", false, {}, SIGALRM, 128 + SIGALRM, "BAZGRWJU"},
        WayOut{"sigvtalrm", false, {}, SIGVTALRM, 128 + SIGVTALRM, "BAZGRWJU"},
        WayOut{"sigprof", false, {}, SIGPROF, 128 + SIGPROF, "BAZGRWJU"},
        WayOut{"sigxcpu", false, {}, SIGXCPU, 128 + SIGXCPU, "BAZGRWJU"},
        WayOut{"sigpwr", false, {}, SIGPWR, 128 + SIGPWR, "BAZGRWJU"},
        WayOut{"sigsys", false, {}, SIGSYS, 128 + SIGSYS, "BAZGRWJU"},
        WayOut{"sigtrap", true, {{"Space", "(M E N U)"}}, SIGTRAP, 128 + SIGTRAP, "(M E N U)"},
        WayOut{"sigsegv", false, {}, SIGSEGV, 128 + SIGSEGV, "STTY-SAME"},
        WayOut{"sigabrt", true, {{"Space", "(M E N U)"}, {"1", "kolory:"}}, SIGABRT, 128 + SIGABRT, "STTY-SAME"}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return test_name(info.param.name); });

// Stopped by Ctrl-Z or by a SIGTSTP from outside, under a shell with job
// control, itself or in a script; the whole job stops, after fg the whole
// screen is back and the terminal ends as it was.
struct Stop {
  const char* name;
  bool by_signal;
  bool in_script;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class Job : public InTemporaryFolder, public ::testing::WithParamInterface<Stop> {};

TEST_P(Job, StopsAndFgBringsTheWholeScreenBack) {
  const Stop& stop = GetParam();
  write_bytes("a.rsn", picture_bytes(patterned_picture(4)));
  TmuxSession pane("exec bash --norc --noprofile -i", folder.string());
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (line.find('$') != std::string::npos || line.find('#') != std::string::npos) return true;
    return false;
  }));
  std::string job = stop.in_script ? std::string("sh -c '") + BAZGRWJU + "; echo SCRIPT-DONE'" : BAZGRWJU;
  pane.text("before=$(stty -g); " + job);
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1"));
  if (stop.by_signal)
    run_command({"kill", "-TSTP", pane.program_pid()});
  else
    pane.keys({"C-z"});
  ASSERT_TRUE(pane.wait_for_text("Stopped"));
  EXPECT_EQ(pane.tmux({"display", "-p", "#{alternate_on}"}), "0\n");
  pane.text("fg");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return lines.size() >= 24 && lines[22].find("BAZGRWJU 0.0.1") != std::string::npos &&
           lines[0].find("╔") == 0 && lines[23].find("╚") == 0;
  }));
  pane.keys({"x"});
  ASSERT_TRUE(pane.wait_for_text("Powtarzać?"));
  pane.keys({"n"});
  if (stop.in_script) {
    EXPECT_TRUE(pane.wait_for_text("SCRIPT-DONE"));
  }
  // Typed only once the shell has the terminal again.
  for (int i = 0; i < 200 && pane.tmux({"display", "-p", "#{alternate_on}"}) != "0\n"; ++i) usleep(20'000);
  pane.text("[ \"$before\" = \"$(stty -g)\" ] && echo STTY-SAME");
  pane.keys({"Enter"});
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

INSTANTIATE_TEST_SUITE_P(Stops, Job,
                         ::testing::Values(Stop{"ctrl_z", false, false}, Stop{"sigtstp_from_outside", true, false},
                                           Stop{"ctrl_z_in_a_script", false, true}),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

class Signals : public InTemporaryFolder {};

// Stopped from outside with no shell to take the terminal meanwhile: what was
// typed while stopped is kept for the program.
TEST_F(Signals, KeysTypedWhileStoppedAreKept) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(5)));
  TmuxSession pane(checked_command(BAZGRWJU), folder.string());
  ASSERT_TRUE(pane.wait_for_text("BAZGRWJU 0.0.1"));
  run_command({"kill", "-STOP", pane.program_pid()});
  pane.keys({"x"});
  usleep(200'000);
  run_command({"kill", "-CONT", pane.program_pid()});
  ASSERT_TRUE(pane.wait_for_text("Powtarzać?"));
  pane.keys({"n"});
  EXPECT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

// Under a file-size limit a save that does not fit fails as a save, and the
// editor goes on.
TEST_F(Signals, AFileSizeLimitFailsTheSave) {
  write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(6)));
  TmuxSession pane("ulimit -f 1; " + checked_command(BAZGR), folder.string());
  ASSERT_TRUE(pane.wait_for_text("Naciśnij"));
  for (const auto& [key, shown] : std::vector<std::pair<std::string, std::string>>{
           {"Space", "(M E N U)"}, {"1", "kolory:"}, {"Right", ""}, {"Escape", "Zapisać rysunek?"},
           {"t", "Podaj nazwę pliku:"}}) {
    pane.keys({key});
    if (!shown.empty()) {
      ASSERT_TRUE(pane.wait_for_text(shown)) << key;
    }
    usleep(50'000);
  }
  pane.text("duzy");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for_text("Nie można zapisać pliku!"));
  EXPECT_FALSE(pane.wait_for_text("EXIT=", std::chrono::milliseconds(300)));
}

}  // namespace
