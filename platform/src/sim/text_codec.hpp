#pragma once

#include <string>
#include <string_view>

namespace plat::sim {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);

}  // namespace plat::sim
