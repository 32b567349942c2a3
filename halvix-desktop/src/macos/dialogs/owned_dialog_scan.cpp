#include "macos/dialogs/owned_dialog_scan.hpp"

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/dialogs/dialog_content.hpp"
#include "macos/dialogs/element_walk.hpp"
#include "macos/dialogs/window_geometry.hpp"
#include "macos/window_dictionary.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

constexpr std::size_t kMaxSheetSearch = 120;
constexpr int kSheetSearchBelowDepth = 3;

bool has_dialog_subrole(const std::optional<std::string>& subrole) {
  return subrole == "AXDialog" || subrole == "AXSystemDialog" || subrole == "AXFloatingWindow" ||
         subrole == "AXSystemFloatingWindow";
}

Json owned_description(std::string_view kind, const Json& title, const std::optional<std::string>& subrole,
                       bool modal, const Json& window_id, const std::optional<plat::Rect>& frame,
                       const DialogContent& content) {
  return Json::object({{"kind", kind},
                       {"title", title},
                       {"subrole", optional_text_to_json(subrole)},
                       {"modal", modal},
                       {"windowId", window_id},
                       {"bounds", ax_frame_to_json(frame)},
                       {"texts", texts_to_json(content.texts)},
                       {"buttons", button_titles_to_json(content.buttons)}});
}

// The sheets inside a window, breadth-first: a sheet is not searched further, other elements only near the
// top of the window.
std::vector<plat::AxElement> find_sheets(const plat::AxElement& window) {
  std::vector<plat::AxElement> sheets;
  walk_elements(window, kMaxSheetSearch, [&](const plat::AxElement& element, int depth) {
    if (depth >= 1 && read_ax_string(element, "AXRole") == "AXSheet") {
      sheets.push_back(element);
      return false;
    }
    return depth < kSheetSearchBelowDepth;
  });
  return sheets;
}

}  // namespace

Expected<std::vector<DialogEntry>, ToolError> scan_owned_dialogs(std::int32_t owner_pid) {
  const plat::AxElement application = plat::current().accessibility().application_element(owner_pid);
  if (auto error = check_ax_budget(application)) return unexpected(std::move(*error));
  auto listed = list_onscreen_windows(false);
  const std::vector<WindowInfo> server_windows = listed ? std::move(*listed) : std::vector<WindowInfo>{};

  std::vector<DialogEntry> entries;
  auto windows = read_ax_array(application, "AXWindows");
  if (!windows) return entries;
  for (const plat::AxElement& window : *windows) {
    (void)check_ax_budget(window);  // a window that cannot take the time-out is still read with the default
    const auto subrole = read_ax_string(window, "AXSubrole");
    const bool modal = read_ax_bool(window, "AXModal").value_or(false);
    const auto frame = read_ax_frame(window);
    const Json title = optional_text_to_json(read_ax_string(window, "AXTitle"));
    const Json window_id = matching_window_number(server_windows, owner_pid, frame);

    if (modal || has_dialog_subrole(subrole)) {
      DialogContent content = collect_dialog_content(window);
      append_close_button(window, content.buttons);
      Json description = owned_description("dialog", title, subrole, modal, window_id, frame, content);
      entries.push_back({std::move(description), std::move(content.buttons)});
    }
    for (const plat::AxElement& sheet : find_sheets(window)) {
      DialogContent content = collect_dialog_content(sheet);
      Json description = owned_description("sheet", title, read_ax_string(sheet, "AXSubrole"), true, window_id,
                                            read_ax_frame(sheet), content);
      entries.push_back({std::move(description), std::move(content.buttons)});
    }
  }
  return entries;
}

}  // namespace halvix
