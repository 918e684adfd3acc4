// The installed programs, started from folders of their own.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

// Installs the build into a prefix inside the temporary folder, checks that the programs, manual
// pages and demo landed there, then starts the installed editor and viewer in tmux panes.
class Installed : public InTemporaryFolder {};

TEST_F(Installed, ProgramsRunFromAnyFolderAndTheEditorFindsItsDemo) {
  fs::path prefix = folder / "prefix";
  int status = -1;
  run_command({"cmake", "--install", BUILD_DIR, "--prefix", prefix.string()}, &status);
  ASSERT_EQ(status, 0);
  for (const char* file : {"bin/bazgr", "bin/bazgrwju", "bin/bazgrconv", "share/bazgr/BAZGR.DMO",
                           "share/man/man1/bazgr.1", "share/man/man1/bazgrwju.1", "share/man/man1/bazgrconv.1"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  EXPECT_FALSE(fs::is_empty(prefix / "share/bazgr"));

  // With no BAZGR.DMO in its working folder, the editor must still reach its prompt. The viewer is
  // started in the installed share folder instead, where it has pictures to list.
  fs::create_directory(folder / "empty");
  TmuxSession editor((prefix / "bin/bazgr").string(), (folder / "empty").string());
  EXPECT_TRUE(editor.wait_for_text("Naciśnij dowolny klawisz"));

  TmuxSession viewer((prefix / "bin/bazgrwju").string(), (prefix / "share/bazgr").string());
  EXPECT_TRUE(viewer.wait_for_text("1► "));
  EXPECT_TRUE(viewer.wait_for_text(".rsn"));
}

}  // namespace
