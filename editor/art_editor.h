// The art editor: a piece of art of any size edited as it is, in the
// terminal's whole screen, with the scene's keys (art_keys.h), saved back to
// its own file in its own format.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "art.h"
#include "editor_state.h"
#include "recovery.h"

// A room the editor is joined to: its link, which the loop drives between
// inputs and, when no key comes, every ROOM_WAIT_US (art_room.h makes one of
// the room's client).
class ArtRoom {
 public:
  virtual ~ArtRoom() = default;
  // The own changes and cursor the state hands on sent; the room's messages
  // since taken into the state.
  virtual void exchange(EditorState& state) = 0;
  // A chat line to everyone in the room, UTF-8.
  virtual void say(const std::string& text) = 0;
  // Why the room would not let this editor in, until another password is
  // tried; then the loop asks for one on the status row.
  virtual std::optional<std::string> refused() const = 0;
  virtual void try_password(const std::string& password) = 0;
};

constexpr std::int64_t ROOM_WAIT_US = 20'000;
// What a room takes: a chat line, a password.
constexpr std::size_t MOST_CHAT_BYTES = 1024;
constexpr std::size_t MOST_PASSWORD_BYTES = 1024;

// The art editor's run: the editor's state in the art mode, and the file the
// piece is kept in (none yet for a room's piece).
struct ArtEditor {
  EditorState state;
  std::string path;  // as given, UTF-8
  Format format = Format::ANSI;
  RecoveryCopy recovery;
  ArtRoom* room = nullptr;
};

// The editor for a piece read from path, or new there, kept in format.
ArtEditor art_editor_for(ArtPiece piece, std::string path, Format format);

// Edits until Esc ends it (asking first whether to save a changed piece);
// returns the exit code. A way out in the middle (a signal, Ctrl-C) leaves
// a changed piece in the recovery copy, named on standard error.
int run_art_editor(ArtEditor& editor);
