// Bringing an application to the front and asking it to quit, always through its running-application
// object, and only after the owner's identity was verified again right before acting.
#pragma once

#include <cstdint>

#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// PROCESS_GONE "Owned application has exited".
ToolError owned_application_exited();

// Activates the owner with all its windows, ignoring other apps, and waits up to about 1 s for it to
// become active. {"activated", "deliveryAccepted", "execution", "frontmost"}; a refused activation is an
// answer, not an error.
Expected<Json, ToolError> activate_owner(const ProcessIdentity& owner);

struct TerminateOutcome {
  Json result;
  bool quit_requested = false;  // the quit request was sent: every snapshot must go
};

// Asks the owner to quit and watches for up to 3 s whether it did. An owner that is already gone is an
// answer ({"closed": true, "dispatch": "none", ...}), not an error.
Expected<TerminateOutcome, ToolError> terminate_owner(const ProcessIdentity& owner);

// Activates the application of a pid and reports whether it is active at the end (false without one).
bool activate_app(std::int32_t pid);
// Whether the application of a pid is active (false without one).
bool is_app_active(std::int32_t pid);
// Unhides a hidden application; true only when it was hidden and the unhide was accepted.
bool unhide_app(std::int32_t pid);

}  // namespace halvix
