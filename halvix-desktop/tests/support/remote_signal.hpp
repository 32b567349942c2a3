#pragma once
// Signal lines and receipt places for remote-desktop tests.
#include <optional>
#include <string>
#include <vector>

#include "protocol/json_value.hpp"
#include "support/child_process.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace halvix::test {

// The receipt signal of a session that ended without an error.
inline const std::string kStoppedSignal = R"({"type":"stopped"})";

inline const std::string kHostProgram = std::string(HALVIX_BUNDLE_CONTENTS) + "/MacOS/halvix-desktop";

// A data-channel-only offer as a browser would send it, complete enough for the WebRTC stack to answer, with
// no candidates: a session given it answers and then waits for a channel that never comes.
inline const std::string kApplicationOffer =
    "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=ice-ufrag:hvxT\r\n"
    "a=ice-pwd:hvxTestPasswordOf24Chars\r\n"
    "a=fingerprint:sha-256 CA:EB:49:F7:33:22:9E:09:33:51:FE:D9:B0:ED:4B:61:20:44:1D:71:4E:01:84:AB:9E:BE:5A:ED:24:7C:"
    "AA:27\r\na=setup:actpass\r\na=mid:0\r\na=sctp-port:5000\r\n";

// A private receipt directory with a descriptor that points into it.
struct ReceiptPlace {
  TempDir dir;
  std::string session_id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  std::string generation = "1";
  std::string nonce = std::string(32, 'a') + std::string(32, '7');

  std::string file_name() const { return "desktop-terminal-" + nonce + ".json"; }
  std::string path() const { return dir.path(file_name()); }
  std::string pending_path() const { return dir.path("desktop-terminal-" + nonce + ".pending"); }
  Json descriptor() const;
  // The receipt's bytes, or none when there is no file.
  std::optional<std::string> receipt() const;
  // The receipt's "signal" member as compact JSON, "none" without a receipt, "unreadable" when it has none.
  std::string receipt_signal() const;
  // Whether some process holds the directory's lock right now.
  bool lock_held() const;
  // Waits (generously) until some process holds the lock.
  bool wait_for_lock_held() const;
};

// {"mode","receipt","sdp"} as one line with "\n".
std::string signal_line(const Json& mode, const Json& receipt, const Json& sdp = kApplicationOffer);

// halvix-desktop in remote-desktop mode on the built-in simulated desktop, or on the description at
// `description_path`; no event log; ICE on loopback only, without a STUN server.
std::vector<std::string> remote_host_command();
std::vector<std::string> remote_host_environment(const std::string& description_path = "");

// Every further output line until the child closes its output.
std::vector<std::string> remaining_lines(ChildProcess& child);
// The lines without answer lines ({"sdp":...,"type":"answer"}): a session that got past its checks answers
// the offer before it is stopped, or not, depending on when the stop comes.
std::vector<std::string> without_answers(const std::vector<std::string>& lines);

// Runs a remote host to its end with this input (standard input closed after it).
struct Finished {
  std::vector<std::string> lines;
  std::optional<int> status;
};
Finished run_remote_host_to_end(const std::string& input, const std::string& description_path = "");

// The names in a directory, sorted.
std::vector<std::string> entries(const std::string& dir);

}  // namespace halvix::test
