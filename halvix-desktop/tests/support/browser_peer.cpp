#include "support/browser_peer.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.hpp"

namespace halvix::test {
namespace {

const std::string kPeerDir = std::string(HALVIX_BINARY_DIR) + "/tools/browser-peer";
const char* kChromium = "/usr/bin/chromium";
const char* kPlaywright = "playwright-core@1.66.0";

bool on_path(const std::string& program) {
  try {
    ChildProcess probe({"sh", "-c", "command -v " + program});
    return probe.wait() == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::optional<std::string> prepare_browser_peer() {
  namespace fs = std::filesystem;
  if (!on_path("node") || !on_path("npm")) return "node or npm is not installed";
  if (!fs::exists(kChromium)) return std::string(kChromium) + " is not installed";
  if (!fs::exists(kPeerDir + "/browser-peer.mjs")) return "the browser peer is not built";
  const std::string marker = kPeerDir + "/node_modules/playwright-core/package.json";
  const int lock = open((kPeerDir + "/.install.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return "cannot lock the browser peer's install";
  std::optional<std::string> failure;
  if (!fs::exists(marker)) {
    ChildProcess npm({"npm", "install", "--prefix", kPeerDir, kPlaywright, "--no-audit", "--no-fund",
                      "--loglevel=error"},
                     {}, kPeerDir + "/npm-install.log");
    const auto status = npm.wait(std::chrono::minutes(5));
    if (status != 0 || !fs::exists(marker))
      failure = "npm install " + std::string(kPlaywright) + " failed (see " + kPeerDir + "/npm-install.log)";
  }
  close(lock);
  return failure;
}

std::vector<std::string> browser_peer_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"node", kPeerDir + "/browser-peer.mjs", "--chromium", kChromium};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace halvix::test
