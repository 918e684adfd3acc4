// The installed programs, started from folders of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

// tools/install-deps against an apt and a dpkg of a folder's own, where no
// package is installed and no package can be found: while another process
// holds one of the package manager's locks, it waits, and goes on to look
// for the packages once the lock is let go.
TEST_F(Installed, InstallDepsWaitsForThePackageManagersLocks) {
  if (geteuid() != 0 || !run_quietly({"sh", "-c", "command -v apt-get && command -v dpkg-query"}))
    GTEST_SKIP() << "needs root and Debian's apt";
  fs::path root = folder / "root";
  for (const char* made : {"etc/apt/apt.conf.d", "etc/apt/sources.list.d", "etc/apt/preferences.d", "var/lib/dpkg",
                           "var/lib/apt/lists/partial", "var/cache/apt/archives/partial", "var/log/apt"})
    fs::create_directories(root / made);
  std::ofstream(root / "var/lib/dpkg/status").flush();
  std::ofstream(root / "etc/apt/sources.list").flush();
  std::ofstream(root / "apt.conf") << "Dir \"" << root.string() << "/\";\nDir::State::status \"" << root.string()
                                   << "/var/lib/dpkg/status\";\n";
  constexpr auto HELD = std::chrono::seconds(2);
  // dpkg's own lock, which an install takes, and the package lists' lock, an update's.
  for (const char* lock : {"var/lib/dpkg/lock-frontend", "var/lib/apt/lists/lock"}) {
    int fd = open((root / lock).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0) << lock;
    struct flock whole{};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(fcntl(fd, F_SETLK, &whole), 0) << lock;
    std::thread release([fd, HELD] {
      std::this_thread::sleep_for(HELD);
      close(fd);
    });
    auto start = std::chrono::steady_clock::now();
    int status = -1;
    std::string errors;
    std::string output = run_command({"env", "APT_CONFIG=" + (root / "apt.conf").string(),
                                      "DPKG_ADMINDIR=" + (root / "var/lib/dpkg").string(),
                                      std::string(SOURCE_DIR) + "/tools/install-deps"},
                                     &status, true, &errors);
    release.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, HELD) << lock;
    EXPECT_EQ(errors.find("E: Could not get lock"), std::string::npos) << lock << "\n" << errors;
    EXPECT_NE(errors.find("Unable to locate package cmake"), std::string::npos) << lock << "\n" << output << errors;
  }
}

}  // namespace
