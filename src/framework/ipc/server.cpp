#include "framework/ipc/server.h"

#include <fcntl.h>
#include <unistd.h>

#include <sys/random.h>

#include <utility>  // before asio: its headers use std::exchange without including it

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include <iostream>
#include <optional>
#include "framework/ipc/asset_protocol.h"

namespace pelko {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

Result<std::string> make_secret() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {

constexpr std::size_t kMaxFrameBytes = 64u << 20;  // a 4 MiB export chunk fits many times over
// A read buffer that grew past this for one frame is given back after it: most frames are small.
constexpr std::size_t kKeptBufferBytes = 1u << 20;
// A connection must send its request (or finish its socket's handshake) this soon; idle ones
// would otherwise hold descriptors that pages need.
constexpr auto kHandshakeDeadline = std::chrono::seconds(5);
// When the process is out of descriptors, accepting again at once would only fail again.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);

std::string_view view(beast::string_view text) { return {text.data(), text.size()}; }

std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    std::size_t end = header.find(';');
    std::string_view part = header.substr(0, end);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
      return part.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

std::optional<std::string> query_value(std::string_view target, std::string_view name) {
  std::size_t q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    std::size_t end = query.find('&');
    std::string_view part = query.substr(0, end);
    if (part.size() > name.size() && part.starts_with(name) && part[name.size()] == '=') {
      std::string out;
      std::string_view raw = part.substr(name.size() + 1);
      for (std::size_t i = 0; i < raw.size(); ++i) {
        int high = i + 2 < raw.size() ? hex_value(raw[i + 1]) : -1;
        int low = i + 2 < raw.size() ? hex_value(raw[i + 2]) : -1;
        if (raw[i] == '%' && high >= 0 && low >= 0) {
          out += static_cast<char>(high * 16 + low);
          i += 2;
        } else {
          out += raw[i] == '+' ? ' ' : raw[i];
        }
      }
      return out;
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return std::nullopt;
}

class ServerImpl;

http::response<http::string_body> plain_response(const http::request<http::string_body>& request, http::status status,
                                                 std::string body) {
  http::response<http::string_body> response{status, request.version()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(request.keep_alive());
  response.body() = std::move(body);
  return response;
}

class WsSession final : public Connection, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(tcp::socket socket, std::string label, ServerImpl& server)
      : ws_(std::move(socket)), label_(std::move(label)), id_(next_id()), server_(server) {}

  const std::string& label() const override { return label_; }
  std::uint64_t id() const override { return id_; }

  void run(http::request<http::string_body> request);
  void send_text(std::string text) override {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->closing_) return;
      self->queue_.push_back(std::move(text));
      if (self->queue_.size() == 1) self->write_next();
    });
  }

 private:
  void write_next();
  void read_next();
  // Sends the close frame once the answers before it are out; nothing is read or sent after it.
  void close_invalid();
  void closed();

  static std::uint64_t next_id() {
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
  }

  websocket::stream<beast::tcp_stream> ws_;
  std::string label_;
  std::uint64_t id_;
  ServerImpl& server_;
  beast::flat_buffer buffer_;
  std::deque<std::string> queue_;
  bool open_ = false;
  bool closing_ = false;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, ServerImpl& server) : stream_(std::move(socket)), server_(server) {}
  void run() { read(); }

 private:
  void read();
  void handle();
  template <class Response>
  void write(Response&& response);
  void serve_file(const http::request<http::string_body>& request, std::string_view encoded_path);

  beast::tcp_stream stream_;
  ServerImpl& server_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

class ServerImpl final : public LoopbackServer {
 public:
  explicit ServerImpl(ServerOptions options) : options_(std::move(options)), acceptor_(io_), backoff_(io_) {}
  ~ServerImpl() override { stop(); }

