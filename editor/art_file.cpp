/*
 * Makes blank pieces dated for SAUCE and saves pieces to disk. Saving encodes the whole piece in
 * memory first and only then hands the bytes to replace_file_safely, so art the format can't hold
 * fails before the file is touched. Either failure comes back as a number with a few words for the
 * status row.
 */
#include "art_file.h"

#include <ctime>

#include "formats.h"
#include "run_time_error.h"
#include "safe_file.h"

namespace {

std::string why_not_written(int error) {
  switch (error) {
    case ERROR_ACCESS_DENIED: return "brak dost\u0119pu do pliku";
    case ERROR_PATH_NOT_FOUND: return "nie ma takiego folderu";
    case ERROR_FILE_NOT_FOUND: return "nie ma takiego pliku";
    default: return "b\u0142\u0105d zapisu " + std::to_string(error);
  }
}

}  // namespace

ArtPiece new_art_piece(ArtSize size, std::string date) {
  ArtPiece piece;
  piece.columns = size.columns;
  piece.rows = size.rows;
  // Widened before multiplying, so that the cell count is not worked out in int.
  piece.cells.assign(static_cast<std::size_t>(size.columns) * size.rows, BLANK_ART_CELL);
  piece.sauce.date = std::move(date);
  return piece;
}

std::string sauce_date_today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  return date;
}

ArtSaveResult save_art_file(const std::string& path, Format format, const ArtPiece& piece) {
  std::vector<std::uint8_t> bytes;
  try {
    Diagnostics unused;
    bytes = write_art(format, piece, unused);
  } catch (const FormatError& error) {
    return {ERROR_SHORT_WRITE, error.what()};
  }
  int error = replace_file_safely(path, bytes, WriteMode::REPLACE);
  if (error != 0) return {error, why_not_written(error)};
  return {};
}
