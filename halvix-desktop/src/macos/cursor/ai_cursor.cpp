#include "macos/cursor/ai_cursor.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

#include "macos/cursor/ai_cursor_overlay.hpp"
#include "macos/cursor/ai_cursor_switch.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

using plat::Point;
using std::chrono::milliseconds;

constexpr int kGlideFrames = 8;
constexpr milliseconds kGlideFrameTime{16};
constexpr int kTrailFrames = 8;
constexpr int kPulseFrames = 10;
constexpr milliseconds kTrailPulseFrameTime{35};
constexpr milliseconds kHideAfter{2800};
constexpr milliseconds kTrailShownFor{245};
// With no earlier target the cursor enters from above left.
constexpr double kEntryDx = 70;
constexpr double kEntryDy = 50;
constexpr double kStillDistance = 0.01;

struct LastGlide {
  double ux, uy;
  std::uint64_t visibility;
  std::chrono::nanoseconds ended;  // monotonic
};

std::mutex last_target_mutex;
std::optional<Point> last_target;
std::mutex last_glide_mutex;
std::optional<LastGlide> last_glide;

plat::Clock& clock() { return plat::current().clock(); }

bool generations_are(std::uint64_t visibility, std::uint64_t motion) {
  return ai_cursor_visibility_generation().load(std::memory_order_acquire) == visibility &&
         ai_cursor_motion_generation().load(std::memory_order_acquire) == motion;
}

// Threads that cannot be started simply show less.
template <typename Body>
void run_detached(Body body) {
  try {
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
  }
}

void trail_after_glide(Point target, double ux, double uy, std::uint64_t visibility, std::uint64_t motion) {
  clock().sleep_for(kTrailPulseFrameTime);
  for (std::uint32_t k = 1; k <= kTrailFrames; ++k) {
    if (!generations_are(visibility, motion)) return;
    AiCursorFrame frame{target.x, target.y, {ux, uy, k == kTrailFrames ? 0 : k, 0, k}, visibility, motion};
    post_ai_cursor_frame(frame);
    if (k < kTrailFrames) clock().sleep_for(kTrailPulseFrameTime);
  }
}

void hide_later(std::uint64_t visibility) {
  clock().sleep_for(kHideAfter);
  if (ai_cursor_visibility_generation().load(std::memory_order_acquire) != visibility) return;
  post_hide_ai_cursor(visibility);
  std::lock_guard lock(last_target_mutex);
  last_target.reset();
}

void pulse(Point at, std::optional<LastGlide> glide, std::uint64_t visibility, std::uint64_t motion) {
  for (std::uint32_t i = 1; i <= kPulseFrames; ++i) {
    if (!generations_are(visibility, motion)) return;
    AiCursorFrame frame{at.x, at.y, {0, 0, 0, i == kPulseFrames ? 0 : i, 8}, visibility, motion};
    if (glide) {
      const auto since = std::chrono::duration_cast<milliseconds>(clock().monotonic_now() - glide->ended);
      const auto elapsed = static_cast<std::uint64_t>(std::max<std::int64_t>(since.count(), 0));
      frame.look.ux = glide->ux;
      frame.look.uy = glide->uy;
      frame.look.phase = elapsed < static_cast<std::uint64_t>(kTrailShownFor.count()) ? i : 0;
      frame.look.fade = static_cast<std::uint32_t>(std::min<std::uint64_t>(elapsed / 35, 7) + 1);
    }
    post_ai_cursor_frame(frame);
    clock().sleep_for(kTrailPulseFrameTime);
  }
}

}  // namespace

void animate_ai_cursor(double x, double y) {
  if (!ai_cursor_enabled() || !std::isfinite(x) || !std::isfinite(y)) return;
  const std::uint64_t visibility = ai_cursor_visibility_generation().fetch_add(1, std::memory_order_acq_rel) + 1;
  const std::uint64_t motion = ai_cursor_motion_generation().fetch_add(1, std::memory_order_acq_rel) + 1;

  Point start{x - kEntryDx, y - kEntryDy};
  {
    std::lock_guard lock(last_target_mutex);
    if (last_target) start = *last_target;
    last_target = Point{x, y};
  }
  const double dx = x - start.x, dy = y - start.y;
  const double distance = std::hypot(dx, dy);
  const bool moves = distance > kStillDistance;
  const double ux = moves ? dx / distance : 0, uy = moves ? dy / distance : 0;

  for (int i = 1; i <= kGlideFrames; ++i) {
    const double rest = 1 - static_cast<double>(i) / kGlideFrames;
    const double eased = 1 - rest * rest * rest;
    AiCursorFrame frame{start.x + dx * eased, start.y + dy * eased,
                        {ux, uy, moves ? static_cast<std::uint32_t>(i) : 0, 0, 0}, visibility, std::nullopt};
    post_ai_cursor_frame(frame);
    clock().sleep_for(kGlideFrameTime);
  }

  if (moves && ai_cursor_visibility_generation().load(std::memory_order_acquire) == visibility) {
    {
      std::lock_guard lock(last_glide_mutex);
      last_glide = LastGlide{ux, uy, visibility, clock().monotonic_now()};
    }
    run_detached([=] { trail_after_glide({x, y}, ux, uy, visibility, motion); });
  }
  run_detached([visibility] { hide_later(visibility); });
}

void move_ai_cursor(double x, double y) {
  if (!ai_cursor_enabled() || !std::isfinite(x) || !std::isfinite(y)) return;
  const std::uint64_t visibility = ai_cursor_visibility_generation().load(std::memory_order_acquire);
  const std::uint64_t motion = ai_cursor_motion_generation().fetch_add(1, std::memory_order_acq_rel) + 1;
  std::optional<LastGlide> glide;
  {
    std::lock_guard lock(last_glide_mutex);
    if (last_glide && last_glide->visibility == visibility) glide = last_glide;
  }
  run_detached([=] { pulse({x, y}, glide, visibility, motion); });
}

}  // namespace halvix
