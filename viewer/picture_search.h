// The picture files of the current folder, one at a time, in the order the
// folder lists them: ordinary files (or links to them) whose name ends in
// ".rsn" in any case, hidden ones (a leading ".") left out.
#pragma once
#include <dirent.h>

#include <optional>
#include <string>

class PictureSearch {
 public:
  PictureSearch();
  ~PictureSearch();
  PictureSearch(const PictureSearch&) = delete;
  PictureSearch& operator=(const PictureSearch&) = delete;
  // The next matching name as the folder holds it, or none at the end.
  std::optional<std::string> next();

 private:
  DIR* folder_;
};

bool matches_picture_pattern(const std::string& name);
