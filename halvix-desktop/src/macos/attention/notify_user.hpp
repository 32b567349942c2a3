// Posts a user notification through the platform's notifier and reports whether it was delivered.
#pragma once

#include <string>

namespace halvix {

struct UserNotification {
  std::string message;
  std::string title;
  std::string subtitle;
};

// The notifier program runs with its standard streams on the null device and must end by itself with status
// 0 within 3 s; one that takes longer is killed and reaped. Without a program the platform shows it itself.
bool notify_user(const UserNotification& notification);

}  // namespace halvix
