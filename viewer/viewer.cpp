#include "viewer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "art_view.h"
#include "console.h"
#include "cp852.h"
#include "file_ops.h"
#include "picture.h"
#include "picture_document.h"
#include "picture_screen.h"
#include "picture_search.h"
#include "run_time_error.h"

std::int16_t picture_count = 0;

namespace {

struct SlidePicture {
  std::string shown_name;
  std::string path;
  timespec modified{};
  std::optional<Format> art;  // the format of an art file
};

SlidePicture in_folder(const std::string& folder, const FoundPicture& found) {
  std::string path = folder == "." ? found.name : folder + (folder.back() == '/' ? "" : "/") + found.name;
  return {found.name, path, found.modified, art_format(found.name)};
}

bool older(const SlidePicture& a, const SlidePicture& b) {
  return std::tie(a.modified.tv_sec, a.modified.tv_nsec) < std::tie(b.modified.tv_sec, b.modified.tv_nsec);
}

// The pictures of one pass. An unsorted folder is read as the pass goes, so
// that the first picture comes as fast from a folder of thousands as of one;
// a sorted one, one whose art stands for its pictures, or files given by
// name, are listed first.
class SlidePass {
 public:
  explicit SlidePass(const SlideshowOptions& options) : folder_(options.folder) {
    if (options.files.empty() && options.order == PictureOrder::AS_LISTED && !options.art_stands_for_its_picture) {
      search_.emplace(folder_, options.art_in_folder);
      return;
    }
    if (options.files.empty()) {
      PictureSearch search(folder_, options.art_in_folder);
      while (auto found = search.next()) listed_.push_back(in_folder(folder_, *found));
    } else {
      for (const std::string& file : options.files) {
        SlidePicture given{file, file, {}, art_format(file)};
        struct stat info;
        if (options.order == PictureOrder::TIME && file_ops.stat(file.c_str(), &info) == 0) given.modified = info.st_mtim;
        listed_.push_back(given);
      }
    }
    if (options.art_stands_for_its_picture) leave_out_pictures_of_art();
    auto by_name = [](const SlidePicture& a, const SlidePicture& b) { return natural_less(a.shown_name, b.shown_name); };
    if (options.order == PictureOrder::NAME) std::stable_sort(listed_.begin(), listed_.end(), by_name);
    if (options.order == PictureOrder::TIME) {
      std::stable_sort(listed_.begin(), listed_.end(), by_name);
      std::stable_sort(listed_.begin(), listed_.end(), older);
    }
  }

  std::optional<SlidePicture> next() {
    if (search_) {
      auto found = search_->next();
      if (!found) return std::nullopt;
      return in_folder(folder_, *found);
    }
    if (next_ == listed_.size()) return std::nullopt;
    return listed_[next_++];
  }

 private:
  void leave_out_pictures_of_art() {
    auto stem = [](const SlidePicture& slide) { return slide.shown_name.substr(0, slide.shown_name.rfind('.')); };
    std::set<std::string> art_stems;
    for (const SlidePicture& slide : listed_)
      if (slide.art) art_stems.insert(stem(slide));
    std::erase_if(listed_, [&](const SlidePicture& slide) { return !slide.art && art_stems.contains(stem(slide)); });
  }

