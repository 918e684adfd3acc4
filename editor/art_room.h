// The art editor joined to a room of bazgrd over the room's client
// (collab_client.h): the link the editor's loop drives, and the run that
// opens the editor on the room's piece.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "art_editor.h"
#include "collab_client.h"

class CollabRoom : public ArtRoom {
 public:
  // A bad url is a std::invalid_argument.
  explicit CollabRoom(CollabOptions options);
  ~CollabRoom() override;
  void exchange(EditorState& state) override;
  void say(const std::string& text) override;
  std::optional<std::string> refused() const override;
  void try_password(const std::string& password) override;

 private:
  CollabOptions options_;
  std::unique_ptr<CollabClient> client_;
  // A new client for another password has none of the own changes that
  // waited in the last: they go to it at the next exchange.
  bool resend_waiting_ = false;
};

// Edits the room's piece until Esc ends it; the exit code. The editor opens
// at once, on a blank piece until the room's comes.
int art_room_main(CollabOptions options);
