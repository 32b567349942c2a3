#pragma once
// Moves the calling test process (and everything it starts later) into a network namespace of its own, so a
// peer that will not use loopback (Chromium) still sends nothing beyond this machine. Call it before any
// thread is started.
#include <optional>
#include <string>

namespace halvix::test {

// Inside the namespace: loopback up, and a veth pair between 10.213.0.1 and 10.213.0.2 that only connects
// the namespace with itself. Returns why it could not be made (then the test should be skipped).
std::optional<std::string> enter_private_network();

}  // namespace halvix::test
