// The art editor joined to a real bazgrd in a real terminal (tmux at 80 x 25),
// with a scripted client in the same room speaking the peer's protocol frame
// by frame: each sees the other's drawing, cursor and chat; the server killed
// and started again loses nothing the editor drew meanwhile.
#include <gtest/gtest.h>

#include <thread>

#include "formats.h"
#include "scenario.h"
#include "server_support.h"
#include "tmux_session.h"

namespace {

// Each test runs the editor in a tmux pane against a live server and checks the result from
// outside: in the pane's text, in the messages a second client receives, and in the piece fetched
// over HTTP. Editor and server are separate processes, so each step waits for a visible effect of
// the last one before anything depends on it.
class RoomInTmux : public InTemporaryFolder {
 protected:
  std::string editor(const std::string& url) {
    return checked_command(std::string(BAZGR) + " --join " + url + " --nick ola");
  }
  // A status other than 200 is recorded as a failure without stopping, and the body is parsed
  // anyway. Polling through serves_within therefore fails the test on one bad reply, even when a
  // later try finds the code.
  static ArtPiece served(const Bazgrd& server, const std::string& room) {
    auto [status, body] = http_get(server.port(), "/rooms/" + room + ".xb");
    EXPECT_EQ(status, 200);
    Diagnostics ignored;
    return read_art(Format::XBIN, std::vector<std::uint8_t>(body.begin(), body.end()), ignored);
  }
  // The piece the server serves, once it shows `code` at (x, y).
  static bool serves_within(const Bazgrd& server, const std::string& room, int x, int y, int code) {
    // 200 tries with 50 ms between them give the change at least 10 seconds to arrive.
    for (int tries = 0; tries < 200; ++tries) {
      if (served(server, room).at(x, y).code == code) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

TEST_F(RoomInTmux, TheEditorAndAScriptedClientSeeEachOthersDrawingCursorAndChat) {
  Bazgrd server;
  TmuxSession pane(editor(server.url("/party")), folder.string());
  ASSERT_TRUE(pane.wait_for_text("w pokoju: 1")) << server.log();
  TestClient ewa(server.url("/party"));
  std::optional<Welcome> welcome = join(ewa, "ewa");
  ASSERT_TRUE(welcome);
  // The welcome lists who was there before, so the newcomer is not in it, while the pane's count
  // below does include her.
  ASSERT_EQ(welcome->users.size(), 1u);
  EXPECT_EQ(welcome->users[0].nick, "ola");
  ASSERT_TRUE(pane.wait_for_text("w pokoju: 2"));

  pane.keys({"Down"});
  pane.text("Hej");
  for (char letter : std::string("Hej")) {
    std::optional<Change> change = ewa.next_of<Change>();
    ASSERT_TRUE(change);
    const Draw& draw = std::get<Draw>(change->edit);
    EXPECT_EQ(draw.y, 1);
    EXPECT_EQ(draw.block.code, static_cast<unsigned char>(letter));
  }

  ewa.send(draw_change(10, 5, '#', 10, 2));
  ewa.send(Pointer{MessageType::CURSOR, 0, 20, 8});
  // Canvas cell (10, 5) is pane column 10, row 5. The nick starts at column 21, one to the right
  // of the cursor sent for column 20.
  ASSERT_TRUE(pane.wait_for([](const std::vector<std::string>& lines) {
    return pane_text(lines, 5, 10, 1) == U"#" && pane_text(lines, 8, 21, 3) == U"ewa";
  })) << pane.tmux({"capture-pane", "-p"});
  std::vector<std::vector<PaneCell>> cells = pane.cells();
  EXPECT_NE(cells[8][20].background, cells[8][19].background) << "their cursor marked in a colour of its own";

  // The nick is left empty here, yet the pane must show <ewa>, so the name can't come from this
  // message.
  ewa.send(Chat{ChatLine{0, "", "", "hej ola"}});
  ASSERT_TRUE(pane.wait_for_text("<ewa> hej ola"));
  pane.keys({"C-t"});
  ASSERT_TRUE(pane.wait_for_text("Do pokoju:"));
  pane.text("hej ewa");
  pane.keys({"Enter"});
  std::optional<Chat> chat = ewa.next_of<Chat>();
  ASSERT_TRUE(chat);
  EXPECT_EQ(chat->line.text, "hej ewa");
  EXPECT_EQ(chat->line.nick, "ola");

  ASSERT_TRUE(serves_within(server, "party", 2, 1, 'j'));
  EXPECT_EQ(served(server, "party").at(10, 5), (ArtCell{'#', 10, 2}));
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
  EXPECT_TRUE(pane.wait_for_text("STTY-SAME"));
}

TEST_F(RoomInTmux, DrawingGoesOnWhileTheServerIsDownAndReachesItWhenItIsBack) {
  Bazgrd server;
  TmuxSession pane(editor(server.url("/")), folder.string());
  ASSERT_TRUE(pane.wait_for_text("w pokoju: 1")) << server.log();
  pane.text("a");
  ASSERT_TRUE(serves_within(server, "default", 0, 0, 'a'));
  server.kill_hard();
  // Typing must wait for this notice, or "bc" could still go out over the old connection.
  ASSERT_TRUE(pane.wait_for_text("ponowne"));
  pane.text("bc");
  // Three letters move the cursor from column 1 to 4, counted from 1. The blank at the end keeps a
  // row such as 12 from matching.
  ASSERT_TRUE(pane.wait_for_text("4,1 "));
  server.start();
  ASSERT_TRUE(pane.wait_for_text("w pokoju: 1")) << server.log();
  // 'c' was typed last, so once it is served 'b' is checked without another wait.
  ASSERT_TRUE(serves_within(server, "default", 2, 0, 'c'));
  EXPECT_EQ(served(server, "default").at(1, 0).code, 'b');
  pane.keys({"Escape"});
  ASSERT_TRUE(pane.wait_for_text("EXIT=0"));
}

}  // namespace
