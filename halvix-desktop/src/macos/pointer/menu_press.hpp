// The "menu" action: walks the owned application's menu bar by exact titles and presses the last item.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "macos/act/action.hpp"
#include "platform/accessibility.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

// The error number of pressing the item that params."path" names, or why it was not pressed.
Expected<plat::AxError, ToolError> press_menu_path(std::int32_t pid, const Json& params);

// The first element whose "AXTitle" equals the title byte for byte.
std::optional<plat::AxElement> find_child_by_title(const std::vector<plat::AxElement>& elements,
                                                   std::string_view title);

// Native code: the press's error number; delivered when it is 0.
ActionResult perform_menu(ActionContext& context);

}  // namespace halvix
