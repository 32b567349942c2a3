#include "element_press.hpp"

#include "actions.hpp"
#include "ax_model.hpp"
#include "desktop_impl.hpp"

namespace plat::sim {

AxError perform_element_action(Desktop::Impl& d, const AxElement& element, const std::string& action) {
  AxNode* node = find_node(d.state, element);
  if (!node) return ax_error::kInvalidUIElement;
  AxError result = ax_error::kActionUnsupported;
  std::vector<Action> reactions;
  if (auto it = node->actions.find(action); it != node->actions.end()) {
    result = it->second.result;
    reactions = it->second.reactions;
  } else if (action == "AXRaise") {
    if (auto* window = linked_window(d.state, element.pid, element.node)) {
      raise_window(d.state, window->id);
      result = ax_error::kSuccess;
    }
  }
  d.log("axAction", {{"pid", element.pid}, {"node", element.node}, {"action", action}, {"result", result}});
  if (result != ax_error::kSuccess) return result;
  run_actions(d, reactions);
  fire_rules(d, Trigger{Trigger::Kind::action, element.pid, element.node, action, std::nullopt});
  return result;
}

}  // namespace plat::sim
