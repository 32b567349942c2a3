#pragma once

#include <cstdint>

#include "platform/app_object.hpp"
#include "platform/sim/desktop.hpp"

namespace plat::sim {

// A window of this host process on the simulated desktop: it appears in the window list (own pid, its level as
// layer) while ordered in, and captures paint its image. Every change is logged as an "overlay" entry.
class SimOverlayWindow final : public OverlayWindow {
 public:
  SimOverlayWindow(Desktop::Impl& desktop, const OverlayWindowConfig& config);
  ~SimOverlayWindow() override;
  void set_frame_origin(Point bottom_up_origin) override;
  void set_image(const Image& image) override;
  void order_front_regardless() override;
  void order_out() override;
  std::uint32_t window_number() override;

 private:
  Desktop::Impl& d_;
  std::uint32_t id_;
};

}  // namespace plat::sim
