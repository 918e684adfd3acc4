/*
 * Converts picture and block art files from the command line, each input read, decoded and encoded
 * in memory before its output is opened, so an input that fails to decode leaves the output
 * untouched. bazgrconv_main parses the options into one Settings, decides between a single output
 * and a folder, and hands each input to one Converter. That object remembers the outputs and
 * warnings of the run, so it must be shared by all the inputs. Failures are told on standard error
 * and travel back as exit codes.
 */
#include "converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "console.h"
#include "file_ops.h"
#include "formats.h"
#include "picture_document.h"
#include "vga_png.h"
#include "run_time_error.h"
#include "safe_file.h"
#include "script_face.h"
#include "text.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

constexpr ProgramDescription PROGRAM{
    "bazgrconv", "0.0.1",
    R"(Usage: bazgrconv [OPTIONS] INPUT OUTPUT
       bazgrconv [OPTIONS] INPUT... FOLDER
       bazgrconv [OPTIONS] -o FOLDER INPUT...
Converts pictures and block art between the picture file (.rsn, BAZGR.DMO),
ANSI art (.ans), XBin (.xb) and binary text (.bin), and writes them as PNG
(.png) or as text with colour escapes (.txt). Art is kept whole, at its own
size; a picture file holds its top left 53 x 22. Formats come from the
names' extensions, an input's from its contents where its name does not
tell; '-' is standard input or output.

Options:
  -t, --to FORMAT       write FORMAT: rsn, ans, xb, bin, png or txt
      --from FORMAT     read FORMAT: rsn, ans, xb or bin
  -o, --output-folder FOLDER
                        write each input into FOLDER, named after it (a
                        missing FOLDER is made); inputs of one name in
                        different formats keep their whole names, so that
                        none overwrites another: kot.ans.png, kot.xb.png
  -f, --force           replace outputs that exist already
      --canvas          art: only the top left 53 x 22, as a picture file
                        holds it
      --title TEXT      the SAUCE title of .ans, .xb and .bin (35 bytes)
      --author TEXT     the SAUCE author (20 bytes)
      --group TEXT      the SAUCE group (20 bytes)
      --frame           PNG and text: the whole 80 x 25 screen of the viewer,
                        not the canvas alone
      --scale N         PNG: every pixel as N x N (1 to 16)
      --nine            PNG: 9-pixel cells, as the VGA shows them
      --blink           PNG: an animated PNG of both blink phases
      --colours DEPTH   text: 16, 256 or 24bit colours (default 24bit)
      --help            show this help and exit
      --version         show the version and exit

Exit codes: 0 done (warnings included); 1 an input could not be read or
converted, or standard output did not take --help or --version; 2 a wrong
command line; 3 an output could not be written, or it exists and --force was
not given; 128 + N ended by signal N.
)"};

// These numbers are promised in the help text of PROGRAM; change both together.
constexpr int EXIT_BAD_INPUT = 1;
constexpr int EXIT_NOT_WRITTEN = 3;
constexpr std::string_view STANDARD_STREAM = "-";

// The option callbacks write into this object and Converter keeps a reference to it, so it has to
// outlive both. An empty "to" or "from" means the format is still to be worked out from the name
// or, for an input, the contents.
struct Settings {
  std::optional<Format> to, from;
  std::string output_folder;
  bool force = false;
  bool frame = false;
  bool canvas = false;
  PngOptions png;
  ColourDepth colours = ColourDepth::COLOURS_24BIT;
  SauceFields sauce;
  // The options given, by their long names.
  std::set<std::string> given;
};

// Goes to standard error because standard output may be carrying the converted bytes.
void report(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "%s: %s: %s\n", PROGRAM.name, shown_name(file).c_str(), what.c_str());
}

void report_warnings(const std::string& file, const Diagnostics& diagnostics) {
  for (const std::string& warning : diagnostics.warnings) report(file, "warning: " + warning);
}