  Status listen() {
    beast::error_code ec;
    auto address = asio::ip::make_address("127.0.0.1");
    for (std::uint16_t port : {options_.port, std::uint16_t{0}}) {
      acceptor_.close(ec);
      ec = {};
      acceptor_.open(tcp::v4(), ec);
      if (ec) continue;
      acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
      acceptor_.bind(tcp::endpoint(address, port), ec);
      if (ec) continue;
      acceptor_.listen(asio::socket_base::max_listen_connections, ec);
      if (!ec) break;
      if (port == 0) break;
    }
    if (ec) return fail("the loopback server could not listen: " + ec.message());
    port_ = acceptor_.local_endpoint().port();
    host_ = "127.0.0.1:" + std::to_string(port_);
    accept();
    thread_ = std::thread([this] { io_.run(); });
    return {};
  }

  std::uint16_t port() const override { return port_; }
  std::string origin() const override { return "http://" + host_; }

  void stop() override {
    if (!thread_.joinable()) return;
    asio::post(io_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
    });
    io_.stop();
    thread_.join();
  }

  // Host must be ours, an Origin (when sent) must be ours.
  bool same_site(const http::request<http::string_body>& request) const {
    if (request[http::field::host] != host_) return false;
    auto origin = request.find(http::field::origin);
    return origin == request.end() || origin->value() == "http://" + host_;
  }

  bool carries_secret(const http::request<http::string_body>& request) const {
    auto header = request.find(kSecretHeader);
    if (header != request.end() && equal_in_constant_time(view(header->value()), options_.secret)) return true;
    for (auto it = request.find(http::field::cookie); it != request.end() && it->name() == http::field::cookie; ++it) {
      auto value = cookie_value(view(it->value()), kSecretCookie);
      if (value && equal_in_constant_time(*value, options_.secret)) return true;
    }
    return false;
  }

  const AssetTable* assets() const { return options_.assets; }
  std::optional<std::filesystem::path> asset_scope() const {
    return options_.asset_scope ? options_.asset_scope() : std::nullopt;
  }
  const ServerHandlers& handlers() const { return options_.handlers; }

  void opened(const std::shared_ptr<WsSession>& session) {
    if (handlers().on_open) handlers().on_open(session);
  }
  void closed(const std::shared_ptr<WsSession>& session) {
    if (handlers().on_close) handlers().on_close(session);
  }

 private:
  void accept() {
    acceptor_.async_accept(asio::make_strand(io_), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
        if (out_of_descriptors(ec)) {
          backoff_.expires_after(kAcceptBackoff);
          backoff_.async_wait([this](beast::error_code waited) {
            if (!waited && acceptor_.is_open()) accept();
          });
          return;
        }
      } else {
        // Export chunks arrive 4 MiB at a time: large socket buffers mean fewer wake-ups.
        beast::error_code ignored;
        socket.set_option(asio::socket_base::receive_buffer_size(4 << 20), ignored);
        socket.set_option(asio::ip::tcp::no_delay(true), ignored);
        std::make_shared<HttpSession>(std::move(socket), *this)->run();
      }
      accept();
    });
  }

  static bool out_of_descriptors(const beast::error_code& ec) {
    return ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
           (ec.category() == asio::error::get_system_category() && ec.value() == ENFILE);
  }

  ServerOptions options_;
  asio::io_context io_;
  tcp::acceptor acceptor_;
  asio::steady_timer backoff_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  std::string host_;
};

void HttpSession::read() {
  parser_.emplace();
  parser_->body_limit(1 << 20);
  stream_.expires_after(kHandshakeDeadline);
  http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    self->handle();
  });
}

template <class Response>
void HttpSession::write(Response&& response) {
  auto owned = std::make_shared<std::decay_t<Response>>(std::forward<Response>(response));
  owned->prepare_payload();
  http::async_write(stream_, *owned, [self = shared_from_this(), owned](beast::error_code ec, std::size_t) {
    if (ec || !owned->keep_alive()) {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
      return;
    }
    self->read();
  });
}

