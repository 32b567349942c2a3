// A process identified across pid reuse: its pid, its start token and its executable path.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

struct ProcessIdentity {
  std::int32_t pid = 0;
  std::string process_start;
  std::string executable;

  friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
};

// Object {"pid","process_start","executable"} or array [pid, process_start, executable]; the failure is the
// reader's text without a position.
Expected<ProcessIdentity, std::string> deserialize_process_identity(const Json& value);
Json serialize_process_identity(const ProcessIdentity& identity);

}  // namespace halvix
