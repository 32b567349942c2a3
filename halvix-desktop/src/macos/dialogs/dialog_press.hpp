// Pressing one button of one dialog, found afresh on screen, and checking afterwards whether the dialog went.
#pragma once

#include <cstdint>
#include <string>

#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/process_identity.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct DialogPress {
  plat::AxError native_code = 0;  // what the press answered; a refused press is not an error of the method
  Json pressed;                   // the pressed dialog's description
};

// The owned dialog or sheet at the scan position.
Expected<DialogPress, ToolError> press_dialog_button(const ProcessIdentity& owner, std::uint64_t index,
                                                     const std::string& title);
// The companion prompt with this window number.
Expected<DialogPress, ToolError> press_foreign_dialog_button(const ProcessIdentity& owner, std::uint32_t window_id,
                                                             const std::string& title);

// Scans again; a dialog that cannot be scanned for counts as still there.
bool dialog_still_present(const ProcessIdentity& owner, const Json& pressed, bool foreign);

}  // namespace halvix
