#pragma once

#include <string>

namespace plat {

// The program that shows user notifications (it takes AppleScript-style "-e" arguments).
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual std::string program_path() = 0;
};

}  // namespace plat
