// bazgrd: rooms over WebSocket, each room's changes applied in one order on
// its own strand, committed to the storage before they are sent on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ServerLimits {
  long changes_per_second = 200;  // per connection, with as many at once
  long connections_per_address = 32;
  long rooms = 1000;
  std::size_t send_queue_bytes = 1 << 20;  // waiting for a slow client, which is then dropped
  int bad_messages = 20;                   // refused messages before the sender is closed
};

struct ServerOptions {
  std::string listen_host = "127.0.0.1";
  std::uint16_t listen_port = 8000;
  std::string data = "bazgrd.db";
  std::optional<std::string> password_file;
  std::optional<std::string> page;
  std::optional<std::string> redis;  // redis://HOST:PORT: rooms shared with other nodes
  std::optional<std::string> tls_cert;
  std::optional<std::string> tls_key;
  std::vector<std::string> allow_origins;
  ServerLimits limits;
  int threads = 0;  // 0: one per core, at most 4
};

// Runs until SIGTERM or SIGINT, then closes every client and commits
// everything; logs to standard error. The exit code.
int run_server(const ServerOptions& options);

// A room's name from a WebSocket path: "/" and "/default" the default room,
// "/NAME" of letters, digits, '-' and '_' (at most 64), else nothing.
std::optional<std::string> room_of_path(const std::string& path);

// bazgrd's command line.
int bazgrd_main(int argc, char* argv[]);
