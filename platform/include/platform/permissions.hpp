#pragma once

namespace plat {

// Privacy permissions of this process.
class Permissions {
 public:
  virtual ~Permissions() = default;
  virtual bool accessibility_trusted() = 0;
  // Shows the system's Accessibility prompt when not trusted; returns whether the process is trusted now.
  virtual bool accessibility_trusted_with_prompt() = 0;
  virtual bool screen_capture_preflight() = 0;
  // Shows the system's Screen Recording prompt when not granted; returns whether access is granted now.
  virtual bool screen_capture_request() = 0;
};

}  // namespace plat
