#include "macos/dialogs/dialog_content.hpp"

#include "macos/ax/ax_attributes.hpp"
#include "macos/dialogs/element_walk.hpp"
#include "protocol/utf8.hpp"

namespace halvix {
namespace {

constexpr std::size_t kMaxExamined = 48;
constexpr int kExpandedBelowDepth = 5;

// The first label of the element that exists at all; a blank one is not replaced by the next.
std::optional<std::string> first_text(const plat::AxElement& element, const char* preferred, const char* fallback) {
  if (auto text = read_ax_string(element, preferred)) return text;
  return read_ax_string(element, fallback);
}

}  // namespace

DialogContent collect_dialog_content(const plat::AxElement& root) {
  DialogContent content;
  walk_elements(root, kMaxExamined, [&](const plat::AxElement& element, int depth) {
    const auto role = read_ax_string(element, "AXRole");
    if (role == "AXStaticText") {
      const auto text = first_text(element, "AXValue", "AXTitle");
      if (text && !is_blank(*text) && content.texts.size() < kMaxDialogTexts) {
        content.texts.emplace_back(leading_scalars(*text, kDialogTextScalars));
      }
    } else if (role == "AXButton") {
      const auto title = first_text(element, "AXTitle", "AXDescription");
      if (title && !is_blank(*title) && content.buttons.size() < kMaxDialogButtons) {
        content.buttons.push_back({std::string(leading_scalars(*title, kDialogButtonScalars)), element});
      }
    }
    return depth < kExpandedBelowDepth;
  });
  return content;
}

void append_close_button(const plat::AxElement& window, std::vector<DialogButton>& buttons) {
  if (auto close = read_ax_element(window, "AXCloseButton")) {
    buttons.push_back({std::string(kCloseWindowButton), std::move(*close)});
  }
}

Json texts_to_json(const std::vector<std::string>& texts) {
  Json::Array items(texts.begin(), texts.end());
  return Json(std::move(items));
}

Json button_titles_to_json(const std::vector<DialogButton>& buttons) {
  Json::Array titles;
  for (const DialogButton& button : buttons) titles.emplace_back(button.title);
  return Json(std::move(titles));
}

}  // namespace halvix
