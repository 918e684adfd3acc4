// The editor's start-up, main menu, about box and sign-off.
#pragma once
#include <string>

#include "editor_state.h"
#include "picture.h"
#include "recovery.h"

constexpr const char* DEMO_PICTURE = "BAZGR.DMO";
constexpr const char* VERSION = "0.0.6.5";

// The demo picture: the one in the current folder, or else the copy installed
// with the program; when neither is there, the current folder's name, so that
// loading it reports it missing.
std::string demo_picture_path();
// Each shows the demo picture named demo; the menu's choices start the
// drawing on the document, a new one or one opened.
void show_demo(const std::string& demo, int delay);
void draw_version_stamp();
void main_menu(const std::string& demo, ArtPiece& document);
void about_box(const std::string& demo, ArtPiece& document);
void sign_off();

// The editor's run: its state, and what the run keeps beside it.
struct EditorRun {
  EditorState state;
  // The document holds a drawing that no file has: no way out of the program
  // may take it away.
  bool drawing_unsaved = false;
  // Read before the start: drawn on in place of the first menu.
  const Picture* picture_at_start = nullptr;
  // The demo picture, found as the run begins.
  std::string demo = demo_picture_path();
  RecoveryCopy recovery;

  bool holds_unsaved_drawing() const { return drawing_unsaved && state.picture_modified; }
};

int bazgr_main();
// The editor with a picture already read: after the start-up prompt it goes
// straight to drawing on it, as the menu's open choice would have. demo is
// the demo picture, as found before the program moved to the picture's folder.
int bazgr_open_main(const Picture& opened, const std::string& demo = demo_picture_path());
// The editor's whole run on a run record of the caller's, which can be read
// after it.
int run_editor(EditorRun& editor);
