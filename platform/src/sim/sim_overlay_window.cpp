#include "sim_overlay_window.hpp"

#include <filesystem>

#include "ax_model.hpp"
#include "desktop_impl.hpp"

namespace plat::sim {
namespace {

std::string own_program_name() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("halvix-desktop") : path.filename().string();
}

double main_display_height(const State& state) {
  for (const auto& display : state.displays) {
    if (display.main) return display.bounds.height;
  }
  return 0;
}

}  // namespace

SimOverlayWindow::SimOverlayWindow(Desktop::Impl& desktop, const OverlayWindowConfig& config) : d_(desktop) {
  auto lock = d_.enter();
  id_ = ++d_.state.next_window_id;
  WindowState window;
  window.id = id_;
  window.pid = d_.own_pid;
  window.layer = config.level;
  window.bounds = Rect{0, 0, config.content_rect.width, config.content_rect.height};
  window.on_screen = false;
  window.owner_name = own_program_name();
  window.fill = Colour{0, 0, 0, 0};
  window.image = std::make_shared<Image>();
  d_.state.windows.push_back(window);
  d_.log("overlay", {{"op", "create"},
                     {"id", id_},
                     {"level", config.level},
                     {"collectionBehavior", config.collection_behavior},
                     {"ignoresMouseEvents", config.ignores_mouse_events},
                     {"opaque", config.opaque},
                     {"hasShadow", config.has_shadow},
                     {"width", config.content_rect.width},
                     {"height", config.content_rect.height}});
}

SimOverlayWindow::~SimOverlayWindow() {
  auto lock = d_.enter();
  close_window(d_.state, id_);
}

// The origin is bottom-up; the window server's bounds are top-down from the main display's top.
void SimOverlayWindow::set_frame_origin(Point bottom_up_origin) {
  auto lock = d_.enter();
  auto* window = find_window(d_.state, id_);
  if (!window) return;
  window->bounds.x = bottom_up_origin.x;
  window->bounds.y = main_display_height(d_.state) - bottom_up_origin.y - window->bounds.height;
  d_.log("overlay", {{"op", "frame"},
                     {"id", id_},
                     {"originX", bottom_up_origin.x},
                     {"originY", bottom_up_origin.y},
                     {"x", window->bounds.x},
                     {"y", window->bounds.y}});
}

void SimOverlayWindow::set_image(const Image& image) {
  auto lock = d_.enter();
  auto* window = find_window(d_.state, id_);
  if (!window) return;
  window->image = std::make_shared<Image>(image);
  d_.log("overlay", {{"op", "image"}, {"id", id_}, {"width", image.width}, {"height", image.height}});
}

void SimOverlayWindow::order_front_regardless() {
  auto lock = d_.enter();
  auto* window = find_window(d_.state, id_);
  if (!window) return;
  window->on_screen = true;
  raise_window(d_.state, id_);
  d_.log("overlay", {{"op", "front"}, {"id", id_}});
}

void SimOverlayWindow::order_out() {
  auto lock = d_.enter();
  auto* window = find_window(d_.state, id_);
  if (!window) return;
  window->on_screen = false;
  d_.log("overlay", {{"op", "out"}, {"id", id_}});
}

std::uint32_t SimOverlayWindow::window_number() { return id_; }

}  // namespace plat::sim
