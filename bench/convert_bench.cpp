// Speed of bazgrconv over the gallery and 1,000 generated pictures, one
// program run a picture, and over whole pieces of art (the tests' tall and
// wide fixtures), beside ansilove doing its part of the same work when it is
// installed. Prints rows of bench's table.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "picture_codec.h"
#include "run_command.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int GENERATED_PICTURES = 1000;
// Each whole piece rendered this many times a pass.
constexpr int ART_RENDERS = 200;
constexpr int RUNS = 3;

using Commands = std::vector<std::vector<std::string>>;

// Seconds the command took; ends the benchmark when it fails.
double seconds_of(const std::vector<std::string>& command) {
  auto start = Clock::now();
  if (!run_quietly(command)) {
    std::fprintf(stderr, "convert_bench: %s failed on %s\n", command[0].c_str(), command.back().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Timing {
  double ours, reference;  // seconds for all the pictures, the median of the runs
};

// Each picture's two commands one after the other, so that the machine's
// other load falls on both alike.
Timing side_by_side(const Commands& ours, const Commands& reference) {
  std::vector<double> our_runs, reference_runs;
  for (int run = 0; run < RUNS; ++run) {
    double our_total = 0, reference_total = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      our_total += seconds_of(ours[i]);
      if (!reference.empty()) reference_total += seconds_of(reference[i]);
    }
    our_runs.push_back(our_total);
    reference_runs.push_back(reference_total);
  }
  return {median(our_runs), median(reference_runs)};
}

// Pictures of every colour, blinking ones among them, and the glyphs ANSI
// art is made of: blocks, shades, lines, letters.
void write_generated_pictures(const fs::path& folder, std::vector<fs::path>& pictures) {
  static constexpr std::uint16_t GLYPHS[] = {219, 220, 223, 221, 222, 176, 177, 178, 196, 179, 218, 191,
                                             192, 217, 205, 186, 'A', 'z', '0', ' ', 0xA5, 0xBE};
  std::mt19937 random(852);
  for (int n = 0; n < GENERATED_PICTURES; ++n) {
    Picture p;
    for (auto& column : p.cells)
      for (Cell& cell : column)
        cell = {static_cast<std::uint16_t>(random() % 32), GLYPHS[random() % std::size(GLYPHS)]};
    PictureBytes bytes = encode_picture(p);
    fs::path path = folder / std::to_string(n);
    path += ".rsn";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    pictures.push_back(path);
  }
}

fs::path with_extension(const fs::path& folder, const fs::path& picture, const char* extension) {
  return folder / picture.filename().replace_extension(extension);
}

bool installed(const char* program) { return run_quietly({"sh", "-c", std::string("command -v ") + program}); }

void row(const std::string& figure, const Timing& timing, const std::string& reference) {
  const double seconds = timing.ours, reference_seconds = timing.reference;
  char measured[64], reference_text[160], met[8] = "—";
  std::snprintf(measured, sizeof measured, "%.2f s", seconds);
  if (reference_seconds > 0) {
    std::snprintf(reference_text, sizeof reference_text, "%s %.2f s (ratio %.2f)", reference.c_str(),
                  reference_seconds, seconds / reference_seconds);
    std::snprintf(met, sizeof met, "%s", seconds <= reference_seconds ? "yes" : "no");
  } else {
    std::snprintf(reference_text, sizeof reference_text, "%s: not installed", reference.c_str());
  }
  std::printf("| %s | %s | %s | not slower | %s |\n", figure.c_str(), measured, reference_text, met);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: convert_bench BAZGRCONV PLAY_DIR ART_FIXTURES_DIR\n");
    return 2;
  }
  const std::string bazgrconv = fs::absolute(argv[1]);
  const fs::path work = fs::temp_directory_path() / ("bazgrconv-bench-" + std::to_string(getpid()));
  const fs::path in = work / "in", out = work / "out";
  fs::create_directories(in);
  fs::create_directories(out);
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(argv[2])) {
    if (entry.path().extension() != ".rsn" && entry.path().extension() != ".DMO") continue;
    fs::path copy = in / entry.path().filename();
    if (copy.extension() == ".DMO") copy.replace_extension(".rsn");
    fs::copy_file(entry.path(), copy);
    pictures.push_back(copy);
  }
  write_generated_pictures(in, pictures);
  std::fprintf(stderr, "converter: %zu pictures\n", pictures.size());

  auto ours = [&](const char* from, const char* to) {
    Commands commands;
    for (const fs::path& p : pictures)
      commands.push_back({bazgrconv, "--force", with_extension(in, p, from), with_extension(out, p, to)});
    return commands;
  };
  // What the reference renders comes from the converter, untimed.
  for (const char* format : {".xb", ".ans"})
    for (const auto& command : ours(".rsn", format)) seconds_of(command);
  for (const fs::path& p : pictures)
    for (const char* format : {".xb", ".ans"}) fs::rename(with_extension(out, p, format), with_extension(in, p, format));

  const bool reference = installed("ansilove");
  auto ansilove = [&](const char* from) {
    Commands commands;
    for (const fs::path& p : pictures)
      if (reference)
        commands.push_back({"ansilove", "-q", "-S", "-o", with_extension(out, p, ".ref.png"), with_extension(in, p, from)});
    return commands;
  };
  const std::string count = std::to_string(pictures.size()) + " pictures";
  row(count + " .rsn to PNG, bazgrconv", side_by_side(ours(".rsn", ".png"), ansilove(".xb")), "ansilove .xb to PNG");
  row(count + " .ans to PNG, bazgrconv", side_by_side(ours(".ans", ".png"), ansilove(".ans")), "ansilove .ans to PNG");
  row(count + " .rsn to .ans, bazgrconv", side_by_side(ours(".rsn", ".ans"), ansilove(".ans")), "ansilove .ans to PNG");
  // Whole pieces, at their own size, ansilove told to honour SAUCE as
  // bazgrconv does.
  for (const char* piece : {"tall.ans", "wide.bin"}) {
    const fs::path art = fs::path(argv[3]) / piece;
    Commands our_renders, reference_renders;
    for (int n = 0; n < ART_RENDERS; ++n) {
      our_renders.push_back({bazgrconv, "--force", art, out / (std::string(piece) + ".png")});
      if (reference) reference_renders.push_back({"ansilove", "-q", "-S", "-o", out / (std::string(piece) + ".ref.png"), art});
    }
    row(std::to_string(ART_RENDERS) + " renders of " + piece + " whole to PNG, bazgrconv",
        side_by_side(our_renders, reference_renders), std::string("ansilove -S ") + piece + " to PNG");
  }
  fs::remove_all(work);
  return 0;
}
