// The help screen's lines: every key of the drawing loop on one of them, and
// the README's table of the drawing keys line for line the same.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "cp852.h"
#include "drawing_keys.h"
#include "help_screen.h"

namespace {

std::string shown(const std::string& cp852) {
  std::string utf8;
  for (char code : cp852) append_utf8(utf8, cp852_glyph(static_cast<std::uint8_t>(code)));
  return utf8;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

TEST(HelpLines, NameEveryKeyOnceAndFitTheirColumns) {
  std::map<std::string, int> named;
  for (const HelpLine& line : help_lines()) {
    for (const std::string& name : words_of(line.keys)) ++named[name];
    EXPECT_LE(line.keys.size(), 5u) << line.keys;
    EXPECT_LE(line.description.size(), 29u) << line.keys;
  }
  for (const DrawingKey& key : drawing_keys()) {
    std::string name = key.label ? key.label : std::string(1, char(key.code));
    EXPECT_EQ(named[name], 1) << name;
  }
  // Keys that do the same share a line.
  const std::vector<HelpLine> lines = help_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), HelpLine{"a A", "podnie\x98 lub opu\x98\x86 pi\xA2ro"}), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), HelpLine{"F1", "ta pomoc"}), lines.end());
  EXPECT_EQ(lines.size(), drawing_keys().size() - 3);  // a A, c C, and f with a block or without
}

// The rows of README's table of drawing keys: their keys and help texts.
std::vector<std::pair<std::string, std::string>> readme_key_rows() {
  std::ifstream in(README);
  std::vector<std::pair<std::string, std::string>> rows;
  bool in_section = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("### ", 0) == 0) in_section = line == "### Editor: drawing";
    if (!in_section || line.rfind("| `", 0) != 0) continue;
    std::size_t keys_end = line.find(" | ", 2), help_end = line.find(" | ", keys_end + 3);
    rows.push_back({line.substr(2, keys_end - 2), line.substr(keys_end + 3, help_end - keys_end - 3)});
  }
  return rows;
}

TEST(HelpLines, AreTheRowsOfTheReadmesTableOfDrawingKeys) {
  std::vector<std::pair<std::string, std::string>> expected;
  for (const HelpLine& line : help_lines()) {
    std::string keys;
    for (const std::string& name : words_of(line.keys)) keys += (keys.empty() ? "`" : " `") + shown(name) + "`";
    expected.push_back({keys, shown(line.description)});
  }
  EXPECT_EQ(readme_key_rows(), expected);
}

}  // namespace
