#include "WindowManager.h"

#include "Polling.h"
#include "TiedProcess.h"
#include "XScreen.h"

#include <stdlib.h>

#include <system_error>

namespace {

constexpr char kOpenbox[] = "/usr/bin/openbox";

}  // namespace

bool WindowManager::available() { return std::filesystem::exists(kOpenbox); }

WindowManager::WindowManager(const std::string& display) {
  std::string folder = (std::filesystem::temp_directory_path() / "halvix-wm-XXXXXX").string();
  if (!mkdtemp(folder.data())) return;
  home = folder;
  manager = startTiedProcess({kOpenbox}, {{"DISPLAY", display},
                                          {"HOME", home.string()},
                                          {"XDG_CONFIG_HOME", (home / "config").string()},
                                          {"XDG_CACHE_HOME", (home / "cache").string()},
                                          {"XDG_DATA_HOME", (home / "data").string()},
                                          {"XDG_STATE_HOME", (home / "state").string()}});
  if (manager <= 0) return;
  // It manages the screen once it owns the screen's window manager selection; a loaded machine may take a while.
  const XScreen screen(display);
  managing = screen.connected() && pollUntil([&] { return screen.windowManagerRuns(); }, std::chrono::seconds(30));
}

WindowManager::~WindowManager() {
  endTiedProcess(manager);
  std::error_code ignored;
  if (!home.empty()) std::filesystem::remove_all(home, ignored);
}
