// bazgrd under load: clients in one room each drawing 10 changes a second,
// at 10, 100 and 1000 clients, on one node and on two nodes over Redis. For
// each change, the time from its sending to its last copy received by the
// watching clients (an upper bound of the server's time from receiving it
// to sending its last copy), and the server's CPU and memory per client.
// The watchers join last, so that their copies are the last ones sent; the
// other clients take what they are sent unread, as reading every copy in
// this one process would measure the benchmark rather than the server.
//   server_bench BAZGRD [REDIS_SERVER]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "protocol.h"
#include "timing.h"

extern char** environ;

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

constexpr auto RUN_TIME = std::chrono::seconds(4);
constexpr auto WARM_UP = std::chrono::seconds(1);
constexpr int WATCHERS = 10;

pid_t spawn(std::vector<std::string> argv, const std::string& log) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::uint16_t free_port() {
  asio::io_context io;
  tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  return acceptor.local_endpoint().port();
}

void wait_for_port(std::uint16_t port) {
  for (int i = 0; i < 500; ++i) {
    asio::io_context io;
    tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port), error);
    if (!error) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// CPU seconds and resident kilobytes of a process.
std::pair<double, long> usage(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  std::vector<std::string> fields;
  while (stat >> field) fields.push_back(field);
  double cpu = fields.size() > 15 ? (std::stod(fields[13]) + std::stod(fields[14])) / sysconf(_SC_CLK_TCK) : 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  long rss = 0;
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
  return {cpu, rss};
}

struct Load {
  asio::io_context io;
  std::map<std::pair<int, int>, Clock::time_point> sent;  // (client, n) -> when
  std::map<std::pair<int, int>, std::pair<int, Clock::time_point>> copies;  // copies received, the last one
  int clients = 0;
  bool drawing = true;
  Clock::time_point measure_from;
};

using Socket = beast::websocket::stream<beast::tcp_stream>;

// GCC 12 frees an aggregate made inside a co_await expression twice: each
// frame is written into a local before the co_await that sends it.

// Drawing: each change's place names its maker, its code its number.
asio::awaitable<void> draw_every_tenth_second(Load& load, Socket& ws, int index) {
  try {
    asio::steady_timer timer(load.io);
    for (int n = 0; load.drawing; ++n) {
      timer.expires_after(std::chrono::milliseconds(100));
      co_await timer.async_wait(asio::use_awaitable);
      Draw draw{index % 80, (index / 80) % 25, ArtCell{static_cast<std::uint16_t>(n % 256), 7, 0, false}, std::nullopt};
      std::string frame = write_message(Change{0, 0, draw});
      load.sent[{index, n}] = Clock::now();
      co_await ws.async_write(asio::buffer(frame), asio::use_awaitable);
    }
  } catch (const std::exception&) {
  }
}

asio::awaitable<void> take_unread(Socket& ws) {
  std::vector<char> bytes(1 << 16);
  for (;;) co_await ws.next_layer().socket().async_read_some(asio::buffer(bytes), asio::use_awaitable);
}

asio::awaitable<void> client(Load& load, int index, std::uint16_t port, bool watcher) {
  try {
    Socket ws(load.io);
    co_await beast::get_lowest_layer(ws).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port),
                                                       asio::use_awaitable);
    co_await ws.async_handshake("127.0.0.1", "/bench", asio::use_awaitable);
    std::string hello = write_message(Hello{"c" + std::to_string(index), "", "", std::nullopt});
    co_await ws.async_write(asio::buffer(hello), asio::use_awaitable);
    asio::co_spawn(load.io, draw_every_tenth_second(load, ws, index), asio::detached);
    if (!watcher) co_return co_await take_unread(ws);
    beast::flat_buffer buffer;
    std::map<int, int> counter;  // per maker's cell: the number of its last change seen
    for (;;) {
      co_await ws.async_read(buffer, asio::use_awaitable);
      auto read = read_server_message(beast::buffers_to_string(buffer.data()), RoomBounds{80, 25, false});
      buffer.consume(buffer.size());
      const Change* change = std::get_if<Change>(std::get_if<Message>(&read));
      if (!change) continue;
      const Draw& draw = std::get<Draw>(change->edit);
      int maker = draw.y * 80 + draw.x;
      // The code is the number's low byte: a watcher that joins late
      // starts at the maker's number within its first 256 changes.
      int& seen = counter.try_emplace(maker, -1).first->second;
      int n = seen + 1 + ((draw.block.code - (seen + 1)) % 256 + 256) % 256;
      seen = n;
      auto& [count, last] = load.copies[{maker, n}];
      ++count;
      last = Clock::now();
    }
  } catch (const std::exception&) {
  }
}

