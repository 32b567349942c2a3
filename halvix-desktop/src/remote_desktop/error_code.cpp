#include "remote_desktop/error_code.hpp"

#include <algorithm>

namespace halvix {

std::string sanitize_error_code(std::string_view text) {
  const bool well_formed = !text.empty() && text.size() <= 80 && std::all_of(text.begin(), text.end(), [](char c) {
                             return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '_';
                           });
  return well_formed ? std::string(text) : std::string("DESKTOP_NATIVE_FAILED");
}

}  // namespace halvix
