// The left panel of the editor's screen: title, legend and live indicators.
#pragma once

void draw_side_panel();
void erase_colour_markers();
void show_colour_marker(int colour);
void show_pen_indicator(bool pen_down);
