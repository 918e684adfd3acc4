/*
 * Runs the real server as a child process and talks to it as its clients do, by WebSocket frames
 * and plain HTTP. The constructor settles port and folder, then starts the process; a restart
 * reuses both along with the arguments, so it comes back with the same address and database.
 * start(), kill_hard() and stop() share the process id, which is -1 while no child is held. The
 * child's stderr goes to a log file, and that log is how start() learns the server is ready.
 * TestClient queues the link's events and hands them out as parsed messages.
 */
#include "server_support.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "formats.h"

extern char** environ;

namespace {

// A file that cannot be opened reads as empty, so polling a log not yet created just finds
// nothing.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string made_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bazgrd-test-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern is the folder's path
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

}  // namespace

// Port 0 in the zeroed address makes the kernel pick an unused port, which getsockname reads back.
// The socket is closed so that the server can bind the port itself.
std::uint16_t free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

Bazgrd::Bazgrd(std::vector<std::string> arguments, std::uint16_t port)
    : arguments_(std::move(arguments)), port_(port ? port : free_port()), folder_(made_folder()) {
  start();
}

Bazgrd::~Bazgrd() {
  // With pid_ at -1 a kill() would signal every process the user may signal, so stop() runs only
  // for a held child.
  if (pid_ > 0) stop();
  std::filesystem::remove_all(folder_);
}

void Bazgrd::start() {
  // Each start logs to its own number, because O_TRUNC would otherwise wipe what log() still has
  // to join together.
  std::string log = folder_ + "/log." + std::to_string(++starts_);
  std::vector<std::string> argv{BAZGRD, "--listen", "127.0.0.1:" + std::to_string(port_), "--data", folder_ + "/rooms.db"};
  argv.insert(argv.end(), arguments_.begin(), arguments_.end());
  std::vector<char*> args;
  // These pointers lead into argv's strings, so argv must stay unchanged until the spawn is done.
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, BAZGRD, &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (pid_ < 0) throw std::runtime_error("bazgrd does not start");
  // Listening once it says so; a start that fails ends the process.
  for (int i = 0; i < 1000; ++i) {
    if (read_file(log).find("listening on") != std::string::npos) return;
    int status = 0;
    // WNOHANG gives 0 while the child runs. Its pid means it has ended and been reaped, so pid_
    // must be forgotten.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("bazgrd ended at its start: " + read_file(log));
    }
    std::this_thread::sleep_for(10ms);
  }
  throw std::runtime_error("bazgrd did not start listening: " + read_file(log));
}

void Bazgrd::kill_hard() {
  ::kill(pid_, SIGKILL);
  // Waiting until the process is really gone frees the port and the database for the next start().
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int Bazgrd::stop() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A death by signal is told as shells tell it: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Bazgrd::url(const std::string& path) const { return "ws://127.0.0.1:" + std::to_string(port_) + path; }

std::string Bazgrd::log() const {
  std::string all;
  for (int i = 1; i <= starts_; ++i) all += read_file(folder_ + "/log." + std::to_string(i));
  return all;
}

TestClient::TestClient(const std::string& url, const LinkOptions& options) : link_(*parse_ws_url(url), options) {}

std::optional<Message> TestClient::next(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    while (!waiting_.empty()) {
      // Taken off the queue before it is read, so a return below leaves the later events for the
      // next call.
      LinkEvent event = std::move(waiting_.front());
      waiting_.erase(waiting_.begin());
      if (event.kind == LinkEvent::Kind::CLOSED) {
        closed_ = true;
        why_ = event.text;
      }
      if (event.kind != LinkEvent::Kind::TEXT) continue;
      auto read = read_server_message(event.text, RoomBounds{MAX_CANVAS_COLUMNS, MAX_CANVAS_ROWS, true});
      if (Message* message = std::get_if<Message>(&read)) return *message;
      unread_.push_back(event.text);
    }
    auto now = std::chrono::steady_clock::now();
    // Reached only with the queue empty, so messages that came before the close are still handed
    // out first.
    if (closed_ || now >= deadline) return std::nullopt;
    // The cast cuts off fractions; the extra millisecond keeps a rest of 0.4 ms from becoming a
    // wait of zero.
    waiting_ = link_.wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + 1ms);
  }
}

bool TestClient::closed_within(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Messages that arrive meanwhile are read and dropped.
  while (!closed_ && std::chrono::steady_clock::now() < deadline)
    next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  return closed_;
}

std::optional<Welcome> join(TestClient& client, std::optional<std::string> nick, const std::string& password,
                            std::optional<std::uint64_t> resume_seq) {
  client.send(Hello{std::move(nick), "", password, resume_seq});
  // A refusal is not a Welcome, so it is passed over and the caller gets nothing.
  return client.next_of<Welcome>();
}

std::pair<int, std::string> http_get(std::uint16_t port, const std::string& path) {
  namespace beast = boost::beast;
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port));
  // Beast writes HTTP/1.1 as 11.
  beast::http::request<beast::http::empty_body> request{beast::http::verb::get, path, 11};
  request.set(beast::http::field::host, "127.0.0.1");
  beast::http::write(stream, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(stream, buffer, response);
  return {static_cast<int>(response.result_int()), response.body()};
}

ArtPiece served_piece(const Bazgrd& server, const std::string& room) {
  auto [status, body] = http_get(server.port(), "/rooms/" + room + ".xb");
  if (status != 200) throw std::runtime_error("/rooms/" + room + ".xb: HTTP " + std::to_string(status));
  Diagnostics ignored;
  std::vector<std::uint8_t> bytes(body.begin(), body.end());
  return read_art(Format::XBIN, bytes, ignored);
}

Change draw_change(int x, int y, std::uint16_t code, std::uint8_t fg, std::uint8_t bg,
                   std::optional<std::uint64_t> undo_of) {
  // The zeros are placeholders: the server sets the number and the sender.
  return Change{0, 0, Draw{x, y, ArtCell{code, fg, bg, false}, undo_of}};
}
