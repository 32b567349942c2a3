#pragma once

#include <memory>
#include <string_view>

#include "platform/accessibility.hpp"
#include "platform/app_object.hpp"
#include "platform/clock.hpp"
#include "platform/displays.hpp"
#include "platform/events.hpp"
#include "platform/notifier.hpp"
#include "platform/pasteboard.hpp"
#include "platform/permissions.hpp"
#include "platform/process_table.hpp"
#include "platform/screen_capture.hpp"
#include "platform/window_server.hpp"
#include "platform/workspace.hpp"

namespace plat {

// Everything the programs need from the operating system's desktop frameworks.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual Clock& clock() = 0;
  virtual Accessibility& accessibility() = 0;
  virtual WindowServer& window_server() = 0;
  virtual Displays& displays() = 0;
  virtual ScreenCapture& screen_capture() = 0;
  virtual Events& events() = 0;
  virtual Pasteboard& pasteboard() = 0;
  virtual Permissions& permissions() = 0;
  virtual Workspace& workspace() = 0;
  virtual AppObject& app() = 0;
  virtual Notifier& notifier() = 0;
  virtual ProcessTable& processes() = 0;
  // Whether a framework class exists (e.g. "NSPasteboard", "NSPasteboardItem", "NSMutableArray",
  // "NSWorkspace", "NSWindow", "NSImage", "NSImageView").
  virtual bool class_available(std::string_view class_name) = 0;
};

// The installed platform. On first use, without an installed one, this loads the simulated desktop from
// the environment; an invalid description ends the program with a message naming the bad member.
Platform& current();

// Replaces the installed platform (tests). Callers must not hold references into the old one.
void install(std::shared_ptr<Platform> platform);

}  // namespace plat
