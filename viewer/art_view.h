// Art on the viewer's screen, which takes the terminal's whole size: a piece
// whole at its own size, without the picture's frame, its top left cell at
// the screen's, as much of it as the screen holds above its last row in its
// own code page and colours, and a line on the last row with its number, its
// name and its SAUCE title. A piece larger than that scrolls with the arrows,
// PgUp, PgDn, Home and End, or by itself under --delay.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "art.h"
#include "screen.h"
#include "text_cell.h"

// A piece as the viewer shows it.
struct ShownArt {
  CellGrid cells;   // in the piece's code page
  ScreenMode mode;  // its code page and iCE colours
  std::string name;   // the file's name as the folder or the command line gives it
  std::string title;  // the SAUCE title, in the piece's code page
  int number = 0;
  int name_colour = 15;
  // Why the file shows no piece, in code page 852, in place of the title.
  std::string failure;
};

// Where the view stands: the piece's cell at the screen's top left, from 0,
// and the cells of the piece it shows, all the screen's but the line's row.
struct ArtView {
  int left = 0, top = 0;
  int columns = SCREEN_COLUMNS, rows = SCREEN_ROWS - 1;
  bool operator==(const ArtView&) const = default;
};

// The view of a screen of that size at its top, within the piece.
ArtView art_view_on(const CellGrid& cells, ScreenSize screen, int left = 0, int top = 0);

// A piece read, or why none was: a file that does not open or read, or that
// the reader refuses, gives the reason in UTF-8; what is no ordinary file is
// neither, and is skipped.
struct LoadedArt {
  std::optional<ArtPiece> piece;
  std::string failure;
};

// The piece of art in a file, as the viewer shows it: the file read whole,
// by the reader of format.
LoadedArt load_art_piece(const std::string& path, Format format);

// The view and the line below it, in the piece's mode.
void show_art_piece(const ShownArt& art, const ArtView& view);
// The last row: "N► name  title" (or why the file shows nothing), and where
// the view stands in a piece larger than it (↔ columns, ↕ rows), cut to the line.
void draw_art_line(const ShownArt& art, const ArtView& view);

// The view after a scroll key (the scan code of an extended key), kept
// within the piece; nothing when the key does not scroll.
std::optional<ArtView> scrolled_view(const CellGrid& cells, const ArtView& view, int scan_code);
// Whether the piece is larger than the view.
bool art_scrolls(const CellGrid& cells, const ArtView& view);

// Shows the piece on the whole terminal and looks it over until a key, or
// under a delay the time, goes on to the next picture. An extended key is one
// key here: in a piece larger than the view the scroll keys move it, and any
// other key goes on. Under a delay the view shows its top rows the delay,
// then moves down a row every 1/24 of it and shows the bottom rows the delay;
// a piece wider than the view goes on so a screen's width further right (the
// last time to its right edge), from the top again. A scroll key moves the
// view meanwhile. A resize of the terminal shows the piece afresh at the new
// size, the view staying where it stood as far as the piece allows.
void view_art_piece(const ShownArt& art, std::int64_t delay_us);
