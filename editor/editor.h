// The editor's start-up, main menu, about box and sign-off.
#pragma once
#include <string>

#include "picture.h"

constexpr const char* DEMO_PICTURE = "BAZGR.DMO";
constexpr const char* VERSION = "0.0.6.5";

// The demo picture: the one in the current folder, or else the copy installed
// with the program; when neither is there, the current folder's name, so that
// loading it reports it missing.
std::string demo_picture_path();
void show_demo(int delay);
void draw_version_stamp();
void main_menu();
void about_box();
void sign_off();

// Writes the picture to a new file "odzysk.rsn" (or odzysk1.rsn, odzysk2.rsn,
// ...) in the current folder, else in $HOME, else in $TMPDIR or /tmp, and
// returns its whole path, or "" when none could be written.
std::string save_recovery_copy();
// Whether the picture holds a changed drawing that no file has: what a way
// out of the editor keeps in a recovery copy.
bool drawing_at_risk();

int bazgr_main();
// The editor with a picture already read: after the start-up prompt it goes
// straight to drawing on it, as the menu's open choice would have.
int bazgr_open_main(const Picture& opened);
