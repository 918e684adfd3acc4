// Files that are not pictures, given to the real editor: it never waits on
// them or reads them, and says why it stops.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

class Files : public InTemporaryFolder {};

TEST_F(Files, ADemoThatIsNotARegularFileEndsWithError5AtOnce) {
  struct Case {
    const char* what;
    void (*make)();
  };
  for (const Case& c : {Case{"a FIFO with no writer", [] { ASSERT_EQ(mkfifo("BAZGR.DMO", 0644), 0); }},
                        Case{"a link to the terminal", [] { fs::create_symlink("/dev/tty", "BAZGR.DMO"); }}}) {
    fs::remove("BAZGR.DMO");
    c.make();
    TmuxSession pane(checked_command(BAZGR), folder.string());
    ASSERT_TRUE(pane.wait_for_text("EXIT=5", std::chrono::seconds(5))) << c.what;
    EXPECT_TRUE(pane.wait_for_text("Runtime error 005 at load_picture(BAZGR.DMO).")) << c.what;
    EXPECT_TRUE(pane.wait_for_text("bazgr: BAZGR.DMO nie jest zwykłym plikiem")) << c.what;
    EXPECT_TRUE(pane.wait_for_text("STTY-SAME")) << c.what;
  }
}

}  // namespace
