#include "macos/dialogs/foreign_dialog_scan.hpp"

#include "macos/ax/ax_attributes.hpp"
#include "macos/ax/ax_budget.hpp"
#include "macos/dialogs/companion_relation.hpp"
#include "macos/dialogs/dialog_content.hpp"
#include "macos/dialogs/excluded_prompt_owners.hpp"
#include "macos/dialogs/window_geometry.hpp"
#include "macos/window_dictionary.hpp"
#include "macos/window_list.hpp"
#include "platform/platform.hpp"

namespace halvix {
namespace {

constexpr double kOwnerRectangleMinWidth = 200;

CompanionOwner companion_owner(const ProcessIdentity& owner, const std::vector<WindowInfo>& windows) {
  CompanionOwner facts{owner.pid, plat::current().workspace().bundle_identifier(owner.pid), {}};
  for (const WindowInfo& window : windows) {
    if (window.target.pid == owner.pid && window.target.bounds[2] > kOwnerRectangleMinWidth) {
      facts.rectangles.push_back(window.target.bounds);
    }
  }
  return facts;
}

// The accessibility windows of the prompt's application that sit exactly where the prompt is.
void add_prompt_entries(const WindowInfo& prompt, CompanionRelation relation, std::vector<DialogEntry>& entries) {
  const plat::AxElement application = plat::current().accessibility().application_element(prompt.target.pid);
  if (check_ax_budget(application)) return;
  auto windows = read_ax_array(application, "AXWindows");
  if (!windows) return;
  for (const plat::AxElement& window : *windows) {
    const auto frame = read_ax_frame(window);
    if (!frame || !frames_nearly_equal(*frame, prompt.target.bounds)) continue;
    (void)check_ax_budget(window);  // a window that cannot take the time-out is still read with the default
    DialogContent content = collect_dialog_content(window);
    append_close_button(window, content.buttons);
    Json description =
        Json::object({{"kind", "companion"},
                      {"foreign", true},
                      {"application", prompt.application.value_or("")},
                      {"pid", prompt.target.pid},
                      {"title", optional_text_to_json(read_ax_string(window, "AXTitle"))},
                      {"windowId", prompt.target.window_id},
                      {"bounds", ax_frame_to_json(frame)},
                      {"texts", texts_to_json(content.texts)},
                      {"buttons", button_titles_to_json(content.buttons)},
                      {"relation", relation_name(relation)}});
    entries.push_back({std::move(description), std::move(content.buttons)});
  }
}

}  // namespace

Expected<std::vector<DialogEntry>, ToolError> scan_foreign_dialogs(const ProcessIdentity& owner) {
  auto listed = list_onscreen_windows(true);
  if (!listed) return unexpected(std::move(listed).error());
  std::erase_if(*listed, [](const WindowInfo& window) { return !window.on_screen; });

  const CompanionOwner facts = companion_owner(owner, *listed);
  const std::int32_t own_pid = plat::current().processes().own_pid();
  std::vector<DialogEntry> entries;
  for (const WindowInfo& window : *listed) {
    if (window.target.pid == owner.pid || window.target.pid == own_pid) continue;
    if (window.application && is_excluded_prompt_owner(*window.application)) continue;
    const auto relation = companion_relation(facts, window.target.pid, window.target.bounds);
    if (!relation) continue;
    add_prompt_entries(window, *relation, entries);
    if (entries.size() >= kMaxCompanionEntries) break;
  }
  return entries;
}

}  // namespace halvix
