// The room's link on the page: the browser's WebSocket behind the same
// interface as the terminal's, its events queued until the editor polls.
#include <emscripten.h>
#include <emscripten/websocket.h>

#include <cstring>
#include <deque>
#include <utility>

#include "ws_link.h"

struct WsLink::Impl {
  EMSCRIPTEN_WEBSOCKET_T socket = 0;
  bool open = false;
  bool closed = false;
  std::deque<std::string> unsent;  // waiting for the socket to open
  std::vector<LinkEvent> events;
};

namespace {

EM_BOOL opened(int, const EmscriptenWebSocketOpenEvent*, void* data) {
  auto* impl = static_cast<WsLink::Impl*>(data);
  impl->open = true;
  impl->events.push_back({LinkEvent::Kind::OPENED, ""});
  for (const std::string& text : impl->unsent) emscripten_websocket_send_utf8_text(impl->socket, text.c_str());
  impl->unsent.clear();
  return EM_TRUE;
}

EM_BOOL got(int, const EmscriptenWebSocketMessageEvent* event, void* data) {
  if (!event->isText) return EM_TRUE;  // the room speaks text alone
  const char* text = reinterpret_cast<const char*>(event->data);
  static_cast<WsLink::Impl*>(data)->events.push_back({LinkEvent::Kind::TEXT, std::string(text, strnlen(text, event->numBytes))});
  return EM_TRUE;
}

void end(WsLink::Impl& impl, std::string why) {
  if (impl.closed) return;
  impl.closed = true;
  impl.open = false;
  impl.events.push_back({LinkEvent::Kind::CLOSED, std::move(why)});
}

EM_BOOL ended(int, const EmscriptenWebSocketCloseEvent* event, void* data) {
  end(*static_cast<WsLink::Impl*>(data), event->reason[0] ? event->reason : "connection closed");
  return EM_TRUE;
}

EM_BOOL failed(int, const EmscriptenWebSocketErrorEvent*, void* data) {
  end(*static_cast<WsLink::Impl*>(data), "connection failed");
  return EM_TRUE;
}

}  // namespace

WsLink::WsLink(const WsUrl& url, const LinkOptions&) : impl_(std::make_unique<Impl>()) {
  // The browser sends its own Origin and trusts its own certificates.
  std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
  std::string address = (url.tls ? "wss://" : "ws://") + host + ":" + url.port + url.path;
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = address.c_str();
  attributes.createOnMainThread = EM_TRUE;
  impl_->socket = emscripten_websocket_new(&attributes);
  if (impl_->socket <= 0) {
    end(*impl_, "no WebSocket for " + address);
    return;
  }
  emscripten_websocket_set_onopen_callback(impl_->socket, impl_.get(), opened);
  emscripten_websocket_set_onmessage_callback(impl_->socket, impl_.get(), got);
  emscripten_websocket_set_onclose_callback(impl_->socket, impl_.get(), ended);
  emscripten_websocket_set_onerror_callback(impl_->socket, impl_.get(), failed);
}

WsLink::~WsLink() {
  if (impl_->socket > 0) {
    if (!impl_->closed) emscripten_websocket_close(impl_->socket, 1000, "");
    emscripten_websocket_delete(impl_->socket);
  }
}

void WsLink::send(std::string text) {
  if (impl_->closed) return;
  if (impl_->open) emscripten_websocket_send_utf8_text(impl_->socket, text.c_str());
  else impl_->unsent.push_back(std::move(text));
}

std::vector<LinkEvent> WsLink::poll() { return std::exchange(impl_->events, {}); }

std::vector<LinkEvent> WsLink::wait(std::chrono::milliseconds timeout) {
  // The browser's events come only while the program sleeps.
  constexpr int STEP_MS = 10;
  for (auto left = timeout.count(); impl_->events.empty() && left > 0; left -= STEP_MS) emscripten_sleep(STEP_MS);
  return poll();
}

// The browser writes what it was given on its own.
void WsLink::flush(std::chrono::milliseconds) {}

// Closed once its end was polled, as the terminal's link: the browser ends
// it between polls.
bool WsLink::closed() const { return impl_->closed && impl_->events.empty(); }

void WsLink::close() {
  if (impl_->closed || impl_->socket <= 0) return;
  emscripten_websocket_close(impl_->socket, 1000, "");
  end(*impl_, "left");
}
