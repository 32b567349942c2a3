#include "support/interactive_host.hpp"

#include <stdexcept>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"
#include "support/desktop_host.hpp"

namespace halvix::test {

InteractiveHost::InteractiveHost(std::vector<std::string> environment, std::string stderr_path)
    : process_({desktop_host_path()}, std::move(environment), std::move(stderr_path)) {}

Json InteractiveHost::request(std::string_view method, Json params) {
  const Json line =
      Json::object({{"id", "r" + std::to_string(++next_id_)}, {"method", method}, {"params", std::move(params)}});
  process_.write_line(to_compact_json(line));
  auto answer = process_.read_line(std::chrono::seconds(60));
  if (!answer) return nullptr;
  auto parsed = parse_json(*answer);
  if (!parsed) throw std::runtime_error("unreadable answer line: " + *answer);
  return std::move(*parsed);
}

AnswerError answer_error(const Json& answer) {
  const Json* error = answer.find("error");
  if (error == nullptr) return {};
  const Json* code = error->find("code");
  const Json* message = error->find("message");
  return {code && code->is_string() ? code->as_string() : "", message && message->is_string() ? message->as_string() : ""};
}

Json answer_result(const Json& answer) {
  const Json* result = answer.find("result");
  return result ? *result : Json(nullptr);
}

const Json& member(const Json& value, std::initializer_list<std::string_view> path) {
  static const Json missing;
  const Json* here = &value;
  for (const std::string_view name : path) {
    here = here->find(name);
    if (!here) return missing;
  }
  return *here;
}

void PrintTo(const AnswerError& error, std::ostream* out) { *out << error.code << " \"" << error.message << '"'; }

}  // namespace halvix::test

namespace halvix {
void PrintTo(const Json& value, std::ostream* out) { *out << to_compact_json(value); }
}  // namespace halvix
