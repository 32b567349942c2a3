#include "macos/act/action_outcome.hpp"

#include "protocol/response_envelope.hpp"

namespace halvix {

Json action_outcome(const ActionEffect& effect, const Snapshot& snapshot) {
  return Json::object({{"dispatch", "attempted"},
                       {"nativeCode", effect.native_code},
                       {"deliveryAccepted", effect.delivery_accepted},
                       {"confirmed", effect.confirmed},
                       {"effect", effect.confirmed ? "confirmed" : "unverified"},
                       {"via", effect.via},
                       {"execution", execution_phase("terminal")},
                       {"snapshot_id", snapshot.id},
                       {"target", serialize_target(snapshot.target)}});
}

}  // namespace halvix
