// One dialog found by a scan: its description as answered, and the buttons that can be pressed in it. Entries
// live for one method call; nothing about dialogs is kept between calls.
#pragma once

#include <string>
#include <vector>

#include "platform/accessibility.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

struct DialogButton {
  std::string title;  // at most 80 characters
  plat::AxElement element;
};

struct DialogEntry {
  Json description;
  std::vector<DialogButton> buttons;
};

// Whether a scanned dialog is the pressed one still on screen: same kind, texts and buttons, and the same
// window number unless either side has none. Titles, bounds and modality may change without counting.
bool is_same_dialog(const Json& scanned, const Json& pressed);

}  // namespace halvix
