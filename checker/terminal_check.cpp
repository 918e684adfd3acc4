/*
 * Lets a user see how the terminal treats what the programs need of it: colours, glyph widths,
 * keys, mouse, clipboard and bell. check_terminal does this on screen in Polish. It loops over one
 * CheckState, redrawing the whole screen from it, reading one key or mouse code and letting on_key
 * or on_mouse update the state, until Esc comes twice. terminal_report gives the same facts as
 * English text and reads no input. Both rely on the glyph order of program_glyph_codes, since
 * widths are matched to glyphs by position alone.
 */
#include "terminal_check.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <optional>
#include <string_view>

#include "console.h"
#include "cp852.h"
#include "keys.h"

namespace {

// The programs' glyphs by kind, where the screen shows them.
struct GlyphGroup {
  // Turned into code page 852 when drawn, while codes below is already in it and goes out byte by
  // byte.
  std::string_view label;  // UTF-8
  // Built from a C string literal, so it ends at the first zero byte: code 0 cannot be listed
  // here.
  std::string_view codes;  // code page 852
  int x, y;
};

// The order of groups and of codes within them is the order of the widths everywhere in this code:
// program_glyph_codes flattens the table, and draw_glyphs walks it again with one running index. A
// glyph takes two cells on screen, itself and a blank, so the 15 codes of "ramki" starting at
// column 32 reach column 61.
constexpr GlyphGroup GLYPH_GROUPS[] = {
    {"bloki", "\xDB\xB0\xB1\xB2", 25, 7},
    {"znaki", "\x01\x03\x10\x18\x1A\x1B\x1E\x1F", 43, 7},
    {"ramki", "\xC9\xCB\xBB\xBA\xCD\xC8\xCA\xBC\xDA\xBF\xC0\xD9\xC4\xB3\xB4", 25, 8},
    {"litery", "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD", 25, 9}};
// Room for the longest label, the six letters of "litery", and a blank, so that the glyphs of the
// groups at x 25 line up in column 32.
constexpr int GLYPH_LABEL_WIDTH = 7;

// The Polish name is for the screen, the English one for the report; the index in COLOUR_NAMES is
// the colour's number.
struct ColourName {
  std::string_view polish, english;
};

// draw_colours writes the Polish names uncut from column 8, and the dividing line stands in column
// 23, so a name has 15 cells at most; "jasnopurpurowy" takes 14.
constexpr ColourName COLOUR_NAMES[16] = {{"czarny", "black"},
                                         {"niebieski", "blue"},
                                         {"zielony", "green"},
                                         {"turkusowy", "cyan"},
                                         {"czerwony", "red"},
                                         {"purpurowy", "magenta"},
                                         {"brązowy", "brown"},
                                         {"jasnoszary", "light grey"},
                                         {"ciemnoszary", "dark grey"},
                                         {"jasnoniebieski", "light blue"},
                                         {"jasnozielony", "light green"},
                                         {"jasnoturkusowy", "light cyan"},
                                         {"jasnoczerwony", "light red"},
                                         {"jasnopurpurowy", "light magenta"},
                                         {"żółty", "yellow"},
                                         {"biały", "white"}};

// The keys the programs need; Alt with a letter is any of them.
const std::vector<std::vector<int>> NEEDED_KEYS = {{0, 72}, {0, 80}, {0, 75}, {0, 77}, {27},   {13},
                                                   {8},     {0, 59}, {0, 65}, {0, 67}, {0, 68}};
// Stands in the list of missing keys for a whole class of keys. Like the names beside it, it must
// hold no blank, because draw_missing_keys wraps the list at blanks.
constexpr std::string_view ANY_ALT_LETTER = "Alt+litera";

constexpr int BELL_KEY = 'd';
// The rows 14 to 19; the missing keys start on row 20, so a larger number would run into them.
constexpr std::size_t KEY_ROWS = 6;
constexpr int RIGHT_X = 25;  // the right half: glyphs, keys, mouse, bell
// Counts column RIGHT_X itself, hence the + 1: on an 80-column screen, 80 - 25 + 1 = 56 cells.
constexpr int RIGHT_WIDTH = SCREEN_COLUMNS - RIGHT_X + 1;
// Facts start in columns 2 and 42, so 38 cells end at 39 and 79 and leave a gap between the two.
constexpr int FACT_WIDTH = 38;                            // each of two facts on a row
constexpr int MARKED_COLOUR = 14, MARKED_BACKGROUND = 4;  // yellow on red: what is wrong

// One row of the key list. Empty codes mean bytes that made no key; absent bytes mean a key for
// which no note was found, which is shown as "?" and is not the same as an empty string.
struct SeenKey {
  std::vector<int> codes;            // none for bytes that made no key
  std::optional<std::string> bytes;  // where the face noted them
};

// All that the screen is drawn from. The drawing functions only read it; on_key, on_mouse and
// their helpers change it between two redraws.
struct CheckState {
  TerminalFacts facts;
  std::vector<int> widths;     // of program_glyph_codes()
  std::deque<SeenKey> keys;    // the latest last
  std::deque<KeyBytes> noted;  // from the face, not yet matched with keys read
  // Counts into the codes of noted.front() only, so it has to go back to 0 whenever that note is
  // removed.
  std::size_t noted_used = 0;  // codes of the first note matched so far
  // Runs parallel to NEEDED_KEYS: entry i tells whether key i has come.
  std::vector<bool> needed_arrived = std::vector<bool>(NEEDED_KEYS.size());
  bool alt_letter_arrived = false;
  std::optional<MouseEvent> click;
  int bells = 0;
  // The last key was a first Esc, so another Esc ends the check.
  bool escape_once = false;
  bool ended = false;
};

std::string cp852(std::string_view utf8) { return utf8_to_cp852(utf8); }

// The name of a key read (one code, or 0 and a scan code); "?" for a scan
// code no key gives.
std::string name_of(const std::vector<int>& codes) {
  // Reads codes[0] without asking, so codes must not be empty; draw_keys writes "bez klawisza" for
  // such entries instead of calling this.
  std::string name = key_name(codes[0], codes.size() > 1 ? codes[1] : 0);
  return name.empty() ? "?" : name;
}

// Text at (x, y) cut to width cells.
void write_clipped(int x, int y, const std::string& text, int width) {
  // The text must already be in code page 852, where a byte is a cell. Cutting UTF-8 here could
  // split a character and would count its bytes as cells. A negative width writes nothing, which
  // happens when a label alone uses up its room.
  goto_xy(x, y);
  for (char code : text.substr(0, static_cast<std::size_t>(std::max(0, width))))
    write_glyph(static_cast<std::uint8_t>(code));
}

// The width covers label and value together: "TERM: " in 38 cells leaves 32 for the value. The
// label is measured after its conversion, since a Polish letter is two bytes in UTF-8 but one
// cell. The value must come converted.
void write_label_and_value(int x, int y, std::string_view label, const std::string& value, int width) {
  set_text_color(7);
  std::string label_text = cp852(label);
  write_clipped(x, y, label_text, width);
  set_text_color(14);
  write_clipped(x + static_cast<int>(label_text.size()), y, value, width - static_cast<int>(label_text.size()));
}

std::string polish_depth_name(ColourDepth depth) {
  if (depth == ColourDepth::COLOURS_8) return "8 (jasne pogrubione)";
  if (depth == ColourDepth::COLOURS_24BIT) return "24 bity";
  return std::string(colour_depth_name(depth));
}

// Why the depth is what it is, in Polish (UTF-8).
std::string polish_depth_reason(const ColourFacts& colours, ColourSource source) {
  // The result is still UTF-8 and the caller converts it once it is joined with the depth's name.
  // TERMINFO_COLOURS leaves the switch because its wording depends on the count: 256 gives
  // "terminfo: colors=256", and 0 or less says that terminfo names no colours.
  switch (source) {
    case ColourSource::REQUESTED: return "BAZGR_COLOURS=" + colours.requested + " lub --colours";
    case ColourSource::TERMINFO_RGB: return "terminfo ma RGB lub Tc";
    case ColourSource::DIRECT_ENTRY: return "TERM=" + colours.term;
    case ColourSource::COLORTERM: return "COLORTERM=" + colours.colorterm;
    case ColourSource::XTERM: return "XTERM_VERSION: to xterm";
    case ColourSource::TERMINFO_COLOURS: break;
  }
  if (colours.terminfo_colours > 0) return "terminfo: colors=" + std::to_string(colours.terminfo_colours);
  return "terminfo nie podaje kolorów";
}

void draw_title() {
  set_text_background(1);
  set_text_color(15);
  goto_xy(1, 1);
  write_run(SCREEN_COLUMNS, ' ');
  write_at(2, 1, cp852("BAZGR - sprawdzenie terminala"));
  write_at(65, 1, "Esc Esc: koniec");
  // The functions drawn next set only the text colour, so the blue must not stay on as the
  // background.
  set_text_background(0);
}

void draw_facts(const TerminalFacts& facts) {
  std::string term = facts.colours.term.empty() ? cp852("nie ustawiono") : facts.colours.term;
  if (!facts.terminfo_found) term += cp852(" (brak w terminfo)");
  write_label_and_value(2, 2, "TERM: ", term, FACT_WIDTH);
  std::string codeset = facts.codeset.empty() ? cp852("nieznany") : facts.codeset;
  // Three outcomes: a converted character set is marked as not UTF-8, "UTF-8" itself gets no
  // remark, and any other is followed by the note that UTF-8 is sent all the same. An unknown one
  // falls under the last, as its empty name differs from "UTF-8".
  if (facts.codeset_converted)
    codeset += cp852(" (nie UTF-8)");
  else if (facts.codeset != "UTF-8")
    codeset += cp852(" (wysyłamy UTF-8)");
  write_label_and_value(42, 2, "Znaki: ", codeset, FACT_WIDTH);
  ColourChoice choice = colour_choice_for(facts.colours);
  std::string depth = polish_depth_name(choice.depth) + ", bo " + polish_depth_reason(facts.colours, choice.source);
  write_label_and_value(2, 3, "Kolory: ", cp852(depth), SCREEN_COLUMNS - 2);
  // Asked anew at each redraw, whereas the other facts were fixed before the check began.
  std::string mouse = !facts.mouse_allowed     ? "wyłączona (BAZGR_MOUSE=0)"
                      : pixel_mouse_reports() ? "raporty SGR w pikselach (1016)"
                                              : "raporty SGR (1002, 1006)";
  write_label_and_value(2, 4, "Mysz: ", cp852(mouse), FACT_WIDTH);
  std::string alt = facts.xterm_alt_modes ? "Esc przed klawiszem (1036, 1039)" : "jak go wysyła terminal";
  write_label_and_value(42, 4, "Alt: ", cp852(alt), FACT_WIDTH);
}

void draw_lines() {
  set_text_color(8);
  goto_xy(1, 5);
  write_run(SCREEN_COLUMNS, 196);
  goto_xy(RIGHT_X, 11);
  write_run(RIGHT_WIDTH, 196);
  // From below the line on row 5 down to row 23, in column 23. The left half therefore has columns
  // 2 to 22, which is where the width RIGHT_X - 4 = 21 in draw_clipboard comes from.
  for (int row = 6; row <= 23; ++row) {
    goto_xy(RIGHT_X - 2, row);
    write_char(179);
  }
}

// Each colour as a picture's cell shows it: a full block on black.
void draw_colours() {
  for (int colour = 0; colour < 16; ++colour) {
    int row = 6 + colour;
    set_text_color(7);
    // Numbers are aligned to the right: 9 stands in column 3, while 10 starts in column 2.
    goto_xy(colour < 10 ? 3 : 2, row);
    write_number(colour);
    set_text_color(colour);
    goto_xy(5, row);
    write_run(2, 219);
    set_text_color(7);
    write_at(8, row, cp852(COLOUR_NAMES[colour].polish));
  }
}

// Whether a copy sets the system's clipboard, under the colours.
void draw_clipboard(const TerminalFacts& facts) {
  const ClipboardWay way = facts.clipboard;
  std::string why;
  switch (way) {
    case ClipboardWay::TURNED_OFF: why = "BAZGR_CLIPBOARD=0"; break;
    case ClipboardWay::TMUX: why = "przez tmux"; break;
    case ClipboardWay::TERMINFO_MS: why = "terminfo: Ms"; break;
    case ClipboardWay::GNU_SCREEN: why = "pod GNU screen"; break;
    case ClipboardWay::KNOWN_TERM:
    case ClipboardWay::NO_TERMINAL:
    case ClipboardWay::UNKNOWN_TERM: why = "TERM=" + facts.colours.term; break;
  }
  // The colours take rows 6 to 21, so the clipboard's two rows are 22 for the answer and 23 for
  // the reason behind it.
  write_label_and_value(2, 22, "Schowek: ", clipboard_written(way) ? "OSC 52" : "nie", RIGHT_X - 4);
  set_text_color(7);
  write_clipped(2, 23, cp852(why), RIGHT_X - 4);
}

// A glyph the terminal draws wider than a cell, or not at all.
bool drawn_amiss(int width) { return width != GLYPH_WIDTH_UNKNOWN && width != 1; }

// The first count bytes in hexadecimal, separated by blanks.
std::string hex_bytes(std::string_view bytes, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < count; ++i) {
    // A blank, two digits and the closing zero fill the four bytes exactly. The cast to unsigned
    // char keeps a byte from 0x80 up from being widened as a negative number, which would print
    // more than two digits.
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02x", i > 0 ? " " : "", static_cast<unsigned char>(bytes[i]));
    text += hex;
  }
  return text;
}

