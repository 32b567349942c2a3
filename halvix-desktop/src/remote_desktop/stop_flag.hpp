#pragma once
// The one stop request of a remote-desktop session: a shared boolean that counts every raise and wakes
// whoever waits for a change. Writers and readers are handles; the flag lives as long as any handle does.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace halvix {

namespace stop_flag_detail {
struct SharedStop;
}

class StopWriter {
 public:
  StopWriter(const StopWriter& other);
  StopWriter& operator=(const StopWriter& other);
  StopWriter(StopWriter&& other) noexcept;
  StopWriter& operator=(StopWriter&& other) noexcept;
  ~StopWriter();

  // Sets the value to true and counts one change, even when it was already true; does nothing once every
  // reader is gone. Safe from any thread.
  void raise() const;

 private:
  friend struct StopFlag;
  explicit StopWriter(std::shared_ptr<stop_flag_detail::SharedStop> shared);
  void drop() noexcept;
  std::shared_ptr<stop_flag_detail::SharedStop> shared_;
};

class StopReader {
 public:
  StopReader(const StopReader& other);
  StopReader& operator=(const StopReader& other);
  StopReader(StopReader&& other) noexcept;
  StopReader& operator=(StopReader&& other) noexcept;
  ~StopReader();

  bool value() const;

  // True when a change was counted that this reader has not waited through yet, or every writer is gone:
  // the condition on which `wait_for_change` returns at once.
  bool change_ready() const;

  // Blocks until a change this reader has not yet waited through was counted (also one counted before the
  // call) or every writer is gone. Returns false in the second case.
  bool wait_for_change();

  enum class WaitResult { changed, writers_gone, timed_out };
  WaitResult wait_for_change_for(std::chrono::nanoseconds limit);

  // Calls `wake` after every raise and when the last writer goes, so a loop that waits on several sources
  // with its own condition variable can include the stop. The registration ends with the returned object.
  class Subscription;
  [[nodiscard]] Subscription subscribe(std::function<void()> wake) const;

 private:
  friend struct StopFlag;
  explicit StopReader(std::shared_ptr<stop_flag_detail::SharedStop> shared);
  void drop() noexcept;
  std::shared_ptr<stop_flag_detail::SharedStop> shared_;
  std::uint64_t seen_changes_ = 0;
};

class StopReader::Subscription {
 public:
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription();

 private:
  friend class StopReader;
  Subscription(std::shared_ptr<stop_flag_detail::SharedStop> shared, std::uint64_t id);
  void cancel() noexcept;
  std::shared_ptr<stop_flag_detail::SharedStop> shared_;
  std::uint64_t id_ = 0;
};

// A new flag, false, with its first writer and first reader.
struct StopFlag {
  StopWriter writer;
  StopReader reader;
  static StopFlag create();
};

}  // namespace halvix
