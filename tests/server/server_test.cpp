// bazgrd as its clients see it: the real program on a loopback port, a
// client speaking the protocol frame by frame.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "formats.h"
#include "passwords.h"
#include "server_support.h"

namespace {

// Follows two clients through one room, which "/" and "/default" both lead to, then lets a third
// join late to check what the room has kept.
TEST(Server, AJoinerGetsTheRoomAndEveryoneGetsEachChangeNumbered) {
  Bazgrd server;
  TestClient ala(server.url("/"));
  std::optional<Welcome> first = join(ala, "ala");
  ASSERT_TRUE(first) << server.log();
  ASSERT_TRUE(first->doc);
  EXPECT_EQ(first->doc->columns, 80);
  EXPECT_EQ(first->doc->rows, 25);
  EXPECT_TRUE(first->users.empty());

  TestClient ola(server.url("/default"));
  std::optional<Welcome> second = join(ola, "ola");
  ASSERT_TRUE(second);
  // The list holds those who were there before, not the joiner herself.
  ASSERT_EQ(second->users.size(), 1u);
  EXPECT_EQ(second->users[0].nick, "ala");
  std::optional<Joined> joined = ala.next_of<Joined>();
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->user.nick, "ola");

  ala.send(draw_change(3, 4, 65, 14, 1));
  // The sender gets her own change back too, which is how she learns its number.
  for (TestClient* client : {&ala, &ola}) {
    std::optional<Change> change = client->next_of<Change>();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->seq, 1u);
    EXPECT_EQ(change->id, first->id) << "the server says who drew it";
    EXPECT_EQ(std::get<Draw>(change->edit).block, (ArtCell{65, 14, 1, false}));
  }
  ala.send(Pointer{MessageType::CURSOR, 0, 5, 6});
  std::optional<Pointer> cursor = ola.next_of<Pointer>();
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->id, first->id);
  ala.send(Chat{ChatLine{0, "", "", "hej"}});
  std::optional<Chat> chat = ola.next_of<Chat>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->line.nick, "ala");
  // Cells lie row by row, so x 3, y 4 on 80 columns is index 4 * 80 + 3 = 323.
  EXPECT_EQ(served_piece(server).cells[4 * 80 + 3].code, 65);

  ala.send(Change{0, 0, CanvasSize{100, 30}});
  // Once ola has the resize the server has applied it, so the piece fetched next must show the new
  // size.
  ASSERT_TRUE(ola.next_of<Change>());
  ArtPiece grown = served_piece(server);
  EXPECT_EQ(grown.columns, 100);
  EXPECT_EQ(grown.rows, 30);
  EXPECT_EQ(http_get(server.port(), "/rooms/default.png").first, 200);
  EXPECT_EQ(http_get(server.port(), "/rooms/default.ans").first, 200);
  EXPECT_EQ(http_get(server.port(), "/rooms/nowhere.ans").first, 404);

  ola.send(HideCursor{});
  ola.send(Chat{ChatLine{0, "", "", "pa"}});
  // Waits until the line has gone round, so that it is in the history before the third client
  // joins.
  ASSERT_TRUE(ala.next_of<Chat>());
  ola.send(Hello{"ola", "", "", std::nullopt});
  EXPECT_TRUE(ola.next_of<ErrorReply>()) << "a second CONNECTED is refused";
  TestClient later(server.url("/"));
  std::optional<Welcome> third = join(later, "ela");
  ASSERT_TRUE(third);
  ASSERT_EQ(third->chat_history.size(), 2u);
  EXPECT_EQ(third->chat_history[1].text, "pa");
  // Only edits are numbered: the draw was 1 and the resize 2, while cursors and chat took no
  // number.
  EXPECT_EQ(third->seq, 2u);
}

// The frame is sent as raw text, so that broken JSON reaches the server unaltered; the name tells
// the cases apart in a failure.
struct BadMessage {
  const char* name;
  std::string frame;
};