void run_level(int clients, const std::vector<std::uint16_t>& ports, const std::vector<pid_t>& servers) {
  Load load;
  load.clients = clients;
  std::vector<std::pair<double, long>> idle;
  for (pid_t pid : servers) idle.push_back(usage(pid));
  int watchers = std::min(clients, WATCHERS);
  for (int i = 0; i < clients; ++i) {
    if (i == clients - watchers && i > 0) load.io.run_for(WARM_UP);
    asio::co_spawn(load.io, client(load, i, ports[i % ports.size()], i >= clients - watchers), asio::detached);
  }
  load.io.run_for(WARM_UP);
  std::vector<std::pair<double, long>> warm;
  for (pid_t pid : servers) warm.push_back(usage(pid));
  load.measure_from = Clock::now();
  load.io.run_for(RUN_TIME);
  std::vector<std::pair<double, long>> done;
  for (pid_t pid : servers) done.push_back(usage(pid));
  double seconds = ms_since(load.measure_from) / 1000;
  load.drawing = false;
  load.io.stop();
  std::vector<double> latencies;
  int complete = 0, measured = 0;
  // Clients 0.. draw one cell each while there are cells; those wrap past 2000.
  for (const auto& [key, when] : load.sent) {
    if (when < load.measure_from || key.first >= 80 * 25) continue;
    ++measured;
    auto copies = load.copies.find(key);
    if (copies == load.copies.end() || copies->second.first < watchers) continue;
    ++complete;
    latencies.push_back(std::chrono::duration<double, std::milli>(copies->second.second - when).count());
  }
  double cpu = 0;
  long rss = 0, rss_idle = 0;
  for (std::size_t i = 0; i < servers.size(); ++i) {
    cpu += done[i].first - warm[i].first;
    rss += done[i].second;
    rss_idle += idle[i].second;
  }
  std::printf("%5d clients %d node%s: %6d changes, %5.1f%% reached every watcher, p50 %8.2f ms, p99 %8.2f ms, "
              "CPU %5.0f%% of a core, %6.1f KiB a client\n",
              clients, static_cast<int>(servers.size()), servers.size() > 1 ? "s" : " ", measured,
              measured ? 100.0 * complete / measured : 0, latencies.empty() ? 0 : percentile(latencies, 0.5),
              latencies.empty() ? 0 : percentile(latencies, 0.99), 100 * cpu / seconds,
              static_cast<double>(rss - rss_idle) / clients);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: server_bench BAZGRD [REDIS_SERVER]\n");
    return 2;
  }
  std::string folder = (std::filesystem::temp_directory_path() / ("bazgrd-bench-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  std::vector<std::pair<std::vector<std::string>, int>> setups;  // extra arguments, nodes
  setups.push_back({{}, 1});
  pid_t redis = -1;
  std::uint16_t redis_port = 0;
  if (argc > 2) {
    redis_port = free_port();
    redis = spawn({argv[2], "--port", std::to_string(redis_port), "--bind", "127.0.0.1", "--save", "", "--dir", folder},
                  folder + "/redis.log");
    wait_for_port(redis_port);
    setups.push_back({{"--redis", "redis://127.0.0.1:" + std::to_string(redis_port)}, 2});
  }
  for (int clients : {10, 100, 1000}) {
    for (const auto& [extra, nodes] : setups) {
      std::vector<pid_t> servers;
      std::vector<std::uint16_t> ports;
      for (int node = 0; node < nodes; ++node) {
        ports.push_back(free_port());
        std::vector<std::string> args{argv[1], "--listen", "127.0.0.1:" + std::to_string(ports.back()), "--data",
                                      folder + "/rooms-" + std::to_string(clients) + "-" + std::to_string(node) + ".db",
                                      "--max-connections", "100000", "--max-changes", "1000"};
        args.insert(args.end(), extra.begin(), extra.end());
        servers.push_back(spawn(args, folder + "/bazgrd.log"));
        wait_for_port(ports.back());
      }
      run_level(clients, ports, servers);
      for (pid_t pid : servers) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  if (redis > 0) {
    kill(redis, SIGTERM);
    waitpid(redis, nullptr, 0);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
