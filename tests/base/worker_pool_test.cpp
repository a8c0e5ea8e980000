#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tavolux {
namespace {

// Workers that run until they are told to stop, one of which (or the caller's own work) fails.
TEST(RunWorkers, TheFirstFailureStopsTheOthersAndIsPassedOnOnceAllHaveEnded) {
  for (bool failing_alongside : {false, true}) {
    SCOPED_TRACE(failing_alongside ? "failing alongside" : "failing worker");
    std::atomic<bool> stopped{false};
    std::atomic<int> claimed{0}, ended{0}, stops{0};
    auto work = [&] {
      if (!failing_alongside && claimed++ == 0) throw std::runtime_error("first");
      while (!stopped) std::this_thread::yield();
      // A later failure is not the one passed on.
      ++ended;
      throw std::runtime_error("later");
    };
    auto alongside = [&] {
      if (failing_alongside) throw std::runtime_error("first");
    };
    auto stop = [&] {
      ++stops;
      stopped = true;
    };
    try {
      run_workers(4, work, alongside, stop);
      ADD_FAILURE() << "no failure passed on";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "first");
    }
    EXPECT_EQ(ended, failing_alongside ? 4 : 3);
    EXPECT_EQ(stops, 1);
  }
}

}  // namespace
}  // namespace tavolux
