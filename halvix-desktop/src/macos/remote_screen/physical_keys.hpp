#pragma once
// Physical key names of the remote peer (KeyboardEvent "code" values) and the virtual key codes and modifier
// flags of the keyboard events this host posts.
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

namespace halvix {

// The virtual key code of an exact, case-sensitive physical key name; none for any other name.
std::optional<std::uint16_t> physical_key_code(std::string_view name);

// The event flag mask of the held modifier keys: shift, control, option and command, nothing else.
std::uint64_t modifier_flags(const std::set<std::uint16_t>& held_keys);

}  // namespace halvix
