#include "editor.h"

#include <unistd.h>

#include <csignal>
#include <utility>

#include "console.h"
#include "dialogs.h"
#include "drawing_loop.h"
#include "picture.h"
#include "picture_document.h"
#include "picture_screen.h"
#include "recovery.h"
#include "run_time_error.h"
#include "side_panel.h"

namespace {

// One line of the menu: the text, the key in its colour, the closing mark,
// then a line and the box's edge.
void menu_item(int x, int y, const char* text, const char* key, int key_colour, const char* close,
               std::uint8_t edge) {
  // The start columns are chosen so that the edge lands in column 78: 14 characters from 61 put
  // the key at 75, the closing mark at 76, the line at 77 and the edge at 78.
  write_at(x, y, text);
  set_text_color(key_colour);
  write_text(key);
  set_text_color(14);
  write_text(close);
  write_char(196);
  write_char(edge);
}

// Types a line one character at a time, as if by hand.
void type_slowly(const char* text) {
  for (; *text; ++text) {
    // Code page 852 letters lie above 127 and would be negative where char is signed; the cast
    // keeps them at 128-255.
    write_char(static_cast<std::uint8_t>(*text));
    delay_ms(random_below(180));
  }
}

void start_up(const std::string& demo) {
  set_text_background(0);
  clear_window();
  show_demo(demo, 1);
  draw_version_stamp();
  randomize();
  set_text_color(1 + random_below(15));
  goto_xy(21, where_y() - 1);
  write_text("Naci\x98nij dowolny klawisz aby kontynuowa\x86");
  read_key();
}

bool end_question() {
  return ask_yes_no({.x = 4, .y = 17, .text = "Zako\xE4" "czy\x86 program?", .colour = 15, .answer_x = 6, .answer_y = 18,
                     .beep = QuestionBeep::BEFORE_TEXT});
}

}  // namespace

