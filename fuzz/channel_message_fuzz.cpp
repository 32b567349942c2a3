// The peer's data-channel messages as a control session handles them: the channel handler's checks (text, at
// most 4096 bytes, exactly one JSON value), then `replay_input_event` on the built-in simulated desktop, until
// a message is refused. The first byte picks view or control mode and whether a frame was sent lately; the
// rest holds the messages, one per line. Whatever ends the session, the release leaves nothing held.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "macos/remote_screen/input_replay.hpp"
#include "platform/platform.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "remote_desktop/desktop_channel_handlers.hpp"
#include "remote_desktop/stop_flag.hpp"

namespace {

const halvix::MainDisplay kDisplay{1, {0, 0, 1440, 900}};

void install_desktop() {
  plat::install(plat::sim::Desktop::from_json(plat::sim::default_description(),
                                              {std::make_shared<plat::sim::ManualClock>(), ""}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = (install_desktop(), true);
  (void)installed;
  if (size == 0) return 0;
  const bool control_mode = data[0] & 1;
  const bool fresh = data[0] & 2;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);

  auto [sender, receiver] = halvix::MessageQueue::create(halvix::kMessageQueueCapacity);
  auto stop = halvix::StopFlag::create();
  auto state = halvix::RemoteInputState::at_display_origin(kDisplay.bounds);
  while (!rest.empty() && !stop.reader.value()) {
    const auto end = rest.find('\n');
    const std::string_view message = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

    halvix::on_channel_message(message, true, sender, stop.writer);
    std::optional<halvix::Json> received;
    if (receiver.try_receive(received) != halvix::MessageQueue::Receiver::Status::item || !received) break;
    if (halvix::replay_input_event(state, *received, kDisplay, control_mode, fresh)) break;
  }
  halvix::release_held_input(state);
  if (!state.held_keys.empty() || !state.held_buttons.empty()) {
    std::fprintf(stderr, "input is still held after the release\n");
    std::abort();
  }
  return 0;
}
