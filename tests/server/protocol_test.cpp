// The protocol's reader and writer: what a client may send, checked field
// by field against the room, and every message written so that it reads
// back the same.
#include <gtest/gtest.h>

#include <string>

#include "protocol.h"
#include "room_state.h"

namespace {

// The bounds most frames are read against: x up to 79, y up to 24, and, without iCE colours,
// backgrounds up to 7.
const RoomBounds ROOM{80, 25, false};

// Gives an empty text for a frame that was accepted. Looking for a reason in it then finds
// nothing, so a bad frame that gets through fails its case.
std::string refusal(std::string_view frame, const RoomBounds& room = ROOM) {
  auto read = read_client_message(frame, room);
  const ProtocolError* error = std::get_if<ProtocolError>(&read);
  return error ? error->what : "";
}

// ADD_FAILURE records the frame and the reason, and unlike the ASSERT macros it may be used in a
// function that returns a value. The std::get after it then throws on a refused frame, which ends
// the test.
Message taken(std::string_view frame, const RoomBounds& room = ROOM) {
  auto read = read_client_message(frame, room);
  if (const ProtocolError* error = std::get_if<ProtocolError>(&read)) ADD_FAILURE() << frame << ": " << error->what;
  return std::get<Message>(read);
}

struct BadFrame {
  const char* name;
  std::string frame;
  const char* why;  // a part of the refusal
};

// Each frame is meant to be wrong in one way, and the part of the reason looked for shows that the
// intended check refused it. Places and sizes sit just past their edge: x 80 and y 25 on an 80 by
// 25 canvas, a selection of 81 columns, a chat of 1025 bytes.
TEST(ProtocolReader, RefusesEachBadFrameSayingWhy) {
  // Some cases need a closer look. The huge x is the largest unsigned 64-bit number, which would
  // turn into -1 if it were cut down to a signed one before the check. A canvas of 2000 by 65535
  // passes each limit by itself and is refused for its number of cells. The frame over 64 KiB
  // holds a valid chat, padded with 65536 spaces in a field of its own, so only its length is
  // wrong.
  const BadFrame cases[] = {
      {"not JSON", "{\"type\": 9, ", "not JSON"},
      {"not an object", "[9, {}]", "object"},
      {"no type", R"({"data": {}})", "no type"},
      {"type as text", R"({"type": "9", "data": {}})", "whole number"},
      {"type as a fraction", R"({"type": 9.5, "data": {}})", "whole number"},
      {"unknown type", R"({"type": 17, "data": {}})", "type 17"},
      {"server's type", R"({"type": 2, "data": {"id": 1, "nick": "x"}})", "type 2"},
      {"negative type", R"({"type": -1, "data": {}})", "range"},
      {"data not an object", R"({"type": 9, "data": 5})", "not an object"},
      {"draw without x", R"({"type": 9, "data": {"y": 0, "block": {"code": 1, "fg": 1, "bg": 1}}})", "no x"},
      {"draw left of the canvas", R"({"type": 9, "data": {"x": -1, "y": 0, "block": {"code": 1, "fg": 1, "bg": 1}}})", "range"},
      {"draw right of the canvas", R"({"type": 9, "data": {"x": 80, "y": 0, "block": {"code": 1, "fg": 1, "bg": 1}}})", "range"},
      {"draw below the canvas", R"({"type": 9, "data": {"x": 0, "y": 25, "block": {"code": 1, "fg": 1, "bg": 1}}})", "range"},
      {"draw at a huge place", R"({"type": 9, "data": {"x": 18446744073709551615, "y": 0, "block": {"code": 1, "fg": 1, "bg": 1}}})", "range"},
      {"code above 255", R"({"type": 9, "data": {"x": 0, "y": 0, "block": {"code": 256, "fg": 1, "bg": 1}}})", "code"},
      {"fg above 15", R"({"type": 9, "data": {"x": 0, "y": 0, "block": {"code": 1, "fg": 16, "bg": 1}}})", "fg"},
      {"bright bg without iCE", R"({"type": 9, "data": {"x": 0, "y": 0, "block": {"code": 1, "fg": 1, "bg": 8}}})", "bg"},
      {"block as a list", R"({"type": 9, "data": {"x": 0, "y": 0, "block": [1, 1, 1]}})", "block"},
      {"x as text", R"({"type": 4, "data": {"x": "3", "y": 0}})", "whole number"},
      {"x as true", R"({"type": 4, "data": {"x": true, "y": 0}})", "whole number"},
      {"selection too large", R"({"type": 6, "data": {"columns": 81, "rows": 1}})", "range"},
      {"chat of more than 1 KiB", R"({"type": 10, "data": {"text": ")" + std::string(1025, 'a') + "\"}}", "1024"},
      {"chat without text", R"({"type": 10, "data": {}})", "no text"},
      {"status 3", R"({"type": 11, "data": {"status": 3}})", "range"},
      {"canvas too wide", R"({"type": 16, "data": {"columns": 2001, "rows": 25}})", "range"},
      {"canvas too tall", R"({"type": 16, "data": {"columns": 80, "rows": 65536}})", "range"},
      {"canvas of no rows", R"({"type": 16, "data": {"columns": 80, "rows": 0}})", "range"},
      {"canvas of too many cells", R"({"type": 16, "data": {"columns": 2000, "rows": 65535}})", "more cells"},
      {"title too long", R"({"type": 12, "data": {"title": ")" + std::string(36, 'a') + "\"}}", "title"},
      {"a comment line too long", R"({"type": 12, "data": {"comments": [")" + std::string(65, 'a') + "\"]}}", "comment"},
      {"font name too long", R"({"type": 15, "data": {"font_name": ")" + std::string(23, 'a') + "\"}}", "font_name"},
      {"iCE value as text", R"({"type": 13, "data": {"value": "on"}})", "whole number"},
      {"iCE value 2", R"({"type": 13, "data": {"value": 2}})", "range"},
      {"nick as a number", R"({"type": 0, "data": {"nick": 5}})", "not text"},
      {"resume at a negative seq", R"({"type": 0, "data": {"nick": "a", "seq": -1}})", "seq"},
      {"frame over 64 KiB", R"({"type": 10, "data": {"text": "a"}, "pad": ")" + std::string(65536, ' ') + "\"}", "64 KiB"},
  };
  for (const BadFrame& c : cases) EXPECT_NE(refusal(c.frame).find(c.why), std::string::npos) << c.name << ": " << refusal(c.frame);
}

