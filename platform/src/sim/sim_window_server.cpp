#include "desktop_impl.hpp"

namespace plat::sim {

std::optional<std::vector<CfValue>> SimWindowServer::copy_window_list(WindowListOption, std::uint32_t) {
  auto lock = d_.enter();
  return std::vector<CfValue>{};
}

}  // namespace plat::sim
