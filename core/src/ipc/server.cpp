#include "core/src/ipc/server.h"

#include <nlohmann/json.hpp>

#include "base/src/log.h"
#include "core/src/backend/workers.h"
#include "core/src/ipc/socket.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"
#include "platform/src/system/secrets.h"

namespace nimbrale::ipc {
namespace {

constexpr log::Target kLog{"nimbrale_core::ipc"};
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kLongestRequest = 1'048'576;
constexpr std::chrono::milliseconds kPauseAfterFailure{100};

// Takes the same time wherever the difference lies, so that a token cannot be guessed bit by bit.
bool same_token(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  volatile int difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) difference = difference | (given[i] ^ expected[i]);
  return difference == 0;
}

}  // namespace

struct Server::Parts {
  Parts(Handler handler, std::chrono::milliseconds patience)
      : handler(std::move(handler)), patience(patience) {}

  void accept_loop(Listener& listener) {
    const std::stop_token stop = workers.stop_token();
    while (!stop.stop_requested()) {
      // What the system lacks now, it would still lack at once.
      if (!serve_next(listener)) system_clock().sleep_for(kPauseAfterFailure, stop);
    }
  }

  TextResult<void> serve_next(Listener& listener) {
    const auto connection = std::make_shared<Connection>(TRY(listener.accept()));
    TRY(workers.start("commande", [this, connection] { connection_thread(*connection); }));
    return {};
  }

  void connection_thread(Connection& connection) const {
    if (const auto handled = handle_connection(connection); !handled) {
      kLog.debug("commande locale interrompue : {}", handled.error());
    }
  }

  TextResult<void> handle_connection(Connection& connection) const {
    const std::string line = TRY(connection.read_line(kLongestRequest, patience));
    TRY(connection.write_all(reply_text(answer(line)) + '\n', patience));
    connection.finish(patience);
    return {};
  }

  [[nodiscard]] Reply answer(std::string_view line) const {
    const auto envelope = read_envelope(line);
    if (!envelope) return fail("commande illisible : " + envelope.error());
    if (!same_token(envelope->token, token)) return fail("accès refusé");
    return handler(envelope->req);
  }

  const Handler handler;
  const std::chrono::milliseconds patience;
  const std::string token = platform::random_hex(kTokenBytes);
  Workers workers;
};

void Server::shut_down() {
  parts_->workers.request_stop();
  parts_->workers.join();
}

TextResult<Server> start_server(std::shared_ptr<Backend> backend, const platform::Path& data_dir) {
  return start_server(
      [backend = std::move(backend)](const Request& request) { return backend->handle(request); },
      data_dir);
}

TextResult<Server> start_server(Handler handler, const platform::Path& data_dir,
                                std::chrono::milliseconds patience) {
  const auto parts = std::make_shared<Server::Parts>(std::move(handler), patience);
  parts->workers.set_owner(parts);
  const auto listener =
      std::make_shared<Listener>(TRY(Listener::open(parts->workers.stop_token())));

  const Endpoint endpoint{listener->port(), parts->token};
  TRY(platform::write_private_file(endpoint_path(data_dir), endpoint_text(endpoint))
          .map_error(&platform::SystemError::text));
  kLog.info("canal local prêt (port {})", endpoint.port);

  TRY(parts->workers.start("canal-local", [parts, listener] { parts->accept_loop(*listener); }));
  return Server(parts);
}

void remove_endpoint(const platform::Path& data_dir) {
  (void)platform::remove_file(endpoint_path(data_dir));
}

}  // namespace nimbrale::ipc
