// Art on the viewer's screen: a piece whole at its own size, without the
// picture's frame, its top left cell at the screen's, 80 x 24 cells of it at
// a time in its own code page and colours, and a line on row 25 with its
// number, its name and its SAUCE title. A piece larger than that scrolls with
// the arrows, PgUp, PgDn, Home and End, or by itself under --delay.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "art.h"
#include "text_cell.h"

constexpr int ART_VIEW_COLUMNS = 80;
constexpr int ART_VIEW_ROWS = 24;
constexpr int ART_LINE_ROW = 25;

// A piece as the viewer shows it.
struct ShownArt {
  CellGrid cells;   // in the piece's code page
  ScreenMode mode;  // its code page and iCE colours
  std::string name;   // the file's name as the folder or the command line gives it
  std::string title;  // the SAUCE title, in the piece's code page
  int number = 0;
  int name_colour = 15;
};

// Where the view stands: the piece's cell at the screen's top left, from 0.
struct ArtView {
  int left = 0, top = 0;
  bool operator==(const ArtView&) const = default;
};

// The piece of art in a file, as the viewer shows it: the file read whole,
// by the reader of format. Returns nothing for what is no ordinary file; a
// file that does not open or read, or that the reader refuses, ends the
// program with run_time_error.
std::optional<ArtPiece> load_art_piece(const std::string& path, Format format);

// The view and the line below it, in the piece's mode.
void show_art_piece(const ShownArt& art, const ArtView& view);
// Row 25: "N► name  title", and where the view stands in a piece larger
// than it (↔ columns, ↕ rows), cut to the line.
void draw_art_line(const ShownArt& art, const ArtView& view);

// The view after a scroll key (the scan code of an extended key), kept
// within the piece; nothing when the key does not scroll.
std::optional<ArtView> scrolled_view(const CellGrid& cells, const ArtView& view, int scan_code);
// Whether the piece is larger than the view.
bool art_scrolls(const CellGrid& cells);

// Looks a piece larger than the view over until a key, or under a delay the
// time, goes on to the next picture: the scroll keys move the view (an
// extended key is one key here), any other key goes on. Under a delay the
// view shows its top rows the delay, then moves down a row every 1/24 of it
// and shows the bottom rows the delay; a piece wider than the view goes on
// so a screen's width further right (the last time to its right edge), from
// the top again. A scroll key moves the view meanwhile.
void view_art_piece(const ShownArt& art, std::int64_t delay_us);
