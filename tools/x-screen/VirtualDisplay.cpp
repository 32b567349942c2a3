#include "VirtualDisplay.h"

#include "TiedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

constexpr char kXvfb[] = "/usr/bin/Xvfb";
// A loaded machine may take a while to start the server.
constexpr int kStartTimeoutMs = 30000;

// The display number the server writes to `fd` once it listens there ("N\n"); empty when it ended or said
// nothing in time.
std::string displayNumberFrom(int fd) {
  std::string said;
  pollfd waiting{fd, POLLIN, 0};
  while (said.find('\n') == std::string::npos && poll(&waiting, 1, kStartTimeoutMs) > 0) {
    char buffer[16];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return {};
    said.append(buffer, size_t(got));
  }
  const std::size_t end = said.find('\n');
  if (end == std::string::npos || end == 0) return {};
  return said.substr(0, end);
}

}  // namespace

bool VirtualDisplay::available() { return std::filesystem::exists(kXvfb); }

VirtualDisplay::VirtualDisplay(QSize size) {
  // -displayfd: the server takes the first free display itself (no race with other servers started at the same
  // time) and writes its number once clients can connect.
  int announce[2];
  if (pipe2(announce, O_CLOEXEC) != 0) return;
  fcntl(announce[1], F_SETFD, 0);
  std::vector<std::string> arguments{kXvfb,
                                     "-displayfd",
                                     std::to_string(announce[1]),
                                     "-screen",
                                     "0",
                                     std::to_string(size.width()) + "x" + std::to_string(size.height()) + "x24",
                                     "-br",
                                     // A server that resets when its last client leaves closes its sockets
                                     // meanwhile (with -displayfd): the next client, a moment later, would
                                     // find none.
                                     "-noreset",
                                     "-nolisten",
                                     "tcp"};
  server = startTiedProcess(std::move(arguments));
  close(announce[1]);
  if (server > 0) {
    const std::string number = displayNumberFrom(announce[0]);
    if (!number.empty()) display = ":" + number;
  }
  close(announce[0]);
}

VirtualDisplay::~VirtualDisplay() { endTiedProcess(server); }