TEST(ProtocolReader, ChecksAgainstTheRoomItIsIn) {
  std::string bright = R"({"type": 9, "data": {"x": 100, "y": 30, "block": {"code": 65, "fg": 15, "bg": 12}}})";
  // iCE colours are on here, so background 12 would do; it is the place, column 100 of 80, that is
  // refused. In the larger room the same frame is good.
  EXPECT_FALSE(refusal(bright, {80, 25, true}).empty());
  Message draw = taken(bright, {160, 50, true});
  const Change& change = std::get<Change>(draw);
  // With iCE colours the background stays 12 and is not split into 4 and blink.
  EXPECT_EQ(std::get<Draw>(change.edit), (Draw{100, 30, ArtCell{65, 15, 12, false}, std::nullopt}));
}

TEST(ProtocolReader, TakesThePeersOpeningAndAViewersAndOurResume) {
  // No seq in the frame leaves resume_seq unset, which is different from resuming at 0.
  EXPECT_EQ(std::get<Hello>(taken(R"({"type": 0, "data": {"nick": "ala", "group": "grp", "pass": "secret"}})")),
            (Hello{"ala", "grp", "secret", std::nullopt}));
  // An empty nick is read as no nick at all, which is how a viewer opens.
  EXPECT_EQ(std::get<Hello>(taken(R"({"type": 0, "data": {"nick": "", "pass": ""}})")).nick, std::nullopt);
  EXPECT_EQ(std::get<Hello>(taken(R"({"type": 0, "data": {"nick": "a", "seq": 41}})")).resume_seq, 41u);
}

TEST(ProtocolWriter, WritesTheDocAsRunsCountingTheCellsAfterTheFirst) {
  ArtPiece doc = new_room_state().doc;
  doc.columns = 3;
  doc.rows = 1;
  // The list must hold columns times rows cells, here 3. The codes A, A, B make the runs [65,1]
  // and [66,0], as the second number counts only the repeats; the foreground 7 in all three is the
  // single run [7,2].
  doc.cells = {ArtCell{65, 7, 0, false}, ArtCell{65, 7, 0, true}, ArtCell{66, 7, 0, true}};
  // The last field makes this a viewer's welcome, which the check for "users" below relies on.
  Welcome welcome{1, doc, {}, {}, Presence::ACTIVE, 0, true};
  std::string frame = write_message(welcome);
  EXPECT_NE(frame.find(R"("code":[[65,1],[66,0]])"), std::string::npos) << frame;
  EXPECT_NE(frame.find(R"("fg":[[7,2]])"), std::string::npos) << frame;
  // Without iCE colours bit 3 of the background is blink.
  EXPECT_NE(frame.find(R"("bg":[[0,0],[8,1]])"), std::string::npos) << frame;
  EXPECT_EQ(frame.find("users"), std::string::npos) << "a viewer gets only id and doc";
}

