#pragma once
// One client connection to an X server that looks and acts there as a person and a window manager would: which
// top-level windows are on the screen (their process and title), the pixels the screen shows, keys and the
// pointer through the XTEST extension, and a window asked to close with WM_DELETE_WINDOW (what a title bar's
// close button sends). Without a window manager every window an application shows is a top-level window, its
// menus included; under one (see WindowManager) the windows it manages are listed apart, with what it did to them.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

// The state a window manager gave a client window (ICCCM WM_STATE): none while it gave none.
enum class WmState { none, withdrawn, normal, iconic };

// A direct child of the root window, or under a window manager a client window it manages.
struct XWindow {
  std::uint32_t id = 0;
  QRect frame;  // in screen coordinates
  bool mapped = false;       // viewable: mapped, and so are the windows it lies in
  bool popup = false;        // override-redirect: menus and tool tips
  std::optional<pid_t> pid;  // _NET_WM_PID
  QString title;             // _NET_WM_NAME, else WM_NAME
};

class XScreen {
 public:
  // Connects to `display` (":N"); connected() tells whether that worked.
  explicit XScreen(const std::string& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool connected() const { return connection != nullptr; }
  QRect bounds() const { return screenBounds; }

  // Looking: the top-level windows, bottom to top.
  std::vector<XWindow> windows() const;
  // The mapped windows of a process.
  std::vector<XWindow> shownWindowsOf(pid_t pid) const;
  // The lowest mapped window whose title is exactly `title`.
  std::optional<XWindow> shownWindow(const QString& title) const;
  // The largest mapped window, on the screen's coordinates; none while nothing is mapped.
  std::optional<QRect> topLevelWindow() const;
  // Polls (every 50 ms) until `accept` takes one of the windows; none after the time-out.
  std::optional<XWindow> waitForWindow(const std::function<bool(const XWindow&)>& accept,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  // What the screen shows, whole or in `area` (clipped to the screen), as 32-bit RGB; a null image when the
  // server refused.
  QImage grab() const { return grab(screenBounds); }
  QImage grab(const QRect& area) const;

  // The window that has the keyboard (the server's input focus); 0 for none, 1 for the window under the pointer.
  std::uint32_t inputFocus() const;

  // A window manager's part: ask the window's client to close it; take a window off the screen.
  void requestClose(std::uint32_t window);
  void unmap(std::uint32_t window);
  // Names on the root window, as a window manager names what it does (_NET_SUPPORTED), the requests `names`,
  // without doing any of them: a client started afterwards takes them as handled. From then on the requests that
  // clients send the root window are seen here.
  void claimSupported(const std::vector<const char*>& names);
  // Waits (every 50 ms) for a window's request to the window manager to move or size it (_NET_WM_MOVERESIZE) in
  // `direction` (8 move, 0-7 an edge or corner: 3 the right edge), sent since claimSupported and not yet waited
  // for; false after the time-out.
  bool waitForMoveResizeRequest(std::uint32_t direction,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // Under a window manager, which puts each window into a frame of its own: whether one manages the screen (owns
  // its WM_S selection), the client windows it manages (_NET_CLIENT_LIST) with their place on the screen, the
  // state it gave one, and the window it says is active (_NET_ACTIVE_WINDOW; 0 for none).
  bool windowManagerRuns() const;
  std::vector<XWindow> managedWindows() const;
  // One window wherever it lies (in a frame or not), its place on the screen; none once it is gone.
  std::optional<XWindow> windowOnScreen(std::uint32_t window) const;
  WmState wmState(std::uint32_t window) const;
  std::uint32_t activeWindow() const;
  // Asks the window manager to bring a window back and to the front with the keyboard, as a task bar or Alt+Tab
  // does (_NET_ACTIVE_WINDOW, sent as a pager).
  void requestActivation(std::uint32_t window);

  // Hands (XTEST; keys go to the window with the keyboard focus, without a window manager the one under the
  // pointer). Presses the keys of a chord such as "ctrl+q", "ctrl+bracketleft" or "Return" in order and
  // releases them in reverse.
  void pressKeys(const std::string& chord);
  // Types printable ASCII text key by key, with Shift where a character needs it; false (nothing typed) when a
  // character has no key.
  bool type(const std::string& text);
  void movePointer(QPoint to);
  // A left click at a point of the screen.
  void click(QPoint at);
  // A right click (the context menu's button) at a point of the screen.
  void rightClick(QPoint at);
  // A drag's parts: the left button pressed where the pointer is moved to, and released at a later point.
  void pressButton(QPoint at);
  void releaseButton(QPoint at);
  // Turns the wheel down by `steps` notches with the pointer at `at`.
  void scrollDown(QPoint at, int steps);

 private:
  std::uint32_t atom(const char* name) const;
  // The top-level windows; their process and title only `withIdentity` (three questions more a window).
  std::vector<XWindow> topLevelWindows(bool withIdentity) const;
  // The windows of `ids` that are still there; their frames `onScreen` (for windows inside a frame of a window
  // manager) or in their parent's coordinates, their process and title only `withIdentity`.
  std::vector<XWindow> describe(const std::vector<std::uint32_t>& ids, bool withIdentity, bool onScreen) const;
  // The key that types `keysym` and whether it needs Shift; none when no key does.
  std::optional<std::pair<std::uint8_t, bool>> keyFor(std::uint32_t keysym) const;
  void fakeInput(std::uint8_t type, std::uint8_t detail, QPoint at = {});
  // Moves the pointer to `at`, then presses or releases (`press`: the event type) `button` there (1 the left).
  void buttonAt(QPoint at, std::uint8_t press, std::uint8_t button = 1);
  // A press and a release of `button` at `at`.
  void clickButton(QPoint at, std::uint8_t button);
  // Sends `to` a 32-bit client message about `window` with its first two data words, to the clients that listen
  // for `eventMask` there (none: its owner).
  void sendClientMessage(std::uint32_t to, std::uint32_t eventMask, std::uint32_t window, std::uint32_t type,
                         std::uint32_t first, std::uint32_t second);
  // The first 32-bit word of a window's property of `type`; none while it has no such property.
  std::optional<std::uint32_t> firstWord(std::uint32_t window, std::uint32_t property, std::uint32_t type) const;
  // A round trip, so the server has taken every request sent before.
  void sync() const;

  xcb_connection_t* connection = nullptr;
  // The move and resize requests seen and not yet waited for, by direction.
  std::map<std::uint32_t, int> moveResizeRequests;
  std::uint32_t root = 0;
  int screenNumber = 0;
  QRect screenBounds;
  // Interned once at the connection.
  struct {
    std::uint32_t pid = 0, name = 0, utf8 = 0, protocols = 0, deleteWindow = 0, wmState = 0, clientList = 0,
                  activeWindow = 0, managerSelection = 0;
  } atoms;
};
