#include "event_log.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sim/desktop.hpp"

namespace plat::sim {

EventLog::EventLog(std::string path) {
  if (path.empty()) return;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0) throw DescriptionError("HALVIX_SIM_LOG: cannot open " + path + ": " + std::strerror(errno));
}

EventLog::~EventLog() {
  if (fd_ >= 0) ::close(fd_);
}

void EventLog::append(const nlohmann::json& entry) {
  std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (fd_ >= 0) {
    std::string with_newline = line + "\n";
    const char* data = with_newline.data();
    std::size_t left = with_newline.size();
    while (left > 0) {
      ssize_t n = ::write(fd_, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
  }
  lines_.push_back(std::move(line));
  if (lines_.size() > kMemoryLimit) lines_.pop_front();
}

std::vector<std::string> EventLog::lines() const { return {lines_.begin(), lines_.end()}; }

}  // namespace plat::sim
