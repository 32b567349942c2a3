#pragma once
// One remote peer of a remote-desktop session, run as its own process: the C++ webrtcbin peer
// (tools/webrtc-peer) or headless Chromium (tools/browser-peer). Both report in the same JSON lines.
// Each peer gets a private TMPDIR directly under /tmp, removed with whatever the peer left in it: Chromium puts
// its profile and a socket there, and a socket's path must stay short whatever the test's own TMPDIR is.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace halvix::test {

class TestPeer {
public:
  enum class Kind { webrtcbin, chromium };

  // The webrtcbin peer gathers on 127.0.0.1 only; Chromium needs enter_private_network first.
  TestPeer(Kind kind, const std::vector<std::string>& arguments = {});
  // Asks the peer to end (Chromium's peer then closes its browser), kills it when it will not, and removes its
  // TMPDIR once no process of it is left there.
  ~TestPeer();
  TestPeer(const TestPeer&) = delete;
  TestPeer& operator=(const TestPeer&) = delete;

  // The next event of that name; events passed over on the way are kept in seen().
  std::optional<nlohmann::json> next(const std::string& name,
                                     std::chrono::milliseconds limit = std::chrono::seconds(60));
  std::optional<nlohmann::json> next_matching(const std::function<bool(const nlohmann::json&)>& wanted,
                                              std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Every event of that name that arrives within `limit` (stops early once `count` were collected).
  std::vector<nlohmann::json> collect(const std::string& name, std::size_t count, std::chrono::milliseconds limit);

  void command(const nlohmann::json& message) { process_.write_line(message.dump()); }
  void close_input() { process_.close_stdin(); }
  std::optional<int> wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) { return process_.wait(limit); }
  pid_t pid() const { return process_.pid(); }

  const std::vector<nlohmann::json>& seen() const { return seen_; }
  // The events seen so far, then the end of the peer's standard error.
  std::string seen_text() const;
  Kind kind() const { return kind_; }

private:
  static std::vector<std::string> command_line(Kind kind, const std::vector<std::string>& arguments);

  Kind kind_;
  TempDir scratch_{"/tmp"};  // outlives the process
  ChildProcess process_;
  std::vector<nlohmann::json> seen_;
};

}  // namespace halvix::test
