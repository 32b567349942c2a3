#pragma once
// Standard base64 (the "+/" alphabet, "=" padding, no line breaks) as the descriptions, the screen files and the
// host's image answers carry it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

std::string encode_base64(const std::vector<std::uint8_t>& bytes);

// None for text that is not padded base64 of whole groups of four.
std::optional<std::vector<std::uint8_t>> decode_base64(const std::string& text);

}  // namespace plat
