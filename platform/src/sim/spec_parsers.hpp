#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "description_node.hpp"
#include "state.hpp"

// Readers of the description's parts that actions reuse (a launched process, an added window or element).
namespace plat::sim {

constexpr std::int64_t kMaxPid = 2147483647;

// Element references met while reading one application's tree, checked once the whole tree is known.
struct NodeReferences {
  std::vector<std::pair<DescriptionNode, std::string>> uses;  // (where, node id)
  void check(const AxApp& app) const;
};

// The start of a process that began `ms_ago` milliseconds before `wall_now`.
ProcessStart start_before(std::chrono::nanoseconds wall_now, std::int64_t ms_ago);
Colour parse_colour(const DescriptionNode& node);
// {"top", "left", "bottom", "right"}: points taken by the menu bar and the Dock; members left out are 0.
EdgeInsets parse_edge_insets(const DescriptionNode& node);
CfValue parse_cf_value(const DescriptionNode& node);
// `wall_now` nullopt: a process without a start time starts when it is launched (start left at zero).
ProcessState parse_process(const DescriptionNode& node, std::optional<std::chrono::nanoseconds> wall_now);
WindowState parse_window(const DescriptionNode& node);
// Attribute values: strings, booleans, numbers, arrays, {"element": id}, {"point": [x, y]}, {"size": [w, h]},
// {"url": text}; at the top of an attribute also null and {"error": n}.
AxAttribute parse_ax_attribute(const DescriptionNode& node, std::int32_t pid, NodeReferences& references);
AxNode parse_ax_node(const DescriptionNode& node, std::int32_t pid, NodeReferences& references);
AxApp parse_ax_app(const DescriptionNode& node, std::int32_t pid);
Rule parse_rule(const DescriptionNode& node);

}  // namespace plat::sim