// The whole input; an empty optional after reporting why not. Anything but
// a regular file (a FIFO, a device, a folder) is no picture, and opening one
// never waits; standard input is read whatever it is.
std::optional<std::vector<std::uint8_t>> read_input(const std::string& name) {
  const bool standard = name == STANDARD_STREAM;
  int fd = standard ? STDIN_FILENO : file_ops.open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    report(name, std::strerror(errno));
    return std::nullopt;
  }
  if (!standard) {
    struct stat info;
    bool looked = file_ops.fstat(fd, &info) == 0;
    // Saved now, since the close below may change errno.
    int failure = errno;
    if (!looked || !S_ISREG(info.st_mode)) {
      file_ops.close(fd);
      report(name, !looked ? std::strerror(failure) : S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
      return std::nullopt;
    }
  }
  WholeFile file = read_whole_file(fd);
  if (!standard) file_ops.close(fd);
  if (file.error) report(name, std::strerror(file.error));
  if (file.too_large)
    report(name, "larger than " + std::to_string(LARGEST_INPUT_FILE >> 20) + " MiB, too large for a picture");
  if (!file.read()) return std::nullopt;
  return std::move(file.bytes);
}

// What went wrong writing, from the program's error number and the system's
// errno of the failing call.
std::string write_error_text(int number, int system_errno) {
  // The system's errno is used for a short write alone, and there only when it is one that
  // explains it; otherwise the text just suggests a full disk.
  switch (number) {
    case ERROR_FILE_EXISTS: return "exists already (--force replaces it)";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_SHORT_WRITE:
      if (system_errno == ENOSPC || system_errno == EFBIG || system_errno == EDQUOT || system_errno == EIO)
        return std::string("could not be written whole: ") + std::strerror(system_errno);
      return "could not be written whole (disk full?)";
    default: return "could not be written (error " + std::to_string(number) + ")";
  }
}

// A device or a FIFO named as the output is written into, as a shell's
// redirection would: nothing is replaced. 0, or the errno of the failure.
int write_into_special_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  // Never waiting for a FIFO's reader; then written as usual.
  int fd = file_ops.open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  // Back to blocking: with the flag left on, a slow reader's full pipe would make a write fail
  // with EAGAIN instead of waiting.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool written = write_all(fd, bytes);
  int failure = written ? 0 : errno;
  // A failing close is a failure too, but it does not hide an earlier one of the write.
  if (file_ops.close(fd) != 0 && !failure) failure = errno;
  return failure;
}

// A name that does not exist gives false and so takes the ordinary way through
// replace_file_safely.
bool is_special_file(const std::string& path) {
  struct stat info;
  return file_ops.stat(path.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode));
}

// A picture file's picture as PNG or text: the viewer's canvas, or its whole
// screen with --frame.
std::vector<std::uint8_t> encode_screen(const Picture& input, const std::string& name, Format to,
                                        const Settings& settings) {
  // The viewer's screen is drawn whole either way; the window chooses how much of it goes into the
  // output.
  const Screen shown = viewer_screen(input, name);
  const CellGrid cells = cells_of_screen(shown, settings.frame ? Window{} : CANVAS);
  if (to == Format::TEXT) return render_text(cells, settings.colours);
  return render_png(cells, settings.png);
}

// The SAUCE texts the command line gives, each in place of the piece's own.
void take_sauce_options(ArtPiece& piece, const Settings& settings) {
  // Asks whether the option was given, not whether its text is empty, so --title "" replaces the
  // piece's own title as well.
  auto take = [&](const char* option, const std::string& given, std::string& text) {
    if (settings.given.count(option)) text = sauce_text(piece.code_page, given);
  };
  take("title", settings.sauce.title, piece.sauce.title);
  take("author", settings.sauce.author, piece.sauce.author);
  take("group", settings.sauce.group, piece.sauce.group);
}