// One client sends the bad frames in turn, each to be answered by an error, while a second client
// and the room's downloaded bytes show that nothing leaked out or changed.
TEST(Server, EachBadMessageIsRefusedToItsSenderAloneAndChangesNothing) {
  Bazgrd server;
  TestClient bad(server.url());
  TestClient other(server.url());
  ASSERT_TRUE(join(bad, "bad"));
  ASSERT_TRUE(join(other, "other"));
  // Takes the notice of the other's joining off the queue; otherwise it would be read as the
  // answer to the first bad frame.
  ASSERT_TRUE(bad.next_of<Joined>());
  std::string before = http_get(server.port(), "/rooms/default.bin").second;
  // Most cases are sound but for one fault. The new canvas is 80 by 25, so its last cell is 79,
  // 24, and the place 80, 24 lies one column beyond it.
  const BadMessage cases[] = {
      {"not JSON", "DRAW 1 2"},
      {"cut short", R"({"type": 9, "data": {"x": 1, )"},
      {"no type", R"({"data": {"x": 1, "y": 1}})"},
      {"negative place", R"({"type": 9, "data": {"x": -1, "y": 0, "block": {"code": 65, "fg": 7, "bg": 0}}})"},
      {"place beyond the canvas", R"({"type": 9, "data": {"x": 80, "y": 24, "block": {"code": 65, "fg": 7, "bg": 0}}})"},
      {"place as text", R"({"type": 9, "data": {"x": "1", "y": 0, "block": {"code": 65, "fg": 7, "bg": 0}}})"},
      {"fractional place", R"({"type": 9, "data": {"x": 1.5, "y": 0, "block": {"code": 65, "fg": 7, "bg": 0}}})"},
      {"bright background without iCE", R"({"type": 9, "data": {"x": 1, "y": 0, "block": {"code": 65, "fg": 7, "bg": 9}}})"},
      {"colour 16", R"({"type": 9, "data": {"x": 1, "y": 0, "block": {"code": 65, "fg": 16, "bg": 0}}})"},
      {"code 256", R"({"type": 9, "data": {"x": 1, "y": 0, "block": {"code": 256, "fg": 7, "bg": 0}}})"},
      {"no block", R"({"type": 9, "data": {"x": 1, "y": 0}})"},
      {"canvas too wide", R"({"type": 16, "data": {"columns": 2001, "rows": 25}})"},
      {"canvas of no rows", R"({"type": 16, "data": {"columns": 80, "rows": 0}})"},
      {"chat too long", R"({"type": 10, "data": {"text": ")" + std::string(1025, 'x') + "\"}}"},
      {"frame over 64 KiB", R"({"type": 10, "data": {"text": "x"}, "pad": ")" + std::string(70000, ' ') + "\"}"},
      {"a server's message", R"({"type": 3, "data": {"id": 2}})"},
      {"unknown type", R"({"type": 99, "data": {}})"},
      {"undo of a change never made", R"({"type": 9, "data": {"x": 1, "y": 0, "block": {"code": 65, "fg": 7, "bg": 0}, "undo_of": 77}})"},
  };
  for (const BadMessage& c : cases) {
    bad.send(c.frame);
    // Takes the very next message, not the next error, so an unexpected answer fails the case
    // instead of being skipped.
    std::optional<Message> answer = bad.next();
    ASSERT_TRUE(answer) << c.name;
    EXPECT_TRUE(std::holds_alternative<ErrorReply>(*answer)) << c.name << ": " << write_message(*answer);
  }
  EXPECT_EQ(http_get(server.port(), "/rooms/default.bin").second, before) << "the room unchanged";
  other.send(Chat{ChatLine{0, "", "", "still here"}});
  // The chat line must be the first thing after the counted errors, which also shows that no bad
  // frame was answered twice.
  std::optional<Message> seen = bad.next();
  ASSERT_TRUE(seen);
  ASSERT_TRUE(std::holds_alternative<Chat>(*seen)) << "the other client got nothing of it: " << write_message(*seen);
  // Silence here covers both the errors meant for the bad client and the other's own chat line,
  // which is not sent back to its writer.
  std::optional<Message> quiet = other.next(200ms);
  EXPECT_FALSE(quiet) << write_message(*quiet);
  TestClient newcomer(server.url());
  EXPECT_TRUE(join(newcomer, "new")) << "the server is alive";
  // Enough of them and the sender is shown the door.
  for (int i = 0; i < 30; ++i) bad.send("nonsense");
  EXPECT_TRUE(bad.closed_within(5s));
  EXPECT_NE(server.log().find("too many bad messages"), std::string::npos);
}