void HttpSession::handle() {
  auto request = parser_->release();
  auto plain = [&](http::status status, std::string body) { return plain_response(request, status, std::move(body)); };
  if (!server_.same_site(request)) return write(plain(http::status::forbidden, "forbidden"));
  std::string_view target = view(request.target());
  std::string_view path = target.substr(0, target.find('?'));

  if (path == "/ipc") {
    if (!server_.carries_secret(request) || !websocket::is_upgrade(request)) {
      return write(plain(http::status::forbidden, "forbidden"));
    }
    std::string label = query_value(target, "label").value_or("");
    stream_.expires_never();
    auto session = std::make_shared<WsSession>(stream_.release_socket(), std::move(label), server_);
    session->run(std::move(request));
    return;
  }

  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    return write(plain(http::status::method_not_allowed, "method not allowed"));
  }
  if (path.starts_with("/asset/")) {
    if (!server_.carries_secret(request)) return write(plain(http::status::forbidden, "forbidden"));
    if (request.method() != http::verb::get)
      return write(plain(http::status::method_not_allowed, "method not allowed"));
    return serve_file(request, path.substr(6));
  }
  auto stored = server_.assets() ? server_.assets()->lookup(path) : std::nullopt;
  if (!stored) return write(plain(http::status::not_found, "not found"));
  auto bytes = decompress_asset(*stored);
  if (!bytes) return write(plain(http::status::internal_server_error, bytes.error()));
  http::response<http::string_body> response{http::status::ok, request.version()};
  response.set(http::field::content_type, std::string(content_type_for(path)));
  response.set(http::field::cache_control, "no-cache");
  response.keep_alive(request.keep_alive());
  if (request.method() == http::verb::get) response.body() = std::move(*bytes);
  else response.content_length(bytes->size());
  write(std::move(response));
}

namespace {

// Streams a byte range of an open file in pieces, so a large video never sits in memory whole.
class FileStreamer : public std::enable_shared_from_this<FileStreamer> {
 public:
  FileStreamer(beast::tcp_stream& stream, int fd, std::uint64_t offset, std::uint64_t length,
               http::response<http::buffer_body> response, std::function<void(bool)> done)
      : stream_(stream),
        fd_(fd),
        offset_(offset),
        remaining_(length),
        response_(std::move(response)),
        serializer_(response_),
        done_(std::move(done)) {}
  ~FileStreamer() { ::close(fd_); }

  void start() {
    http::async_write_header(stream_, serializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->done_(false);
      self->next();
    });
  }

 private:
  void next() {
    if (remaining_ == 0) {
      response_.body().data = nullptr;
      response_.body().size = 0;
      response_.body().more = false;
    } else {
      std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, sizeof chunk_));
      ssize_t got = ::pread(fd_, chunk_, want, static_cast<off_t>(offset_));
      if (got <= 0) return done_(false);  // the file shrank under us: end the connection
      offset_ += static_cast<std::uint64_t>(got);
      remaining_ -= static_cast<std::uint64_t>(got);
      response_.body().data = chunk_;
      response_.body().size = static_cast<std::size_t>(got);
      response_.body().more = remaining_ > 0;
    }
    http::async_write(stream_, serializer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec == http::error::need_buffer) ec = {};
      if (ec) return self->done_(false);
      if (self->serializer_.is_done()) return self->done_(true);
      self->next();
    });
  }

  beast::tcp_stream& stream_;
  int fd_;
  std::uint64_t offset_;
  std::uint64_t remaining_;
  http::response<http::buffer_body> response_;
  http::response_serializer<http::buffer_body> serializer_;
  std::function<void(bool)> done_;
  char chunk_[256 * 1024];
};

}  // namespace

