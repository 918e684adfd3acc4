// The slideshow of every picture file in the current folder.
#pragma once
#include <cstdint>

// The number of the picture on screen within the current pass, from 1.
extern std::int16_t picture_count;

int bazgrwju_main();
