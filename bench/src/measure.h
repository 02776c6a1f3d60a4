#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace nimbrale::bench {

double seconds_of(const std::function<void()>& work);

/// The fastest of a few runs, which is the one that the rest of the machine disturbed least.
double best_seconds_of(const std::function<void()>& work);

/// Throws when the shell command fails. Its output is dropped.
void run_command(const std::string& command);

double resident_mib();

/// What the allocator has handed out and not had back: unlike the resident memory, it does not
/// move with the pages that the allocator keeps for later.
double heap_in_use_mib();

/// The most that the process holds in memory while `work` runs.
double peak_resident_mib_of(const std::function<void()>& work);

/// Prints each figure beside what it has to reach.
class Scorecard {
 public:
  static void section(std::string_view title);
  static void reference(std::string_view what, double value, std::string_view unit);
  void at_most(std::string_view what, double value, double limit, std::string_view unit);
  void at_least(std::string_view what, double value, double limit, std::string_view unit);

  [[nodiscard]] bool all_reached() const { return all_reached_; }

 private:
  void judge(std::string_view what, double value, std::string_view unit, const std::string& goal,
             bool reached);

  bool all_reached_ = true;
};

}  // namespace nimbrale::bench
