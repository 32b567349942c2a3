#include "scenario.hpp"

#include "call_log.hpp"
#include "turns.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fake_cli {
namespace {

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count <= 0) return;
    done += static_cast<std::size_t>(count);
  }
}

int stream_fd(const nlohmann::json& step) {
  return step.value("stream", "out") == "err" ? STDERR_FILENO : STDOUT_FILENO;
}

void fill(const nlohmann::json& step) {
  const std::string unit = step.value("text", "x");
  std::size_t remaining = step["fill"].get<std::size_t>();
  if (unit.empty()) return;
  std::string block;
  while (block.size() < 65536) block += unit;
  while (remaining > 0) {
    const std::size_t size = std::min(remaining, block.size());
    write_all(stream_fd(step), block.substr(0, size));
    remaining -= size;
  }
}

void wait_for_file(const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  struct stat status {};
  while (stat(path.c_str(), &status) != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void leave_holder(const nlohmann::json& step) {
  const pid_t child = fork();
  if (child == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(step["holder_ms"].get<long>()));
    write_all(STDOUT_FILENO, step.value("holder_out", ""));
    _exit(0);
  }
  if (child > 0) append_to_log({{"kind", "holder"}, {"pid", child}});
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_file(const nlohmann::json& step) {
  const std::filesystem::path path = step["write_file"].get<std::string>();
  // Read first: a file that cannot be read leaves the target as it was.
  const std::string content = step.contains("from") ? read_file(step["from"].get<std::string>())
                                                    : step.value("content", "");
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all);
  }
  const mode_t mode = static_cast<mode_t>(std::stoul(step.value("mode", "0600"), nullptr, 8));
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) throw std::runtime_error("cannot write " + path.string());
  write_all(fd, content);
  fchmod(fd, mode);
  close(fd);
}

void remove_file(const std::string& path) {
  std::error_code error;
  // A file already gone is what was asked for.
  if (!std::filesystem::remove(path, error) && error) throw std::runtime_error("cannot remove " + path);
}

}  // namespace

Scenario load_scenario() {
  const char* path = std::getenv("FAKE_HALVIX_SCENARIO");
  if (path == nullptr) return {};
  return load_scenario(path);
}

Scenario load_scenario(const std::string& path) {
  Scenario scenario;
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  const nlohmann::json document = nlohmann::json::parse(file);
  scenario.record_env = document.value("record_env", std::vector<std::string>{});
  scenario.commands = document.value("commands", nlohmann::json::array());
  scenario.state = document.value("state", nlohmann::json::object());
  if (!scenario.commands.is_array() || !scenario.state.is_object())
    throw std::runtime_error("\"commands\" must be an array and \"state\" an object");
  return scenario;
}

bool matches(const nlohmann::json& command, const std::vector<std::string>& arguments) {
  if (command.contains("argv_prefix")) {
    const auto prefix = command["argv_prefix"].get<std::vector<std::string>>();
    return prefix.size() <= arguments.size() && std::equal(prefix.begin(), prefix.end(), arguments.begin());
  }
  return command.at("argv").get<std::vector<std::string>>() == arguments;
}

std::optional<nlohmann::json> command_for(const Scenario& scenario, const std::vector<std::string>& arguments) {
  for (const nlohmann::json& command : scenario.commands) {
    if (matches(command, arguments)) return command;
  }
  return std::nullopt;
}

void play_answer(const nlohmann::json& answer, const std::vector<std::string>& arguments, const nlohmann::json& state) {
  // Every template is resolved before the first step runs, so a malformed one leaves no half answer.
  nlohmann::json steps = answer.value("steps", nlohmann::json::array());
  for (nlohmann::json& step : steps) {
    if (step.contains("json")) step["json"] = render(step["json"], arguments, state).value_or(nullptr);
  }
  for (const nlohmann::json& step : steps) {
    if (step.contains("out")) write_all(STDOUT_FILENO, step["out"].get<std::string>());
    if (step.contains("err")) write_all(STDERR_FILENO, step["err"].get<std::string>());
    if (step.contains("json")) write_all(STDOUT_FILENO, step["json"].dump());
    if (step.contains("fill")) fill(step);
    if (step.contains("sleep_ms")) std::this_thread::sleep_for(std::chrono::milliseconds(step["sleep_ms"].get<long>()));
    if (step.contains("wait_for_file")) wait_for_file(step["wait_for_file"].get<std::string>());
    if (step.contains("holder_ms")) leave_holder(step);
    if (step.contains("write_file")) write_file(step);
    if (step.contains("remove_file")) remove_file(step["remove_file"].get<std::string>());
  }
  if (answer.contains("signal")) {
    const int signal_number = answer["signal"].get<int>();
    append_to_log({{"kind", "answered"}, {"pid", getpid()}, {"signal", signal_number}});
    ::signal(signal_number, SIG_DFL);
    raise(signal_number);
  }
  const int status = answer.value("exit", 0);
  append_to_log({{"kind", "answered"}, {"pid", getpid()}, {"exit", status}});
  _exit(status);
}

}  // namespace fake_cli
