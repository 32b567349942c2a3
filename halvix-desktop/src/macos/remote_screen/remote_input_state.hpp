#pragma once
#include <cstdint>
#include <set>

#include "platform/geometry.hpp"

namespace halvix {

// What the remote peer holds pressed and where its pointer is, so everything can be released again.
struct RemoteInputState {
  enum HeldButton : int { left = 0, right = 1 };

  plat::Point pointer;                  // last pointer position, global display points
  std::set<std::uint16_t> held_keys;    // virtual key codes, ascending
  std::set<int> held_buttons;           // HeldButton values, left before right
  std::uint64_t last_sequence = 0;      // sequence of the last event that passed the sequence check

  // A fresh state for a session on a display with these bounds: pointer at its origin, nothing held.
  static RemoteInputState at_display_origin(const plat::Rect& bounds) {
    RemoteInputState state;
    state.pointer = {bounds.x, bounds.y};
    return state;
  }
};

}  // namespace halvix
