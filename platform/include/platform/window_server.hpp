#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/cf_value.hpp"

namespace plat {

// Which windows a window-list query returns.
enum class WindowListOption : std::uint32_t {
  all = 0,                     // every window, front to back
  on_screen_only = 1,          // on-screen windows, front to back
  on_screen_above_window = 2,  // on-screen windows in front of the relative window
};

// Dictionary keys of a window-list entry.
namespace window_key {
inline constexpr const char* kLayer = "kCGWindowLayer";
inline constexpr const char* kOwnerPid = "kCGWindowOwnerPID";
inline constexpr const char* kNumber = "kCGWindowNumber";
inline constexpr const char* kBounds = "kCGWindowBounds";  // dictionary with X, Y, Width, Height
inline constexpr const char* kIsOnscreen = "kCGWindowIsOnscreen";
inline constexpr const char* kOwnerName = "kCGWindowOwnerName";
inline constexpr const char* kName = "kCGWindowName";  // present only with Screen Recording
inline constexpr const char* kAlpha = "kCGWindowAlpha";
}  // namespace window_key

// The window server's list of windows as raw dictionaries (entries may be malformed; readers skip them).
class WindowServer {
 public:
  virtual ~WindowServer() = default;
  // nullopt when the window server returns no list at all.
  virtual std::optional<std::vector<CfValue>> copy_window_list(WindowListOption option,
                                                               std::uint32_t relative_to_window = 0) = 0;
};

}  // namespace plat
