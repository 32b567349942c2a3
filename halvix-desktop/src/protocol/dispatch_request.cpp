#include "protocol/dispatch_request.hpp"

#include <algorithm>

#include "protocol/json_reader.hpp"
#include "protocol/method_table.hpp"
#include "protocol/replay_cache.hpp"
#include "protocol/run_tool_method.hpp"

namespace halvix {
namespace {

bool params_allowed(const MethodSpec* spec, const Json& params) {
  if (!params.is_object()) return false;
  for (const auto& [name, value] : params.as_object()) {
    if (!spec || std::find(spec->allowed_params.begin(), spec->allowed_params.end(), name) ==
                     spec->allowed_params.end()) {
      return false;
    }
  }
  return true;
}

// `operation`: the stored answer of an earlier request, as the result of a success answer.
ResponseEnvelope answer_operation(const ServiceState& state, const Request& request) {
  const Json* operation_id = request.params.find("operation_id");
  if (operation_id && operation_id->is_string()) {
    auto found = state.replay_cache.find(operation_id->as_string());
    if (found != state.replay_cache.end()) {
      // The stored text was written by our own writer, so it reads back to the same value.
      auto stored = parse_json(found->second.envelope);
      if (stored) return success_envelope(request.id, std::move(*stored), state.service_instance);
    }
  }
  return failure_envelope(request.id, operation_not_found_error(), state.service_instance);
}

}  // namespace

ToolError operation_not_found_error() {
  return {code::OPERATION_NOT_FOUND, "No receipt in this service instance; recover the original Halvix call, never replay"};
}

ResponseEnvelope dispatch_request(ServiceState& state, const Request& request) {
  const auto& instance = state.service_instance;
  if (request.id.empty() || request.id.size() > 128) {
    return failure_envelope(request.id, {code::INVALID_REQUEST, "id must contain 1..128 bytes"}, instance);
  }

  const MethodSpec* spec = find_method(request.method);
  const bool query = spec && spec->query;

  // The fingerprint is taken only when it is compared or stored: a query under a fresh id needs none.
  if (auto cached = state.replay_cache.find(request.id); cached != state.replay_cache.end()) {
    if (cached->second.fingerprint == request_fingerprint(request.method, request.params)) {
      return {cached->second.envelope};
    }
    return failure_envelope(request.id, {code::OPERATION_ID_CONFLICT, "Operation ID already belongs to different input"},
                            instance);
  }

  const bool full = replay_cache_full(state);
  if (full && !query && !(spec && spec->admitted_when_full)) {
    return failure_envelope(
        request.id,
        {code::SESSION_FULL, "Open a new service after outstanding operations finish; do not replay actions"},
        instance);
  }

  expire_snapshots(state);

  bool failed = false;
  ResponseEnvelope envelope;
  if (!params_allowed(spec, request.params)) {
    failed = true;
    envelope = failure_envelope(
        request.id, {code::INVALID_ARGUMENT, "Parameters must be an object containing only documented fields"},
        instance);
  } else if (spec && spec->routing == Routing::dispatcher) {
    return answer_operation(state, request);
  } else {
    auto result = run_tool_method(state, request.method, request.params);
    failed = !result;
    envelope = result ? success_envelope(request.id, std::move(*result), instance)
                      : failure_envelope(request.id, result.error(), instance);
  }

  if (!query && !(full && failed)) {
    state.cached_bytes += envelope.text.size();
    state.replay_cache.emplace(request.id,
                               ReplayEntry{request_fingerprint(request.method, request.params), envelope.text});
  }
  return envelope;
}

}  // namespace halvix
