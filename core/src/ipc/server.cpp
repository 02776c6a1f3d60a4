#include "core/src/ipc/server.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "base/src/log.h"
#include "base/src/scope_exit.h"
#include "core/src/backend/workers.h"
#include "core/src/ipc/publish.h"
#include "core/src/ipc/serving_loop.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"

namespace nimbrale::ipc {
namespace {

constexpr log::Target kLog{"nimbrale_core::ipc"};
constexpr std::size_t kTokenBytes = 32;
constexpr std::size_t kLongestRequest = 1'048'576;
// Far more than the desktop program ever has at once.
constexpr std::size_t kMostOpenConnections = 64;
constexpr std::size_t kMostHandledRequests = 32;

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

  TextResult<void> open() {
    const ServingLimits limits{patience, kLongestRequest, kMostOpenConnections};
    loop = TRY(ServingLoop::open(limits, [this](const std::string& line, ReplySlot reply) {
      take_line(line, std::move(reply));
    }));
    return {};
  }

  // On the loop's thread: only a request with the token gets a thread, as it may wait for the
  // cloud, and no more of them than a fixed number.
  void take_line(std::string_view line, ReplySlot reply) {
    const auto envelope = read_envelope(line);
    if (!envelope) {
      return answer(std::move(reply), fail("commande illisible : " + envelope.error()));
    }
    if (!same_token(envelope->token, token)) return answer(std::move(reply), fail("accès refusé"));
    if (handling >= kMostHandledRequests) {
      return answer(std::move(reply),
                    fail("le service Nimbrale est occupé, nouvel essai plus tard"));
    }
    ++handling;
    // Without a thread, the connection is closed unanswered.
    const auto slot = std::make_shared<ReplySlot>(std::move(reply));
    const auto started = workers.start("commande", [this, slot, request = envelope->req] {
      const ScopeExit done([this] { --handling; });
      ReplySlot mine = std::move(*slot);
      answer(std::move(mine), handler(request));
    });
    if (!started) {
      --handling;
      kLog.debug("commande locale interrompue : {}", started.error());
    }
  }

  static void answer(ReplySlot reply, const Reply& value) {
    std::move(reply).send(reply_text(value) + '\n');
  }

  const Handler handler;
  const std::chrono::milliseconds patience;
  const std::string token = platform::random_hex(kTokenBytes);
  std::atomic<std::size_t> handling = 0;
  std::unique_ptr<ServingLoop> loop;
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
  TRY(parts->open());

  const Endpoint endpoint{parts->loop->port(), parts->token};
  TRY(publish_endpoint(data_dir, endpoint, system_clock()));
  kLog.info("canal local prêt (port {})", endpoint.port);

  TRY(parts->workers.start("canal-local",
                           [parts] { parts->loop->run(parts->workers.stop_token()); }));
  return Server(parts);
}

void remove_endpoint(const platform::Path& data_dir) {
  (void)platform::remove_file(endpoint_path(data_dir));
}

}  // namespace nimbrale::ipc
