#pragma once

#include <utility>  // before asio: its headers use std::exchange without including it

#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pelko::test {

// An HTTPS server on 127.0.0.1 (a port the system picks) answering fixed replies by path, on a
// thread of its own. A reply may send only the first part of its body and then hold the
// connection open without a byte until `release` is called (or for ever).
class HttpsServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string location;                        // a redirect's target
    std::size_t hold_after = std::string::npos;  // bytes sent before holding
    std::shared_ptr<std::atomic<bool>> release;  // set: send the rest
  };

  HttpsServer(const std::filesystem::path& certificate, const std::filesystem::path& key)
      : ssl_(boost::asio::ssl::context::tls_server), acceptor_(io_), timer_(io_) {
    ssl_.use_certificate_chain_file(certificate.string());
    ssl_.use_private_key_file(key.string(), boost::asio::ssl::context::pem);
    using tcp = boost::asio::ip::tcp;
    tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol());
    acceptor_.bind(endpoint);
    acceptor_.listen();
    port_ = acceptor_.local_endpoint().port();
    accept();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~HttpsServer() {
    io_.stop();
    thread_.join();
  }

  void route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
  }
  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
  std::uint16_t port() const { return port_; }
  int requests() const { return requests_; }

 private:
  using Stream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

  struct Session : std::enable_shared_from_this<Session> {
    Session(boost::asio::ip::tcp::socket socket, boost::asio::ssl::context& ssl, HttpsServer& server)
        : stream(std::move(socket), ssl), owner(server), wait(stream.get_executor()) {}
    Stream stream;
    HttpsServer& owner;
    boost::beast::flat_buffer buffer;
    boost::beast::http::request<boost::beast::http::string_body> request;
    std::string head, rest;
    Reply reply;
    boost::asio::steady_timer wait;

    void run() {
      stream.async_handshake(boost::asio::ssl::stream_base::server, [self = shared_from_this()](auto ec) {
        if (ec) return;
        boost::beast::http::async_read(self->stream, self->buffer, self->request, [self](auto ec, std::size_t) {
          if (!ec) self->answer();
        });
      });
    }

    void answer() {
      ++owner.requests_;
      std::string path(request.target());
      {
        std::lock_guard lock(owner.mutex_);
        auto it = owner.routes_.find(path);
        if (it == owner.routes_.end()) reply = Reply{404, "not found"};
        else reply = it->second;
      }
      std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
      if (!reply.location.empty()) text += "Location: " + reply.location + "\r\n";
      if (reply.status != 204) text += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
      text += "\r\n";
      std::size_t first = std::min(reply.hold_after, reply.body.size());
      head = text + reply.body.substr(0, first);
      rest = reply.body.substr(first);
      boost::asio::async_write(stream, boost::asio::buffer(head), [self = shared_from_this()](auto ec, std::size_t) {
        if (ec) return;
        if (self->rest.empty() && self->reply.hold_after == std::string::npos) return self->finish();
        self->hold();
      });
    }

    // Sends nothing until released; the connection stays open meanwhile.
    void hold() {
      if (reply.release && reply.release->load()) {
        boost::asio::async_write(stream, boost::asio::buffer(rest), [self = shared_from_this()](auto ec, std::size_t) {
          if (!ec) self->finish();
        });
        return;
      }
      wait.expires_after(std::chrono::milliseconds(10));
      wait.async_wait([self = shared_from_this()](auto ec) {
        if (!ec) self->hold();
      });
    }

    void finish() {
      stream.async_shutdown([self = shared_from_this()](auto) {});
    }
  };

  void accept() {
    acceptor_.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
      if (ec) return;
      std::make_shared<Session>(std::move(socket), ssl_, *this)->run();
      accept();
    });
  }

  boost::asio::io_context io_;
  boost::asio::ssl::context ssl_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer timer_;
  std::thread thread_;
  std::uint16_t port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Reply> routes_;
  std::atomic<int> requests_{0};
};

}  // namespace pelko::test
