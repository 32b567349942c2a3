// What a dialog says and which buttons it offers, read from its accessibility elements in a bounded walk.
#pragma once

#include <string>
#include <vector>

#include "macos/dialogs/dialog_entry.hpp"
#include "platform/accessibility.hpp"
#include "protocol/json_value.hpp"

namespace halvix {

inline constexpr std::size_t kMaxDialogTexts = 8;
inline constexpr std::size_t kMaxDialogButtons = 8;
inline constexpr std::size_t kDialogTextScalars = 240;
inline constexpr std::size_t kDialogButtonScalars = 80;
inline constexpr std::string_view kCloseWindowButton = "[Close window]";

struct DialogContent {
  std::vector<std::string> texts;
  std::vector<DialogButton> buttons;
};

// Breadth-first from the element: at most 48 elements, the first 40 children of each, five levels deep;
// the static texts (at most 8, each cut to 240 characters) and the titled buttons (at most 8, each cut to
// 80 characters), in the order found.
DialogContent collect_dialog_content(const plat::AxElement& element);

// The window's close button, when it has one, as the button "[Close window]" after the others.
void append_close_button(const plat::AxElement& window, std::vector<DialogButton>& buttons);

Json texts_to_json(const std::vector<std::string>& texts);
Json button_titles_to_json(const std::vector<DialogButton>& buttons);

}  // namespace halvix
