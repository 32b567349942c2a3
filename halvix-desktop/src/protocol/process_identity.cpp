#include "protocol/process_identity.hpp"

#include "protocol/record_reader.hpp"

namespace halvix {

Expected<ProcessIdentity, std::string> deserialize_process_identity(const Json& value) {
  ProcessIdentity identity;
  auto failure = read_record(value, "ProcessIdentity", {"pid", "process_start", "executable"},
                             [&](std::size_t field, const Json& member) -> FieldFailure {
                               switch (field) {
                                 case 0: return read_i32_field(member, identity.pid);
                                 case 1: return read_string_field(member, identity.process_start);
                                 default: return read_string_field(member, identity.executable);
                               }
                             });
  if (failure) return unexpected(std::move(*failure));
  return identity;
}

Json serialize_process_identity(const ProcessIdentity& identity) {
  return Json::object({{"pid", Json(identity.pid)},
                       {"process_start", Json(identity.process_start)},
                       {"executable", Json(identity.executable)}});
}

}  // namespace halvix