// Takes one of two ways. kot.ans to .rsn goes through the picture, as does kot.xb to .png with
// --frame, which ends in encode_screen; kot.xb to .png without it stays whole art and ends in
// render_art_png. What reading and writing have to say is kept apart, because convert reports the
// one under the input's name and the other under the output's.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> bytes, Format from, const std::string& name, Format to,
                                 const Settings& settings, Diagnostics& read_diagnostics,
                                 Diagnostics& write_diagnostics) {
  // A picture file in or out, --canvas and the viewer's frame take the
  // picture; art is kept whole otherwise.
  if (from == Format::RSN || to == Format::RSN || settings.canvas || settings.frame) {
    const Picture picture = read_format(from, bytes, read_diagnostics);
    if (to == Format::PNG || to == Format::TEXT) return encode_screen(picture, name, to, settings);
    return write_format(to, picture, settings.sauce, write_diagnostics);
  }
  ArtPiece piece = read_art(from, bytes, read_diagnostics);
  if (to == Format::PNG) return render_art_png(piece, settings.png);
  if (to == Format::TEXT) return render_text(art_cells(piece, write_diagnostics), settings.colours, piece.code_page);
  // Only reached for the art formats; PNG and text have returned already, with no use for the
  // SAUCE texts.
  take_sauce_options(piece, settings);
  return write_art(to, piece, write_diagnostics);
}

struct OptionUse {
  const char* option;
  std::set<Format> formats;  // the outputs it does something for
};

// The names must be spelt as in options(), since they are looked up in Settings::given. An option
// missing from this table, such as --force, is never warned about.
const OptionUse OPTION_USES[] = {
    {"frame", {Format::PNG, Format::TEXT}}, {"scale", {Format::PNG}},
    {"nine", {Format::PNG}},                {"blink", {Format::PNG}},
    {"colours", {Format::TEXT}},            {"title", {Format::ANSI, Format::XBIN, Format::BIN}},
    {"author", {Format::ANSI, Format::XBIN, Format::BIN}},
    {"group", {Format::ANSI, Format::XBIN, Format::BIN}},
    {"canvas", {Format::ANSI, Format::XBIN, Format::BIN, Format::PNG, Format::TEXT}},
};

class Converter {
 public:
  explicit Converter(const Settings& settings) : settings_(settings) {}

  // Returns 0 or the exit code of this one input. The output's name is claimed before the input is
  // read, so a later input aiming at the same name is refused even if this one fails.
  int convert(const std::string& input, const std::string& output, Format to) {
    warn_of_idle_options(to);
    std::error_code no_working_folder;
    // Names are compared as absolute paths with the dots resolved, so out/../kot.png and kot.png
    // are one output. This works on the text alone and follows no links. The error_code form keeps
    // an unreachable working folder from throwing. Standard output is not entered in the set.
    if (output != STANDARD_STREAM &&
        !outputs_.insert(fs::absolute(output, no_working_folder).lexically_normal()).second) {
      report(output, "named for an earlier input already");
      return EXIT_NOT_WRITTEN;
    }
    std::optional<std::vector<std::uint8_t>> bytes = read_input(input);
    if (!bytes) return EXIT_BAD_INPUT;
    // --from wins, then the input's extension, then its contents. Standard input has no name to go
    // by and skips the second step.
    std::optional<Format> from = settings_.from;
    if (!from && input != STANDARD_STREAM) from = format_from_extension(input);
    if (!from) from = format_of_contents(*bytes);
    std::vector<std::uint8_t> converted;
    try {
      Diagnostics read_diagnostics, write_diagnostics;
      converted = encode(*bytes, *from, input, to, settings_, read_diagnostics, write_diagnostics);
      report_warnings(input, read_diagnostics);
      report_warnings(output, write_diagnostics);
    } catch (const FormatError& error) {
      // A format error skips the warnings gathered so far, as they are reported only once encode
      // has returned.
      report(input, error.what());
      return EXIT_BAD_INPUT;
    }
    return write_output(output, converted);
  }

 private:
  // An option that does nothing for the output is told of, once a run.
  void warn_of_idle_options(Format to) {
    // The insertion comes last in the condition, so an option is marked as warned of only when its
    // warning is really due.
    for (const OptionUse& use : OPTION_USES)
      if (settings_.given.count(use.option) && !use.formats.count(to) && warned_.insert(use.option).second)
        std::fprintf(stderr, "%s: warning: --%s does nothing for %s output\n", PROGRAM.name, use.option,
                     std::string(format_name(to)).c_str());
  }

