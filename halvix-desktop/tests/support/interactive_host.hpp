#pragma once
// The built halvix-desktop in request mode, driven one request at a time: a test can change the world
// (other processes, files, a second host) between one answer and the next request.
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/json_value.hpp"
#include "support/child_process.hpp"

namespace halvix::test {

class InteractiveHost {
 public:
  // `environment` entries ("NAME=value") are added to this process's environment.
  explicit InteractiveHost(std::vector<std::string> environment = {}, std::string stderr_path = "/dev/null");

  // Sends {"id", "method", "params"} with a fresh id and returns the parsed answer line (null when none came).
  Json request(std::string_view method, Json params = Json::object());

  ChildProcess& process() { return process_; }

 private:
  ChildProcess process_;
  int next_id_ = 0;
};

// The "error" of an answer as {code, message}; empty texts when the answer carries none.
struct AnswerError {
  std::string code;
  std::string message;
  bool operator==(const AnswerError&) const = default;
};
AnswerError answer_error(const Json& answer);
// The "result" of an answer (null when it carries none).
Json answer_result(const Json& answer);
// The member at a path of object members (null when absent).
const Json& member(const Json& value, std::initializer_list<std::string_view> path);

void PrintTo(const AnswerError& error, std::ostream* out);

// An integer that a request carries written exactly as `text` ("-0", "18446744073709551616").
inline Json integer_written_as(std::string text) { return Json(Json::WideInteger{std::move(text)}); }

}  // namespace halvix::test

namespace halvix {
// Compact JSON in test failure messages.
void PrintTo(const Json& value, std::ostream* out);
}  // namespace halvix
