// ANSI art: text with the cursor moves and colour sequences that DOS's ANSI.SYS
// understood, as the art programs write them.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "art_screen.h"
#include "formats.h"
#include "palette.h"
#include "sauce.h"

namespace {

constexpr std::uint8_t ESCAPE = 0x1B;
constexpr std::uint8_t END_OF_FILE = 0x1A;
constexpr long DEFAULT_COLUMNS = 80;
constexpr long MAX_COLUMNS = 4096;
// Rows far below the picture count no further; this keeps the arithmetic small.
constexpr long MAX_ROW = 1L << 30;
constexpr std::size_t MAX_SEQUENCE_BYTES = 256;
// Holding a parameter to 1048576 as its digits come keeps value * 10 + 9 near ten million, so a
// long run of digits can't overflow an int.
constexpr int MAX_PARAMETER = 1 << 20;
constexpr std::uint8_t DEFAULT_FOREGROUND = 0x07;
constexpr long TAB_STOP = 8;

// ANSI numbers red 1 and blue 4, the VGA the other way round; the swap is
// its own inverse.
int swap_red_blue(int n) { return (n & 2) | (n & 1) << 2 | (n & 4) >> 2; }

// The parameters of a control sequence, 0 where one is left out; those past
// the last that any sequence takes are dropped.
struct Parameters {
  static constexpr std::size_t MAX = 16;
  std::array<int, MAX> values{};
  std::size_t size = 0;
  void push_back(int value) {
    if (size < MAX) values[size++] = value;
  }
  // A 0 and a parameter left out both give the default, so ESC[C and ESC[0C each move one column.
  int at(std::size_t i, int missing) const { return i < size && values[i] != 0 ? values[i] : missing; }
};

class AnsiReader {
 public:
  explicit AnsiReader(long columns, bool ice_colours) : ice_colours_(ice_colours), screen_(columns) {}

  ArtPiece read(std::span<const std::uint8_t> data, Diagnostics& diagnostics) {
    const long columns = screen_.columns();
    for (std::size_t at = 0; at < data.size(); ++at) {
      std::uint8_t byte = data[at];
      if (byte == END_OF_FILE) break;
      if (byte == ESCAPE && at + 1 < data.size() && data[at + 1] == '[') {
        at = control_sequence(data, at);
      } else if (byte == '\r') {
        column_ = 0;
      } else if (byte == '\n') {
        column_ = 0;
        down(1);
      } else if (byte == '\t') {
        column_ = std::min(columns - 1, (column_ / TAB_STOP + 1) * TAB_STOP);
      } else if (byte != ESCAPE) {
        const ArtCell cell = art_cell(byte, attr(), ice_colours_);
        take_colours_of(cell);
        screen_.put(column_, row_, cell);
        if (++column_ == columns) {
          column_ = 0;
          down(1);
        }
      }
    }
    if (broken_)
      diagnostics.warn(std::to_string(broken_) + " escape sequences broken off" + first_broken_ + " left out");
    if (over_long_)
      diagnostics.warn(std::to_string(over_long_) + " escape sequences longer than " +
                       std::to_string(MAX_SEQUENCE_BYTES) + " bytes" + first_over_long_ + " left out");
    if (cut_off_at_)
      diagnostics.warn("escape sequence at byte " + std::to_string(*cut_off_at_) +
                       " cut off by the end of the file, left out");
    ArtPiece piece = std::move(screen_).piece("ANSI art", diagnostics);
    if (true_colour_ && palette_conflict_)
      diagnostics.warn("24-bit colours more than a palette of 16 holds: drawn in the colours of their 16-colour "
                       "sequences");
    if (true_colour_ && !palette_conflict_) {
      std::array<std::uint32_t, 16> palette = vga_palette();
      for (int colour = 0; colour < 16; ++colour) palette[colour] = palette_[colour].value_or(palette[colour]);
      if (palette != vga_palette()) piece.palette = palette;
    }
    return piece;
  }

 private:
  std::uint8_t attr() const {
    // Bold is bit 3 of the foreground: bold red on blue is 4 | 8 with 1 << 4, or 0x1C, and 0x9C
    // when blinking.
    int foreground = foreground_ | (bold_ ? 8 : 0), background = background_;
    if (inverse_) std::swap(foreground, background);
    return static_cast<std::uint8_t>(foreground | background << 4 | (blink_ ? 0x80 : 0));
  }

  // row_ is at most 1 << 30 and count at most MAX_PARAMETER, so the sum fits even a 32-bit long
  // before it is capped.
  void down(long count) { row_ = std::min(row_ + count, MAX_ROW); }

  // The colours of the pens by their 16-colour numbers, as the cells' numbers
  // show them with iCE colours.
  int pen_foreground() const { return foreground_ | (bold_ ? 8 : 0); }
  int pen_background() const { return background_ | (blink_ && ice_colours_ ? 8 : 0); }

