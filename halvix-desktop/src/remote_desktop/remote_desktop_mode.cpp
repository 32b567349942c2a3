#include "remote_desktop/remote_desktop_mode.hpp"

#include <unistd.h>

#include <string_view>

namespace halvix {

// The session itself is not built into this host yet: the mode answers with one error line and ends.
int run_remote_desktop_mode() {
  constexpr std::string_view line = "{\"code\":\"REMOTE_DESKTOP_UNAVAILABLE\",\"type\":\"error\"}\n";
  [[maybe_unused]] auto written = ::write(STDOUT_FILENO, line.data(), line.size());
  return 0;
}

}  // namespace halvix
