#include "dialogs.h"

#include <cerrno>
#include <string>

#include "console.h"
#include "cp852.h"
#include "picture.h"
#include "picture_document.h"
#include "run_time_error.h"

namespace {

constexpr std::uint8_t ARROW = 26;  // →

// The file a typed name stands for: names are typed in code page 852 and
// kept on disk in UTF-8.
std::string picture_path(const std::string& typed_name) {
  return cp852_to_utf8(typed_name) + PICTURE_EXTENSION;
}

// Waits for a key, taking both codes of an extended one.
void wait_for_any_key() {
  // An extended key sends 0 and then its scan code; left unread, the second code would be waiting
  // for the next read.
  if (read_key() == 0) read_key();
}

// Why a save failed, from its errno, in a row of the save box.
const char* save_failure_reason(int cause) {
  switch (cause) {
    case EACCES:
    case EPERM:
      return "Brak prawa zapisu w tym miejscu.";
    case EROFS:
      return "Dysk jest tylko do odczytu.";
    case ENOSPC:
    case EDQUOT:
      return "Brak miejsca na dysku.";
    case EFBIG:
      return "Plik by\x88" "by za du\xBEy.";
    case ENOENT:
    case ENOTDIR:
      return "Nie ma takiego folderu.";
    case ENAMETOOLONG:
      return "Za d\x88uga nazwa.";
    case EISDIR:
      return "Pod t\xA5 nazw\xA5 jest folder.";
    case EINVAL:
    case ELOOP:
      return "To nie jest zwyk\x88y plik.";
    default:
      return "B\x88\xA5" "d zapisu na dysku.";
  }
}

// A path in the box's width of code page 852, its end kept where it is longer.
std::string box_path(const std::string& path) {
  constexpr std::size_t WIDTH = 39;
  std::string shown = utf8_to_cp852(shown_name(path));
  return shown.size() <= WIDTH ? shown : "..." + shown.substr(shown.size() - (WIDTH - 3));
}

// The name could not be saved: says why, and asks whether to try another
// name; the user who would not is sent to the drawing's recovery copy.
// True where the user leaves the dialog so.
bool save_failed(int cause, RecoveryCopy& recovery, const ArtPiece& document) {
  set_text_color(12);
  goto_xy(4, 6);
  beep();
  write_text("Nie mo\xBEna zapisa\x86 pliku!");
  write_at(4, 7, save_failure_reason(cause));
  set_text_color(7);
  write_at(4, 8, "Nazwa mo\xBE" "e mie\x86 folder, np. /tmp/kot");
  bool leaving = !ask_yes_no({.x = 4, .y = 9, .text = "Spr\xA2" "bowa\x86 innej nazwy?", .colour = 14,
                               .escape_means_no = true});
  goto_xy(3, 9);
  write_run(40, ' ');
  if (leaving) {
    std::string kept = recovery.save(document);
    set_text_color(14);
    if (kept.empty()) {
      write_at(4, 9, "Nie ma gdzie zachowa\x86 rysunku!");
      leaving = false;
    } else {
      write_at(4, 9, "Rysunek zosta\x88 w pliku odzysku:");
      write_at(4, 10, box_path(kept));
      recovery.keep();
    }
    wait_for_any_key();
  }
  for (int row = 6; row <= 10; ++row) {
    goto_xy(3, row);
    write_run(40, ' ');
  }
  return leaving;
}

}  // namespace

void grow_box(int left, int right, bool black_background) {
  for (int i = 1; i <= 5; ++i) {
    // Steps 1 to 5 span rows 12-14 up to 8-18. The last window stays set, so what callers write
    // next counts from its corner.
    set_window(left, 13 - i, right, 13 + i);
    if (black_background) set_text_background(0);
    clear_window();
    delay_ms(100);
  }
}

// The frame takes columns 2 to 43 (a corner, 40 line cells, a corner) and rows 1 to 11, which fits
// the 44-column windows opened for it.
void draw_dialog_box(const BoxCorners& corners) {
  auto side = [](int column) {
    for (int row = 2; row <= 10; ++row) {
      goto_xy(column, row);
      write_char(179);
    }
  };
  auto border = [](std::uint8_t left, std::uint8_t right) {
    write_char(left);
    write_run(40, 196);
    write_char(right);
  };
  side(43);
  goto_xy(2, 1);
  border(corners.top_left, corners.top_right);
  write_line();
  side(2);
  goto_xy(2, 11);
  border(corners.bottom_left, corners.bottom_right);
}

void open_dialog(ArtPiece& document) {
  grow_box(15, 58, true);
  for (;;) {
    clear_window();
    draw_dialog_box(LINE_CORNERS);
    write_at(8, 3, "Podaj nazw\xA9 pliku (np. bazgr1): ");
    write_line();
    goto_xy(13, 5);
    set_text_color(15);
    write_char(ARROW);
    goto_xy(15, 5);
    std::string name = read_line();
    Picture opened = picture_of_document(document);
    if (try_load_picture(picture_path(name), opened)) {
      document = document_of_picture(opened);
      break;
    }
    set_text_color(12);
    write_at(12, 8, "NIE MA TAKIEGO PLIKU!");
    write_line();
    beep();
    if (!ask_yes_no({.x = 10, .y = 9, .text = "Powtarza\x86?", .colour = 14, .escape_means_no = true})) break;
  }
  set_window(1, 1, 80, 25);
}

void save_dialog(RecoveryCopy& recovery, const ArtPiece& document) {
  if (!ask_yes_no({.x = 5, .y = 14, .text = "Zapisa\x86 rysunek?", .colour = 12, .answer_x = 6, .answer_y = 15,
                   .beep = QuestionBeep::AFTER_TEXT}))
    return;

  grow_box(29, 72, false);
  set_text_color(15);
  draw_dialog_box(LINE_CORNERS);
  write_at(10, 3, "Podaj nazw\xA9 pliku: ");
  write_line();
  std::string name;
  for (bool asked_name = false; !asked_name;) {
    goto_xy(15, 5);
    set_text_color(15);
    write_char(ARROW);
    for (bool entered = false; !entered;) {
      goto_xy(3, 6);
      write_run(40, ' ');
      goto_xy(17, 5);
      write_run(20, ' ');
      set_text_color(15);
      goto_xy(17, 5);
      name = read_line();
      entered = true;
      if (name_exists(picture_path(name))) {
        entered = ask_yes_no({.x = 4, .y = where_y(), .text = "Plik istnieje! Nadpisa\x86?", .colour = 12,
                              .beep = QuestionBeep::BEFORE_TEXT});
      }
    }
    goto_xy(3, 6);
    write_run(39, ' ');
    if (name.empty()) {
      set_text_color(12);
      goto_xy(17, 5);
      beep();
      write_text("Podaj nazwe!");
      delay_ms(311);
      goto_xy(17, 5);
      write_run(17, ' ');
      continue;
    }
    // A picture that cannot be written stays in memory until the user
    // writes it elsewhere or leaves it in its recovery copy.
    if (save_picture(cp852_to_utf8(name), picture_of_document(document)) != 0) {
      if (!save_failed(errno, recovery, document)) continue;
      set_window(1, 1, 80, 25);
      return;
    }
    recovery.remove(picture_path(name));
    asked_name = true;
  }
  write_at(8, 7, "Plik zapisano jako: ");
  set_text_color(1 + random_below(14));
  write_text(name);
  write_text(PICTURE_EXTENSION);
  delay_ms(500);
  set_window(1, 1, 80, 25);
}
