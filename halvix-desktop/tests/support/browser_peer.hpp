#pragma once
// The headless-Chromium peer (tools/browser-peer) with playwright-core installed beside it in the build tree.
#include <optional>
#include <string>
#include <vector>

namespace halvix::test {

// Installs playwright-core from npm once (serialised across test processes). Returns why the browser peer
// cannot run (no npm, no chromium, install failed), in which case the test is skipped.
std::optional<std::string> prepare_browser_peer();

// The command line that starts the browser peer with `arguments`.
std::vector<std::string> browser_peer_command(const std::vector<std::string>& arguments = {});

}  // namespace halvix::test