// Compares whole messages after writing and reading, so a field that only one of the two sides
// knows shows up as a difference. What the server alone sends goes through the server reader, the
// rest through the client reader.
TEST(ProtocolWriter, EveryMessageReadsBackTheSame) {
  ArtPiece doc = new_room_state().doc;
  doc.at(3, 2) = ArtCell{176, 14, 1, true};
  // Byte 0xB3 is not valid UTF-8 by itself, and one comment line has a line feed inside. Both have
  // to come through the JSON text unchanged.
  doc.sauce = {"Tytu\xB3", "ala", "grp", "", {"line one", "line\ntwo"}, 0, "IBM VGA"};
  doc.palette = vga_palette();
  (*doc.palette)[3] = 0x123456;
  const Message server_side[] = {
      Welcome{7, doc, {User{1, "ala", "grp", Presence::AWAY}}, {ChatLine{1, "ala", "grp", "cze\xC5\x9B\xC4\x87"}},
              Presence::IDLE, 12, false},
      Refused{"wrong password"},
      Joined{User{4, "ola", "", Presence::ACTIVE}},
      Left{4},
      ErrorReply{"someone has drawn on the cell since", 9},
  };
  for (const Message& m : server_side) {
    auto back = read_server_message(write_message(m), ROOM);
    // What follows the << is built only when the assertion fails, so the ProtocolError is asked
    // for only when there is one.
    ASSERT_TRUE(std::holds_alternative<Message>(back)) << write_message(m) << ": " << std::get<ProtocolError>(back).what;
    EXPECT_EQ(std::get<Message>(back), m) << write_message(m);
  }
  // These carry a user id, and the changes a seq, which must survive the client reader too.
  // Several values are the largest that ROOM admits: the pointer at 79, 24, a selection of 80 by
  // 25 and a draw on row 24.
  const Message both_sides[] = {
      Pointer{MessageType::SELECTION, 2, 79, 24},
      HideCursor{2},
      ResizeSelection{2, 80, 25},
      Chat{ChatLine{2, "ola", "", "hej"}},
      StatusChange{2, Presence::IDLE},
      Change{2, 5, Draw{0, 24, ArtCell{219, 15, 7, false}, 3}},
      Change{2, 6, SauceChange{"t", "a", "g", {"x", "\x01y"}}},
      Change{2, 7, FlagChange{MessageType::USE_9PX_FONT, true}},
      Change{2, 8, FontChange{"Amiga Topaz 1"}},
      Change{2, 9, CanvasSize{2000, 2000}},
      Hello{"ala", "g", "p", 3},
  };
  for (const Message& m : both_sides) {
    auto back = read_client_message(write_message(m), ROOM);
    ASSERT_TRUE(std::holds_alternative<Message>(back)) << write_message(m) << ": " << std::get<ProtocolError>(back).what;
    EXPECT_EQ(std::get<Message>(back), m) << write_message(m);
  }
}

// The doc is 2 by 2, so each kind of run must add up to 4 cells. [65, 3] does, being one cell and
// 3 more; fg and bg are right in every frame, which leaves the code runs as the only thing to
// refuse.
TEST(ProtocolReader, RefusesADocWhoseRunsDoNotCoverItsCells) {
  auto welcome = [](const std::string& code_runs) {
    return R"({"type": 0, "data": {"id": 1, "doc": {"columns": 2, "rows": 2, "compressed_data": {"code": )" + code_runs +
           R"(, "fg": [[7, 3]], "bg": [[0, 3]]}}}})";
  };
  EXPECT_TRUE(std::holds_alternative<Message>(read_server_message(welcome("[[65, 3]]"), ROOM)));
  // These cover 3 cells, 5 cells, and 2 + 3 = 5 cells; then come a negative count and a run
  // without one. The last count is the largest unsigned 64-bit number, where adding the first cell
  // would wrap round to 0.
  for (const char* runs : {"[[65, 2]]", "[[65, 4]]", "[[65, 1], [66, 2]]", "[[65, -1]]", "[[65]]", "[[65, 18446744073709551615]]"})
    EXPECT_TRUE(std::holds_alternative<ProtocolError>(read_server_message(welcome(runs), ROOM))) << runs;
}

// --- A room's order ----------------------------------------------------------

