// Runs the programs on the scripted face and draws what they leave on
// the screen as PNG pictures, as the VGA shows it, for the README.
//   screenshot OUTPUT_FOLDER PLAY_FOLDER ART_PIECE
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "art_editor.h"
#include "art_file.h"
#include "editor.h"
#include "room_editing.h"
#include "safe_file.h"
#include "script_face.h"
#include "vga_png.h"
#include "viewer.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> times(int count, const std::vector<int>& keys) {
  std::vector<int> all;
  for (int i = 0; i < count; ++i) all = all + keys;
  return all;
}

// A gallery picture opened in the editor, and a few strokes of a fence on it.
std::vector<int> drawing_keys() {
  const auto up = extended_key(72), down = extended_key(80), right = extended_key(77);
  std::vector<int> fence = keys_of("a") + times(14, down) + times(3, right) + keys_of("6qa");
  for (int post = 0; post < 4; ++post) fence = fence + times(2, up) + keys_of("a") + right + keys_of("a") + times(2, down) + right;
  return keys_of(" 2domek\r") + fence;
}

// The art editor on a piece at 100 x 30, beside its palette: a few words
// typed in colours of their own, and a block marked.
struct ArtScene {
  std::vector<std::uint8_t> piece_bytes;
  int run() const {
    Diagnostics unused;
    ArtEditor editor = art_editor_for(read_art(Format::ANSI, piece_bytes, unused), "scene.ans", Format::ANSI);
    return run_art_editor(editor);
  }
  static std::vector<int> keys() {
    const auto down = extended_key(80), right = extended_key(77), home = extended_key(71);
    const auto shift_down = modified_key({.shift = true}, down), shift_right = modified_key({.shift = true}, right);
    return times(14, down) + times(4, right) + times(3, extended_key(141)) + extended_key(116) + keys_of(" bazgr ") +
           home + times(3, down) + times(30, right) + times(12, shift_right) + times(3, shift_down);
  }
};

// The artist's tools on a new piece at 100 x 30: big letters, an ellipse and
// a wave of half-block pixels drawn by the mouse, and a shade brush's strokes.
struct ToolsScene {
  static int run() {
    ArtEditor editor = art_editor_for(new_art_piece(NEW_ART_SIZE, "20260101"), "narzedzia.ans", Format::ANSI);
    return run_art_editor(editor);
  }
  static std::vector<int> keys() {
    constexpr int ALT_D = 32, ALT_E = 18, ALT_G = 34, ALT_H = 35, ALT_3 = 122, CTRL_UP = 141, CTRL_DOWN = 145;
    const auto down = extended_key(80), right = extended_key(77);
    const auto brighter = [](int steps) { return times(steps, extended_key(CTRL_UP)); };
    const auto darker = [](int steps) { return times(steps, extended_key(CTRL_DOWN)); };
    const auto drag = [](MouseButton button, std::vector<std::pair<int, int>> pixels) {
      // Pixels as columns and half-cell rows, from 1 as the screen counts.
      auto report = [&](MouseAction action, std::pair<int, int> pixel) {
        return mouse_report(action, button, pixel.first, (pixel.second + 1) / 2, {},
                            pixel.second % 2 ? CellHalf::UPPER : CellHalf::LOWER);
      };
      std::vector<int> keys = report(MouseAction::PRESS, pixels.front());
      for (const auto& pixel : pixels) keys = keys + report(MouseAction::DRAG, pixel);
      return keys + report(MouseAction::RELEASE, pixels.back());
    };
    std::vector<std::pair<int, int>> wave;
    for (int column = 4; column <= 76; column += 3) wave.push_back({column, 38 + ((column / 3) % 4 < 2 ? 0 : 3)});
    // Yellow letters at the top left, in the font the prompt offers first.
    std::vector<int> keys = down + times(2, right) + brighter(7) + extended_key(ALT_D) + keys_of("\rbazgr\r");
    // A light cyan ellipse in pixels beside them, then the wave in light red.
    keys = keys + extended_key(ALT_H) + darker(3) + times(44, right) + extended_key(ALT_E) + times(30, right) +
           times(22, down) + keys_of("\r") + brighter(1) + drag(MouseButton::LEFT, wave) + extended_key(ALT_H);
    // Shade strokes in light blue, the second over part of the first a step darker.
    keys = keys + darker(3) + extended_key(ALT_G) + extended_key(ALT_3) +
           drag(MouseButton::LEFT, {{6, 45}, {70, 45}}) + drag(MouseButton::LEFT, {{20, 45}, {50, 45}});
    return keys;
  }
};

