#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// When a process started, to the microsecond.
struct ProcessStart {
  std::int64_t seconds = 0;
  std::int64_t microseconds = 0;  // 0..999999
  // Seconds in decimal followed by exactly six zero-padded microsecond digits.
  std::string token() const;
  bool operator==(const ProcessStart&) const = default;
};

// Identity facts about processes. A zombie counts as gone everywhere.
class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  virtual std::int32_t own_pid() = 0;
  // nullopt when the start time cannot be read (the process is gone or unreadable).
  virtual std::optional<ProcessStart> start_time(std::int32_t pid) = 0;
  // The executable's path as raw bytes (not necessarily UTF-8); nullopt when unreadable.
  virtual std::optional<std::string> executable_path(std::int32_t pid) = 0;
  // Like kill(pid, 0): 0 when the process exists, else the errno (ESRCH when it is gone).
  virtual int signal_probe(std::int32_t pid) = 0;
  virtual std::optional<std::int32_t> parent_pid(std::int32_t pid) = 0;
};

}  // namespace plat