  int write_output(const std::string& output, std::span<const std::uint8_t> converted) {
    if (output == STANDARD_STREAM) {
      if (write_all(STDOUT_FILENO, converted)) return 0;
      report(output, std::strerror(errno));
      return EXIT_NOT_WRITTEN;
    }
    // Tested before replace_file_safely, which is for ordinary files: a device or FIFO is written
    // into, and needs no --force although it exists.
    if (is_special_file(output)) {
      int failure = write_into_special_file(output, converted);
      if (failure == 0) return 0;
      report(output, std::strerror(failure));
      return EXIT_NOT_WRITTEN;
    }
    // Cleared so that an errno left by some earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    int number = replace_file_safely(output, converted, settings_.force ? WriteMode::REPLACE : WriteMode::NEW_ONLY);
    // Taken before anything else can change it; write_error_text needs it for a short write.
    int failure = errno;
    if (number == 0) return 0;
    report(output, write_error_text(number, failure));
    return EXIT_NOT_WRITTEN;
  }

  // Not a copy: the Settings must live as long as the Converter.
  const Settings& settings_;
  // The outputs claimed so far, including those whose conversion failed.
  std::set<fs::path> outputs_;
  std::set<std::string> warned_;
};

// Builds the option table. The callbacks hold references into settings and fill it while the
// command line is parsed; each returns whether it accepts its argument.
std::vector<CommandOption> options(Settings& settings) {
  auto text_field = [](std::string& field) { return [&field](const char* text) { field = text; return true; }; };
  std::vector<CommandOption> options{
      {"to", 't', "rsn, ans, xb, bin, png or txt",
       [&](const char* name) { return (settings.to = format_from_name(name)).has_value(); }},
      {"from", 0, "rsn, ans, xb or bin",
       [&](const char* name) {
         settings.from = format_from_name(name);
         // Knowing the format's name is not enough: it must also be one that can be read.
         return settings.from && format_readable(*settings.from);
       }},
      {"output-folder", 'o', "a folder", [&](const char* folder) {
         settings.output_folder = folder;
         return !settings.output_folder.empty();
       }},
      {"force", 'f', nullptr, [&](const char*) { return settings.force = true; }},
      {"canvas", 0, nullptr, [&](const char*) { return settings.canvas = true; }},
      {"title", 0, "text", text_field(settings.sauce.title)},
      {"author", 0, "text", text_field(settings.sauce.author)},
      {"group", 0, "text", text_field(settings.sauce.group)},
      {"frame", 0, nullptr, [&](const char*) { return settings.frame = true; }},
      {"scale", 0, "1 to 16", [&](const char* number) {
         long scale = 0;
         if (!take_whole_number(number, 1, MAX_PNG_SCALE, scale)) return false;
         settings.png.scale = static_cast<int>(scale);
         return true;
       }},
      {"nine", 0, nullptr, [&](const char*) { return settings.png.nine_dots = true; }},
      {"blink", 0, nullptr, [&](const char*) { return settings.png.blink = true; }},
      {"colours", 0, "16, 256 or 24bit", [&](const char* depth) {
         std::optional<ColourDepth> named = colour_depth_named(depth);
         // Refuses the depth of 8 colours even where its name is known, as the help offers only
         // the other three.
         if (!named || *named == ColourDepth::COLOURS_8) return false;
         settings.colours = *named;
         return true;
       }},
  };
  // Each option noted as given, for the warning of those that do nothing.
  for (CommandOption& option : options)
    option.take = [name = std::string(option.name), take = option.take, &settings](const char* argument) {
      // The wrapper holds its own copy of the old callback, so putting it in that callback's place
      // does not make it call itself.
      settings.given.insert(name);
      return take(argument);
    };
  return options;
}

// The folder of -o, made when it is missing but its own folder is there;
// false after reporting why it is none.
bool output_folder_ready(const std::string& folder, int& exit_code) {
  // exit_code is set only when the result is false. A name taken by something else, or a missing
  // parent folder, counts as a wrong command line; another failure of mkdir counts as an output
  // not written.
  if (is_folder(folder)) return true;
  if (name_exists(folder)) {
    exit_code = usage_error(PROGRAM, "'" + folder + "' is not a folder");
    return false;
  }
  // Makes one level only, so ENOENT means that the folder to hold it is missing. The mode is cut
  // down by the user's umask.
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  if (errno == ENOENT) {
    exit_code = usage_error(PROGRAM, "'" + folder + "' does not exist, nor the folder to make it in");
    return false;
  }
  report(folder, std::string("could not be made: ") + std::strerror(errno));
  exit_code = EXIT_NOT_WRITTEN;
  return false;
}

}  // namespace

