#include "proc_reader.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

namespace plat::sim::proc {
namespace {

std::optional<std::int64_t> boot_time_seconds() {
  std::ifstream in("/proc/stat");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("btime ", 0) == 0) return std::stoll(line.substr(6));
  }
  return std::nullopt;
}

// A zombie (or a dead process not yet reaped) counts as gone.
bool has_exited(const StatFields& stat) { return stat.state == 'Z' || stat.state == 'X'; }

bool is_zombie(std::int32_t pid) {
  auto stat = read_stat(pid);
  return stat && has_exited(*stat);
}

}  // namespace

std::optional<StatFields> read_stat(std::int32_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name is in parentheses and may itself hold spaces and parentheses: fields follow the last ')'.
  auto close = text.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(close + 1));
  std::vector<std::string> values;
  for (std::string field; fields >> field;) values.push_back(field);
  // values[0] is field 3 (state); field 4 is ppid, field 22 is starttime.
  if (values.size() < 20) return std::nullopt;
  try {
    StatFields result;
    result.state = values[0].empty() ? '?' : values[0][0];
    result.ppid = static_cast<std::int32_t>(std::stol(values[1]));
    result.start_ticks = std::stoull(values[19]);
    return result;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ProcessStart> read_start(std::int32_t pid) {
  auto stat = read_stat(pid);
  if (!stat || has_exited(*stat)) return std::nullopt;
  auto boot = boot_time_seconds();
  long hz = sysconf(_SC_CLK_TCK);
  if (!boot || hz <= 0) return std::nullopt;
  ProcessStart start;
  start.seconds = *boot + static_cast<std::int64_t>(stat->start_ticks / static_cast<std::uint64_t>(hz));
  start.microseconds = static_cast<std::int64_t>(stat->start_ticks % static_cast<std::uint64_t>(hz)) * 1'000'000 / hz;
  return start;
}

std::optional<std::string> read_executable(std::int32_t pid) {
  if (pid <= 0 || is_zombie(pid)) return std::nullopt;
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  std::vector<char> buffer(4096);
  ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return std::nullopt;
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

int signal_probe(std::int32_t pid) {
  if (pid <= 0) return ESRCH;  // 0 and negative pids address groups, never one process
  if (kill(pid, 0) != 0) return errno;
  return is_zombie(pid) ? ESRCH : 0;
}

std::optional<std::int32_t> read_parent(std::int32_t pid) {
  auto stat = read_stat(pid);
  if (!stat || has_exited(*stat)) return std::nullopt;
  return stat->ppid;
}

}  // namespace plat::sim::proc
