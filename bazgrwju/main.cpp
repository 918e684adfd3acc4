/*
 * Turns the command line into one SlideshowOptions and runs the slideshow on the terminal with it.
 * The option callbacks write into that object while parse_command_line runs, and refuse a value by
 * returning false. Conflicts between options are judged after parsing, and the operands are then
 * taken as one folder or as a list of files. The terminal is taken last, so a usage error is told
 * before it.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "command_line.h"
#include "picture.h"
#include "terminal_face.h"
#include "viewer.h"

namespace {

const ProgramDescription BAZGRWJU{
    "bazgrwju", VIEWER_VERSION,
    "Usage: bazgrwju [OPTION]... [FOLDER | PICTURE...]\n"
    "Show picture files as a slideshow: those of the current folder, or those\n"
    "of FOLDER and its art files (.ans, .asc, .xb, .bin), or the PICTURE files\n"
    "named, in the order given (art by its extension, any other name a picture).\n"
    "A key shows the next picture. Art fills the terminal, whatever its size,\n"
    "from its top left; a piece larger than that scrolls with the arrows, PgUp,\n"
    "PgDn, Home and End.\n"
    "\n"
    "  --sort ORDER     name (natural order: p2 before p10), time (oldest first)\n"
    "                   or none (the folder's own order; the default)\n"
    "  --delay SECONDS  show the next picture by itself after SECONDS (0.5, 2, ...,\n"
    "                   at most 86400, a day); a tall piece of art scrolls down to\n"
    "                   its end first\n"
    "  --loop           start again after the last picture without asking\n"
    "  --once           end after the last picture without asking, leaving it shown\n",
    TERMINAL_PROGRAM_HELP};

// Up to a day; longer would be no slideshow.
constexpr double LONGEST_DELAY_S = 86400;

// Accepts a text only if the whole of it is a number in range; a refused text leaves delay_us
// unchanged.
bool take_delay(const char* text, std::int64_t& delay_us) {
  char* end = nullptr;
  // strtod tells of overflow through errno and does not clear it on success, so an old value would
  // refuse a good number.
  errno = 0;
  double seconds = std::strtod(text, &end);
  // "2x" stops at the x and an empty text leaves end at its start; "nan" would pass both range
  // comparisons, so isfinite has to catch it.
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(seconds) || seconds <= 0 ||
      seconds > LONGEST_DELAY_S)
    return false;
  // 0.5 becomes 500000; 0.0000001 would round to 0 and is raised to 1, so an accepted delay stays
  // above 0.
  delay_us = std::max<std::int64_t>(1, std::llround(seconds * 1e6));
  return true;
}

bool take_order(const char* text, PictureOrder& order) {
  return take_choice<PictureOrder>(
      text, {{"none", PictureOrder::AS_LISTED}, {"name", PictureOrder::NAME}, {"time", PictureOrder::TIME}}, order);
}

}  // namespace

int main(int argc, char* argv[]) {
  SlideshowOptions slideshow;
  bool loop = false, once = false;
  CommandLine line = parse_command_line(
      argc, argv, BAZGRWJU,
      {{"sort", 0, "name, time or none", [&](const char* order) { return take_order(order, slideshow.order); }},
       {"delay", 0, "seconds, more than 0", [&](const char* delay) { return take_delay(delay, slideshow.delay_us); }},
       {"loop", 0, nullptr, [&](const char*) { return loop = true; }},
       {"once", 0, nullptr, [&](const char*) { return once = true; }},
       colours_option()});
  if (line.exit_code) return *line.exit_code;
  if (loop && once) return usage_error(BAZGRWJU, "--loop and --once exclude each other");
  if (loop) slideshow.after_last = AfterLastPicture::LOOP;
  if (once) slideshow.after_last = AfterLastPicture::END;
  // Only a lone operand can be the folder; with no operand at all, files stays empty and folder
  // keeps its default.
  if (line.operands.size() == 1 && is_folder(line.operands[0])) {
    slideshow.folder = line.operands[0];
    slideshow.art_in_folder = true;
  } else {
    slideshow.files = line.operands;
  }
  return run_on_terminal("bazgrwju", [&] { return run_slideshow(slideshow); });
}
