// A piece of art as the art editor opens and keeps it: its file's name and
// the format the name's extension tells, and saving it there safely.
#pragma once
#include <string>

#include "art.h"
#include "art_edit.h"

constexpr ArtSize NEW_ART_SIZE{80, 25};
constexpr int ART_MOST_COLUMNS = 1000;

// A new piece of blank cells in code page 437 with a SAUCE record dated
// `date` ("CCYYMMDD").
ArtPiece new_art_piece(ArtSize size, std::string date);
// Today as SAUCE dates a record: "CCYYMMDD" in local time.
std::string sauce_date_today();

// The piece written in the format as bazgrconv writes it, its SAUCE record
// kept and its size brought up to date, to path as the picture file is
// written: never a half file, a file that may not be written not replaced.
// Returns 0, else what went wrong in a few words of Polish (UTF-8) for the
// status row.
struct ArtSaveResult {
  int error = 0;     // the program's error number, or ERROR_SHORT_WRITE for art the format can't hold
  std::string why;   // empty when saved
};
ArtSaveResult save_art_file(const std::string& path, Format format, const ArtPiece& piece);