  std::string folder_;
  std::optional<PictureSearch> search_;
  std::vector<SlidePicture> listed_;
  std::size_t next_ = 0;
};

// A name shown in code page 852, every byte as a glyph, as far as the panel
// reaches: a long one stops short of the frame.
void write_file_name(const std::string& name) {
  constexpr int PANEL_RIGHT = 24;
  for (char code : utf8_to_cp852(name)) {
    if (where_x() > PANEL_RIGHT) break;
    write_glyph(static_cast<std::uint8_t>(code));
  }
}

// The colour of a picture's name, picked for each.
int name_colour() { return 1 + random_below(14); }

// False when the picture is skipped: anything but an ordinary file (a FIFO,
// a device, a folder) is no picture, also when it took a listed file's place
// since the listing. Told by the one opening the picture is read through.
bool show_picture(const SlidePicture& slide) {
  OpenedPicture file = open_picture(slide.path);
  if (file.not_a_file) return false;
  use_whole_terminal(false);
  ++picture_count;
  draw_viewer_panel(slide.shown_name, picture_count, name_colour());
  Picture shown;
  load_opened_picture(file, slide.path, shown);
  render_picture(document_of_picture(shown), CANVAS_OFFSET, 0);
  return true;
}

// An art file as the viewer shows it, or why it shows none in its place;
// nothing when it is skipped as show_picture skips a picture.
std::optional<ShownArt> read_art_slide(const SlidePicture& slide) {
  LoadedArt loaded = load_art_piece(slide.path, *slide.art);
  if (!loaded.piece && loaded.failure.empty()) return std::nullopt;
  ++picture_count;
  if (!loaded.piece)
    return ShownArt{{}, {}, slide.shown_name, "", picture_count, name_colour(), utf8_to_cp852(loaded.failure)};
  Diagnostics unused;
  return ShownArt{art_cells(*loaded.piece, unused), {loaded.piece->code_page, loaded.piece->ice_colours},
                  slide.shown_name, loaded.piece->sauce.title, picture_count, name_colour(), ""};
}

// The key or the time that brings the next picture.
void wait_for_next(const SlideshowOptions& options) {
  if (options.delay_us > 0)
    read_key_within(options.delay_us);
  else
    read_key();
}

// The console's own mode: code page 852 and blink.
void use_own_screen_mode() {
  set_code_page(CodePage::CP852);
  set_ice_colours(false);
}

// The question stands over the last picture; an art piece, whose codes and
// colours mean other things in the console's own mode, is cleared first.
bool again() {
  use_whole_terminal(false);
  if (screen().mode() != ScreenMode{}) {
    use_own_screen_mode();
    clear_window();
  }
  return ask_yes_no({.x = 8, .y = 14, .text = "Powtarza\x86?", .colour = 15, .answer_x = 6, .answer_y = 16});
}

// Whether a pass that showed `shown` pictures is followed by another. A loop
// over none asks, since it would only spin.
bool pass_again(const SlideshowOptions& options, int shown) {
  if (options.after_last == AfterLastPicture::END) return false;
  if (options.after_last == AfterLastPicture::LOOP && shown > 0) return true;
  return again();
}

// Runs of digits compare as numbers, the rest by letter regardless of case;
// names equal so are told apart by their first difference in case or in
// leading zeros.
int natural_compare(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto run_end = [&](const std::string& s, std::size_t from) {
    while (from < s.size() && digit(s[from])) ++from;
    return from;
  };
  int tie = 0;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      std::size_t a_end = run_end(a, i), b_end = run_end(b, j);
      std::size_t a_start = i, b_start = j;
      while (a_start + 1 < a_end && a[a_start] == '0') ++a_start;
      while (b_start + 1 < b_end && b[b_start] == '0') ++b_start;
      if (a_end - a_start != b_end - b_start) return a_end - a_start < b_end - b_start ? -1 : 1;
      if (int by_value = a.compare(a_start, a_end - a_start, b, b_start, b_end - b_start)) return by_value;
      if (!tie && a_end - i != b_end - j) tie = a_end - i < b_end - j ? -1 : 1;
      i = a_end;
      j = b_end;
      continue;
    }
    unsigned char x = a[i], y = b[j];
    if (std::tolower(x) != std::tolower(y)) return std::tolower(x) < std::tolower(y) ? -1 : 1;
    if (!tie && x != y) tie = x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return tie;
}

}  // namespace

void draw_viewer_panel(const std::string& name, int number, int name_colour) {
  use_own_screen_mode();
  clear_window();
  draw_frame();
  write_at(5, 23, std::string("BAZGRWJU ") + VIEWER_VERSION);
  set_text_color(15);
  write_at(6, 2, "Nazwa pliku:");
  goto_xy(5, 4);
  write_number(number);
  write_char(16);
  write_char(' ');
  set_text_color(name_colour);
  write_file_name(name);
}

bool natural_less(const std::string& a, const std::string& b) { return natural_compare(a, b) < 0; }

int run_slideshow(const SlideshowOptions& options) {
  clear_window();
  randomize();
  int shown;
  do {
    picture_count = 0;
    shown = 0;
    SlidePass pass(options);
    for (auto slide = pass.next(); slide;) {
      std::optional<ShownArt> art;
      bool on_screen = slide->art ? (art = read_art_slide(*slide)).has_value() : show_picture(*slide);
      slide = pass.next();
      if (!on_screen) continue;
      ++shown;
      if (art)
        view_art_piece(*art, options.delay_us);
      else
        wait_for_next(options);
    }
  } while (pass_again(options, shown));
  return 0;
}

int bazgrwju_main() { return run_slideshow(SlideshowOptions{}); }

int bazgrwju_folder_main() {
  SlideshowOptions options;
  options.art_in_folder = true;
  options.art_stands_for_its_picture = true;
  return run_slideshow(options);
}
