// Any name and bytes as the page takes in an upload or a share link's
// picture (the link's name with ".rsn", its inflated bytes): the file is a
// whole picture file, named as the list shows names, that reads back without
// a warning; or nothing, with the reason. A name without a readable
// format's extension is refused whatever the bytes.
//
// The first byte is the name's length; the name follows, then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "formats.h"
#include "page_files.h"
#include "picture_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t name_size = std::min<std::size_t>(data[0], size - 1);
  const std::string_view file_name(reinterpret_cast<const char*>(data + 1), name_size);
  const std::span<const std::uint8_t> bytes(data + 1 + name_size, size - 1 - name_size);
  const ImportedPicture imported = import_picture(file_name, bytes);
  const std::string name = picture_file_name(file_name);
  if (imported.name != name) std::abort();
  if (!name.empty()) {
    if (!name.ends_with(".rsn") || name.starts_with('.') || name.find('/') != std::string::npos) std::abort();
    for (char c : name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  const std::optional<Format> format = format_from_extension(file_name);
  if (!format || !format_readable(*format) || name.empty()) {
    if (!imported.bytes.empty() || imported.message.empty()) std::abort();
    return 0;
  }
  if (imported.bytes.empty()) {
    if (!imported.message.starts_with("nie wgrano")) std::abort();
    return 0;
  }
  if (imported.bytes.size() != PICTURE_FILE_BYTES) std::abort();
  Diagnostics diagnostics;
  read_rsn(imported.bytes, diagnostics);
  if (!diagnostics.warnings.empty()) std::abort();
  return 0;
}