  // A 24-bit colour of one of the 16: a piece's palette, as long as each of
  // the 16 is only ever one colour.
  void take_colour(int colour, std::uint32_t rgb) {
    if (palette_[colour] && *palette_[colour] != rgb) palette_conflict_ = true;
    palette_[colour] = rgb;
  }

  void take_colours_of(const ArtCell& cell) {
    const std::optional<std::uint32_t>& foreground = inverse_ ? background_rgb_ : foreground_rgb_;
    const std::optional<std::uint32_t>& background = inverse_ ? foreground_rgb_ : background_rgb_;
    take_colour(cell.foreground, foreground.value_or(vga_rgb(cell.foreground)));
    take_colour(cell.background, background.value_or(vga_rgb(cell.background)));
  }

  // ESC[0;R;G;Bt the background's, ESC[1;R;G;Bt the foreground's 24-bit
  // colour, after the 16-colour sequence that gives its number.
  void true_colour(const Parameters& p) {
    if (p.size != 4 || p.values[0] > 1) return;
    std::uint32_t rgb = 0;
    for (std::size_t k = 1; k < 4; ++k) rgb = rgb << 8 | static_cast<std::uint32_t>(std::min(p.values[k], 255));
    true_colour_ = true;
    if (p.values[0] == 1) {
      foreground_rgb_ = rgb;
      take_colour(pen_foreground(), rgb);
    } else {
      background_rgb_ = rgb;
      take_colour(pen_background(), rgb);
    }
  }

  // Reads the control sequence starting at the escape at start; returns where
  // it ends, or where a byte that has no place in it breaks it off. One that
  // runs on too long is left out to its end, one cut off by the end of the
  // file left out.
  std::size_t control_sequence(std::span<const std::uint8_t> data, std::size_t start) {
    Parameters parameters;
    int value = 0;
    bool private_mode = false;
    for (std::size_t at = start + 2; at < data.size(); ++at) {
      std::uint8_t byte = data[at];
      if (byte >= '0' && byte <= '9') {
        value = std::min(value * 10 + (byte - '0'), MAX_PARAMETER);
      } else if (byte == ';') {
        parameters.push_back(value);
        value = 0;
      } else if (byte >= 0x3C && byte <= 0x3F) {
        // Private sequences such as ESC[?7h are read to their end and not performed.
        private_mode = true;
      } else if (byte >= 0x20 && byte <= 0x2F) {
        // An intermediate byte: no sequence the art uses has one.
      } else if (byte >= 0x40 && byte <= 0x7E) {
        // The last parameter has no semicolon after it, so the final byte stores it. A bare ESC[m
        // thus gets one parameter of 0, which resets the colours.
        parameters.push_back(value);
        if (at - start > MAX_SEQUENCE_BYTES) {
          if (over_long_++ == 0) first_over_long_ = " (first at byte " + std::to_string(start) + ")";
        } else if (!private_mode) {
          perform(byte, parameters);
        }
        return at;
      } else {
        // Left out, and the byte that broke it read as itself.
        if (broken_++ == 0)
          first_broken_ = " (first at byte " + std::to_string(start) + ", by byte " + std::to_string(byte) + ")";
        // Stepping back one makes read's loop take the breaking byte afresh: a line feed here
        // still moves down, an END_OF_FILE still ends the art. As at is at least start + 2,
        // reading still goes forward.
        return at - 1;
      }
    }
    cut_off_at_ = start;
    return data.size();
  }

  void perform(std::uint8_t final_byte, const Parameters& p) {
    const long columns = screen_.columns();
    switch (final_byte) {
      case 'A': row_ = std::max(0L, row_ - p.at(0, 1)); break;
      case 'B': down(p.at(0, 1)); break;
      case 'C': column_ = std::min(columns - 1, column_ + p.at(0, 1)); break;
      case 'D': column_ = std::max(0L, column_ - p.at(0, 1)); break;
      case 'E':
        column_ = 0;
        down(p.at(0, 1));
        break;
      case 'G': column_ = std::min<long>(p.at(0, 1) - 1, columns - 1); break;
      case 'H':
      case 'f':
        row_ = std::min<long>(p.at(0, 1) - 1, MAX_ROW);
        column_ = std::min<long>(p.at(1, 1) - 1, columns - 1);
        break;
      case 's': saved_ = {column_, row_}; break;
      case 'u': column_ = saved_.first, row_ = saved_.second; break;
      case 'J':
        // What was drawn before is gone: the piece is what the file draws after.
        if (p.at(0, 0) == 2) {
          screen_.clear();
          column_ = row_ = 0;
        }
        break;
      case 'K':
        if (p.at(0, 0) == 0) screen_.erase(row_, column_, columns);
        if (p.at(0, 0) == 1) screen_.erase(row_, 0, column_ + 1);
        if (p.at(0, 0) == 2) screen_.erase(row_, 0, columns);
        break;
      case 'm': select_graphic_rendition(p); break;
      case 't': true_colour(p); break;
      default: break;
    }
  }

