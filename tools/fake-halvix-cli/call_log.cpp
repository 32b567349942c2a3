#include "call_log.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace fake_cli {
namespace {

std::string link_target(const std::string& path) {
  char buffer[4096];
  const ssize_t size = readlink(path.c_str(), buffer, sizeof buffer);
  return size < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(size));
}

nlohmann::json describe_stdout() {
  struct stat out {};
  struct stat err {};
  if (fstat(STDOUT_FILENO, &out) != 0) return {{"type", "closed"}};
  const bool err_open = fstat(STDERR_FILENO, &err) == 0;
  const char* type = S_ISFIFO(out.st_mode) ? "pipe" : S_ISREG(out.st_mode) ? "file" : "other";
  return {{"type", type},
          {"unlinked", S_ISREG(out.st_mode) && out.st_nlink == 0},
          {"same_as_stderr", err_open && out.st_dev == err.st_dev && out.st_ino == err.st_ino}};
}

// Descriptors beyond the standard three that this process was started with.
nlohmann::json inherited_descriptors() {
  nlohmann::json fds = nlohmann::json::array();
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const int fd = std::atoi(entry->d_name);
    if (entry->d_name[0] != '.' && fd > STDERR_FILENO && fd != own) fds.push_back(fd);
  }
  closedir(dir);
  return fds;
}

}  // namespace

nlohmann::json describe_call(int argc, char** argv, const std::vector<std::string>& record_env) {
  nlohmann::json env = nlohmann::json::object();
  for (const std::string& name : record_env) {
    const char* value = std::getenv(name.c_str());
    env[name] = value ? nlohmann::json(value) : nlohmann::json(nullptr);
  }
  return {{"kind", "call"},
          {"argv", std::vector<std::string>(argv, argv + argc)},
          {"pid", getpid()},
          {"env", env},
          {"stdin", link_target("/proc/self/fd/0")},
          {"stdout", describe_stdout()},
          {"extra_fds", inherited_descriptors()}};
}

void append_to_log(const nlohmann::json& entry) {
  const char* path = std::getenv("FAKE_HALVIX_LOG");
  if (path == nullptr) return;
  nlohmann::json timed = entry;
  timed["at"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
  const std::string line = timed.dump() + "\n";
  // One write with O_APPEND keeps lines of concurrent calls whole.
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

std::vector<std::vector<std::string>> logged_calls(const std::string& path) {
  std::vector<std::vector<std::string>> calls;
  std::ifstream log(path);
  for (std::string line; std::getline(log, line);) {
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (!entry.is_object() || entry.value("kind", "") != "call" || !entry.contains("argv") || !entry["argv"].is_array() ||
        entry["argv"].empty())
      continue;
    std::vector<std::string> arguments;
    for (auto argument = entry["argv"].begin() + 1; argument != entry["argv"].end(); ++argument) {
      if (argument->is_string()) arguments.push_back(argument->get<std::string>());
    }
    calls.push_back(std::move(arguments));
  }
  return calls;
}

std::vector<std::vector<std::string>> logged_calls() {
  const char* path = std::getenv("FAKE_HALVIX_LOG");
  return path == nullptr ? std::vector<std::vector<std::string>>{} : logged_calls(path);
}

}  // namespace fake_cli
