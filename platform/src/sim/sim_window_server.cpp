#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

CfValue window_dictionary(const State& state, const WindowState& window, bool on_screen) {
  CfValue::Dictionary entry;
  entry[window_key::kLayer] = CfValue{static_cast<double>(window.layer)};
  entry[window_key::kOwnerPid] = CfValue{static_cast<double>(window.pid)};
  entry[window_key::kNumber] = CfValue{static_cast<double>(window.id)};
  entry[window_key::kBounds] = CfValue{CfValue::Dictionary{{"X", CfValue{window.bounds.x}},
                                                           {"Y", CfValue{window.bounds.y}},
                                                           {"Width", CfValue{window.bounds.width}},
                                                           {"Height", CfValue{window.bounds.height}}}};
  entry[window_key::kIsOnscreen] = CfValue{on_screen};
  entry[window_key::kAlpha] = CfValue{window.alpha};
  if (auto owner = window_owner_name(state, window)) entry[window_key::kOwnerName] = CfValue{*owner};
  // Window titles are withheld from processes without Screen Recording.
  if (window.title && state.screen_capture.granted) entry[window_key::kName] = CfValue{*window.title};
  for (const auto& [key, value] : window.raw) {
    if (value) {
      entry[key] = *value;
    } else {
      entry.erase(key);
    }
  }
  return CfValue{std::move(entry)};
}

}  // namespace

std::optional<std::vector<CfValue>> SimWindowServer::copy_window_list(WindowListOption option,
                                                                      std::uint32_t relative_to_window) {
  auto lock = d_.enter();
  if (d_.state.window_list_fails) return std::nullopt;
  std::vector<CfValue> list;
  if (option == WindowListOption::on_screen_above_window && !find_window(d_.state, relative_to_window)) return list;
  for (const auto& window : d_.state.windows) {
    if (window.raw_entry) {
      if (option == WindowListOption::all) list.push_back(*window.raw_entry);
      continue;
    }
    if (option == WindowListOption::on_screen_above_window && window.id == relative_to_window) break;
    bool on_screen = window_on_screen(d_.state, window);
    if (option != WindowListOption::all && !on_screen) continue;
    list.push_back(window_dictionary(d_.state, window, on_screen));
  }
  return list;
}

}  // namespace plat::sim
