// Drawing in a room with others, on the editor's state: editors joined to
// one room whose order is the room's own (apply_edit), its messages handed
// over when each test says, so that every interleaving a network allows can
// be played: changes under a tool in progress, undo per person, own changes
// on their way while others draw, a link down and resumed.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "art_actions.h"
#include "room_editing.h"
#include "room_messages.h"
#include "room_state.h"
#include "tool.h"

void PrintTo(const ArtPlace& place, std::ostream* out) { *out << "(" << place.column << ", " << place.row << ")"; }

namespace {

const ArtCell RED{'A', 12, 0}, GREEN{'B', 10, 0}, BLUE{'C', 9, 1};

// An editor joined to the room, and its link: what it has sent that the
// room has not yet taken, and what the room has sent that it has not yet
// taken in.
struct Member {
  EditorState state;
  int id = 0;
  bool link_up = true;
  std::deque<RoomEdit> to_room;
  std::deque<Message> from_room;
};

class Room : public ::testing::Test {
 protected:
  RoomState room = new_room_state();
  std::deque<Member> members;
  int next_id = 1;

  Member& join(const std::string& nick) {
    Member& member = members.emplace_back();
    member.state = art_editor_state(ArtPiece{});
    room_connecting(member.state);
    member.id = next_id++;
    Welcome welcome{member.id, room.doc, {}, {}, Presence::ACTIVE, room.seq};
    for (Member& other : members)
      if (&other != &member) {
        welcome.users.push_back({other.id, "other", "", Presence::ACTIVE});
        other.from_room.push_back(Joined{{member.id, nick, "", Presence::ACTIVE}});
      }
    member.from_room.push_back(welcome);
    take_in(member);
    return member;
  }

  // An own input done: what it changed goes on the member's link.
  void input(Member& member, const std::function<void(EditorState&)>& what) {
    start_input(member.state);
    member.state.art.status.clear();  // as each key does
    what(member.state);
    room_after_input(member.state);
    RoomOutgoing out = take_outgoing(member.state);
    for (const OwnChange& change : out.changes) member.to_room.push_back(room_edit(change));
    if (out.cursor && member.link_up)
      for (Member& other : members)
        if (&other != &member) other.from_room.push_back(Pointer{MessageType::CURSOR, member.id, out.cursor->column, out.cursor->row});
  }

  void draw(Member& member, ArtPlace place, ArtCell cell) {
    input(member, [&](EditorState& state) {
      state.cursor = place;
      apply_step(state, changing_only(state.document, Edit{{}, {{place, cell}}}));
    });
  }

  // The room orders what the member's link has brought it so far.
  void send(Member& member) {
    if (!member.link_up) return;
    while (!member.to_room.empty()) {
      auto result = apply_edit(room, member.id, member.to_room.front());
      member.to_room.pop_front();
      if (const Change* change = std::get_if<Change>(&result))
        for (Member& each : members) each.from_room.push_back(*change);
      else
        member.from_room.push_back(std::get<ErrorReply>(result));
    }
  }

  void take_in(Member& member) {
    if (!member.link_up) return;
    while (!member.from_room.empty()) {
      start_input(member.state);
      take_room_message(member.state, member.from_room.front());
      member.from_room.pop_front();
    }
  }

  // The member's link down; the artist draws on one cell and the other on
  // that one and another meanwhile.
  void draw_while_down(Member& artist, Member& other, ArtPlace place) {
    artist.link_up = false;
    room_dropped(artist.state);
    draw(artist, place, RED);
    draw(other, place, GREEN);
    draw(other, {place.column + 2, place.row}, GREEN);
    settle();
  }

  void settle() {
    for (int round = 0; round < 3; ++round)
      for (Member& member : members) {
        send(member);
        take_in(member);
      }
  }

  void expect_all_alike() {
    for (const Member& member : members) {
      EXPECT_EQ(member.state.document.cells, room.doc.cells) << "member " << member.id;
      EXPECT_TRUE(member.state.room.sent.empty());
    }
  }

