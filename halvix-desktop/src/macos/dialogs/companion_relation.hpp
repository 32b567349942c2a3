// Which windows of other processes count as companion prompts of the owned application: its family (a
// dialog-sized window of one of its descendants, or of an application whose bundle identifier extends the
// owner's) or a window covering part of one of the owner's windows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvix {

using WindowBounds = std::array<double, 4>;  // x, y, width, height

enum class CompanionRelation { family, covering };
std::string_view relation_name(CompanionRelation relation);

// What the rules need to know about the owned application, read once per scan.
struct CompanionOwner {
  std::int32_t pid = 0;
  std::optional<std::string> bundle_identifier;
  std::vector<WindowBounds> rectangles;  // its on-screen windows wider than 200 points
};

// 120 to 900 points wide and 60 to 700 points high.
bool is_dialog_sized(const WindowBounds& bounds);

// At least 120 x 60 points, overlapping one of the rectangles and at most 40 % of its area.
bool covers_owner_window(const WindowBounds& bounds, const std::vector<WindowBounds>& owner_rectangles);

// The same identifier, or one that continues it after a dot ("com.example.app.helper" for
// "com.example.app"), ignoring ASCII case. A shared vendor prefix alone is not enough.
bool bundle_extends_owner(std::string_view owner_identifier, std::string_view identifier);

// Whether `ancestor` is among the eight nearest ancestors of `pid`; the walk stops at a pid below 2 or an
// unreadable parent.
bool descends_from(std::int32_t pid, std::int32_t ancestor,
                   const std::function<std::optional<std::int32_t>(std::int32_t)>& parent_of);

// The relation of a window of another process to the owner, or none. The process facts (ancestry, bundle
// identifier) are read from the platform only when the window is dialog-sized.
std::optional<CompanionRelation> companion_relation(const CompanionOwner& owner, std::int32_t pid,
                                                    const WindowBounds& bounds);

}  // namespace halvix
