// The command lines of both programs, run without a terminal: what each one
// prints on standard output and standard error, and its exit code. A command
// line that is accepted gets as far as looking for the terminal (exit 1).
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "scenario.h"
#include "tmux_session.h"

namespace {

// Most tests here are tables: each row holds a command line and the result expected of it, and one
// shared checker starts the real program for each row and compares exit code, standard output and
// standard error. Before each test the fixture lays out a good picture, a cut one, a folder and a
// FIFO, which the rows name by relative path. The rows of a test run in order in that same folder.
// The last test goes through a shell instead, because it needs standard output redirected.
const std::string NO_TERMINAL = ": standardowe wejście i wyjście muszą być terminalem\n";

// Rows fill this in by position, so reordering the fields would change the meaning of the tables
// below.
struct CommandCase {
  // Without the program itself, which check puts in front; an empty list runs the program bare.
  std::vector<std::string> arguments;
  int exit_code;
  std::string output;  // all of standard output; for --help its start
  std::string errors;  // all of standard error
};

// Expected output that begins with this is compared only over its own length, so the rest of the
// help text can change without touching the tables.
constexpr const char* USAGE_START = "Usage: ";

class CommandLines : public InTemporaryFolder {
 protected:
  // The base class goes first, so that the relative names below are created in the temporary
  // folder.
  void SetUp() override {
    InTemporaryFolder::SetUp();
    write_bytes("obraz.rsn", picture_bytes(patterned_picture(1)));
    std::vector<unsigned char> bytes = picture_bytes(patterned_picture(2));
    // The file opens but ends early, which the editor reports as error 100. resize cuts only a
    // longer vector and pads a shorter one with zeros, so this relies on a picture taking more
    // than 100 bytes.
    bytes.resize(100);
    write_bytes("krotki.rsn", bytes);
    std::filesystem::create_directory("galeria");
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test.
    // If it cannot be made, the fatal failure keeps the test body from running.
    ASSERT_EQ(mkfifo("rura.rsn", 0644), 0);
  }

