#include "support/test_peer.hpp"

#include "support/browser_peer.hpp"
#include "support/files.hpp"

#include <signal.h>

#include <filesystem>
#include <thread>

namespace halvix::test {
namespace {

// The processes whose command line names `dir` (a browser with its profile there): killed, and waited for.
void end_processes_started_in(const std::string& dir) {
  namespace fs = std::filesystem;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    bool any = false;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (read_file(entry.path().string() + "/cmdline").find(dir) == std::string::npos) continue;
      any = true;
      kill(std::stoi(name), SIGKILL);
    }
    if (!any) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::vector<std::string> TestPeer::command_line(Kind kind, const std::vector<std::string>& arguments) {
  if (kind == Kind::chromium) return browser_peer_command(arguments);
  std::vector<std::string> command = {std::string(HALVIX_BINARY_DIR) + "/tools/webrtc-peer/webrtc-peer", "--loopback"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

TestPeer::TestPeer(Kind kind, const std::vector<std::string>& arguments)
    : kind_(kind),
      process_(command_line(kind, arguments), {"TMPDIR=" + scratch_.dir()}, scratch_.path("stderr.txt")) {}

TestPeer::~TestPeer() {
  process_.close_stdin();
  if (!process_.wait(std::chrono::seconds(15))) {
    kill(process_.pid(), SIGKILL);
    process_.wait(std::chrono::seconds(10));
    // Its browser outlives it for a moment and writes into its profile; it is gone before the TMPDIR goes.
    end_processes_started_in(scratch_.dir());
  }
}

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
  const std::string error_output = read_file(scratch_.path("stderr.txt"));
  constexpr std::size_t kTail = 4000;
  if (!error_output.empty())
    text += "standard error:\n" + (error_output.size() > kTail ? "…" + error_output.substr(error_output.size() - kTail) : error_output);
  return text;
}

}  // namespace halvix::test
