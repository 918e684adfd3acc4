// The editor run on the scripted face for the drawing loop's tests: into a
// new or an opened drawing, keys and mouse reports in, the picture and the
// screen read back.
#pragma once
#include <memory>

#include "editor.h"
#include "keys.h"
#include "picture_document.h"
#include "scenario.h"

inline const std::vector<int> UP = extended_key(SCAN_UP), DOWN = extended_key(SCAN_DOWN),
                              LEFT = extended_key(SCAN_LEFT), RIGHT = extended_key(SCAN_RIGHT);
inline const std::vector<int> ESC = {27}, ENTER = {13}, UNDO = keys_of("u"), REDO = keys_of("U");
inline const Cell BLANK{CLEAR_COLOUR, CLEAR_GLYPH};

inline std::vector<int> times(int count, const std::vector<int>& keys) {
  std::vector<int> all;
  for (int i = 0; i < count; ++i) all = all + keys;
  return all;
}

inline std::vector<int> press(int x, int y, MouseButton button = MouseButton::LEFT) {
  return mouse_report(MouseAction::PRESS, button, x, y);
}
inline std::vector<int> drag(int x, int y, MouseButton button = MouseButton::LEFT) {
  return mouse_report(MouseAction::DRAG, button, x, y);
}
inline std::vector<int> release(int x, int y, MouseButton button = MouseButton::LEFT) {
  return mouse_report(MouseAction::RELEASE, button, x, y);
}
inline std::vector<int> click(int x, int y, MouseButton button = MouseButton::LEFT) {
  return press(x, y, button) + release(x, y, button);
}

class Drawing : public InTemporaryFolder {
 protected:
  void SetUp() override {
    InTemporaryFolder::SetUp();
    write_bytes("BAZGR.DMO", picture_bytes(demo));
  }

  ScriptRun run(std::vector<int> keys) {
    face = std::make_unique<ScriptFace>(std::move(keys));
    editor = std::make_unique<EditorRun>();
    return run_script(*face, [this] { return run_editor(*editor); });
  }
  const EditorState& session() const { return editor->state; }
  // The drawing as the picture file's records.
  Picture picture() const { return picture_of_document(editor->state.document); }
  // Past the start-up prompt, then New Drawing.
  ScriptRun draw(const std::vector<int>& keys) { return run(keys_of(" 1") + keys); }
  // Past the start-up prompt, then a picture opened by name.
  ScriptRun draw_on(const Picture& start, const std::vector<int>& keys) {
    write_bytes("start.rsn", picture_bytes(start));
    return run(keys_of(" 2start\r") + keys);
  }

  // The picture cell (column, row) as the screen shows it.
  void expect_shown(int column, int row) const {
    const Cell cell = picture().at(column, row);
    EXPECT_EQ(code_at(column + 25, row + 1), cell.glyph & 0xFF) << column << "," << row;
    EXPECT_EQ(attr_at(column + 25, row + 1), cell.colour & 0xFF) << column << "," << row;
  }
  void expect_whole_picture_shown() const {
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) expect_shown(column, row);
  }
  int cells_painted() const {
    const Picture drawn = picture();
    int count = 0;
    for (int row = 1; row <= PICTURE_ROWS; ++row)
      for (int column = 1; column <= PICTURE_COLUMNS; ++column) count += !(drawn.at(column, row) == BLANK);
    return count;
  }
  bool end_question_shown() { return screen_text(4, 17, 18) == "Zako\xE4" "czy\x86 program?"; }
  bool save_offered() { return screen_text(5, 14, 16) == "Zapisa\x86 rysunek?"; }

  const Picture demo = patterned_picture(99);
  std::unique_ptr<ScriptFace> face;
  std::unique_ptr<EditorRun> editor;
};
