#include <cstdio>

#include "platform/process_table.hpp"

namespace plat {

std::string ProcessStart::token() const {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%lld%06lld", static_cast<long long>(seconds),
                static_cast<long long>(microseconds));
  return buffer;
}

}  // namespace plat
