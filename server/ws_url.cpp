/*
 * Splits a WebSocket address into TLS flag, host, port and path, and gives nullopt for another
 * scheme, an empty host or a written port that is not all digits.
 */
#include "ws_link.h"

std::optional<WsUrl> parse_ws_url(const std::string& url) {
  WsUrl parsed;
  std::string rest;
  if (url.rfind("ws://", 0) == 0) {
    rest = url.substr(5);
  } else if (url.rfind("wss://", 0) == 0) {
    parsed.tls = true;
    rest = url.substr(6);
  } else {
    return std::nullopt;
  }
  std::size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos) parsed.path = rest.substr(slash);
  std::size_t colon = authority.rfind(':');
  std::size_t bracket = authority.rfind(']');
  // In "[::1]" the last colon stands before the bracket, so it belongs to the address and the
  // default port is used.
  if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
    parsed.host = authority.substr(0, colon);
    parsed.port = authority.substr(colon + 1);
    if (parsed.port.empty() || parsed.port.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  } else {
    parsed.host = authority;
    parsed.port = parsed.tls ? "443" : "80";
  }
  if (parsed.host.size() > 2 && parsed.host.front() == '[' && parsed.host.back() == ']')
    parsed.host = parsed.host.substr(1, parsed.host.size() - 2);
  if (parsed.host.empty()) return std::nullopt;
  return parsed;
}
