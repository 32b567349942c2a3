#include "macos/process/owner_verification.hpp"

#include "macos/process/process_identity.hpp"

namespace halvix {

ToolFailure verify_recorded_owner(const ServiceState& state) { return verify_process_identity(*state.owner); }

}  // namespace halvix
