// Every failure of the desktop host is a ToolError value: a fixed upper-case code and an English message
// that says what happened or what the caller must do first. Codes are never built at run time: each one is
// declared once in the list below.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "protocol/json_value.hpp"

namespace halvix {

// One line per code; a new code is added here and nowhere else.
#define HALVIX_TOOL_ERROR_CODES(X)  \
  X(INVALID_REQUEST)                \
  X(INVALID_ARGUMENT)               \
  X(INVALID_TARGET)                 \
  X(METHOD_NOT_FOUND)               \
  X(OPERATION_ID_CONFLICT)          \
  X(OPERATION_NOT_FOUND)            \
  X(SESSION_FULL)                   \
  X(OWNER_REQUIRED)                 \
  X(OWNER_CONFLICT)                 \
  X(OWNER_LOCK_UNAVAILABLE)         \
  X(APP_ENTITY_IN_USE)              \
  X(PROCESS_GONE)                   \
  X(PROCESS_IDENTITY_UNAVAILABLE)   \
  X(TARGET_CHANGED)                 \
  X(EXECUTION_UNCONFIRMED)          \
  X(SNAPSHOT_REQUIRED)              \
  X(STALE_SNAPSHOT)                 \
  X(ELEMENT_NOT_FOUND)              \
  X(OBSERVATION_TIMEOUT)            \
  X(SCREEN_PERMISSION_REQUIRED)     \
  X(ACCESSIBILITY_PERMISSION_REQUIRED) \
  X(WINDOW_ENUMERATION_FAILED)      \
  X(WINDOW_GONE)                    \
  X(AX_BUDGET_EXCEEDED)             \
  X(AX_TIMEOUT_UNAVAILABLE)         \
  X(AX_ATTRIBUTE_UNAVAILABLE)       \
  X(AX_TYPE_MISMATCH)               \
  X(AX_WINDOW_AMBIGUOUS)            \
  X(AX_WINDOW_NOT_FOUND)            \
  X(AX_WINDOW_DATA_INVALID)         \
  X(AX_CONTEXT_UNAVAILABLE)         \
  X(WINDOW_CONTEXT_CHANGED)         \
  X(SNAPSHOT_LIMIT)                 \
  X(ELEMENT_CHANGED)                \
  X(ACTION_UNSUPPORTED)             \
  X(DIALOG_NOT_FOUND)               \
  X(DIALOG_BUTTON_NOT_FOUND)        \
  X(APP_NOT_FRONTMOST)              \
  X(SECURE_FIELD_REFUSED)           \
  X(CAPTURE_HELPER_REQUIRED)        \
  X(CAPTURE_FAILED)                 \
  X(CAPTURE_ENCODING_FAILED)        \
  X(CAPTURE_COORDINATOR_FAILED)     \
  X(DESKTOP_FRAME_LIMIT)            \
  X(DESKTOP_DISPLAY_CHANGED)        \
  X(TARGET_UNAVAILABLE)             \
  X(NO_OPERABLE_SCREEN)             \
  X(NATIVE_KEY_FAILED)              \
  X(NATIVE_LAYOUT_FAILED)           \
  X(NATIVE_POINTER_FAILED)          \
  X(MENU_UNAVAILABLE)               \
  X(DESKTOP_INPUT_INVALID)          \
  X(DESKTOP_INPUT_SEQUENCE)         \
  X(DESKTOP_INPUT_DENIED)           \
  X(DESKTOP_KEY_UNSUPPORTED)        \
  X(METHOD_UNAVAILABLE)             \
  X(COORDINATE_OUTSIDE_WINDOW)      \
  X(FOREIGN_OVERLAY_COVERS_TARGET)  \
  X(MENU_ITEM_NOT_FOUND)            \
  X(NO_FOCUSED_ELEMENT)             \
  X(INSERT_UNSUPPORTED)             \
  X(PASTE_UNAVAILABLE)

namespace code {
#define HALVIX_DECLARE_CODE(name) inline constexpr std::string_view name = #name;
HALVIX_TOOL_ERROR_CODES(HALVIX_DECLARE_CODE)
#undef HALVIX_DECLARE_CODE
}  // namespace code

inline constexpr std::array all_error_codes = {
#define HALVIX_LIST_CODE(name) code::name,
    HALVIX_TOOL_ERROR_CODES(HALVIX_LIST_CODE)
#undef HALVIX_LIST_CODE
};

// 1 to 80 characters of "A"-"Z", "0"-"9" and "_", starting with a letter.
constexpr bool is_valid_error_code(std::string_view text) {
  if (text.empty() || text.size() > 80 || text[0] < 'A' || text[0] > 'Z') return false;
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

struct ToolError {
  std::string_view code;  // one of code::*
  std::string message;

  // {"code": ..., "message": ...}
  Json to_json() const;
  friend bool operator==(const ToolError&, const ToolError&) = default;
};

// Error values several methods share, each worded in one place.
namespace tool_errors {
inline constexpr std::string_view kInvalidTargetGeometry = "Invalid process/window identity or geometry";
inline constexpr std::string_view kSnapshotRequired = "Use a fresh snapshot from this service";
inline constexpr std::string_view kStaleSnapshot = "Snapshot expired or belongs to another service";
inline constexpr std::string_view kWindowGone = "Exact window no longer exists";
inline constexpr std::string_view kPidReused = "PID was reused";
inline constexpr std::string_view kWindowChanged = "Window owner or geometry changed; observe again";
inline constexpr std::string_view kAccessibilityNotGranted = "Accessibility permission is not granted to this native host";

ToolError snapshot_required();
ToolError stale_snapshot();
ToolError invalid_target_geometry();
ToolError window_gone();
ToolError pid_reused();
ToolError window_changed();
ToolError accessibility_not_granted();
}  // namespace tool_errors

}  // namespace halvix
