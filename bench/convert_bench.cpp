// Speed of bazgrconv over the gallery and 1,000 generated pictures, one
// program run a picture, beside ansilove doing its part of the same work when
// it is installed. Prints rows of bench's table.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int GENERATED_PICTURES = 1000;
constexpr int RUNS = 3;

// Runs a program with its output thrown away; false when it fails.
bool run_quietly(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The median of the runs of every command, in seconds; ends the benchmark
// when one fails.
double seconds_for(const std::vector<std::vector<std::string>>& commands, int run_count = RUNS) {
  std::vector<double> runs;
  for (int run = 0; run < run_count; ++run) {
    auto start = Clock::now();
    for (const auto& command : commands)
      if (!run_quietly(command)) {
        std::fprintf(stderr, "convert_bench: %s failed on %s\n", command[0].c_str(), command.back().c_str());
        std::exit(1);
      }
    runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(runs.begin(), runs.end());
  return runs[run_count / 2];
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
    fs::path path = folder / ("p" + std::to_string(n) + ".rsn");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    pictures.push_back(path);
  }
}

fs::path with_extension(const fs::path& folder, const fs::path& picture, const char* extension) {
  return folder / picture.filename().replace_extension(extension);
}

bool installed(const char* program) { return run_quietly({"sh", "-c", std::string("command -v ") + program}); }

void row(const std::string& figure, double seconds, const std::string& reference, double reference_seconds) {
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: convert_bench BAZGRCONV PLAY_DIR\n");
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
    std::vector<std::vector<std::string>> commands;
    for (const fs::path& p : pictures)
      commands.push_back({bazgrconv, "--force", with_extension(in, p, from), with_extension(out, p, to)});
    return commands;
  };
  // What the reference renders comes from the converter, untimed.
  for (const char* format : {".xb", ".ans"}) seconds_for(ours(".rsn", format), 1);
  for (const fs::path& p : pictures)
    for (const char* format : {".xb", ".ans"}) fs::rename(with_extension(out, p, format), with_extension(in, p, format));

  const bool reference = installed("ansilove");
  auto ansilove = [&](const char* from) {
    std::vector<std::vector<std::string>> commands;
    for (const fs::path& p : pictures)
      commands.push_back({"ansilove", "-q", "-S", "-o", with_extension(out, p, ".png"), with_extension(in, p, from)});
    return reference ? seconds_for(commands) : 0.0;
  };
  const double ansilove_xb = ansilove(".xb"), ansilove_ans = ansilove(".ans");
  const std::string count = std::to_string(pictures.size()) + " pictures";
  row(count + " .rsn to PNG, bazgrconv", seconds_for(ours(".rsn", ".png")), "ansilove .xb to PNG", ansilove_xb);
  row(count + " .ans to PNG, bazgrconv", seconds_for(ours(".ans", ".png")), "ansilove .ans to PNG", ansilove_ans);
  row(count + " .rsn to .ans, bazgrconv", seconds_for(ours(".rsn", ".ans")), "ansilove .ans to PNG", ansilove_ans);
  fs::remove_all(work);
  return 0;
}
