#include "macos/insert/pasteboard_contents.hpp"

#include <algorithm>

namespace halvix {

namespace {

constexpr std::size_t kMaxSavedItems = 32;
constexpr std::size_t kMaxSavedTypes = 32;

}  // namespace

std::vector<plat::PasteboardItem> save_pasteboard(plat::Pasteboard& pasteboard) {
  std::vector<plat::PasteboardItem> items = pasteboard.items();
  if (items.size() > kMaxSavedItems) items.resize(kMaxSavedItems);
  for (plat::PasteboardItem& item : items) {
    auto& types = item.representations;
    if (types.size() > kMaxSavedTypes) types.resize(kMaxSavedTypes);
    std::erase_if(types, [](const plat::PasteboardItem::Representation& type) { return !type.data; });
  }
  return items;
}

bool restore_pasteboard(plat::Pasteboard& pasteboard, const std::vector<plat::PasteboardItem>& saved) {
  pasteboard.clear_contents();
  return saved.empty() || pasteboard.write_items(saved);
}

}  // namespace halvix
