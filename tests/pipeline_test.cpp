// The ordered pipeline: blocks are drained in the order they were filled,
// whatever the threads and the window, and a failure on any side ends the
// run with its exception and no thread left behind.
#include "pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <sched.h>
#endif

namespace {

TEST(Pipeline, DrainsEveryBlockInOrder) {
  for (unsigned threads : {0u, 1u, 2u, 5u}) {
    for (std::size_t window : {1, 2, 7}) {
      for (std::size_t blocks : {0, 1, 3, 100}) {
        SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window) + ", " +
                     std::to_string(blocks) + " blocks");
        std::vector<std::size_t> slot(window);
        std::vector<std::size_t> drained;
        pipeline(
            threads, window,
            [&](std::size_t b) {
              if (b >= blocks) return false;
              slot[b % window] = b;
              return true;
            },
            [&](std::size_t b) { slot[b % window] = slot[b % window] * 10 + 1; },
            [&](std::size_t b) { drained.push_back(slot[b % window]); });
        std::vector<std::size_t> want;
        for (std::size_t b = 0; b < blocks; ++b) want.push_back(b * 10 + 1);
        EXPECT_EQ(drained, want);
      }
    }
  }
}

TEST(Pipeline, AFailureEndsTheRunWithItsException) {
  auto fill = [](std::size_t b) { return b < 50; };
  auto none = [](std::size_t) {};
  for (unsigned threads : {0u, 1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_THROW(pipeline(
                     threads, 4, fill,
                     [](std::size_t b) {
                       if (b == 20) throw std::bad_alloc();
                     },
                     none),
                 std::bad_alloc);
    EXPECT_THROW(pipeline(threads, 4, fill, none,
                          [](std::size_t b) {
                            if (b == 20) throw std::runtime_error("drain");
                          }),
                 std::runtime_error);
    EXPECT_THROW(pipeline(
                     threads, 4,
                     [](std::size_t b) {
                       if (b == 20) throw std::runtime_error("fill");
                       return true;
                     },
                     none, none),
                 std::runtime_error);
  }
}

TEST(Threads, AsManyAsTheProcessorsTheProcessIsHeldTo) {
  // Held to one processor (taskset, a container's set of processors), the
  // process counts one thread, however many the machine has: more would
  // only take turns on it.
#if defined(__GLIBC__)
  cpu_set_t was;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  const int cpu = sched_getcpu();
  ASSERT_GE(cpu, 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned held = heldthreads();
  ASSERT_EQ(sched_setaffinity(0, sizeof was, &was), 0);
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(heldthreads(), std::min<unsigned>(std::thread::hardware_concurrency(), CPU_COUNT(&was)));
#else
  GTEST_SKIP() << "the processors a process is held to are asked for on Linux only";
#endif
}

}  // namespace
