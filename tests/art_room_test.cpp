// The art editor joined to a room, on the scripted console: a room of the
// room's own order (apply_edit) with another person in it, whose drawing
// comes while no key does (each SCRIPT_NO_KEY one wait of the loop), and a
// link that can go down and come back.
#include <functional>

#include "art_editor.h"
#include "art_file.h"
#include "art_keys.h"
#include "formats.h"
#include "room_editing.h"
#include "room_messages.h"
#include "room_state.h"
#include "scenario.h"
#include "tool.h"

namespace {

constexpr int ALT_O = 24;
constexpr int OWN_ID = 1, OTHER_ID = 2;
const ArtCell GREEN{'#', 10, 2};
const std::vector<int> WAIT{SCRIPT_NO_KEY};

class ScriptedRoom : public ArtRoom {
 public:
  RoomState room = new_room_state();
  // The time of the scripted runs before this one, and this one's clock.
  std::int64_t earlier_us = 0;
  const std::int64_t* clock_us = nullptr;
  // What happens in the room once the clock reaches at_us: the other
  // person's doing, the link going down or coming back.
  struct Due {
    std::int64_t at_us;
    std::function<void(ScriptedRoom&)> what;
  };
  std::vector<Due> due;
  bool link_up = true;
  std::deque<RoomEdit> waiting;   // own changes the link has not yet taken
  std::deque<Message> to_editor;  // what the room sent that the editor has not yet taken in
  std::vector<std::string> said;
  std::optional<std::string> refusal;
  std::vector<std::string> passwords;

  ScriptedRoom() {
    to_editor.push_back(Welcome{OWN_ID, room.doc, {{OTHER_ID, "ola", "", Presence::ACTIVE}}, {}, Presence::ACTIVE, 0});
  }

  void exchange(EditorState& state) override {
    for (Due& each : due)
      if (each.what && earlier_us + *clock_us >= each.at_us) std::exchange(each.what, nullptr)(*this);
    RoomOutgoing out = take_outgoing(state);
    for (const OwnChange& change : out.changes) waiting.push_back(room_edit(change));
    if (!link_up) return;
    for (; !waiting.empty(); waiting.pop_front()) order(OWN_ID, waiting.front());
    for (; !to_editor.empty(); to_editor.pop_front()) take_room_message(state, to_editor.front());
  }
  void say(const std::string& text) override { said.push_back(text); }
  std::optional<std::string> refused() const override { return refusal; }
  void try_password(const std::string& password) override {
    passwords.push_back(password);
    refusal.reset();
  }

  void order(int id, const RoomEdit& edit) {
    auto ordered = apply_edit(room, id, edit);
    if (const Change* change = std::get_if<Change>(&ordered))
      to_editor.push_back(*change);
    else if (id == OWN_ID)
      to_editor.push_back(std::get<ErrorReply>(ordered));
  }
  void other_draws(int x, int y, ArtCell cell) {
    order(OTHER_ID, Draw{x, y, cell, std::nullopt});
    to_editor.push_back(Pointer{MessageType::CURSOR, OTHER_ID, x, y});
  }
  void at(int wait, std::function<void(ScriptedRoom&)> what) { due.push_back({wait * ROOM_WAIT_US, std::move(what)}); }
};

class ArtRoomScenario : public InTemporaryFolder {
 protected:
  ScriptRun run(const std::vector<int>& keys) {
    if (face)
      room.earlier_us += face->clock_us;
    else
      room_connecting(editor.state);
    face = std::make_unique<ScriptFace>(keys);
    room.clock_us = &face->clock_us;
    editor.room = &room;
    return run_script(*face, [this] { return run_art_editor(editor); });
  }
  const ArtCell& cell(int column, int row) const { return editor.state.document.at(column, row); }
  std::string status_row() const { return screen_text(1, screen().rows(), screen().columns()); }
  bool status_says(const std::string& utf8) const {
    return status_row().find(utf8_to_code_page(utf8, CodePage::CP437)) != std::string::npos;
  }

