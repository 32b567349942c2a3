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

void prewarm_webrtc_stack() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (ensure_webrtc_stack()) return;
    // Making one element of each kind loads its plugin; the DTLS decoder's construction also generates the
    // shared certificate that every later DTLS transport reuses.
    for (const char* factory : {"webrtcbin", "nicesrc", "nicesink", "dtlsdec", "dtlsenc", "dtlssrtpdec",
                                "dtlssrtpenc", "sctpdec", "sctpenc", "rtpbin", "rtpfunnel", "rtpstorage",
                                "rtpulpfecdec", "rtpreddec", "funnel", "queue"}) {
      if (GstElement* element = gst_element_factory_make(factory, nullptr)) gst_object_unref(element);
    }
  });
}

}  // namespace halvix
