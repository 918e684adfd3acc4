#include "picture_search.h"

#include <sys/stat.h>

#include <cctype>

bool matches_picture_pattern(const std::string& name) {
  static constexpr char EXTENSION[] = ".rsn";
  constexpr std::size_t LENGTH = sizeof EXTENSION - 1;
  if (name.empty() || name[0] == '.' || name.size() <= LENGTH) return false;
  for (std::size_t i = 0; i < LENGTH; ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - LENGTH + i])) != EXTENSION[i])
      return false;
  return true;
}

PictureSearch::PictureSearch() : folder_(opendir(".")) {}

PictureSearch::~PictureSearch() {
  if (folder_) closedir(folder_);
}

std::optional<std::string> PictureSearch::next() {
  if (!folder_) return std::nullopt;
  while (dirent* entry = readdir(folder_)) {
    std::string name = entry->d_name;
    if (!matches_picture_pattern(name)) continue;
    struct stat info;
    if (stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return name;
  }
  return std::nullopt;
}
