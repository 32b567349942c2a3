#include "macos/process/claim_method.hpp"

#include "macos/process/ownership_lock.hpp"
#include "macos/process/process_identity.hpp"

namespace halvix {

ToolResult route_claim(ServiceState& state, const Json& params) {
  auto requested = deserialize_process_identity(params);
  if (!requested) return unexpected(ToolError{code::INVALID_ARGUMENT, std::move(requested).error()});
  if (state.owner && *state.owner != *requested) {
    return unexpected(ToolError{code::OWNER_CONFLICT, "A helper cannot change its owned application identity"});
  }
  if (auto error = verify_process_identity(*requested)) return unexpected(std::move(*error));
  UniqueFd new_lock;
  if (!state.ownership_lock_fd) {
    auto fd = acquire_ownership_lock(*requested);
    if (!fd) return unexpected(std::move(fd).error());
    new_lock.reset(*fd);
  }
  // Verified once more with the lock held; a lock taken just now is released again on failure.
  if (auto error = verify_process_identity(*requested)) return unexpected(std::move(*error));
  if (new_lock) state.ownership_lock_fd = std::move(new_lock);
  state.owner = *requested;
  return Json::object({{"owner", serialize_process_identity(*requested)}});
}

}  // namespace halvix
