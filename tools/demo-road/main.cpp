// demo-road: plays the agent road on the built-in simulated desktop through a desktop host, prints one
// readable line per step (or, with --json, the exact request and answer lines), then writes pictures of
// the display taken through the host's own capture_display.
//
//   demo-road --host PATH/halvix-desktop --out DIR [--json] [--sample-pid PID]
//
// --sample-pid plays on the built-in desktop with its sample application under another pid: the host's lock on a
// process it owns is shared by the whole machine, so roads played side by side (tests) each take a pid of their own.
// Exit status 0 when every step answered as the road expects and every picture was written, else 1.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "host_process.hpp"
#include "pictures.hpp"
#include "platform/sim/desktop.hpp"
#include "road.hpp"

namespace {

int usage() {
  std::cerr << "usage: demo-road --host PATH/halvix-desktop --out DIR [--json] [--sample-pid PID]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host_program, out_dir;
  demo::Output output;
  std::int32_t sample_pid = plat::sim::kDefaultSamplePid;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      output.json_lines = true;
    } else if (arg == "--sample-pid" && i + 1 < argc) {
      const std::string value = argv[++i];
      char* end = nullptr;
      const long pid = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return usage();
      sample_pid = static_cast<std::int32_t>(pid);
    } else if ((arg == "--host" || arg == "--out") && i + 1 < argc) {
      (arg == "--host" ? host_program : out_dir) = argv[++i];
    } else {
      return usage();
    }
  }
  if (host_program.empty() || out_dir.empty()) return usage();

  try {
    demo::Pictures pictures(host_program, out_dir, sample_pid);
    bool expected = false;
    {
      demo::HostProcess host(host_program, pictures.road_environment());
      pictures.set_road_host(host.pid());
      pictures.mark("before", "the desktop before the road");
      bool dialog_marked = false;
      std::size_t entries_before_step = 0;
      demo::Road road(host, output, sample_pid, [&](const std::string& method) {
        if (method == "dialogs" && !dialog_marked) {
          dialog_marked = true;  // the first listing is the one with the dialog open
          pictures.mark("dialog", "the confirmation dialog open, over the saved note");
        } else if (method == "attention") {
          pictures.mark_mid_glide(entries_before_step, "ai-cursor",
                                  "the AI cursor (a small teal arrow) gliding to the window's centre");
          pictures.mark("after", "after the road's last act (window centred), before the application is ended");
        } else if (method == "terminate") {
          pictures.mark("ended", "the application ended: its window is gone");
        }
        entries_before_step = pictures.logged_entries();
      });
      expected = road.play();
    }
    std::cout << "\nPictures (the host's capture_display answers):\n";
    const bool captured = pictures.capture_marked();
    if (!expected) std::cout << "\nSome steps did not answer as the road expects (marked above).\n";
    return expected && captured ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "demo-road: " << error.what() << "\n";
    return 1;
  }
}