// The glyphs, those the terminal does not draw in one cell marked; a glyph
// drawn wider pushes what follows it on its row, as it would in a picture.
void draw_glyphs(const std::vector<int>& widths) {
  set_text_color(14);
  write_at(RIGHT_X, 6, cp852("Znaki programów:"));
  // Runs on across the groups without starting over, and widths is read at it unchecked: there
  // must be one width for each code of GLYPH_GROUPS, in that order, as check_terminal obtains
  // them.
  std::size_t index = 0;
  int wrong = 0, unknown = 0;
  for (const GlyphGroup& group : GLYPH_GROUPS) {
    set_text_color(7);
    write_at(group.x, group.y, cp852(group.label));
    goto_xy(group.x + GLYPH_LABEL_WIDTH, group.y);
    for (char code : group.codes) {
      int width = widths[index++];
      bool marked = drawn_amiss(width);
      wrong += marked;
      unknown += width == GLYPH_WIDTH_UNKNOWN;
      set_text_color(marked ? MARKED_COLOUR : 15);
      set_text_background(marked ? MARKED_BACKGROUND : 0);
      write_glyph(static_cast<std::uint8_t>(code));
      // Put back before the blank, so that only the glyph itself carries the red mark and not the
      // gap after it.
      set_text_background(0);
      write_char(' ');
    }
  }
  std::string verdict;
  // A glyph known to be amiss outranks one of unknown width: with both present only the count of
  // the wrong ones is shown. "Every glyph in one cell" is said only when all widths are known and
  // equal to 1.
  if (wrong > 0) {
    set_text_color(12);
    verdict = "Na czerwono: nie w jednej komórce (" + std::to_string(wrong) + ").";
  } else if (unknown > 0) {
    set_text_color(14);
    verdict = "Szerokość nieznana: terminal nie podał, gdzie kursor.";
  } else {
    set_text_color(10);
    verdict = "Każdy w jednej komórce.";
  }
  write_clipped(RIGHT_X, 10, cp852(verdict), RIGHT_WIDTH);
}

