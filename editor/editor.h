// The editor's start-up, main menu, about box and sign-off.
#pragma once

constexpr const char* DEMO_PICTURE = "BAZGR.DMO";
constexpr const char* VERSION = "0.0.6.5";

void show_demo(int delay);
void draw_version_stamp();
void main_menu();
void about_box();
void sign_off();

int bazgr_main();
