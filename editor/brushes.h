// What a brush writes into each cell it covers: the pen itself, a shade a
// step darker or lighter, the pen's colours alone, or its character alone.
// Pure: nothing here knows the screen or the editor's state.
#pragma once
#include "art.h"

enum class BrushKind { PEN, SHADE, COLOURS, CHARACTER };
constexpr int BRUSH_KINDS = 4;

// The cell `cell` becomes under a brush of that kind with the pen `pen`.
// `back` is the right button's stroke: the shade a step lighter, every other
// brush a blank.
//  - PEN: the pen's character in its colours.
//  - SHADE: blank → ░ → ▒ → ▓ → █ in the pen's colours, █ staying; back the
//    other way to a blank of the pen's background, a blank staying. A cell
//    of another character counts as blank.
//  - COLOURS: the cell's character in the pen's colours; a blank of one
//    colour (a full block as its own ground) becomes a blank of the pen's
//    background.
//  - CHARACTER: the pen's character in the cell's colours; where the cell's
//    foreground is its background, which would hide the character, in the
//    pen's foreground.
ArtCell brushed(const ArtCell& cell, const ArtCell& pen, BrushKind kind, bool back);
