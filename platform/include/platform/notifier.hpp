#pragma once

#include <string>
#include <vector>

namespace plat {

// User notifications. Either a program shows them (it takes AppleScript-style "-e" arguments and is run by the
// caller with its own time limit), or, when program_path() is empty, the platform shows them itself through
// show().
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual std::string program_path() = 0;
  // Shows a notification given the arguments the program would get; true when it was shown.
  virtual bool show(const std::vector<std::string>& arguments) = 0;
};

}  // namespace plat
