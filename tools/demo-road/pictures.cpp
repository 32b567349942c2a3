#include "pictures.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "host_process.hpp"
#include "platform/base64.hpp"
#include "platform/sim/desktop.hpp"

namespace demo {
namespace {

using nlohmann::json;

std::filesystem::path private_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "halvix-demo-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory");
  return pattern;
}

}  // namespace

Pictures::Pictures(std::string host_program, std::filesystem::path out_dir, std::int32_t sample_pid)
    : host_program_(std::move(host_program)), out_dir_(std::move(out_dir)), work_dir_(private_directory()) {
  std::filesystem::create_directories(work_dir_ / "screens");
  std::filesystem::create_directories(out_dir_);
  if (sample_pid != plat::sim::kDefaultSamplePid) {
    road_desktop_ = (work_dir_ / "desktop.json").string();
    std::ofstream(road_desktop_) << plat::sim::default_description_with_sample_pid(sample_pid);
  }
}

Pictures::~Pictures() {
  std::error_code ignored;
  std::filesystem::remove_all(work_dir_, ignored);
}

std::map<std::string, std::string> Pictures::road_environment() const {
  return {{"HALVIX_SIM_DESKTOP", road_desktop_},
          {"HALVIX_SIM_LOG", (work_dir_ / "road.log").string()},
          {"HALVIX_SIM_SCREENS", (work_dir_ / "screens").string()}};
}

std::vector<std::string> Pictures::log_lines() const {
  std::vector<std::string> lines;
  std::ifstream in(work_dir_ / "road.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::size_t Pictures::logged_entries() const { return log_lines().size(); }

void Pictures::mark(const std::string& name, const std::string& caption) {
  moments_.push_back({name, caption, logged_entries()});
}

std::vector<std::size_t> Pictures::overlay_frames_since(std::size_t since_entry) const {
  const auto lines = log_lines();
  std::vector<std::size_t> frames;
  for (std::size_t i = since_entry; i < lines.size(); ++i) {
    const json entry = json::parse(lines[i], nullptr, false);
    if (entry.is_object() && entry.value("kind", "") == "overlay" && entry.value("op", "") == "frame")
      frames.push_back(i + 1);
  }
  return frames;
}

void Pictures::mark_mid_glide(std::size_t since_entry, const std::string& name, const std::string& caption) {
  // The host answers once the glide is over, but its main thread draws (and logs) the frames as it gets to them: on
  // a busy machine the last ones may still be coming. The glide is the request's first run of frames, eased out: its
  // second frame is about half way. A third is waited for too, so that a moment marked next shows the cursor further.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<std::size_t> frames = overlay_frames_since(since_entry);
  while (frames.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frames = overlay_frames_since(since_entry);
  }
  if (frames.size() < 2) return;
  moments_.push_back({name, caption, frames[1]});
}

// The latest screen written at or before the entry (a moment without a change keeps the earlier screen);
// nullopt before the first change, when the screen is still the built-in desktop's.
std::optional<std::filesystem::path> Pictures::screen_at(std::size_t entry) const {
  for (std::size_t n = entry; n > 0; --n) {
    auto path = work_dir_ / "screens" / (std::to_string(road_pid_) + "-" + std::to_string(n) + ".json");
    if (std::filesystem::exists(path)) return path;
  }
  return std::nullopt;
}

bool Pictures::capture(const std::string& desktop, const std::string& name, const std::string& caption) {
  HostProcess helper(host_program_,
                     {{"HALVIX_SIM_DESKTOP", desktop}, {"HALVIX_SIM_LOG", ""}, {"HALVIX_SIM_SCREENS", ""}});
  auto answer = helper.exchange(R"({"id":"picture","method":"capture_display","params":{}})");
  const json parsed = answer ? json::parse(*answer, nullptr, false) : json();
  const json image = parsed.is_object() ? parsed.value("/result/image"_json_pointer, json()) : json();
  const auto bytes = image.is_object() ? plat::decode_base64(image.value("data", "")) : std::nullopt;
  const auto path = out_dir_ / (name + ".jpg");
  if (!bytes || image.value("mimeType", "") != "image/jpeg") {
    std::cout << "  " << path.string() << ": no picture ("
              << (parsed.is_object() ? parsed.value("/error/code"_json_pointer, std::string("no image")) : "no answer")
              << ")\n";
    return false;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  std::cout << "  " << path.string() << "  " << caption << " (" << image.value("width", 0) << "x"
            << image.value("height", 0) << ")\n";
  return true;
}

bool Pictures::capture_marked() {
  bool all = true;
  for (const auto& moment : moments_) {
    const auto screen = screen_at(moment.entry);
    all = capture(screen ? screen->string() : road_desktop_, moment.name, moment.caption) && all;
  }
  return all;
}

}  // namespace demo