// Decimal codes as they were read, so an extended key shows its leading 0, as in "0 72".
std::string codes_text(const std::vector<int>& codes) {
  if (codes.empty()) return "-";
  std::string text;
  for (int code : codes) text += (text.empty() ? "" : " ") + std::to_string(code);
  return text;
}

std::string bytes_text(const std::optional<std::string>& bytes) {
  constexpr std::size_t SHOWN_BYTES = 8;
  if (!bytes) return "?";
  std::string text = hex_bytes(*bytes, SHOWN_BYTES);
  // Ten bytes show as the first eight and " +2". Eight bytes take 8 * 3 - 1 = 23 of the column's
  // 27 cells, which leaves room for up to " +99".
  if (bytes->size() > SHOWN_BYTES) text += " +" + std::to_string(bytes->size() - SHOWN_BYTES);
  return text;
}

void draw_keys(const std::deque<SeenKey>& keys) {
  constexpr int CODES_X = RIGHT_X, BYTES_X = RIGHT_X + 10, NAME_X = RIGHT_X + 38;
  set_text_color(14);
  write_at(RIGHT_X, 12, cp852("Klawisze: naciśnij dowolny"));
  set_text_color(8);
  write_at(CODES_X, 13, "kody");
  write_at(BYTES_X, 13, "bajty");
  write_at(NAME_X, 13, "klawisz");
  // The oldest key kept is on top and the latest below it. Rows without a key yet are blanked and
  // skipped.
  for (std::size_t i = 0; i < KEY_ROWS; ++i) {
    int row = 14 + static_cast<int>(i);
    goto_xy(RIGHT_X, row);
    write_run(RIGHT_WIDTH, ' ');
    if (i >= keys.size()) continue;
    const SeenKey& key = keys[i];
    set_text_color(15);
    write_clipped(CODES_X, row, codes_text(key.codes), BYTES_X - CODES_X - 1);
    set_text_color(7);
    write_clipped(BYTES_X, row, bytes_text(key.bytes), NAME_X - BYTES_X - 1);
    set_text_color(key.codes.empty() ? 12 : 11);
    write_clipped(NAME_X, row, key.codes.empty() ? cp852("bez klawisza") : name_of(key.codes),
                  SCREEN_COLUMNS - NAME_X + 1);
  }
}

