#include "support/event_wait.hpp"

#include <thread>

namespace halvix::test {

std::optional<Json> wait_for_event(ObservedApp& app, std::string_view kind, const std::function<bool(const Json&)>& accept,
                                   std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (true) {
    for (Json& entry : app.log(kind)) {
      if (accept(entry)) return std::move(entry);
    }
    if (std::chrono::steady_clock::now() >= give_up) return std::nullopt;
    app.request("permission_status");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace halvix::test
