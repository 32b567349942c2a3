#include "macos/pointer/window_point.hpp"

#include <cmath>
#include <string>

namespace halvix {

namespace {

// -0 passes the "not negative" test as it compares equal to 0.
bool inside(double offset, double extent) { return std::isfinite(offset) && offset >= 0 && offset < extent; }

}  // namespace

Expected<plat::Point, ToolError> read_window_point(const Target& target, const Json& params, std::string_view x_name,
                                                   std::string_view y_name) {
  const Json* x = params.find(x_name);
  const Json* y = params.find(y_name);
  if (!x || !y || !x->is_number() || !y->is_number()) {
    return unexpected(
        ToolError{code::INVALID_ARGUMENT, std::string(x_name) + " and " + std::string(y_name) + " are required"});
  }
  const double dx = x->as_double();
  const double dy = y->as_double();
  if (!inside(dx, target.bounds[2]) || !inside(dy, target.bounds[3])) {
    return unexpected(
        ToolError{code::COORDINATE_OUTSIDE_WINDOW,
                  "Coordinates must lie inside the observed window; they are relative to its top-left corner"});
  }
  return plat::Point{target.bounds[0] + dx, target.bounds[1] + dy};
}

plat::Point window_centre(const Target& target) {
  return {target.bounds[0] + target.bounds[2] / 2, target.bounds[1] + target.bounds[3] / 2};
}

}  // namespace halvix
