// Two bazgrd sharing rooms through a real redis-server of the test's own:
// one order for both nodes' clients, and a node's client taken up by the
// other after the first dies.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <thread>

#include "redis_order.h"
#include "server_support.h"

// POSIX leaves it to the program to declare this; posix_spawn needs it to pass on the environment.
extern char** environ;

namespace {

// A full path, because posix_spawn does not search PATH and access checks this very file.
const char* REDIS_SERVER = "/usr/bin/redis-server";

bool port_open(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool open = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return open;
}

// redis-server on a free loopback port, in a folder of its own, keeping
// nothing on disk.
class RedisServer {
 public:
  // port_ has to be declared before folder_, as members are initialised in that order and the
  // folder's name is made from the port.
  RedisServer() : port_(free_port()), folder_(::testing::TempDir() + "/bazgrd-redis-" + std::to_string(port_)) {
    std::filesystem::create_directories(folder_);
    std::vector<std::string> argv{REDIS_SERVER, "--port", std::to_string(port_), "--bind", "127.0.0.1",
                                  "--save", "", "--appendonly", "no", "--dir", folder_};
    // posix_spawn wants pointers to writable text, closed by a null pointer. They point into the
    // strings of argv, which must not change until the call is over.
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the standard output, so the log of redis-server does not mix with that of
    // the tests; its errors still show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // With -1 neither the wait below nor the destructor touches a process that was never started.
    if (posix_spawn(&pid_, REDIS_SERVER, &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Tries to connect up to 500 times, 10 ms apart, about 5 seconds, since the process runs
    // before its port takes connections.
    for (int i = 0; i < 500 && pid_ > 0 && !port_open(port_); ++i) std::this_thread::sleep_for(10ms);
  }
  // Waits for the process to end before its folder goes, which also leaves no zombie behind.
  ~RedisServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove_all(folder_);
  }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

 private:
  std::uint16_t port_;
  std::string folder_;
  pid_t pid_ = -1;
};

// Each test gets a redis-server of its own, so rooms of the same name cannot carry over. It
// outlives the bazgrd servers, which are local to the test bodies.
class Redis : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test's body from running, so redis_ is not used while it is
    // null.
    if (access(REDIS_SERVER, X_OK) != 0) GTEST_SKIP() << "no redis-server (tools/install-deps server installs it)";
    redis_ = std::make_unique<RedisServer>();
  }
  std::unique_ptr<RedisServer> redis_;
};

TEST_F(Redis, ClientsOfTwoNodesShareOneOrder) {
  Bazgrd first({"--redis", redis_->url()});
  Bazgrd second({"--redis", redis_->url()});
  TestClient ala(first.url("/both"));
  TestClient ola(second.url("/both"));
  std::optional<Welcome> alas = join(ala, "ala");
  ASSERT_TRUE(alas) << first.log();
  ASSERT_TRUE(join(ola, "ola")) << second.log();
  std::optional<Joined> joined = ala.next_of<Joined>();
  ASSERT_TRUE(joined) << "a join on the other node";
  EXPECT_EQ(joined->user.nick, "ola");
  EXPECT_NE(joined->user.id, alas->id) << "ids are the room's, not a node's";
  std::mt19937 random(3);
  constexpr int DRAWS = 40;
  for (int i = 0; i < DRAWS; ++i) {
    // Only cells 0 and 1 are drawn on, so the two clients keep overwriting each other and the end
    // result depends on the order. The fixed seed gives the draws, not how they interleave.
    ala.send(draw_change(static_cast<int>(random() % 2), 0, static_cast<std::uint16_t>(random() % 256)));
    ola.send(draw_change(static_cast<int>(random() % 2), 0, static_cast<std::uint16_t>(random() % 256)));
  }
  std::vector<std::vector<ArtCell>> ends;
  for (TestClient* client : {&ala, &ola}) {
    std::vector<ArtCell> cells(2, BLANK_ART_CELL);
    // Each client must get all 80 changes, its own and the other's, numbered 1 to 80 without gap
    // or repeat. Applying them as they come gives what that client would show.
    for (std::uint64_t seq = 1; seq <= 2 * DRAWS; ++seq) {
      std::optional<Change> change = client->next_of<Change>();
      ASSERT_TRUE(change) << seq;
      EXPECT_EQ(change->seq, seq);
      const Draw& draw = std::get<Draw>(change->edit);
      cells[draw.x] = draw.block;
    }
    ends.push_back(cells);
  }
  EXPECT_EQ(ends[0], ends[1]);
  auto [status, body] = http_get(second.port(), "/rooms/both.bin");
  EXPECT_EQ(status, 200);
  ASSERT_GE(body.size(), 4u);
  // Two bytes stand for a cell, the code first, so the second cell's code is at index 2. The body
  // comes from the second node, which must have reached the same end.
  EXPECT_EQ(static_cast<std::uint8_t>(body[0]), ends[0][0].code);
  EXPECT_EQ(static_cast<std::uint8_t>(body[2]), ends[0][1].code);
}

