/*
 * Checks how the page shows, takes in and links picture files. picture_image must give the same
 * pixels as the converter, and link_checksum the same sum as zlib. Uploads go through
 * import_picture, which answers with a name, the picture's bytes and a Polish message, or with no
 * bytes when it refuses. The shared input is sample_picture(), which file_of() encodes into a
 * valid file that some tests then shorten or lengthen.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include "converter.h"
#include "page_files.h"
#include "picture_codec.h"
#include "vga_pixels.h"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> file_of(const Picture& p) {
  PictureBytes bytes = encode_picture(p);
  return {bytes.begin(), bytes.end()};
}

// Light red blocks, a blinking letter, a colour word with a high byte and the
// editor's blank elsewhere.
Picture sample_picture() {
  Picture p{};
  for (auto& column : p.cells)
    for (Cell& cell : column) cell = {CLEAR_COLOUR, CLEAR_GLYPH};
  // Positions start at 1, so (1, 1) and (53, 22) are opposite corners. The colours 16 + 14 and 256
  // + 9 lie outside 0 to 15 and must still come back unchanged, since the upload test compares
  // whole pictures.
  p.at(1, 1) = {12, 219};
  p.at(53, 22) = {12, 178};
  p.at(20, 10) = {16 + 14, 'A'};
  p.at(2, 1) = {256 + 9, 177};
  return p;
}

TEST(PageImage, IsTheConvertersImageOfThePicture) {
  Picture p = sample_picture();
  std::vector<std::uint8_t> image = picture_image(file_of(p));
  const Window& area = CANVAS;
  std::vector<std::uint8_t> converters = vga_pixels(
      cells_of_screen(viewer_screen(p, "obraz.rsn"), area),
      PngOptions{}, false);
  EXPECT_EQ(picture_image_width(), 53 * 8);
  EXPECT_EQ(picture_image_height(), 22 * 16);
  // One byte per pixel, holding a colour number: 424 * 352 = 149248 bytes.
  ASSERT_EQ(image.size(), static_cast<std::size_t>(picture_image_width() * picture_image_height()));
  EXPECT_EQ(image, converters);
  EXPECT_EQ(image[0], 12);  // the full block's top left pixel in light red
}

TEST(PageImage, RefusesWhatIsNoPicture) {
  std::vector<std::uint8_t> short_file = file_of(sample_picture());
  // A single missing byte is enough for a refusal, whereas an upload with a byte too many is
  // accepted with a message.
  short_file.pop_back();
  EXPECT_THROW(picture_image(short_file), FormatError);
  EXPECT_THROW(picture_image({}), FormatError);
}

struct UploadCase {
  const char* name;
  std::string file_name;
  std::vector<std::uint8_t> bytes;
  std::string picture_name;  // "" when refused
  std::string message;       // how the page's message begins; "" for none at all
};

// GoogleTest calls this when it reports a case, and so prints the name in place of the raw bytes.
void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

class Uploads : public ::testing::TestWithParam<UploadCase> {};

TEST_P(Uploads, BecomePictureFilesOrAreRefusedWithAReason) {
  const UploadCase& c = GetParam();
  ImportedPicture imported = import_picture(c.file_name, c.bytes);
  // Compared in full, because starts_with("") would accept any message.
  if (c.message.empty())
    EXPECT_EQ(imported.message, "");
  else
    EXPECT_TRUE(imported.message.starts_with(c.message)) << imported.message;
  if (c.picture_name.empty()) {
    EXPECT_TRUE(imported.bytes.empty());
    return;
  }
  EXPECT_EQ(imported.name, c.picture_name);
  // An accepted upload has the full picture file size whatever came in, be it three letters of
  // ANSI art or a file with a byte too many.
  ASSERT_EQ(imported.bytes.size(), static_cast<std::size_t>(PICTURE_FILE_BYTES)) << imported.message;
  Picture read{};
  decode_picture(imported.bytes, read);
  // The accepted .rsn cases carry sample_picture(), so its cells must survive the import
  // unchanged.
  if (c.file_name.ends_with(".rsn")) {
    EXPECT_EQ(read, sample_picture());
  }
}

std::vector<std::uint8_t> with_extra_byte() {
  std::vector<std::uint8_t> bytes = file_of(sample_picture());
  bytes.push_back(0);
  return bytes;
}

constexpr const char* REFUSED = "nie wgrano: ";

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The length limit counts the bytes of the final name with its extension: 251 + 4 = 255 passes,
// 252 + 4 = 256 does not, and 126 Polish letters of two bytes each plus 4 make 256 too. A path is
// cut to its last part at / or \, leading dots are dropped with a notice, and a control character
// turns into _ without one.
INSTANTIATE_TEST_SUITE_P(
    PageUploads, Uploads,
    ::testing::Values(
        UploadCase{"picture file as it is", "kot.rsn", file_of(sample_picture()), "kot.rsn", ""},
        UploadCase{"Polish name", "źdźbło.rsn", file_of(sample_picture()), "źdźbło.rsn", ""},
        UploadCase{"picture file with a byte too many", "duzy.rsn", with_extra_byte(), "duzy.rsn",
                   "wgrano jako duzy.rsn, ze zmianami ("},
        UploadCase{"ANSI art", "art.ans", bytes_of("\x1b[1;31mAB\x1b[0m\r\nC"), "art.rsn", ""},
        UploadCase{"ANSI art, capital extension", "ART.ANS", bytes_of("xyz"), "ART.rsn", ""},
        UploadCase{"a name climbing out of the folder", "../../x.rsn", file_of(sample_picture()), "x.rsn", ""},
        UploadCase{"a Windows path", "C:\\rysunki\\kot.rsn", file_of(sample_picture()), "kot.rsn", ""},
        UploadCase{"a hidden name", ".ukryty.rsn", file_of(sample_picture()), "ukryty.rsn",
                   "wgrano jako ukryty.rsn (bez kropek"},
        UploadCase{"a hidden name after a path", "a/..ukryty.ans", bytes_of("xyz"), "ukryty.rsn",
                   "wgrano jako ukryty.rsn (bez kropek"},
        UploadCase{"a control character", "ko\x01t.rsn", file_of(sample_picture()), "ko_t.rsn", ""},
        UploadCase{"nothing but dots before the extension", "...rsn", file_of(sample_picture()), "", REFUSED},
        UploadCase{"picture file too short", "maly.rsn", bytes_of("abc"), "", "nie wgrano: plik jest uszkodzony"},
        UploadCase{"XBin without its header", "zly.xb", bytes_of("XB"), "", "nie wgrano: plik jest uszkodzony"},
        UploadCase{"a name of 255 bytes", std::string(251, 'a') + ".ans", bytes_of("xyz"),
                   std::string(251, 'a') + ".rsn", ""},
        UploadCase{"a name of 256 bytes", std::string(252, 'a') + ".rsn", file_of(sample_picture()), "",
                   "nie wgrano: nazwa by\u0142aby d\u0142u\u017csza ni\u017c 255 bajt\u00f3w"},
        UploadCase{"130 Polish letters, 256 bytes", repeated("\u0105", 126) + ".rsn", file_of(sample_picture()), "",
                   "nie wgrano: nazwa"},
        UploadCase{"a PNG, written only", "obraz.png", bytes_of("\x89PNG"), "", "nie wgrano: to nie jest rysunek"},
        UploadCase{"no extension", "plik", bytes_of("abc"), "", "nie wgrano: to nie jest rysunek"}));

// The page speaks Polish: what a reader says of a file, in English, stays out
// of the page's messages.
TEST(PageUploads, SayWhatHappenedWithoutTheReadersEnglish) {
  struct Said {
    std::string file_name;
    std::vector<std::uint8_t> bytes;
  };
  for (const Said& c : {Said{"duzy.rsn", with_extra_byte()}, Said{"maly.rsn", bytes_of("abc")},
                        Said{"zly.xb", bytes_of("XB")}, Said{"szeroka.ans", bytes_of(std::string(200, 'x'))}}) {
    ImportedPicture imported = import_picture(c.file_name, c.bytes);
    // The same reading is done here directly, to collect the texts the page must not repeat.
    // Warnings gathered before an exception are kept, as diagnostics lives outside the try block.
    Diagnostics diagnostics;
    std::string readers;
    try {
      write_rsn(read_format(*format_from_extension(c.file_name), c.bytes, diagnostics), diagnostics);
    } catch (const FormatError& error) {
      readers = error.what();
    }
    // Without this check a file that the reader takes in silence would pass with nothing compared.
    ASSERT_FALSE(readers.empty() && diagnostics.warnings.empty()) << c.file_name << ": the reader says something";
    EXPECT_FALSE(imported.message.empty()) << c.file_name;
    // Searching for an empty string succeeds at 0, so an empty text would count as found.
    if (!readers.empty()) {
      EXPECT_EQ(imported.message.find(readers), std::string::npos) << imported.message;
    }
    for (const std::string& warning : diagnostics.warnings)
      EXPECT_EQ(imported.message.find(warning), std::string::npos) << imported.message;
  }
}

std::string zlib_crc_hex(std::string_view text) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08lx", crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  return hex;
}

TEST(PageLinks, CheckTheNameAndThePictureAsZlibsCrc) {
  std::vector<std::uint8_t> file = file_of(sample_picture());
  // The NUL is joined as a char, since a string literal converted to std::string would end at it.
  // It marks where the name stops: without it "ab" with "c" and "a" with "bc" would both be summed
  // as abc.
  std::string joined = std::string("kot") + '\0' + std::string(file.begin(), file.end());
  EXPECT_EQ(link_checksum("kot", file), zlib_crc_hex(joined));
  EXPECT_EQ(link_checksum("", bytes_of("123456789")), zlib_crc_hex(std::string(1, '\0') + "123456789"));
  // A changed byte, a changed name, and the name's end moved each tell.
  std::vector<std::uint8_t> changed = file;
  changed[100] ^= 1;
  EXPECT_NE(link_checksum("kot", changed), link_checksum("kot", file));
  EXPECT_NE(link_checksum("kos", file), link_checksum("kot", file));
  EXPECT_NE(link_checksum("ab", bytes_of("c")), link_checksum("a", bytes_of("bc")));
}

TEST(PageUploads, AnsiArtKeepsItsColoursAndLetters) {
  // Code 31 is red, which is 4 in the PC palette, and the 1 for bold adds 8, so both letters get
  // colour 12.
  ImportedPicture imported = import_picture("art.ans", bytes_of("\x1b[1;31mAB"));
  Picture read{};
  ASSERT_EQ(decode_picture(imported.bytes, read), static_cast<std::size_t>(PICTURE_RECORDS));
  EXPECT_EQ(read.at(1, 1), (Cell{12, 'A'}));
  EXPECT_EQ(read.at(2, 1), (Cell{12, 'B'}));
}

}  // namespace