// The needed keys that never came, separated by blanks.
std::string missing_keys(const CheckState& state) {
  std::string missing;
  // Each name brings its own blank, and the Alt entry comes last without one. The trimming that
  // follows removes the blank left over when the Alt letter has already arrived.
  for (std::size_t i = 0; i < NEEDED_KEYS.size(); ++i)
    if (!state.needed_arrived[i]) missing += name_of(NEEDED_KEYS[i]) + " ";
  if (!state.alt_letter_arrived) missing += cp852(ANY_ALT_LETTER);
  while (!missing.empty() && missing.back() == ' ') missing.pop_back();
  return missing;
}

void draw_missing_keys(const CheckState& state) {
  std::string missing = missing_keys(state);
  for (int row : {20, 21}) {
    goto_xy(RIGHT_X, row);
    write_run(RIGHT_WIDTH, ' ');
  }
  if (missing.empty()) {
    set_text_color(10);
    write_at(RIGHT_X, 20, cp852("Dotarły wszystkie potrzebne klawisze."));
    return;
  }
  // Converted before it is measured: its 18 cells would count as 19 bytes in UTF-8. On an
  // 80-column screen this leaves 56 - 18 = 38 cells for names on the first row.
  std::string label = cp852("Jeszcze nie było: ");
  set_text_color(7);
  write_at(RIGHT_X, 20, label);
  // Wrapped at a blank onto the next row.
  std::size_t room = static_cast<std::size_t>(RIGHT_WIDTH) - label.size();
  // Searching back from index room, and not room - 1, lets a list break right after a name that
  // fills the row exactly. The blank at the cut is dropped by the cut + 1 below.
  std::size_t cut = missing.size() <= room ? missing.size() : missing.rfind(' ', room);
  set_text_color(12);
  write_clipped(RIGHT_X + static_cast<int>(label.size()), 20, missing.substr(0, cut), static_cast<int>(room));
  if (cut < missing.size()) write_clipped(RIGHT_X, 21, missing.substr(cut + 1), RIGHT_WIDTH);
}

