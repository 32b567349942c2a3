#include "desktop_impl.hpp"
#include "sim_overlay_window.hpp"

namespace plat::sim {

void SimAppObject::ensure_shared_application() {}

void SimAppObject::set_activation_policy(ActivationPolicy policy) {
  auto lock = d_.enter();
  d_.log("activationPolicy", {{"policy", static_cast<int>(policy)}});
}

// The main run loop has no sources here: a slice is a timed wait that a wake-up ends early.
void SimAppObject::run_main_loop_slice(std::chrono::nanoseconds duration) {
  std::unique_lock lock(wake_mutex_);
  wake_.wait_for(lock, d_.clock->to_real(duration), [this] { return woken_; });
  woken_ = false;
}

void SimAppObject::wake_main_run_loop() {
  {
    std::lock_guard lock(wake_mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

std::unique_ptr<OverlayWindow> SimAppObject::create_overlay_window(const OverlayWindowConfig& config) {
  {
    auto lock = d_.enter();
    if (d_.state.missing_classes.count("NSWindow")) return nullptr;
  }
  return std::make_unique<SimOverlayWindow>(d_, config);
}

}  // namespace plat::sim