// Runs the viewer's own drawing calls under a ScriptFace, so no terminal is needed, and returns
// the finished screen by value.
Screen viewer_screen(const Picture& shown, const std::string& name) {
  const ArtPiece document = document_of_picture(shown);
  ScriptFace face({});
  run_script(face, [&] {
    draw_viewer_panel(name, 1, SHOWN_NAME_COLOUR);
    render_picture(document, CANVAS_OFFSET, 0);
    return 0;
  });
  return screen();
}

int bazgrconv_main(int argc, char* argv[]) {
  // A write beyond `ulimit -f` fails as a short write instead of ending the
  // program half way, its temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  Settings settings;
  CommandLine command_line = parse_command_line(argc, argv, PROGRAM, options(settings));
  // Set when parsing has already settled the run, so nothing is converted.
  if (command_line.exit_code) return *command_line.exit_code;
  std::vector<std::string> inputs = command_line.operands;
  std::string folder = settings.output_folder;
  if (folder.empty()) {
    if (inputs.size() < 2) return usage_error(PROGRAM, inputs.empty() ? "no input and no output given" : "no output given");
    std::string last = inputs.back();
    // With two operands the last is a folder only if one exists by that name: "kot.ans out" writes
    // into the folder out, "kot.ans kot.png" writes a file. With three or more it has to be a
    // folder, and anything else is a wrong command line.
    if (inputs.size() > 2 || (last != STANDARD_STREAM && is_folder(last))) {
      folder = last;
      inputs.pop_back();
      if (!is_folder(folder)) return usage_error(PROGRAM, "'" + folder + "' is not a folder");
    }
  }
  if (inputs.empty()) return usage_error(PROGRAM, "no input given");
  Converter converter(settings);
  if (folder.empty()) {
    // Without a folder exactly two operands are left here: fewer were refused above, and more
    // would have made the last one the folder.
    const std::string& output = inputs[1];
    std::optional<Format> to = settings.to;
    // Standard output has no extension to tell the format, so it needs --to.
    if (!to && output != STANDARD_STREAM) to = format_from_extension(output);
    if (!to) return usage_error(PROGRAM, "the format of '" + output + "' is not known: name it with --to");
    return converter.convert(inputs[0], output, *to);
  }
  // This and the check for standard input come before output_folder_ready, so that a command line
  // refused here does not leave a new folder behind.
  if (!settings.to) return usage_error(PROGRAM, "writing into a folder needs --to FORMAT");
  for (const std::string& input : inputs)
    if (input == STANDARD_STREAM) return usage_error(PROGRAM, "standard input has no name to write into a folder");
  int exit_code = 0;
  if (!output_folder_ready(folder, exit_code)) return exit_code;
  // Inputs of one stem and different names (kot.ans, kot.xb) keep their
  // whole names, so that no output takes the place of another: kot.ans.png.
  std::map<fs::path, std::set<fs::path>> names_of_stem;
  // Sets of names, not counts of inputs: a/kot.ans and b/kot.ans give the stem kot just one name.
  // Both then aim at kot.png, and the Converter refuses the second.
  for (const std::string& input : inputs) names_of_stem[fs::path(input).stem()].insert(fs::path(input).filename());
  for (const std::string& input : inputs) {
    fs::path name = fs::path(input).filename();
    // Drops the input's extension when its stem has one name only: kot.ans alone becomes kot, and
    // then kot.png.
    if (names_of_stem[name.stem()].size() == 1) name.replace_extension();
    fs::path output = fs::path(folder) / name;
    // Appended, not put in place of an extension: kot.v2.ans has become kot.v2 by now, and
    // replacing would cut it to kot.png instead of giving kot.v2.png.
    output += "." + std::string(format_name(*settings.to));
    int result = converter.convert(input, output.string(), *settings.to);
    // Keeps the first failure as the exit code while the remaining inputs are still converted.
    if (!exit_code) exit_code = result;
  }
  return exit_code;
}
