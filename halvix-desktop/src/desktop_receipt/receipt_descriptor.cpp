#include "desktop_receipt/receipt_descriptor.hpp"

#include <algorithm>
#include <array>

namespace halvix {
namespace {

std::string* field_slot(Descriptor& descriptor, DescriptorField field) {
  switch (field) {
    case DescriptorField::session_id: return &descriptor.session_id;
    case DescriptorField::generation: return &descriptor.generation;
    case DescriptorField::nonce: return &descriptor.nonce;
    case DescriptorField::path: return &descriptor.path;
  }
  return nullptr;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<DescriptorField> descriptor_field(std::string_view name) {
  if (name == "sessionId") return DescriptorField::session_id;
  if (name == "generation") return DescriptorField::generation;
  if (name == "nonce") return DescriptorField::nonce;
  if (name == "path") return DescriptorField::path;
  return std::nullopt;
}

std::optional<Descriptor> read_descriptor_object(const Json::Object& members) {
  Descriptor descriptor;
  std::array<bool, 4> seen{};
  for (const auto& [name, value] : members) {
    const auto field = descriptor_field(name);
    if (!field || !value.is_string()) return std::nullopt;
    seen[static_cast<std::size_t>(*field)] = true;
    *field_slot(descriptor, *field) = value.as_string();
  }
  if (!std::all_of(seen.begin(), seen.end(), [](bool present) { return present; })) return std::nullopt;
  return descriptor;
}

std::optional<Descriptor> read_descriptor_array(const Json::Array& items) {
  if (items.size() != 4) return std::nullopt;
  if (!std::all_of(items.begin(), items.end(), [](const Json& item) { return item.is_string(); })) {
    return std::nullopt;
  }
  return Descriptor{items[0].as_string(), items[1].as_string(), items[2].as_string(), items[3].as_string()};
}

std::optional<Descriptor> deserialize_descriptor(const Json& value) {
  if (value.is_object()) return read_descriptor_object(value.as_object());
  if (value.is_array()) return read_descriptor_array(value.as_array());
  return std::nullopt;
}

std::string expected_receipt_file_name(std::string_view nonce) {
  return "desktop-terminal-" + std::string(nonce) + ".json";
}

std::string receipt_directory(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool descriptor_is_valid(const Descriptor& descriptor) {
  const auto& nonce = descriptor.nonce;
  if (nonce.size() != 64 || !std::all_of(nonce.begin(), nonce.end(), is_hex_digit)) return false;
  if (descriptor.session_id.size() != 36) return false;
  if (descriptor.generation.empty() || descriptor.generation.size() > 128) return false;
  const auto& path = descriptor.path;
  // Being absolute, the path always names a directory ("/" at least) before its file name.
  if (path.empty() || path.front() != '/') return false;
  // The file name is what follows the last "/", so a trailing slash leaves none. The expected name is
  // ASCII, so the byte comparison also settles that the name is valid UTF-8.
  const std::string_view file_name = std::string_view(path).substr(path.rfind('/') + 1);
  return file_name == expected_receipt_file_name(nonce);
}

}  // namespace halvix
