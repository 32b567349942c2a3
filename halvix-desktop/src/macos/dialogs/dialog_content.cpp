#include "macos/dialogs/dialog_content.hpp"

#include <deque>

#include "macos/ax/ax_attributes.hpp"
#include "protocol/utf8.hpp"

namespace halvix {
namespace {

constexpr std::size_t kMaxExamined = 48;
constexpr std::size_t kMaxChildren = 40;
constexpr int kExpandedBelowDepth = 5;

struct Queued {
  plat::AxElement element;
  int depth = 0;
};

// The first label of the element that exists at all; a blank one is not replaced by the next.
std::optional<std::string> first_text(const plat::AxElement& element, const char* preferred, const char* fallback) {
  if (auto text = read_ax_string(element, preferred)) return text;
  return read_ax_string(element, fallback);
}

}  // namespace

DialogContent collect_dialog_content(const plat::AxElement& root) {
  DialogContent content;
  std::deque<Queued> queue{{root, 0}};
  std::size_t examined = 0;
  while (!queue.empty() && examined < kMaxExamined) {
    const Queued current = std::move(queue.front());
    queue.pop_front();
    ++examined;
    const auto role = read_ax_string(current.element, "AXRole");
    if (role == "AXStaticText") {
      const auto text = first_text(current.element, "AXValue", "AXTitle");
      if (text && !is_blank(*text) && content.texts.size() < kMaxDialogTexts) {
        content.texts.emplace_back(leading_scalars(*text, kDialogTextScalars));
      }
    } else if (role == "AXButton") {
      const auto title = first_text(current.element, "AXTitle", "AXDescription");
      if (title && !is_blank(*title) && content.buttons.size() < kMaxDialogButtons) {
        content.buttons.push_back({std::string(leading_scalars(*title, kDialogButtonScalars)), current.element});
      }
    }
    if (current.depth >= kExpandedBelowDepth) continue;
    auto children = read_ax_array(current.element, "AXChildren");
    if (!children) continue;
    const std::size_t count = std::min(children->size(), kMaxChildren);
    for (std::size_t i = 0; i < count; ++i) queue.push_back({(*children)[i], current.depth + 1});
  }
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