  void select_graphic_rendition(const Parameters& p) {
    for (std::size_t i = 0; i < p.size; ++i) {
      int v = p.values[i];
      // A colour given by its number is that colour, not a 24-bit one before it.
      if (v == 0 || v == 1 || v == 21 || v == 22 || (v >= 30 && v <= 39) || (v >= 90 && v <= 97))
        foreground_rgb_.reset();
      if (v == 0 || v == 5 || v == 6 || v == 25 || (v >= 40 && v <= 49) || (v >= 100 && v <= 107))
        background_rgb_.reset();
      if (v == 0) {
        foreground_ = DEFAULT_FOREGROUND, background_ = 0, bold_ = blink_ = inverse_ = false;
      } else if (v == 1) {
        bold_ = true;
      } else if (v == 5 || v == 6) {
        blink_ = true;
      } else if (v == 7) {
        inverse_ = true;
      } else if (v == 21 || v == 22) {
        bold_ = false;
      } else if (v == 25) {
        blink_ = false;
      } else if (v == 27) {
        inverse_ = false;
      } else if (v >= 30 && v <= 37) {
        foreground_ = swap_red_blue(v - 30);
      } else if (v == 39) {
        foreground_ = DEFAULT_FOREGROUND;
      } else if (v >= 40 && v <= 47) {
        background_ = swap_red_blue(v - 40);
      } else if (v == 49) {
        background_ = 0;
      } else if (v >= 90 && v <= 97) {
        foreground_ = swap_red_blue(v - 90), bold_ = true;
      } else if (v >= 100 && v <= 107) {
        background_ = swap_red_blue(v - 100), blink_ = true;
      } else if (v == 38 || v == 48) {
        int colour = -1;
        if (i + 2 < p.size && p.values[i + 1] == 5) {
          int number = std::min(p.values[i + 2], 255);
          colour = number < 16 ? swap_red_blue(number & 7) | (number & 8) : nearest_vga(xterm_256_rgb(number));
          i += 2;
        } else if (i + 4 < p.size && p.values[i + 1] == 2) {
          auto part = [&](std::size_t k) { return static_cast<std::uint32_t>(std::min(p.values[i + k], 255)); };
          colour = nearest_vga(part(2) << 16 | part(3) << 8 | part(4));
          i += 4;
        }
        if (colour >= 0 && v == 38) foreground_ = colour & 7, bold_ = colour > 7;
        if (colour >= 0 && v == 48) background_ = colour & 7, blink_ = colour > 7;
      }
    }
  }

  bool ice_colours_;
  ArtScreen screen_;
  long column_ = 0, row_ = 0;
  std::pair<long, long> saved_{0, 0};
  int foreground_ = DEFAULT_FOREGROUND, background_ = 0;
  bool bold_ = false, blink_ = false, inverse_ = false;
  std::optional<std::uint32_t> foreground_rgb_, background_rgb_;
  std::array<std::optional<std::uint32_t>, 16> palette_;
  bool true_colour_ = false, palette_conflict_ = false;
  long broken_ = 0, over_long_ = 0;
  std::string first_broken_, first_over_long_;
  std::optional<std::size_t> cut_off_at_;
};

// The SGR sequence that takes the state from attr `from` to `to` (blink and
// a bright foreground end only with a reset).
std::string sgr_between(std::optional<std::uint8_t> from, std::uint8_t to) {
  bool bold = to & 0x08, blink = to & 0x80;
  int foreground = to & 0x07, background = to >> 4 & 0x07;
  std::string parts;
  auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : ";") + part; };
  int had_foreground = from ? *from & 0x07 : -1, had_background = from ? *from >> 4 & 0x07 : -1;
  // The reset brings the reader to 7 on 0, and the rest is added from there: 0x0F to 0x14 gives
  // 0;31;44, 0x1F to 0x07 just 0.
  if (!from || (*from & 0x08 && !bold) || (*from & 0x80 && !blink)) {
    add("0");
    had_foreground = DEFAULT_FOREGROUND;
    had_background = 0;
    from = 0;
  }
  if (bold && !(*from & 0x08)) add("1");
  if (blink && !(*from & 0x80)) add("5");
  if (foreground != had_foreground) add(std::to_string(30 + swap_red_blue(foreground)));
  if (background != had_background) add(std::to_string(40 + swap_red_blue(background)));
  return parts.empty() ? "" : "\x1b[" + parts + "m";
}