Draw draw_at(int x, int y, std::uint16_t code, std::optional<std::uint64_t> undo_of = std::nullopt) {
  // Colours are fixed because the tests of the order look at places and codes. undo_of is the seq
  // of the change that this draw takes back.
  return Draw{x, y, ArtCell{code, 7, 0, false}, undo_of};
}

TEST(RoomOrder, NumbersEachChangeAndKeepsThemForResuming) {
  RoomState room = new_room_state();
  // The first change of a new room has seq 1, without gaps from there on.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(std::get<Change>(apply_edit(room, 1, draw_at(i, 0, 65))).seq, i + 1u);
  EXPECT_EQ(room.doc.at(2, 0).code, 65);
  EXPECT_EQ(changes_after(room, 1)->size(), 2u);
  // An empty list, not a missing one: whoever has seq 3 is up to date and needs neither changes
  // nor a new doc.
  EXPECT_EQ(changes_after(room, 3)->size(), 0u);
  EXPECT_FALSE(changes_after(room, 4)) << "a seq the room has not reached";
  // As many new changes as the log is sized for push out the first ones. Someone at seq 1 would
  // need 2 and 3, which are no longer kept.
  for (std::size_t i = 0; i < ROOM_LOG_CHANGES; ++i) apply_edit(room, 1, draw_at(5, 5, 66));
  EXPECT_FALSE(changes_after(room, 1)) << "too far behind: the whole doc";
}

// The four draws get seq 1 to 4: user 1 draws twice on cell 0, 0 and once on 1, 0, and user 2 then
// draws over the last one.
TEST(RoomOrder, UndoGivesBackOnlyCellsNobodyElseDrewOnSince) {
  RoomState room = new_room_state();
  std::uint64_t mine_a = std::get<Change>(apply_edit(room, 1, draw_at(0, 0, 65))).seq;
  std::uint64_t mine_b = std::get<Change>(apply_edit(room, 1, draw_at(0, 0, 66))).seq;
  std::uint64_t mine_c = std::get<Change>(apply_edit(room, 1, draw_at(1, 0, 67))).seq;
  apply_edit(room, 2, draw_at(1, 0, 88));  // someone else over my C
  // My own two changes of one cell undo in turn, newest first.
  EXPECT_TRUE(std::holds_alternative<Change>(apply_edit(room, 1, draw_at(0, 0, 65, mine_b))));
  // The newest change on this cell is now the undo just made, not mine_a. It is still user 1's
  // own, so going back one step further is allowed.
  EXPECT_TRUE(std::holds_alternative<Change>(apply_edit(room, 1, draw_at(0, 0, 219, mine_a))));
  EXPECT_EQ(room.doc.at(0, 0).code, 219);
  auto refused = apply_edit(room, 1, draw_at(1, 0, 219, mine_c));
  ASSERT_TRUE(std::holds_alternative<ErrorReply>(refused));
  // The reply names the change whose undo failed, so a client with several under way can tell
  // which one it was.
  EXPECT_EQ(std::get<ErrorReply>(refused).undo_of, mine_c);
  EXPECT_EQ(room.doc.at(1, 0).code, 88) << "the other person's cell stays";
}

TEST(RoomOrder, ACanvasResizeKeepsTheCellsThatStayAndIceTurnsBrightBackgroundsToBlink) {
  RoomState room = new_room_state();
  apply_edit(room, 1, FlagChange{MessageType::ICE_COLORS, true});
  apply_edit(room, 1, Draw{79, 0, ArtCell{65, 1, 12, false}, std::nullopt});
  apply_edit(room, 1, Draw{0, 1, ArtCell{66, 1, 12, false}, std::nullopt});
  apply_edit(room, 1, FlagChange{MessageType::ICE_COLORS, false});
  // Background 12 is 8 + 4. Without iCE colours the 8 means blink, so 4 stays as the background
  // and the cell blinks.
  EXPECT_EQ(room.doc.at(79, 0), (ArtCell{65, 1, 4, true}));
  // Cuts off column 79 and keeps cell 0, 1. In the row-by-row list that cell moves from index 80
  // to 40, so the rows have to be copied one by one; shortening the list would not do.
  apply_edit(room, 1, CanvasSize{40, 2});
  EXPECT_EQ(room.doc.cells.size(), 80u);
  EXPECT_EQ(room.doc.at(0, 1).code, 66);
  // Column 50 was on the canvas before the resize. Edits are checked against the size the room has
  // now.
  auto outside = apply_edit(room, 1, draw_at(50, 0, 65));
  EXPECT_TRUE(std::holds_alternative<ErrorReply>(outside));
}

}  // namespace
