#include "support/test_peer.hpp"

#include "support/browser_peer.hpp"

namespace halvix::test {

std::vector<std::string> TestPeer::command_line(Kind kind, const std::vector<std::string>& arguments) {
  if (kind == Kind::chromium) return browser_peer_command(arguments);
  std::vector<std::string> command = {std::string(HALVIX_BINARY_DIR) + "/tools/webrtc-peer/webrtc-peer", "--loopback"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

TestPeer::TestPeer(Kind kind, const std::vector<std::string>& arguments)
    : kind_(kind), process_(command_line(kind, arguments)) {}

std::optional<nlohmann::json> TestPeer::next(const std::string& name, std::chrono::milliseconds limit) {
  return next_matching([&](const nlohmann::json& event) { return event.value("event", "") == name; }, limit);
}

std::optional<nlohmann::json> TestPeer::next_matching(const std::function<bool(const nlohmann::json&)>& wanted,
                                                      std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto line = process_.read_line(left);
    if (!line) return std::nullopt;
    auto event = nlohmann::json::parse(*line, nullptr, false);
    if (!event.is_object()) continue;
    seen_.push_back(event);
    if (wanted(event)) return event;
  }
}

std::vector<nlohmann::json> TestPeer::collect(const std::string& name, std::size_t count,
                                              std::chrono::milliseconds limit) {
  std::vector<nlohmann::json> events;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (events.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    auto event = next(name, left);
    if (!event) break;
    events.push_back(std::move(*event));
  }
  return events;
}

std::string TestPeer::seen_text() const {
  std::string text;
  for (const auto& event : seen_) text += event.dump().substr(0, 200) + "\n";
  return text;
}

}  // namespace halvix::test
