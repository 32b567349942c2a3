#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace plat::sim {

// The messaging time-outs installed on accessibility elements, by pid and node name. A caller installs one
// before each message, mostly on the element it has just addressed, so the slot written last is kept at hand
// (slots of an unordered map stay in place until erased).
class AxTimeouts {
 public:
  void set(std::int32_t pid, const std::string& node, float seconds) {
    if (last_ && last_pid_ == pid && last_node_ == node) {
      *last_ = seconds;
      return;
    }
    last_ = &seconds_.insert_or_assign(Key{pid, node}, seconds).first->second;
    last_pid_ = pid;
    last_node_ = node;
  }

  void clear(std::int32_t pid, const std::string& node) {
    seconds_.erase(Key{pid, node});
    last_ = nullptr;
  }

  std::optional<float> find(std::int32_t pid, const std::string& node) const {
    auto it = seconds_.find(Key{pid, node});
    if (it == seconds_.end()) return std::nullopt;
    return it->second;
  }

 private:
  using Key = std::pair<std::int32_t, std::string>;
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string>{}(key.second) ^ (static_cast<std::size_t>(key.first) * 0x9e3779b97f4a7c15ULL);
    }
  };

  std::unordered_map<Key, float, KeyHash> seconds_;
  float* last_ = nullptr;
  std::int32_t last_pid_ = 0;
  std::string last_node_;
};

}  // namespace plat::sim
