#include "macos/dialogs/excluded_prompt_owners.hpp"

#include <algorithm>

namespace halvix {

bool is_excluded_prompt_owner(std::string_view owner_name) {
  return std::ranges::find(excluded_prompt_owners, owner_name) != excluded_prompt_owners.end();
}

}  // namespace halvix
