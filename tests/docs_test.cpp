// What --help, the manual pages and README tell of the environment and the
// limits is what the programs do.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tmux_session.h"

namespace {

// A file that cannot be opened gives an empty string, so the searches in it fail and the test with
// them.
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

// The words of capitals, digits and underscores, as variables are named.
std::set<std::string> capital_words(const std::string& text) {
  std::set<std::string> words;
  // The cast is needed because isalnum is undefined for negative values, which the bytes of UTF-8
  // text can be as plain char.
  auto word_character = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && word_character(text[end])) ++end;
    std::string word = text.substr(i, end - i);
    // A single capital does not count, nor does a word that starts with a digit: "A BAZGR_MOUSE=1"
    // gives BAZGR_MOUSE.
    bool capitals = word.size() > 1 && std::isupper(static_cast<unsigned char>(word[0])) &&
                    std::none_of(word.begin(), word.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    if (capitals) words.insert(word);
    // Where no word starts, end equals i, and stepping on by one keeps the loop from standing
    // still.
    i = end == i ? i + 1 : end;
  }
  return words;
}

// The variables a manual page's ENVIRONMENT lists: the tag of each entry,
// the line after its .TP, its fonts aside.
std::set<std::string> manual_variables(const std::string& page) {
  std::set<std::string> names;
  std::size_t from = page.find(".SH ENVIRONMENT\n");
  EXPECT_NE(from, std::string::npos);
  // The section ends at the next heading. If it is the page's last, the length computed is larger
  // than what remains and substr stops at the end.
  std::istringstream lines(page.substr(from, page.find("\n.SH ", from + 1) - from));
  bool tag = false;
  // The step runs after a continue as well, so tag tells whether the line before this one was .TP.
  for (std::string line; std::getline(lines, line); tag = line == ".TP") {
    if (!tag) continue;
    // Font marks become blanks, or the letter of the mark would stick to the name: \fBESCDELAY
    // would read as fBESCDELAY and be dropped for its small f.
    for (const char* font : {"\\fB", "\\fR", "\\fI", ".B "})
      for (std::size_t at; (at = line.find(font)) != std::string::npos;) line.replace(at, std::strlen(font), " ");
    names.merge(capital_words(line));
  }
  return names;
}

// The variables the help's Environment lists: its name column.
std::set<std::string> help_variables(const std::string& help) {
  std::set<std::string> names;
  std::size_t from = help.find("Environment:\n"), to = help.find("\n\n", from);
  EXPECT_NE(from, std::string::npos);
  std::istringstream lines(help.substr(from, to - from));
  for (std::string line; std::getline(lines, line);) {
    // An entry starts after exactly two blanks; lines indented deeper continue a description and
    // may mention other capitals.
    if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
    // The name column ends at the next pair of blanks, searched from 2 to pass over the indent.
    names.merge(capital_words(line.substr(0, line.find("  ", 2))));
  }
  return names;
}

TEST(Documentation, ManualPagesListTheEnvironmentOfTheHelp) {
  for (auto [program, page] : {std::pair{BAZGR, "bazgr.1"}, std::pair{BAZGRWJU, "bazgrwju.1"}}) {
    std::set<std::string> helped = help_variables(help_of(program));
    // These two names must be there, or two empty sets could agree in the comparison below.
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
  // Half a second above the limit is refused with 2, where the limit itself got as far as 1.
  run_command({BAZGRWJU, "--delay", "86400.5"}, &status, true, &errors);
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(help_of(BAZGRWJU).find("at most 86400"), std::string::npos);
  EXPECT_NE(text_of(std::string(SOURCE_DIR) + "/docs/man/bazgrwju.1").find("at most 86400"), std::string::npos);
  // README writes the number with a comma, so it needs a search text of its own.
  EXPECT_NE(text_of(std::string(SOURCE_DIR) + "/README.md").find("at most 86,400 seconds"), std::string::npos);
}

TEST(Documentation, ReadmeTellsTheLettersThatMoveAsTheArrows) {
  std::string readme = text_of(std::string(SOURCE_DIR) + "/README.md");
  // In ASCII these letters are 72, 75, 77 and 80, the same numbers as the scan codes of Up, Left,
  // Right and Down.
  EXPECT_NE(readme.find("typed `H`, `K`, `M` and `P`"), std::string::npos);
}

}  // namespace
