#include "remote_desktop/ice_settings.hpp"

#include <cstdlib>

namespace halvix {

std::string normalize_stun_url(std::string_view url) {
  constexpr std::string_view scheme = "stun:";
  if (!url.starts_with(scheme)) return {};
  std::string_view rest = url.substr(scheme.size());
  if (rest.starts_with("//")) rest.remove_prefix(2);
  if (rest.empty()) return {};
  return "stun://" + std::string(rest);
}

IceSettings ice_settings_from_environment() {
  IceSettings settings;
  const char* loopback = std::getenv(kIceLoopbackVariable);
  settings.loopback_only = loopback && std::string_view(loopback) == "1";
  if (const char* stun = std::getenv(kStunServerVariable)) settings.stun_server = normalize_stun_url(stun);
  else if (settings.loopback_only) settings.stun_server.clear();
  return settings;
}

}  // namespace halvix
