/*
 * Measures time and memory for the benchmarks and prints the results as rows. Memory figures come
 * from the kernel's account of this process and from malloc's own. The scorecard prints references
 * without judging them, and sends limits of both kinds through one function that also remembers
 * whether any was missed.
 */
#include "bench/src/measure.h"

#include <fmt/core.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/src/system/file.h"
#include "tests/support/expect.h"

namespace nimbrale::bench {
namespace {

double status_mib(std::string_view field) {
  const std::string status = must(platform::read_file(platform::Path("/proc/self/status")));
  // The kernel gives kilobytes: "VmRSS:   51200 kB" yields 50, as stod skips the blanks and stops
  // before the unit.
  return std::stod(status.substr(status.find(field) + field.size())) / 1024;
}

void print_row(std::string_view what, double value, std::string_view unit, std::string_view note) {
  fmt::print("  {:<28}{:>9.4g} {:<7}{}\n", what, value, unit, note);
  // Shows the row at once, even into a pipe, while the next measurement runs.
  std::fflush(stdout);
}

}  // namespace

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Other activity on the machine can only add time, so the shortest of five runs is the closest to
// the true cost. `work` must bear being repeated.
double best_seconds_of(const std::function<void()>& work) {
  double best = seconds_of(work);
  for (int run = 1; run < 5; ++run) best = std::min(best, seconds_of(work));
  return best;
}

void run_command(const std::string& command) {
  if (std::system((command + " >/dev/null").c_str()) != 0) {
    throw std::runtime_error("failed: " + command);
  }
}

double resident_mib() { return status_mib("VmRSS:"); }

// Leaves out freed blocks that malloc still holds, which the resident size may include.
double heap_in_use_mib() { return static_cast<double>(mallinfo2().uordblks) / (1 << 20); }

double peak_resident_mib_of(const std::function<void()>& work) {
  constexpr std::string_view kResetPeak = "5";
  // Brings the recorded peak down to the present size; otherwise a higher peak from earlier work
  // would be returned.
  must(platform::write_file(platform::Path("/proc/self/clear_refs"), kResetPeak));
  work();
  return status_mib("VmHWM:");
}

void Scorecard::section(std::string_view title) {
  fmt::print("{}\n", title);
  std::fflush(stdout);
}

void Scorecard::reference(std::string_view what, double value, std::string_view unit) {
  print_row(what, value, unit, "(reference)");
}

void Scorecard::at_most(std::string_view what, double value, double limit, std::string_view unit) {
  judge(what, value, unit, fmt::format("at most {:.4g}", limit), value <= limit);
}

void Scorecard::at_least(std::string_view what, double value, double limit, std::string_view unit) {
  judge(what, value, unit, fmt::format("at least {:.4g}", limit), value >= limit);
}

void Scorecard::judge(std::string_view what, double value, std::string_view unit,
                      const std::string& goal, bool reached) {
  print_row(what, value, unit, fmt::format("{:<17}{}", goal, reached ? "ok" : "MISSED"));
  // A miss is final: later rows that reach their goal do not clear it.
  all_reached_ = all_reached_ && reached;
}

}  // namespace nimbrale::bench
