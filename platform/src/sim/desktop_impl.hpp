#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "ax_timeouts.hpp"
#include "event_log.hpp"
#include "facades.hpp"
#include "state.hpp"
#include "notice_delivery.hpp"

namespace plat::sim {

struct Desktop::Impl {
  Impl(State initial, std::shared_ptr<Clock> clock, const std::string& log_path, std::string screens_dir);

  // Locks the state and first applies every timed change that is due.
  std::unique_lock<std::mutex> enter();
  // Appends {"t": virtual ms since load, "host": own pid, "kind": kind, ...fields}. Call with the lock held.
  void log(const char* kind, nlohmann::json fields = nlohmann::json::object());
  // Virtual milliseconds since the desktop was loaded.
  double elapsed_ms() const;

  std::mutex mutex;
  State state;
  std::shared_ptr<Clock> clock;
  std::chrono::nanoseconds origin;
  EventLog event_log;
  std::string screens_dir;      // empty: no screens written
  std::uint64_t log_entries = 0;  // entries logged by this desktop, numbering the screens
  std::int32_t own_pid;
  std::uint64_t ax_messages = 0;  // accessibility messages sent (time-out settings excluded)
  AxTimeouts ax_timeouts;

  SimPermissions permissions{*this};
  SimDisplays displays{*this};
  SimProcessTable processes{*this};
  SimWorkspace workspace{*this};
  SimWindowServer window_server{*this};
  SimAccessibility accessibility{*this};
  SimEvents events{*this};
  SimPasteboard pasteboard{*this};
  SimScreenCapture screen_capture{*this};
  SimWindowStreams window_streams{*this};
  SimAppObject app{*this};
  SimNotifier notifier{*this};
  // Last, so that its thread ends before anything it uses goes.
  NoticeDelivery notices{*this};
};

}  // namespace plat::sim
