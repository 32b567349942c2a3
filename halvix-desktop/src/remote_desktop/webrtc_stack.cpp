#include "remote_desktop/webrtc_stack.hpp"

#include <gst/gst.h>

#include <mutex>
#include <system_error>
#include <thread>

namespace halvix {
namespace {

void make_and_drop(const char* factory) {
  if (GstElement* element = gst_element_factory_make(factory, nullptr)) gst_object_unref(element);
}

// The plugins of a connection's transports: making one element of each kind loads its plugin. The DTLS-SRTP
// encoder brings the SRTP plugin, whose start-up is slow too; no DTLS decoder is made here, as it would wait for
// the certificate.
void load_transport_plugins() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (ensure_webrtc_stack()) return;
    for (const char* factory : {"nicesrc", "nicesink", "dtlsenc", "dtlssrtpenc", "sctpdec", "sctpenc", "rtpbin",
                                "rtpfunnel", "rtpstorage", "rtpulpfecdec", "rtpreddec", "funnel", "queue"}) {
      make_and_drop(factory);
    }
  });
}

// Loaded otherwise by the first connection.
void load_webrtcbin_plugin() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (ensure_webrtc_stack()) return;
    make_and_drop("webrtcbin");
  });
}

// The first DTLS decoder generates the certificate; one made meanwhile on another thread waits for it.
void make_dtls_certificate() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (ensure_webrtc_stack()) return;
    make_and_drop("dtlsdec");
  });
}

}  // namespace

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

void prewarm_webrtc_stack(const std::function<void()>& connection) {
  std::thread certificate;
  try {
    certificate = std::thread(make_dtls_certificate);
  } catch (const std::system_error&) {
    // Without a second thread the two halves run one after the other.
  }
  if (ensure_webrtc_stack()) {
    if (certificate.joinable()) certificate.join();
    return;
  }
  if (connection) {
    connection();
  } else {
    load_webrtcbin_plugin();
  }
  load_transport_plugins();
  if (certificate.joinable()) certificate.join();
  make_dtls_certificate();
}

}  // namespace halvix
