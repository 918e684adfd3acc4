// The converter's command line, run as the real program in a folder of its
// own: exit codes, messages, and which files are there afterwards.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "palette.h"
#include "scenario.h"
#include "tmux_session.h"

namespace fs = std::filesystem;

namespace {

// The exit code is either the program's own status or 128 plus the number of the signal that ended
// it, so a crash can't pass for one of the codes 0 to 3 that the tables expect. The -1 stands
// until run_bazgrconv has a status to put there.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs bazgrconv with the input on its standard input, after the shell
// command `before` where one is given (a limit, a redirection).
Outcome run_bazgrconv(const std::vector<std::string>& arguments, const std::string& input = "",
                      const std::string& before = "") {
  // The process id in the name keeps two test processes running at once from sharing an input
  // file. Calls within one process reuse the name, which works because each call waits for the
  // program and removes the file before it returns.
  fs::path input_file = fs::temp_directory_path() / ("bazgrconv-input-" + std::to_string(getpid()));
  // Written even when the input is empty, so the program then reads an empty file on its standard
  // input and not whatever the test itself was started with.
  write_bytes(input_file, {input.begin(), input.end()});
  std::vector<std::string> argv{BAZGRCONV};
  // With sh -c the first word after the script becomes $0 and the rest become "$@", so names with
  // spaces or escape bytes pass through unharmed. For "ulimit -f 1" the shell runs: ulimit -f 1;
  // exec "$0" "$@". The exec puts the program in the shell's place: it inherits the limit or
  // redirection, and its exit status or signal is what the caller sees.
  if (!before.empty()) argv = {"sh", "-c", before + "; exec \"$0\" \"$@\"", BAZGRCONV};
  // Both forms of argv end with the program's path at this point, so appending the arguments suits
  // either.
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  Outcome outcome;
  int status = 0;
  outcome.out = run_command(argv, &status, true, &outcome.err, input_file);
  // A program killed by a signal has no exit status, so it gets the shell's convention: signal 11
  // becomes 139. The two macros may be used only after WIFEXITED has told which of them applies.
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  fs::remove(input_file);
  return outcome;
}

// Names are relative to the folder and include subfolders as entries of their own, so a file made
// in wyniki shows as "wyniki/kot.png" beside "wyniki". A set makes the comparison independent of
// the order in which the file system lists entries.
std::set<std::string> files_under(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    names.insert(fs::relative(entry.path(), folder).string());
  return names;
}

// Built from the iterators and not from a C string, so zero bytes in a picture file are kept and
// whole files can be compared with captured output.
std::string as_text(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// SetUp runs before each test, so every test starts from the same files whatever an earlier one
// did. The tests use bare relative names for files they then look for under `folder`, so the
// current folder has to be that folder.
class Bazgrconv : public InTemporaryFolder {
 protected:
  void SetUp() override {
    // Has to come first: the relative names below must land in the temporary folder, where
    // files_under later looks for them.
    InTemporaryFolder::SetUp();
    write_bytes("kot.rsn", picture_bytes(patterned_picture(1)));
    write_bytes("pies.rsn", picture_bytes(patterned_picture(2)));
    // Three bytes where a picture file has 4664, that is 53 x 22 x 4, so reading it fails on the
    // length.
    write_bytes("ucho.rsn", {1, 2, 3});
    write_bytes("stary.png", {'o', 'l', 'd'});
    Picture odd = patterned_picture(3);
    // 0x1234 is the 4660 that the warning in CommandLines names, with the same column 2 and row 1.
    // It is above 31, so converting this file to ans has to warn.
    odd.at(2, 1).colour = 0x1234;
    write_bytes("dziwny.rsn", picture_bytes(odd));
    fs::create_directory("wyniki");
    // A folder with a picture's extension: as an input it gets past the choice of format by name
    // and must be refused for being a folder.
    fs::create_directory("teczka.rsn");
  }
  // Must name exactly what SetUp makes, subfolders too. The tests compare whole listings with it,
  // so a file added above and not here fails them.
  const std::set<std::string> fixtures{"kot.rsn", "pies.rsn", "ucho.rsn", "dziwny.rsn", "stary.png", "wyniki",
                                       "teczka.rsn"};
};

// The cases share one folder and run in order, each clearing away the files it lists as new. A
// file made but not listed would stay and fail the later cases as well.
TEST_F(Bazgrconv, CommandLines) {
  // In these tables 2 goes with a command line that can't be carried out, 1 with an input that
  // can't be read or converted, and 3 with an output that can't be written. A conversion that only
  // warned still gives 0, and one bad input among good ones gives 1.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exit_code;
    std::string out_starts;                 // standard output begins so
    std::string err;                        // standard error is exactly this
    std::set<std::string> new_files = {};  // beside the fixtures, and nothing else
  };
  const std::string hint = "; try 'bazgrconv --help'\n";
  // The bytes of kot.rsn serve three ends: standard input for each case, the expected output of
  // the rsn to rsn case, and the check that the input file was left alone.
  const std::string picture_text = as_text(picture_bytes(patterned_picture(1)));
  // At 304 characters the name is past the 255 that common file systems take, so even asking
  // whether it exists fails, with an error other than "not found". The program must turn that into
  // its usual message.
  const std::string too_long = std::string(300, 'a') + ".png";
  // Some rows hold a finer point. "2x" must be refused whole and not read as 2. The escape byte of
  // a file name comes out as '?', so the message can't clear a terminal. "wyniki/../kot.rsn" is
  // the same base name by another path, so both inputs would become wyniki/kot.png: the first is
  // written and kept, the second refused.
  const Case cases[] = {
      {"help", {"--help"}, 0, "Usage: bazgrconv [OPTIONS] INPUT OUTPUT\n", ""},
      {"version", {"--version"}, 0, "bazgrconv 0.0.1\n", ""},
      {"unknown option", {"--bogus", "kot.rsn", "k.png"}, 2, "", "bazgrconv: unknown option '--bogus'" + hint},
      {"option without its argument", {"kot.rsn", "k.png", "--scale"}, 2, "",
       "bazgrconv: option '--scale' needs an argument" + hint},
      {"scale too large", {"--scale", "17", "kot.rsn", "k.png"}, 2, "",
       "bazgrconv: invalid argument '17' for '--scale' (1 to 16)" + hint},
      {"scale not a number", {"--scale=2x", "kot.rsn", "k.png"}, 2, "",
       "bazgrconv: invalid argument '2x' for '--scale' (1 to 16)" + hint},
      {"colour depth unknown", {"--colours", "8", "kot.rsn", "k.txt"}, 2, "",
       "bazgrconv: invalid argument '8' for '--colours' (16, 256 or 24bit)" + hint},
      {"format unknown", {"--to", "gif", "kot.rsn", "k.gif"}, 2, "",
       "bazgrconv: invalid argument 'gif' for '--to' (rsn, ans, xb, bin, png or txt)" + hint},
      {"input format that is not read", {"--from", "png", "kot.rsn", "k.png"}, 2, "",
       "bazgrconv: invalid argument 'png' for '--from' (rsn, ans, xb or bin)" + hint},
      {"nothing", {}, 2, "", "bazgrconv: no input and no output given" + hint},
      {"no output", {"kot.rsn"}, 2, "", "bazgrconv: no output given" + hint},
      {"output extension unknown", {"kot.rsn", "kot.gif"}, 2, "",
       "bazgrconv: the format of 'kot.gif' is not known: name it with --to" + hint},
      {"standard output without a format", {"kot.rsn", "-"}, 2, "",
       "bazgrconv: the format of '-' is not known: name it with --to" + hint},
      {"several inputs and a file", {"kot.rsn", "pies.rsn", "k.png"}, 2, "",
       "bazgrconv: 'k.png' is not a folder" + hint},
      {"folder without a format", {"kot.rsn", "wyniki"}, 2, "",
       "bazgrconv: writing into a folder needs --to FORMAT" + hint},
      {"an output name too long to look at", {"kot.rsn", too_long}, 3, "",
       "bazgrconv: " + too_long + ": no such folder\n"},
      {"a folder name too long to look at", {"kot.rsn", "pies.rsn", too_long}, 2, "",
       "bazgrconv: '" + too_long + "' is not a folder" + hint},
      {"standard input into a folder", {"--to", "png", "-o", "wyniki", "-"}, 2, "",
       "bazgrconv: standard input has no name to write into a folder" + hint},
      {"-- ends the options", {"--", "--help", "k.png"}, 1, "", "bazgrconv: --help: No such file or directory\n"},
      {"missing input", {"brak.rsn", "k.png"}, 1, "", "bazgrconv: brak.rsn: No such file or directory\n"},
      {"name with a terminal escape", {"\x1b[2Jbrak.rsn", "k.png"}, 1, "",
       "bazgrconv: ?[2Jbrak.rsn: No such file or directory\n"},
      {"folder as input", {"teczka.rsn", "k.png"}, 1, "", "bazgrconv: teczka.rsn: Is a directory\n"},
      {"short picture file", {"ucho.rsn", "k.png"}, 1, "", "bazgrconv: ucho.rsn: picture file cut short: 3 of 4664 bytes\n"},
      {"format that is not read", {"stary.png", "k.rsn"}, 1, "", "bazgrconv: stary.png: png files can't be read\n"},
      {"existing output kept", {"kot.rsn", "stary.png"}, 3, "",
       "bazgrconv: stary.png: exists already (--force replaces it)\n"},
      {"output in a missing folder", {"kot.rsn", "brak/k.png"}, 3, "", "bazgrconv: brak/k.png: no such folder\n"},
      {"to PNG", {"kot.rsn", "k.png"}, 0, "", "", {"k.png"}},
      {"to text", {"kot.rsn", "k.txt"}, 0, "", "", {"k.txt"}},
      {"a word the format can't carry", {"dziwny.rsn", "d.ans"}, 0, "",
       "bazgrconv: d.ans: warning: 1 colour words above 31 (first 4660 at column 2, row 1) written as the colour they "
       "show\n",
       {"d.ans"}},
      // PNG and text draw the screen, where every word shows by its low byte
      // as the viewer shows it: nothing is lost there to warn of.
      {"a word PNG draws as the viewer shows it", {"dziwny.rsn", "d.png"}, 0, "", "", {"d.png"}},
      {"a word text draws as the viewer shows it", {"dziwny.rsn", "d.txt"}, 0, "", "", {"d.txt"}},
      {"format named, whatever the extension", {"--to", "rsn", "kot.rsn", "k.dat"}, 0, "", "", {"k.dat"}},
      {"replaced with --force", {"-f", "kot.rsn", "stary.png"}, 0, "", ""},
      {"picture file through the standard streams", {"--to", "rsn", "-", "-"}, 0, picture_text, ""},
      {"into a folder", {"-t", "png", "-o", "wyniki", "kot.rsn", "pies.rsn"}, 0, "", "",
       {"wyniki/kot.png", "wyniki/pies.png"}},
      {"into a folder named last", {"--to", "txt", "kot.rsn", "pies.rsn", "wyniki"}, 0, "", "",
       {"wyniki/kot.txt", "wyniki/pies.txt"}},
      {"the others still converted after a bad input", {"-t", "png", "-o", "wyniki", "kot.rsn", "brak.rsn", "pies.rsn"},
       1, "", "bazgrconv: brak.rsn: No such file or directory\n", {"wyniki/kot.png", "wyniki/pies.png"}},
      {"two inputs into one output", {"-t", "png", "kot.rsn", "wyniki/../kot.rsn", "wyniki"}, 3, "",
       "bazgrconv: wyniki/kot.png: named for an earlier input already\n", {"wyniki/kot.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = run_bazgrconv(c.arguments, picture_text);
    EXPECT_EQ(run.exit_code, c.exit_code);
    // Help text is longer than the case gives, so only its beginning is compared. An output
    // shorter than the prefix yields a shorter substring and fails.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts);
    // Every string begins with the empty one, so the check above would pass on any output here. No
    // expected start means nothing may be printed at all.
    if (c.out_starts.empty()) {
      EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run.err, c.err);
    std::set<std::string> expected = fixtures;
    expected.insert(c.new_files.begin(), c.new_files.end());
    EXPECT_EQ(files_under(folder), expected);
    // Puts the folder back for the next case. The new files of this table are plain files, so
    // their order doesn't matter, and removing one that was never made returns false without
    // throwing.
    for (const std::string& made : c.new_files) fs::remove(made);
    EXPECT_EQ(as_text(read_bytes("kot.rsn")), picture_text);
  }
  EXPECT_NE(as_text(read_bytes("stary.png")), "old");  // the --force case replaced it
}

// Through a pipe, where only the contents tell the format, and back.
TEST_F(Bazgrconv, EveryFormatReadsBackToThePicture) {
  const std::string original = as_text(read_bytes("kot.rsn"));
  for (const char* format : {"rsn", "ans", "xb", "bin"}) {
    SCOPED_TRACE(format);
    // The three formats other than rsn are checked for a SAUCE record at their end, so the title
    // and author are given to those alone.
    const bool art = std::string(format) != "rsn";
    std::vector<std::string> arguments{"--to", format, "kot.rsn", "-"};
    if (art) arguments.insert(arguments.begin(), {"--title", "Kot", "--author", "Ola"});
    Outcome out = run_bazgrconv(arguments);
    // An ASSERT because the steps below use this output; on failure it leaves the whole test, so
    // the remaining formats are not tried.
    ASSERT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.err, "");
    if (art) {
      // The SAUCE record is the last 128 bytes of the file. After the id and version (7 bytes)
      // come the title in 35 and the author in 20, both padded with spaces: "Kot" and 32 spaces,
      // "Ola" and 17.
      const std::string sauce = out.out.substr(out.out.size() - 128);
      EXPECT_EQ(sauce.substr(0, 7 + 35 + 20), "SAUCE00Kot" + std::string(32, ' ') + "Ola" + std::string(17, ' '));
    }
    Outcome back = run_bazgrconv({"--to", "rsn", "-", "-"}, out.out);
    EXPECT_EQ(back.exit_code, 0);
    EXPECT_EQ(back.err, "");
    // Equal byte for byte, so the picture must come through each format with nothing lost, and the
    // title and author must not leak into the rsn file.
    EXPECT_EQ(back.out, original);
  }
  EXPECT_EQ(files_under(folder), fixtures);
}

TEST_F(Bazgrconv, PngIsTheCanvasOrTheWholeScreenAtItsSize) {
  struct Case {
    std::vector<std::string> options;
    std::uint32_t width, height;
    std::string input = "kot.rsn";
    bool cropped = false;  // art cut to the canvas, with a warning
  };
  const std::string fixtures_folder = FORMATS_FIXTURES;
  // A cell is 8 x 16 pixels, or 9 wide with --nine. The canvas of 53 x 22 cells gives 424 x 352,
  // the 80 x 25 screen 640 x 400, and the 120 rows of tall.ans 1920 in height. Scale comes last:
  // --frame --nine --scale=3 is 80 x 9 x 3 = 2160 by 25 x 16 x 3 = 1200. nine.ans gets the wide
  // cells without the option.
  const Case cases[] = {
      {{}, 424, 352},
      {{}, 640, 1920, fixtures_folder + "/tall.ans"},
      {{"--nine"}, 720, 1920, fixtures_folder + "/tall.ans"},
      {{"--canvas"}, 424, 352, fixtures_folder + "/tall.ans", true},
      {{"--frame"}, 640, 400, fixtures_folder + "/tall.ans", true},
      {{}, 1280, 480, fixtures_folder + "/wide.bin"},
      {{}, 720, 400, fixtures_folder + "/nine.ans"},
      {{"--scale", "2"}, 640, 640, fixtures_folder + "/own_font.xb"},
      {{"--frame"}, 640, 400},
      {{"--scale", "2"}, 848, 704},
      {{"--nine"}, 477, 352},
      {{"--frame", "--nine", "--scale=3"}, 2160, 1200},
      {{"--blink"}, 424, 352},
  };
  // PNG stores numbers with the highest byte first. 424 is 00 00 01 A8, so the value goes 0, 0, 1,
  // then 256 + 168. Without the cast a signed char would turn A8 negative and set all the upper
  // bits.
  auto big_endian = [](const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--to", "png", c.input, "-"});
    Outcome run = run_bazgrconv(arguments);
    // Comes after the insert because a case may have no options; by now arguments[0] exists and is
    // at least "--to".
    SCOPED_TRACE(arguments[0]);
    ASSERT_EQ(run.exit_code, 0);
    // The width and height fill bytes 16 to 23, so anything shorter must stop here before they are
    // read.
    ASSERT_GT(run.out.size(), 24u);
    // The 8 bytes of the PNG signature, the length 13 of the first chunk, and its type. The
    // explicit 16 is needed because the literal holds zero bytes, where a plain C string would
    // end.
    EXPECT_EQ(run.out.substr(0, 16), std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    EXPECT_EQ(big_endian(run.out, 16), c.width);
    EXPECT_EQ(big_endian(run.out, 20), c.height);
    // acTL is the chunk that marks an animated PNG. Comparing two truths checks both ways: it must
    // be there for --blink and absent elsewhere. The whole option list is compared, so a new row
    // joining --blink with another option would be expected to stand still.
    EXPECT_EQ(run.out.find("acTL") != std::string::npos, c.options == std::vector<std::string>{"--blink"});
    EXPECT_EQ(run.err.find("cropped to 53 x 22") != std::string::npos, c.cropped) << run.err;
  }
}

TEST_F(Bazgrconv, TextIsTheCanvasOrTheWholeScreenInTheColoursAsked) {
  Picture brown = patterned_picture(4);
  // Colour 6 and a full block in the first cell of the canvas, so the first block character in the
  // output follows directly on the pen being tested.
  brown.at(1, 1) = {6, 219};
  write_bytes("brazowy.rsn", picture_bytes(brown));
  struct Case {
    std::vector<std::string> options;
    std::size_t lines;
    std::string brown_pen;
  };
  // The pen is the same brown, 0xAA5500, told in three ways: as 170;85;0 in 24 bits, as the
  // nearest entry of the 256 colours, and as 33 among the 16, since terminals number that colour 3
  // and not 6. The first row has no --colours and expects 24 bits, which pins the default.
  const Case cases[] = {
      {{}, 22, "38;2;170;85;0"},
      {{"--colours", "24bit", "--frame"}, 25, "38;2;170;85;0"},
      {{"--colours", "256"}, 22, "38;5;" + std::to_string(nearest_xterm_256(0xAA5500))},
      {{"--colours", "16"}, 22, ";33;"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--to", "txt", "brazowy.rsn", "-"});
    Outcome run = run_bazgrconv(arguments);
    SCOPED_TRACE(c.brown_pen);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines);
    std::size_t canvas = c.lines == 22 ? 0 : run.out.find("\n") + 1;  // the frame's top row comes first
    // E2 96 88 is the full block in UTF-8. What stands between the start of the row and that
    // character is the escape sequences setting its colours, and the pen is searched for there
    // alone.
    std::string first_cell = run.out.substr(canvas, run.out.find("\xE2\x96\x88", canvas) - canvas);
    EXPECT_NE(first_cell.find(c.brown_pen), std::string::npos) << first_cell;
  }
}

TEST_F(Bazgrconv, TextOfArtIsThePieceWholeInItsCodePage) {
  const std::string tall = std::string(FORMATS_FIXTURES) + "/tall.ans";
  struct Case {
    std::vector<std::string> options;
    std::size_t lines;
    std::string first_row_has;
  };
  // Art is written whole, all 120 rows, unless --canvas cuts it to 22. E2 96 91 is the UTF-8 form
  // of code 176, so finding it shows the character was translated from its code page and not
  // copied as a byte.
  const Case cases[] = {
      {{}, 120, "\xE2\x96\x91"},                    // ░ of code page 437
      {{"--canvas"}, 22, "\xE2\x96\x91"},
      {{"--colours", "16"}, 120, ";4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--to", "txt", tall, "-"});
    Outcome run = run_bazgrconv(arguments);
    SCOPED_TRACE(c.lines);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines);
    EXPECT_NE(run.out.substr(0, run.out.find('\n')).find(c.first_row_has), std::string::npos);
  }
}

TEST_F(Bazgrconv, DamagedInputIsOneLineAndNoOutput) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* what;
  };
  // Makes "1;1;1;" and so on, a thousand parameters. Put after an escape and '[' with no final
  // letter, the sequence never ends, so the file holds no cell.
  std::string ones(2000, ';');
  for (std::size_t i = 0; i < ones.size(); i += 2) ones[i] = '1';
  // The lengths are counted out. sauce.ans has 7 + 81 = 88 bytes of a 128-byte record. In
  // szeroki.ans the record is whole, 7 + 87 + 4 + 30 = 128, and the width at byte 96 is FF FF,
  // 65535. In skrocony.xb the 13 keeps the zero bytes, and the "A" stands apart because \xffA
  // would read as one longer hex escape.
  const Case cases[] = {
      {"naglowek.xb", "XBIN\x1a\x35", "XBin header cut short"},
      {"sauce.ans", "A" + std::string("SAUCE00") + std::string(81, ' '), "SAUCE record cut short"},
      {"bez_konca.ans", "\x1b[" + ones, "ANSI art without a single cell"},
      {"pusty.ans", "", "ANSI art without a single cell"},
      {"pusty.bin", "", "binary text without a single cell"},
      {"urwany.rsn", std::string(4000, '\0'), "picture file cut short: 4000 of 4664 bytes"},
      {"szeroki.ans",
       "A\x1a" "SAUCE00" + std::string(87, ' ') + std::string("\x01\x01\xff\xff", 4) + std::string(30, '\0'),
       "SAUCE record claims 65535 columns, more than 4096"},
      {"skrocony.xb", std::string("XBIN\x1a\x35\x00\x16\x00\x10\x04\xff" "A", 13),
       "XBin compressed body cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_bytes(c.file, {c.bytes.begin(), c.bytes.end()});
    for (const char* output : {"wynik.png", "wynik.rsn", "wynik.txt"}) {
      Outcome run = run_bazgrconv({c.file, output});
      EXPECT_EQ(run.exit_code, 1);
      const std::string start = std::string("bazgrconv: ") + c.file + ": ";
      EXPECT_EQ(run.err.substr(0, start.size()), start);
      EXPECT_NE(run.err.find(c.what), std::string::npos) << run.err;
      // One newline means one message: a damaged file must not bring a row of warnings before the
      // error.
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_FALSE(fs::exists(output));
    }
    fs::remove(c.file);
  }
  EXPECT_EQ(files_under(folder), fixtures);
}

