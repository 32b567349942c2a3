#include "desktop_impl.hpp"

namespace plat::sim {
namespace {

// Shows the prompt only when access is missing, as the system does; the simulated user may grant it.
bool prompt(Desktop::Impl& d, PermissionState& permission, const char* name) {
  if (permission.granted) return true;
  ++permission.prompts;
  if (permission.grant_on_prompt) permission.granted = true;
  d.log("prompt", {{"permission", name}, {"granted", permission.granted}});
  return permission.granted;
}

}  // namespace

bool SimPermissions::accessibility_trusted() {
  auto lock = d_.enter();
  return d_.state.accessibility.granted;
}

bool SimPermissions::accessibility_trusted_with_prompt() {
  auto lock = d_.enter();
  return prompt(d_, d_.state.accessibility, "accessibility");
}

bool SimPermissions::screen_capture_preflight() {
  auto lock = d_.enter();
  return d_.state.screen_capture.granted;
}

bool SimPermissions::screen_capture_request() {
  auto lock = d_.enter();
  return prompt(d_, d_.state.screen_capture, "screenCapture");
}

}  // namespace plat::sim
