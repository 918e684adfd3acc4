// What --help, the manual pages and README tell of the environment and the
// limits is what the programs do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace {

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string help_of(const char* program) {
  int status = -1;
  std::string help = run_command({program, "--help"}, &status);
  EXPECT_EQ(status, 0) << program;
  return help;
}

// The variables a manual page's ENVIRONMENT lists: the tag of each entry,
// the line after its .TP.
std::set<std::string> manual_variables(const std::string& page) {
  std::set<std::string> names;
  std::size_t from = page.find(".SH ENVIRONMENT\n");
  EXPECT_NE(from, std::string::npos);
  std::istringstream lines(page.substr(from, page.find("\n.SH ", from + 1) - from));
  std::regex name("[A-Z][A-Z0-9_]+");
  bool tag = false;
  for (std::string line; std::getline(lines, line); tag = line == ".TP") {
    if (!tag) continue;
    line = std::regex_replace(line, std::regex("\\\\f[BRI]|^\\.B "), " ");
    for (auto it = std::sregex_iterator(line.begin(), line.end(), name); it != std::sregex_iterator(); ++it)
      names.insert(it->str());
  }
  return names;
}

// The variables the help's Environment lists, each at the start of a line.
std::set<std::string> help_variables(const std::string& help) {
  std::set<std::string> names;
  std::size_t from = help.find("Environment:\n"), to = help.find("\n\n", from);
  std::istringstream lines(help.substr(from, to - from));
  std::string line;
  std::regex listed("^  ([A-Z][A-Z0-9_]*(, [A-Z][A-Z0-9_]*)*)\\b");
  std::regex name("[A-Z][A-Z0-9_]*");
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, listed)) continue;
    std::string first = match[1].str();
    for (auto it = std::sregex_iterator(first.begin(), first.end(), name); it != std::sregex_iterator(); ++it)
      names.insert(it->str());
  }
  return names;
}

TEST(Documentation, ManualPagesListTheEnvironmentOfTheHelp) {
  for (auto [program, page] : {std::pair{BAZGR, "bazgr.1"}, std::pair{BAZGRWJU, "bazgrwju.1"}}) {
    std::set<std::string> helped = help_variables(help_of(program));
    EXPECT_TRUE(helped.contains("BAZGR_MOUSE")) << program;
    EXPECT_TRUE(helped.contains("ESCDELAY")) << program;
    std::string manual = text_of(std::string(SOURCE_DIR) + "/docs/man/" + page);
    EXPECT_EQ(manual_variables(manual), helped) << page;
  }
}

TEST(Documentation, TheLongestDelayIsTheOneTold) {
  int status = -1;
  std::string errors;
  run_command({BAZGRWJU, "--delay", "86400"}, &status, true, &errors);
  EXPECT_EQ(WEXITSTATUS(status), 1);  // taken: only the terminal is missing
  run_command({BAZGRWJU, "--delay", "86400.5"}, &status, true, &errors);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(help_of(BAZGRWJU).find("at most 86400"), std::string::npos);
  EXPECT_NE(text_of(std::string(SOURCE_DIR) + "/docs/man/bazgrwju.1").find("at most 86400"), std::string::npos);
  EXPECT_NE(text_of(std::string(SOURCE_DIR) + "/README.md").find("at most 86,400 seconds"), std::string::npos);
}

TEST(Documentation, ReadmeTellsTheLettersThatMoveAsTheArrows) {
  std::string readme = text_of(std::string(SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("typed `H`, `K`, `M` and `P`"), std::string::npos);
}

}  // namespace
