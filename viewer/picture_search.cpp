#include "picture_search.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>

#include "file_ops.h"
#include "formats.h"
#include "run_time_error.h"

namespace {

// Whether the name ends in the extension (lower case, with its dot), in any
// case, after a stem that does not start with a dot.
bool has_extension(const std::string& name, std::string_view extension) {
  if (name.empty() || name[0] == '.' || name.size() <= extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[name.size() - extension.size() + i])) != extension[i])
      return false;
  return true;
}

}  // namespace

bool matches_picture_pattern(const std::string& name) { return has_extension(name, ".rsn"); }

std::optional<Format> art_format(const std::string& name) {
  std::optional<Format> format = format_from_extension(name);
  if (format == Format::ANSI || format == Format::XBIN || format == Format::BIN) return format;
  // ASCII art is text, which the ANSI reader takes as it is.
  if (has_extension(name.substr(name.find_last_of('/') + 1), ".asc")) return Format::ANSI;
  return std::nullopt;
}

namespace {

// Takes the cause from errno, so it must be called before anything else can overwrite it.
[[noreturn]] void folder_error(const std::string& folder) {
  run_time_error(error_number(errno, folder), error_place("find_pictures", folder));
}

}  // namespace

PictureSearch::PictureSearch(const std::string& folder, bool with_art)
    : folder_name_(folder), folder_(file_ops.opendir(folder.c_str())), with_art_(with_art) {
  if (!folder_) folder_error(folder_name_);
}

PictureSearch::~PictureSearch() { closedir(folder_); }

std::optional<FoundPicture> PictureSearch::next() {
  for (;;) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    dirent* entry = file_ops.readdir(folder_);
    if (!entry) {
      if (errno != 0) folder_error(folder_name_);
      return std::nullopt;
    }
    std::string name = entry->d_name;
    // art_format looks at the extension alone, so hidden names are ruled out here.
    bool art = with_art_ && !name.starts_with('.') && art_format(name);
    if (!matches_picture_pattern(name) && !art) continue;
    struct stat info;
    // Flags of 0 follow links, so a link counts as its target; an entry whose stat fails, such as
    // a dangling link, is skipped.
    if (file_ops.fstatat(dirfd(folder_), name.c_str(), &info, 0) == 0 && S_ISREG(info.st_mode))
      return FoundPicture{name, info.st_mtim};
  }
}
