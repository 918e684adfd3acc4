/*
 * Runs a WebSocket client as coroutines on an io_context that has no thread of its own: they
 * advance only while the owner is inside poll, wait, flush or close. The run coroutine connects,
 * shakes hands and then reads until the link fails, adding to events; write_loop drains outgoing
 * beside it. Both share the flags in Impl without a lock, so a link belongs to one thread at a
 * time. The end of a link is reported through ended, whichever side caused it.
 */
#include "ws_link.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <deque>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;

namespace {
// One limit for the TCP connection and the TLS handshake together; the name lookup is done before
// it starts.
constexpr auto CONNECT_TIMEOUT = std::chrono::seconds(10);
constexpr std::size_t MAX_FRAME = 256 * 1024 * 1024;  // a Welcome brings the whole document
}  // namespace

// The part that does not depend on the stream type, so WsLink can hold a plain or a TLS link
// through one pointer.
struct WsLink::Impl {
  asio::io_context io;
  std::optional<asio::ssl::context> tls;
  std::deque<std::string> outgoing;
  std::vector<LinkEvent> events;
  bool open = false;
  bool closed = false;
  bool writing = false;
  virtual ~Impl() = default;
  virtual void write_queued() = 0;
  virtual void shut() = 0;

  void ended(const std::string& why) {
    // The first reason wins and there is a single CLOSED event: when run has already reported the
    // end, the later call from close changes nothing.
    if (closed) return;
    closed = true;
    open = false;
    events.push_back({LinkEvent::Kind::CLOSED, why});
  }
};

namespace {

// The TLS context, when there is one, is made before the stream that uses it.
template <class Stream>
struct LinkOf : WsLink::Impl {
  explicit LinkOf(const LinkOptions& options) : ws(make_stream(options)) {}

  websocket::stream<Stream> make_stream(const LinkOptions& options) {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      return websocket::stream<Stream>(io);
    } else {
      // The base class is built before ws, so io and tls already exist when this runs as ws's
      // initializer.
      tls.emplace(asio::ssl::context::tls_client);
      tls->set_verify_mode(asio::ssl::verify_peer);
      if (options.ca_file.empty())
        tls->set_default_verify_paths();
      else
        tls->load_verify_file(options.ca_file);
      return websocket::stream<Stream>(io, *tls);
    }
  }

  websocket::stream<Stream> ws;

