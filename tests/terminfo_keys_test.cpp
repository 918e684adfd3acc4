// The keys each terminal's own description says it sends decode to the
// console's codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keys.h"

#include <curses.h>
#include <term.h>

namespace {

// scan is the second of the two codes a key decodes to, the first being 0: kcuu1 is expected as 0,
// 72.
struct KeyCapability {
  const char* name;
  int scan;
};

// Shift leaves these codes alone, so kHOM expects 71 just as khome does. Alt and Ctrl change them:
// kcuf1 is 77, kRIT3 157 and kRIT5 116.
constexpr KeyCapability KEYS[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kend", 79},
    {"kpp", 73},   {"knp", 81},   {"kich1", 82}, {"kdch1", 83}, {"kf1", 59},   {"kf2", 60},
    {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},   {"kf8", 66},
    {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kLFT5", 115}, {"kRIT5", 116},
    {"kUP3", 152}, {"kDN3", 160}, {"kLFT3", 155}, {"kRIT3", 157}, {"kHOM3", 151}, {"kEND3", 159},
    {"kPRV3", 153}, {"kNXT3", 161}, {"kIC3", 162},  {"kDC3", 163},  {"kUP5", 141},  {"kDN5", 145},
    {"kHOM5", 119}, {"kEND5", 117}, {"kIC5", 146},  {"kDC5", 147},  {"kHOM", 71},   {"kEND", 79},
    {"kIC", 82},    {"kDC", 83}};

class TerminfoKeys : public ::testing::TestWithParam<const char*> {};

// The keys the capability's sequence decodes to; nothing for a capability the
// terminal lacks.
std::optional<std::vector<DecodedKey>> keys_of_capability(const char* name) {
  // Reads the description that setupterm made current, so a test has to call that first. Null
  // stands for a capability the terminal lacks, -1 for a name that is no string capability.
  const char* sequence = tigetstr(name);
  if (!sequence || sequence == reinterpret_cast<const char*>(-1)) return std::nullopt;
  KeyDecoder decoder;
  std::vector<DecodedKey> keys;
  for (const char* c = sequence; *c; ++c) decoder.feed(static_cast<unsigned char>(*c), keys);
  // Ends the input, so that bytes the decoder still holds back are settled before the keys are
  // returned.
  decoder.no_more_input(keys);
  return keys;
}

TEST_P(TerminfoKeys, DecodeToScanCodes) {
  int status = 0;
  // Given a status pointer, setupterm returns its error; with a null one it would print a message
  // and exit the whole test program.
  ASSERT_EQ(setupterm(GetParam(), 1, &status), OK) << GetParam();
  int checked = 0;
  for (const KeyCapability& key : KEYS) {
    std::optional<std::vector<DecodedKey>> keys = keys_of_capability(key.name);
    if (!keys) continue;
    std::vector<int> codes;
    // The codes of all decoded keys are joined, so a sequence that falls apart into several keys
    // fails the comparison as well.
    for (const DecodedKey& decoded : *keys) codes.insert(codes.end(), decoded.codes.begin(), decoded.codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, key.scan})) << GetParam() << " " << key.name;
    ++checked;
  }
  // Capabilities the terminal lacks were skipped, so without this floor a nearly empty description
  // would pass with hardly a key compared.
  EXPECT_GE(checked, 14) << GetParam();
  del_curterm(cur_term);
}

// The modified keys of each description come with the modifiers they name.
TEST_P(TerminfoKeys, TellTheirModifiers) {
  // The ending of the name gives the modifier: kUP is Shift, kUP3 Alt, kUP5 Ctrl, kUP6 Shift with
  // Ctrl and kUP7 Ctrl with Alt. The plain kcuu1 and kf7 expect none.
  constexpr KeyModifiers SHIFT{.shift = true}, CTRL{.ctrl = true}, ALT{.alt = true};
  const struct {
    const char* name;
    KeyModifiers modifiers;
  } modified[] = {{"kUP", SHIFT},  {"kDN", SHIFT},  {"kLFT", SHIFT},  {"kRIT", SHIFT},  {"kHOM", SHIFT},
                  {"kEND", SHIFT}, {"kIC", SHIFT},  {"kDC", SHIFT},   {"kPRV", SHIFT},  {"kNXT", SHIFT},
                  {"kri", SHIFT},  {"kind", SHIFT}, {"kUP3", ALT},     {"kLFT3", ALT},
                  {"kHOM3", ALT},  {"kDC3", ALT},   {"kUP5", CTRL},   {"kRIT5", CTRL},  {"kDC5", CTRL},
                  {"kUP6", {.shift = true, .ctrl = true}}, {"kUP7", {.ctrl = true, .alt = true}},
                  {"kcuu1", {}},   {"kf7", {}}};
  int status = 0;
  ASSERT_EQ(setupterm(GetParam(), 1, &status), OK) << GetParam();
  int checked = 0;
  for (const auto& key : modified) {
    std::optional<std::vector<DecodedKey>> keys = keys_of_capability(key.name);
    if (!keys) continue;
    // The sequence has to be one key, neither none nor several; the element access below depends
    // on it.
    ASSERT_EQ(keys->size(), 1u) << GetParam() << " " << key.name;
    EXPECT_EQ((*keys)[0].modifiers, key.modifiers) << GetParam() << " " << key.name;
    // The key must carry the entire sequence, from the Esc to the final byte.
    EXPECT_EQ((*keys)[0].bytes, tigetstr(key.name)) << GetParam() << " " << key.name;
    ++checked;
  }
  EXPECT_GE(checked, 2) << GetParam();  // screen and linux have plain keys alone
  del_curterm(cur_term);
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color", "linux",
                                           "xterm", "rxvt-unicode-256color", "rxvt-unicode"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores in these names,
                           // so xterm-256color becomes xterm_256color. The cast is needed because
                           // isalnum is undefined for negative values other than EOF.
                           for (char c : std::string(info.param)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
