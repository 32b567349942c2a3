// Texts shown in a user notification: one line, single blanks, bounded length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace halvix {

inline constexpr std::size_t kNotificationMessageLimit = 200;
inline constexpr std::size_t kNotificationTitleLimit = 60;

// Control characters become blanks, white-space runs collapse to one blank, both ends are trimmed, and the
// first `limit` characters (Unicode scalar values) are kept.
std::string clip_notification_text(std::string_view text, std::size_t limit);

}  // namespace halvix
