// The session's stop request: raises are counted even when the value is already true, waits see raises
// made before they began, and a wait ends when every writer is gone.
#include "remote_desktop/stop_flag.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace halvix {
namespace {

using namespace std::chrono_literals;

TEST(StopFlag, StartsFalseAndRaiseIsSeenByLaterWait) {
  auto flag = StopFlag::create();
  EXPECT_FALSE(flag.reader.value());
  EXPECT_FALSE(flag.reader.change_ready());
  flag.writer.raise();
  EXPECT_TRUE(flag.reader.value());
  EXPECT_TRUE(flag.reader.change_ready());
  EXPECT_TRUE(flag.reader.wait_for_change());
  // Waited through: the next wait needs a new raise, even though the value stays true.
  EXPECT_FALSE(flag.reader.change_ready());
  EXPECT_EQ(flag.reader.wait_for_change_for(10ms), StopReader::WaitResult::timed_out);
  flag.writer.raise();
  EXPECT_EQ(flag.reader.wait_for_change_for(10ms), StopReader::WaitResult::changed);
}

TEST(StopFlag, RaiseFromAnotherThreadWakesAWaiterThroughAnyWriter) {
  auto flag = StopFlag::create();
  StopWriter watcher_writer = flag.writer;
  std::thread raiser([watcher_writer] {
    std::this_thread::sleep_for(20ms);
    watcher_writer.raise();
  });
  EXPECT_TRUE(flag.reader.wait_for_change());
  EXPECT_TRUE(flag.reader.value());
  raiser.join();
}

TEST(StopFlag, WaitEndsWhenEveryWriterIsGone) {
  auto flag = StopFlag::create();
  std::optional<StopWriter> second(flag.writer);
  std::optional<StopWriter> first(std::move(flag.writer));
  first.reset();
  EXPECT_EQ(flag.reader.wait_for_change_for(10ms), StopReader::WaitResult::timed_out);
  std::thread dropper([&] {
    std::this_thread::sleep_for(20ms);
    second.reset();
  });
  EXPECT_FALSE(flag.reader.wait_for_change());
  EXPECT_FALSE(flag.reader.value());
  dropper.join();
}

TEST(StopFlag, SubscribersAreWokenOnRaiseAndLastWriterButNotAfterCancelOrWithoutReaders) {
  auto flag = StopFlag::create();
  std::atomic<int> wakes = 0;
  {
    auto subscription = flag.reader.subscribe([&] { ++wakes; });
    flag.writer.raise();
    EXPECT_EQ(wakes.load(), 1);
  }
  flag.writer.raise();
  EXPECT_EQ(wakes.load(), 1);

  auto subscription = flag.reader.subscribe([&] { ++wakes; });
  StopWriter handler_writer = flag.writer;
  { StopReader gone = std::move(flag.reader); }
  handler_writer.raise();  // no reader left: nothing happens
  EXPECT_EQ(wakes.load(), 1);
  { StopWriter gone = std::move(flag.writer); }
  { StopWriter gone = std::move(handler_writer); }
  EXPECT_EQ(wakes.load(), 2);  // the last writer went
}

}  // namespace
}  // namespace halvix
