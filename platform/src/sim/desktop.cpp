#include "platform/sim/desktop.hpp"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "actions.hpp"
#include "description_loader.hpp"
#include "description_node.hpp"
#include "desktop_impl.hpp"
#include "screen_description.hpp"
#include "platform/sim/clocks.hpp"

const char* halvix_default_desktop_json();

namespace plat::sim {

Desktop::Impl::Impl(State initial, std::shared_ptr<Clock> clock_in, const std::string& log_path,
                    std::string screens_dir_in)
    : state(std::move(initial)),
      clock(std::move(clock_in)),
      origin(clock->monotonic_now()),
      event_log(log_path),
      screens_dir(std::move(screens_dir_in)),
      own_pid(static_cast<std::int32_t>(::getpid())) {
  if (!screens_dir.empty() && !std::filesystem::is_directory(screens_dir)) {
    throw DescriptionError("HALVIX_SIM_SCREENS: not a directory: " + screens_dir);
  }
}

std::unique_lock<std::mutex> Desktop::Impl::enter() {
  std::unique_lock lock(mutex);
  apply_due_changes(*this);
  return lock;
}

double Desktop::Impl::elapsed_ms() const {
  auto ns = (clock->monotonic_now() - origin).count();
  return static_cast<double>(ns / 1000) / 1000.0;
}

void Desktop::Impl::log(const char* kind, nlohmann::json fields) {
  fields["t"] = elapsed_ms();
  fields["host"] = own_pid;
  fields["kind"] = kind;
  event_log.append(fields);
  ++log_entries;
  if (!screens_dir.empty()) {
    write_screen_file(screens_dir + "/" + std::to_string(own_pid) + "-" + std::to_string(log_entries) + ".json",
                      describe_screen(state));
  }
}

Desktop::Desktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Desktop::~Desktop() = default;

std::shared_ptr<Desktop> Desktop::from_json(std::string_view description, Options options) {
  std::shared_ptr<Clock> clock = options.clock;
  // Relative start times need the wall clock before the description is read; a scale given in the
  // description only changes the speed, not the origin, so a provisional real clock is fine here.
  auto wall_now = clock ? clock->wall_now() : ScaledClock(1.0).wall_now();
  State state = load_description(description, wall_now);
  if (!clock) {
    double env_scale = clock_scale_from_environment();
    const char* env = std::getenv("HALVIX_SIM_CLOCK_SCALE");
    bool env_given = env && *env;
    clock = std::make_shared<ScaledClock>(env_given ? env_scale : state.clock_scale.value_or(1.0));
  }
  auto impl = std::make_unique<Impl>(std::move(state), std::move(clock), options.log_path, options.screens_dir);
  return std::shared_ptr<Desktop>(new Desktop(std::move(impl)));
}

std::shared_ptr<Desktop> Desktop::from_environment() {
  Options options;
  if (const char* log = std::getenv("HALVIX_SIM_LOG"); log && *log) options.log_path = log;
  if (const char* screens = std::getenv("HALVIX_SIM_SCREENS"); screens && *screens) options.screens_dir = screens;
  const char* path = std::getenv("HALVIX_SIM_DESKTOP");
  if (!path || !*path) {
    try {
      return from_json(default_description(), options);
    } catch (const DescriptionError& error) {
      throw DescriptionError(std::string("invalid simulated desktop description (built-in): ") + error.what());
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError(std::string("HALVIX_SIM_DESKTOP: cannot read ") + path);
  std::stringstream text;
  text << in.rdbuf();
  try {
    return from_json(text.str(), options);
  } catch (const DescriptionError& error) {
    throw DescriptionError(std::string("invalid simulated desktop description (") + path + "): " + error.what());
  }
}

Clock& Desktop::clock() { return *impl_->clock; }
Accessibility& Desktop::accessibility() { return impl_->accessibility; }
WindowServer& Desktop::window_server() { return impl_->window_server; }
Displays& Desktop::displays() { return impl_->displays; }
ScreenCapture& Desktop::screen_capture() { return impl_->screen_capture; }
Events& Desktop::events() { return impl_->events; }
Pasteboard& Desktop::pasteboard() { return impl_->pasteboard; }
Permissions& Desktop::permissions() { return impl_->permissions; }
Workspace& Desktop::workspace() { return impl_->workspace; }
AppObject& Desktop::app() { return impl_->app; }
Notifier& Desktop::notifier() { return impl_->notifier; }
ProcessTable& Desktop::processes() { return impl_->processes; }

bool Desktop::class_available(std::string_view class_name) {
  auto lock = impl_->enter();
  return impl_->state.missing_classes.count(std::string(class_name)) == 0;
}

std::vector<std::string> Desktop::event_log() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->event_log.lines();
}

int Desktop::prompt_count(std::string_view permission) const {
  std::lock_guard lock(impl_->mutex);
  if (permission == "accessibility") return impl_->state.accessibility.prompts;
  if (permission == "screenCapture") return impl_->state.screen_capture.prompts;
  return 0;
}

std::uint64_t Desktop::ax_message_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->ax_messages;
}

void Desktop::apply(std::string_view action_json) {
  auto json = parse_description_text(action_json);
  auto lock = impl_->enter();
  // Validate everything first: a rejected action changes nothing.
  auto action = parse_action(DescriptionNode(json, "action"));
  run_action(*impl_, action);
}

std::string_view default_description() { return halvix_default_desktop_json(); }

std::string default_description_with_sample_pid(std::int32_t pid) {
  // The pid stands as a number (the process, its windows' owner, a rule's target) and as the key of its
  // accessibility tree: each whole number equal to it is it.
  std::string description(default_description());
  const std::string sample = std::to_string(kDefaultSamplePid), replacement = std::to_string(pid);
  const auto digit_at = [&](std::size_t at) {
    return at < description.size() && std::isdigit(static_cast<unsigned char>(description[at])) != 0;
  };
  for (std::size_t at = description.find(sample); at != std::string::npos; at = description.find(sample, at)) {
    if ((at > 0 && digit_at(at - 1)) || digit_at(at + sample.size())) {
      at += sample.size();
      continue;
    }
    description.replace(at, sample.size(), replacement);
    at += replacement.size();
  }
  return description;
}

}  // namespace plat::sim
