#include "stream_description.hpp"

namespace plat::sim {

WindowMotion parse_window_motion(const DescriptionNode& window) {
  WindowMotion motion;
  if (auto animated = window.member("animated")) {
    if (animated->is_bool()) {
      motion.animated = animated->boolean();
    } else {
      animated->allow_only({"untilMs"});
      motion.animated = true;
      motion.animated_until_ms = animated->required("untilMs").number(0, 86'400'000);
    }
  }
  if (auto frames = window.member("streamFrames")) {
    motion.continuous_frames = frames->word({"onChange", "continuous"}) == "continuous";
  }
  return motion;
}

std::vector<StreamOutcome> load_stream_outcomes(const std::optional<DescriptionNode>& node) {
  std::vector<StreamOutcome> outcomes;
  if (!node) return outcomes;
  for (const auto& entry : node->elements()) {
    entry.allow_only({"startError", "failAfterMs", "error"});
    StreamOutcome outcome;
    if (auto start_error = entry.member("startError")) {
      if (entry.member("failAfterMs")) entry.required("failAfterMs").fail("a stream either fails to start or stops later");
      outcome.start_error = start_error->string();
    }
    if (auto after = entry.member("failAfterMs")) outcome.fail_after_ms = after->integer(0, 86'400'000);
    if (auto error = entry.member("error")) outcome.error = error->string();
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace plat::sim
