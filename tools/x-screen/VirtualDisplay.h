#pragma once
// Xvfb on a display number nobody uses (the server picks it and tells it back): 24 bits, a black root window,
// no TCP, no reset between clients, 1440 x 900 unless asked otherwise. It lives as long as the object, and never
// longer than the thread that made it.
#include <QSize>

#include <sys/types.h>

#include <string>

class VirtualDisplay {
 public:
  explicit VirtualDisplay(QSize size = QSize(1440, 900));
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Whether Xvfb is installed here.
  static bool available();
  // False when Xvfb could not be started or did not take a display in time.
  bool running() const { return !display.empty(); }
  // ":N", for DISPLAY; empty while not running.
  const std::string& name() const { return display; }

 private:
  std::string display;
  pid_t server = -1;
};