// Six clients draw 60 times each on just three cells, so they overwrite one another all the time.
// Replaying the 360 numbered changes must give every client the same picture, and the server's
// too.
TEST(Server, ManyClientsDrawingOnTheSameCellsEndAlike) {
  Bazgrd server;
  constexpr int CLIENTS = 6;
  constexpr int DRAWS = 60;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < CLIENTS; ++i) {
    clients.push_back(std::make_unique<TestClient>(server.url("/same")));
    ASSERT_TRUE(join(*clients.back(), "c" + std::to_string(i)));
  }
  // A fixed seed repeats the same draws from run to run.
  std::mt19937 random(7);
  for (int n = 0; n < DRAWS; ++n)
    for (int i = 0; i < CLIENTS; ++i)
      clients[i]->send(draw_change(static_cast<int>(random() % 3), 0, static_cast<std::uint16_t>(random() % 256),
                                   static_cast<std::uint8_t>(i)));
  // Each applies what it gets in the order it gets it.
  std::vector<ArtPiece> pieces;
  for (auto& client : clients) {
    // The served piece is fetched only for its size. Its cells are blanked, so the result comes
    // from the client's own changes alone.
    ArtPiece piece = served_piece(server, "same");
    piece.cells.assign(piece.cells.size(), BLANK_ART_CELL);
    std::uint64_t last = 0;
    while (last < CLIENTS * DRAWS) {
      std::optional<Change> change = client->next_of<Change>();
      ASSERT_TRUE(change) << "after " << last;
      // Numbers must run 1, 2, 3 up to 360. A lost, doubled or reordered change breaks the step of
      // one.
      EXPECT_EQ(change->seq, last + 1) << "one order, no gaps";
      last = change->seq;
      const Draw& draw = std::get<Draw>(change->edit);
      piece.at(draw.x, draw.y) = draw.block;
    }
    pieces.push_back(piece);
  }
  for (const ArtPiece& piece : pieces) EXPECT_EQ(piece.cells, pieces[0].cells);
  // Agreement among the clients is not enough: they must also match what the server holds.
  EXPECT_EQ(served_piece(server, "same").cells, pieces[0].cells);
}

// A viewer is one who joins without a nick. Its draw of 65 must be refused and the artist's 66 on
// the same cell accepted, so the served cell tells which of them got through.
TEST(Server, AViewerSeesTheRoomButMayNotDraw) {
  Bazgrd server;
  TestClient viewer(server.url());
  std::optional<Welcome> welcome = join(viewer, std::nullopt);
  ASSERT_TRUE(welcome);
  EXPECT_TRUE(welcome->viewer) << "only id and doc";
  EXPECT_TRUE(welcome->doc);
  viewer.send(draw_change(0, 0, 65));
  EXPECT_TRUE(viewer.next_of<ErrorReply>());
  TestClient artist(server.url());
  std::optional<Welcome> artists = join(artist, "ala");
  ASSERT_TRUE(artists);
  // The viewer is still connected at this point, so an empty list shows it is left out, not gone.
  EXPECT_TRUE(artists->users.empty()) << "a viewer is nobody in the list";
  artist.send(draw_change(0, 0, 66));
  std::optional<Change> seen = viewer.next_of<Change>();
  ASSERT_TRUE(seen) << "a viewer sees the changes";
  EXPECT_EQ(served_piece(server).cells[0].code, 66);
}

