#include "protocol/response_envelope.hpp"

#include "protocol/json_writer.hpp"

namespace halvix {

Json execution_phase(std::string_view phase) { return Json::object({{"phase", Json(phase)}}); }

ResponseEnvelope success_envelope(const std::string& id, Json result, const std::string& service_instance) {
  const Json* own_execution = result.find("execution");
  Json::Object envelope;
  envelope.emplace("execution", own_execution ? *own_execution : execution_phase("terminal"));
  envelope.emplace("id", Json(id));
  envelope.emplace("result", std::move(result));  // moved: results can be large
  envelope.emplace("service_instance", Json(service_instance));
  return {to_compact_json(Json(std::move(envelope)))};
}

ResponseEnvelope failure_envelope(const std::string& id, const ToolError& error, const std::string& service_instance) {
  return {to_compact_json(Json::object({{"error", error.to_json()},
                                        {"execution", execution_phase("not_started")},
                                        {"id", Json(id)},
                                        {"service_instance", Json(service_instance)}}))};
}

ResponseEnvelope unreadable_line_envelope(const std::string& reader_text) {
  const ToolError error{code::INVALID_REQUEST, reader_text};
  return {to_compact_json(
      Json::object({{"error", error.to_json()}, {"execution", execution_phase("not_started")}, {"id", Json()}}))};
}

}  // namespace halvix
