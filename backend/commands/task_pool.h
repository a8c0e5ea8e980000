#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavolux {

// A pool for blocking work that grows to `max_threads` and keeps idle threads for reuse,
// so a long export never holds up a preview.
class TaskPool {
 public:
  // Starts a thread running the given function; throws std::system_error when it cannot.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;
  static std::thread start_thread(std::function<void()> body) {
    return std::thread(std::move(body));
  }

  explicit TaskPool(std::size_t max_threads = 64, ThreadStarter start = start_thread);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues `task`. Throws, leaving `task` with the caller, when no thread can run it: none was
  // running and a new one could not be started.
  void submit(std::function<void()>& task);

 private:
  void worker();

  std::size_t max_threads_;
  ThreadStarter start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tavolux
