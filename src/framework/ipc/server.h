#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "framework/assets.h"
#include "framework/result.h"

namespace pelko {

// One window's socket. `send_text` may be called from any thread; frames go out in call order.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual const std::string& label() const = 0;
  // Unique among the server's sockets for the whole run: what a page opened is keyed by it, since
  // any socket may give itself any label.
  virtual std::uint64_t id() const = 0;
  virtual void send_text(std::string text) = 0;
};

struct ServerHandlers {
  // A frame from a page: text (JSON) or binary (header length, JSON header, raw bytes).
  // The frame's bytes are only valid during the call. False: the frame cannot be answered, and
  // the socket is closed with 1007 (invalid payload).
  std::function<bool(const std::shared_ptr<Connection>&, std::string_view frame, bool binary)> on_message;
  std::function<void(const std::shared_ptr<Connection>&)> on_open;
  std::function<void(const std::shared_ptr<Connection>&)> on_close;
};

struct ServerOptions {
  std::uint16_t port = 0;  // taken: fall back to an ephemeral port
  const AssetTable* assets = nullptr;
  std::string secret;
  // The folder the asset protocol serves from, resolved at each request.
  std::function<std::optional<std::filesystem::path>()> asset_scope;
  ServerHandlers handlers;
};

// The loopback server: the page's files over HTTP and one WebSocket per window at /ipc.
// Runs its own I/O thread; bound to 127.0.0.1 only.
class LoopbackServer {
 public:
  static Result<std::unique_ptr<LoopbackServer>> start(ServerOptions options);
  virtual ~LoopbackServer() = default;

  virtual std::uint16_t port() const = 0;
  virtual std::string origin() const = 0;  // "http://127.0.0.1:PORT"
  virtual void stop() = 0;
};

// The name of the cookie that carries the per-run secret, and the header tests may use instead.
inline constexpr const char* kSecretCookie = "pelko_token";
inline constexpr const char* kSecretHeader = "X-Pelko-Token";

// 256 random bits as 64 hexadecimal characters.
Result<std::string> make_secret();

// Compares a presented secret with ours in a time that does not depend on where they differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

}  // namespace pelko
