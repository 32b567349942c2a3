#pragma once
// The caller's request for a terminal receipt: which session it is, and where the file goes.
#include <optional>
#include <string>
#include <string_view>

#include "protocol/json_value.hpp"

namespace halvix {

struct Descriptor {
  std::string session_id;
  std::string generation;
  std::string nonce;
  std::string path;
};

enum class DescriptorField { session_id, generation, nonce, path };

// Member name to field; any other name is none.
std::optional<DescriptorField> descriptor_field(std::string_view name);

// An object with exactly the four string members.
std::optional<Descriptor> read_descriptor_object(const Json::Object& members);
// An array of exactly four strings: sessionId, generation, nonce, path.
std::optional<Descriptor> read_descriptor_array(const Json::Array& items);
// Either form; anything else is none.
std::optional<Descriptor> deserialize_descriptor(const Json& value);

// "desktop-terminal-" + nonce + ".json".
std::string expected_receipt_file_name(std::string_view nonce);

// Whether the strings follow the rules: 64 hexadecimal nonce bytes, a 36-byte session id, a generation of 1
// to 128 bytes, an absolute path whose file name is the expected one, byte for byte, under a directory.
bool descriptor_is_valid(const Descriptor& descriptor);

// The directory part of the path ("/" for a file directly under the root, "." for a bare file name).
std::string receipt_directory(const std::string& path);

}  // namespace halvix
