// Windows of the system's login, authentication, keychain and settings processes and of password managers
// are never companion prompts: they are never listed, so they can never be pressed.
#pragma once

#include <array>
#include <string_view>

namespace halvix {

inline constexpr std::array<std::string_view, 11> excluded_prompt_owners = {
    "SecurityAgent", "loginwindow",        "coreauthd", "UserNotificationCenter", "Keychain Access", "System Settings",
    "System Preferences", "1Password", "Passwords", "Dock", "Window Server"};

// Exact, case-sensitive comparison with the window server's owner name.
bool is_excluded_prompt_owner(std::string_view owner_name);

}  // namespace halvix
