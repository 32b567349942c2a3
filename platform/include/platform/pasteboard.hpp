#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr const char* kPasteboardPlainText = "public.utf8-plain-text";

// One item of the general pasteboard: its types in order, each with its data (nullopt when the data cannot
// be produced).
struct PasteboardItem {
  struct Representation {
    std::string type;
    std::optional<std::string> data;  // bytes
    bool operator==(const Representation&) const = default;
  };
  std::vector<Representation> representations;
  bool operator==(const PasteboardItem&) const = default;
};

// The general pasteboard.
class Pasteboard {
 public:
  virtual ~Pasteboard() = default;
  virtual std::vector<PasteboardItem> items() = 0;
  virtual std::int64_t change_count() = 0;
  // Empties the pasteboard and returns the new change count.
  virtual std::int64_t clear_contents() = 0;
  // Writes one representation onto the pasteboard's (new) item; false when the write failed.
  virtual bool set_string(std::string_view text, std::string_view type) = 0;
  // Writes whole items; false when the write failed.
  virtual bool write_items(const std::vector<PasteboardItem>& items) = 0;
};

}  // namespace plat