// Tries right and wrong passwords on two rooms, with and without a nick, then searches the log for
// each password used.
TEST(Server, ARoomsPasswordOrTheServersIsAskedOfEveryoneAndNeverLogged) {
  std::string folder = ::testing::TempDir();
  std::string file = folder + "/bazgrd-passwords";
  {
    std::ofstream out(file);
    // The line with * holds for rooms without a line of their own. A room's own line replaces it,
    // so "everyone" opens the default room but not "secret".
    out << "# rooms\n* " << hash_password("everyone") << "\nsecret " << hash_password("sesame") << "\n";
  }
  Bazgrd server({"--password-file", file});
  struct Case {
    const char* room;
    std::optional<std::string> nick;
    const char* password;
    bool let_in;
  } cases[] = {
      {"/", "ala", "everyone", true},      {"/", "ala", "guess-me", false},          {"/", std::nullopt, "", false},
      {"/secret", "ala", "sesame", true},  {"/secret", "ala", "everyone", false}, {"/secret", std::nullopt, "sesame", true},
  };
  for (const Case& c : cases) {
    TestClient client(server.url(c.room));
    client.send(Hello{c.nick, "", c.password, std::nullopt});
    // The first answer must already be the verdict, either a Welcome or a refusal.
    std::optional<Message> answer = client.next();
    ASSERT_TRUE(answer) << c.room << " " << c.password;
    EXPECT_EQ(std::holds_alternative<Welcome>(*answer), c.let_in) << c.room << " " << c.password;
    if (!c.let_in) {
      EXPECT_TRUE(std::holds_alternative<Refused>(*answer));
    }
  }
  std::string log = server.log();
  // The wrong guess is looked for as well, since a mistyped password may be close to a real one.
  for (const char* password : {"everyone", "guess-me", "sesame"}) EXPECT_EQ(log.find(password), std::string::npos) << log;
  EXPECT_NE(log.find("refused"), std::string::npos);
  // The file lies outside the server's own folder, so the server's destructor does not remove it.
  std::remove(file.c_str());
}

// Ala's draws become changes 1 and 2, and ola's draw over the second cell becomes 3. Undoing 2 is
// then refused, and undoing 1 goes through as change 4.
TEST(Server, UndoGivesBackOnlyOnesOwnCellsThatNobodyDrewOnSince) {
  Bazgrd server;
  TestClient ala(server.url());
  TestClient ola(server.url());
  ASSERT_TRUE(join(ala, "ala"));
  ASSERT_TRUE(join(ola, "ola"));
  ala.send(draw_change(0, 0, 65));
  ala.send(draw_change(1, 0, 66));
  std::optional<Change> a = ala.next_of<Change>();
  std::optional<Change> b = ala.next_of<Change>();
  ASSERT_TRUE(a && b);
  ola.send(draw_change(1, 0, 79));
  // Ola's draw must have been applied before the undo is sent. The two come over separate
  // connections, so without this wait the undo could arrive first and be granted.
  ASSERT_TRUE(ala.next_of<Change>());
  // An undo is a draw that carries the cell to put back and the number of the change it takes
  // back. The server writes the cell it is given, here code 219.
  ala.send(draw_change(1, 0, 219, 0, 0, b->seq));
  std::optional<ErrorReply> left = ala.next_of<ErrorReply>();
  ASSERT_TRUE(left) << "told that the cell was left";
  EXPECT_EQ(left->undo_of, b->seq);
  ala.send(draw_change(0, 0, 219, 0, 0, a->seq));
  std::optional<Change> undone;
  // Ola has read none of the changes so far, so 1, 2 and 3 come first and are passed over. The
  // refused undo used up no number, which makes the good one 4.
  for (int i = 0; i < 4 && !(undone && undone->seq == 4); ++i) undone = ola.next_of<Change>();
  ASSERT_TRUE(undone);
  EXPECT_EQ(std::get<Draw>(undone->edit).undo_of, a->seq);
  ArtPiece piece = served_piece(server);
  EXPECT_EQ(piece.cells[0].code, 219);
  EXPECT_EQ(piece.cells[1].code, 79) << "the other's cell stays";
}