std::string demo_picture_path() {
  if (access(DEMO_PICTURE, F_OK) == 0) return DEMO_PICTURE;
  char executable[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
  if (length <= 0) return DEMO_PICTURE;
  std::string folder(executable, static_cast<std::size_t>(length));
  // Cuts the program's name but keeps the slash: "/opt/bin/bazgr" becomes "/opt/bin/".
  folder.erase(folder.rfind('/') + 1);
  std::string installed = folder + INSTALLED_DATA_FROM_BIN + "/" + DEMO_PICTURE;
  return access(installed.c_str(), F_OK) == 0 ? installed : DEMO_PICTURE;
}

void show_demo(const std::string& demo, int delay) {
  Picture shown;
  load_picture(demo, shown);
  render_picture(document_of_picture(shown), DEMO_OFFSET, delay);
}

void draw_version_stamp() {
  // The cursor is put back afterwards because start_up places its prompt relative to it. The text
  // colour stays black, so callers must set their own before writing.
  int x = where_x(), y = where_y();
  set_text_color(0);
  set_text_background(14);
  write_at(54, 20, VERSION);
  set_text_background(0);
  goto_xy(x, y);
}

namespace {

void show_opened_picture(const ArtPiece& document) {
  set_text_background(0);
  clear_window();
  draw_frame();
  draw_side_panel();
  render_picture(document, CANVAS_OFFSET, 0);
}

}  // namespace

void main_menu(const std::string& demo, ArtPiece& document) {
  set_text_color(14);
  goto_xy(62, 4);
  write_run(7, 196);
  write_at(67, 4, "(M E N U)");
  write_run(2, 196);
  write_char(191);
  for (int row : {5, 6}) {
    goto_xy(78, row);
    write_char(179);
  }
  menu_item(61, 7, "Nowy Rysunek (", "1", 13, ")", 180);
  menu_item(59, 8, "Otw\xA2rz Rysunek (", "2", 11, ")", 180);
  menu_item(66, 9, "Wyjd\xAB [", "ESC", 12, "]", 217);
  goto_xy(1, 1);
  for (;;) {
    switch (read_key()) {
      case '1':
        document = cleared_document();
        clear_window();
        draw_frame();
        draw_side_panel();
        return;
      case '2':
        document = cleared_document();
        open_dialog(document);
        show_opened_picture(document);
        return;
      case '6':
        about_box(demo, document);
        return;
      case 27:
        sign_off();
        throw ProgramExit(0);
    }
  }
}

void about_box(const std::string& demo, ArtPiece& document) {
  for (int i = 1; i <= 5; ++i) {
    set_window(15, 13 - i, 58, 13 + i);
    set_text_background(15);
    clear_window();
    sound_on(231 * i);
    delay_ms(100);
  }
  sound_off();
  set_text_color(0);
  draw_dialog_box(SMILE_CORNERS);
  write_at(12, 2, std::string("   BAZGR ") + VERSION);
  write_at(8, 4, "Dru\xBEyna ");
  set_text_color(12);
  write_text("Kleks");
  set_text_color(0);
  write_text(" Bazgrowa");
  write_at(20, 5, "bazgr.example.org");
  write_at(7, 7, "Dzi\xA9ki za wsp\xA2lne bazgranie!");
  write_at(8, 10, "ENTER - dalej / ESC - zako\xE4" "cz");
  goto_xy(8, 10);
  while (!key_pressed()) {
  }
  set_window(1, 1, 80, 25);
  set_text_background(0);
  clear_window();
  show_demo(demo, 0);
  draw_version_stamp();
  // The menu again, called from within: the key left waiting acts there, and
  // each visit is one call deeper until a choice other than 6 is made, a few
  // frames for each box a user can open by hand.
  main_menu(demo, document);
}

void sign_off() {
  set_text_color(12);
  set_text_background(0);
  goto_xy(4, 21);
  randomize();
  type_slowly("Dzi\xA9kujemy za wsp\xA2lne bazgranie. Do zobaczenia!");
  delay_ms(1500);
  write_at(7, 23, "Z \x03 od dru\xBEyny BAZGR");
  delay_ms(180);
}

namespace {

int draw_until_the_end(EditorRun& editor) {
  ArtPiece& document = editor.state.document;
  document = cleared_document();
  start_up(editor.demo);
  for (;;) {
    if (editor.picture_at_start) {
      document = document_of_picture(*std::exchange(editor.picture_at_start, nullptr));
      show_opened_picture(document);
    } else {
      set_text_background(0);
      clear_window();
      show_demo(editor.demo, 0);
      draw_version_stamp();
      main_menu(editor.demo, document);
    }
    editor.drawing_unsaved = true;
    start_timed_recovery(editor.recovery, document, [&editor] { return editor.holds_unsaved_drawing(); });
    drawing_loop(editor.state);
    if (editor.state.picture_modified) save_dialog(editor.recovery, document);
    // Saved, declined, undone or left in its copy: no way out takes the
    // drawing to a copy any more, and a copy of the run's own is needed no more.
    editor.drawing_unsaved = false;
    stop_timed_recovery();
    editor.recovery.remove();
    if (end_question()) break;
  }
  sign_off();
  set_text_color(0);
  clear_window();
  show_demo(editor.demo, 0);
  delay_ms(650);
  return 0;
}

}  // namespace

int run_editor(EditorRun& editor) {
  editor.recovery = RecoveryCopy{};
  try {
    return draw_until_the_end(editor);
  } catch (ProgramExit& exit) {
    // A signal, Ctrl-Break or any other way out in the middle of a drawing.
    if (editor.holds_unsaved_drawing()) {
      std::string path = editor.recovery.save(editor.state.document);
      exit.notice = path.empty() ? NOT_KEPT_NOTICE : KEPT_NOTICE + shown_name(path);
    }
    stop_timed_recovery();
    throw;
  }
}

int bazgr_main() {
  EditorRun editor;
  return run_editor(editor);
}

int bazgr_open_main(const Picture& opened, const std::string& demo) {
  EditorRun editor;
  editor.picture_at_start = &opened;
  editor.demo = demo;
  return run_editor(editor);
}
