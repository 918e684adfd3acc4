// bazgrd's command line.
#include <iostream>
#include <string>

#include "command_line.h"
#include "passwords.h"
#include "server.h"

namespace {

// Name, version and help text go to parse_command_line and usage_error as one constant. The
// defaults named in the text are words only: bazgrd_main sets none of them and starts from what
// ServerOptions holds, so a changed default has to be changed in both places.
constexpr ProgramDescription PROGRAM{
    "bazgrd", "0.0.1",
    R"(Usage: bazgrd [OPTIONS]
       bazgrd --hash-password [ROOM] < PASSWORD
Serves rooms of block art that several people draw in at once, over
WebSocket (ws:// or wss://), to bazgr, the page and the scene's desktop
editor. The path names the room ("/" the default one); a room is made on
first join as an 80 x 25 piece and is served as art at /rooms/NAME.ans,
.xb, .bin and .png. Every change is on disk before anyone sees it.

Options:
      --listen ADDR:PORT   listen there (default 127.0.0.1:8000)
      --data FILE          keep the rooms in the SQLite database FILE
                           (default bazgrd.db)
      --password-file FILE passwords as hashes, a line "ROOM HASH" each, "*"
                           for every room without one of its own
      --redis redis://HOST:PORT
                           share the rooms with the other bazgrd on that
                           Redis: each room's order is its Redis stream
      --page DIR           serve the page's files from DIR
      --tls-cert FILE      TLS: the certificate chain (PEM), with --tls-key
      --tls-key FILE       TLS: the private key (PEM)
      --allow-origin ORIGIN
                           let browsers in from ORIGIN as well as from the
                           page's own (given again for more)
      --max-rooms N        make at most N rooms (default 1000)
      --max-connections N  take at most N connections from one address
                           (default 32)
      --max-changes N      take at most N changes a second from a client
                           (default 200)
      --hash-password      read a password from standard input and print its
                           line for the password file, for ROOM or "*"
      --help               show this help and exit
      --version            show the version and exit

Exit codes: 0 stopped by SIGTERM or SIGINT, or done; 1 the server could not
start (the database, the address, the certificate, the password file), or
standard output did not take --help or --version; 2 a wrong command line.
)"};

// Splits at the last colon, so the colons inside an IPv6 address stay with the host: "[::1]:8000"
// gives host "::1", its brackets stripped, and port 8000. Text with no colon or with nothing
// before it (":8000") is refused. Port 0 is accepted. The options are written only once everything
// has been checked, so a refused text leaves them as they were.
bool take_listen(const char* text, ServerOptions& options) {
  std::string listen = text;
  std::size_t colon = listen.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  long port = 0;
  if (!take_whole_number(listen.c_str() + colon + 1, 0, 65535, port)) return false;
  std::string host = listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  options.listen_host = host;
  options.listen_port = static_cast<std::uint16_t>(port);
  return true;
}

// Takes the first line of standard input without its newline, so a password piped from echo is
// hashed without the line end. An empty line or no input at all is an error. The flush is what
// shows a failed write, such as a full disk, as exit code 1.
int print_hash_line(const std::string& room) {
  std::string password;
  std::getline(std::cin, password);
  if (password.empty()) {
    std::cerr << "bazgrd: no password on standard input\n";
    return 1;
  }
  std::cout << room << " " << hash_password(password) << "\n";
  return std::cout.flush() ? 0 : 1;
}

}  // namespace

int bazgrd_main(int argc, char* argv[]) {
  ServerOptions options;
  bool hash = false;
  // Makes the callback for an option whose value is kept as text. It holds a reference into
  // options, which therefore has to outlive command_options. An empty value is answered with
  // false.
  auto path = [](std::optional<std::string>& field) {
    return [&field](const char* text) {
      field = text;
      return !field->empty();
    };
  };
  // The same for a number from 1 to 1000000; the range is repeated as words in the table below and
  // has to agree with it.
  auto limit = [](long& field) { return [&field](const char* text) { return take_whole_number(text, 1, 1000000, field); }; };
  std::vector<CommandOption> command_options{
      {"listen", 0, "ADDR:PORT", [&](const char* text) { return take_listen(text, options); }},
      {"data", 0, "a file", [&](const char* text) {
         options.data = text;
         return !options.data.empty();
       }},
      {"password-file", 0, "a file", path(options.password_file)},
      {"page", 0, "a folder", path(options.page)},
      {"redis", 0, "redis://HOST:PORT", path(options.redis)},
      {"tls-cert", 0, "a file", path(options.tls_cert)},
      {"tls-key", 0, "a file", path(options.tls_key)},
      {"allow-origin", 0, "an origin such as https://example.org", [&](const char* text) {
         options.allow_origins.push_back(text);
         return !options.allow_origins.back().empty();
       }},
      {"max-rooms", 0, "1 to 1000000", limit(options.limits.rooms)},
      {"max-connections", 0, "1 to 1000000", limit(options.limits.connections_per_address)},
      {"max-changes", 0, "1 to 1000000", limit(options.limits.changes_per_second)},
      {"hash-password", 0, nullptr, [&](const char*) { return hash = true; }},
  };
  // The callbacks write into options and hash through references, so both are read only after this
  // call. An exit code that is set ends the program here, before any of the checks below.
  CommandLine line = parse_command_line(argc, argv, PROGRAM, command_options);
  if (line.exit_code) return *line.exit_code;
  // Comes before the checks on operands and TLS because this mode alone takes an operand, the
  // room. Without one the line is made for "*", which read_password_file takes as the hash for
  // rooms with none of their own.
  if (hash) {
    if (line.operands.size() > 1) return usage_error(PROGRAM, "--hash-password takes one room at most");
    return print_hash_line(line.operands.empty() ? "*" : line.operands[0]);
  }
  if (!line.operands.empty()) return usage_error(PROGRAM, "no operands are taken: '" + line.operands[0] + "'");
  // True when exactly one of the two was given; both or neither pass.
  if (options.tls_cert.has_value() != options.tls_key.has_value())
    return usage_error(PROGRAM, "--tls-cert and --tls-key go together");
  return run_server(options);
}
