// What a client has seen stays: bazgrd killed with SIGKILL at random
// moments while clients draw, SIGTERM, TLS, and the room client the editors
// use, resuming after the server comes back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "collab_client.h"
#include "formats.h"
#include "run_command.h"
#include "server_support.h"

namespace {

// Only changes that came back to the client are checked after a restart. One that was sent but not
// seen before the kill may be lost, and the test does not count it.
TEST(Durability, KilledAtRandomMomentsTheServerLosesNoChangeAnyoneSaw) {
  Bazgrd server;
  std::mt19937 random(std::random_device{}());
  // Every cell is drawn once, so each change seen is one cell to find.
  std::vector<std::pair<int, std::uint16_t>> seen;  // cell, code
  // Goes on from round to round, since drawing a cell twice would make an older entry in seen
  // fail. It stops at 2000, the number of cells on the canvas.
  int next_cell = 0;
  for (int round = 0; round < 4; ++round) {
    // Each round needs a new client, because the last one's connection ended with the server.
    TestClient drawer(server.url());
    ASSERT_TRUE(join(drawer, "ala")) << server.log();
    // From 50 to 299 ms after the join, so a kill can fall between any two steps of taking a
    // change.
    auto kill_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(50 + random() % 250);
    while (std::chrono::steady_clock::now() < kill_at && next_cell < 80 * 25) {
      for (int burst = 0; burst < 5 && next_cell < 80 * 25; ++burst, ++next_cell)
        drawer.send(draw_change(next_cell % 80, next_cell / 80, static_cast<std::uint16_t>(1 + next_cell % 250)));
      // Reads until 1 ms passes with nothing new, then the next burst of five goes out. Changes
      // are thus still under way when the time to kill comes.
      while (std::optional<Message> message = drawer.next(1ms))
        if (const Change* change = std::get_if<Change>(&*message)) {
          const Draw& draw = std::get<Draw>(change->edit);
          // The cell's index in the row-by-row list: x 5, y 2 is cell 165, which was drawn with
          // code 1 + 165 = 166.
          seen.emplace_back(draw.y * 80 + draw.x, draw.block.code);
        }
    }
    server.kill_hard();
    // What came before the kill was seen too.
    while (std::optional<Message> message = drawer.next(20ms))
      if (const Change* change = std::get_if<Change>(&*message)) {
        const Draw& draw = std::get<Draw>(change->edit);
        seen.emplace_back(draw.y * 80 + draw.x, draw.block.code);
      }
    server.start();
    ArtPiece piece = served_piece(server);
    for (auto [cell, code] : seen) ASSERT_EQ(piece.cells[cell].code, code) << "cell " << cell << " of round " << round;
  }
  // Without this a run in which no change came back would pass with nothing checked.
  EXPECT_GT(seen.size(), 20u) << "the test saw changes before the kills";
}

TEST(Durability, SigtermClosesEveryClientCleanlyAndKeepsEverything) {
  Bazgrd server;
  TestClient ala(server.url("/room-1"));
  ASSERT_TRUE(join(ala, "ala"));
  for (int i = 0; i < 10; ++i) ala.send(draw_change(i, 1, 66));
  // Stopped once the client has seen its changes come back: those are what
  // may not be lost.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(ala.next_of<Change>()) << "change " << i << " came back";
  // The exit status must be 0, an orderly end and not death by the signal.
  EXPECT_EQ(server.stop(), 0) << server.log();
  EXPECT_TRUE(ala.closed_within(5s));
  EXPECT_NE(ala.why().find("stopping"), std::string::npos) << "a close frame with its reason: " << ala.why();
  server.start();
  ArtPiece piece = served_piece(server, "room-1");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(piece.at(i, 1).code, 66);
}

TEST(Durability, TheRoomClientResumesAfterTheServerComesBackAndSendsWhatWaited) {
  Bazgrd server;
  CollabClient ala(CollabOptions{server.url("/shared"), "ala", "", "", {}});
  CollabClient ola(CollabOptions{server.url("/shared"), "ola", "", "", {}});
  // Waits on one client until the condition holds or 10 seconds have gone. The messages that wait
  // returns are dropped, so a test that needs to see one runs its own loop. The condition is asked
  // once more at the end, so that one met in the last wait still counts.
  auto until = [](CollabClient& client, auto done) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !done() && std::chrono::steady_clock::now() < deadline;)
      client.wait(50ms);
    return done();
  };
  ASSERT_TRUE(until(ala, [&] { return ala.state() == CollabState::JOINED; }));
  ASSERT_TRUE(until(ola, [&] { return ola.state() == CollabState::JOINED; }));
  for (int i = 0; i < 5; ++i) ala.send_change(Draw{i, 0, ArtCell{65, 7, 0, false}, std::nullopt});
  // The room has numbered all five draws and this client has them back; later numbers belong to
  // what is drawn after the kill.
  ASSERT_TRUE(until(ala, [&] { return ala.last_seq() == 5; }));
  server.kill_hard();
  ASSERT_TRUE(until(ala, [&] { return ala.state() == CollabState::RECONNECTING; }));
  // Drawing goes on while the link is down.
  for (int i = 0; i < 3; ++i) ala.send_change(Draw{i, 1, ArtCell{66, 7, 0, false}, std::nullopt});
  ala.poll();
  // The three draws are held by the client, neither refused nor dropped, until there is a server
  // to send them to.
  EXPECT_EQ(ala.waiting_changes(), 3u);
  server.start();
  bool resumed = false;
  // Not until(), because the Welcome itself has to be looked at: one without a doc means the
  // server only sends what came after the client's last seq. The goal is 5 changes before the kill
  // plus the 3 that waited, 8 in all.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       !(ala.last_seq() == 8 && ala.waiting_changes() == 0) && std::chrono::steady_clock::now() < deadline;)
    for (const Message& message : ala.wait(50ms))
      if (const Welcome* welcome = std::get_if<Welcome>(&message)) resumed = !welcome->doc;
  EXPECT_EQ(ala.last_seq(), 8u) << ala.why();
  EXPECT_TRUE(resumed) << "resumed from its seq, not sent the whole doc";
  ASSERT_TRUE(until(ola, [&] { return ola.last_seq() == 8; }));
  // Both clients lost their link, and both must end with the same doc, which the next check
  // compares with the server's.
  EXPECT_EQ(ola.doc(), ala.doc());
  EXPECT_EQ(served_piece(server, "shared").cells, ala.doc().cells);
  EXPECT_EQ(ala.doc().at(2, 1).code, 66);
  ala.leave();
}

