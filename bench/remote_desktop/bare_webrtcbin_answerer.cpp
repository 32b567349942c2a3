// bare-webrtcbin-answerer: what answering an offer costs when nothing was prepared. It waits for one line
// holding the offer as a JSON string, and only then starts GStreamer, loads its plugins, makes the DTLS
// certificate and a webrtcbin pipeline, answers, waits for gathering (loopback candidates, no STUN server)
// and prints the answer as a JSON string line. The remote-desktop benchmark's baseline for a signal that
// comes early.
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "remote_desktop/webrtcbin_peer_connection.hpp"

int main() {
  std::string line;
  if (!std::getline(std::cin, line)) return 1;
  const std::string offer = nlohmann::json::parse(line).get<std::string>();

  std::string error;
  auto connection =
      halvix::WebRtcBinPeerConnection::create(halvix::IceSettings{.stun_server = "", .loopback_only = true}, error);
  if (!connection) {
    std::cerr << error << "\n";
    return 1;
  }
  std::mutex mutex;
  std::condition_variable done;
  bool gathered = false;
  if (connection->set_remote_offer(offer) || connection->create_answer()) return 1;
  connection->on_gathering_complete([&] {
    std::lock_guard lock(mutex);
    gathered = true;
    done.notify_all();
  });
  if (connection->set_local_answer()) return 1;
  {
    std::unique_lock lock(mutex);
    done.wait_for(lock, std::chrono::seconds(10), [&] { return gathered; });
  }
  const auto answer = connection->local_description();
  if (!answer) return 1;
  std::cout << nlohmann::json(*answer).dump() << std::endl;
  connection->close();
  return 0;
}
