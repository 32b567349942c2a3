// One input line of the request protocol: {"id", "method", "params"} or ["id", "method", params].
#pragma once

#include <string>
#include <string_view>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

struct Request {
  std::string id;
  std::string method;
  Json params = Json::object();  // an empty object when the line has none

  friend bool operator==(const Request&, const Request&) = default;
};

// Reads one request line (its line feed included). The failure is the reader's text ending with
// " at line L column C".
Expected<Request, std::string> deserialize_request(std::string_view line);
Json serialize_request(const Request& request);

}  // namespace halvix
