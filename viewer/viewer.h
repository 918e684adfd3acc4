// The slideshow of the picture files of a folder, or of files named one by
// one; art files (.ans, .xb, .bin) among them are shown whole (art_view.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* VIEWER_VERSION = "0.0.1";

// The number of the picture on screen within the current pass, from 1.
extern std::int16_t picture_count;

// The viewer's screen before its picture is drawn: the frame, and the panel
// with the picture's number and its name in the given colour.
void draw_viewer_panel(const std::string& name, int number, int name_colour);

enum class PictureOrder {
  AS_LISTED,  // the folder's own order, or the order the files were given
  NAME,       // natural order of the names: p2 before p10
  TIME,       // oldest modification first
};

enum class AfterLastPicture { ASK, LOOP, END };

struct SlideshowOptions {
  std::string folder = ".";
  // The folder's art files are shown too, among its pictures in the same
  // order, as when the folder is named on the command line.
  bool art_in_folder = false;
  // A picture with an art file of its own stem beside it is left out, and the
  // art shown whole in its place: the page keeps an uploaded piece both as it
  // is and as the picture made of it.
  bool art_stands_for_its_picture = false;
  // When not empty, these files are shown, named as given, in place of the folder's.
  std::vector<std::string> files;
  PictureOrder order = PictureOrder::AS_LISTED;
  // How long each picture stays before the next comes by itself; 0 waits for a key.
  std::int64_t delay_us = 0;
  AfterLastPicture after_last = AfterLastPicture::ASK;
};

// True when a's name comes before b's in natural order: runs of digits
// compare as numbers, the rest by letter regardless of case.
bool natural_less(const std::string& a, const std::string& b);

int run_slideshow(const SlideshowOptions& options);
// The slideshow of the current folder as it was always started.
int bazgrwju_main();
// The slideshow of the current folder as the page shows it: its pictures and
// its art, as when the folder is named, each uploaded piece once, as art.
int bazgrwju_folder_main();