TEST_F(Bazgrconv, FaultsThatRealArtAndAProbeShowed) {
  fs::copy_file(fs::path(FORMATS_FIXTURES) / "tall.ans", "wysoki.ans");
  // Opening a FIFO for reading waits until someone writes to it, and nobody does here. The program
  // has to refuse it by its type first, or the run would never return.
  ASSERT_EQ(mkfifo("rura.ans", 0600), 0);
  // The escape is at byte 2, counting from 0, as the warning says. Its sequence has no final
  // letter, but A and B are cells, so the file still converts.
  write_bytes("urwana.ans", {'A', 'B', 0x1B, '[', '1', ';', '3'});
  write_bytes("obraz.dat", picture_bytes(patterned_picture(1)));
  // Shares its base name with kot.rsn, so into one folder both would become kot.png. The cases
  // below expect each to keep its extension, kot.rsn.png and kot.ans.png, while pies.rsn, alone
  // with its name, becomes pies.png.
  write_bytes("kot.ans", {'K', 'O', 'T'});
  std::set<std::string> present = fixtures;
  present.insert({"wysoki.ans", "rura.ans", "urwana.ans", "obraz.dat", "kot.ans"});
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string before;  // a shell command first
    int exit_code;
    std::string err;
    std::set<std::string> new_files = {};
  };
  const std::string hint = "; try 'bazgrconv --help'\n";
  // Writing past the file size limit raises SIGXFSZ, which by default kills the program; exit code
  // 3 with a message needs that signal ignored or handled. The case lists no new file, so the part
  // already written must be gone too.
  const Case cases[] = {
      {"a FIFO as input", {"rura.ans", "r.png"}, "", 1, "bazgrconv: rura.ans: not a regular file\n"},
      {"a device as input", {"/dev/zero", "z.png"}, "", 1, "bazgrconv: /dev/zero: not a regular file\n"},
      {"empty standard input", {"--to", "png", "-", "e.png"}, "", 1, "bazgrconv: -: ANSI art without a single cell\n"},
      {"a full device as output", {"--to", "png", "kot.rsn", "/dev/full"}, "", 3,
       "bazgrconv: /dev/full: No space left on device\n"},
      {"a full device as standard output", {"--to", "png", "kot.rsn", "-"}, "exec > /dev/full", 3,
       "bazgrconv: -: No space left on device\n"},
      {"a file size limit", {"wysoki.ans", "w.png"}, "ulimit -f 1", 3,
       "bazgrconv: w.png: could not be written whole: File too large\n"},
      {"a missing output folder is made", {"-t", "png", "-o", "nowy", "kot.rsn"}, "", 0, "",
       {"nowy", "nowy/kot.png"}},
      {"a missing folder two levels down", {"-t", "png", "-o", "brak/nowy", "kot.rsn"}, "", 2,
       "bazgrconv: 'brak/nowy' does not exist, nor the folder to make it in" + hint},
      {"options that do nothing, warned of once", {"--frame", "--scale", "2", "-t", "ans", "-o", "wyniki", "kot.rsn",
       "pies.rsn"}, "", 0,
       "bazgrconv: warning: --frame does nothing for ans output\n"
       "bazgrconv: warning: --scale does nothing for ans output\n",
       {"wyniki/kot.ans", "wyniki/pies.ans"}},
      {"a title for a PNG", {"--title", "Kot", "kot.rsn", "k.png"}, "", 0,
       "bazgrconv: warning: --title does nothing for png output\n", {"k.png"}},
      {"an escape sequence cut off at the end", {"urwana.ans", "u.rsn"}, "", 0,
       "bazgrconv: urwana.ans: warning: escape sequence at byte 2 cut off by the end of the file, left out\n",
       {"u.rsn"}},
      {"an unknown extension told by the contents", {"obraz.dat", "o.png"}, "", 0, "", {"o.png"}},
      {"pieces of one name in two formats keep their whole names", {"-t", "png", "-o", "wyniki", "kot.rsn",
       "kot.ans", "pies.rsn"}, "", 0, "", {"wyniki/kot.rsn.png", "wyniki/kot.ans.png", "wyniki/pies.png"}},
      {"and so into a folder named last", {"-t", "xb", "kot.ans", "wyniki/../kot.rsn", "wyniki"}, "", 0, "",
       {"wyniki/kot.ans.xb", "wyniki/kot.rsn.xb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = run_bazgrconv(c.arguments, "", c.before);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
    std::set<std::string> expected = present;
    expected.insert(c.new_files.begin(), c.new_files.end());
    EXPECT_EQ(files_under(folder), expected);
    // The set sorts "nowy" before "nowy/kot.png", and remove throws on a folder that still has
    // something in it. Going backwards takes the file out first.
    for (auto made = c.new_files.rbegin(); made != c.new_files.rend(); ++made) fs::remove(*made);
  }
}

TEST_F(Bazgrconv, ExistingOutputIsKeptWholeWithoutForce) {
  // One output that is no real image and one that is a good picture file: neither may be touched.
  // The listing also shows that no half-made file stays beside them.
  for (const char* output : {"stary.png", "pies.rsn"}) {
    SCOPED_TRACE(output);
    std::vector<unsigned char> before = read_bytes(output);
    EXPECT_EQ(run_bazgrconv({"kot.rsn", output}).exit_code, 3);
    EXPECT_EQ(read_bytes(output), before);
    EXPECT_EQ(files_under(folder), fixtures);
  }
}

TEST_F(Bazgrconv, ArtTooLargeForAnImageIsRefusedWithoutOutput) {
  // 19 bytes, the cursor far down: art of 80 x 52428 cells, the most a piece holds.
  const std::string far_down = "\x1b[65535B\x1b[4000Cx";
  write_bytes("dlugi.ans", {far_down.begin(), far_down.end()});
  // Even at scale 1 the image would be 640 x 838848, or 536862720 pixels, twice the limit. At 16
  // the count is 256 times that and no longer fits in 32 bits, so a product that wrapped round
  // could slip under the limit.
  for (const char* scale : {"1", "16"}) {
    SCOPED_TRACE(scale);
    Outcome run = run_bazgrconv({"--scale", scale, "dlugi.ans", "d.png"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.substr(0, 22), "bazgrconv: dlugi.ans: ");
    EXPECT_NE(run.err.find("pixels, more than the 268435456 an image can have\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("d.png"));
  }
  // The limit belongs to images: the same art must still convert to text.
  EXPECT_EQ(run_bazgrconv({"dlugi.ans", "d.txt"}).exit_code, 0);
  fs::remove("dlugi.ans");
  fs::remove("d.txt");
  EXPECT_EQ(files_under(folder), fixtures);
}

TEST_F(Bazgrconv, InputTooLargeIsRefusedWithoutOutput) {
  // 50 x 1048576 bytes, about three times the 16 MiB limit. The file and standard input are both
  // tried, since each must be refused with the same words.
  std::string fifty_megabytes(50 << 20, 'A');
  write_bytes("duzy.ans", {fifty_megabytes.begin(), fifty_megabytes.end()});
  const std::string refusal = "larger than 16 MiB, too large for a picture\n";
  Outcome from_file = run_bazgrconv({"duzy.ans", "d.png"});
  EXPECT_EQ(from_file.exit_code, 1);
  EXPECT_EQ(from_file.err, "bazgrconv: duzy.ans: " + refusal);
  Outcome from_standard_input = run_bazgrconv({"--to", "png", "-", "d.png"}, fifty_megabytes);
  EXPECT_EQ(from_standard_input.exit_code, 1);
  EXPECT_EQ(from_standard_input.err, "bazgrconv: -: " + refusal);
  fs::remove("duzy.ans");
  EXPECT_EQ(files_under(folder), fixtures);
}

}  // namespace
