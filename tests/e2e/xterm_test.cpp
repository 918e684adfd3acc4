// Keys as a real xterm sends them, on a virtual X display, typed with
// xdotool; where xterm, Xvfb or xdotool is missing the tests say so and skip.
#include <gtest/gtest.h>

#include "scenario.h"
#include "xterm_session.h"

namespace {

class Xterm : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    if (!programs_installed({"xterm", "Xvfb", "xdotool"}))
      GTEST_SKIP() << "xterm, Xvfb and xdotool are not all installed (tools/install-deps xterm)";
    write_bytes("BAZGR.DMO", picture_bytes(patterned_picture(9)));
  }
};

// Modified keys at the menu, which do nothing there, leave the decoder
// waiting for nothing: the first Esc ends the program.
TEST_F(Xterm, EscAtTheMenuActsAtOnceAfterModifiedKeys) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  for (const char* term : {"xterm", "xterm-256color"}) {
    XtermWindow window(display, BAZGR, folder / (std::string(term) + ".log"), term);
    ASSERT_TRUE(window.wait_for("Naci")) << term;
    window.keys({"space"});
    ASSERT_TRUE(window.wait_for("(M E N U)")) << term;
    window.keys({"alt+Up", "ctrl+Right", "shift+Tab", "alt+F7", "alt+Home", "Escape"});
    // The sign-off's first letters.
    EXPECT_TRUE(window.wait_for("Dzi", std::chrono::seconds(3))) << term;
  }
}

// xterm is asked for Alt as an Esc before the key: Alt+N at the prompt leaves
// "1" for the menu, a new drawing.
TEST_F(Xterm, AltWithALetterIsAnAltKey) {
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  XtermWindow window(display, BAZGR, folder / "xterm.log");
  ASSERT_TRUE(window.wait_for("Naci"));
  window.keys({"alt+n"});
  EXPECT_TRUE(window.wait_for("kolory:"));
}

}  // namespace
