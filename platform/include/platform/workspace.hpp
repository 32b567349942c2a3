#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// activate_application option bits.
namespace activation_option {
inline constexpr std::uint32_t kAllWindows = 1;
inline constexpr std::uint32_t kIgnoringOtherApps = 2;
}  // namespace activation_option

// Running applications and the frontmost one. Calls on a pid without a running application behave like
// messages to nothing: false or nullopt, and no effect.
class Workspace {
 public:
  virtual ~Workspace() = default;
  // The frontmost application's pid; nullopt when there is none.
  virtual std::optional<std::int32_t> frontmost_application_pid() = 0;
  virtual bool has_running_application(std::int32_t pid) = 0;
  virtual bool activate(std::int32_t pid, std::uint32_t options) = 0;
  virtual bool is_active(std::int32_t pid) = 0;
  virtual bool is_hidden(std::int32_t pid) = 0;
  virtual bool unhide(std::int32_t pid) = 0;
  // Asks the application to quit; true when the request was delivered.
  virtual bool terminate(std::int32_t pid) = 0;
  virtual std::optional<std::string> bundle_identifier(std::int32_t pid) = 0;
  virtual std::optional<std::string> localized_name(std::int32_t pid) = 0;
  // Opens a URL with its default handler (System Settings deep links included); false when it failed.
  virtual bool open_url(const std::string& url) {
    (void)url;
    return false;
  }
  // The running applications with this bundle identifier, oldest first.
  virtual std::vector<std::int32_t> running_applications(const std::string& bundle_identifier) {
    (void)bundle_identifier;
    return {};
  }
  // The application's bundle folder (the ".app" its executable lies in); nullopt when unknown.
  virtual std::optional<std::string> bundle_path(std::int32_t pid) {
    (void)pid;
    return std::nullopt;
  }
  // Opens a URL with the application bundle at `application_path`; false when it failed.
  virtual bool open_url_with_application(const std::string& url, const std::string& application_path) {
    (void)url;
    (void)application_path;
    return false;
  }
  // Opens the application at `path` (an ".app" folder) with a default configuration; false when it failed.
  virtual bool open_application(const std::string& path) {
    (void)path;
    return false;
  }
  // Where the application with this bundle identifier is installed, when the workspace knows one.
  virtual std::optional<std::string> application_path(const std::string& bundle_identifier) {
    (void)bundle_identifier;
    return std::nullopt;
  }
  // Shows the file in the file viewer, selected; false when it failed.
  virtual bool reveal_file(const std::string& path) {
    (void)path;
    return false;
  }
};

}  // namespace plat
