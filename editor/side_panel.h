// The left panel of the editor's screen: title, legend and live indicators.
#pragma once

// The colour a colour key selects, or -1 for a key that selects none.
int colour_of_key(int key);
// The key whose sign the panel shows at that screen cell, or -1.
int key_of_sign(int column, int row);

void draw_side_panel();
void erase_colour_markers();
void show_colour_marker(int colour);
void show_pen_indicator(bool pen_down);
