#pragma once

#include <deque>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace plat::sim {

// What happened on the simulated desktop, one compact JSON object per line, kept in memory and, when a
// path is given, appended to that file (one write per line, so processes can share the file).
class EventLog {
 public:
  explicit EventLog(std::string path);
  ~EventLog();
  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  void append(const nlohmann::json& entry);
  std::vector<std::string> lines() const;

 private:
  static constexpr std::size_t kMemoryLimit = 200'000;
  int fd_ = -1;
  std::deque<std::string> lines_;
};

}  // namespace plat::sim
