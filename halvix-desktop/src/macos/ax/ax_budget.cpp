#include "macos/ax/ax_budget.hpp"

#include <algorithm>

#include "platform/platform.hpp"

namespace halvix {
namespace {

thread_local AxDeadline ax_deadline;

std::chrono::nanoseconds uptime_now() { return plat::current().clock().uptime(); }

}  // namespace

ToolError ax_budget_exceeded() { return {code::AX_BUDGET_EXCEEDED, "AX observation/check budget exhausted"}; }

AxDeadline begin_ax_budget() {
  const AxDeadline previous = ax_deadline;
  const auto fresh = uptime_now() + std::chrono::duration_cast<std::chrono::nanoseconds>(kAxBudget);
  if (!previous || fresh < *previous) ax_deadline = fresh;
  return previous;
}

void restore_ax_budget(AxDeadline previous) { ax_deadline = previous; }

AxDeadline current_ax_deadline() { return ax_deadline; }

Expected<float, ToolError> ax_messaging_timeout(const AxDeadline& deadline, std::chrono::nanoseconds now) {
  if (!deadline) return kAxMessageTimeoutSeconds;
  const auto remaining = *deadline - now;
  if (remaining <= std::chrono::nanoseconds::zero()) return unexpected(ax_budget_exceeded());
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(remaining);
  const float seconds =
      static_cast<float>(whole.count()) + static_cast<float>((remaining - whole).count()) / 1e9f;
  if (!(seconds > 0.0f)) return unexpected(ax_budget_exceeded());
  return std::min(seconds, kAxMessageTimeoutSeconds);
}

ToolFailure check_ax_budget(const plat::AxElement& element) {
  auto timeout = ax_messaging_timeout(ax_deadline, uptime_now());
  if (!timeout) return std::move(timeout).error();
  if (plat::current().accessibility().set_messaging_timeout(element, *timeout) != plat::ax_error::kSuccess) {
    return ToolError{code::AX_TIMEOUT_UNAVAILABLE, "Cannot install bounded AX messaging timeout"};
  }
  return std::nullopt;
}

}  // namespace halvix