std::string button_name(MouseButton button) {
  switch (button) {
    case MouseButton::LEFT: return "lewy";
    case MouseButton::MIDDLE: return "środkowy";
    case MouseButton::RIGHT: return "prawy";
    case MouseButton::WHEEL: return "kółko";
    case MouseButton::NONE: break;
  }
  return "?";
}

void draw_mouse(const CheckState& state) {
  // A mouse turned off is reported before anything else, then the last press, and the invitation
  // to click only while there has been none.
  std::string text = !state.facts.mouse_allowed ? "wyłączona (BAZGR_MOUSE=0)"
                     : state.click
                         ? button_name(state.click->button) + ", kolumna " + std::to_string(state.click->column) +
                               ", wiersz " + std::to_string(state.click->row)
                         : "kliknij gdziekolwiek";
  goto_xy(RIGHT_X, 22);
  write_run(RIGHT_WIDTH, ' ');
  write_label_and_value(RIGHT_X, 22, "Mysz: ", cp852(text), RIGHT_WIDTH);
}

// The clicked cell itself, marked over whatever it shows.
void mark_click(const CheckState& state) {
  if (!state.click) return;
  const MouseEvent& click = *state.click;
  goto_xy(click.column, click.row);
  set_text_color(MARKED_COLOUR);
  set_text_background(MARKED_BACKGROUND);
  // Takes the code from the screen just drawn, so the glyph stays and only its colours change.
  // This is why the marking has to follow the other drawing: earlier, it could pick up a glyph
  // about to be replaced, and be painted over.
  write_glyph(screen().cell(click.column, click.row).code);
  set_text_background(0);
}

void draw_bell(int bells) {
  std::string text = "naciśnij d";
  // Polish has "raz" for one and "razy" for the other counts: "dzwonił 1 raz", "dzwonił 2 razy".
  if (bells > 0) text += " (dzwonił " + std::to_string(bells) + (bells == 1 ? " raz)" : " razy)");
  goto_xy(RIGHT_X, 23);
  write_run(RIGHT_WIDTH, ' ');
  write_label_and_value(RIGHT_X, 23, "Dzwonek: ", cp852(text), RIGHT_WIDTH);
}

void draw_end(const CheckState& state) {
  goto_xy(1, 24);
  write_run(SCREEN_COLUMNS, ' ');
  // The row stays blank during the check. The verdict appears through the one redraw
  // check_terminal makes after its loop.
  if (!state.ended) return;
  std::string missing = missing_keys(state);
  set_text_color(missing.empty() ? 10 : 12);
  write_clipped(2, 24,
                missing.empty() ? cp852("Koniec: dotarły wszystkie potrzebne klawisze.")
                                : cp852("Koniec: nie dotarły ") + missing,
                SCREEN_COLUMNS - 2);
}

// Draws everything again from the state, starting from a cleared window, so a mark left by an
// earlier click disappears without being undone. The colours are set first because clear_window is
// to run with grey on black.
void draw_check_screen(const CheckState& state) {
  set_text_color(7);
  set_text_background(0);
  clear_window();
  draw_title();
  draw_facts(state.facts);
  draw_lines();
  draw_colours();
  draw_clipboard(state.facts);
  draw_glyphs(state.widths);
  draw_keys(state.keys);
  draw_missing_keys(state);
  draw_mouse(state);
  draw_bell(state.bells);
  draw_end(state);
  mark_click(state);
  goto_xy(1, 25);
}

