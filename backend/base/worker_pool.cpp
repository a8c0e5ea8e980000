/*
 * Runs one callable on several threads beside another on the calling thread. An exception from
 * either side goes into a shared FirstFailure, which keeps the first. It is read only after the
 * inner block has joined the threads.
 */
#include "base/worker_pool.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <vips/vips.h>

#include "base/vips_runtime.h"

namespace tavolux {
namespace {

// The first failure among the threads of one run.
class FirstFailure {
 public:
  explicit FirstFailure(const std::function<void()>& stop) : stop_(stop) {}

  void record(std::exception_ptr failure) {
    {
      std::lock_guard guard(lock_);
      if (failure_) return;
      failure_ = std::move(failure);
    }
    // Called outside the lock, so a slow stop holds up no other thread that records a failure.
    if (stop_) stop_();
  }
  void throw_if_any() {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  const std::function<void()>& stop_;
  std::mutex lock_;
  std::exception_ptr failure_;
};

}  // namespace

void run_workers(std::size_t count, const std::function<void()>& work,
                 const std::function<void()>& alongside, const std::function<void()>& stop) {
  // Releasing a thread's libvips buffers needs libvips started, even where no worker used it.
  ensure_vips_started();
  FirstFailure failure(stop);
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    try {
      for (std::size_t i = 0; i < count; ++i) {
        threads.emplace_back([&] {
          try {
            work();
          } catch (...) {
            failure.record(std::current_exception());
          }
          vips_thread_shutdown();
        });
      }
      if (alongside) alongside();
    } catch (...) {
      // Recorded before the block closes, so that stop reaches the workers already running before
      // the jthread destructors wait for them.
      failure.record(std::current_exception());
    }
  }
  failure.throw_if_any();
}

}  // namespace tavolux
