// Writing a whole buffer to a descriptor, across short writes and interrupted calls.
#pragma once

#include <string_view>

namespace halvix {

// False when a write fails (errno tells why) or writes nothing.
bool write_all(int fd, std::string_view bytes);

}  // namespace halvix
