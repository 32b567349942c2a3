#include "macos/focus/focus_guard.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "macos/focus/frontmost.hpp"
#include "macos/process/process_identity.hpp"
#include "platform/platform.hpp"
#include "protocol/router_steps.hpp"

namespace halvix {
namespace {

constexpr std::uint64_t kMinDurationMs = 1000;
constexpr std::uint64_t kMaxDurationMs = 60000;
constexpr std::uint64_t kDefaultDurationMs = 20000;
constexpr auto kPoll = std::chrono::milliseconds(40);
// A process that started at most this long before the request counts as launched by the agent.
constexpr unsigned __int128 kLaunchSlackMicros = 2'000'000;

std::atomic<std::uint64_t> focus_guard_generation{0};

struct FocusGuard {
  std::chrono::milliseconds duration;
  unsigned __int128 start_micros;
  std::int32_t guarded_pid;
  std::string guarded_start;
  std::uint64_t generation;
  std::int32_t own_pid;
};

Json refusal(const char* reason) { return Json::object({{"guarding", false}, {"reason", reason}}); }

void focus_guard_thread(FocusGuard guard) {
  plat::Clock& clock = plat::current().clock();
  const auto deadline = clock.monotonic_now() + guard.duration;
  while (clock.monotonic_now() < deadline &&
         focus_guard_generation.load(std::memory_order_acquire) == guard.generation) {
    clock.sleep_for(kPoll);
    const auto front = frontmost_application_pid();
    if (!front || *front == guard.own_pid || *front == guard.guarded_pid) continue;
    auto start = read_process_start(*front);
    if (!start) continue;
    const auto started = read_start_token_number(*start);
    if (started && *started + kLaunchSlackMicros >= guard.start_micros) {
      reactivate_application(guard.guarded_pid, guard.guarded_start);
      continue;
    }
    // The user brought an application that was already running to the front: follow the user.
    guard.guarded_pid = *front;
    guard.guarded_start = std::move(*start);
  }
}

}  // namespace

std::optional<unsigned __int128> read_start_token_number(std::string_view token) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  unsigned __int128 value = 0;
  constexpr unsigned __int128 kLimit = ~static_cast<unsigned __int128>(0);
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    const unsigned digit = static_cast<unsigned>(c - '0');
    if (value > (kLimit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

Json start_focus_guard(std::uint64_t duration_ms) {
  const std::uint64_t clamped = std::clamp(duration_ms, kMinDurationMs, kMaxDurationMs);
  plat::Platform& platform = plat::current();
  const std::int32_t own_pid = platform.processes().own_pid();
  const auto front = frontmost_application_pid();
  if (!front || *front == own_pid) return refusal("NO_FRONT_APP");
  auto start = read_process_start(*front);
  if (!start) return refusal("FRONT_APP_UNVERIFIED");

  const std::uint64_t generation = focus_guard_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
  const auto wall = platform.clock().wall_now();
  const unsigned __int128 start_micros =
      wall.count() < 0 ? 0 : static_cast<unsigned __int128>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count());
  FocusGuard guard{std::chrono::milliseconds(clamped), start_micros, *front, std::move(*start), generation, own_pid};
  try {
    std::thread(focus_guard_thread, std::move(guard)).detach();
  } catch (const std::system_error&) {
    // Without its thread the guard cannot act; the caller learns nothing more from the answer.
  }
  return Json::object({{"guarding", true}, {"durationMs", clamped}});
}

ToolResult route_focus_guard(ServiceState&, const Json& params) {
  const Json* requested = params.find("durationMs");
  const auto duration = requested ? requested->non_negative_integer() : std::nullopt;
  return start_focus_guard(duration.value_or(kDefaultDurationMs));
}

}  // namespace halvix
