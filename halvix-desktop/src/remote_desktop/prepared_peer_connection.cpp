#include "remote_desktop/prepared_peer_connection.hpp"

#include <condition_variable>
#include <mutex>

#include "remote_desktop/ice_settings.hpp"
#include "remote_desktop/webrtc_stack.hpp"
#include "remote_desktop/webrtcbin_peer_connection.hpp"

namespace halvix {
namespace {

struct PreparedSlot {
  std::mutex mutex;
  std::condition_variable built;
  bool preparing = false;
  std::unique_ptr<PeerConnection> connection;
};

PreparedSlot& prepared_slot() {
  static PreparedSlot slot;
  return slot;
}

}  // namespace

std::unique_ptr<PeerConnection> build_session_peer_connection(std::string& error) {
  return WebRtcBinPeerConnection::create(ice_settings_from_environment(), error);
}

PeerConnectionWarmup::PeerConnectionWarmup() {
  PreparedSlot& slot = prepared_slot();
  {
    std::lock_guard lock(slot.mutex);
    slot.preparing = true;
  }
  thread_ = std::thread([&slot] {
    // The connection is built while the certificate is still being made. A failed build is not reported here:
    // the session builds again when it needs the connection and reports that attempt's error.
    std::unique_ptr<PeerConnection> connection;
    prewarm_webrtc_stack([&connection] {
      std::string ignored;
      connection = build_session_peer_connection(ignored);
    });
    {
      std::lock_guard lock(slot.mutex);
      slot.connection = std::move(connection);
      slot.preparing = false;
    }
    slot.built.notify_all();
  });
}

PeerConnectionWarmup::~PeerConnectionWarmup() {
  if (thread_.joinable()) thread_.join();
  std::unique_ptr<PeerConnection> untaken;
  {
    std::lock_guard lock(prepared_slot().mutex);
    untaken = std::move(prepared_slot().connection);
  }
}

std::unique_ptr<PeerConnection> take_prepared_peer_connection() {
  PreparedSlot& slot = prepared_slot();
  std::unique_lock lock(slot.mutex);
  slot.built.wait(lock, [&slot] { return !slot.preparing; });
  return std::move(slot.connection);
}

}  // namespace halvix
