// Keys as a real xterm sends them, on a virtual X display, typed with
// xdotool; where xterm, Xvfb or xdotool is missing the tests say so and skip.
#include <gtest/gtest.h>

#include <thread>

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

// In one window, as a user goes: the viewer to its end, the editor with a
// new drawing ended by its questions, and the editor again, where Esc at the
// menu after modified keys typed half a second apart ends it at once.
TEST_F(Xterm, EscAtTheMenuActsAtOnceAfterTheViewerAndTheEditorRanInTheWindow) {
  write_bytes("a.rsn", picture_bytes(patterned_picture(4)));
  VirtualDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  std::string editor(BAZGR);
  XtermWindow window(display, std::string(BAZGRWJU) + "; " + editor + "; " + editor + "; echo RUNS-ENDED",
                     folder / "xterm.log");
  ASSERT_TRUE(window.wait_for("a.rsn"));
  window.keys({"space"});
  ASSERT_TRUE(window.wait_for("Powtarza", std::chrono::seconds(20)));
  window.keys({"n"});
  ASSERT_TRUE(window.wait_for("Naci", std::chrono::seconds(20)));
  window.keys({"alt+n"});
  ASSERT_TRUE(window.wait_for("kolory:"));
  window.keys({"alt+m"});
  window.keys({"Escape"});
  ASSERT_TRUE(window.wait_for("program?"));
  window.keys({"t"});
  ASSERT_TRUE(window.wait_for("Naci", std::chrono::seconds(20), 2));
  window.keys({"space"});
  ASSERT_TRUE(window.wait_for("(M E N U)", std::chrono::seconds(10), 1));
  for (const char* key : {"alt+Up", "ctrl+Right", "shift+Tab", "alt+F7", "alt+Home"}) {
    window.keys({key});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  window.keys({"Escape"});
  // The sign-off's first letters, a second time.
  EXPECT_TRUE(window.wait_for("Dzi", std::chrono::seconds(3), 2));
  EXPECT_TRUE(window.wait_for("RUNS-ENDED", std::chrono::seconds(25)));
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
