#include "protocol/request.hpp"

#include <optional>

#include "protocol/json_reader.hpp"

namespace halvix {
namespace {

namespace text = reader_text;

constexpr std::string_view kStructRequest = "struct Request";
constexpr std::string_view kStructRequestElements = "struct Request with 3 elements";
constexpr std::string_view kString = "a string";

ReadError unpositioned(std::string message) { return ReadError{std::move(message)}; }

ReadFailure read_request_array(JsonScanner& scanner, Request& out) {
  bool first = true;
  std::string* strings[] = {&out.id, &out.method};
  for (std::size_t i = 0; i < 2; ++i) {
    auto more = scanner.next_element(first);
    if (!more) return std::move(more).error();
    if (!*more) return unpositioned(text::invalid_length(i, kStructRequestElements));
    auto value = scanner.read_string(kString);
    if (!value) return std::move(value).error();
    *strings[i] = std::move(*value);
  }
  auto more = scanner.next_element(first);
  if (!more) return std::move(more).error();
  if (*more) {
    auto params = scanner.read_value();
    if (!params) return std::move(params).error();
    out.params = std::move(*params);
  }
  return std::nullopt;
}

ReadFailure read_request_object(JsonScanner& scanner, Request& out) {
  std::optional<std::string> id, method;
  std::optional<Json> params;
  bool first = true;
  while (true) {
    auto key = scanner.next_key(first);
    if (!key) return std::move(key).error();
    if (!*key) break;
    const std::string& name = **key;
    if (name == "id" || name == "method") {
      auto& slot = name == "id" ? id : method;
      if (slot) return unpositioned(text::duplicate_field(name));
      if (auto failure = scanner.read_colon()) return failure;
      auto value = scanner.read_string(kString);
      if (!value) return std::move(value).error();
      slot = std::move(*value);
    } else if (name == "params") {
      if (params) return unpositioned(text::duplicate_field(name));
      if (auto failure = scanner.read_colon()) return failure;
      auto value = scanner.read_value();
      if (!value) return std::move(value).error();
      params = std::move(*value);
    } else {
      return unpositioned(text::unknown_field(name, {"id", "method", "params"}));
    }
  }
  if (!id) return unpositioned(text::missing_field("id"));
  if (!method) return unpositioned(text::missing_field("method"));
  out.id = std::move(*id);
  out.method = std::move(*method);
  if (params) out.params = std::move(*params);
  return std::nullopt;
}

ReadFailure read_request(JsonScanner& scanner, Request& out) {
  const auto c = scanner.skip_whitespace();
  if (!c) return scanner.error_ahead(text::kEofWhileParsingValue);
  if (*c != '[' && *c != '{') return scanner.with_position(scanner.invalid_type_here(kStructRequest));
  if (auto failure = scanner.enter_nesting()) return failure;
  scanner.eat();
  auto failure = *c == '[' ? read_request_array(scanner, out) : read_request_object(scanner, out);
  // The closing bracket is read even after a failure: an error without a position is placed after it.
  auto end = *c == '[' ? scanner.end_array() : scanner.end_object();
  scanner.leave_nesting();
  if (failure) return scanner.with_position(std::move(*failure));
  if (end) return end;
  return scanner.end_of_input();
}

}  // namespace

Expected<Request, std::string> deserialize_request(std::string_view line) {
  JsonScanner scanner(line);
  Request request;
  if (auto failure = read_request(scanner, request)) return unexpected(failure->text());
  return request;
}

Json serialize_request(const Request& request) {
  return Json::object({{"id", Json(request.id)}, {"method", Json(request.method)}, {"params", request.params}});
}

}  // namespace halvix