  ScriptedRoom room;
  ArtEditor editor = art_editor_for(new_art_piece(NEW_ART_SIZE, "20260101"), "", Format::ANSI);
  std::unique_ptr<ScriptFace> face;
};

TEST_F(ArtRoomScenario, AnotherPersonsDrawingComesUnderAToolInProgressAndTheirCursorShowsWithTheirName) {
  room.at(2, [](ScriptedRoom& r) { r.other_draws(20, 3, GREEN); });
  // A rectangle from (1, 1) stretched to (4, 2), waiting for Enter.
  run(WAIT + keys_of("\r") + extended_key(SCAN_RIGHT) + extended_key(ALT_O) + extended_key(SCAN_RIGHT) +
      extended_key(SCAN_RIGHT) + extended_key(SCAN_RIGHT) + extended_key(SCAN_DOWN) + WAIT + WAIT);
  EXPECT_EQ(cell(20, 3), GREEN);
  EXPECT_EQ(editor.state.tool, &RECTANGLE_TOOL);
  EXPECT_EQ(editor.state.cursor, (ArtPlace{4, 2}));
  EXPECT_EQ(editor.state.anchor, (ArtPlace{1, 1}));
  EXPECT_TRUE(status_says("w pokoju: 2")) << status_row();
  // Their cell marked in their colour, their name after it.
  const std::uint8_t marked = static_cast<std::uint8_t>(peer_colour(OTHER_ID) << 4 | 0x0F);
  EXPECT_EQ(code_at(21, 4), '#');
  EXPECT_EQ(attr_at(21, 4), marked);
  EXPECT_EQ(screen_text(22, 4, 3), "ola");
  EXPECT_EQ(attr_at(22, 4), marked);
  // The rectangle drawn, then undone: the other's cell stays.
  run(keys_of("\r\x1A") + WAIT);
  EXPECT_EQ(cell(20, 3), GREEN);
  EXPECT_EQ(cell(1, 1), BLANK_ART_CELL);
  EXPECT_EQ(room.room.doc.cells, editor.state.document.cells);
}

TEST_F(ArtRoomScenario, UndoLeavesWhatAnotherDrewOverAndTheStatusRowSaysSo) {
  room.at(2, [](ScriptedRoom& r) { r.other_draws(1, 0, GREEN); });
  run(WAIT + keys_of("abc") + WAIT + keys_of("\x1A\x1A"));
  EXPECT_EQ(cell(0, 0).code, 'a');
  EXPECT_EQ(cell(1, 0), GREEN);
  EXPECT_EQ(cell(2, 0), BLANK_ART_CELL);
  EXPECT_TRUE(status_says(kept_cells_status(1))) << status_row();
  run(keys_of("\x1A") + WAIT);
  EXPECT_EQ(cell(0, 0), BLANK_ART_CELL);
  EXPECT_EQ(cell(1, 0), GREEN);
  EXPECT_EQ(room.room.doc.cells, editor.state.document.cells);
}

TEST_F(ArtRoomScenario, WhileTheLinkIsDownDrawingGoesOnAndItsChangesGoAfterItComesBack) {
  room.at(2, [](ScriptedRoom& r) {
    r.link_up = false;
    r.to_editor.push_back(Welcome{OWN_ID, std::nullopt, {{OTHER_ID, "ola", "", Presence::ACTIVE}}, {},
                                  Presence::ACTIVE, r.room.seq});
    r.other_draws(5, 0, GREEN);
  });
  room.at(3, [](ScriptedRoom& r) { r.link_up = true; });
  run(WAIT + WAIT);
  room_dropped(editor.state);  // what the client tells when its link ends
  run(keys_of("xy"));
  EXPECT_TRUE(status_says("ponowne \u0142\u0105czenie")) << status_row();
  EXPECT_EQ(room.room.doc.at(0, 0), BLANK_ART_CELL);
  run(WAIT + WAIT);
  EXPECT_TRUE(status_says("w pokoju: 2"));
  EXPECT_EQ(room.room.doc.at(0, 0).code, 'x');
  EXPECT_EQ(room.room.doc.at(1, 0).code, 'y');
  EXPECT_EQ(cell(5, 0), GREEN);
  EXPECT_EQ(room.room.doc.cells, editor.state.document.cells);
}

TEST_F(ArtRoomScenario, CtrlTSaysALineToTheRoomAndTheirsShowOnTheStatusRow) {
  room.at(2, [](ScriptedRoom& r) { r.to_editor.push_back(Chat{{OTHER_ID, "ola", "", "cze\u015b\u0107"}}); });
  run(WAIT + keys_of("\x14") + keys_of("hej\r") + WAIT);
  EXPECT_EQ(room.said, (std::vector<std::string>{"hej"}));
  EXPECT_TRUE(status_says("<ola> cze\u015b\u0107")) << status_row();
  EXPECT_EQ(cell(0, 0), BLANK_ART_CELL);  // the line's letters are not drawn
}

TEST_F(ArtRoomScenario, CtrlSAsksForANameTheFirstTimeThenSavesThereAgain) {
  run(WAIT + keys_of("a\x13") + keys_of("kopia.ans\r") + keys_of("b\x13") + WAIT);
  EXPECT_EQ(editor.path, "kopia.ans");
  Diagnostics diagnostics;
  std::vector<std::uint8_t> bytes = read_bytes(folder / "kopia.ans");
  ArtPiece saved = read_art(Format::ANSI, bytes, diagnostics);
  EXPECT_EQ(saved.at(0, 0).code, 'a');
  EXPECT_EQ(saved.at(1, 0).code, 'b');
  EXPECT_TRUE(status_says("Zapisano"));
}

TEST_F(ArtRoomScenario, ARefusalAsksForAPasswordOnTheStatusRowShownAsStars) {
  room.refusal = "wrong password for room /";
  run(keys_of("tajne"));
  EXPECT_TRUE(status_says("Has\u0142o pokoju: *****")) << status_row();
  run(keys_of("tajne\r"));
  EXPECT_EQ(room.passwords, (std::vector<std::string>{"tajne"}));
  // Refused again, Esc gives up: the status row says why.
  room.refusal = "wrong password for room /";
  run(keys_of("\x1B") + WAIT);
  EXPECT_TRUE(status_says("Odmowa: wrong password for room /")) << status_row();
}

// The room's record and flags are the room's: changed here they would
// differ from everyone else's.
TEST_F(ArtRoomScenario, AltSLeavesTheRoomsSauceRecordAsItIs) {
  constexpr int ALT_S = 31;
  run(WAIT + extended_key(ALT_S));
  EXPECT_TRUE(status_says("W pokoju opisu SAUCE si\u0119 nie zmienia")) << status_row();
  run(keys_of("Tytul\r"));
  EXPECT_EQ(editor.state.document.sauce, room.room.doc.sauce);
  EXPECT_EQ(cell(0, 0).code, 'T');  // no question took the keys after it
}

TEST_F(ArtRoomScenario, EscWithOwnChangesNotYetInTheRoomAsksFirst) {
  room.link_up = false;
  run(keys_of("a\x1B"));
  EXPECT_TRUE(status_says("Niewys\u0142ane zmiany: 1. Zako\u0144czy\u0107?")) << status_row();
  ScriptRun ended = run(keys_of("\x1Bt"));
  EXPECT_FALSE(ended.ran_out_of_keys);
}

}  // namespace
