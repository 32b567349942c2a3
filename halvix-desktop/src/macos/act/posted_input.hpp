// Synthetic input of one action, posted to the owned process only. It remembers what it has posted and
// what is still held down, so that an action failing half-way can release what it pressed and the service
// can tell that input of unknown effect went out.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "platform/events.hpp"

namespace halvix {

class PostedInput {
 public:
  explicit PostedInput(std::int32_t pid) : pid_(pid) {}

  // Posts the event to the pid (never system-wide) and keeps track of keys and buttons it holds down.
  void post(const plat::InputEvent& event);

  // Creates a key event with exactly these flags and posts it; false when the event cannot be created.
  bool post_key(std::uint16_t keycode, bool down, std::uint64_t flags);

  bool anything_posted() const { return posted_; }

  // Best effort: a key-up for every key and a button-up for every button still held.
  void release_held();

 private:
  std::int32_t pid_;
  bool posted_ = false;
  std::set<std::uint16_t> held_keys_;
  std::set<plat::MouseButton> held_buttons_;
  std::optional<plat::Point> last_pointer_;
};

}  // namespace halvix
