/*
 * Finds a font from what the user typed and reads it into memory. A name is tried first as a
 * TheDraw file, perhaps with a font number, then as a path to a FIGlet or TOIlet file, and only
 * then as a bare name in the system's folders. Failures come back as a reason in `why`, and a
 * FormatError thrown by the font readers is turned into one as well.
 */
#include "letter_font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "safe_file.h"

namespace {

// Where Debian's figlet and toilet-fonts put their fonts, and a local one.
constexpr const char* FONT_FOLDERS[] = {"/usr/share/figlet", "/usr/local/share/figlet"};
constexpr const char* FONT_EXTENSIONS[] = {".flf", ".tlf"};

// Only `text` is folded, so `end` must be given in lower case. The size is compared first because
// the iterator arithmetic would otherwise step before the start of `text`.
bool ends_with_folded(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// A regular file's bytes; nothing for one that is missing, no regular file
// or too large, the reason in why.
std::optional<std::vector<std::uint8_t>> file_bytes(const std::string& path, std::string& why) {
  // Non-blocking, so that a FIFO named by mistake cannot hold the editor.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = "nie ma pliku " + path;
    return std::nullopt;
  }
  struct stat status{};
  std::optional<std::vector<std::uint8_t>> bytes;
  // Asks about the open descriptor, not the path, so the file checked is the very one read. A
  // directory can be opened for reading too and is turned away here.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    why = path + " nie jest plikiem";
  } else if (WholeFile file = read_whole_file(fd); !file.read()) {
    why = file.too_large ? path + " jest za du\u017cy" : "nie uda\u0142o si\u0119 przeczyta\u0107 " + path;
  } else {
    bytes = std::move(file.bytes);
  }
  close(fd);
  return bytes;
}

// "fonts.tdf#3": the path and the font's number from 1; 1 where none is named.
struct TheDrawName {
  std::string path;
  int number = 1;
};

// A whole name ending in .tdf is taken first, so a '#' inside such a file name is no font number.
// Otherwise "fonts.tdf#3" splits at the last '#' into "fonts.tdf" and 3. Nothing returned means
// only that the name is looked up in the other ways.
std::optional<TheDrawName> thedraw_name(const std::string& name) {
  if (ends_with_folded(name, ".tdf")) return TheDrawName{name};
  const std::size_t hash = name.rfind('#');
  if (hash == std::string::npos || !ends_with_folded(name.substr(0, hash), ".tdf")) return std::nullopt;
  int number = 0;
  const char* first = name.data() + hash + 1;
  const char* last = name.data() + name.size();
  auto [end, error] = std::from_chars(first, last, number);
  // from_chars stops at the first character that is no digit, so "2x" is caught by `end != last`;
  // an empty or overflowing number is caught by `error`.
  if (error != std::errc() || end != last || number < 1) return std::nullopt;
  return TheDrawName{name.substr(0, hash), number};
}

LetterFontFound thedraw_font(const TheDrawName& name) {
  LetterFontFound found;
  std::optional<std::vector<std::uint8_t>> bytes = file_bytes(name.path, found.why);
  if (!bytes) return found;
  std::vector<LetterFont> fonts = read_thedraw_fonts(*bytes);
  // The number is at least 1, so the cast and the `number - 1` below cannot wrap. A file with no
  // fonts fails here even for number 1.
  if (static_cast<std::size_t>(name.number) > fonts.size()) {
    found.why = name.path + " ma czcionek: " + std::to_string(fonts.size());
    return found;
  }
  found.font = std::move(fonts[static_cast<std::size_t>(name.number - 1)]);
  return found;
}

LetterFontFound figlet_font(const std::string& path, CodePage code_page) {
  LetterFontFound found;
  if (std::optional<std::vector<std::uint8_t>> bytes = file_bytes(path, found.why)) {
    found.font = read_figlet_font(*bytes, code_page);
  }
  return found;
}

// "my.flf" counts as a path even without a slash and is opened relative to the current folder.
bool names_a_path(const std::string& name) {
  return name.find('/') != std::string::npos ||
         std::any_of(std::begin(FONT_EXTENSIONS), std::end(FONT_EXTENSIONS),
                     [&name](const char* extension) { return ends_with_folded(name, extension); });
}

}  // namespace

namespace {

LetterFontFound found_by_name(const std::string& name, CodePage code_page) {
  try {
    if (std::optional<TheDrawName> thedraw = thedraw_name(name)) return thedraw_font(*thedraw);
    if (names_a_path(name)) return figlet_font(name, code_page);
    for (const char* folder : FONT_FOLDERS)
      for (const char* extension : FONT_EXTENSIONS) {
        const std::string path = std::string(folder) + "/" + name + extension;
        // The first file that exists ends the search, .flf before .tlf within a folder. If it
        // can't be read, its own reason is returned and no later folder is tried.
        if (access(path.c_str(), F_OK) == 0) return figlet_font(path, code_page);
      }
  } catch (const FormatError& error) {
    return {std::nullopt, name + ": " + error.what()};
  }
  return {std::nullopt, "nie ma czcionki " + name};
}

}  // namespace

LetterFontFound find_letter_font(const std::string& name, CodePage code_page) {
  // An empty name would otherwise be looked for as "/usr/share/figlet/.flf".
  if (name.empty()) return {std::nullopt, "nie podano czcionki"};
  LetterFontFound found = found_by_name(name, code_page);
  // Named as it was asked for, so that the name chooses it again.
  if (found.font) found.font->name = name;
  return found;
}
