#include "macos/pointer/pointer_actions.hpp"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "macos/cursor/ai_cursor.hpp"
#include "macos/pointer/foreign_overlay.hpp"
#include "macos/pointer/pointer_events.hpp"
#include "macos/pointer/window_point.hpp"
#include "platform/platform.hpp"

namespace halvix {

namespace {

using plat::MouseButton;
using plat::MouseEventType;
using namespace std::chrono_literals;

constexpr int kDragSteps = 10;
constexpr auto kDragStepPause = 12ms;
constexpr std::int64_t kMaxScrollLines = 50;

// An integer from 1 to 3 is used; anything that is not a JSON integer below 2^63 counts as one click.
Expected<std::int64_t, ToolError> read_clicks(const Json& params) {
  const Json* clicks = params.find("clicks");
  if (!clicks || !clicks->is_integer()) return std::int64_t{1};
  if (const auto at_least_zero = clicks->non_negative_integer(); at_least_zero && *at_least_zero >= (std::uint64_t{1} << 63)) {
    return std::int64_t{1};
  }
  std::int64_t count = 0;
  if (!clicks->integer_in(1, 3, count)) {
    return unexpected(ToolError{code::INVALID_ARGUMENT, "clicks must be 1 to 3"});
  }
  return count;
}

Expected<MouseButton, ToolError> read_button(const Json& params) {
  const Json* button = params.find("button");
  if (!button || !button->is_string() || button->as_string() == "left") return MouseButton::left;
  if (button->as_string() == "right") return MouseButton::right;
  return unexpected(ToolError{code::INVALID_ARGUMENT, "button must be left or right"});
}

Expected<std::int32_t, ToolError> read_scroll_lines(const Json& params, std::string_view name) {
  const Json* lines = params.find(name);
  if (!lines || lines->is_null()) return std::int32_t{0};
  std::int64_t value = 0;
  if (!lines->integer_in(-kMaxScrollLines, kMaxScrollLines, value)) {
    return unexpected(ToolError{code::INVALID_ARGUMENT, std::string(name) + " must be an integer from -50 to 50"});
  }
  return static_cast<std::int32_t>(value);
}

plat::Point between(plat::Point start, plat::Point end, int step) {
  return {start.x + (end.x - start.x) * step / kDragSteps, start.y + (end.y - start.y) * step / kDragSteps};
}

}  // namespace

ToolFailure click_at(const Target& target, const Json& params, PostedInput& input) {
  auto point = read_window_point(target, params, "x", "y");
  if (!point) return std::move(point).error();
  auto clicks = read_clicks(params);
  if (!clicks) return std::move(clicks).error();
  auto button = read_button(params);
  if (!button) return std::move(button).error();
  if (auto failure = check_foreign_overlay(target, {*point})) return failure;

  const bool right = *button == MouseButton::right;
  const auto down = right ? MouseEventType::right_down : MouseEventType::left_down;
  const auto up = right ? MouseEventType::right_up : MouseEventType::left_up;
  animate_ai_cursor(point->x, point->y);
  if (auto failure = post_pointer_event(input, MouseEventType::moved, *button, 0, *point)) return failure;
  for (std::int64_t click = 1; click <= *clicks; ++click) {
    if (auto failure = post_pointer_event(input, down, *button, click, *point)) return failure;
    if (auto failure = post_pointer_event(input, up, *button, click, *point)) return failure;
  }
  move_ai_cursor(point->x, point->y);
  return std::nullopt;
}

ToolFailure drag_between(const Target& target, const Json& params, PostedInput& input) {
  auto start = read_window_point(target, params, "x", "y");
  if (!start) return std::move(start).error();
  auto end = read_window_point(target, params, "x2", "y2");
  if (!end) return std::move(end).error();
  if (auto failure = check_foreign_overlay(target, {*start, *end})) return failure;

  animate_ai_cursor(start->x, start->y);
  if (auto failure = post_pointer_event(input, MouseEventType::moved, MouseButton::left, 0, *start)) return failure;
  if (auto failure = post_pointer_event(input, MouseEventType::left_down, MouseButton::left, 1, *start)) return failure;
  for (int step = 1; step <= kDragSteps; ++step) {
    const plat::Point at = between(*start, *end, step);
    if (auto failure = post_pointer_event(input, MouseEventType::left_dragged, MouseButton::left, 1, at))
      return failure;
    plat::current().clock().sleep_for(kDragStepPause);
  }
  animate_ai_cursor(end->x, end->y);
  return post_pointer_event(input, MouseEventType::left_up, MouseButton::left, 1, *end);
}

ToolFailure scroll_at(const Target& target, const Json& params, PostedInput& input) {
  auto dx = read_scroll_lines(params, "dx");
  if (!dx) return std::move(dx).error();
  auto dy = read_scroll_lines(params, "dy");
  if (!dy) return std::move(dy).error();
  if (*dx == 0 && *dy == 0) return ToolError{code::INVALID_ARGUMENT, "scroll requires a non-zero dx or dy"};
  plat::Point point = window_centre(target);
  if (params.find("x") || params.find("y")) {
    auto given = read_window_point(target, params, "x", "y");
    if (!given) return std::move(given).error();
    point = *given;
  }
  if (auto failure = check_foreign_overlay(target, {point})) return failure;

  animate_ai_cursor(point.x, point.y);
  if (auto failure = post_pointer_event(input, MouseEventType::moved, MouseButton::left, 0, point)) return failure;
  return post_scroll_event(input, -*dy, -*dx, point);
}

namespace {

ActionResult delivered(ToolFailure failure) {
  if (failure) return unexpected(std::move(*failure));
  return ActionEffect{0, true, false};
}

}  // namespace

ActionResult perform_click_at(ActionContext& context) {
  return delivered(click_at(context.target, context.params, context.input));
}

ActionResult perform_drag(ActionContext& context) {
  return delivered(drag_between(context.target, context.params, context.input));
}

ActionResult perform_scroll(ActionContext& context) {
  return delivered(scroll_at(context.target, context.params, context.input));
}

}  // namespace halvix
