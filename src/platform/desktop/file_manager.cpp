#include "platform/desktop/file_manager.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace pelko {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// Answers from the bus daemon itself come at once; this only bounds a daemon that hangs.
constexpr int kBusTimeoutMs = 1000;

struct ConnectionCloser {
  void operator()(DBusConnection* connection) const {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
  }
};
struct MessageUnref {
  void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

class BusError {
 public:
  BusError() { dbus_error_init(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  ~BusError() { dbus_error_free(&error_); }
  DBusError* get() { return &error_; }
  std::string text() const { return dbus_error_is_set(&error_) ? error_.message : "D-Bus call failed"; }

 private:
  DBusError error_;
};

// The session bus named by the environment, else the per-user bus in the runtime folder. Never
// the X11 autolaunch, which would start a bus of its own.
Result<std::string> session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return std::string(address);
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime != '/') return fail("no session bus");
  fs::path socket = fs::path(runtime) / "bus";
  struct stat info;
  if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return fail("no session bus");
  char* escaped = dbus_address_escape_value(socket.c_str());
  if (escaped == nullptr) return fail("out of memory");
  std::string address = std::string("unix:path=") + escaped;
  dbus_free(escaped);
  return address;
}

Result<Message> call_bus_daemon(DBusConnection* connection, const char* method, const char* name) {
  Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, method));
  if (!call) return fail("out of memory");
  if (name != nullptr && !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
    return fail("out of memory");
  }
  BusError error;
  Message reply(dbus_connection_send_with_reply_and_block(connection, call.get(), kBusTimeoutMs, error.get()));
  if (!reply) return fail(error.text());
  return reply;
}

// Running now, or started by the bus when the message arrives.
bool file_manager_available(DBusConnection* connection) {
  if (auto owned = call_bus_daemon(connection, "NameHasOwner", kFileManagerName)) {
    dbus_bool_t has_owner = FALSE;
    BusError error;
    if (dbus_message_get_args(owned->get(), error.get(), DBUS_TYPE_BOOLEAN, &has_owner, DBUS_TYPE_INVALID) &&
        has_owner) {
      return true;
    }
  }
  auto activatable = call_bus_daemon(connection, "ListActivatableNames", nullptr);
  if (!activatable) return false;
  char** names = nullptr;
  int count = 0;
  BusError error;
  if (!dbus_message_get_args(activatable->get(), error.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &names, &count,
                             DBUS_TYPE_INVALID)) {
    return false;
  }
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || std::string_view(names[i]) == kFileManagerName;
  dbus_free_string_array(names);
  return found;
}

}  // namespace

std::string file_uri(const fs::path& absolute_path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolute_path.native()) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~' || c == '/';
    if (unreserved) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

Status show_in_file_manager(const fs::path& file) {
  auto address = session_bus_address();
  if (!address) return fail(address.error());
  BusError error;
  Connection connection(dbus_connection_open_private(address->c_str(), error.get()));
  if (!connection) return fail(error.text());
  dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
  if (!dbus_bus_register(connection.get(), error.get())) return fail(error.text());
  if (!file_manager_available(connection.get())) return fail("no file manager on the session bus");

  Message show(dbus_message_new_method_call(kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems"));
  if (!show) return fail("out of memory");
  std::string uri = file_uri(file);
  const char* uri_text = uri.c_str();
  const char** uris = &uri_text;
  const char* startup_id = "";
  if (!dbus_message_append_args(show.get(), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &uris, 1, DBUS_TYPE_STRING, &startup_id,
                                DBUS_TYPE_INVALID)) {
    return fail("out of memory");
  }
  // No reply is awaited: the file manager may take its time opening a window.
  dbus_message_set_no_reply(show.get(), TRUE);
  if (!dbus_connection_send(connection.get(), show.get(), nullptr)) return fail("out of memory");
  dbus_connection_flush(connection.get());
  return {};
}

}  // namespace pelko
