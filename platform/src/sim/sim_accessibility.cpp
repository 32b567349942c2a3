#include "desktop_impl.hpp"

namespace plat::sim {

AxElement SimAccessibility::application_element(std::int32_t pid) { return AxElement{pid, {}}; }
AxError SimAccessibility::set_messaging_timeout(const AxElement&, float) { return ax_error::kSuccess; }
AxCopyResult SimAccessibility::copy_attribute(const AxElement&, std::string_view) {
  auto lock = d_.enter();
  return {d_.state.accessibility.granted ? ax_error::kCannotComplete : ax_error::kAPIDisabled, std::nullopt};
}
AxSettableResult SimAccessibility::is_attribute_settable(const AxElement&, std::string_view) {
  auto lock = d_.enter();
  return {d_.state.accessibility.granted ? ax_error::kCannotComplete : ax_error::kAPIDisabled, false};
}
AxError SimAccessibility::set_attribute(const AxElement&, std::string_view, const AxValue&) {
  auto lock = d_.enter();
  return d_.state.accessibility.granted ? ax_error::kCannotComplete : ax_error::kAPIDisabled;
}
AxError SimAccessibility::perform_action(const AxElement&, std::string_view) {
  auto lock = d_.enter();
  return d_.state.accessibility.granted ? ax_error::kCannotComplete : ax_error::kAPIDisabled;
}

}  // namespace plat::sim