  static const ArtCell& at(const Member& member, ArtPlace place) {
    return member.state.document.at(place.column, place.row);
  }
};

TEST_F(Room, AnotherPersonsChangeLeavesTheToolInProgressTheCursorAndTheOwnHistoryAsTheyAre) {
  Member& artist = join("artist");
  Member& other = join("other");
  input(artist, [](EditorState& state) {
    state.cursor = {2, 2};
    use_tool(state, RECTANGLE_TOOL);
    move_tool(state, 4, 3);
  });
  draw(other, {30, 10}, GREEN);
  draw(other, {4, 4}, BLUE);  // inside the rectangle being drawn
  send(other);
  take_in(artist);
  EXPECT_EQ(at(artist, {30, 10}), GREEN);
  EXPECT_EQ(artist.state.tool, &RECTANGLE_TOOL);
  EXPECT_EQ(artist.state.anchor, (ArtPlace{2, 2}));
  EXPECT_EQ(artist.state.cursor, (ArtPlace{6, 5}));
  EXPECT_EQ(artist.state.history.steps_done(), 0u);
  // The other's cursor is where they last drew, in a colour of its own.
  ASSERT_EQ(artist.state.room.peers.size(), 1u);
  EXPECT_EQ(artist.state.room.peers[0].cursor, (ArtPlace{4, 4}));
  EXPECT_EQ(artist.state.room.peers[0].colour, peer_colour(other.id));

  input(artist, finish_tool);
  EXPECT_EQ(artist.state.history.steps_done(), 1u);
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(30, 10), GREEN);
  // The own undo takes the rectangle back and nothing of the other's.
  input(artist, [](EditorState& state) { undo(state); });
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(30, 10), GREEN);
  EXPECT_EQ(room.doc.at(4, 4), BLUE);  // drawn before the rectangle, back as it was
  EXPECT_EQ(room.doc.at(2, 2), BLANK_ART_CELL);
}

TEST_F(Room, UndoLeavesACellSomeoneElseDrewOnSinceAndSaysSo) {
  Member& artist = join("artist");
  Member& other = join("other");
  input(artist, [](EditorState& state) {
    apply_step(state, cells_to(state.document, {{1, 1}, {2, 1}, {3, 1}}, RED));
  });
  settle();
  draw(other, {2, 1}, GREEN);
  settle();
  input(artist, [](EditorState& state) { undo(state); });
  EXPECT_EQ(artist.state.art.status, kept_cells_status(1));
  EXPECT_EQ(at(artist, {1, 1}), BLANK_ART_CELL);
  EXPECT_EQ(at(artist, {2, 1}), GREEN);
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(2, 1), GREEN);
  EXPECT_EQ(room.doc.at(3, 1), BLANK_ART_CELL);
  // Redone, the step draws again what it took back, and no more.
  input(artist, [](EditorState& state) { redo(state); });
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(1, 1), RED);
  EXPECT_EQ(room.doc.at(2, 1), GREEN);
}

TEST_F(Room, UndoGoesBackThroughOwnChangesOfOneCellButNotPastAnothersBetweenThem) {
  Member& artist = join("artist");
  Member& other = join("other");
  draw(artist, {5, 5}, RED);
  settle();
  draw(other, {5, 5}, GREEN);
  settle();
  draw(artist, {5, 5}, BLUE);
  draw(artist, {5, 5}, RED);
  settle();
  for (int undone = 0; undone < 3; ++undone) {
    input(artist, [](EditorState& state) { undo(state); });
    settle();
  }
  expect_all_alike();
  // Back through both own changes to the other's, which the first own one
  // under it cannot take back.
  EXPECT_EQ(room.doc.at(5, 5), GREEN);
  EXPECT_EQ(artist.state.art.status, kept_cells_status(1));
}

TEST_F(Room, AnUndoThatMeetsAnotherPersonsChangeOnTheWayIsRefusedAndShowsTheirs) {
  Member& artist = join("artist");
  Member& other = join("other");
  draw(artist, {7, 3}, RED);
  settle();
  draw(other, {7, 3}, GREEN);
  send(other);  // ordered, not yet seen by the artist
  input(artist, [](EditorState& state) { undo(state); });
  ASSERT_EQ(artist.to_room.size(), 1u);
  EXPECT_EQ(std::get<Draw>(artist.to_room.front()).undo_of, room.seq - 1);
  EXPECT_EQ(artist.state.art.status, "");  // undone here: the room is what says no
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(7, 3), GREEN);
  EXPECT_EQ(artist.state.art.status, kept_cells_status(1));
}

