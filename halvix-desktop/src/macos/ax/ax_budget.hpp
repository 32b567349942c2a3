// Bounds on every accessibility exchange: no message waits longer than 0.2 s, and one observation or action
// runs under a per-thread deadline of 4 s. A slow or hung application therefore costs bounded time and is
// reported as AX_BUDGET_EXCEEDED, never waited out.
#pragma once

#include <chrono>
#include <optional>

#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// An instant on the platform's uptime clock.
using AxDeadline = std::optional<std::chrono::nanoseconds>;

inline constexpr std::chrono::seconds kAxBudget{4};
inline constexpr float kAxMessageTimeoutSeconds = 0.2f;

// Sets the calling thread's deadline to now + 4 s unless an earlier one is in force; returns the deadline it
// found, which the caller restores when its work ends (AxBudgetScope does both).
AxDeadline begin_ax_budget();
void restore_ax_budget(AxDeadline previous);
// The calling thread's deadline (absent when no scope is open).
AxDeadline current_ax_deadline();

// Opens a budget scope for its lifetime; nested scopes can shorten the budget, never extend it.
class AxBudgetScope {
 public:
  AxBudgetScope() : previous_(begin_ax_budget()) {}
  ~AxBudgetScope() { restore_ax_budget(previous_); }
  AxBudgetScope(const AxBudgetScope&) = delete;
  AxBudgetScope& operator=(const AxBudgetScope&) = delete;

 private:
  AxDeadline previous_;
};

// The messaging time-out in seconds that a thread with this deadline may still spend on one message at
// `now`: 0.2 s without a deadline, else the smaller of what remains and 0.2 s; AX_BUDGET_EXCEEDED once
// nothing remains.
Expected<float, ToolError> ax_messaging_timeout(const AxDeadline& deadline, std::chrono::nanoseconds now);

// Installs the messaging time-out on the element before a message is sent to it.
ToolFailure check_ax_budget(const plat::AxElement& element);

ToolError ax_budget_exceeded();

}  // namespace halvix
