#include "desktop_impl.hpp"

namespace plat::sim {

std::vector<PasteboardItem> SimPasteboard::items() { return {}; }
std::int64_t SimPasteboard::change_count() { return 0; }
std::int64_t SimPasteboard::clear_contents() { return 0; }
bool SimPasteboard::set_string(std::string_view, std::string_view) { return false; }
bool SimPasteboard::write_items(const std::vector<PasteboardItem>&) { return false; }

}  // namespace plat::sim
