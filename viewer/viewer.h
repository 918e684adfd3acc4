// The slideshow of every picture file in the current folder.
#pragma once
#include <cstdint>
#include <string>

// The number of the picture on screen within the current pass, from 1.
extern std::int16_t picture_count;

// The viewer's screen before its picture is drawn: the frame, and the panel
// with the picture's number and its name in the given colour.
void draw_viewer_panel(const std::string& name, int number, int name_colour);

int bazgrwju_main();
