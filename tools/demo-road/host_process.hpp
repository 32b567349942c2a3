#pragma once
// One desktop host started as a caller starts it: request lines to its standard input, answer lines from
// its standard output, the simulated desktop chosen through the environment.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace demo {

class HostProcess {
 public:
  // `environment` replaces or (with an empty value) removes variables of this process's environment.
  HostProcess(const std::string& program, const std::map<std::string, std::string>& environment);
  ~HostProcess();
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;

  // Writes one request line and reads its answer line; nullopt when the host ended or stayed silent for 30 s.
  std::optional<std::string> exchange(const std::string& request);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int to_host_ = -1;
  int from_host_ = -1;
  std::string pending_;  // bytes read past the last answer line
};

}  // namespace demo
