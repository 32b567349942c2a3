#pragma once
// A real window manager (openbox, which the project's setup installs) on a virtual display, for tests of what the
// launcher's windows do under one: it puts each window into a frame of its own, iconifies windows and brings them
// back. Its home (openbox keeps a log and its sessions there) is a private temporary folder, removed with the
// object. It ends with the object, and never outlives the thread that started it.
#include <sys/types.h>

#include <filesystem>
#include <string>

class WindowManager {
 public:
  // Starts it on `display` (":N") and waits until it manages the screen.
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  // Whether openbox is installed here.
  static bool available();
  // False when it could not be started or did not take the screen in time.
  bool running() const { return managing; }

 private:
  std::filesystem::path home;
  pid_t manager = -1;
  bool managing = false;
};
