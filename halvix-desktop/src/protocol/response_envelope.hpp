// One answer line of the request protocol, compact JSON with members sorted by name:
//   success    {"execution", "id", "result", "service_instance"}
//   failure    {"error": {"code", "message"}, "execution": {"phase": "not_started"}, "id", "service_instance"}
//   unreadable {"error", "execution", "id": null}
#pragma once

#include <string>

#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct ResponseEnvelope {
  std::string text;  // without the line feed
};

// "execution" is the result's own "execution" member when it has one, else {"phase": "terminal"}.
ResponseEnvelope success_envelope(const std::string& id, Json result, const std::string& service_instance);
ResponseEnvelope failure_envelope(const std::string& id, const ToolError& error, const std::string& service_instance);
ResponseEnvelope unreadable_line_envelope(const std::string& reader_text);

Json execution_phase(std::string_view phase);

}  // namespace halvix
