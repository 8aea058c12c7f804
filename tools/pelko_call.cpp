// Calls one command of a running Pelko, as a page would, and prints its answer.
//   pelko-call ORIGIN SECRET_FILE COMMAND [JSON_ARGS] [--label LABEL]
// ORIGIN and SECRET_FILE are the two lines `pelko --headless` prints. Prints the value as JSON,
// or the error text on standard error and exits with 1.
#include <utility>  // before asio: its headers use std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using json = nlohmann::json;

int main(int argc, char** argv) try {
  std::string label = "main";
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--label" && i + 1 < argc) label = argv[++i];
    else positional.push_back(a);
  }
  if (positional.size() < 3 || positional.size() > 4) {
    std::cerr << "usage: pelko-call ORIGIN SECRET_FILE COMMAND [JSON_ARGS] [--label LABEL]\n";
    return 2;
  }
  const std::string& origin = positional[0];
  if (!origin.starts_with("http://127.0.0.1:")) {
    std::cerr << "pelko-call: ORIGIN must be http://127.0.0.1:PORT\n";
    return 2;
  }
  std::string host = origin.substr(7);
  std::string port = host.substr(host.find(':') + 1);
  std::ifstream secret_file(positional[1]);
  std::string secret;
  std::getline(secret_file, secret);
  if (secret.empty()) {
    std::cerr << "pelko-call: no secret in " << positional[1] << "\n";
    return 2;
  }
  json args = positional.size() == 4 ? json::parse(positional[3]) : json::object();

  asio::io_context io;
  websocket::stream<beast::tcp_stream> ws(io);
  asio::ip::tcp::resolver resolver(io);
  ws.next_layer().connect(resolver.resolve("127.0.0.1", port));
  ws.set_option(websocket::stream_base::decorator(
      [&](websocket::request_type& request) { request.set("X-Pelko-Token", secret); }));
  ws.read_message_max(512u << 20);
  ws.handshake(host, "/ipc?label=" + label);
  ws.write(asio::buffer(json{{"id", 1}, {"cmd", positional[2]}, {"args", args}}.dump()));
  for (;;) {
    beast::flat_buffer buffer;
    ws.read(buffer);
    json answer = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
    if (!answer.is_object() || answer.value("id", json()) != 1) continue;
    if (answer.value("ok", false)) {
      std::cout << answer["value"].dump() << "\n";
      return 0;
    }
    std::cerr << answer.value("error", std::string("error")) << "\n";
    return 1;
  }
} catch (const std::exception& error) {
  std::cerr << "pelko-call: " << error.what() << "\n";
  return 2;
}
