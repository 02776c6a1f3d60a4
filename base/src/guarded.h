#pragma once

#include <mutex>
#include <utility>

namespace nimbrale {

/// A value that can only be reached with its mutex held.
template <class T>
class Guarded {
 public:
  /// Holds the mutex for as long as it lives.
  template <class U>
  class Access {
   public:
    Access(std::mutex& mutex, U& value) : hold_(mutex), value_(&value) {}

    U& operator*() const { return *value_; }
    U* operator->() const { return value_; }

    /// For waiting on a condition variable.
    std::unique_lock<std::mutex>& hold() { return hold_; }

   private:
    std::unique_lock<std::mutex> hold_;
    U* value_;
  };

  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  [[nodiscard]] Access<T> access() { return {mutex_, value_}; }
  [[nodiscard]] Access<const T> access() const { return {mutex_, value_}; }

  [[nodiscard]] T copy() const { return *access(); }

  /// Replaces the value and gives the former one, which is thus destroyed outside the lock.
  T exchange(T value) { return std::exchange(*access(), std::move(value)); }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace nimbrale
