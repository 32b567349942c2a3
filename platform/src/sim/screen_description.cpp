#include "screen_description.hpp"

#include "platform/base64.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace plat::sim {
namespace {

std::string colour_text(Colour c) {
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
  return text;
}

nlohmann::json rect_json(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// nullopt for values a description cannot name (elements of another application or the application itself).
std::optional<nlohmann::json> value_json(const AxValue& value, std::int32_t pid) {
  if (auto s = value.string()) return *s;
  if (auto b = value.boolean()) return *b;
  if (auto n = value.number()) return *n;
  if (auto p = value.point()) return nlohmann::json{{"point", {p->x, p->y}}};
  if (auto s = value.size()) return nlohmann::json{{"size", {s->width, s->height}}};
  if (auto u = value.url()) return nlohmann::json{{"url", u->url}};
  if (auto e = value.element()) {
    if (e->pid != pid || e->node.empty()) return std::nullopt;
    return nlohmann::json{{"element", e->node}};
  }
  nlohmann::json items = nlohmann::json::array();
  for (const auto& item : *value.array()) {
    auto json = value_json(item, pid);
    if (!json) return std::nullopt;
    items.push_back(std::move(*json));
  }
  return items;
}

nlohmann::json node_json(const AxNode& node, std::int32_t pid) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [name, attribute] : node.attributes) {
    if (attribute.error != ax_error::kSuccess) {
      out[name] = {{"error", attribute.error}};
    } else if (!attribute.value) {
      out[name] = nullptr;
    } else if (auto json = value_json(*attribute.value, pid)) {
      out[name] = std::move(*json);
    }
  }
  return out;
}

nlohmann::json process_json(const ProcessState& process, bool frontmost) {
  nlohmann::json out = {{"pid", process.pid},
                        {"start", process.start.token()},
                        {"executable", process.executable},
                        {"state", process.life == Life::alive    ? "alive"
                                  : process.life == Life::zombie ? "zombie"
                                                                 : "gone"}};
  if (process.ppid) out["ppid"] = *process.ppid;
  if (process.app) {
    out["app"] = {{"name", process.app->name}, {"hidden", process.app->hidden}, {"active", frontmost}};
    if (!process.app->bundle_id.empty()) out["app"]["bundleId"] = process.app->bundle_id;
  }
  return out;
}

nlohmann::json window_json(const State& state, const WindowState& window) {
  nlohmann::json out = {{"id", window.id},
                        {"pid", window.pid},
                        {"layer", window.layer},
                        {"bounds", rect_json(window.bounds)},
                        {"onScreen", window.on_screen},
                        {"alpha", window.alpha},
                        {"shareable", window.shareable},
                        {"ownerApplication", window.has_owner_application},
                        {"fill", colour_text(window.fill)}};
  if (window.owner_name) out["ownerName"] = *window.owner_name;
  if (window.title) out["title"] = *window.title;
  auto app = state.ax.find(window.pid);
  if (!window.ax_node.empty() && app != state.ax.end() && app->second.nodes.count(window.ax_node)) {
    out["ax"] = window.ax_node;
  }
  if (window.image) out["image"] = image_json(*window.image);
  return out;
}

}  // namespace

nlohmann::json image_json(const Image& image) {
  return {{"width", image.width}, {"height", image.height}, {"rgba", plat::encode_base64(image.rgba)}};
}

Image parse_window_image(const DescriptionNode& node) {
  node.allow_only({"width", "height", "rgba"});
  Image image;
  image.width = static_cast<std::uint32_t>(node.required("width").integer(0, 16384));
  image.height = static_cast<std::uint32_t>(node.required("height").integer(0, 16384));
  auto rgba = node.required("rgba");
  auto bytes = plat::decode_base64(rgba.string());
  if (!bytes) rgba.fail("expected base64");
  if (bytes->size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    rgba.fail("expected width * height * 4 bytes");
  }
  image.rgba = std::move(*bytes);
  return image;
}

void write_screen_file(const std::string& path, const nlohmann::json& screen) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = screen.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

nlohmann::json describe_screen(const State& state) {
  nlohmann::json displays = nlohmann::json::array();
  for (const auto& display : state.displays) {
    displays.push_back({{"id", display.id},
                        {"bounds", rect_json(display.bounds)},
                        {"visibleInsets",
                         {{"top", display.visible_insets.top},
                          {"left", display.visible_insets.left},
                          {"bottom", display.visible_insets.bottom},
                          {"right", display.visible_insets.right}}},
                        {"main", display.main},
                        {"active", display.active},
                        {"online", display.online},
                        {"background", colour_text(display.background)}});
  }
  nlohmann::json processes = nlohmann::json::array();
  for (const auto& [pid, process] : state.processes) processes.push_back(process_json(process, state.frontmost == pid));
  nlohmann::json ax = nlohmann::json::object();
  for (const auto& [pid, app] : state.ax) {
    nlohmann::json nodes = nlohmann::json::object();
    for (const auto& [id, node] : app.nodes) nodes[id] = node_json(node, pid);
    ax[std::to_string(pid)] = {{"application", node_json(app.application, pid)}, {"nodes", std::move(nodes)}};
  }
  nlohmann::json windows = nlohmann::json::array();
  for (const auto& window : state.windows) {
    if (!window.raw_entry) windows.push_back(window_json(state, window));
  }
  return {{"permissions",
           {{"accessibility", state.accessibility.granted}, {"screenCapture", state.screen_capture.granted}}},
          {"displays", std::move(displays)},
          {"processes", std::move(processes)},
          {"ax", std::move(ax)},
          {"windows", std::move(windows)}};
}

}  // namespace plat::sim