// The latest keys are kept for their rows.
void remember(CheckState& state, SeenKey key) {
  state.keys.push_back(std::move(key));
  while (state.keys.size() > KEY_ROWS) state.keys.pop_front();
}

// The bytes the face noted for the codes just read. Its notes come in the
// order of the codes; a note whose codes never come out (a Ctrl-Z, keys
// dropped) is passed over, and bytes that made no key are shown as such.
std::optional<std::string> bytes_of(CheckState& state, const std::vector<int>& codes) {
  // New notes go behind those still waiting, which keeps them in the order of the codes.
  for (KeyBytes& key : take_key_bytes()) state.noted.push_back(std::move(key));
  while (!state.noted.empty()) {
    const KeyBytes& note = state.noted.front();
    if (note.codes.empty()) {
      // Done before on_key remembers the key itself, so bytes without a key get their row above
      // the key that came after them. Control then falls to the removal at the end of the loop.
      remember(state, {{}, note.bytes});
    } else if (note.codes.size() >= state.noted_used + codes.size() &&
               std::equal(codes.begin(), codes.end(), note.codes.begin() + static_cast<long>(state.noted_used))) {
      // Copied before pop_front, which destroys the note this refers to.
      std::string bytes = note.bytes;
      // One note may stand for several keys. With the codes 0 72 0 72, the first key uses two and
      // leaves the note in front, the second matches from index 2 and removes it; both are shown
      // with the same bytes.
      state.noted_used += codes.size();
      if (state.noted_used == note.codes.size()) {
        state.noted.pop_front();
        state.noted_used = 0;
      }
      return bytes;
    }
    // Reached by a note without codes and by one that does not match. The latter is dropped for
    // good, so if nothing matches, the queue ends up empty and the key has no bytes to show.
    state.noted.pop_front();
    state.noted_used = 0;
  }
  return std::nullopt;
}

void note_arrival(CheckState& state, const std::vector<int>& codes) {
  // A key counts only if its whole code sequence is equal: 72 alone is a character, and 0 72 the
  // arrow up.
  for (std::size_t i = 0; i < NEEDED_KEYS.size(); ++i)
    if (codes == NEEDED_KEYS[i]) state.needed_arrived[i] = true;
  if (codes.size() == 2 && is_alt_letter(codes[0], codes[1])) state.alt_letter_arrived = true;
}

void on_key(CheckState& state, const std::vector<int>& codes) {
  const std::vector<int> ESCAPE{27}, ALT_ESCAPE{0, 1};
  // Comes before remember, because it may itself add rows for bytes that were noted earlier and
  // made no key.
  std::optional<std::string> bytes = bytes_of(state, codes);
  remember(state, {codes, bytes});
  note_arrival(state, codes);
  if (codes == std::vector<int>{BELL_KEY}) {
    beep();
    ++state.bells;
  }
  // Two Escs in quick succession reach the console as Alt+Esc.
  if (codes == ALT_ESCAPE) note_arrival(state, ESCAPE);
  bool escape = codes == ESCAPE;
  // Uses escape_once as the previous key left it, so it must stay ahead of the next line. Esc sets
  // the flag, a second Esc ends the check; with Esc, a, Esc the letter clears the flag and the
  // check goes on.
  state.ended = codes == ALT_ESCAPE || (escape && state.escape_once);
  state.escape_once = escape && !state.escape_once;
}

void on_mouse(CheckState& state, int code) {
  // Called for its effect on the notes only, and its result is dropped: notes up to this code are
  // used up, and keyless bytes among them still get a row. A mouse event leaves escape_once alone,
  // so Esc, a click and Esc still end the check.
  bytes_of(state, {code});
  MouseEvent event = mouse_event_of(code);
  // Releases, drags and other actions leave the last press as the one shown and marked.
  if (event.action == MouseAction::PRESS) state.click = event;
}

// Settings as they are, but for control characters, which go to no terminal.
std::string setting(std::string value) {
  // The cast matters where char is signed: without it the bytes of UTF-8 letters would be
  // negative, fall below 0x20 and turn into question marks. A variable set to nothing reads as
  // "unset", like one that is missing.
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return value.empty() ? std::string("unset") : value;
}

// The programs' screens need a terminal terminfo describes that can place the cursor.
bool usable_description(const TerminalFacts& facts) { return facts.terminfo_found && facts.places_cursor; }