TEST_F(Room, AnOwnChangeOnItsWayOutlastsAnEarlierOneOfAnother) {
  Member& artist = join("artist");
  Member& other = join("other");
  draw(artist, {0, 0}, RED);
  draw(other, {0, 0}, GREEN);
  send(other);
  take_in(artist);
  EXPECT_EQ(at(artist, {0, 0}), RED);  // the room orders the own change after it
  take_in(other);
  EXPECT_EQ(at(other, {0, 0}), GREEN);
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(0, 0), RED);
}

TEST_F(Room, ARefusedOwnChangeShowsWhatTheRoomHas) {
  Member& artist = join("artist");
  draw(artist, {1, 0}, GREEN);
  draw(artist, {1, 0}, ArtCell{'x', 4, 12});  // a bright background in a room without iCE colours
  settle();
  expect_all_alike();
  EXPECT_EQ(at(artist, {1, 0}), GREEN);
  EXPECT_EQ(artist.state.art.status, "a bright background needs iCE colours");
}

TEST_F(Room, ChangesMadeWhileTheLinkIsDownGoAfterItIsBackAndAllEndAlike) {
  Member& artist = join("artist");
  Member& other = join("other");
  draw_while_down(artist, other, {10, 10});
  EXPECT_TRUE(artist.state.room.peers.empty());
  EXPECT_EQ(at(artist, {10, 10}), RED);
  EXPECT_EQ(at(artist, {12, 10}), BLANK_ART_CELL);
  // Back: the room sends what was missed, then the own changes go.
  artist.link_up = true;
  artist.from_room.push_front(Welcome{artist.id, std::nullopt, {{other.id, "other", "", Presence::ACTIVE}}, {},
                                      Presence::ACTIVE, room.seq});
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(10, 10), RED);
  EXPECT_EQ(room.doc.at(12, 10), GREEN);
  EXPECT_EQ(artist.state.room.link, RoomLink::JOINED);
  EXPECT_EQ(artist.state.room.peers.size(), 1u);
}

TEST_F(Room, AWholePieceOnRejoiningKeepsTheOwnChangesStillOnTheirWay) {
  Member& artist = join("artist");
  Member& other = join("other");
  draw_while_down(artist, other, {3, 3});
  // Too far behind for what it missed: the room's piece, the own change over it.
  artist.from_room.clear();
  artist.from_room.push_back(Welcome{artist.id + 100, room.doc, {}, {}, Presence::ACTIVE, room.seq});
  artist.link_up = true;
  take_in(artist);
  EXPECT_EQ(at(artist, {3, 3}), RED);
  EXPECT_EQ(at(artist, {5, 3}), GREEN);
  settle();
  expect_all_alike();
  EXPECT_EQ(room.doc.at(3, 3), RED);
}

TEST_F(Room, AnotherPersonsSmallerCanvasHoldsTheCursorAndTheAnchorInIt) {
  Member& artist = join("artist");
  Member& other = join("other");
  input(artist, [](EditorState& state) {
    state.cursor = {70, 20};
    use_tool(state, BLOCK_TOOL);
    move_tool(state, 5, 2);
  });
  other.to_room.push_back(CanvasSize{40, 10});
  settle();
  EXPECT_EQ(artist.state.document.columns, 40);
  EXPECT_EQ(artist.state.cursor, (ArtPlace{39, 9}));
  EXPECT_EQ(artist.state.anchor, (ArtPlace{39, 9}));
  EXPECT_EQ(artist.state.tool, &BLOCK_TOOL);
  expect_all_alike();
}

// Many people drawing, undoing and redoing on the same few cells, their
// messages crossing in every order: all end with the room's piece.
TEST_F(Room, EveryoneEndsWithTheRoomsPieceWhateverTheOrderOfTheirMessages) {
  for (int i = 0; i < 3; ++i) join("p" + std::to_string(i));
  std::mt19937 random(28);
  const ArtCell cells[] = {RED, GREEN, BLUE};
  for (int round = 0; round < 20; ++round) {
    for (int turn = 0; turn < 40; ++turn) {
      Member& member = members[random() % members.size()];
      switch (random() % 6) {
        case 0:
        case 1: draw(member, {static_cast<int>(random() % 3), static_cast<int>(random() % 2)}, cells[random() % 3]); break;
        case 2: input(member, [](EditorState& state) { undo(state); }); break;
        case 3: input(member, [](EditorState& state) { redo(state); }); break;
        case 4: send(member); break;
        case 5: take_in(member); break;
      }
    }
    settle();
    expect_all_alike();
  }
}

}  // namespace
