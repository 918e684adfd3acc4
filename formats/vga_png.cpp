/*
 * Encodes colour numbers as a PNG of 16 palette colours, and blinking cells as an animated PNG of
 * two frames. Both public functions pass phases_png a function that draws either phase; it encodes
 * the bright one and, only if blink is asked for, the dark one too. libpng makes each phase a
 * complete PNG. animated then takes the two apart into chunks and joins them into one file, with
 * the bright image as the first frame.
 */
#include "vga_png.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>


namespace {

// libpng calls this many times for one image, so each call adds to what is there. The pointer is
// the vector given to png_set_write_fn.
void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector has nothing to flush, but with a null function libpng would use its own, which takes
// the pointer for a FILE.
void no_flush(png_structp) {}

using Palette = std::array<std::uint32_t, 16>;

// A 4-bit palette PNG. Only plain locals here, for libpng's longjmp.
bool encode_indexed(const std::uint8_t* pixels, int width, int height, const Palette& colours,
                    std::vector<std::uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call jumps back to setjmp, which then returns nonzero, so one
  // branch frees the structs for both kinds of failure.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, append_to_vector, no_flush);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int colour = 0; colour < 16; ++colour) {
    std::uint32_t rgb = colours[colour];
    // A colour is 0xRRGGBB: 0xAA5500 gives 0xAA, 0x55 and 0x00. The casts drop the higher bits.
    palette[colour] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, palette, 16);
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_write_info(png, info);
  // The rows come with one pixel a byte; this makes libpng pack two into each byte of the 4-bit
  // image. Colour numbers must therefore be below 16.
  png_set_packing(png);
  // Each row reads width bytes, so the buffer must hold width * height of them.
  for (int y = 0; y < height; ++y) png_write_row(png, pixels + static_cast<std::size_t>(y) * width);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> encoded(const std::vector<std::uint8_t>& pixels, int width, int height,
                                  const Palette& colours) {
  std::vector<std::uint8_t> out;
  if (!encode_indexed(pixels.data(), width, height, colours, out)) throw std::runtime_error("the PNG encoder failed");
  return out;
}

// An animated PNG is a PNG with frame-control chunks around its image data;
// libpng writes the image data of each phase, the chunks are put together here.
constexpr std::size_t SIGNATURE_BYTES = 8;

// Both members are views into the PNG taken apart, whose bytes must stay alive and unchanged while
// the chunk is used.
struct Chunk {
  std::string_view type;
  std::span<const std::uint8_t> data;
};

std::uint32_t big_endian(const std::uint8_t* bytes) {
  // Each byte is widened before its shift, since a byte of 0x80 or more shifted by 24 would
  // overflow an int.
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

std::vector<Chunk> chunks_of(std::span<const std::uint8_t> png) {
  std::vector<Chunk> chunks;
  // A chunk has 12 bytes besides its data: length, type and checksum, 4 each. IHDR with its 13
  // bytes of data starts at 8, so the next chunk is at 8 + 12 + 13 = 33. The lengths are taken as
  // they stand, which suits PNGs that come from encoded.
  for (std::size_t at = SIGNATURE_BYTES; at + 12 <= png.size();) {
    std::uint32_t length = big_endian(&png[at]);
    chunks.push_back({{reinterpret_cast<const char*>(&png[at + 4]), 4}, png.subspan(at + 8, length)});
    at += 12 + length;
  }
  return chunks;
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts after the length.
  std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, static_cast<std::uint32_t>(crc32(0, &out[start], static_cast<uInt>(out.size() - start))));
}

std::vector<std::uint8_t> frame_control(std::uint32_t sequence, int width, int height) {
  std::vector<std::uint8_t> data;
  // The two zeros are the frame's offset: both frames cover the whole image.
  for (std::uint32_t value : {sequence, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0u, 0u})
    put_u32(data, value);
  // The delay is a fraction of two 16-bit numbers, high byte first: 16 / 70 of a second, about
  // 0.23.
  for (int value : {BLINK_PHASE_NUMERATOR >> 8, BLINK_PHASE_NUMERATOR & 0xFF, BLINK_PHASE_DENOMINATOR >> 8,
                    BLINK_PHASE_DENOMINATOR & 0xFF, 0, 0})  // no disposal, source over nothing
    data.push_back(static_cast<std::uint8_t>(value));
  return data;
}

std::vector<std::uint8_t> animated(const std::vector<std::uint8_t>& bright, const std::vector<std::uint8_t>& dark,
                                   int width, int height) {
  std::vector<std::uint8_t> out(bright.begin(), bright.begin() + SIGNATURE_BYTES);
  // The fcTL and fdAT chunks share one count without gaps: 0 for the first frame's control, 1 for
  // the second's, then 2 and on for the dark data.
  std::uint32_t sequence = 0;
  bool frames_begun = false;
  for (const Chunk& chunk : chunks_of(bright)) {
    // acTL has to stand before the first IDAT, and an fcTL there makes the bright image the first
    // frame. libpng may split the data into several IDATs, hence the flag.
    if (chunk.type == "IDAT" && !frames_begun) {
      std::vector<std::uint8_t> two_frames_for_ever;
      put_u32(two_frames_for_ever, 2);
      // Zero plays means the animation repeats without end.
      put_u32(two_frames_for_ever, 0);
      put_chunk(out, "acTL", two_frames_for_ever);
      put_chunk(out, "fcTL", frame_control(sequence++, width, height));
      frames_begun = true;
    }
    if (chunk.type == "IEND") {
      put_chunk(out, "fcTL", frame_control(sequence++, width, height));
      for (const Chunk& dark_chunk : chunks_of(dark)) {
        // The dark PNG's header and palette are left out; the bright one's hold for both, as size
        // and colours are the same.
        if (dark_chunk.type != "IDAT") continue;
        std::vector<std::uint8_t> frame_data;
        // An fdAT is an IDAT's data with a sequence number in front. Programs that don't know
        // animated PNGs skip it and show the bright image.
        put_u32(frame_data, sequence++);
        frame_data.insert(frame_data.end(), dark_chunk.data.begin(), dark_chunk.data.end());
        put_chunk(out, "fdAT", frame_data);
      }
    }
    put_chunk(out, chunk.type, chunk.data);
  }
  return out;
}

// The PNG of the pixels of the bright phase, animated with the dark one's
// when blink is asked for.
template <class Pixels>
std::vector<std::uint8_t> phases_png(Pixels pixels, int width, int height, const Palette& colours,
                                     const PngOptions& options) {
  // Checked before anything is drawn, as the scale sets the size of the pixel buffers.
  if (options.scale < 1 || options.scale > MAX_PNG_SCALE) throw std::invalid_argument("PNG scale out of range");
  std::vector<std::uint8_t> bright = encoded(pixels(false), width, height, colours);
  if (!options.blink) return bright;
  return animated(bright, encoded(pixels(true), width, height, colours), width, height);
}

}  // namespace

std::vector<std::uint8_t> render_png(const CellGrid& cells, const PngOptions& options) {
  return phases_png([&](bool dark) { return vga_pixels(cells, options, dark); }, png_width(cells, options),
                    png_height(cells, options), vga_palette(), options);
}

std::vector<std::uint8_t> render_art_png(const ArtPiece& piece, const PngOptions& options) {
  const int width = art_png_width(piece, options), height = art_png_height(piece, options);
  // Multiplied as long, and tested before the pixels are allocated.
  if (static_cast<long>(width) * height > MAX_PNG_PIXELS)
    throw FormatError("PNG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
                      std::to_string(MAX_PNG_PIXELS) + " an image can have");
  return phases_png([&](bool dark) { return art_pixels(piece, options, dark); }, width, height,
                    piece.palette.value_or(vga_palette()), options);
}