void HttpSession::serve_file(const http::request<http::string_body>& request, std::string_view encoded_path) {
  auto plain = [&](http::status status, std::string body) { return plain_response(request, status, std::move(body)); };
  AssetLookup lookup = resolve_asset(encoded_path, server_.asset_scope());
  if (lookup.status == 403) return write(plain(http::status::forbidden, "forbidden"));
  if (lookup.status != 200) return write(plain(http::status::not_found, "not found"));
  int fd = ::open(lookup.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return write(plain(http::status::not_found, "not found"));
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return write(plain(http::status::not_found, "not found"));
  }
  auto size = static_cast<std::uint64_t>(info.st_size);
  auto range_header = request.find(http::field::range);
  RangeRequest range = range_header == request.end() ? RangeRequest{} : parse_range(view(range_header->value()), size);
  if (!range.satisfiable) {
    ::close(fd);
    auto response = plain(http::status::range_not_satisfiable, "");
    response.set(http::field::content_range, "bytes */" + std::to_string(size));
    response.set(http::field::accept_ranges, "bytes");
    return write(std::move(response));
  }
  std::uint64_t first = range.range ? range.range->first : 0;
  std::uint64_t length = range.range ? range.range->last - range.range->first + 1 : size;
  http::response<http::buffer_body> response{range.range ? http::status::partial_content : http::status::ok,
                                             request.version()};
  response.set(http::field::content_type, asset_content_type(lookup.file));
  response.set(http::field::accept_ranges, "bytes");
  response.set(http::field::cache_control, "no-cache");
  if (range.range) {
    response.set(http::field::content_range, "bytes " + std::to_string(first) + "-" +
                                                 std::to_string(range.range->last) + "/" + std::to_string(size));
  }
  response.keep_alive(request.keep_alive());
  response.content_length(length);
  bool keep_alive = request.keep_alive();
  auto streamer = std::make_shared<FileStreamer>(
      stream_, fd, first, length, std::move(response), [self = shared_from_this(), keep_alive](bool ok) {
        if (!ok || !keep_alive) {
          beast::error_code ignored;
          self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
          return;
        }
        self->read();
      });
  stream_.expires_never();
  streamer->start();
}

void WsSession::run(http::request<http::string_body> request) {
  ws_.read_message_max(kMaxFrameBytes);
  ws_.auto_fragment(false);
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.handshake_timeout = kHandshakeDeadline;
  ws_.set_option(timeouts);
  auto owned = std::make_shared<http::request<http::string_body>>(std::move(request));
  ws_.async_accept(*owned, [self = shared_from_this(), owned](beast::error_code ec) {
    if (ec) return;
    self->open_ = true;
    self->server_.opened(self);
    self->read_next();
  });
}

void WsSession::read_next() {
  ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
    if (ec) return self->closed();
    auto data = self->buffer_.cdata();
    std::string_view frame(static_cast<const char*>(data.data()), data.size());
    bool binary = self->ws_.got_binary();
    bool understood = !self->server_.handlers().on_message || self->server_.handlers().on_message(self, frame, binary);
    self->buffer_.clear();
    // The frame has been handed on: a large buffer would otherwise stay as large as it.
    if (self->buffer_.capacity() > kKeptBufferBytes) self->buffer_ = beast::flat_buffer();
    if (!understood) return self->close_invalid();
    self->read_next();
  });
}

void WsSession::close_invalid() {
  closing_ = true;
  if (!queue_.empty()) return;  // write_next closes once the queue is empty
  ws_.async_close(websocket::close_code::bad_payload,
                  [self = shared_from_this()](beast::error_code) { self->closed(); });
}

void WsSession::closed() {
  if (!open_) return;
  open_ = false;
  server_.closed(shared_from_this());
}

void WsSession::write_next() {
  ws_.async_write(asio::buffer(queue_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->queue_.pop_front();
    if (ec) {
      self->queue_.clear();
      return;
    }
    if (!self->queue_.empty()) self->write_next();
    else if (self->closing_) self->close_invalid();
  });
}

}  // namespace

Result<std::unique_ptr<LoopbackServer>> LoopbackServer::start(ServerOptions options) {
  auto server = std::make_unique<ServerImpl>(std::move(options));
  if (auto ok = server->listen(); !ok) return fail(ok.error());
  return std::unique_ptr<LoopbackServer>(std::move(server));
}

}  // namespace pelko
