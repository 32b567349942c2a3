#include "desktop_impl.hpp"

namespace plat::sim {

std::vector<PasteboardItem> SimPasteboard::items() {
  auto lock = d_.enter();
  return d_.state.pasteboard.items;
}

std::int64_t SimPasteboard::change_count() {
  auto lock = d_.enter();
  return d_.state.pasteboard.change_count;
}

std::int64_t SimPasteboard::clear_contents() {
  auto lock = d_.enter();
  auto& pasteboard = d_.state.pasteboard;
  pasteboard.items.clear();
  ++pasteboard.change_count;
  d_.log("pasteboard", {{"changeCount", pasteboard.change_count}, {"writer", "host"}, {"op", "clear"}});
  return pasteboard.change_count;
}

bool SimPasteboard::set_string(std::string_view text, std::string_view type) {
  auto lock = d_.enter();
  auto& pasteboard = d_.state.pasteboard;
  if (pasteboard.write_fails) return false;
  if (pasteboard.items.empty()) pasteboard.items.emplace_back();
  auto& representations = pasteboard.items.front().representations;
  std::erase_if(representations, [&](const auto& r) { return r.type == type; });
  representations.push_back({std::string(type), std::string(text)});
  d_.log("pasteboard", {{"changeCount", pasteboard.change_count}, {"writer", "host"}, {"op", "setString"}});
  return true;
}

bool SimPasteboard::write_items(const std::vector<PasteboardItem>& items) {
  auto lock = d_.enter();
  auto& pasteboard = d_.state.pasteboard;
  if (pasteboard.write_fails) return false;
  pasteboard.items.insert(pasteboard.items.end(), items.begin(), items.end());
  d_.log("pasteboard", {{"changeCount", pasteboard.change_count}, {"writer", "host"}, {"op", "writeItems"},
                        {"items", items.size()}});
  return true;
}

}  // namespace plat::sim
