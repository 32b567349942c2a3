#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sim/clocks.hpp"
#include "support/manual_desktop.hpp"

namespace {

using namespace std::chrono_literals;
namespace key = plat::window_key;

plat::OverlayWindowConfig cursor_config() {
  plat::OverlayWindowConfig config;
  config.content_rect = plat::Rect{0, 0, 44, 48};
  config.level = 25;
  config.collection_behavior = 337;
  return config;
}

TEST(OverlayWindow, IsAHostWindowListedWhileOrderedIn) {
  ManualDesktop sim(R"({"displays": [{"id": 1, "bounds": [0, 0, 1440, 900], "background": "#000000"}]})");
  auto& server = sim.desktop->window_server();
  auto overlay = sim.desktop->app().create_overlay_window(cursor_config());
  ASSERT_TRUE(overlay);
  EXPECT_TRUE(server.copy_window_list(plat::WindowListOption::on_screen_only)->empty());

  overlay->set_frame_origin(plat::Point{86, 752});  // bottom-up: top edge at 900 - 752 - 48 = 100
  plat::Image image{44, 48, std::vector<std::uint8_t>(44 * 48 * 4, 0)};
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = 13;
    image.rgba[i + 1] = 199;
    image.rgba[i + 2] = 181;
    image.rgba[i + 3] = 255;
  }
  overlay->set_image(image);
  overlay->order_front_regardless();
  auto list = *server.copy_window_list(plat::WindowListOption::on_screen_only);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(*list[0].find(key::kOwnerPid)->number(), getpid());
  EXPECT_EQ(*list[0].find(key::kLayer)->number(), 25);
  EXPECT_EQ(*list[0].find(key::kNumber)->number(), overlay->window_number());
  auto* bounds = list[0].find(key::kBounds);
  EXPECT_EQ(*bounds->find("X")->number(), 86);
  EXPECT_EQ(*bounds->find("Y")->number(), 100);
  EXPECT_EQ(*bounds->find("Width")->number(), 44);

  overlay->order_out();
  EXPECT_TRUE(server.copy_window_list(plat::WindowListOption::on_screen_only)->empty());
  overlay.reset();
  EXPECT_TRUE(server.copy_window_list(plat::WindowListOption::all)->empty());

  std::vector<std::string> ops;
  for (const auto& entry : sim.log("overlay")) ops.push_back(entry["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"create", "frame", "image", "front", "out"}));
  auto frame = sim.log("overlay")[1];
  EXPECT_EQ(frame["originY"], 752.0);
  EXPECT_EQ(frame["y"], 100.0);
  EXPECT_EQ(sim.log("overlay")[0]["collectionBehavior"], 337);
}

TEST(OverlayWindow, CannotBeCreatedWithoutTheWindowClass) {
  ManualDesktop sim(R"({"missingClasses": ["NSWindow"]})");
  EXPECT_FALSE(sim.desktop->class_available("NSWindow"));
  EXPECT_TRUE(sim.desktop->class_available("NSPasteboard"));
  EXPECT_EQ(sim.desktop->app().create_overlay_window(cursor_config()), nullptr);
}

TEST(MainRunLoop, SliceLastsItsDurationUnlessWoken) {
  auto clock = std::make_shared<plat::sim::ScaledClock>(1000.0);
  auto desktop = plat::sim::Desktop::from_json("{}", {clock, {}});
  auto& app = desktop->app();
  auto start = std::chrono::steady_clock::now();
  app.run_main_loop_slice(50s);  // 50 ms of real time at a thousand times speed
  auto real = std::chrono::steady_clock::now() - start;
  EXPECT_GE(real, 45ms);
  // Only a slice that ignored the clock's scale comes near 50 s, however busy the machine.
  EXPECT_LT(real, 50s);

  std::thread waker([&] {
    std::this_thread::sleep_for(20ms);
    app.wake_main_run_loop();
  });
  start = std::chrono::steady_clock::now();
  app.run_main_loop_slice(600s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "a wake-up ends the slice";
  waker.join();

  app.wake_main_run_loop();  // a wake-up before the slice ends the next slice at once
  start = std::chrono::steady_clock::now();
  app.run_main_loop_slice(600s);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

TEST(Notifier, RecordsNotificationsWithoutAProgram) {
  ManualDesktop sim("{}");
  EXPECT_EQ(sim.desktop->notifier().program_path(), "");
  EXPECT_TRUE(sim.desktop->notifier().show({"-e", "on run argv", "--", "Look here", "Halvix", "Editor"}));
  auto shown = sim.log("notification");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["arguments"][3], "Look here");

  ManualDesktop stubbed(R"({"notifier": {"program": "/opt/stub/notify"}})");
  EXPECT_EQ(stubbed.desktop->notifier().program_path(), "/opt/stub/notify");
}

}  // namespace
