#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/src/engine.h"
#include "engine/src/service/control.h"
#include "engine/src/service/events.h"
#include "engine/src/service/root_watch.h"
#include "engine/src/service/schedule.h"

namespace nimbrale {

struct EngineConfig {
  std::uint64_t verify_budget = 2'147'483'648;  ///< Bytes re-hashed by one verify pass.
  std::chrono::seconds debounce{5};
  std::chrono::seconds longest_wait{30};  ///< For changes that never settle.
  std::chrono::seconds pass_interval{3600};
  std::chrono::seconds verify_interval{86'400};
};

/// Decides when each folder gets a pass, and of which kind, and runs it.
class EngineLoop {
 public:
  EngineLoop(Engine& engine, const EngineConfig& config, EngineControl& control,
             EngineObserver observer);

  /// Runs the passes that are due now.
  void tick();

  /// Whether the watcher, which runs on a thread of its own, has told of changes that no tick has
  /// taken yet.
  [[nodiscard]] bool has_untaken_changes() const { return watch_.has_changes(); }

 private:
  enum class Next { Folder, Tick };

  void reload_folders();
  bool run_due_folders();
  /// `restores`: how many restores into the folder had begun when it was chosen.
  Next run_folder(FolderId id, std::uint64_t restores, bool timer_due);
  EngineResult<EngineEvent> run_pass(const Folder& folder, std::uint64_t restores, bool timer_due);
  Next back_off(FolderId id, const EngineError& error);
  void probe_server();
  [[nodiscard]] bool server_answers() const;
  [[nodiscard]] bool verify_due(const Folder& folder) const;
  [[nodiscard]] Clock::Instant now() const { return engine_.clock.monotonic(); }

  Engine& engine_;
  EngineConfig config_;
  EngineControl& control_;
  EngineObserver observer_;
  RootWatch watch_;
  Schedule schedule_;
  std::vector<Folder> folders_;
  std::optional<Clock::Instant> last_reload_;
  std::optional<Clock::Instant> next_probe_;  ///< While the server is out of reach.
  bool was_busy_ = true;
};

/// The body of the engine's thread: ticks on the engine's clock until it is told to stop.
void run_engine(Engine& engine, const EngineConfig& config, EngineControl& control,
                const EngineObserver& observer);

}  // namespace nimbrale