// Two people drawing in one room with the editor's own: the same piece
// joined at 100 x 30, their strokes coming one a wait, their cursors and
// names over it, and a chat line on the status row.
struct RoomScene : ArtRoom {
  struct Stroke {
    int person;
    ArtPlace place;
    ArtCell cell;
  };
  ArtPiece piece;
  std::vector<Stroke> strokes;
  std::size_t next = 0;
  std::uint64_t seq = 0;

  explicit RoomScene(ArtPiece room_piece) : piece(std::move(room_piece)) {
    // Ewa underlines a row in red, Kuba draws a green column beside it.
    for (int column = 4; column < 20; ++column) strokes.push_back({2, {column, 16}, {223, 12, 0}});
    for (int row = 5; row < 14; ++row) strokes.push_back({3, {60, row}, {219, 10, 0}});
  }
  void exchange(EditorState& state) override {
    if (state.room.link != RoomLink::JOINED) {
      room_joined(state, 1);
      room_piece(state, piece);
      room_peer_joined(state, 2, "ewa");
      room_peer_joined(state, 3, "kuba");
    }
    take_outgoing(state);
    if (next < strokes.size()) {
      const Stroke& stroke = strokes[next++];
      room_change(state, stroke.person, ++seq, Edit{{}, {{stroke.place, stroke.cell}}}, std::nullopt);
      room_peer_pointed(state, stroke.person, ArtPlace{stroke.place.column + 1, stroke.place.row});
    } else {
      state.art.status = "<ewa> kuba, dorysuj cie\u0144 pod napisem";
    }
  }
  void say(const std::string&) override {}
  std::optional<std::string> refused() const override { return std::nullopt; }
  void try_password(const std::string&) override {}

  int run() {
    ArtEditor editor = art_editor_for(piece, "", Format::ANSI);
    room_connecting(editor.state);
    editor.room = this;
    return run_art_editor(editor);
  }
  std::vector<int> keys() const {
    const auto down = extended_key(80), right = extended_key(77);
    std::vector<int> waits = times(static_cast<int>(strokes.size()) + 2, {SCRIPT_NO_KEY});
    return std::vector<int>{SCRIPT_NO_KEY} + times(12, down) + times(30, right) + keys_of("razem") + waits;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: screenshot OUTPUT_FOLDER PLAY_FOLDER ART_PIECE\n");
    return 2;
  }
  std::ifstream piece(argv[3], std::ios::binary);
  const ArtScene art{{std::istreambuf_iterator<char>(piece), {}}};
  Diagnostics unused_diagnostics;
  RoomScene room(read_art(Format::ANSI, art.piece_bytes, unused_diagnostics));
  fs::path output = fs::absolute(argv[1]);
  fs::create_directories(output);
  if (chdir(argv[2]) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  // The save dialog must not find the name it is shown with.
  std::string unused_name = "moj_domek";
  struct Scene {
    const char* file;
    std::function<int()> program;
    std::vector<int> keys;
    int columns = SCREEN_COLUMNS, rows = SCREEN_ROWS;
  };
  const std::vector<Scene> scenes = {
      {"menu.png", bazgr_main, keys_of(" ")},
      {"drawing.png", bazgr_main, drawing_keys()},
      {"save.png", bazgr_main, drawing_keys() + keys_of("\x1bt") + keys_of(unused_name)},
      {"viewer.png", bazgrwju_main, {}},
      {"art-editor.png", [&art] { return art.run(); }, ArtScene::keys(), 100, 30},
      {"together.png", [&room] { return room.run(); }, room.keys(), 100, 30},
      {"tools.png", ToolsScene::run, ToolsScene::keys(), 100, 30},
  };
  for (const Scene& scene : scenes) {
    ScriptFace face(scene.keys, scene.columns, scene.rows);
    run_script(face, scene.program);
    std::vector<std::uint8_t> png = render_png(cells_of_screen(screen(), Window{1, 1, scene.columns, scene.rows}), {});
    if (replace_file_safely(output / scene.file, png, WriteMode::REPLACE) != 0) {
      std::fprintf(stderr, "screenshot: cannot write %s\n", (output / scene.file).c_str());
      return 1;
    }
    std::printf("%s\n", (output / scene.file).c_str());
  }
  return 0;
}
