#pragma once
// A private X server for end-to-end tests of the real launcher, the way a user without a window manager and
// without a tray meets it (Xvfb, 1440 x 900, black root), and a client that does there what a person and a
// window manager do: find the launcher's windows, press keys and click through XTEST, ask a window to close
// with WM_DELETE_WINDOW (what a title bar's close button sends) and look at the screen.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testing_support {

class ChildProcess;

// A window that is a direct child of the root (a top-level window; without a window manager that is every
// window an application shows, its menus included).
struct XWindow {
  std::uint32_t id = 0;
  QRect frame;  // in screen coordinates
  bool mapped = false;
  bool popup = false;  // override-redirect: menus and tool tips
  std::optional<pid_t> pid;  // _NET_WM_PID
  QString title;             // _NET_WM_NAME, else WM_NAME
};

class XvfbDisplay {
 public:
  // Starts the server on a free display and connects to it; connected() tells whether that worked.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  static bool installed();
  bool connected() const { return connection != nullptr; }
  // ":N", for DISPLAY.
  const std::string& name() const { return displayName; }
  QRect screen() const { return {0, 0, 1440, 900}; }

  std::vector<XWindow> windows() const;
  // The mapped windows of a process, bottom to top.
  std::vector<XWindow> shownWindowsOf(pid_t pid) const;
  // Polls (every 50 ms) until `found` accepts one of the windows; none after the time-out.
  std::optional<XWindow> waitForWindow(const std::function<bool(const XWindow&)>& found,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

  // Asks the window's client to close it, as a window manager's close button does.
  void requestClose(std::uint32_t window);
  // Presses the keys of a chord such as "ctrl+q", "ctrl+bracketleft" or "Return" in order and releases
  // them in reverse, through XTEST: the key goes to the window with the keyboard focus.
  void pressKeys(const std::string& chord);
  void movePointer(QPoint to);
  // A left click at a point of the screen.
  void click(QPoint at);
  // The whole screen.
  QImage grab() const;

 private:
  std::uint32_t atom(const char* name) const;
  std::uint8_t keycodeFor(std::uint32_t keysym) const;
  void flush() const;

  std::string displayName;
  std::unique_ptr<ChildProcess> server;
  xcb_connection_t* connection = nullptr;
  std::uint32_t root = 0;
};

// Runs `done` every 50 ms until it answers true or the time is up.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace testing_support
