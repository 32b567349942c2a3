#include <thread>

#include "actions.hpp"
#include "ax_model.hpp"
#include "desktop_impl.hpp"
#include "painter.hpp"
#include "window_owner.hpp"

namespace plat::sim {
namespace {

CaptureOutcome next_outcome(std::vector<CaptureOutcome>& planned) {
  if (planned.empty()) return CaptureOutcome{};
  CaptureOutcome outcome = planned.front();
  planned.erase(planned.begin());
  return outcome;
}

// Completions arrive on another thread after the planned delay, or never.
template <class Completion>
void complete_later(std::shared_ptr<Clock> clock, const CaptureOutcome& outcome, Completion completion) {
  if (!outcome.delay_ms) return;
  std::thread([clock = std::move(clock), delay = *outcome.delay_ms, completion = std::move(completion)]() mutable {
    clock->sleep_for(std::chrono::milliseconds(delay));
    completion();
  }).detach();
}

nlohmann::json outcome_json(const CaptureOutcome& outcome) {
  if (!outcome.delay_ms) return "never";
  if (outcome.error) return {{"error", *outcome.error}};
  if (outcome.empty) return "empty";
  return {{"delayMs", *outcome.delay_ms}};
}

void fire_capture_rules(Desktop::Impl& d) {
  Trigger event;
  event.kind = Trigger::Kind::capture;
  fire_rules(d, event);
}

}  // namespace

void SimScreenCapture::get_shareable_content(bool excluding_desktop_windows, bool on_screen_windows_only,
                                             ShareableContentHandler completion) {
  auto lock = d_.enter();
  auto outcome = next_outcome(d_.state.content_outcomes);
  ShareableContent content;
  for (const auto& window : d_.state.windows) {
    if (window.raw_entry || !window.shareable) continue;
    if (on_screen_windows_only && !window_on_screen(d_.state, window)) continue;
    if (excluding_desktop_windows && window.layer < 0) continue;
    content.windows.push_back(ShareableWindow{window.id, window.bounds,
                                              window.has_owner_application ? std::optional<std::int32_t>(window.pid)
                                                                           : std::nullopt,
                                              window_on_screen(d_.state, window)});
  }
  for (const auto& display : d_.state.displays) {
    if (display.active && display.online) content.displays.push_back(ShareableDisplay{display.id, display.bounds});
  }
  d_.log("shareableContent", {{"excludingDesktopWindows", excluding_desktop_windows},
                              {"onScreenWindowsOnly", on_screen_windows_only},
                              {"outcome", outcome_json(outcome)}});
  lock.unlock();
  complete_later(d_.clock, outcome, [outcome, content = std::move(content), completion = std::move(completion)] {
    if (outcome.error) {
      completion(std::nullopt, CaptureError{*outcome.error});
    } else if (outcome.empty) {
      completion(std::nullopt, std::nullopt);
    } else {
      completion(content, std::nullopt);
    }
  });
}

void SimScreenCapture::capture_image(const ContentFilter& filter, const StreamConfiguration& configuration,
                                     CaptureImageHandler completion) {
  auto lock = d_.enter();
  auto outcome = next_outcome(d_.state.image_outcomes);
  std::shared_ptr<Image> image;
  std::optional<CaptureError> error = outcome.error ? std::optional<CaptureError>(CaptureError{*outcome.error}) : std::nullopt;
  if (!error && !outcome.empty) {
    if (configuration.width == 0 || configuration.height == 0) {
      error = CaptureError{"The stream configuration has no output size"};
    } else if (filter.kind == ContentFilter::Kind::window) {
      auto* window = find_window(d_.state, filter.window_id);
      if (window && window_on_screen(d_.state, *window)) {
        image = std::make_shared<Image>(paint_window(d_.state, *window, configuration.width, configuration.height));
      } else {
        error = CaptureError{"The window to capture is not available"};
      }
    } else {
      const DisplayState* display = nullptr;
      for (const auto& candidate : d_.state.displays) {
        if (candidate.id == filter.display_id && candidate.active && candidate.online) display = &candidate;
      }
      if (display) {
        image = std::make_shared<Image>(
            paint_display(d_.state, *display, filter.excluded_windows, configuration.width, configuration.height));
      } else {
        error = CaptureError{"The display to capture is not available"};
      }
    }
  }
  d_.log("capture", {{"filter", filter.kind == ContentFilter::Kind::window ? "window" : "display"},
                     {"id", filter.kind == ContentFilter::Kind::window ? filter.window_id : filter.display_id},
                     {"width", configuration.width},
                     {"height", configuration.height},
                     {"showsCursor", configuration.shows_cursor},
                     {"outcome", outcome_json(outcome)}});
  fire_capture_rules(d_);
  lock.unlock();
  complete_later(d_.clock, outcome, [image = std::move(image), error, completion = std::move(completion)] {
    completion(image, error);
  });
}

EncoderFaults SimScreenCapture::encoder_faults() {
  auto lock = d_.enter();
  return d_.state.encoder_faults;
}

}  // namespace plat::sim
