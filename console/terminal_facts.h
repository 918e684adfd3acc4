// What the terminal face finds out about the terminal and its settings
// before it starts, for the face itself and for a check of the terminal.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "palette.h"

// Whether copying sets the system's clipboard through the terminal's
// clipboard sequence (OSC 52), and why.
enum class ClipboardWay {
  TURNED_OFF,    // BAZGR_CLIPBOARD=0
  TMUX,          // written to tmux
  TERMINFO_MS,   // terminfo's Ms says the terminal reads it
  KNOWN_TERM,    // TERM is xterm's or a kin's
  GNU_SCREEN,    // never under GNU screen
  NO_TERMINAL,   // never on the Linux console, a dumb terminal or none
  UNKNOWN_TERM,  // nor where it is not known to be read
};
constexpr bool clipboard_written(ClipboardWay way) {
  return way == ClipboardWay::TMUX || way == ClipboardWay::TERMINFO_MS || way == ClipboardWay::KNOWN_TERM;
}

struct TerminalFacts {
  ColourFacts colours;             // TERM among them
  bool terminfo_found = false;     // terminfo knows TERM
  bool places_cursor = false;      // and its entry can place the cursor and clear the screen
  std::string codeset;             // the locale's character set
  std::string locale_setting;      // what names it: "LC_ALL=...", "LC_CTYPE=...", "LANG=..." or ""
  bool codeset_converted = false;  // the terminal is written in that set, not UTF-8
  bool mouse_allowed = true;       // BAZGR_MOUSE is not 0
  bool pixel_mouse_asked = false;  // and the terminal is asked for pixel reports
  bool xterm_alt_modes = false;    // xterm is asked for Alt as Esc before the key
  std::string escdelay;            // ESCDELAY as set, "" when unset
  ClipboardWay clipboard = ClipboardWay::UNKNOWN_TERM;
};

// The colour facts of the environment and of the terminal terminfo is set up
// for, if it is.
ColourFacts terminal_colour_facts();
// xterm and its kin are asked for Alt as an Esc before the key (modes 1036, 1039).
bool xterm_alt_modes_for(std::string_view term);
// The terminal terminfo is set up for can place the cursor (cup) and clear the
// screen (clear), which the programs' screens need.
bool terminfo_places_cursor();
// BAZGR_MOUSE=0 keeps the programs from asking for mouse reports.
bool mouse_reports_allowed();
// Whether the terminal is asked if it reports the mouse in pixels: not the
// Linux console, which would end the question at its $ and show the rest.
bool pixel_mouse_asked_for(std::string_view term);
// The clipboard sequence is written where the terminal reads it: terminfo's
// Ms says so, or TERM is xterm's or a kin's. Inside tmux it goes to tmux,
// which reads every sequence and takes this one as its set-clipboard option
// says (and with "on" sets its own terminal's clipboard too). Never on the
// Linux console, under GNU screen, or a terminal not known to read it: one
// that does not would show the sequence as text. BAZGR_CLIPBOARD=0 keeps it
// unwritten.
ClipboardWay clipboard_way_for(std::string_view setting, bool in_tmux, bool in_screen, std::string_view term,
                               bool terminfo_ms);
// The same for the environment and the terminal terminfo is set up for.
ClipboardWay clipboard_way();
// A longer text is not sent: terminals and tmux take so much at most.
constexpr std::size_t CLIPBOARD_LARGEST_TEXT = 65536;
// The sequence that sets the clipboard to the text: OSC 52, its selection
// "c", the text in base64, ended by ST.
std::string clipboard_sequence(std::string_view utf8);
// Everything above; sets terminfo up for TERM when nothing has yet.
TerminalFacts gather_terminal_facts();

// A terminal that has not answered a cursor position request for this long
// is taken not to answer it; one that answers slowly is waited for this
// long in all. Reports that come later are no keys.
constexpr int CURSOR_REPORT_PATIENCE_MS = 1000;
constexpr int CURSOR_REPORTS_LONGEST_MS = 4000;

// What asks the terminal where its cursor is: terminfo's u7, else ESC [ 6 n.
std::string ask_position_bytes();
// Reads from fd until count cursor position reports came, none came for
// patience_ms, the wait as a whole reached CURSOR_REPORTS_LONGEST_MS, a
// Ctrl-C was typed, or stop_fd (unless -1) has something to read, as a
// signal's wake-up; returns all it read.
std::string read_cursor_reports(int fd, std::size_t count, int patience_ms, int stop_fd = -1);
// The glyphs' widths measured on the terminal of standard input without
// taking its screen: on the cursor's row, wiped afterwards. Where they can't
// be, says why in why_unknown. A signal that would end the program ends the
// wait, and the program by that signal once the terminal is as it was.
std::vector<int> measure_glyph_widths_in_place(const std::vector<std::string>& glyphs, std::string& why_unknown);
