#include "protocol/target.hpp"

#include <cmath>

#include "protocol/record_reader.hpp"

namespace halvix {

Expected<Target, std::string> deserialize_target(const Json& value) {
  Target target;
  auto failure = read_record(value, "Target", {"pid", "process_start", "window_id", "bounds"},
                             [&](std::size_t field, const Json& member) -> FieldFailure {
                               switch (field) {
                                 case 0: return read_i32_field(member, target.pid);
                                 case 1: return read_string_field(member, target.process_start);
                                 case 2: return read_u32_field(member, target.window_id);
                                 default: return read_four_f64_field(member, target.bounds);
                               }
                             });
  if (failure) return unexpected(std::move(*failure));
  return target;
}

Json serialize_target(const Target& target) {
  return Json::object({{"pid", Json(target.pid)},
                       {"process_start", Json(target.process_start)},
                       {"window_id", Json(target.window_id)},
                       {"bounds", bounds_to_json(target.bounds)}});
}

bool belongs_to(const Target& target, const ProcessIdentity& process) {
  return target.pid == process.pid && target.process_start == process.process_start;
}

Json bounds_to_json(double x, double y, double width, double height) {
  Json::Array out;
  for (const double v : {x, y, width, height}) out.push_back(std::isfinite(v) ? Json(v) : Json());
  return Json(std::move(out));
}

Json bounds_to_json(const std::array<double, 4>& bounds) {
  return bounds_to_json(bounds[0], bounds[1], bounds[2], bounds[3]);
}

}  // namespace halvix
