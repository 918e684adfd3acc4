// The converter program: pictures from the files of one format to another.
#pragma once
#include <string>

#include "picture.h"
#include "picture_screen.h"
#include "screen.h"
// The colour of the name in the viewer's panel, which the viewer picks at random.
constexpr int SHOWN_NAME_COLOUR = 11;

// The screen as the viewer shows the picture under that name, as the first of its pass.
Screen viewer_screen(const Picture& shown, const std::string& name);

int bazgrconv_main(int argc, char* argv[]);