// The number given on joining is the last change the client has seen, and the server answers with
// either the missing changes or the whole piece.
TEST(Server, AClientThatResumesGetsWhatItMissedOrTheWholeDocWhenTooFarBehind) {
  Bazgrd server;
  TestClient ala(server.url());
  ASSERT_TRUE(join(ala, "ala"));
  for (int i = 0; i < 5; ++i) ala.send(draw_change(i, 0, 65));
  // Reading all five back makes sure the room stands at 5 before anyone resumes.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ala.next_of<Change>());
  TestClient back(server.url());
  std::optional<Welcome> resumed = join(back, "ala", "", 2);
  ASSERT_TRUE(resumed);
  EXPECT_FALSE(resumed->doc) << "only what it missed";
  EXPECT_EQ(resumed->seq, 5u);
  // Having seen 2 of 5, the client is sent 3, 4 and 5 as ordinary changes after a Welcome without
  // a doc.
  for (std::uint64_t seq = 3; seq <= 5; ++seq) {
    std::optional<Change> missed = back.next_of<Change>();
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->seq, seq);
  }
  TestClient lost(server.url());
  std::optional<Welcome> whole = join(lost, "ala", "", 99);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->doc) << "a seq the room never had: the whole doc";
}

// An empty origin, the server's own address and the one named by the option get in; the last case,
// matching none of these, must not.
TEST(Server, OriginsOtherThanThePagesOwnAreLetInOnlyWhenNamed) {
  Bazgrd server({"--allow-origin", "https://friend.example"});
  struct Case {
    std::string origin;
    bool let_in;
  } cases[] = {{"", true}, {"http://127.0.0.1:" + std::to_string(server.port()), true}, {"https://friend.example", true},
               {"https://stranger.example", false}};
  for (const Case& c : cases) {
    TestClient client(server.url(), LinkOptions{c.origin, ""});
    // A connection turned away never yields a Welcome, so join() comes back empty.
    EXPECT_EQ(join(client, "ala").has_value(), c.let_in) << c.origin;
  }
  EXPECT_NE(server.log().find("origin not allowed"), std::string::npos);
}

// One client floods the room with chat while another reads nothing, until the log says the silent
// one was dropped. Chat is not sent back to its writer, so the talker need not read while it
// floods.
TEST(Server, AClientThatDoesNotReadIsDroppedAndTheOthersGoOn) {
  Bazgrd server;
  TestClient sleeper(server.url("/"));
  TestClient talker(server.url("/"));
  ASSERT_TRUE(join(sleeper, "sleeper"));
  ASSERT_TRUE(join(talker, "talker"));
  // The sleeper is never read again: once the sockets' buffers are full,
  // what it is sent waits in the server, up to the cap.
  const std::string line(1000, 'z');
  bool dropped = false;
  // At most 100000 lines of 1000 characters, about 100 MB. The log is checked only at every 500th
  // line, because log() reads the files anew each time.
  for (int i = 1; i <= 100000 && !dropped; ++i) {
    talker.send(Chat{ChatLine{0, "", "", line}});
    if (i % 500 == 0) dropped = server.log().find("too slow, dropped") != std::string::npos;
  }
  ASSERT_TRUE(dropped) << server.log();
  std::optional<Left> left = talker.next_of<Left>();
  ASSERT_TRUE(left) << "the others hear that it left";
  talker.send(draw_change(1, 1, 65));
  EXPECT_TRUE(talker.next_of<Change>()) << "and the room goes on";
  // The sleeper's first read since joining: it must work through what was already on its way
  // before it meets the end, hence the longer time.
  EXPECT_TRUE(sleeper.closed_within(30s)) << "what it had been sent ends with the end of its connection";
}

