// The editor's drawing state, set afresh each time the drawing loop starts.
#pragma once
#include <cstdint>

extern std::int16_t cursor_x;        // screen column, 26-78
extern std::int16_t cursor_y;        // screen row, 2-23
extern std::int16_t current_brush;   // glyph written when painting
extern std::int16_t current_colour;  // colour written when painting
extern bool pen_down;                // whether moving paints
extern bool picture_modified;        // changed since the drawing loop started
