#include "support/remote_signal.hpp"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "protocol/json_reader.hpp"
#include "protocol/json_writer.hpp"

namespace halvix::test {

Json ReceiptPlace::descriptor() const {
  return Json::object({{"generation", generation}, {"nonce", nonce}, {"path", path()}, {"sessionId", session_id}});
}

std::optional<std::string> ReceiptPlace::receipt() const {
  if (access(path().c_str(), F_OK) != 0) return std::nullopt;
  return read_file(path());
}

std::string ReceiptPlace::receipt_signal() const {
  const auto bytes = receipt();
  if (!bytes) return "none";
  const auto parsed = parse_json(*bytes);
  const Json* signal = parsed && parsed.value().is_object() ? parsed.value().find("signal") : nullptr;
  return signal ? to_compact_json(*signal) : "unreadable";
}

bool ReceiptPlace::lock_held() const {
  const int fd = open(dir.path("remote-desktop-native.lock").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // also drops the lock if this probe took it
  return held;
}

bool ReceiptPlace::wait_for_lock_held() const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (lock_held()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string signal_line(const Json& mode, const Json& receipt, const Json& sdp) {
  return to_compact_json(Json::object({{"mode", mode}, {"receipt", receipt}, {"sdp", sdp}})) + "\n";
}

std::vector<std::string> remote_host_command() { return {kHostProgram, "--remote-desktop"}; }

std::vector<std::string> remote_host_environment(const std::string& description_path) {
  return {"HALVIX_SIM_LOG", description_path.empty() ? "HALVIX_SIM_DESKTOP" : "HALVIX_SIM_DESKTOP=" + description_path,
          "HALVIX_DESKTOP_ICE_LOOPBACK=1", "HALVIX_DESKTOP_STUN_SERVER"};
}

std::vector<std::string> without_answers(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const auto& line : lines)
    if (!line.starts_with(R"({"sdp":)") || !line.ends_with(R"(,"type":"answer"})")) kept.push_back(line);
  return kept;
}

std::vector<std::string> remaining_lines(ChildProcess& child) {
  std::vector<std::string> lines;
  while (auto line = child.read_line(std::chrono::seconds(60))) lines.push_back(*line);
  return lines;
}

Finished run_remote_host_to_end(const std::string& input, const std::string& description_path) {
  ChildProcess host(remote_host_command(), remote_host_environment(description_path));
  host.write(input);
  host.close_stdin();
  Finished finished;
  finished.lines = remaining_lines(host);
  finished.status = host.wait(std::chrono::seconds(60));
  return finished;
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace halvix::test