// Counts occurrences, which equals lines as long as the text stands at most once in a line. Given
// "\n" it counts all the lines.
int lines_with(const std::string& log, const std::string& text) {
  int count = 0;
  for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
  return count;
}

TEST(Server, EachJoinLeaveAndRefusalIsOneLogLine) {
  Bazgrd server;
  {
    // Both clients live only in this block, and their end closes the connections, which brings
    // about the "leave" line.
    TestClient ala(server.url("/logged"));
    ASSERT_TRUE(join(ala, "ala"));
    TestClient stranger(server.url("/logged"));
    // A draw sent before any Hello, so the client is refused without ever having joined.
    stranger.send("{\"type\": 9}");
    EXPECT_TRUE(stranger.next_of<Refused>());
  }
  // The server notices the closed connection in its own time, so the log is polled for about 5
  // seconds at most.
  for (int i = 0; i < 500 && lines_with(server.log(), "leave ") == 0; ++i) std::this_thread::sleep_for(10ms);
  std::string log = server.log();
  EXPECT_EQ(lines_with(log, " join room=logged id=1 nick=ala address=127.0.0.1"), 1) << log;
  EXPECT_EQ(lines_with(log, " leave room=logged id=1 address=127.0.0.1"), 1) << log;
  EXPECT_EQ(lines_with(log, " refused address=127.0.0.1: the first message is not CONNECTED"), 1) << log;
  // The refused stranger adds no "leave" line, as it was never in the room.
  EXPECT_EQ(lines_with(log, "\n"), 4) << "listening, and the three: " << log;
}

// Three limits on one server: the third room is refused, then the fourth connection, then the
// draws beyond the allowed rate.
TEST(Server, LimitsOnRoomsConnectionsAndChanges) {
  Bazgrd server({"--max-rooms", "2", "--max-connections", "3", "--max-changes", "5"});
  TestClient one(server.url("/one"));
  TestClient two(server.url("/two"));
  TestClient three(server.url("/three"));
  ASSERT_TRUE(join(one, "a"));
  ASSERT_TRUE(join(two, "b"));
  three.send(Hello{"c", "", "", std::nullopt});
  std::optional<Refused> no_room = three.next_of<Refused>();
  ASSERT_TRUE(no_room);
  // The reason must name the rooms: this third connection is still within the limit of three, so
  // only the room limit can refuse it.
  EXPECT_NE(no_room->reason.find("rooms"), std::string::npos);
  // The refused connection ends; with a third joined one the address has
  // all it may have.
  ASSERT_TRUE(three.closed_within(5s));
  // Takes the place the refused connection gave up, and joins a room that already exists so that
  // the room limit does not matter.
  TestClient third(server.url("/one"));
  ASSERT_TRUE(join(third, "c"));
  TestClient fourth(server.url("/one"));
  EXPECT_FALSE(join(fourth, "d")) << "a fourth connection from the address";
  // Five at once, then five a second: what comes while the eight are sent
  // and answered may add to the five.
  const auto sent = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) one.send(draw_change(i, 0, 65));
  int applied = 0, refused = 0;
  // Every draw gets one answer, a change or an error, so the loop ends at eight. Other messages,
  // such as the notice that "c" joined, count as neither.
  while (applied + refused < 8) {
    std::optional<Message> answer = one.next();
    ASSERT_TRUE(answer) << applied << " applied, " << refused << " refused";
    applied += std::holds_alternative<Change>(*answer);
    refused += std::holds_alternative<ErrorReply>(*answer);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  EXPECT_GE(applied, 5);
  // The clock started before the first draw, so the bound covers the whole exchange. After 0.5 s
  // it allows 5 + 2 = 7, the fraction of 2.5 being cut off.
  EXPECT_LE(applied, 5 + static_cast<int>(seconds * 5)) << "answered within " << seconds << " s";
}

}  // namespace
