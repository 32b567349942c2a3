#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "state.hpp"

// Element and window bookkeeping shared by the accessibility calls, input effects and actions.
namespace plat::sim {

AxApp* find_app(State& state, std::int32_t pid);
// The element's node (the application node for an application element); nullptr when it does not exist.
AxNode* find_node(State& state, const AxElement& element);
WindowState* find_window(State& state, std::uint32_t id);
// The window whose accessibility element is this node, if any.
WindowState* linked_window(State& state, std::int32_t pid, const std::string& node);
// The window element that contains the node (itself for a window element), searching the app's AXWindows.
std::optional<std::string> containing_window(State& state, std::int32_t pid, const std::string& node);

// Every element reachable from `root` through AXChildren, breadth first, each once (root first).
std::vector<std::string> subtree(State& state, std::int32_t pid, const std::string& root);
// AXPosition and AXSize of a node when both are set.
std::optional<Rect> node_frame(const AxNode& node);

void append_element(AxNode* node, const char* attribute, std::int32_t pid, const std::string& id);
// Removes the node and every reference to it.
void remove_node(State& state, std::int32_t pid, const std::string& id);

// Moves a window; the frames of its elements move along.
void move_window(State& state, WindowState& window, const Rect& bounds);
// To the front of its layer.
void raise_window(State& state, std::uint32_t id);
// Removes the window and its element.
void close_window(State& state, std::uint32_t id);
// Setting AXPosition/AXSize of a window element moves the window; true when it was such a set.
bool set_linked_window_geometry(State& state, std::int32_t pid, const std::string& node, const std::string& attribute,
                                const AxAttribute& value);

// Text fields: AXValue is the text, the selection is in UTF-16 units.
bool is_secure(const AxNode& node);
std::optional<std::string> text_value(const AxNode& node);
std::string selected_text(const AxNode& node);
void replace_selection(AxNode& node, const std::string& text);
void delete_backward(AxNode& node);
// What a set of AXValue stores: nullopt when the transform rejects it (with `error` set) or ignores it.
std::optional<std::string> transformed_value(const ValueTransform& transform, const std::string& value, AxError& error);

}  // namespace plat::sim
