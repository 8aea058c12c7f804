#pragma once

#include <utility>  // before asio: its headers use std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "framework/json.h"

namespace pelko::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct HttpReply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;
};

// One blocking HTTP request to the loopback server.
inline HttpReply http_get(std::uint16_t port, const std::string& target,
                          const std::map<std::string, std::string>& headers = {}) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [name, value] : headers) request.set(name, value);
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response<http::string_body> response;
  http::read(stream, buffer, response);
  HttpReply reply{static_cast<int>(response.result_int()), response.body(), {}};
  for (const auto& field : response) reply.headers[std::string(field.name_string())] = std::string(field.value());
  return reply;
}

// A window's socket, as the page opens it.
class WsClient {
 public:
  // Throws beast::system_error when the handshake is refused.
  WsClient(std::uint16_t port, const std::string& label, const std::optional<std::string>& secret,
           const std::string& host = "", const std::string& origin = "")
      : ws_(io_) {
    ws_.next_layer().connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ws_.next_layer().socket().set_option(asio::socket_base::send_buffer_size(4 << 20));
    ws_.next_layer().socket().set_option(tcp::no_delay(true));
    std::string own_host = "127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
      if (secret) request.set("X-Pelko-Token", *secret);
      if (!origin.empty()) request.set(http::field::origin, origin);
    }));
    ws_.read_message_max(64u << 20);
    ws_.auto_fragment(false);          // a browser sends each message as one frame
    ws_.write_buffer_bytes(1u << 20);  // masking happens in this buffer: small ones mean many sends
    ws_.handshake(host.empty() ? own_host : host, "/ipc?label=" + label);
  }

  void send(const json& message) {
    ws_.text(true);
    ws_.write(asio::buffer(message.dump()));
  }

  void send_raw(const json& header, const std::string& bytes) {
    std::string head = header.dump();
    std::string frame(4, '\0');
    auto size = static_cast<std::uint32_t>(head.size());
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((size >> (8 * i)) & 0xff);
    frame += head;
    frame += bytes;
    ws_.binary(true);
    ws_.write(asio::buffer(frame));
  }

  // A text frame exactly as given, JSON or not.
  void send_text(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
  }

  void send_binary(const std::string& bytes) {
    ws_.binary(true);
    ws_.write(asio::buffer(bytes));
  }

  // What came within a time limit: a message, the server's close (with its code), or neither.
  struct Received {
    std::optional<json> message;
    std::optional<int> close_code;
  };
  Received receive_within(std::chrono::milliseconds timeout) {
    if (!held_.empty()) return {receive(), std::nullopt};
    beast::flat_buffer buffer;
    std::optional<beast::error_code> result;
    ws_.async_read(buffer, [&](beast::error_code ec, std::size_t) { result = ec; });
    io_.restart();
    io_.run_for(timeout);
    if (!result) {
      // Nothing came: the socket is of no further use.
      ws_.next_layer().socket().close();
      io_.restart();
      io_.run();
      return {};
    }
    if (*result == websocket::error::closed) return {std::nullopt, static_cast<int>(ws_.reason().code)};
    if (*result) throw beast::system_error(*result);
    return {json::parse(beast::buffers_to_string(buffer.data())), std::nullopt};
  }

  // The next message, including those a call() passed over while it waited for its answer.
  json receive() {
    if (!held_.empty()) {
      json message = std::move(held_.front());
      held_.pop_front();
      return message;
    }
    return read();
  }

  // Every call() from now on presents this run token, as the export engine's page does.
  void present_run(std::string token) { run_ = std::move(token); }

  // Sends one command and waits for its answer; messages in between are kept for receive().
  json call(const std::string& command, const json& args = json::object()) {
    int id = next_id_++;
    json message = {{"id", id}, {"cmd", command}, {"args", args}};
    if (!run_.empty()) message["run"] = run_;
    send(message);
    for (;;) {
      json message = read();
      if (message.contains("id") && message["id"] == id) return message;
      held_.push_back(std::move(message));
    }
  }

 private:
  json read() {
    beast::flat_buffer buffer;
    ws_.read(buffer);
    return json::parse(beast::buffers_to_string(buffer.data()));
  }

  std::deque<json> held_;
  std::string run_;
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  int next_id_ = 1;
};

}  // namespace pelko::test
