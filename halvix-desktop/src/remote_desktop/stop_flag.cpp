#include "remote_desktop/stop_flag.hpp"

#include <condition_variable>
#include <map>
#include <mutex>

namespace halvix {

namespace stop_flag_detail {
struct SharedStop {
  std::mutex mutex;
  std::condition_variable changed;
  bool value = false;
  std::uint64_t changes = 0;
  std::size_t writers = 0;
  std::size_t readers = 0;
  // Subscribers have their own mutex, held while they are called, so that once a subscription is cancelled
  // its callback is guaranteed not to run any more.
  std::mutex subscribers_mutex;
  std::uint64_t next_subscription = 1;
  std::map<std::uint64_t, std::function<void()>> subscribers;

  // Wakes waiters and subscribers; called after the state changed, without `mutex` held.
  void notify() {
    changed.notify_all();
    std::lock_guard lock(subscribers_mutex);
    for (const auto& [id, wake] : subscribers) wake();
  }
};
}  // namespace stop_flag_detail

using stop_flag_detail::SharedStop;

StopFlag StopFlag::create() {
  auto shared = std::make_shared<SharedStop>();
  return StopFlag{StopWriter(shared), StopReader(shared)};
}

// --- writer ---

StopWriter::StopWriter(std::shared_ptr<SharedStop> shared) : shared_(std::move(shared)) {
  std::lock_guard lock(shared_->mutex);
  ++shared_->writers;
}

StopWriter::StopWriter(const StopWriter& other) : StopWriter(other.shared_) {}

StopWriter& StopWriter::operator=(const StopWriter& other) {
  if (this != &other) {
    StopWriter copy(other);
    *this = std::move(copy);
  }
  return *this;
}

StopWriter::StopWriter(StopWriter&& other) noexcept : shared_(std::move(other.shared_)) {}

StopWriter& StopWriter::operator=(StopWriter&& other) noexcept {
  if (this != &other) {
    drop();
    shared_ = std::move(other.shared_);
  }
  return *this;
}

StopWriter::~StopWriter() { drop(); }

void StopWriter::drop() noexcept {
  if (!shared_) return;
  bool last = false;
  {
    std::lock_guard lock(shared_->mutex);
    last = --shared_->writers == 0;
  }
  if (last) shared_->notify();
  shared_.reset();
}

void StopWriter::raise() const {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->readers == 0) return;
    shared_->value = true;
    ++shared_->changes;
  }
  shared_->notify();
}

// --- reader ---

StopReader::StopReader(std::shared_ptr<SharedStop> shared) : shared_(std::move(shared)) {
  std::lock_guard lock(shared_->mutex);
  ++shared_->readers;
  seen_changes_ = shared_->changes;
}

StopReader::StopReader(const StopReader& other) : shared_(other.shared_), seen_changes_(other.seen_changes_) {
  if (!shared_) return;
  std::lock_guard lock(shared_->mutex);
  ++shared_->readers;
}

StopReader& StopReader::operator=(const StopReader& other) {
  if (this != &other) {
    StopReader copy(other);
    *this = std::move(copy);
  }
  return *this;
}

StopReader::StopReader(StopReader&& other) noexcept
    : shared_(std::move(other.shared_)), seen_changes_(other.seen_changes_) {}

StopReader& StopReader::operator=(StopReader&& other) noexcept {
  if (this != &other) {
    drop();
    shared_ = std::move(other.shared_);
    seen_changes_ = other.seen_changes_;
  }
  return *this;
}

StopReader::~StopReader() { drop(); }

void StopReader::drop() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    --shared_->readers;
  }
  shared_.reset();
}

bool StopReader::value() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->value;
}

bool StopReader::change_ready() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->changes != seen_changes_ || shared_->writers == 0;
}

bool StopReader::wait_for_change() {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [&] { return shared_->changes != seen_changes_ || shared_->writers == 0; });
  if (shared_->changes == seen_changes_) return false;
  seen_changes_ = shared_->changes;
  return true;
}

StopReader::WaitResult StopReader::wait_for_change_for(std::chrono::nanoseconds limit) {
  std::unique_lock lock(shared_->mutex);
  const bool ready = shared_->changed.wait_for(
      lock, limit, [&] { return shared_->changes != seen_changes_ || shared_->writers == 0; });
  if (!ready) return WaitResult::timed_out;
  if (shared_->changes == seen_changes_) return WaitResult::writers_gone;
  seen_changes_ = shared_->changes;
  return WaitResult::changed;
}

StopReader::Subscription StopReader::subscribe(std::function<void()> wake) const {
  std::lock_guard lock(shared_->subscribers_mutex);
  const auto id = shared_->next_subscription++;
  shared_->subscribers.emplace(id, std::move(wake));
  return Subscription(shared_, id);
}

// --- subscription ---

StopReader::Subscription::Subscription(std::shared_ptr<SharedStop> shared, std::uint64_t id)
    : shared_(std::move(shared)), id_(id) {}

StopReader::Subscription::Subscription(Subscription&& other) noexcept
    : shared_(std::move(other.shared_)), id_(other.id_) {}

StopReader::Subscription& StopReader::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    shared_ = std::move(other.shared_);
    id_ = other.id_;
  }
  return *this;
}

StopReader::Subscription::~Subscription() { cancel(); }

void StopReader::Subscription::cancel() noexcept {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->subscribers_mutex);
    shared_->subscribers.erase(id_);
  }
  shared_.reset();
}

}  // namespace halvix
