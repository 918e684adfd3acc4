// The picture files of a folder, one at a time, in the order the folder
// lists them: ordinary files (or links to them) whose name ends in ".rsn" in
// any case, and where asked art files (".ans", ".xb", ".bin"), hidden ones
// (a leading ".") left out. The folder is read as the search goes, never all
// at once.
#pragma once
#include <dirent.h>
#include <time.h>

#include <optional>
#include <string>

#include "art.h"

struct FoundPicture {
  std::string name;  // as the folder holds it
  timespec modified;
};

class PictureSearch {
 public:
  // A folder that cannot be opened or read ends the program with its error.
  explicit PictureSearch(const std::string& folder = ".", bool with_art = false);
  ~PictureSearch();
  PictureSearch(const PictureSearch&) = delete;
  PictureSearch& operator=(const PictureSearch&) = delete;
  // The next matching file, or none at the end.
  std::optional<FoundPicture> next();

 private:
  std::string folder_name_;
  DIR* folder_;
  bool with_art_;
};

bool matches_picture_pattern(const std::string& name);
// The format of an art file by its name's extension in any case: ANSI for
// ".ans" and for ASCII art's ".asc", XBIN for ".xb", BIN for ".bin"; nothing
// for the rest.
std::optional<Format> art_format(const std::string& name);
