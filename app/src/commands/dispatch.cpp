/*
 * Looks up the command that a page call names in one table and runs its body, on the calling
 * thread or on a worker. Commands that merely pass a request on are made from templates, which
 * read the arguments and call the backend; the others point to bodies defined elsewhere. For a
 * known command the result, the exception text or the failure to start a thread goes out through
 * `call.answer`. An unknown name shows in the return value alone.
 */
#include "app/src/commands/dispatch.h"

#include <algorithm>
#include <exception>

#include "app/src/commands/bodies.h"

namespace nimbrale {
namespace {

// Inline holds the caller's thread until the body returns, so a body that may wait for the backend
// has to be AsTask.
enum class Runs { AsTask, Inline };

struct Command {
  std::string_view name;
  Runs runs;
  commands::Body* body;
};

template <class Action>
CommandResult send(const Shell& shell, const Call& /*call*/) {
  return shell.app.call(Action{});
}

template <class Action>
CommandResult send_for_folder(const Shell& shell, const Call& call) {
  // TRY returns the rejection at once, so a call with a bad argument never reaches the backend.
  const FolderId id = TRY(call.integer("id"));
  return shell.app.call(Action{id});
}

template <class Action>
CommandResult send_for_item(const Shell& shell, const Call& call) {
  const FolderId id = TRY(call.integer("id"));
  const std::string rel = TRY(call.string("rel"));
  return shell.app.call(Action{id, rel});
}

// The list is the one the user was shown: the engine lets go of no other.
template <class Action>
CommandResult answer_list(const Shell& shell, const Call& call) {
  const FolderId id = TRY(call.integer("id"));
  const std::int64_t count = TRY(call.integer("count"));
  const std::int64_t revision = TRY(call.integer("revision"));
  return shell.app.call(Action{id, count, revision});
}

// Names are compared exactly, case included. Even `get_state` is a task, because without a backend
// in this process it has to ask the service.
constexpr Command kCommands[] = {
    {"get_state", Runs::AsTask, commands::get_state},
    {"login_start", Runs::AsTask, commands::login_start},
    {"open_login_page", Runs::AsTask, commands::open_login_page},
    {"login_cancel", Runs::AsTask, send<Request::LoginCancel>},
    {"logout", Runs::AsTask, commands::logout},
    {"reconnect", Runs::AsTask, commands::reconnect},
    {"add_folder", Runs::AsTask, commands::add_folder},
    {"remove_folder", Runs::AsTask, send_for_folder<Request::RemoveFolder>},
    {"sync_now", Runs::AsTask, send<Request::SyncNow>},
    {"confirm_deletions", Runs::AsTask, answer_list<Request::ConfirmDeletions>},
    {"forget_unrestored", Runs::AsTask, answer_list<Request::ForgetUnrestored>},
    {"restart_engine", Runs::AsTask, send<Request::RestartEngine>},
    {"list_remote", Runs::AsTask, send_for_item<Request::ListRemote>},
    {"restore", Runs::AsTask, commands::restore},
    {"versions", Runs::AsTask, send_for_item<Request::Versions>},
    {"restore_version", Runs::AsTask, commands::restore_version},
    {"trash", Runs::AsTask, send_for_folder<Request::Trash>},
    {"undelete", Runs::AsTask, commands::undelete},
    {"get_autostart", Runs::Inline, commands::get_autostart},
    {"set_autostart", Runs::Inline, commands::set_autostart},
    {"open_web", Runs::Inline, commands::open_web},
    // Merely looking at a folder on a share that is down takes many seconds.
    {"open_path", Runs::AsTask, commands::open_path},
};

CommandResult interrupted(const std::string& reason) {
  return fail("commande interrompue : " + reason);
}

// Whatever happens the page gets its answer, or its button would stay disabled.
CommandResult run(const Command& command, const Shell& shell, const Call& call) {
  try {
    return command.body(shell, call);
  } catch (const std::exception& fault) {
    return interrupted(fault.what());
  }
}

}  // namespace

bool dispatch_command(const Shell& shell, const Call& call) {
  const Command* command = std::ranges::find(kCommands, call.command, &Command::name);
  if (command == std::end(kCommands)) return false;

  // The task keeps its own copy of the call, since the caller's may be gone before a worker runs
  // it. The shell is held by reference and must outlive every task.
  auto task = [command, &shell, call] { call.answer(run(*command, shell, call)); };
  if (command->runs == Runs::Inline) {
    task();
  } else if (const auto started = shell.workers.start("commande", std::move(task)); !started) {
    // The task never ran, so this is still the one answer. `call` is intact, as the task took a
    // copy.
    call.answer(interrupted(started.error()));
  }
  return true;
}

}  // namespace nimbrale