// The English counterpart of the reasons in draw_clipboard, with one sentence per case because a
// report is read away from the screen. The empty string at the end is only for a value outside the
// enumeration.
std::string clipboard_report(ClipboardWay way) {
  switch (way) {
    case ClipboardWay::TURNED_OFF: return "a copy is not sent to the terminal (BAZGR_CLIPBOARD=0)";
    case ClipboardWay::TMUX:
      return "a copy is sent to tmux as OSC 52, which tmux takes as its set-clipboard option says (on: into a "
             "paste buffer and on to the terminal tmux runs in)";
    case ClipboardWay::TERMINFO_MS: return "a copy is sent as OSC 52 (terminfo's Ms)";
    case ClipboardWay::KNOWN_TERM: return "a copy is sent as OSC 52 (TERM is xterm's or a kin's)";
    case ClipboardWay::GNU_SCREEN: return "not under GNU screen, which would show OSC 52 as text";
    case ClipboardWay::NO_TERMINAL: return "not on this terminal, which would show OSC 52 as text";
    case ClipboardWay::UNKNOWN_TERM: return "not: TERM is not known to read OSC 52";
  }
  return "";
}

// Builds one line per fact, with texts taken from the environment passed through setting. Without
// a usable terminal description the report still runs to its end: it adds a line on what that
// means for the programs and names no colour depth, since none would be used.
std::string report_facts(const TerminalFacts& facts) {
  const ColourFacts& colours = facts.colours;
  std::string report = "TERM: " + setting(colours.term) + "\n";
  report += "terminfo: ";
  if (!facts.terminfo_found)
    report += colours.term.empty() ? "none, TERM is unset\n" : "no entry for TERM\n";
  else if (!facts.places_cursor)
    report += "the entry for TERM cannot place the cursor (cup) or clear the screen (clear)\n";
  else
    report += "colors " + std::to_string(colours.terminfo_colours) + ", RGB or Tc " +
              (colours.terminfo_rgb ? "yes" : "no") + "\n";
  if (!usable_description(facts))
    report +=
        "terminal: no usable terminal description, so bazgr and bazgrwju do not start here (each says why and "
        "ends with exit code 1; bazgrconv needs none): set TERM to the terminal's name, such as xterm-256color, "
        "tmux-256color or linux\n";
  report += "COLORTERM: " + setting(colours.colorterm) + "\n";
  report += std::string("XTERM_VERSION: ") + (colours.xterm ? "set" : "unset") + "\n";
  report += "BAZGR_COLOURS: " + setting(colours.requested) + "\n";
  if (!usable_description(facts)) {
    report += "colour depth: none, without a usable terminal description\n";
  } else {
    // Worked out by the same function as on the check screen, so the screen and the report agree
    // for the same facts.
    ColourChoice choice = colour_choice_for(colours);
    report += "colour depth: " + std::string(colour_depth_name(choice.depth)) + " (";
    switch (choice.source) {
      case ColourSource::REQUESTED: report += "BAZGR_COLOURS or --colours"; break;
      case ColourSource::TERMINFO_RGB: report += "terminfo's RGB or Tc"; break;
      case ColourSource::DIRECT_ENTRY: report += "a -direct terminfo entry"; break;
      case ColourSource::COLORTERM: report += "COLORTERM=" + setting(colours.colorterm); break;
      case ColourSource::XTERM: report += "XTERM_VERSION: xterm itself"; break;
      case ColourSource::TERMINFO_COLOURS: report += "terminfo's colors"; break;
    }
    report += ")\n";
  }
  report += "locale: " + setting(facts.locale_setting) + "\n";
  report += "character set: " + setting(facts.codeset) +
            (facts.codeset_converted ? ", the terminal is written and read in it\n"
                                     : ", the terminal is written and read in UTF-8\n");
  report += "ESCDELAY: " + setting(facts.escdelay) + "\n";
  report += std::string("mouse: ") +
            (!facts.mouse_allowed       ? "not asked for (BAZGR_MOUSE=0)\n"
             : facts.pixel_mouse_asked ? "reports asked for (modes 1002 and 1006), in pixels (1016) where the "
                                         "terminal says it has them\n"
                                       : "reports asked for (modes 1002 and 1006), in cells: TERM is not asked "
                                         "for pixels\n");
  report += "clipboard: " + clipboard_report(facts.clipboard) + "\n";
  report += std::string("Alt: ") + (facts.xterm_alt_modes ? "xterm asked for Esc before the key (modes 1036 and 1039)\n"
                                                          : "as the terminal sends it\n");
  return report;
}

