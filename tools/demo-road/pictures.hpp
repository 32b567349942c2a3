#pragma once
// Pictures of the road, each the JPEG of a `capture_display` answer. A host captures only as a fresh
// helper that owns nothing, so every picture comes from a helper of its own. The helper sees the road's
// desktop because the road host's simulated desktop writes its screen after every change
// (HALVIX_SIM_SCREENS) and the helper is started on the screen of the chosen moment.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace demo {

class Pictures {
 public:
  // `sample_pid`: the road host's desktop is the built-in one with its sample application under this pid.
  Pictures(std::string host_program, std::filesystem::path out_dir, std::int32_t sample_pid);
  ~Pictures();

  // Environment of the road host: its desktop, and its event log and screens, in this demo's private directory.
  std::map<std::string, std::string> road_environment() const;
  // The road host's pid names its screens.
  void set_road_host(int pid) { road_pid_ = pid; }

  // The screen as the road left it so far.
  void mark(const std::string& name, const std::string& caption);
  // The screen about half way along the AI cursor's glide whose frames are logged since `since_entry`, once the log
  // shows it (waited for: the host's main thread logs them after the answer on a busy machine).
  void mark_mid_glide(std::size_t since_entry, const std::string& name, const std::string& caption);
  // Entries in the road host's event log so far.
  std::size_t logged_entries() const;

  // Captures every marked screen (a moment before the road's first change: the desktop as it starts) and prints
  // each file's path with its caption; false when one failed.
  bool capture_marked();

 private:
  struct Moment {
    std::string name;
    std::string caption;
    std::size_t entry = 0;  // the road log entry after which the screen was written
  };
  std::vector<std::string> log_lines() const;
  // The entries (counted from 1) of the overlay's frames logged since `since_entry`.
  std::vector<std::size_t> overlay_frames_since(std::size_t since_entry) const;
  std::optional<std::filesystem::path> screen_at(std::size_t entry) const;
  bool capture(const std::string& desktop, const std::string& name, const std::string& caption);

  std::string host_program_;
  std::filesystem::path out_dir_;
  std::filesystem::path work_dir_;
  std::string road_desktop_;  // the description the road host starts on; empty: the built-in one
  int road_pid_ = 0;
  std::vector<Moment> moments_;
};

}  // namespace demo
