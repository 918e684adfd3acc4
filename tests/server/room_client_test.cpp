// The art editor's state joined to a real bazgrd through the room's client
// (CollabRoom), with another person speaking the protocol frame by frame:
// each sees the other's drawing, undo takes back the own alone, changes made
// while the server is down reach it once it is back, and a password the room
// asks for lets the editor in.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

#include "art_actions.h"
#include "art_file.h"
#include "art_room.h"
#include "formats.h"
#include "passwords.h"
#include "room_editing.h"
#include "server_support.h"
#include "tool.h"

namespace {

const ArtCell RED{'R', 12, 0}, GREEN{'G', 10, 2};

// The editor's state in the room, as the editor's loop keeps it.
struct JoinedEditor {
  // As the editor opens: a blank piece until the room's comes.
  EditorState state = art_editor_state(new_art_piece(NEW_ART_SIZE, "20261230"));
  CollabRoom room;

  JoinedEditor(const std::string& url, const std::string& password = "")
      : room(CollabOptions{url, "ola", "", password, {}}) {
    room_connecting(state);
  }
  // Exchanges with the room until `done` holds, for up to 10 seconds.
  bool until(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      start_input(state);
      room.exchange(state);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(5ms);
    }
  }
  bool joined() { return until([this] { return state.room.link == RoomLink::JOINED; }); }
  bool all_sent() { return until([this] { return state.room.sent.empty(); }); }
  void draw(ArtPlace place, ArtCell cell) {
    start_input(state);
    state.cursor = place;
    apply_step(state, changing_only(state.document, Edit{{}, {{place, cell}}}));
    room_after_input(state);
    room.exchange(state);
  }
  void undo_step() {
    start_input(state);
    undo(state);
    room_after_input(state);
    room.exchange(state);
  }
  const ArtCell& at(int x, int y) const { return state.document.at(x, y); }
};

TEST(RoomClient, TheEditorAndAnotherClientEachSeeTheOthersDrawingAndCursor) {
  Bazgrd server;
  TestClient ewa(server.url("/party"));
  ASSERT_TRUE(join(ewa, "ewa"));
  JoinedEditor editor(server.url("/party"));
  ASSERT_TRUE(editor.joined()) << server.log();
  ASSERT_EQ(editor.state.room.peers.size(), 1u);
  EXPECT_EQ(editor.state.room.peers[0].nick, "ewa");

  editor.draw({3, 2}, RED);
  std::optional<Change> seen = ewa.next_of<Change>();
  ASSERT_TRUE(seen);
  EXPECT_EQ(std::get<Draw>(seen->edit).block, RED);
  EXPECT_EQ(std::get<Draw>(seen->edit).x, 3);

  ewa.send(draw_change(10, 4, 'G', 10, 2));
  ewa.send(Pointer{MessageType::CURSOR, 0, 11, 4});
  ASSERT_TRUE(editor.until([&] {
    return editor.at(10, 4) == GREEN && editor.state.room.peers[0].cursor == ArtPlace{11, 4};
  }));
  ASSERT_TRUE(editor.all_sent());
  EXPECT_EQ(served_piece(server, "party").cells, editor.state.document.cells);
}

TEST(RoomClient, UndoTakesBackTheOwnDrawingAndLeavesTheCellAnotherDrewOver) {
  Bazgrd server;
  TestClient ewa(server.url("/"));
  ASSERT_TRUE(join(ewa, "ewa"));
  JoinedEditor editor(server.url("/"));
  ASSERT_TRUE(editor.joined());
  start_input(editor.state);
  apply_step(editor.state, cells_to(editor.state.document, {{1, 1}, {2, 1}}, RED));
  room_after_input(editor.state);
  ASSERT_TRUE(editor.all_sent());
  ewa.send(draw_change(2, 1, 'G', 10, 2));
  ASSERT_TRUE(editor.until([&] { return editor.at(2, 1) == GREEN; }));

  editor.undo_step();
  EXPECT_EQ(editor.state.art.status, kept_cells_status(1));
  ASSERT_TRUE(editor.all_sent());
  ArtPiece served = served_piece(server, "default");
  EXPECT_EQ(served.at(1, 1), BLANK_ART_CELL);
  EXPECT_EQ(served.at(2, 1), GREEN);
  EXPECT_EQ(served.cells, editor.state.document.cells);
}

TEST(RoomClient, ChangesMadeWhileTheServerIsDownReachItWhenItIsBack) {
  Bazgrd server;
  JoinedEditor editor(server.url("/"));
  ASSERT_TRUE(editor.joined());
  editor.draw({0, 0}, RED);
  ASSERT_TRUE(editor.all_sent());
  server.kill_hard();
  ASSERT_TRUE(editor.until([&] { return editor.state.room.link == RoomLink::RECONNECTING; }));
  editor.draw({1, 0}, RED);
  editor.draw({2, 0}, GREEN);
  EXPECT_EQ(editor.state.room.sent.size(), 2u);
  server.start();
  ASSERT_TRUE(editor.joined()) << server.log();
  ASSERT_TRUE(editor.all_sent());
  ArtPiece served = served_piece(server, "default");
  EXPECT_EQ(served.at(0, 0), RED);
  EXPECT_EQ(served.at(1, 0), RED);
  EXPECT_EQ(served.at(2, 0), GREEN);
}

TEST(RoomClient, ARoomWithAPasswordRefusesUntilItIsGiven) {
  std::string folder = ::testing::TempDir() + "/room-client-passwords";
  {
    std::ofstream out(folder);
    out << "secret " << hash_password("sesame") << "\n";
  }
  Bazgrd server({"--password-file", folder});
  JoinedEditor editor(server.url("/secret"));
  ASSERT_TRUE(editor.until([&] { return editor.room.refused().has_value(); }));
  editor.draw({4, 4}, RED);  // waits for the room
  EXPECT_EQ(editor.state.room.sent.size(), 1u);
  editor.room.try_password("sesame");
  ASSERT_TRUE(editor.joined()) << server.log();
  ASSERT_TRUE(editor.all_sent());
  EXPECT_EQ(served_piece(server, "secret").at(4, 4), RED);
}

}  // namespace
