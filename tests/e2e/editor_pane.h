// The editor in a tmux pane: the way into a new drawing, and the mouse
// reports the terminal sends it.
#pragma once
#include <unistd.h>

#include <string>

#include "tmux_session.h"

// From the start-up prompt through the menu into a new drawing; false where
// a screen on the way did not come.
inline bool into_new_drawing(TmuxSession& pane) {
  if (!pane.wait_for_text("Naciśnij")) return false;
  pane.keys({"Space"});
  if (!pane.wait_for_text("(M E N U)")) return false;
  pane.keys({"1"});
  return pane.wait_for_text("kolory:");
}

// The pane's any-event, button-event and SGR mouse modes, as tmux tells them.
const std::string MOUSE_FLAGS = "#{mouse_any_flag} #{mouse_button_flag} #{mouse_sgr_flag}";
const std::string MOUSE_ON = "1 1 1\n", MOUSE_OFF = "0 0 0\n";

// Whether the pane's mouse modes come to be flags within five seconds.
inline bool mouse_flags_become(TmuxSession& pane, const std::string& flags) {
  for (int i = 0; i < 250; ++i) {
    if (pane.tmux({"display", "-p", MOUSE_FLAGS}) == flags) return true;
    usleep(20'000);
  }
  return false;
}

// An SGR mouse report: a press or a drag ('M'), or a release ('m').
inline std::string sgr_report(int flags, int column, int row, char final = 'M') {
  return "\033[<" + std::to_string(flags) + ";" + std::to_string(column) + ";" + std::to_string(row) + final;
}
