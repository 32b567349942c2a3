#include "description_node.hpp"

#include <cmath>
#include <set>

#include "platform/sim/desktop.hpp"

namespace plat::sim {

using nlohmann::json;

namespace {

// Tracks where the parser is, to name duplicate members by their path.
struct ParseFrame {
  bool is_object = false;
  std::set<std::string> keys;
  std::string key;
  std::size_t index = 0;
};

std::string frames_path(const std::vector<ParseFrame>& frames) {
  std::string path;
  for (const auto& frame : frames) {
    if (frame.is_object) {
      if (frame.key.empty() && &frame == &frames.back()) continue;
      path += (path.empty() ? "" : ".") + frame.key;
    } else {
      path += "[" + std::to_string(frame.index) + "]";
    }
  }
  return path;
}

void count_array_element(std::vector<ParseFrame>& frames) {
  if (!frames.empty() && !frames.back().is_object) ++frames.back().index;
}

}  // namespace

json parse_description_text(std::string_view text) {
  std::vector<ParseFrame> frames;
  auto track = [&frames](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        frames.push_back(ParseFrame{event == json::parse_event_t::object_start, {}, {}, 0});
        break;
      case json::parse_event_t::key: {
        auto& frame = frames.back();
        frame.key = parsed.get<std::string>();
        if (!frame.keys.insert(frame.key).second) {
          throw DescriptionError(frames_path(frames) + ": duplicate member");
        }
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        frames.pop_back();
        count_array_element(frames);
        break;
      case json::parse_event_t::value:
        count_array_element(frames);
        break;
    }
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), track);
  } catch (const json::parse_error& error) {
    throw DescriptionError(std::string("not valid JSON: ") + error.what());
  }
}

void DescriptionNode::fail(std::string_view what) const {
  throw DescriptionError((path_.empty() ? std::string("(top level)") : path_) + ": " + std::string(what));
}

std::string DescriptionNode::found() const {
  std::string text = value_->dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return ", found " + text;
}

std::string DescriptionNode::child_path(std::string_view name) const {
  return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

void DescriptionNode::allow_only(std::initializer_list<std::string_view> names) const {
  if (!is_object()) fail("expected an object" + found());
  for (const auto& [key, value] : value_->items()) {
    bool known = false;
    for (auto name : names) known = known || key == name;
    if (!known) {
      std::string list;
      for (auto name : names) list += (list.empty() ? "" : ", ") + std::string(name);
      DescriptionNode(value, child_path(key)).fail("unknown member (expected one of " + list + ")");
    }
  }
}

std::optional<DescriptionNode> DescriptionNode::member(std::string_view name) const {
  if (!is_object()) fail("expected an object" + found());
  auto it = value_->find(std::string(name));
  if (it == value_->end()) return std::nullopt;
  return DescriptionNode(*it, child_path(name));
}

DescriptionNode DescriptionNode::required(std::string_view name) const {
  auto node = member(name);
  if (!node) DescriptionNode(*value_, child_path(name)).fail("missing");
  return *node;
}

std::vector<std::pair<std::string, DescriptionNode>> DescriptionNode::members() const {
  if (!is_object()) fail("expected an object" + found());
  std::vector<std::pair<std::string, DescriptionNode>> result;
  for (const auto& [key, value] : value_->items()) result.emplace_back(key, DescriptionNode(value, child_path(key)));
  return result;
}

std::vector<DescriptionNode> DescriptionNode::elements() const {
  if (!is_array()) fail("expected an array" + found());
  std::vector<DescriptionNode> result;
  for (std::size_t i = 0; i < value_->size(); ++i) {
    result.emplace_back((*value_)[i], path_ + "[" + std::to_string(i) + "]");
  }
  return result;
}

bool DescriptionNode::boolean() const {
  if (!is_bool()) fail("expected true or false" + found());
  return value_->get<bool>();
}

std::string DescriptionNode::string() const {
  if (!is_string()) fail("expected a string" + found());
  return value_->get<std::string>();
}

std::string DescriptionNode::nonempty_string() const {
  auto text = string();
  if (text.empty()) fail("expected a non-empty string");
  return text;
}

double DescriptionNode::number() const {
  if (!is_number()) fail("expected a number" + found());
  double value = value_->get<double>();
  if (!std::isfinite(value)) fail("expected a finite number" + found());
  return value;
}

double DescriptionNode::number(double min, double max) const {
  double value = number();
  if (value < min || value > max) {
    fail("expected a number from " + json(min).dump() + " to " + json(max).dump() + found());
  }
  return value;
}

std::int64_t DescriptionNode::integer(std::int64_t min, std::int64_t max) const {
  std::string expected = "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
  if (value_->is_number_unsigned()) {
    auto value = value_->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(value) < min) fail(expected + found());
    return static_cast<std::int64_t>(value);
  }
  if (!value_->is_number_integer()) fail(expected + found());
  auto value = value_->get<std::int64_t>();
  if (value < min || value > max) fail(expected + found());
  return value;
}

Rect DescriptionNode::rect() const {
  auto parts = elements();
  if (parts.size() != 4) fail("expected [x, y, width, height]" + found());
  Rect rect{parts[0].number(), parts[1].number(), parts[2].number(), parts[3].number()};
  if (rect.width < 0 || rect.height < 0) fail("width and height must not be negative");
  return rect;
}

Point DescriptionNode::point() const {
  auto parts = elements();
  if (parts.size() != 2) fail("expected [x, y]" + found());
  return Point{parts[0].number(), parts[1].number()};
}

Size DescriptionNode::size() const {
  auto parts = elements();
  if (parts.size() != 2) fail("expected [width, height]" + found());
  Size size{parts[0].number(), parts[1].number()};
  if (size.width < 0 || size.height < 0) fail("width and height must not be negative");
  return size;
}

std::string DescriptionNode::word(std::initializer_list<std::string_view> words) const {
  std::string list;
  for (auto w : words) list += (list.empty() ? "\"" : ", \"") + std::string(w) + "\"";
  if (!is_string()) fail("expected one of " + list + found());
  auto text = value_->get<std::string>();
  for (auto w : words) {
    if (text == w) return text;
  }
  fail("expected one of " + list + found());
}

bool DescriptionNode::boolean_or(std::string_view name, bool fallback) const {
  auto node = member(name);
  return node ? node->boolean() : fallback;
}

std::string DescriptionNode::string_or(std::string_view name, std::string fallback) const {
  auto node = member(name);
  return node ? node->string() : fallback;
}

std::int64_t DescriptionNode::integer_or(std::string_view name, std::int64_t min, std::int64_t max,
                                         std::int64_t fallback) const {
  auto node = member(name);
  return node ? node->integer(min, max) : fallback;
}

double DescriptionNode::number_or(std::string_view name, double min, double max, double fallback) const {
  auto node = member(name);
  return node ? node->number(min, max) : fallback;
}

}  // namespace plat::sim
