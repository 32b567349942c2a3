#pragma once
// The bundle's real launcher on an X server, paired (as "Lin Wei") against a fake relay on 127.0.0.1, as the
// launcher benchmarks start it: a bundle, credential files, settings and runtime folder of its own, and its
// main window found once it shows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "XScreen.h"
#include "support/ChildProcess.h"
#include "support/RelayFixture.h"
#include "support/TempBundle.h"

class RelayLauncher {
 public:
  // `executable`: another launcher to run in the bundle instead of the built one; `env`: added to its environment.
  RelayLauncher(const std::string& display, quint16 relayPort, std::vector<testing_support::EnvChange> env = {},
                const std::string& executable = builtLauncher());
  static std::string builtLauncher();

  testing_support::ChildProcess& process() { return *process_; }
  // Its main window, the mapped top-level one with a title; none when it did not show within 30 s.
  std::optional<XWindow> window(const XScreen& screen);

 private:
  testing_support::CredentialFiles files_;
  testing_support::TempBundle bundle_;
  std::unique_ptr<testing_support::ChildProcess> process_;
};

// Opens the settings page as a user would: a click on the title strip's empty stretch makes the window the active
// one, the pointer rests inside it, then Ctrl+,.
void openSettings(XScreen& screen, const XWindow& window);
