/*
 * Runs one named benchmark against an office, which brings together local files, an engine and a
 * development server, and compares the figures with limits on a scorecard. Each benchmark prepares
 * its files, measures the work through the helpers of measure.h and throws when the work was not
 * done. Several limits are multiples of a reference taken on the same machine, such as a find or
 * one pass. The exit status is 0 when the limits are met, 1 when one is missed and 2 when an
 * exception ends the run.
 */
#include <fmt/core.h>

#include <atomic>
#include <ctime>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include "bench/src/measure.h"
#include "bench/src/office.h"
#include "core/src/backend/account_store.h"
#include "core/src/backend/backend.h"
#include "engine/src/scan/local_file.h"
#include "engine/src/service/loop.h"
#include "engine/src/sync/verify_pass.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/testing/scoped_env.h"
#include "tests/support/expect.h"

namespace nimbrale::bench {
namespace {

// A figure means nothing unless the work was done.
void require(bool done, const char* work) {
  if (!done) throw std::runtime_error(fmt::format("did not {}", work));
}

/// Gives the time of a pass.
double measure_unchanged(Scorecard& card, Office& office, int count, double mib_limit) {
  Scorecard::section(fmt::format("Pass over {} unchanged files", count));
  office.pretend_sent(count);
  office.sync();
  // The count of requests starts here: it covers the pass run for the memory peak and the five
  // timed ones, which together may send nothing.
  office.server.clear_requests();

  const auto pass = [&] {
    require(std::cmp_equal(office.sync().unchanged, count), "see all files");
  };
  card.at_most("resident memory", peak_resident_mib_of(pass), mib_limit, "MiB");
  const double seconds = best_seconds_of(pass);
  card.at_most("requests", static_cast<double>(office.server.requests().size()), 0, "");
  return seconds;
}

void measure_idle_backend(Scorecard& card, Office& office) {
  Scorecard::section("Backend at rest on the same index");
  // Declared before the backend and so destroyed after it: the variable stays set for the
  // backend's whole life.
  const platform::test::ScopedEnv key_folder("XDG_DATA_HOME", office.data.path().bytes());
  must(AccountStore(Kind::Serveur, office.data.path()).save(office.account()));
  // Taken before the backend exists, so that a success later than this cannot be one left in the
  // index by the earlier passes.
  const std::int64_t started = system_clock().now_unix_secs();
  Backend backend(office.data.path(), "PC", office.server.url(), Kind::Serveur, system_clock());
  backend.start_engine();
  backend.start_watchdog();
  require(eventually([&] {
            const UiState state = backend.state();
            return state.overall.level == "ok" && state.folders.at(0).last_success_at > started;
          }),
          "come to rest");

  constexpr int kRequests = 200;
  const double asking = seconds_of([&] {
    for (int n = 0; n < kRequests; ++n) must(backend.handle(Request::State{}));
  });
  // The average in milliseconds: 0.4 s for the 200 requests would give 2 ms.
  card.at_most("state request", 1000 * asking / kRequests, 5, "ms");

  // std::clock counts the processor time of the whole process. This thread sleeps meanwhile, so
  // the time is that of the other threads; 0.15 s over 30 s would be just the 0.5 % allowed.
  const std::clock_t before = std::clock();
  const double idling = seconds_of([] { std::this_thread::sleep_for(std::chrono::seconds(30)); });
  const double busy = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
  card.at_most("share of one core", 100 * busy / idling, 0.5, "%");
  backend.shut_down();
}

void unchanged(Scorecard& card) {
  Office small;
  const double small_time = measure_unchanged(card, small, 100'000, 60);
  // Printing the size and the modification time makes find look up each file's metadata, a fair
  // yardstick for a pass that finds nothing to do.
  const double find_time = best_seconds_of(
      [&] { run_command(fmt::format("find '{}' -printf '%s%T@'", small.files.path().bytes())); });
  Scorecard::reference("find -printf", find_time, "s");
  card.at_most("time", small_time, 1.25 * find_time, "s");

  Office large;
  // Ten times the files may take twelve times as long, which leaves a fifth above linear growth.
  card.at_most("time", measure_unchanged(card, large, 1'000'000, 500), 12 * small_time, "s");
  measure_idle_backend(card, large);
}

void first_copy(Scorecard& card) {
  constexpr int kFiles = 2000;
  // The added one stands for a last folder that is only partly filled; when the division is exact,
  // it merely loosens the limit by one request.
  constexpr int kFolders = kFiles / Office::kFilesPerFolder + 1;
  Scorecard::section(fmt::format("First copy of {} small files in {} folders", kFiles, kFolders));
  Office office;
  for (int n = 0; n < kFiles; ++n) office.files.write(Office::file(n), std::string(4096, 'x'));

  const double seconds = seconds_of(
      [&] { require(must(verify_pass(office.pass(), 0)).sync.uploaded == kFiles, "send all"); });

  const auto requests = office.server.requests();
  std::set<int> connections;
  for (const devserver::Request& request : requests) connections.insert(request.connection);
  Scorecard::reference("time", seconds, "s");
  // Allows two requests for each file, one for each folder and ten for the rest: 4010 plus the
  // folders.
  card.at_most("requests", static_cast<double>(requests.size()), 2 * kFiles + kFolders + 10, "");
  // A single number in the set means that the same connection served the whole copy.
  card.at_most("connections", static_cast<double>(connections.size()), 1, "");
}

void large_file(Scorecard& card) {
  constexpr int kMebibytes = 2048;
  Scorecard::section("One file of 2 GiB");
  Office office;
  const platform::Path path = office.files.at("archive.bin");
  platform::File file = must(platform::File::create(path));
  for (int n = 0; n < kMebibytes; ++n) must(file.write_all(std::string(1 << 20, 'x')));
  // Done before the timing, so that writing the file back does not compete with the hashing.
  must(file.flush_to_disk());

  // Turns the best time into a speed: 4 s for the 2048 MiB would be 512 MiB/s.
  const auto speed = [](const auto& hashing) { return kMebibytes / best_seconds_of(hashing); };
  const double openssl =
      speed([&] { run_command(fmt::format("openssl dgst -sha256 '{}'", path.bytes())); });
  Scorecard::reference("openssl dgst -sha256", openssl, "MiB/s");
  card.at_least("hashing", speed([&] { must(hash_file(path)); }), 0.9 * openssl, "MiB/s");

  // Subtracts what was resident beforehand, so that the limit applies to the work alone. With 16
  // MiB for a file of 2048 MiB, the content has to pass through in pieces.
  const auto growth = [](const std::function<void()>& work) {
    const double before = resident_mib();
    return peak_resident_mib_of(work) - before;
  };
  card.at_most("memory growth, sending",
               growth([&] { require(office.sync().uploaded == 1, "send the file"); }), 16, "MiB");
  // The restore must start without a local copy.
  office.files.remove("archive.bin");
  card.at_most("memory growth, restoring",
               growth([&] { must(office.engine.restore(office.folder, "archive.bin", {})); }), 16,
               "MiB");
}

// Times the one sync that carries the deletions to the server; the preparation stays outside.
// `count` must be a multiple of five for the expected number in the trash to be exact.
double seconds_to_delete_two_fifths_of(int count) {
  Office office(false);
  office.pretend_sent(count);
  const devserver::Device cloud = office.server.device();
  for (int n = 0; n < count; ++n) {
    cloud.put(join_rel(office.folder.remote_path, Office::file(n)), "");
    // Takes files 1, 3, 6, 8, 11 and so on: two in five and never two neighbours, so the deletions
    // do not form runs.
    if (n % 5 == 1 || n % 5 == 3) office.files.remove(Office::file(n));
  }
  const double seconds = seconds_of([&] { office.sync(); });
  require(std::cmp_equal(cloud.trash().size(), count / 5 * 2), "delete all");
  return seconds;
}

void deletions(Scorecard& card) {
  Scorecard::section("Scattered deletions");
  const double few = seconds_to_delete_two_fifths_of(25'000);
  Scorecard::reference("10000 out of 25000", few, "s");
  // Four times the files may take five times as long; a cost that grew with the square would take
  // sixteen times.
  card.at_most("40000 out of 100000", seconds_to_delete_two_fifths_of(100'000), 5 * few, "s");
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Includes the threads that run beside `work`, which lets a caller pass a mere sleep to measure
// the others.
double cpu_seconds_of(const std::function<void()>& work) {
  const double before = cpu_seconds();
  work();
  return cpu_seconds() - before;
}

/// Keeps `living` files in `cache/` that each last about half a second, as a program's
/// temporary files do, for as long as it runs.
class Churn {
 public:
  Churn(const TempDir& files, int living) : files_(files), living_(living) {
    thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
  }

 private:
  void run(const std::stop_token& stop) {
    // With 20 living files the pause is 25 ms, and a file is removed 20 pauses after it was
    // written, about 500 ms. `living` must lie between 1 and 500: zero would divide by zero, and
    // more than 500 would leave no pause.
    const auto pause = std::chrono::milliseconds(500 / living_);
    std::deque<std::string> present;
    for (int n = 0; !stop.stop_requested(); ++n) {
      present.push_back(fmt::format("cache/vignette {:06}.jpg", n));
      files_.write(present.back(), std::string(1024, 'c'));
      // Begins to remove once there is one file too many, so the first files build up the stock
      // and each later one replaces the oldest.
      if (std::cmp_greater(present.size(), living_)) {
        files_.remove(present.front());
        present.pop_front();
      }
      std::this_thread::sleep_for(pause);
    }
  }

  // A reference, so the folder must outlive this object.
  const TempDir& files_;
  int living_;
  // Last member, hence destroyed first: its destructor requests the stop and joins while the
  // members that the thread reads still exist.
  std::jthread thread_;
};

// The engine as it runs, on the real clock and the real watcher.
void churn(Scorecard& card) {
  constexpr int kSafe = 100'000;
  constexpr int kLiving = 20;
  Scorecard::section(
      fmt::format("A minute of {} short-lived files beside {} safe ones", kLiving, kSafe));
  Office office(false);
  office.pretend_sent(kSafe);
  office.files.mkdir("cache");
  office.sync();
  // The sync before this one has already dealt with the new folder, so this is the cost of a pass
  // with nothing new.
  const double one_pass = cpu_seconds_of([&] { office.sync(); });
  Scorecard::reference("CPU of one pass", one_pass, "s");

  // Counted in the observer and read by this thread, hence atomic.
  std::atomic<int> passes = 0;
  EngineControl control;
  const EngineObserver count = [&](const EngineEvent& event) {
    if (std::holds_alternative<EngineEvent::SyncFinished>(event.what) ||
        std::holds_alternative<EngineEvent::VerifyFinished>(event.what)) {
      ++passes;
    }
  };
  std::jthread engine([&] { run_engine(office.engine, {}, control, count); });
  // Waits for the engine's first pass, so that its start does not count towards the minute.
  require(eventually([&] { return passes > 0; }), "come to rest");

  double cpu = 0;
  int during = 0;
  {
    // The inner scope ends the churn, and joins its thread, before the engine is told to stop.
    const Churn churning(office.files, kLiving);
    const int before = passes;
    cpu = cpu_seconds_of([] { std::this_thread::sleep_for(std::chrono::minutes(1)); });
    during = passes - before;
  }
  // Must come before the join: the engine's lambda takes no stop token, so the jthread could not
  // end it by itself.
  control.stop();
  engine.join();

  // The longest wait of changes that never settle is 30 s.
  card.at_most("passes in the minute", during, 3, "");
  // Three passes and one second for everything else, which includes the churn's own writes since
  // they happen in this process. A pass of 0.4 s would give a limit of 2.2 s.
  card.at_most("CPU in the minute", cpu, 3 * one_pass + 1, "s");
  Scorecard::reference("copies into the trash bin",
                       static_cast<double>(office.server.device().trash().size()), "");
  // Without this, an engine that noticed nothing would meet both limits.
  require(during > 0, "see the files come and go");
}

/// The system's time, which the bench moves ahead a day at a time.
class HurriedClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t now_unix_secs() const override {
    // The offset is atomic because the backend's threads may read the time while the bench moves
    // it.
    return system_clock().now_unix_secs() + ahead_.load();
  }
  [[nodiscard]] Instant monotonic() const override {
    // Moves by the same amount as the calendar time, so that intervals measured on either clock
    // agree. The offset only grows, so this never goes backwards.
    return system_clock().monotonic() + std::chrono::seconds(ahead_.load());
  }
  void sleep_for(Duration duration, std::stop_token stop) override {
    // Sleeps for real time: skipping a day neither shortens a sleep nor wakes the sleeper.
    system_clock().sleep_for(duration, std::move(stop));
  }
  void skip_a_day() { ahead_ += 86'400; }

 private:
  std::atomic<std::int64_t> ahead_ = 0;
};

// Months of the service, compressed: each cycle is a day of files that come and go, two restores
// and a daily check, through the backend as the window asks for them.
void month(Scorecard& card) {
  constexpr int kFiles = 500;
  constexpr int kCycles = 160;
  constexpr int kTemporary = 5;
  Scorecard::section(fmt::format("{} compressed days over {} files", kCycles, kFiles));
  Office office(false);
  for (int n = 0; n < kFiles; ++n) office.files.write(Office::file(n), std::string(512, 'x'));
  require(office.sync().uploaded == kFiles, "send all");
  const devserver::Device cloud = office.server.device();
  const std::string remote_day = join_rel(office.folder.remote_path, "Journée");

  const platform::test::ScopedEnv key_folder("XDG_DATA_HOME", office.data.path().bytes());
  must(AccountStore(Kind::Serveur, office.data.path()).save(office.account()));
  HurriedClock clock;
  Backend backend(office.data.path(), "PC", office.server.url(), Kind::Serveur, clock);
  backend.start_engine();
  backend.start_watchdog();
  const auto until = [](const std::function<bool()>& condition, const char* work) {
    require(eventually(condition, std::chrono::minutes(2)), work);
  };
  const auto day = [&](int cycle) {
    for (int n = 0; n < kTemporary; ++n) {
      office.files.write(fmt::format("Journée/jour {} fichier {}.txt", cycle, n), "provisoire");
    }
    must(backend.handle(Request::SyncNow{}));
    // The files must have reached the server before they are removed, or the day could pass
    // without a single upload or deletion.
    until([&] { return cloud.snapshot(remote_day).size() == kTemporary; }, "send the day's files");
    office.files.remove("Journée");
    must(backend.handle(Request::SyncNow{}));
    until([&] { return !cloud.exists(remote_day); }, "delete the day's files");
    // Picks two files that differ on every day: day 0 takes 0 and 3, day 100 takes 100 and 203.
    // They could only meet if 6 × cycle + 3, an odd number, were a multiple of 500.
    for (const int n : {cycle % kFiles, (7 * cycle + 3) % kFiles}) {
      office.files.remove(Office::file(n));
      must(backend.handle(Request::Restore{office.folder.id, Office::file(n), std::nullopt}));
    }
    clock.skip_a_day();
    // Read after the skip, so that only a check made on the new day satisfies the wait.
    const std::int64_t today = clock.now_unix_secs();
    until([&] { return backend.state().folders.at(0).last_verify_at >= today; }, "check");
    // Keeps the deleted files of past days from piling up in the trash.
    cloud.empty_trash();
  };

  // Entry 0 is the state before the first day and entry n the state after day n, 161 in all.
  std::vector<double> heap{heap_in_use_mib()};
  std::vector<double> resident{resident_mib()};
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    day(cycle);
    heap.push_back(heap_in_use_mib());
    resident.push_back(resident_mib());
  }
  backend.shut_down();
  // Caches fill in the first weeks; what still grows in the last ones would grow for ever.
  constexpr int kQuarter = kCycles / 4;
  // The average growth over 40 days. The last quarter runs from entry 120 to entry 160, the final
  // one; 0.02 MiB more over it would be about 0.5 KiB a day.
  const auto per_day_kib = [](const std::vector<double>& mib, int from) {
    return (mib[from + kQuarter] - mib[from]) * 1024 / kQuarter;
  };
  Scorecard::reference("resident memory, first day", resident[1], "MiB");
  Scorecard::reference("resident memory, last day", resident.back(), "MiB");
  Scorecard::reference("resident, a day, last quarter", per_day_kib(resident, 3 * kQuarter), "KiB");
  Scorecard::reference("heap, a day, first quarter", per_day_kib(heap, 0), "KiB");
  // The one figure here that is judged. Resident memory also depends on the pages that the
  // allocator keeps, so it serves as a reference.
  card.at_most("heap, a day, last quarter", per_day_kib(heap, 3 * kQuarter), 1, "KiB");
}

int run(const std::vector<std::string>& arguments) {
  const std::map<std::string, void (*)(Scorecard&)> benchmarks{
      {"unchanged", unchanged}, {"first-copy", first_copy}, {"large-file", large_file},
      {"deletions", deletions}, {"churn", churn},           {"month", month}};
  // One to a process, so that the memory that one leaves behind is not counted against the next.
  if (arguments.size() != 1 || !benchmarks.contains(arguments[0])) {
    throw std::runtime_error(
        "name one of: unchanged, first-copy, large-file, deletions, churn, month");
  }
  Scorecard card;
  // Looked up with at(), which cannot fail after the check above.
  benchmarks.at(arguments[0])(card);
  return card.all_reached() ? 0 : 1;
}

}  // namespace
}  // namespace nimbrale::bench

int main() {
  try {
    return nimbrale::bench::run(nimbrale::platform::command_line_arguments());
  } catch (const std::exception& fault) {
    std::fprintf(stderr, "nimbrale-bench: %s\n", fault.what());
    // Kept apart from 1, so that a run that broke off is not taken for a missed limit.
    return 2;
  }
}