std::string report_colours(const TerminalFacts& facts) {
  if (!usable_description(facts)) return "colours: none sent, without a usable terminal description\n";
  // Decides how each row reads: at 24 bits the terminal's number is a whole RGB value and is
  // printed in hexadecimal, at the other depths it is a colour's index, followed by "bold" where
  // that is part of the request.
  ColourDepth depth = colour_choice_for(facts.colours).depth;
  std::string report = "colours (number, name, VGA colour, as the terminal is asked for it):\n";
  for (int colour = 0; colour < 16; ++colour) {
    TerminalColour shown = terminal_colour(colour, depth);
    char line[96];
    std::string name(COLOUR_NAMES[colour].english);
    if (depth == ColourDepth::COLOURS_24BIT)
      std::snprintf(line, sizeof line, "%4d %-14s #%06X  RGB #%06X\n", colour, name.c_str(), vga_rgb(colour),
                    static_cast<unsigned>(shown.number));
    else
      std::snprintf(line, sizeof line, "%4d %-14s #%06X  colour %d%s\n", colour, name.c_str(), vga_rgb(colour),
                    shown.number, shown.bold ? " bold" : "");
    report += line;
  }
  return report;
}

std::string report_glyphs(const GlyphTable& glyphs, const std::vector<int>& widths, const std::string& why_unknown) {
  std::string report = "glyphs (code, character, bytes sent, width in cells):\n";
  // Fetched from the same table the widths were measured by, so index i means the same glyph in
  // both.
  std::vector<std::uint8_t> codes = program_glyph_codes();
  int amiss = 0, unknown = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    char32_t character = cp852_glyph(codes[i]);
    char number[32];
    std::snprintf(number, sizeof number, "%4d U+%04X ", codes[i], static_cast<unsigned>(character));
    report += number;
    append_utf8(report, character);
    report += "  " + hex_bytes(glyphs[codes[i]], glyphs[codes[i]].size());
    // Unlike draw_glyphs, this accepts a list that is too short, even an empty one: glyphs without
    // a width are listed and counted as unknown.
    int width = i < widths.size() ? widths[i] : GLYPH_WIDTH_UNKNOWN;
    amiss += drawn_amiss(width);
    unknown += width == GLYPH_WIDTH_UNKNOWN;
    report += width == GLYPH_WIDTH_UNKNOWN ? "  unknown" : "  " + std::to_string(width);
    report += width > 1 ? " WIDE\n" : width == 0 ? " NONE\n" : "\n";
  }
  report += "glyph widths: ";
  // The comma is added only when a second part follows, as in "2 not one cell, 3 unknown: " and
  // the reason. The unknown are kept apart from those amiss, so a terminal that could not be
  // measured is not reported as drawing badly.
  if (amiss > 0) report += std::to_string(amiss) + " not one cell" + (unknown > 0 ? ", " : "");
  if (unknown > 0) report += std::to_string(unknown) + " unknown: " + why_unknown;
  if (amiss == 0 && unknown == 0) report += "every glyph one cell";
  return report + "\n";
}

}  // namespace

// Flattens GLYPH_GROUPS into 45 codes. Whoever measures widths for terminal_report must pass them
// in this order.
std::vector<std::uint8_t> program_glyph_codes() {
  std::vector<std::uint8_t> codes;
  for (const GlyphGroup& group : GLYPH_GROUPS)
    for (char code : group.codes) codes.push_back(static_cast<std::uint8_t>(code));
  return codes;
}

// Needs the console running, and returns 0 whatever was found: missing keys are told on the
// screen, not by the result. The widths are measured once, before the first drawing, and kept for
// each redraw.
int check_terminal(const TerminalFacts& facts) {
  CheckState state;
  state.facts = facts;
  state.widths = glyph_widths(program_glyph_codes());
  // Switched on before the first read, so that the first key has its bytes too; both settings are
  // undone after the last drawing.
  keep_key_bytes(true);
  set_mouse_reporting(true);
  while (!state.ended) {
    draw_check_screen(state);
    int code = read_input();
    // A leading 0 announces an extended key, whose scan code is the next input; it is read at
    // once, so on_key gets the key whole.
    if (is_mouse_code(code))
      on_mouse(state, code);
    else
      on_key(state, code == 0 ? std::vector<int>{0, read_input()} : std::vector<int>{code});
  }
  draw_check_screen(state);
  set_mouse_reporting(false);
  keep_key_bytes(false);
  return 0;
}

// Joins the three parts with blank lines. It measures nothing itself: glyphs gives the bytes sent
// for each code, widths may be short or empty, and why_unknown is printed only if some width is
// unknown.
std::string terminal_report(const TerminalFacts& facts, const GlyphTable& glyphs, const std::vector<int>& widths,
                            const std::string& why_unknown) {
  return "bazgr --check-terminal --report\n" + report_facts(facts) + "\n" +
         report_colours(facts) + "\n" + report_glyphs(glyphs, widths, why_unknown);
}
