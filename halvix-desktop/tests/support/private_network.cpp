#include "support/private_network.hpp"

#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/child_process.hpp"

namespace halvix::test {

std::optional<std::string> enter_private_network() {
  if (unshare(CLONE_NEWNET) != 0) return std::string("no network namespace: ") + std::strerror(errno);
  // IPv4 only, so every candidate is one of the two addresses below.
  if (FILE* ipv6 = std::fopen("/proc/sys/net/ipv6/conf/default/disable_ipv6", "w")) {
    std::fputs("1", ipv6);
    std::fclose(ipv6);
  }
  const std::vector<std::vector<std::string>> commands = {
      {"ip", "link", "set", "lo", "up"},
      {"ip", "link", "add", "hvx0", "type", "veth", "peer", "name", "hvx1"},
      {"ip", "addr", "add", "10.213.0.1/24", "dev", "hvx0"},
      {"ip", "addr", "add", "10.213.0.2/24", "dev", "hvx1"},
      {"ip", "link", "set", "hvx0", "up"},
      {"ip", "link", "set", "hvx1", "up"},
      // Chromium gathers only when a default route exists; this one ends inside the namespace.
      {"ip", "route", "add", "default", "via", "10.213.0.2", "dev", "hvx0"},
  };
  for (const auto& command : commands) {
    try {
      ChildProcess ip(command);
      if (ip.wait() != 0) return "network set-up failed: " + command[1] + " " + command[2];
    } catch (const std::exception& error) {
      return std::string("network set-up failed: ") + error.what();
    }
  }
  return std::nullopt;
}

}  // namespace halvix::test