  awaitable<void> run(WsUrl url, LinkOptions options) {
    try {
      tcp::resolver resolver(io);
      auto endpoints = co_await resolver.async_resolve(url.host, url.port, use_awaitable);
      beast::get_lowest_layer(ws).expires_after(CONNECT_TIMEOUT);
      co_await beast::get_lowest_layer(ws).async_connect(endpoints, use_awaitable);
      beast::get_lowest_layer(ws).socket().set_option(tcp::no_delay(true));
      if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        // Tells the server which name is wanted, so that one serving several can pick the right
        // certificate.
        if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), url.host.c_str()))
          throw std::runtime_error("the TLS host name is not taken");
        // verify_peer alone accepts a trusted certificate for any host; this ties it to url.host
        // and has to be set before the handshake.
        ws.next_layer().set_verify_callback(asio::ssl::host_name_verification(url.host));
        co_await ws.next_layer().async_handshake(asio::ssl::stream_base::client, use_awaitable);
      }
      // From here the WebSocket stream keeps its own timeouts; the connection timer left running
      // would cut a healthy link after ten seconds.
      beast::get_lowest_layer(ws).expires_never();
      ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
      ws.read_message_max(MAX_FRAME);
      std::string origin = options.origin;
      ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
        request.set(beast::http::field::user_agent, "bazgr");
        if (!origin.empty()) request.set(beast::http::field::origin, origin);
      }));
      co_await ws.async_handshake(url.host + ":" + url.port, url.path, use_awaitable);
      // Set before write_queued, which does nothing while the link is not open; frames given
      // earlier start to go out here.
      open = true;
      events.push_back({LinkEvent::Kind::OPENED, ""});
      write_queued();
      beast::flat_buffer buffer;
      for (;;) {
        co_await ws.async_read(buffer, use_awaitable);
        events.push_back({LinkEvent::Kind::TEXT, beast::buffers_to_string(buffer.data())});
        // async_read appends to the buffer: without this, "ab" followed by "cd" would arrive as
        // "ab" and then "abcd".
        buffer.consume(buffer.size());
      }
    } catch (const boost::system::system_error& error) {
      std::string why = error.code() == websocket::error::closed ? "closed by the server" : error.code().message();
      // A reason given by the peer is added, as in "closed by the server: room full".
      if (ws.reason().reason.size()) why += ": " + std::string(ws.reason().reason.data(), ws.reason().reason.size());
      ended(why);
    } catch (const std::exception& error) {
      ended(error.what());
    }
  }

  void write_queued() override {
    // The stream takes one async_write at a time, so writing keeps a second loop from starting; a
    // frame queued meanwhile is picked up by the running loop.
    if (writing || !open || outgoing.empty()) return;
    writing = true;
    asio::co_spawn(io, write_loop(), asio::detached);
  }

  awaitable<void> write_loop() {
    try {
      while (open && !outgoing.empty()) {
        // async_write only refers to the bytes, so the coroutine keeps the text itself until the
        // write is done.
        std::string text = std::move(outgoing.front());
        outgoing.pop_front();
        co_await ws.async_write(asio::buffer(text), use_awaitable);
      }
    } catch (const std::exception&) {
      // Closing the socket makes the pending read in run fail, and run then reports the end.
      beast::get_lowest_layer(ws).close();
    }
    writing = false;
  }

  void shut() override {
    if (!open) {
      beast::get_lowest_layer(ws).close();
      return;
    }
    ws.async_close(websocket::close_code::normal, [](const boost::system::error_code&) {});
  }
};

}  // namespace

WsLink::WsLink(const WsUrl& url, const LinkOptions& options) {
  if (url.tls) {
    auto link = std::make_unique<LinkOf<beast::ssl_stream<beast::tcp_stream>>>(options);
    // run takes url and options by value, as the caller's may be gone when it resumes. Moving the
    // pointer into impl_ leaves the link at the same address.
    asio::co_spawn(link->io, link->run(url, options), asio::detached);
    impl_ = std::move(link);
  } else {
    auto link = std::make_unique<LinkOf<beast::tcp_stream>>(options);
    asio::co_spawn(link->io, link->run(url, options), asio::detached);
    impl_ = std::move(link);
  }
}

// Defined here because unique_ptr needs the complete Impl to delete it.
WsLink::~WsLink() = default;

void WsLink::send(std::string text) {
  impl_->outgoing.push_back(std::move(text));
  impl_->write_queued();
}

std::vector<LinkEvent> WsLink::poll() {
  impl_->io.poll();
  // A context that runs out of work stops, and later calls would return at once without a restart.
  impl_->io.restart();
  return std::exchange(impl_->events, {});
}

std::vector<LinkEvent> WsLink::wait(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (impl_->events.empty() && std::chrono::steady_clock::now() < deadline) {
    if (impl_->io.run_one_until(deadline) == 0) impl_->io.restart();
  }
  return poll();
}

void WsLink::flush(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The last frame leaves outgoing before it is written, so an empty queue is not enough: writing
  // has to be false too.
  while (!impl_->closed && (impl_->writing || !impl_->outgoing.empty()) && std::chrono::steady_clock::now() < deadline)
    if (impl_->io.run_one_until(deadline) == 0) impl_->io.restart();
}

bool WsLink::closed() const { return impl_->closed; }

void WsLink::close() {
  impl_->shut();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  // Keeps the context running so that the close handshake can finish. Events that wait returns
  // here are dropped, so poll first if they matter.
  while (!impl_->closed && std::chrono::steady_clock::now() < deadline)
    wait(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
  impl_->ended("closed");
}
