#include "core/src/ipc/server.h"

#include <atomic>
#include <nlohmann/json.hpp>

#include "base/src/log.h"
#include "base/src/scope_exit.h"
#include "core/src/backend/workers.h"
#include "core/src/ipc/proof.h"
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
// A window on a loaded computer may pause this long between its connection and its line.
constexpr std::chrono::seconds kFairTime{1};

// Requests with a thread of their own, in two pools: those that the backend answers from what it
// holds, so that the window always gets its state, and those that may wait for the cloud.
class Pool {
 public:
  // A request still runs when its caller has gone, but no longer keeps another caller out.
  class Ticket {
   public:
    explicit Ticket(Pool& pool) : pool_(pool) {}
    void caller_left() {
      if (!left_.exchange(true)) --pool_.waiting_;
    }
    void done() {
      caller_left();
      --pool_.running_;
    }

   private:
    Pool& pool_;
    std::atomic<bool> left_ = false;
  };

  Pool(std::size_t most_waiting, std::size_t most_running)
      : most_waiting_(most_waiting), most_running_(most_running) {}

  // On the loop's thread only, so that two entries never both take the last place.
  std::shared_ptr<Ticket> enter() {
    if (waiting_ >= most_waiting_ || running_ >= most_running_) return nullptr;
    ++waiting_;
    ++running_;
    return std::make_shared<Ticket>(*this);
  }

 private:
  const std::size_t most_waiting_;
  const std::size_t most_running_;
  std::atomic<std::size_t> waiting_ = 0;
  std::atomic<std::size_t> running_ = 0;
};

bool is_quick(const Request& request) {
  return request.is<Request::State>() || request.is<Request::SyncNow>() ||
         request.is<Request::LoginCancel>() || request.is<Request::ConfirmDeletions>() ||
         request.is<Request::ForgetUnrestored>() || request.is<Request::Logout>();
}

}  // namespace

struct Server::Parts {
  Parts(CancellableHandler handler, std::chrono::milliseconds patience, Clock& clock)
      : handler(std::move(handler)), patience(patience), clock(clock) {}

  TextResult<void> open() {
    const ServingLimits limits{patience, kLongestRequest, kMostOpenConnections, kFairTime};
    loop = TRY(ServingLoop::open(limits, clock, [this](const std::string& line, ReplySlot reply) {
      take_line(line, std::move(reply));
    }));
    return {};
  }

  // On the loop's thread: only a request with the token gets a thread, as it may wait for the
  // cloud, and no more of them than its pool holds.
  void take_line(std::string_view line, ReplySlot reply) {
    if (reply.may_read_on()) {
      if (const auto challenge = read_challenge(line)) {
        const Proof proof{service_proof(token, loop->port(), challenge->challenge)};
        return std::move(reply).send_and_read_on(proof_text(proof) + '\n');
      }
    }
    const auto envelope = read_envelope(line);
    if (!envelope) {
      return answer(std::move(reply), fail("commande illisible : " + envelope.error()));
    }
    if (!same_secret(envelope->token, token)) {
      return answer(std::move(reply), fail("accès refusé"));
    }
    const auto ticket = (is_quick(envelope->req) ? quick : slow).enter();
    if (!ticket) {
      return answer(std::move(reply),
                    fail("le service Nimbrale est occupé, nouvel essai plus tard"));
    }
    const auto gone = std::make_shared<std::stop_source>();
    reply.when_abandoned([ticket, gone] {
      ticket->caller_left();
      gone->request_stop();
    });
    // Without a thread, the connection is closed unanswered.
    const auto slot = std::make_shared<ReplySlot>(std::move(reply));
    const auto started =
        workers.start("commande", [this, slot, ticket, gone, request = envelope->req] {
          const ScopeExit done([&] { ticket->done(); });
          ReplySlot mine = std::move(*slot);
          answer(std::move(mine), handler(request, gone->get_token()));
        });
    if (!started) {
      ticket->done();
      kLog.debug("commande locale interrompue : {}", started.error());
    }
  }

  static void answer(ReplySlot reply, const Reply& value) {
    std::move(reply).send(reply_text(value) + '\n');
  }

  const CancellableHandler handler;
  const std::chrono::milliseconds patience;
  Clock& clock;
  const std::string token = platform::random_hex(kTokenBytes);
  Pool quick{32, 32};
  Pool slow{32, 64};
  std::unique_ptr<ServingLoop> loop;
  Workers workers;
};

void Server::shut_down() {
  parts_->workers.request_stop();
  parts_->workers.join();
}

TextResult<Server> start_server(std::shared_ptr<Backend> backend, const platform::Path& data_dir) {
  return start_server(
      [backend = std::move(backend)](const Request& request, const std::stop_token& caller_gone) {
        return backend->handle(request, caller_gone);
      },
      data_dir);
}

TextResult<Server> start_server(Handler handler, const platform::Path& data_dir,
                                std::chrono::milliseconds patience, Clock& clock) {
  return start_server(
      [handler = std::move(handler)](const Request& request, const std::stop_token&) {
        return handler(request);
      },
      data_dir, patience, clock);
}

TextResult<Server> start_server(CancellableHandler handler, const platform::Path& data_dir,
                                std::chrono::milliseconds patience, Clock& clock) {
  const auto parts = std::make_shared<Server::Parts>(std::move(handler), patience, clock);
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