  // A mismatch is recorded and the next row still runs, but a program that did not exit normally
  // ends the whole table, as ASSERT_TRUE returns from this function.
  void check(const std::string& program, const std::string& name, const std::vector<CommandCase>& cases) {
    for (const CommandCase& c : cases) {
      std::vector<std::string> argv{program};
      argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
      // The label for failure messages, with the short name in place of the program's path.
      std::string shown = name;
      for (const std::string& a : c.arguments) shown += " " + a;
      int status = 0;
      std::string errors;
      std::string output = run_command(argv, &status, true, &errors);
      // WEXITSTATUS means something only after a normal exit, not after death by a signal.
      ASSERT_TRUE(WIFEXITED(status)) << shown;
      EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << shown;
      // rfind from position 0 can match only at the very start. An empty expectation is not usage
      // text, so any stray output fails the row.
      bool usage = c.output.rfind(USAGE_START, 0) == 0;
      // For an expected "Usage: bazgr" the first 12 characters are compared; a shorter output
      // stays as it is and fails.
      EXPECT_EQ(usage ? output.substr(0, c.output.size()) : output, c.output) << shown;
      EXPECT_EQ(errors, c.errors) << shown;
    }
  }
};

// With "bazgr" and "unknown option '-x'" this gives "bazgr: unknown option '-x'; try 'bazgr
// --help'" and a newline.
std::string usage_error(const std::string& program, const std::string& what) {
  return program + ": " + what + "; try '" + program + " --help'\n";
}

// Exit code 2 stands both for a usage error and for runtime error 002, so only standard error
// tells them apart. The other load failures also exit with their runtime error number.
TEST_F(CommandLines, Editor) {
  auto error = [](const std::string& what) { return usage_error("bazgr", what); };
  check(BAZGR, "bazgr",
        {
            {{"--help"}, 0, "Usage: bazgr [OPTION]... [PICTURE | ART]\n", ""},
            {{"--version"}, 0, "bazgr 0.0.6.5\n", ""},
            {{"--vers"}, 0, "bazgr 0.0.6.5\n", ""},
            {{"obraz.rsn", "--version"}, 0, "bazgr 0.0.6.5\n", ""},
            {{"--colours=256", "--help"}, 0, "Usage: bazgr", ""},
            {{"--nonsense"}, 2, "", error("unknown option '--nonsense'")},
            {{"-x"}, 2, "", error("unknown option '-x'")},
            {{"--help=yes"}, 2, "", error("option '--help' takes no argument")},
            {{"--colours"}, 2, "", error("option '--colours' needs an argument")},
            {{"--colours", "9"}, 2, "", error("invalid argument '9' for '--colours' (8, 16, 256 or 24bit)")},
            {{"obraz.rsn", "krotki.rsn"}, 2, "", error("only one picture can be opened")},
            {{}, 1, "", "bazgr" + NO_TERMINAL},
            {{"--colours", "24bit"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"obraz.rsn"}, 1, "", "bazgr" + NO_TERMINAL},
            // The name as given: no extension is added.
            {{"obraz"}, 2, "", "bazgr: Runtime error 002 at load_picture(obraz).\n"},
            {{"--", "--help"}, 2, "", "bazgr: Runtime error 002 at load_picture(--help).\n"},
            {{"brak/obraz.rsn"}, 3, "", "bazgr: Runtime error 003 at load_picture(brak/obraz.rsn).\n"},
            {{"galeria"}, 5, "", "bazgr: Runtime error 005 at load_picture(galeria).\n"},
            // Not waited on: a FIFO is no picture.
            {{"rura.rsn"}, 5, "", "bazgr: Runtime error 005 at load_picture(rura.rsn).\n"},
            {{"krotki.rsn"}, 100, "", "bazgr: Runtime error 100 at load_picture(krotki.rsn).\n"},
        });
}

// A name of art opens the art editor: a piece that does not read is told
// before the terminal is looked for; a free name is a new piece.
TEST_F(CommandLines, ArtEditor) {
  write_bytes("scena.ans", {'h', 'i'});
  // An XBin header is 11 bytes long; these 6 stop inside the width field, after a valid signature.
  write_bytes("zly.xb", {'X', 'B', 'I', 'N', 0x1A, 1});
  ASSERT_EQ(mkfifo("rura.ans", 0644), 0);
  // The extension sends a folder down the art path, so the error names load_art and not
  // load_picture.
  std::filesystem::create_directory("teczka.bin");
  auto error = [](const std::string& what) { return usage_error("bazgr", what); };
  // The % marks where bad_size puts the refused text; the message must hold no other % before it.
  const std::string size_error = "invalid argument '%' for '--size' (COLUMNSxROWS, 1-1000 columns and 1-65535 rows, "
                                 "at most 4194304 cells)";
  auto bad_size = [&](const std::string& size) {
    return error(size_error.substr(0, size_error.find('%')) + size + size_error.substr(size_error.find('%') + 1));
  };
  // The sizes sit on both sides of the limits: 1000x4194 is 4,194,000 cells and passes, 1000x4195
  // is 4,195,000 and exceeds 4,194,304. SCENA.ANS differs from scena.ans only in case and shows
  // that capital extensions count as art too.
  check(BAZGR, "bazgr",
        {
            {{"scena.ans"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"SCENA.ANS"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"nowy.XB"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"nowy.asc"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"--size", "1000x4194", "nowy.bin"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"--size=1x65535", "nowy.ans"}, 1, "", "bazgr" + NO_TERMINAL},
            {{"--size", "1001x25", "nowy.ans"}, 2, "", bad_size("1001x25")},
            {{"--size", "0x25", "nowy.ans"}, 2, "", bad_size("0x25")},
            {{"--size", "80x65536", "nowy.ans"}, 2, "", bad_size("80x65536")},
            {{"--size", "1000x4195", "nowy.ans"}, 2, "", bad_size("1000x4195")},
            {{"--size", "80", "nowy.ans"}, 2, "", bad_size("80")},
            {{"--size", "80x25x2", "nowy.ans"}, 2, "", bad_size("80x25x2")},
            {{"--size", "+80x25", "nowy.ans"}, 2, "", bad_size("+80x25")},
            {{"--size", "80x25"}, 2, "", error("--size goes with a new piece of art (.ans, .xb, .bin, .asc)")},
            {{"--size", "80x25", "obraz.rsn"}, 2, "", error("--size goes with a new piece of art (.ans, .xb, .bin, .asc)")},
            {{"--size", "80x25", "scena.ans"}, 2, "", error("--size makes a new piece; scena.ans exists")},
            {{"zly.xb"}, 100, "",
             "bazgr: Runtime error 100 at load_art(zly.xb). zly.xb: tej grafiki nie da si\u0119 poka"
             "za\u0107 (XBin header cut short)\n"},
            {{"rura.ans"}, 5, "", "bazgr: Runtime error 005 at load_art(rura.ans).\n"},
            {{"teczka.bin"}, 5, "", "bazgr: Runtime error 005 at load_art(teczka.bin).\n"},
            {{"brak/nowy.ans"}, 1, "", "bazgr" + NO_TERMINAL},
        });
}

// Unlike the editor, the viewer looks for the terminal before it complains about a picture: the
// cut krotki.rsn and a missing file called --loop both end with exit code 1.
TEST_F(CommandLines, Viewer) {
  auto error = [](const std::string& what) { return usage_error("bazgrwju", what); };
  // The same words answer text that is no number, numbers that are not positive, and 1e9, which is
  // refused although it is more than 0.
  const std::string seconds = "(seconds, more than 0)";
  check(BAZGRWJU, "bazgrwju",
        {
            {{"--help"}, 0, "Usage: bazgrwju [OPTION]... [FOLDER | PICTURE...]\n", ""},
            {{"--version"}, 0, "bazgrwju 0.0.1\n", ""},
            {{"--sort", "name", "--help"}, 0, "Usage: bazgrwju", ""},
            {{"--sort"}, 2, "", error("option '--sort' needs an argument")},
            {{"--sort", "size"}, 2, "", error("invalid argument 'size' for '--sort' (name, time or none)")},
            {{"--sort="}, 2, "", error("invalid argument '' for '--sort' (name, time or none)")},
            {{"--delay"}, 2, "", error("option '--delay' needs an argument")},
            {{"--delay", "soon"}, 2, "", error("invalid argument 'soon' for '--delay' " + seconds)},
            {{"--delay", "0"}, 2, "", error("invalid argument '0' for '--delay' " + seconds)},
            {{"--delay", "-1"}, 2, "", error("invalid argument '-1' for '--delay' " + seconds)},
            {{"--delay", "1s"}, 2, "", error("invalid argument '1s' for '--delay' " + seconds)},
            {{"--delay", "nan"}, 2, "", error("invalid argument 'nan' for '--delay' " + seconds)},
            {{"--delay", "1e9"}, 2, "", error("invalid argument '1e9' for '--delay' " + seconds)},
            {{"--loop", "--once"}, 2, "", error("--loop and --once exclude each other")},
            {{"--loop=1"}, 2, "", error("option '--loop' takes no argument")},
            {{"--shuffle"}, 2, "", error("unknown option '--shuffle'")},
            {{"--colours", "16M"}, 2, "", error("invalid argument '16M' for '--colours' (8, 16, 256 or 24bit)")},
            {{}, 1, "", "bazgrwju" + NO_TERMINAL},
            {{"--sort", "time", "--delay", "0.05", "--loop", "galeria"}, 1, "", "bazgrwju" + NO_TERMINAL},
            {{"--sort=none", "--once", "--colours=8", "obraz.rsn", "krotki.rsn"}, 1, "", "bazgrwju" + NO_TERMINAL},
            {{"--", "--loop"}, 1, "", "bazgrwju" + NO_TERMINAL},
        });
}

// Help or a version lost on a full disk is no success.
TEST_F(CommandLines, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* program : {BAZGR, BAZGRWJU})
    for (const char* option : {"--help", "--version"}) {
      // Serves both as the command text for the shell and as the label in failure messages.
      std::string shown = std::string(program) + " " + option;
      int status = 0;
      std::string errors;
      // Writes to /dev/full fail with "no space left", possibly only when buffered output is
      // flushed, so the program has to check that as well. The shell passes on the exit status of
      // its last command, here the program's.
      run_command({"sh", "-c", shown + " > /dev/full"}, &status, true, &errors);
      ASSERT_TRUE(WIFEXITED(status)) << shown;
      EXPECT_EQ(WEXITSTATUS(status), 1) << shown;
      // The message starts with the bare program name, while the constant may hold a whole path.
      std::string name = std::filesystem::path(program).filename().string();
      EXPECT_EQ(errors, name + ": standard output: No space left on device\n") << shown;
    }
}

}  // namespace
