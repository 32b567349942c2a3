#include "actions.hpp"
#include "desktop_impl.hpp"
#include "running_app.hpp"

namespace plat::sim {
namespace {

// Rules "on activate" and "on terminate" of the pid fire when the application accepts the request.
void fire_request_rules(Desktop::Impl& d, Trigger::Kind kind, std::int32_t pid) {
  Trigger event;
  event.kind = kind;
  event.pid = pid;
  fire_rules(d, event);
}

// Rules "on openUrl" fire when a URL was opened, as the application that handles it comes up.
void fire_open_url_rules(Desktop::Impl& d, const std::string& url) {
  Trigger event;
  event.kind = Trigger::Kind::open_url;
  event.name = url;
  fire_rules(d, event);
}

}  // namespace

std::optional<std::int32_t> SimWorkspace::frontmost_application_pid() {
  auto lock = d_.enter();
  return d_.state.frontmost;
}

bool SimWorkspace::has_running_application(std::int32_t pid) {
  auto lock = d_.enter();
  return running_app(d_.state, pid) != nullptr;
}

bool SimWorkspace::activate(std::int32_t pid, std::uint32_t options) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  if (!app) return false;
  d_.log("activate", {{"pid", pid}, {"options", options}, {"accepted", app->activation.accept}});
  if (!app->activation.accept) return false;
  if (app->activation.takes_effect) {
    app->hidden = false;
    schedule_after(d_, static_cast<double>(app->activation.delay_ms), {SetFrontmost{pid}});
  }
  fire_request_rules(d_, Trigger::Kind::activate, pid);
  return true;
}

bool SimWorkspace::is_active(std::int32_t pid) {
  auto lock = d_.enter();
  return running_app(d_.state, pid) && d_.state.frontmost == pid;
}

bool SimWorkspace::is_hidden(std::int32_t pid) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  return app && app->hidden;
}

bool SimWorkspace::unhide(std::int32_t pid) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  if (!app) return false;
  d_.log("unhide", {{"pid", pid}, {"result", app->unhide_result}});
  if (app->unhide_result) app->hidden = false;
  return app->unhide_result;
}

bool SimWorkspace::terminate(std::int32_t pid) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  if (!app) return false;
  const auto termination = app->termination;
  d_.log("terminate", {{"pid", pid}, {"accepted", termination.accept}});
  if (!termination.accept) return false;
  if (termination.quit_after_ms) {
    schedule_after(d_, static_cast<double>(*termination.quit_after_ms), {QuitProcess{pid, termination.outcome}});
  }
  fire_request_rules(d_, Trigger::Kind::terminate, pid);
  return true;
}

std::optional<std::string> SimWorkspace::bundle_identifier(std::int32_t pid) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  if (!app || app->bundle_id.empty()) return std::nullopt;
  return app->bundle_id;
}

std::optional<std::string> SimWorkspace::localized_name(std::int32_t pid) {
  auto lock = d_.enter();
  auto* app = running_app(d_.state, pid);
  if (!app) return std::nullopt;
  return app->name;
}

bool SimWorkspace::open_url(const std::string& url) {
  auto lock = d_.enter();
  const bool opened = !d_.state.open_url_fails;
  d_.log("openURL", {{"url", url}, {"opened", opened}});
  if (opened) fire_open_url_rules(d_, url);
  return opened;
}

std::vector<std::int32_t> SimWorkspace::running_applications(const std::string& bundle_identifier) {
  auto lock = d_.enter();
  // Pids stand in for launch order.
  std::vector<std::int32_t> pids;
  for (const auto& [pid, process] : d_.state.processes) {
    const AppState* app = running_app(d_.state, pid);
    if (app && !bundle_identifier.empty() && app->bundle_id == bundle_identifier) pids.push_back(pid);
  }
  return pids;
}

std::optional<std::string> SimWorkspace::bundle_path(std::int32_t pid) {
  auto lock = d_.enter();
  if (!running_app(d_.state, pid)) return std::nullopt;
  const std::string& executable = d_.state.processes.at(pid).executable;
  const auto end = executable.find(".app/");
  if (end == std::string::npos) return std::nullopt;
  return executable.substr(0, end + 4);
}

bool SimWorkspace::open_url_with_application(const std::string& url, const std::string& application_path) {
  auto lock = d_.enter();
  const bool opened = !d_.state.open_url_fails;
  d_.log("openURL", {{"url", url}, {"application", application_path}, {"opened", opened}});
  if (opened) fire_open_url_rules(d_, url);
  return opened;
}

bool SimWorkspace::reveal_file(const std::string& path) {
  auto lock = d_.enter();
  const bool revealed = !d_.state.reveal_file_fails;
  d_.log("revealFile", {{"path", path}, {"revealed", revealed}});
  return revealed;
}

bool SimWorkspace::open_application(const std::string& path) {
  auto lock = d_.enter();
  const bool opened = !d_.state.open_application_fails;
  d_.log("openApplication", {{"path", path}, {"opened", opened}});
  return opened;
}

std::optional<std::string> SimWorkspace::application_path(const std::string& bundle_identifier) {
  auto lock = d_.enter();
  const auto found = d_.state.installed_applications.find(bundle_identifier);
  if (found == d_.state.installed_applications.end()) return std::nullopt;
  return found->second;
}

}  // namespace plat::sim
