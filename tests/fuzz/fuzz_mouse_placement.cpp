// Mouse reports at any terminal cell, on a terminal of any size, the screen
// centred or taking the whole terminal: every report kept falls on a cell of
// the screen that the terminal shows, at the same place less the screen's
// origin, with its button, action and modifiers; the keys among the codes
// stay as they are, in their order.
//
// Bytes: the terminal's columns and rows (two each), the layout, then
// records of five bytes: a key, or a report's column, row, button and
// action.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "keys.h"
#include "terminal_layout.h"

namespace {

constexpr MouseButton BUTTONS[] = {MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT, MouseButton::WHEEL,
                                   MouseButton::NONE};
constexpr MouseAction ACTIONS[] = {MouseAction::PRESS, MouseAction::RELEASE, MouseAction::DRAG};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const int columns = (data[0] | data[1] << 8) % 1000, rows = (data[2] | data[3] << 8) % 1000;
  const TerminalLayout layout = data[4] & 1 ? whole_terminal_layout(columns, rows) : terminal_layout(columns, rows);
  std::vector<int> codes, keys;
  std::vector<MouseEvent> sent;
  for (std::size_t at = 5; at + 5 <= size; at += 5) {
    if (data[at] & 1) {
      const int key = data[at + 1];
      codes.push_back(key);
      keys.push_back(key);
      continue;
    }
    const std::uint8_t flags = data[at + 3];
    MouseEvent event{ACTIONS[data[at + 4] % 3], BUTTONS[flags % 5], 1 + (data[at + 1] | (data[at] & 0x0E) << 7),
                     1 + data[at + 2], {(flags & 0x20) != 0, (flags & 0x40) != 0, (flags & 0x80) != 0}};
    if (event.action == MouseAction::DRAG && event.button == MouseButton::NONE) event.button = MouseButton::LEFT;
    codes.push_back(mouse_code(event));
    sent.push_back(mouse_event_of(mouse_code(event)));
  }
  std::vector<int> placed = codes;
  place_mouse_reports(layout, placed);
  std::vector<int> placed_keys;
  std::size_t next_sent = 0;
  for (int code : placed) {
    if (!is_mouse_code(code)) {
      placed_keys.push_back(code);
      continue;
    }
    const MouseEvent event = mouse_event_of(code);
    // The next report sent that was kept.
    while (next_sent < sent.size() && !mouse_event_on_screen(layout, sent[next_sent])) ++next_sent;
    if (next_sent == sent.size()) std::abort();
    const MouseEvent& from = sent[next_sent++];
    if (!layout.fits || event.column < 1 || event.column > layout.screen.columns || event.row < 1 ||
        event.row > layout.screen.rows || event.row + layout.placement.origin_y > rows)
      std::abort();
    if (event.column + layout.placement.origin_x != from.column || event.row + layout.placement.origin_y != from.row ||
        event.button != from.button || event.action != from.action || event.modifiers != from.modifiers)
      std::abort();
  }
  while (next_sent < sent.size())
    if (mouse_event_on_screen(layout, sent[next_sent++])) std::abort();
  if (placed_keys != keys) std::abort();
  return 0;
}