TEST(Durability, TlsWithACertificateOfItsOwn) {
  std::string folder = ::testing::TempDir();
  std::string cert = folder + "/bazgrd-cert.pem", key = folder + "/bazgrd-key.pem";
  ASSERT_TRUE(run_quietly({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                           "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert}));
  Bazgrd server({"--tls-cert", cert, "--tls-key", key});
  std::string url = "wss://127.0.0.1:" + std::to_string(server.port()) + "/";
  // The certificate is signed by itself, so this client is handed that same file as what to trust.
  // The doubting client below uses the same address without it and must fail.
  TestClient trusting(url, LinkOptions{"", cert});
  std::optional<Welcome> welcome = join(trusting, "ala");
  ASSERT_TRUE(welcome) << server.log();
  trusting.send(draw_change(0, 0, 65));
  EXPECT_TRUE(trusting.next_of<Change>());
  TestClient plain(server.url());
  EXPECT_FALSE(join(plain, "ala")) << "no plain WebSocket on a TLS port";
  TestClient doubting(url);
  EXPECT_FALSE(join(doubting, "ala")) << "a certificate the system does not trust";
  std::remove(cert.c_str());
  std::remove(key.c_str());
}

TEST(Durability, ThePagesFilesAreServed) {
  std::string folder = ::testing::TempDir() + "/bazgrd-page";
  std::filesystem::create_directories(folder);
  {
    // The stream is a temporary: it is closed at the end of the statement, so the text is in the
    // file before the server starts.
    std::ofstream(folder + "/index.html") << "<title>page</title>";
  }
  Bazgrd server({"--page", folder});
  EXPECT_EQ(http_get(server.port(), "/"), (std::pair<int, std::string>{200, "<title>page</title>"}));
  EXPECT_EQ(http_get(server.port(), "/index.html").first, 200);
  // A path that climbs out of the folder is answered like a file that is not there.
  EXPECT_EQ(http_get(server.port(), "/../etc/passwd").first, 404);
  EXPECT_EQ(http_get(server.port(), "/missing.js").first, 404);
  std::filesystem::remove_all(folder);
}

struct CommandCase {
  std::vector<std::string> arguments;
  int status;
  const char* said;  // a part of what it wrote
};

// Exit status 0 is for help and version, 2 for a command line that cannot be used, and 1 for a
// good command line whose work fails. The last case therefore gives a usable --listen, so that
// only opening the data file can go wrong.
TEST(Durability, TheCommandLineAsTheOtherProgramsHaveIt) {
  const CommandCase cases[] = {
      {{"--help"}, 0, "Usage: bazgrd"},
      {{"--version"}, 0, "bazgrd "},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--listen"}, 2, "needs an argument"},
      {{"--listen", "nowhere"}, 2, "--listen"},
      {{"--tls-cert", "x.pem"}, 2, "go together"},
      {{"extra"}, 2, "no operands"},
      {{"--data", "/nonexistent-folder/x.db", "--listen", "127.0.0.1:0"}, 1, "unable to open"},
  };
  for (const CommandCase& c : cases) {
    std::vector<std::string> argv{BAZGRD};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    int status = 0;
    std::string errors;
    std::string out = run_command(argv, &status, true, &errors);
    // run_command hands back the status in the form wait gives it, so the exit code has to be
    // taken out first.
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments[0];
    // Both outputs are searched as one text, so a case does not say which of them the words belong
    // in.
    EXPECT_NE((out + errors).find(c.said), std::string::npos) << c.arguments[0] << ": " << out << errors;
  }
}

}  // namespace
