#include "remote_desktop/webrtc_stack.hpp"

#include <gst/gst.h>

#include <mutex>

namespace halvix {

StackError ensure_webrtc_stack() {
  static std::once_flag once;
  static StackError failure;
  std::call_once(once, [] {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
      failure = error ? error->message : "gstreamer could not be initialised";
      if (error) g_error_free(error);
    }
  });
  return failure;
}

void prewarm_dtls_certificate() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (ensure_webrtc_stack()) return;
    // The decoder's construction generates the shared certificate that every later DTLS transport reuses.
    if (GstElement* decoder = gst_element_factory_make("dtlsdec", nullptr)) gst_object_unref(decoder);
  });
}

WebRtcPrewarm::WebRtcPrewarm() : thread_([] { prewarm_dtls_certificate(); }) {}

WebRtcPrewarm::~WebRtcPrewarm() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace halvix
