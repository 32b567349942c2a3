// The main-thread queue and the start-up rule that the host begins on the process's main thread.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "protocol/main_thread_queue.hpp"
#include "protocol/native_host_main.hpp"

namespace halvix {
namespace {

TEST(MainThreadQueue, HoldsTwoHundredFiftySixJobsAndRunsThemInOrder) {
  MainThreadQueue queue;
  std::vector<int> ran;
  for (int i = 0; i < 257; ++i) EXPECT_EQ(queue.post([&ran, i] { ran.push_back(i); }), i < 256) << i;
  EXPECT_EQ(queue.pending(), 256u);
  queue.drain();
  ASSERT_EQ(ran.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_EQ(queue.pending(), 0u);
}

TEST(MainThreadQueue, JobPostedByAJobRunsInTheSameDrainAfterThosePending) {
  MainThreadQueue queue;
  std::vector<std::string> ran;
  queue.post([&] {
    ran.push_back("first");
    queue.post([&] { ran.push_back("posted by first"); });
  });
  queue.post([&] { ran.push_back("second"); });
  queue.drain();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted by first"}));
}

TEST(NativeHostMainDeathTest, StartedOffTheMainThreadStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread other([] {
          char program[] = "halvix-desktop";
          char* argv[] = {program, nullptr};
          native_host_main(1, argv);
        });
        other.join();
      },
      ::testing::ExitedWithCode(1), "native helper starts on main thread");
}

}  // namespace
}  // namespace halvix
