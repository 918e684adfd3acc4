// The pictures the page hands out and takes in: a picture file as the image
// the converter's renderer draws of it, and uploaded files of the readable
// formats as picture files.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats.h"

// The image of a picture file, as bazgrconv draws it: one VGA colour number a
// pixel, picture_image_width() by picture_image_height(). A FormatError for
// bytes that are no picture.
std::vector<std::uint8_t> picture_image(std::span<const std::uint8_t> picture_file);
int picture_image_width();
int picture_image_height();

struct ImportedPicture {
  std::string name;                 // the picture file's name: the stem and ".rsn"
  std::vector<std::uint8_t> bytes;  // the picture file, empty when refused
  std::string message;              // in Polish: why it was refused, or what was changed
};

// The longest name of a file in the folder, as a terminal's file system allows.
constexpr std::size_t LONGEST_NAME_BYTES = 255;

// The name an uploaded file gets in the folder, one the list shows: its last
// path part without the dots it begins with, control characters as "_", and
// ".rsn" for its extension; "" when nothing is left of its stem.
std::string picture_file_name(std::string_view file_name);

// An uploaded file by the reader its extension names (.rsn, .ans, .xb, .bin);
// refused where its name in the folder would be longer than LONGEST_NAME_BYTES.
// The message is the page's own, in Polish; the reader's English words are
// left to bazgrconv.
ImportedPicture import_picture(std::string_view file_name, std::span<const std::uint8_t> bytes);

// The check of a picture shared as a link, which the link carries beside it:
// the CRC-32 of the name (UTF-8), a zero byte and the picture file, as eight
// lowercase hex digits. It tells a link changed or cut on its way; anyone
// who changes the picture on purpose can write its check too.
std::string link_checksum(std::string_view name, std::span<const std::uint8_t> picture_file);
