// Work shared out in blocks and taken back in order: this thread fills each
// block, worker threads process the blocks as they come, and this thread
// drains them in the order they were filled. What it makes is what doing it
// all on one thread, block after block, makes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <sched.h>
#endif

/// The threads the process runs at once (0 when unknown): those of the
/// machine, or fewer when it is held to some of its processors (taskset, a
/// container's set of processors), where threads beyond them only take
/// turns. Asked of the system each time.
inline unsigned heldthreads() {
  unsigned n = std::thread::hardware_concurrency();
#if defined(__GLIBC__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int held = CPU_COUNT(&set);
    if (held > 0 && (n == 0 || static_cast<unsigned>(held) < n)) n = static_cast<unsigned>(held);
  }
#endif
  return n;
}

/// heldthreads(), asked of the system once: the machine's count reads a
/// file of the system each time, and a whole script asks for every block.
inline unsigned machinethreads() {
  static const unsigned machine = heldthreads();
  return machine;
}

/// The threads worth running at once on one task: as many as the process
/// runs at once, up to four, past which the work waits on memory rather
/// than on the cores.
inline unsigned usefulthreads() {
  constexpr unsigned kMost = 4;
  const unsigned machine = machinethreads();
  return machine == 0 ? 1 : machine < kMost ? machine : kMost;
}

/// For the blocks b = 0, 1, 2, ... runs fill(b) on this thread, which
/// returns false when there is no block b (and so none after it); then
/// work(b) on one of up to `threads` worker threads; then drain(b) on this
/// thread, in the order of b. At most `window` blocks are filled and not yet
/// drained, so that the caller can keep block b in slot b % window. Fewer
/// threads are used when not all can be had, and where none can, work(b)
/// runs on this thread. What work throws ends the run and is thrown here,
/// once the workers have stopped; so is what fill or drain throws.
template <class Fill, class Work, class Drain>
void pipeline(unsigned threads, std::size_t window, const Fill& fill, const Work& work, const Drain& drain) {
  std::mutex lock;
  std::condition_variable filled;  // a block is ready for a worker, or the run ends
  std::condition_variable worked;  // a worker finished a block
  std::size_t ready = 0;           // blocks filled
  std::size_t taken = 0;           // blocks a worker has taken
  std::vector<char> finished(window, 0);
  bool stop = false;
  std::exception_ptr failure;  // what a worker's work threw
  auto worker = [&] {
    for (;;) {
      std::size_t b = 0;
      {
        std::unique_lock<std::mutex> hold(lock);
        filled.wait(hold, [&] { return stop || taken < ready; });
        if (stop) return;
        b = taken++;
      }
      std::exception_ptr failed;
      try {
        work(b);
      } catch (...) {
        failed = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> hold(lock);
        if (failed && !failure) failure = failed;
        finished[b % window] = 1;
      }
      worked.notify_all();
    }
  };

  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // no more threads to be had
    } catch (const std::bad_alloc&) {
      break;  // nor the memory to start one
    }
  }
  if (pool.empty()) {  // no thread to be had: all on this one
    for (std::size_t b = 0; fill(b); ++b) {
      work(b);
      drain(b);
    }
    return;
  }
  auto finish = [&] {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    filled.notify_all();
    for (std::thread& th : pool) th.join();
  };
  try {
    auto drainblock = [&](std::size_t d) {
      {
        std::unique_lock<std::mutex> hold(lock);
        worked.wait(hold, [&] { return finished[d % window] != 0 || failure; });
        if (failure) std::rethrow_exception(failure);
        finished[d % window] = 0;
      }
      drain(d);
    };
    std::size_t drained = 0;
    std::size_t b = 0;
    for (;; ++b) {
      while (b - drained >= window) drainblock(drained++);
      if (!fill(b)) break;
      {
        std::lock_guard<std::mutex> hold(lock);
        ready = b + 1;
      }
      filled.notify_one();
    }
    while (drained < b) drainblock(drained++);
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

/// Reads an input in parts side by side, a reading of its own on each
/// part, taken back in the input's order: fill(part) fills the next part on
/// this thread, false when there is none; read(part) reads it on one of up
/// to `threads` worker threads; join(part) takes it back on this thread,
/// where it may read it again (when its reading could not begin where the
/// part does). A part stays in its slot from its filling to its joining;
/// at most threads + 2 are held at once. When ended() says, once the first
/// part is filled, that the input ends with it, that part is read and
/// joined on this thread, and no thread is started.
template <class Part, class Fill, class Read, class Join, class Ended>
void readinparts(unsigned threads, const Fill& fill, const Read& read, const Join& join, const Ended& ended) {
  const std::size_t window = std::size_t{threads} + 2;
  std::vector<Part> parts(window);
  if (!fill(parts[0])) return;
  if (ended()) {
    read(parts[0]);
    join(parts[0]);
    return;
  }
  pipeline(
      threads, window, [&](std::size_t b) { return b == 0 || fill(parts[b % window]); },
      [&](std::size_t b) { read(parts[b % window]); }, [&](std::size_t b) { join(parts[b % window]); });
}

/// Runs work(i) for i = 0 .. count-1 on up to `threads` threads, in no
/// particular order, and returns once all are done; what work throws is
/// thrown here, as pipeline does.
template <class Work>
void parallelfor(unsigned threads, std::size_t count, const Work& work) {
  pipeline(
      threads, count, [count](std::size_t i) { return i < count; }, work, [](std::size_t) {});
}