// The 24-bit colour of a pen (0 the background, 1 the foreground), as the
// art programs write it after the 16-colour sequence.
std::string true_colour_sequence(int pen, std::uint32_t rgb) {
  return "\x1b[" + std::to_string(pen) + ";" + std::to_string(rgb >> 16) + ";" + std::to_string(rgb >> 8 & 0xFF) + ";" +
         std::to_string(rgb & 0xFF) + "t";
}

// A palette of the piece's own: first each colour that differs from the
// VGA's, given to its number on the foreground, so that a reader has the
// whole palette, then the colours of each cell after each 16-colour sequence.
std::string palette_sequences(const std::array<std::uint32_t, 16>& palette) {
  std::string text;
  for (int colour = 0; colour < 16; ++colour)
    if (palette[colour] != vga_rgb(colour))
      text += sgr_between(std::nullopt, static_cast<std::uint8_t>(colour)) + true_colour_sequence(1, palette[colour]);
  return text;
}

// The bytes AnsiReader::read doesn't print. The two must stay in step, or a written cell would be
// lost or move the cursor.
bool read_as_control(std::uint8_t code) {
  return code == '\t' || code == '\r' || code == '\n' || code == ESCAPE || code == END_OF_FILE;
}

}  // namespace

ArtPiece read_ansi(std::span<const std::uint8_t> bytes, Diagnostics& diagnostics) {
  SaucedBytes file = split_sauce(bytes);
  long columns = DEFAULT_COLUMNS;
  std::string font;
  // The record's width, font and flags count only when it is of character art; else the art is
  // read at 80 columns in code page 437.
  bool character = file.sauce && file.sauce->data_type == SAUCE_CHARACTER;
  if (character) {
    if (file.sauce->width > MAX_COLUMNS)
      throw FormatError("SAUCE record claims " + std::to_string(file.sauce->width) + " columns, more than " +
                        std::to_string(MAX_COLUMNS));
    if (file.sauce->width > 0) columns = file.sauce->width;
    font = file.sauce->record.font;
  }
  CodePage code_page = code_page_of_font(font, diagnostics);
  bool ice_colours = character && (file.sauce->record.flags & SAUCE_ICE_COLOURS);
  ArtPiece piece = AnsiReader(columns, ice_colours).read(file.data, diagnostics);
  if (file.sauce) take_sauce(piece, *file.sauce);
  piece.code_page = code_page;
  piece.ice_colours = ice_colours;
  return piece;
}

std::vector<std::uint8_t> write_ansi(const ArtPiece& piece, Diagnostics& diagnostics) {
  if (piece.columns > MAX_COLUMNS)
    throw FormatError("ANSI art of " + std::to_string(piece.columns) + " columns: at most " +
                      std::to_string(MAX_COLUMNS) + " can be written");
  std::vector<std::uint8_t> codes = codes_in_code_page(piece, diagnostics);
  std::string text = piece.palette ? palette_sequences(*piece.palette) : "";
  std::optional<std::uint8_t> attr;
  int unwritable = 0;
  for (int row = 0; row < piece.rows; ++row) {
    // A row's blank end is left to the reader, which fills it the same; the
    // last row keeps a cell, so that the piece keeps its height.
    int length = piece.columns;
    while (length > 0 && piece.at(length - 1, row) == BLANK_ART_CELL) --length;
    if (row + 1 == piece.rows) length = std::max(length, 1);
    for (int column = 0; column < length; ++column) {
      const ArtCell& cell = piece.at(column, row);
      const std::string sgr = sgr_between(attr, art_attr(cell));
      text += sgr;
      if (piece.palette && !sgr.empty())
        text += true_colour_sequence(1, (*piece.palette)[cell.foreground]) +
                true_colour_sequence(0, (*piece.palette)[cell.background]);
      attr = art_attr(cell);
      std::uint8_t code = codes[cell.code];
      if (read_as_control(code)) ++unwritable;
      text += static_cast<char>(read_as_control(code) ? ' ' : code);
    }
    // A full row wraps by itself.
    if (length < piece.columns && row + 1 < piece.rows) text += "\r\n";
  }
  text += "\x1b[0m";
  if (unwritable)
    diagnostics.warn(std::to_string(unwritable) +
                     " cells of glyph 9, 10, 13, 26 or 27, which ANSI art reads as controls, written as spaces");
  std::vector<std::uint8_t> out(text.begin(), text.end());
  Sauce sauce{SAUCE_CHARACTER, SAUCE_ANSI, static_cast<std::uint16_t>(piece.columns),
              static_cast<std::uint16_t>(std::min(piece.rows, 65535)), piece.sauce};
  sauce.record.flags = sauce_flags_of(piece);
  sauce.record.font = sauce_font_of(piece);
  append_sauce(out, text.size(), sauce, diagnostics);
  return out;
}