TEST_F(Redis, WhenANodeDiesItsClientsResumeOnAnother) {
  Bazgrd first({"--redis", redis_->url()});
  Bazgrd second({"--redis", redis_->url()});
  TestClient ala(first.url("/r"));
  ASSERT_TRUE(join(ala, "ala"));
  for (int i = 0; i < 5; ++i) ala.send(draw_change(i, 0, 65));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(ala.next_of<Change>());
  std::uint64_t last = 3;  // as if the last two were lost on the way
  first.kill_hard();
  // Others go on drawing meanwhile.
  TestClient ola(second.url("/r"));
  ASSERT_TRUE(join(ola, "ola"));
  ola.send(draw_change(0, 1, 66));
  std::optional<Change> own;
  // Passes over other changes until the draw on row 1 comes back; it also ends when no more
  // changes come, and then own is empty.
  while ((own = ola.next_of<Change>()) && std::get<Draw>(own->edit).y != 1) {
  }
  ASSERT_TRUE(own);
  TestClient back(second.url("/r"));
  std::optional<Welcome> resumed = join(back, "ala", "", last);
  ASSERT_TRUE(resumed);
  EXPECT_FALSE(resumed->doc) << "the other node has the room's log";
  EXPECT_EQ(resumed->seq, 6u);
  // Seq 4 and 5 were drawn through the dead node, 6 through this one. They must arrive in that
  // order, with none missing.
  for (std::uint64_t seq = last + 1; seq <= 6; ++seq) {
    std::optional<Change> missed = back.next_of<Change>();
    ASSERT_TRUE(missed);
    EXPECT_EQ(missed->seq, seq);
  }
  // A node started later takes the room up from the stream.
  Bazgrd third({"--redis", redis_->url()});
  TestClient late(third.url("/r"));
  std::optional<Welcome> whole = join(late, "ela");
  ASSERT_TRUE(whole && whole->doc);
  EXPECT_EQ(whole->seq, 6u);
  EXPECT_EQ(whole->doc->at(0, 1).code, 66);
}

TEST_F(Redis, ANodeTakesARoomUpFromItsSnapshotAndTheStreamIsTrimmedBehindIt) {
  Bazgrd first({"--redis", redis_->url(), "--max-changes", "1000000"});
  TestClient ala(first.url("/long"));
  ASSERT_TRUE(join(ala, "ala"));
  ala.send(Chat{ChatLine{0, "", "", "before the snapshots"}});
  constexpr int DRAWS = 3500;
  // 3500 draws go round the 2000 cells of the canvas more than once, enough for the node to take
  // snapshots and trim the stream on the way.
  for (int i = 0; i < DRAWS; ++i) ala.send(draw_change(i % 80, (i / 80) % 25, static_cast<std::uint16_t>(i % 250 + 1)));
  std::optional<Change> change;
  for (int i = 0; i < DRAWS; ++i) ASSERT_TRUE(change = ala.next_of<Change>()) << i;
  ASSERT_EQ(change->seq, static_cast<std::uint64_t>(DRAWS));

  // Reads the room from Redis directly, past both nodes, to see what a node starting now would
  // find there.
  RedisOrder order(parse_redis_url(redis_->url()));
  std::optional<StreamSnapshot> snapshot = order.snapshot("long");
  ASSERT_TRUE(snapshot) << first.log();
  std::vector<StreamEntry> kept = order.history("long", "");
  EXPECT_LT(kept.size(), 2500u) << "the stream is trimmed to the snapshot before the last";
  EXPECT_GT(kept.size(), 1000u) << "what follows the last snapshot stays";

  Bazgrd second({"--redis", redis_->url()});
  TestClient ola(second.url("/long"));
  std::optional<Welcome> welcome = join(ola, "ola");
  ASSERT_TRUE(welcome && welcome->doc) << second.log();
  EXPECT_EQ(welcome->seq, static_cast<std::uint64_t>(DRAWS));
  // The last 2000 draws cover each cell exactly once, so together they are the whole canvas as it
  // must stand.
  for (int i = DRAWS - 2000; i < DRAWS; ++i)
    ASSERT_EQ(welcome->doc->at(i % 80, (i / 80) % 25).code, i % 250 + 1) << i;
  ASSERT_EQ(welcome->users.size(), 1u) << "who is in the room comes with the snapshot";
  EXPECT_EQ(welcome->users[0].nick, "ala");
  // The chat was sent before the first draw, so its entry is older than those the trimmed stream
  // keeps; the new node can have it only from the snapshot.
  ASSERT_FALSE(welcome->chat_history.empty());
  EXPECT_EQ(welcome->chat_history[0].text, "before the snapshots");
  // The order goes on where the first node has it.
  ola.send(draw_change(0, 0, 66));
  std::optional<Change> next = ala.next_of<Change>();
  ASSERT_TRUE(next);
  // Drawn through the second node and seen through the first: the number is 3501, not a count
  // begun anew.
  EXPECT_EQ(next->seq, static_cast<std::uint64_t>(DRAWS + 1));
}

}  // namespace
