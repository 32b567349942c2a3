#pragma once
// One client connection to an X server that looks and clicks as a user would: which top-level window is on
// the screen, the pixels the screen shows, the pointer moved and clicked through the XTEST extension.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

struct xcb_connection_t;

class XScreen {
 public:
  explicit XScreen(const QString& display);
  ~XScreen();
  XScreen(const XScreen&) = delete;
  XScreen& operator=(const XScreen&) = delete;

  bool connected() const { return connection != nullptr; }
  QRect bounds() const { return screenBounds; }

  // The largest mapped top-level window, on the screen's coordinates; none while nothing is mapped.
  std::optional<QRect> topLevelWindow();
  // What the screen shows in `area` (clipped to the screen), as 32-bit RGB; a null image when the server
  // refused.
  QImage grab(const QRect& area);
  // Moves the pointer there, then presses and releases the left button.
  void click(const QPoint& point);
  void movePointer(const QPoint& point);

 private:
  void sync();

  xcb_connection_t* connection = nullptr;
  unsigned root = 0;
  QRect screenBounds;
};
