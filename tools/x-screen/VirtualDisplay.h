#pragma once
// Xvfb on a display number nobody uses: 1440 x 900, 24 bits, a black root window, no TCP. It lives as long as
// the object.
#include <QString>

#include <sys/types.h>

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // False when Xvfb could not be started or did not open its socket in time.
  bool running() const { return server > 0 && ready; }
  // ":N", for DISPLAY.
  const QString& name() const { return display; }

  static bool available();

 private:
  QString display;
  pid_t server = -1;
  bool ready = false;
};
